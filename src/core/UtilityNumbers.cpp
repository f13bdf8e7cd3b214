// Number texts in the held locale, the escaping of text for SQL and documents, tax, cash rounding,
// the till modes, the waiter and the account.
#include "core/Utility.h"

#include "core/DbConnection.h"
#include "core/Money.h"
#include "core/Settings.h"
#include "core/TypedNumber.h"

namespace {

// Whether XML 1.0 allows the character `ch` (of the pair at `text[i]` when it is a surrogate). Tab, line
// feed and carriage return are the only control characters it takes; U+FFFE and U+FFFF and a half of a
// surrogate pair standing alone are not characters at all.
bool xmlAllows(const QString& text, qsizetype i)
{
    const QChar ch = text.at(i);
    const char16_t u = ch.unicode();
    if (u < 0x20)
        return u == '\t' || u == '\n' || u == '\r';
    if (u == 0xfffe || u == 0xffff)
        return false;
    if (ch.isHighSurrogate())
        return i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    if (ch.isLowSurrogate())
        return i > 0 && text.at(i - 1).isHighSurrogate();
    return true;
}

// True when escapeXML would give `text` back as it is: printable ASCII other than the five escaped
// characters, with no space at either end or next to another (most names and codes).
bool xmlReady(const QString& text)
{
    const qsizetype last = text.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u == ' ') {
            if (i == 0 || i == last || text.at(i - 1) == QLatin1Char(' '))
                return false;
        } else if (u < 0x20 || u >= 0x7f || u == '&' || u == '\'' || u == '"' || u == '<' || u == '>') {
            return false;
        }
    }
    return true;
}

} // namespace

void Utility::setLocale(const QString& name)
{
    locale = TypedNumber::localeFor(name);
    QLocale::setDefault(locale);
}

// Rounded by the money rule before it is written, so a text never rounds a half the other way and
// an amount that rounds to nothing is 0.00, never -0.00.
QString Utility::numStr(double value, int decimals) const
{
    return locale.toString(Money::round(value, decimals), 'f', decimals);
}

double Utility::strNum(const QString& text, bool* ok) const
{
    bool converted = false;
    const double value = locale.toDouble(text, &converted);
    if (ok)
        *ok = converted;
    return converted ? value : 0.0;
}

QString Utility::getMarkupValue(int tier) const
{
    return QString::number(markup[qBound(0, tier, 2)], 'g', 6);
}

// For the few places where SQL must be text (the set-up program's DDL, the backup file). Everything
// else binds its values.
QString Utility::escapeSQL(const QString& text, bool upper) const
{
    QString s = upper ? text.toUpper() : text;
    const QString driver = Settings::text(QStringLiteral("/Global/DBDriver"));
    // In MySQL a backslash starts an escape inside a literal, so it is doubled to stand for itself.
    if (DbConnection::familyOfDriver(driver) == DbFamily::MySql)
        s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    if (driver == QLatin1String("QSQLITE") || driver == QLatin1String("QSQLITE3"))
        s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return s;
}

QString Utility::escapeXML(const QString& text, bool upper) const
{
    if (!upper && xmlReady(text))
        return text;
    QString s = upper ? text.toUpper() : text;
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    s = s.simplified();
    // A character that XML does not allow makes the whole document unreadable (a GS1 scanner's group
    // separator in a description would cut a report or stop a receipt): it is written as the
    // replacement mark, so the reader still sees that something stood there.
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (!xmlAllows(s, i))
            s[i] = QChar(QChar::ReplacementCharacter);
    }
    return s;
}

double Utility::calcTax(double amount, double rate) const
{
    return static_cast<double>(Money::productCents(amount, rate)) / 100.0;
}

double Utility::lessTax(double amount, double rate1, double rate2) const
{
    return static_cast<double>(Money::quotientCents(amount, rate1 + rate2 + 1.0)) / 100.0;
}

double Utility::getRounding(double* amount) const
{
    // The nearest cent, half a cent away from zero, in every mode (a refund's amounts are negative).
    const qint64 cents = Money::cents(*amount);
    *amount = static_cast<double>(cents) / 100.0;
    if (rounding == 0)
        return 0;
    // The quotient is rounded to six decimals before it is cut, so 28.9999999 counts as 29.
    const QString quotient = QString::number(static_cast<double>(cents) / rounding, 'f', 6);
    const qint64 q = quotient.section(QLatin1Char('.'), 0, 0).toLongLong();
    return static_cast<double>(cents - q * rounding) / 100.0;
}

void Utility::setQuoteMode(bool on)
{
    mode = on ? 1 : 0;
}

void Utility::setRefundMode(bool on)
{
    mode = on ? 2 : 0;
}

void Utility::setOrderMode(bool on)
{
    mode = on ? 3 : 0;
}

void Utility::setWaiter(const QString& name)
{
    waiter = name;
}

QString Utility::getWaiter() const
{
    return waiter.isEmpty() ? user : waiter;
}
