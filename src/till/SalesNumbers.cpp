// The till's number fields: each reads what is typed by the one rule for typed numbers, and refuses
// what does not read with a message naming the field, so that nothing is booked from a misread figure.
#include "mainwindow/Sales.h"

#include "core/Prompt.h"
#include "core/TypedNumberValidator.h"

#include <QLineEdit>

namespace {

// With `signed_`, a figure with a sign the field itself takes none of is read too, for the caller to
// refuse as what it is.
TypedNumber::Reading readField(const QLineEdit* field, bool signed_ = false)
{
    const auto* check = qobject_cast<const TypedNumberValidator*>(field->validator());
    // The fields only the program writes (the balances) carry no check: they read as signed money.
    if (!check)
        return TypedNumber::read(field->text(), TypedNumber::Kind::Money, QString(), true);
    const TypedNumber::Reading reading = check->read(field->text());
    if (reading.ok || !signed_)
        return reading;
    const TypedNumber::Reading withSign = TypedNumber::read(field->text(), check->kind(), check->field(), true);
    return withSign.ok && withSign.value < 0 ? withSign : reading;
}

} // namespace

void Sales::checkNumberFields()
{
    using Kind = TypedNumber::Kind;
    TypedNumberValidator::attach(QuantityEdit, Kind::Quantity, tr("Qty"))->setTop(999999);
    TypedNumberValidator::attach(LessEdit, Kind::Percent, tr("Less"))->setTop(100);
    TypedNumberValidator::attach(PriceEdit, Kind::Money, tr("Unit Price"));
    TypedNumberValidator::attach(TotalEdit, Kind::Money, tr("Total"));
    const std::pair<QLineEdit*, QString> tender[] = {{CashAmountEdit, tr("Cash")},     {CardAmountEdit, tr("Card")},
                                                     {ChequeAmountEdit, tr("Cheque")}, {CouponAmountEdit, tr("Coupon")},
                                                     {EFTAmountEdit, tr("EFT")},       {TipAmountEdit, tr("Tip")}};
    for (const auto& [field, name] : tender)
        TypedNumberValidator::attach(field, Kind::Money, name)->setLowest(0);
}

void Sales::setTenderLowest(double lowest)
{
    for (QLineEdit* field : {CashAmountEdit, CardAmountEdit, ChequeAmountEdit, CouponAmountEdit, EFTAmountEdit}) {
        // The field owns its check (attach()); the field itself gives it back only to be read.
        if (auto* check = field->findChild<TypedNumberValidator*>(QString(), Qt::FindDirectChildrenOnly))
            check->setLowest(lowest);
    }
}

bool Sales::fieldNumber(QLineEdit* field, double* value, bool say, int* decimals, bool signed_)
{
    const TypedNumber::Reading reading = readField(field, signed_);
    *value = reading.ok ? reading.value : 0.0;
    if (decimals)
        *decimals = reading.decimals;
    if (!reading.ok && say) {
        Prompt::warning(this, tr("Sales"), reading.message);
        field->setFocus();
        field->selectAll();
    }
    return reading.ok;
}

bool Sales::quantityWithinTop()
{
    const auto* check = qobject_cast<const TypedNumberValidator*>(QuantityEdit->validator());
    if (!check)
        return true;
    const TypedNumber::Reading reading = check->check(QuantityEdit->text());
    if (!reading.pastTop)
        return true;
    Prompt::warning(this, tr("Sales"), reading.message);
    QuantityEdit->setFocus();
    QuantityEdit->selectAll();
    return false;
}

double Sales::amountOf(const QLineEdit* field, bool* ok) const
{
    const TypedNumber::Reading reading = readField(field);
    if (ok)
        *ok = reading.ok;
    return reading.ok ? reading.value : 0.0;
}
