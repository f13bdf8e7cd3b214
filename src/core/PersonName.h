#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

// People's names (users and waiters, Personel.Name, and the waiter a bill names) as the till matches
// them. A name is found as it is stored: the row spelled exactly as given, else the first row stored
// that the one case-blind rule below takes for it. The program applies the rule to both sides itself,
// so every database gives the same answer whatever its own idea of upper case.
namespace PersonName {

// The rule: full Unicode case folding in composed form. "Zoë" and "ZOË", "Мария" and "МАРИЯ", "Weiß"
// and "WEISS" are one name each; the dotless ı stays apart from i; trailing blanks count.
QString key(const QString& name);

// The position in `stored` of the name `name` stands for: the one spelled exactly so, else the first
// the rule takes for it; -1 when there is none.
qsizetype find(const QStringList& stored, const QString& name);

// Whether two names stand for one person among `stored`: two names that find a row are one person's
// when they find the same row; two that find none when the rule takes them for one.
bool samePerson(const QStringList& stored, const QString& a, const QString& b);

// The staff: every Personel row's Name and the `columns` asked for (plain column names), in the order
// the rows were stored. The table holds a shop's people, so it is read whole and matched here.
struct Staff {
    QStringList names;
    QList<QVariantList> values; // per row, the columns in the order asked for

    // The columns of the row `name` stands for; empty when there is none.
    QVariantList of(const QString& name) const;
    bool has(const QString& name) const { return find(names, name) >= 0; }
};

// Reads the staff on `q`. False when the statement fails; `q` then holds the error.
bool readStaff(QSqlQuery& q, const QStringList& columns, Staff* staff);

} // namespace PersonName
