/*
 * Checks a line edit's typed number through TypedNumber::read and adds the field's own limits: a
 * lowest figure, a top and the read-back of a negative figure the program wrote. validate() asks
 * check(), check() asks read() and then the top, and pastTop() gives one refusal for both the
 * kind's top and the field's. The event filter turns Return or Enter on text that is not
 * Acceptable into a warning naming the field. m_top below zero and an empty m_lowest mean the
 * field has no such limit.
 */
#include "core/TypedNumberValidator.h"

#include "core/Money.h"
#include "core/Prompt.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

TypedNumberValidator::TypedNumberValidator(TypedNumber::Kind kind, const QString& field, QObject* parent,
                                           bool allowSign, int decimals)
    : QValidator(parent)
    , m_kind(kind)
    , m_field(field)
    , m_allowSign(allowSign)
    , m_decimals(decimals)
{
}

TypedNumberValidator* TypedNumberValidator::attach(QLineEdit* edit, TypedNumber::Kind kind, const QString& field,
                                                   bool allowSign, int decimals)
{
    // Parented to the edit, so the validator is deleted with it.
    auto* validator = new TypedNumberValidator(kind, field, edit, allowSign, decimals);
    edit->setValidator(validator);
    // Without the filter, Return on Intermediate text does nothing visible, since the line edit
    // only acts on Acceptable input.
    edit->installEventFilter(validator);
    return validator;
}

// An empty quantity reads as 0 in check(), so Return on it shows the "type a number such as 2.5"
// message rather than a refusal.
QValidator::State TypedNumberValidator::validate(QString& input, int& /*pos*/) const
{
    // An empty amount reads as none; an empty quantity is no quantity yet.
    if (input.trimmed().isEmpty())
        return m_kind == TypedNumber::Kind::Quantity ? Intermediate : Acceptable;
    return check(input).ok ? Acceptable : Intermediate;
}

void TypedNumberValidator::setLowest(double lowest)
{
    // Rounded to the field's decimals so that the comparison in read() sets like against like.
    m_lowest = Money::round(lowest, m_decimals < 0 ? TypedNumber::decimalsOf(m_kind) : m_decimals);
}

TypedNumber::Reading TypedNumberValidator::read(const QString& text) const
{
    TypedNumber::Reading reading;
    if (m_lowest) {
        // One reading of a sign, whoever wrote it: "-5" is "-5.00".
        reading = TypedNumber::read(text, m_kind, m_field, *m_lowest < 0, m_decimals);
        if (reading.ok && reading.value < *m_lowest)
            reading = {false, 0.0,
                       QCoreApplication::translate("TypedNumber", "%1 must not be smaller than %2.")
                           .arg(m_field, TypedNumber::write(*m_lowest, m_kind, m_decimals)),
                       0};
    } else {
        reading = TypedNumber::read(text, m_kind, m_field, m_allowSign, m_decimals);
        if (!reading.ok && !m_allowSign) {
            // Keeps the signed reading only when the text is exactly what write() produces: for
            // money "-1.00" reads back, while "-1" has 0 decimals instead of 2 and stays refused.
            const TypedNumber::Reading signed_ = TypedNumber::read(text, m_kind, m_field, true, m_decimals);
            // Written with all the field's decimals: a shorter figure ("-1") is a person's.
            const int decimals = m_decimals < 0 ? TypedNumber::decimalsOf(m_kind) : m_decimals;
            if (signed_.ok && signed_.value < 0 && signed_.decimals == decimals &&
                TypedNumber::write(signed_.value, m_kind, m_decimals) == text.trimmed())
                reading = signed_;
        }
    }
    // Past what the kind holds is past the field's own top too, and says the one top the field has.
    if (reading.pastTop && m_top >= 0)
        return pastTop();
    return reading;
}

TypedNumber::Reading TypedNumberValidator::check(const QString& text) const
{
    const TypedNumber::Reading reading = read(text);
    // Only the upper side is checked here; the lowest figure is handled in read().
    if (reading.ok && m_top >= 0 && reading.value > m_top)
        return pastTop();
    return reading;
}

TypedNumber::Reading TypedNumberValidator::pastTop() const
{
    // The top is written with no decimals.
    return {false, 0.0,
            QCoreApplication::translate("TypedNumber", "%1 must not be larger than %2.")
                .arg(m_field, TypedNumber::write(m_top, m_kind, 0)),
            0, true};
}

bool TypedNumberValidator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // Compares the validator with this one, so the warning is not shown once the edit has been
        // given another validator.
        if (edit && edit->validator() == this && (key == Qt::Key_Return || key == Qt::Key_Enter) &&
            !edit->hasAcceptableInput()) {
            const TypedNumber::Reading reading = check(edit->text());
            const QString why = reading.ok ? QCoreApplication::translate("TypedNumber", "%1: type a number such as %2.")
                                                 .arg(m_field, TypedNumber::write(2.5, m_kind, 1))
                                           : reading.message;
            Prompt::warning(edit, QCoreApplication::translate("TypedNumber", "Kelvarin"), why);
            edit->setFocus();
            // Consumes the key, so neither the edit nor anything after it acts on Return.
            return true;
        }
    }
    return QValidator::eventFilter(watched, event);
}
