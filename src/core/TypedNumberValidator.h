#pragma once

#include "core/TypedNumber.h"

#include <QValidator>

#include <optional>

class QLineEdit;

// The check of a field that takes a typed number (TypedNumber::read). It lets a person type anything:
// text that reads is Acceptable (an empty field too, but for a quantity), anything else Intermediate,
// never dropped with a beep, so that what was typed is what is read or refused. Attached to a line edit, Return or Enter there on text that
// does not read shows why (a warning naming the field) instead of doing nothing.
class TypedNumberValidator : public QValidator
{
    Q_OBJECT

public:
    TypedNumberValidator(TypedNumber::Kind kind, const QString& field, QObject* parent, bool allowSign = false,
                         int decimals = -1);

    // Sets a validator of that kind on `edit` (owned by it) and watches its Return key.
    static TypedNumberValidator* attach(QLineEdit* edit, TypedNumber::Kind kind, const QString& field,
                                        bool allowSign = false, int decimals = -1);

    State validate(QString& input, int& pos) const override;

    // What `text` reads as in this field. A negative figure in the form the program writes reads back
    // also where a person may type no sign, unless the field has a lowest figure. A figure past the
    // kind's top is refused naming the field's own top where it has one.
    TypedNumber::Reading read(const QString& text) const;
    // The largest figure the field takes as typed; larger ones are not Acceptable, and Return says so.
    // The window still reads them, to refuse them in its own words.
    void setTop(double top) { m_top = top; }
    // What `text` reads as, refused also above the top.
    TypedNumber::Reading check(const QString& text) const;
    // The smallest figure the field takes, for a field that goes below zero only as far as its window
    // lets it (a tender pays out no more than the credit the page shows): at zero it takes no sign, and
    // "-5" is refused as "-5.00" is; below zero both read, and a smaller figure is refused naming it.
    // Rounded to the field's decimals.
    void setLowest(double lowest);

    TypedNumber::Kind kind() const { return m_kind; }
    QString field() const { return m_field; }
    void setField(const QString& field) { m_field = field; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Refused as larger than the field's top, naming it.
    TypedNumber::Reading pastTop() const;

    const TypedNumber::Kind m_kind;
    QString m_field;
    const bool m_allowSign;
    const int m_decimals;
    double m_top = -1;              // none
    std::optional<double> m_lowest; // none: a written negative reads back, a typed sign does not
};
