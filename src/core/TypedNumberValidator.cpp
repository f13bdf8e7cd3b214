#include "core/TypedNumberValidator.h"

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
    auto* validator = new TypedNumberValidator(kind, field, edit, allowSign, decimals);
    edit->setValidator(validator);
    edit->installEventFilter(validator);
    return validator;
}

QValidator::State TypedNumberValidator::validate(QString& input, int& /*pos*/) const
{
    // An empty amount reads as none; an empty quantity is no quantity yet.
    if (input.trimmed().isEmpty())
        return m_kind == TypedNumber::Kind::Quantity ? Intermediate : Acceptable;
    return read(input).ok ? Acceptable : Intermediate;
}

TypedNumber::Reading TypedNumberValidator::read(const QString& text) const
{
    return TypedNumber::read(text, m_kind, m_field, m_allowSign, m_decimals);
}

bool TypedNumberValidator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && edit->validator() == this && (key == Qt::Key_Return || key == Qt::Key_Enter) &&
            !edit->hasAcceptableInput()) {
            const TypedNumber::Reading reading = read(edit->text());
            const QString why = reading.ok ? QCoreApplication::translate("TypedNumber", "%1: type a number such as %2.")
                                                 .arg(m_field, TypedNumber::write(2.5, m_kind, 1))
                                           : reading.message;
            Prompt::warning(edit, QCoreApplication::translate("TypedNumber", "Kelvarin"), why);
            edit->setFocus();
            return true;
        }
    }
    return QValidator::eventFilter(watched, event);
}
