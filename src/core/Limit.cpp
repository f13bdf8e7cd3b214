#include "core/Limit.h"

#include "core/Utility.h"

#include <QApplication>
#include <QDebug>

#include <algorithm>

namespace {

// The amount as the held locale reads it; as a plain number when there are no business services.
double readAmount(const QString& text, bool* ok = nullptr)
{
    if (utils)
        return utils->strNum(text, ok);
    return text.toDouble(ok);
}

QValidator::State refuse()
{
    QApplication::beep();
    return QValidator::Invalid;
}

} // namespace

LimitValidator::LimitValidator(QWidget* parent, const char* name, int limit)
    : QValidator(parent)
    , m_limit(limit)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

QValidator::State LimitValidator::validate(QString& input, int& pos) const
{
    if (pos == 1 && !input.isEmpty() && input.at(0) == QLatin1Char(' ')) {
        input.clear();
        pos = 0;
        return refuse();
    }
    input = input.toUpper();
    if (input.size() <= m_limit)
        return Acceptable;
    return refuse();
}

MoneyValidator::MoneyValidator(QWidget* parent, const char* name)
    : QValidator(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

// From the text 123456789.12 written with two decimals: "123.456.789,12" gives "," and ".",
// "123,456,789.12" "." and ",", "123 456 789.12" "." and the blank (the locale's own, often a
// no-break space), "123456789.12" "." and no group character. Other locales are read the same way
// ("123 456 789,12" gives "," and its blank); a text of another shape gives "." and ",".
MoneyValidator::Separators MoneyValidator::separators()
{
    const QString t = utils ? utils->numStr(123456789.12, 2) : QString();
    const auto digitsAt = [&t](int from, const char* digits) {
        return t.mid(from, int(qstrlen(digits))) == QLatin1String(digits);
    };
    if (t.size() == 14 && digitsAt(0, "123") && digitsAt(4, "456") && digitsAt(8, "789") && digitsAt(12, "12")) {
        const QChar group = t.at(3);
        const QChar decimal = t.at(11);
        if (t.at(7) == group && !group.isDigit() && !decimal.isDigit() && group != decimal)
            return {decimal, group};
    }
    if (t.size() == 12 && digitsAt(0, "123456789") && digitsAt(10, "12") && !t.at(9).isDigit())
        return {t.at(9), QChar()};
    return {QLatin1Char('.'), QLatin1Char(',')};
}

QValidator::State MoneyValidator::validate(QString& input, int& pos) const
{
    // Nothing before the cursor: the field was emptied or its start deleted.
    if (pos <= 0)
        return Acceptable;

    const Separators sep = separators();
    // Every character is checked, not only the one typed, so that pasted text cannot bring letters
    // or a sign into the amount.
    const bool onlyAmountCharacters = std::all_of(input.cbegin(), input.cend(), [&sep](QChar c) {
        return c.isDigit() || c == sep.decimal || (!sep.group.isNull() && c == sep.group);
    });
    if (!onlyAmountCharacters)
        return refuse();
    if (input.count(sep.decimal) > 1)
        return refuse();
    if (readAmount(input) < 0)
        return refuse();

    const qsizetype decimalAt = input.lastIndexOf(sep.decimal);
    if (decimalAt < 0 || input.size() - decimalAt <= 3)
        return Acceptable;
    return refuse();
}

void MoneyValidator::fixup(QString& input) const
{
    const Separators sep = separators();
    if (readAmount(input) < 0)
        input.remove(0, 1);

    // The held locale's reading first: a plain reading would take "12,5" in a decimal-comma locale,
    // or any grouped amount, for 0.
    bool ok = false;
    double amount = readAmount(input, &ok);
    if (!ok)
        amount = input.toDouble(&ok);
    if (!ok)
        amount = 0;

    qDebug().noquote() << QStringLiteral("Decimal %1  Thousand %2")
                              .arg(sep.decimal)
                              .arg(sep.group.isNull() ? QString() : QString(sep.group));

    const bool hasGroup = !sep.group.isNull() && input.contains(sep.group);
    if (input.count(sep.decimal) == 1 || hasGroup)
        input = utils ? utils->numStr(amount, 2) : QString::number(amount, 'f', 2);
    else
        // A whole number as it is; never in exponent form (1234567 is not 1.23457e+06).
        input = QString::number(amount, 'f', QLocale::FloatingPointShortest);
}

QuantityValidator::QuantityValidator(QWidget* parent, int decimals, double top)
    : QValidator(parent)
    , m_decimals(decimals)
    , m_top(top)
{
}

QValidator::State QuantityValidator::validate(QString& input, int& /*pos*/) const
{
    const MoneyValidator::Separators sep = MoneyValidator::separators();
    // The keyboard's point means what the keypad's does; one character for another keeps the cursor.
    if (sep.decimal != QLatin1Char('.'))
        input.replace(QLatin1Char('.'), sep.decimal);
    if (input.isEmpty())
        return Intermediate;
    const bool onlyQuantityCharacters = std::all_of(input.cbegin(), input.cend(), [&sep](QChar c) {
        return c.isDigit() || c == sep.decimal || (!sep.group.isNull() && c == sep.group);
    });
    if (!onlyQuantityCharacters || input.count(sep.decimal) > 1)
        return refuse();
    const qsizetype decimalAt = input.indexOf(sep.decimal);
    if (decimalAt >= 0 && input.size() - decimalAt - 1 > m_decimals)
        return refuse();
    if (decimalAt == input.size() - 1)
        return Intermediate;
    bool ok = false;
    const double quantity = readAmount(input, &ok);
    if (!ok)
        return Intermediate;
    if (quantity > m_top)
        return refuse();
    return Acceptable;
}

void QuantityValidator::fixup(QString& input) const
{
    const QChar decimal = MoneyValidator::separators().decimal;
    if (input.endsWith(decimal))
        input.chop(1);
}
