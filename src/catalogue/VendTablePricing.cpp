// The catalogue editor's price arithmetic: selling prices from cost and markups, the check of typed
// prices against them, and the colours of the price fields. Every field is read by the one rule of
// typed numbers, so "1,000.00" (or "1.000,00") is a thousand and "0,50" half of one, never zero. A
// field that holds no number (yet) changes nothing here: saving refuses it with a message.
#include "catalogue/VendTable.h"

#include "core/Prompt.h"
#include "core/TypedNumber.h"
#include "core/Utility.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

using Kind = TypedNumber::Kind;

// The number in a price or markup field as it stands while it is typed (an empty field is 0); false
// when the text is no number.
bool valueOf(const QLineEdit* field, Kind kind, double* value)
{
    const QString text = field->text().trimmed();
    *value = 0;
    if (text.isEmpty())
        return true;
    const TypedNumber::Reading reading = TypedNumber::read(text, kind, QString(), false, kind == Kind::Rate ? 4 : 2);
    *value = reading.value;
    return reading.ok;
}

// The cost and the three markups; false when one of them is no number.
bool costAndMarkups(const QLineEdit* cost, const QLineEdit* const markups[3], double* costValue, double markup[3])
{
    bool ok = valueOf(cost, Kind::Money, costValue);
    for (int i = 0; i < 3; ++i)
        ok = valueOf(markups[i], Kind::Rate, &markup[i]) && ok;
    return ok;
}

QString money(double value)
{
    return TypedNumber::write(value, Kind::Money, 2);
}

} // namespace

void VendTable::setPalettes()
{
    QLineEdit* const markups[] = {MarkupEdit, Tier1MarkupEdit, Tier2MarkupEdit};
    QLineEdit* const prices[] = {SellEdit, Tier1SellEdit, Tier2SellEdit};
    double cost = 0;
    double markup[3];
    if (!costAndMarkups(CostEdit, markups, &cost, markup))
        return;
    const bool taxed = utils->taxInclusive != 0;
    for (int i = 0; i < 3; ++i) {
        double price = markup[i] * cost;
        double tax = 0;
        if (taxed && Tax1CheckBox->isChecked())
            tax += utils->getTax1() * price;
        if (taxed && Tax2CheckBox->isChecked())
            tax += utils->getTax2() * price;
        price += tax;
        // Texts are compared: a price typed as 12.5 differs from the computed 12.50.
        prices[i]->setPalette(prices[i]->text() != money(price) ? conflictPalette : okPalette);
    }
}

void VendTable::updateSell(const QString& text)
{
    if (text.isEmpty())
        return;
    QLineEdit* const markups[] = {MarkupEdit, Tier1MarkupEdit, Tier2MarkupEdit};
    QLineEdit* const prices[] = {SellEdit, Tier1SellEdit, Tier2SellEdit};
    double cost = 0;
    double markup[3];
    if (!costAndMarkups(CostEdit, markups, &cost, markup))
        return;
    const bool taxed = utils->taxInclusive != 0;
    double net[3], tax[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        net[i] = markup[i] * cost;
    // Each tax on the untaxed amount, rounded to cents on its own.
    if (taxed && Tax1CheckBox->isChecked()) {
        for (int i = 0; i < 3; ++i)
            tax[i] = utils->calcTax(net[i], utils->getTax1());
    }
    if (taxed && Tax2CheckBox->isChecked()) {
        for (int i = 0; i < 3; ++i)
            tax[i] += utils->calcTax(net[i], utils->getTax2());
    }
    for (int i = 0; i < 3; ++i)
        prices[i]->setText(money(net[i] + tax[i]));
    setPalettes();
}

void VendTable::taxableChange()
{
    updateSell(QStringLiteral("0"));
}

void VendTable::forceSell()
{
    QLineEdit* const markups[] = {MarkupEdit, Tier1MarkupEdit, Tier2MarkupEdit};
    QLineEdit* const prices[] = {SellEdit, Tier1SellEdit, Tier2SellEdit};
    double cost = 0;
    double markup[3];
    double typed[3];
    bool numbers = costAndMarkups(CostEdit, markups, &cost, markup);
    for (int i = 0; i < 3; ++i)
        numbers = valueOf(prices[i], Kind::Money, &typed[i]) && numbers;
    // A field that is no number is refused with its message when the item is saved.
    if (!numbers)
        return;
    const bool taxed = utils->taxInclusive != 0;

    double divisor = 1;
    double rate = 0;
    if (taxed && Tax1CheckBox->isChecked()) {
        rate += utils->getTax1();
        divisor += utils->getTax1();
    }
    if (taxed && Tax2CheckBox->isChecked()) {
        rate += utils->getTax2();
        divisor += utils->getTax2();
    }
    QString typedText[3], calculatedText[3];
    double net[3];
    bool conflict = false;
    for (int i = 0; i < 3; ++i) {
        const double price = markup[i] * cost;
        net[i] = typed[i] / divisor;
        typedText[i] = money(typed[i]);
        calculatedText[i] = money(price + rate * price);
        conflict = conflict || typedText[i] != calculatedText[i];
    }

    if (!checkBox3->isChecked() || !conflict) {
        setPalettes();
        return;
    }

    const int answer = Prompt::question(
        this, QStringLiteral("Kelvarin"),
        tr("<b>Price calculation conflict</b><br><font color=\"red\"><em>Selling at %1 : Calculated as "
           "%2</em></font><br>Would you like to update the <b>Cost</b> or <b>Markup</b><br>You may also choose to "
           "ignore the issue")
            .arg(typedText[0], calculatedText[0]),
        {tr("&Ignore"), tr("&Cost"), tr("&Markup")}, 0, 0);

    if (answer == 2) {
        // The markups are the typed prices less tax over the cost: no cost, no markup.
        if (cost == 0) {
            Prompt::warning(this, QStringLiteral("Kelvarin"),
                            tr("The markup cannot be calculated without a cost price"));
        } else {
            for (int i = 0; i < 3; ++i)
                markups[i]->setText(TypedNumber::write(net[i] / cost, Kind::Rate, 2));
        }
    } else if (answer == 1) {
        if (markup[0] == 0)
            Prompt::warning(this, QStringLiteral("Kelvarin"), tr("The cost cannot be calculated without a markup"));
        else
            CostEdit->setText(money(net[0] / markup[0]));
    }
    setPalettes();
}
