/*
 * Staff names are matched case-blind by a key the program computes itself: the name in composed
 * form, split at each dotless ı, every piece upper-cased then case-folded, then rejoined and
 * composed again. `find` prefers the exact spelling and falls back to the first stored name with
 * an equal key. `samePerson` and `Staff::of` build on `find`. `readStaff` fills `names` and
 * `values` in the same id order, so one index reaches both.
 */
#include "core/PersonName.h"

#include "core/SqlDialect.h"

namespace PersonName {

namespace {

const QChar kDotlessI(0x0131);

// Full case folding is simple folding of the full upper case ("ß" becomes "SS", then "ss"), except
// for the dotless ı, which has no folding but upper-cases to I.
QString fold(const QString& text)
{
    return text.toUpper().toCaseFolded();
}

} // namespace

QString key(const QString& name)
{
    QStringList parts = name.normalized(QString::NormalizationForm_C).split(kDotlessI);
    for (QString& part : parts)
        part = fold(part);
    return parts.join(kDotlessI).normalized(QString::NormalizationForm_C);
}

qsizetype find(const QStringList& stored, const QString& name)
{
    const qsizetype exact = stored.indexOf(name);
    if (exact >= 0)
        return exact;
    const QString wanted = key(name);
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (key(stored.at(i)) == wanted)
            return i;
    }
    return -1;
}

bool samePerson(const QStringList& stored, const QString& a, const QString& b)
{
    const qsizetype first = find(stored, a);
    const qsizetype second = find(stored, b);
    // Once either name finds a row, both must find the same one. With stored {"Anna", "ANNA"},
    // "anna" finds row 0 by the rule but "ANNA" finds row 1 exactly, so they are two people.
    if (first >= 0 || second >= 0)
        return first == second;
    return key(a) == key(b);
}

QVariantList Staff::of(const QString& name) const
{
    const qsizetype row = find(names, name);
    return row >= 0 ? values.at(row) : QVariantList();
}

bool readStaff(QSqlQuery& q, const QStringList& columns, Staff* staff)
{
    *staff = Staff();
    // Name is always column 0, so each row's values start at query column 1.
    const QStringList selected = QStringList{QStringLiteral("Name")} + columns;
    if (!Sql::exec(q, QStringLiteral("SELECT ") + selected.join(QLatin1Char(',')) +
                          QStringLiteral(" FROM Personel ORDER BY id")))
        return false;
    while (q.next()) {
        staff->names << q.value(0).toString();
        QVariantList row;
        for (int c = 1; c < selected.size(); ++c)
            row << q.value(c);
        staff->values << row;
    }
    return true;
}

} // namespace PersonName
