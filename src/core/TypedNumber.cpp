#include "core/TypedNumber.h"

#include "core/Money.h"
#include "core/Utility.h"

#include <QCoreApplication>

#include <algorithm>

namespace TypedNumber {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("TypedNumber", text);
}

// The one character of a mark the locale writes; a null character when it writes more than one.
QChar single(const QString& mark)
{
    return mark.size() == 1 ? mark.at(0) : QChar();
}

bool spaceLike(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00a0) || c == QChar(0x202f) || c == QChar(0x2009);
}

bool apostropheLike(QChar c)
{
    return c == QLatin1Char('\'') || c == QChar(0x2019);
}

// A figure the kind's examples show, written as the program writes numbers.
QString example(Kind kind)
{
    const QLocale l = numberLocale();
    switch (kind) {
    case Kind::Quantity:
        return l.toString(2.5, 'f', 1);
    case Kind::Money:
        return l.toString(10.5, 'f', 2);
    case Kind::Percent:
        return l.toString(12.5, 'f', 1);
    case Kind::Rate:
        return l.toString(0.155, 'f', 3);
    }
    return QString();
}

Reading refused(const QString& message)
{
    return {false, 0.0, message};
}

Reading notANumber(const QString& text, Kind kind, const QString& field)
{
    return refused(tr("%1: \"%2\" is not a number. Type a number such as %3.").arg(field, text, example(kind)));
}

// Whether `digits` can be the first group of a grouped number: one to three digits, not starting with 0.
bool firstGroup(const QString& digits)
{
    return !digits.isEmpty() && digits.size() <= 3 && digits.at(0) != QLatin1Char('0');
}

// The digits of `text` grouped by `group` in whole groups of three after a first group; empty when it
// is not grouped so.
QString ungrouped(const QString& text, QChar group)
{
    const QStringList groups = text.split(group);
    if (!firstGroup(groups.first()))
        return QString();
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups.at(i).size() != 3)
            return QString();
    }
    return groups.join(QString());
}

} // namespace

int decimalsOf(Kind kind)
{
    switch (kind) {
    case Kind::Quantity:
        return 3;
    case Kind::Money:
        return 2;
    case Kind::Percent:
        return 3;
    case Kind::Rate:
        return 4;
    }
    return 2;
}

QLocale numberLocale()
{
    return utils ? utils->locale : QLocale();
}

QLocale localeFor(const QString& name)
{
    const QString n = name.trimmed();
    // The system's locale by its name, so that it writes as its language and country do.
    QLocale l(QLocale::system().name());
    if (!n.isEmpty()) {
        const QLocale named(n);
        const bool cNamed = n.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0 ||
                            n.compare(QLatin1String("POSIX"), Qt::CaseInsensitive) == 0;
        if (named.language() != QLocale::C || cNamed) {
            l = named;
        } else {
            // A language by its English or its own name: that language as the system writes it when
            // the system speaks it, else in the country Qt takes for it.
            for (int v = QLocale::C + 1; v <= QLocale::LastLanguage; ++v) {
                const auto language = static_cast<QLocale::Language>(v);
                const QLocale candidate(language);
                if (candidate.language() != language)
                    continue;
                if (QLocale::languageToString(language).compare(n, Qt::CaseInsensitive) == 0 ||
                    candidate.nativeLanguageName().compare(n, Qt::CaseInsensitive) == 0) {
                    if (QLocale::system().language() != language)
                        l = candidate;
                    break;
                }
            }
        }
    }
    return l;
}

QString write(double value, Kind kind, int decimals)
{
    const int d = decimals < 0 ? decimalsOf(kind) : decimals;
    QLocale l = numberLocale();
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    // Rounded as money is rounded (an exact half away from zero), never by the binary double's digits;
    // a figure that rounds to nothing is no negative nothing.
    return l.toString(d <= 9 ? Money::round(value, d) : value, 'f', d);
}

Reading read(const QString& text, Kind kind, const QString& field, bool allowSign, int decimals)
{
    const int kept = decimals < 0 ? decimalsOf(kind) : decimals;
    const QLocale l = numberLocale();
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {true, 0.0, QString()};

    QString body = t;
    bool negative = false;
    const QChar first = body.at(0);
    const bool minus = first == QLatin1Char('-') || first == QChar(0x2212) || QString(first) == l.negativeSign();
    const bool plus = first == QLatin1Char('+') || QString(first) == l.positiveSign();
    if (minus || plus) {
        if (!allowSign)
            return refused(
                tr("%1 takes no sign: \"%2\". Type a number such as %3.").arg(field, t, example(kind)));
        negative = minus;
        body = body.mid(1);
        if (body.isEmpty())
            return notANumber(t, kind, field);
    }

    const QChar decimal = single(l.decimalPoint()).isNull() ? QLatin1Char('.') : single(l.decimalPoint());
    QChar group = single(l.groupSeparator());
    const QChar other = decimal == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');

    // The digits as plain ASCII, and each mark as the locale's own: a typed blank stands for a locale's
    // no-break space, a typed apostrophe for its right single quote.
    QString canon;
    canon.reserve(body.size());
    for (const QChar c : body) {
        if (c.isDigit())
            canon += QChar(QLatin1Char('0').unicode() + c.digitValue());
        else if (c == decimal || c == other)
            canon += c;
        else if (!group.isNull() && (c == group || (spaceLike(c) && spaceLike(group)) ||
                                     (apostropheLike(c) && apostropheLike(group))))
            canon += group;
        else
            return notANumber(t, kind, field);
    }
    if (group == decimal)
        group = QChar();

    const auto isMark = [](QChar c) { return !c.isDigit(); };
    qsizetype marks = 0;
    QChar mark;
    qsizetype markAt = -1;
    for (qsizetype i = 0; i < canon.size(); ++i) {
        if (isMark(canon.at(i))) {
            ++marks;
            mark = canon.at(i);
            markAt = i;
        }
    }

    QString whole;
    QString fraction;
    if (marks == 0) {
        whole = canon;
    } else if (canon.count(decimal) == 1) {
        const qsizetype at = canon.indexOf(decimal);
        whole = canon.left(at);
        fraction = canon.mid(at + 1);
        if (std::any_of(fraction.cbegin(), fraction.cend(), isMark))
            return notANumber(t, kind, field);
        if (std::any_of(whole.cbegin(), whole.cend(), isMark)) {
            if (group.isNull())
                return notANumber(t, kind, field);
            whole = ungrouped(whole, group);
            if (whole.isEmpty())
                return notANumber(t, kind, field);
        }
    } else if (canon.count(decimal) > 1) {
        return notANumber(t, kind, field);
    } else if (marks == 1) {
        const QString before = canon.left(markAt);
        const QString after = canon.mid(markAt + 1);
        const bool asGroup = mark == group && after.size() == 3 && firstGroup(before);
        const bool asDecimal = mark == other && !(after.size() == 3 && firstGroup(before));
        if (asDecimal) {
            whole = before;
            fraction = after;
        } else if (asGroup && mark != other) {
            whole = before + after;
        } else if (mark == other && after.size() == 3) {
            // "1,000": a thousand, or one to three decimals. The locale's group mark reads as one only
            // where the system writes numbers as the program does; otherwise, or where the mark is no
            // group mark here, the person is asked which was meant.
            const QChar systemDecimal = single(QLocale::system().decimalPoint());
            if (asGroup && systemDecimal == decimal) {
                whole = before + after;
            } else {
                const QString grouped = write((before + after).toDouble(), kind, 0);
                const QString decimalReading = write((before + QLatin1Char('.') + after).toDouble(), kind, 3);
                return refused(tr("%1: \"%2\" could be %3 or %4. Type %3 or %4.")
                                   .arg(field, t, grouped, decimalReading));
            }
        } else {
            return notANumber(t, kind, field);
        }
    } else {
        if (group.isNull())
            return notANumber(t, kind, field);
        whole = ungrouped(canon, group);
        if (whole.isEmpty())
            return notANumber(t, kind, field);
    }

    if (whole.isEmpty() && fraction.isEmpty())
        return notANumber(t, kind, field);
    if (fraction.size() > kept)
        return refused(tr("%1 keeps at most %2 decimals: \"%3\". Type a number such as %4.")
                           .arg(field)
                           .arg(kept)
                           .arg(t, example(kind)));
    bool ok = false;
    const double magnitude =
        (whole.isEmpty() ? QStringLiteral("0") : whole).append(QLatin1Char('.')).append(fraction).toDouble(&ok);
    if (!ok)
        return notANumber(t, kind, field);
    return {true, negative ? -magnitude : magnitude, QString(), int(fraction.size())};
}

} // namespace TypedNumber
