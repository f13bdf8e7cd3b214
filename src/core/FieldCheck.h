#pragma once

#include "core/TypedNumber.h"

#include <QString>

#include <initializer_list>

class QLineEdit;
class QWidget;

// What a form checks before it writes: each field against the column it feeds, so that a value the
// column cannot hold is refused with a message naming the field before any statement runs, the same
// on every database (a strict MySQL and PostgreSQL refuse it, SQLite would keep it as given).
namespace FieldCheck {

// The largest values of the number columns: DECIMAL(10,2) money, DECIMAL(10,3) quantities and
// DECIMAL(5,3) discounts in percent.
inline constexpr double kMaxMoney = 99999999.99;
inline constexpr double kMaxQuantity = 9999999.999;
inline constexpr double kMaxPercent = 99.999;

// The message for a text longer than the `width` characters its column holds; empty when it fits.
// The text is measured as it is stored (upper-cased when `stored upper`).
QString tooLong(const QString& label, const QString& text, int width, bool storedUpper = false);

// Reads `text` as a typed number of `kind` (the one rule of TypedNumber) into `value`. The message
// when it is refused (it names the field by `label`) or is larger than `max` (either sign); empty when
// the column holds it. An empty text reads as 0 only when `emptyIsZero`. `value` is 0 on a refusal.
QString number(const QString& label, const QString& text, TypedNumber::Kind kind, double max, int decimals,
               double* value, bool allowSign = false, bool emptyIsZero = false);

// One number field of a form with what its column takes.
struct Field {
    QLineEdit* field;
    QString label;
    TypedNumber::Kind kind;
    int decimals;
    double max;
    double* value;
    bool allowSign = false;
    bool emptyIsZero = false;
};

// Reads the fields in turn. The first one refused shows its message under `title` through the prompts,
// takes the focus and gives false; nothing after it is read.
bool readAll(QWidget* parent, const QString& title, std::initializer_list<Field> fields);

} // namespace FieldCheck
