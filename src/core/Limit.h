#pragma once

#include <QValidator>
#include <QWidget>

// Upper-cases what is typed and refuses text longer than the limit. A blank as the first character
// is refused. Refusals beep. Answers only Invalid or Acceptable.
class LimitValidator : public QValidator
{
    Q_OBJECT

public:
    LimitValidator(QWidget* parent, const char* name, int limit);

    State validate(QString& input, int& pos) const override;

    int limit() const { return m_limit; }

private:
    const int m_limit;
};

// The input check of money fields: digits, the held locale's decimal character once with at most two
// digits after it, its group character, never negative. The separators are taken afresh on every call
// from how the business services (`utils`) write 123456789.12. Refusals beep. Answers only Invalid or
// Acceptable.
class MoneyValidator : public QValidator
{
    Q_OBJECT

public:
    MoneyValidator(QWidget* parent, const char* name);

    State validate(QString& input, int& pos) const override;
    // Rewrites the amount in the held locale's form: two decimals when it has a decimal or a group
    // character, else the plain whole number.
    void fixup(QString& input) const override;

    // The decimal and the group character the held locale writes; a null group character when it
    // writes none.
    struct Separators {
        QChar decimal;
        QChar group;
    };
    static Separators separators();
};

// The input check of the till's quantity field: digits, the held locale's decimal character once with
// at most `decimals` digits after it, its group character, never negative and never above `top`. A
// point is the decimal character whatever the locale, as on the on-screen keypad: in a decimal-comma
// locale it is written as the comma, so "2.5" is two and a half, not 25. No exponent form. Refusals
// beep. An empty field or one ending in the decimal character is Intermediate (fixup drops the
// character); anything else is Invalid or Acceptable.
class QuantityValidator : public QValidator
{
    Q_OBJECT

public:
    QuantityValidator(QWidget* parent, int decimals, double top);

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    const int m_decimals;
    const double m_top;
};
