/*
 * Writes and reads the comment lines that close a backup: the end mark with its row count, and one
 * line per counter with the highest number it has given. Writers and readers share the text pieces
 * below, so a line from line() or counterLine() reads back through read() or readCounter(). Every
 * number passes allDigits() and digitsOf(), which take plain digits up to a bound; readCounter()
 * also takes a minus sign before zeros.
 */
#include "core/BackupMark.h"

#include <algorithm>
#include <limits>

namespace BackupMark {

namespace {

// These are matched exactly, case and blanks included; line(42) gives kHead, then "42", then
// kTail.
const QLatin1String kHead("-- Kelvarin backup end: ");
const QLatin1String kTail(" rows");
const QLatin1String kCounterHead("-- Kelvarin counter: ");
const QLatin1String kCounterGiven(" has given ");

// Plain digits, at least one.
bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(),
                                          [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// A number of plain digits up to `most`. Leading zeros add nothing to it, however many.
bool digitsOf(QStringView digits, qint64 most, qint64* number)
{
    if (!allDigits(digits))
        return false;
    // One digit is always kept, so "000" becomes "0" and "0042" becomes "42".
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits = digits.mid(1);
    // Eighteen digits always fit a qint64, so toLongLong() cannot overflow; a number of 19
    // significant digits is refused even when it is below `most`.
    if (digits.size() > 18)
        return false;
    const qint64 value = digits.toLongLong();
    if (value > most)
        return false;
    *number = value;
    return true;
}

} // namespace

QString line(qint64 rows)
{
    return kHead + QString::number(rows) + kTail;
}

bool read(QStringView text, qint64* rows)
{
    text = text.trimmed();
    if (!text.startsWith(kHead) || !text.endsWith(kTail))
        return false;
    qint64 number = 0;
    if (!digitsOf(text.mid(kHead.size(), text.size() - kHead.size() - kTail.size()),
                  std::numeric_limits<qint64>::max(), &number))
        return false;
    if (rows)
        *rows = number;
    return true;
}

const QStringList& counterTables()
{
    static const QStringList kTables = {QStringLiteral("Receipt"), QStringLiteral("Invoice")};
    return kTables;
}

QString counterNoun(const QString& table)
{
    if (table == QLatin1String("Receipt"))
        return QStringLiteral("receipt");
    if (table == QLatin1String("Invoice"))
        return QStringLiteral("bill");
    return table;
}

QString counterLine(const QString& table, qint64 given)
{
    return kCounterHead + table + kCounterGiven + QString::number(given);
}

CounterRead readCounter(QStringView text, QString* table, qint64* given, QString* why)
{
    text = text.trimmed();
    if (!text.startsWith(kCounterHead))
        return CounterRead::NotCounter;
    // Every refusal writes through `why`, so it must point somewhere; `table` and `given` are
    // written only when the line is taken.
    const auto refused = [why](const QString& reason) {
        *why = reason;
        return CounterRead::Refused;
    };
    text = text.mid(kCounterHead.size());
    const qsizetype at = text.indexOf(kCounterGiven);
    if (at < 0)
        return refused(QStringLiteral("it does not say what a counter has given."));
    // Only the counters the backup writes, by the name the schema gives them.
    const QStringView name = text.left(at);
    // The name must match a listed table exactly, case included; `known` then points at the list's
    // own string, which is what `table` receives.
    const auto known = std::find(counterTables().cbegin(), counterTables().cend(), name);
    if (known == counterTables().cend())
        return refused(QStringLiteral("it names no counter a backup carries (%1).")
                           .arg(counterTables().join(QStringLiteral(", "))));
    QStringView number = text.mid(at + kCounterGiven.size());
    // Minus zero is zero.
    if (number.startsWith(QLatin1Char('-')) && allDigits(number.mid(1))) {
        number = number.mid(1);
        if (!std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c == QLatin1Char('0'); }))
            return refused(QStringLiteral("its number is below zero."));
    }
    if (!allDigits(number))
        return refused(QStringLiteral("its number is not a whole number."));
    // The restored counter goes on at the next number, which a key must hold.
    qint64 value = 0;
    // The bound is kHighestKey - 1, so the next number still fits a key: "2147483646" is taken,
    // and "2147483647" for Invoice is refused with "a bill is numbered up to 2147483647".
    if (!digitsOf(number, kHighestKey - 1, &value))
        return refused(QStringLiteral("it leaves no next number: a %1 is numbered up to %2.")
                           .arg(counterNoun(*known), QString::number(kHighestKey)));
    *table = *known;
    *given = value;
    return CounterRead::Taken;
}

} // namespace BackupMark
