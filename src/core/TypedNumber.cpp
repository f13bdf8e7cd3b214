#include "core/TypedNumber.h"

#include "core/Money.h"
#include "core/Utility.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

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

Reading tooManyDecimals(const QString& text, Kind kind, const QString& field, int kept)
{
    return refused(tr("%1 keeps at most %2 decimals: \"%3\". Type a number such as %4.")
                       .arg(field)
                       .arg(kept)
                       .arg(text, example(kind)));
}

// Refused as larger than the kind's top, which the message names: in the words a form uses for a
// column's largest figure.
Reading tooLarge(Kind kind, const QString& field, int kept)
{
    Reading reading = refused(tr("%1 must not be larger than %2.").arg(field, write(topOf(kind), kind, kept)));
    reading.pastTop = true;
    return reading;
}

// Whether `digits` can be the first group of a grouped number: one to `most` digits, not starting with 0.
bool firstGroup(const QString& digits, int most = 3)
{
    return !digits.isEmpty() && digits.size() <= most && digits.at(0) != QLatin1Char('0');
}

// The sizes of the groups a locale writes: the lowest group (three digits) and the groups above it
// (three, or two as en_IN writes 1,50,000.00), as Qt writes a long number there.
struct Grouping {
    int lowest = 3;
    int higher = 3;
};

Grouping groupingOf(const QLocale& l)
{
    Grouping g;
    const QString separator = l.groupSeparator();
    if (separator.isEmpty())
        return g;
    const QStringList groups = l.toString(qlonglong(1234567890123LL)).split(separator);
    if (groups.size() >= 2)
        g.lowest = int(groups.last().size());
    g.higher = groups.size() >= 3 ? int(groups.at(groups.size() - 2).size()) : g.lowest;
    return g;
}

// The digits of `text` grouped by `group` as the locale groups them (a first group of one to `higher`
// digits that does not start with 0, whole higher groups, the lowest group last); empty when it is not
// grouped so.
QString ungrouped(const QString& text, QChar group, const Grouping& grouping)
{
    const QStringList groups = text.split(group);
    if (groups.size() < 2 || !firstGroup(groups.first(), grouping.higher))
        return QString();
    for (qsizetype i = 1; i < groups.size(); ++i) {
        const int size = i + 1 == groups.size() ? grouping.lowest : grouping.higher;
        if (groups.at(i).size() != size)
            return QString();
    }
    return groups.join(QString());
}

// Whether the system and the program write the decimal mark differently: a person at this station may
// then mean either by a point or a comma. A system without a locale of its own (C, POSIX) says nothing
// of how the person at it writes numbers.
bool marksDiffer(const QLocale& l)
{
    const QLocale system = QLocale::system();
    return system.language() != QLocale::C && system.decimalPoint() != l.decimalPoint();
}

// Whether the person at this station groups digits with `mark`: the system's locale does. A system
// without a locale of its own says nothing, and leaves it to the program's.
bool systemGroupsWith(QChar mark)
{
    const QLocale system = QLocale::system();
    return system.language() == QLocale::C || single(system.groupSeparator()) == mark;
}

// Whether `before`, a mark and `after` could be meant as a thousand (or more) in groups: one mark,
// exactly three digits after it and one to three before, not starting with 0.
bool looksGrouped(const QString& before, const QString& after)
{
    return after.size() == 3 && firstGroup(before) &&
           std::all_of(after.cbegin(), after.cend(), [](QChar c) { return c.isDigit(); });
}

} // namespace

double topOf(Kind kind)
{
    switch (kind) {
    case Kind::Quantity:
        return kTopQuantity;
    case Kind::Rate:
        return kTopRate;
    case Kind::Money:
    case Kind::Percent:
        break;
    }
    return kTopMoney;
}

QString overTop(double value, Kind kind, const QString& field)
{
    if (std::isfinite(value) && qAbs(value) <= topOf(kind))
        return QString();
    return tr("%1 comes to %2, and must not be larger than %3.")
        .arg(field, std::isfinite(value) ? write(value, kind) : QString::number(value), write(topOf(kind), kind));
}

QString underLowest(double value, double lowest, Kind kind, const QString& field)
{
    const int d = decimalsOf(kind);
    if (Money::round(value, d) >= Money::round(lowest, d))
        return QString();
    return tr("%1 comes to %2, and must not be smaller than %3.").arg(field, write(value, kind), write(lowest, kind));
}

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
    QString text = l.toString(d <= 9 ? Money::round(value, d) : value, 'f', d);
    if (d != 3 || !marksDiffer(l))
        return text;
    // Where the system writes the other decimal mark, one to three digits, the mark and three decimals
    // ("1.000") could be a thousand: it is refused as typed, so it is not written either. Its zeros
    // are left off ("1", "2.5"), or one more is added where it has none ("1.2550").
    const qsizetype at = text.indexOf(l.decimalPoint());
    const qsizetype start = text.at(0).isDigit() ? 0 : text.indexOf(QRegularExpression(QStringLiteral("\\d")));
    if (at < 0 || start < 0 || !looksGrouped(text.mid(start, at - start), text.mid(at + l.decimalPoint().size())))
        return text;
    if (text.back().digitValue() != 0)
        return text + l.zeroDigit();
    while (text.back().digitValue() == 0)
        text.chop(1);
    if (text.endsWith(l.decimalPoint()))
        text.chop(l.decimalPoint().size());
    return text;
}

QString writeShort(double value, Kind kind)
{
    int d = decimalsOf(kind);
    while (d > 0 && Money::round(value, d - 1) == Money::round(value, d))
        --d;
    return write(value, kind, d);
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
    // The locale's own signs (a minus sign U+2212, or one with a direction mark before it), and the
    // keyboard's.
    qsizetype signSize = 0;
    for (const QString& sign : {l.negativeSign(), QStringLiteral("-"), QString(QChar(0x2212))}) {
        if (!sign.isEmpty() && body.startsWith(sign)) {
            signSize = sign.size();
            negative = true;
            break;
        }
    }
    for (const QString& sign : {l.positiveSign(), QStringLiteral("+")}) {
        if (!signSize && !sign.isEmpty() && body.startsWith(sign))
            signSize = sign.size();
    }
    if (signSize) {
        if (!allowSign)
            return refused(
                tr("%1 takes no sign: \"%2\". Type a number such as %3.").arg(field, t, example(kind)));
        body = body.mid(signSize);
        if (body.isEmpty())
            return notANumber(t, kind, field);
    }

    const QChar decimal = single(l.decimalPoint()).isNull() ? QLatin1Char('.') : single(l.decimalPoint());
    QChar group = single(l.groupSeparator());
    const QChar other = decimal == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    const Grouping grouping = groupingOf(l);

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
    const qsizetype marks = std::count_if(canon.cbegin(), canon.cend(), isMark);

    QString whole;
    QString fraction;
    if (marks == 0) {
        whole = canon;
    } else if (const qsizetype at = std::find_if(canon.cbegin(), canon.cend(), isMark) - canon.cbegin();
               marks == 1 && looksGrouped(canon.left(at), canon.mid(at + 1))) {
        // "1,000" or "1.000": a thousand, or one to three decimals. Where the system and the program
        // write the decimal mark differently a person may mean either by either mark, and is asked
        // which. Elsewhere the decimal mark is one, the locale's group mark (where it groups so) a
        // group where the system groups with it too; any other mark is asked about: on a de_CH system
        // (a point, and ’ for groups) a comma is a decimal mark before one or two digits and a
        // thousands mark before three.
        const QChar mark = canon.at(at);
        const QString before = canon.left(at);
        const QString after = canon.mid(at + 1);
        if (mark != decimal && mark != other) {
            // A blank or an apostrophe is never a decimal mark.
            whole = ungrouped(canon, group, grouping);
            if (whole.isEmpty())
                return notANumber(t, kind, field);
        } else if (!marksDiffer(l) && mark == decimal) {
            whole = before;
            fraction = after;
        } else if (!marksDiffer(l) && mark == group && systemGroupsWith(mark) &&
                   !ungrouped(canon, group, grouping).isEmpty()) {
            whole = before + after;
        } else if (const double thousands = (before + after).toDouble();
                   QString(after).remove(QRegularExpression(QStringLiteral("0+$"))).size() > kept) {
            // No decimal figure the field keeps, as "10.505" in money: refused for its decimals, with
            // the thousands the person may have meant.
            return refused(tr("%1 keeps at most %2 decimals: \"%3\" could be %4. Type %4, or a number such as %5.")
                               .arg(field)
                               .arg(kept)
                               .arg(t, write(negative ? -thousands : thousands, kind, 0), example(kind)));
        } else {
            const double fractional = (before + QLatin1Char('.') + after).toDouble();
            const QString grouped = write(negative ? -thousands : thousands, kind, 0);
            const QString decimalReading = writeShort(negative ? -fractional : fractional, kind);
            return refused(tr("%1: \"%2\" could be %3 or %4. Type %3 or %4.")
                               .arg(field, t, grouped, decimalReading));
        }
    } else if (canon.count(decimal) > 1) {
        return notANumber(t, kind, field);
    } else if (canon.count(decimal) == 1 || (marks == 1 && canon.at(at) == other)) {
        // One decimal mark, or the other mark alone where it can be nothing but a decimal mark; group
        // marks only before it, grouped as the locale groups.
        const QChar point = canon.count(decimal) == 1 ? decimal : other;
        const qsizetype pointAt = canon.indexOf(point);
        whole = canon.left(pointAt);
        fraction = canon.mid(pointAt + 1);
        if (std::any_of(fraction.cbegin(), fraction.cend(), isMark))
            return notANumber(t, kind, field);
        if (std::any_of(whole.cbegin(), whole.cend(), isMark)) {
            if (group.isNull())
                return notANumber(t, kind, field);
            whole = ungrouped(whole, group, grouping);
            if (whole.isEmpty())
                return notANumber(t, kind, field);
        }
    } else {
        if (group.isNull())
            return notANumber(t, kind, field);
        whole = ungrouped(canon, group, grouping);
        if (whole.isEmpty())
            return notANumber(t, kind, field);
    }

    if (whole.isEmpty() && fraction.isEmpty())
        return notANumber(t, kind, field);
    // Where "1.255" could be a thousand, zeros past the decimals the field keeps add nothing: "1.2550"
    // is how the program writes it there. Elsewhere a figure has no more decimals than the field keeps.
    while (marksDiffer(l) && fraction.size() > kept && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (fraction.size() > kept)
        return tooManyDecimals(t, kind, field, kept);
    // More whole digits than the top has is past it, however many: a card number typed into a tender
    // never reaches a figure that cannot hold it.
    const qsizetype leadingZeros = std::find_if(whole.cbegin(), whole.cend(),
                                                [](QChar c) { return c != QLatin1Char('0'); }) - whole.cbegin();
    if (whole.size() - leadingZeros > 15)
        return tooLarge(kind, field, kept);
    bool ok = false;
    const double magnitude =
        (whole.isEmpty() ? QStringLiteral("0") : whole).append(QLatin1Char('.')).append(fraction).toDouble(&ok);
    if (!ok)
        return notANumber(t, kind, field);
    if (magnitude > topOf(kind))
        return tooLarge(kind, field, kept);
    return {true, negative ? -magnitude : magnitude, QString(), int(fraction.size())};
}

} // namespace TypedNumber
