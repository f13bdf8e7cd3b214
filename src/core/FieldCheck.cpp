/*
 * Checks what a form typed against the limits of its columns before anything is written. tooLong
 * measures text, number reads a value through TypedNumber and bounds its size, and readAll runs
 * number over a form's fields in order and stops at the first refusal with a warning. Messages are
 * translated in the "FieldCheck" context.
 */
#include "core/FieldCheck.h"

#include "core/Prompt.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace FieldCheck {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("FieldCheck", text);
}

} // namespace

QString tooLong(const QString& label, const QString& text, int width, bool storedUpper)
{
    // The text is measured after upper-casing because that can change its length: "straße" has 6
    // characters, "STRASSE" has 7.
    const qsizetype length = (storedUpper ? text.toUpper() : text).size();
    if (length <= width)
        return QString();
    return tr("%1 may hold at most %2 characters, not %3.").arg(label).arg(width).arg(length);
}

QString number(const QString& label, const QString& text, TypedNumber::Kind kind, double max, int decimals,
               double* value, bool allowSign, bool emptyIsZero)
{
    const QString t = text.trimmed();
    *value = 0;
    if (t.isEmpty() && emptyIsZero)
        return QString();
    const TypedNumber::Reading reading = TypedNumber::read(t, kind, label, allowSign, decimals);
    if (!reading.ok)
        return reading.message;
    // qAbs bounds both signs: with kMaxMoney, -100000000 is refused just as 100000000 is.
    if (qAbs(reading.value) > max)
        return tr("%1 must not be larger than %2.").arg(label, TypedNumber::write(max, kind, decimals));
    *value = reading.value;
    return QString();
}

bool readAll(QWidget* parent, const QString& title, std::initializer_list<Field> fields)
{
    for (const Field& f : fields) {
        const QString refused =
            number(f.label, f.field->text(), f.kind, f.max, f.decimals, f.value, f.allowSign, f.emptyIsZero);
        if (!refused.isEmpty()) {
            Prompt::warning(parent, title, refused);
            // The focus moves to the refused field, so the user can correct it at once.
            f.field->setFocus();
            return false;
        }
    }
    return true;
}

} // namespace FieldCheck
