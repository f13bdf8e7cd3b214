// The catalogue editor's price arithmetic: selling prices from cost and markups, the check of typed
// prices against them, and the colours of the price fields. Every field is read in the held
// locale, so "1,000.00" (or "1.000,00") is a thousand, not zero.
#include "catalogue/VendTable.h"

#include "core/Prompt.h"
#include "core/Utility.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

double valueOf(const QLineEdit* field)
{
    return utils->strNum(field->text());
}

} // namespace

void VendTable::setPalettes()
{
    const double cost = valueOf(CostEdit);
    QLineEdit* const markups[] = {MarkupEdit, Tier1MarkupEdit, Tier2MarkupEdit};
    QLineEdit* const prices[] = {SellEdit, Tier1SellEdit, Tier2SellEdit};
    const bool taxed = utils->taxInclusive != 0;
    for (int i = 0; i < 3; ++i) {
        double price = valueOf(markups[i]) * cost;
        double tax = 0;
        if (taxed && Tax1CheckBox->isChecked())
            tax += utils->getTax1() * price;
        if (taxed && Tax2CheckBox->isChecked())
            tax += utils->getTax2() * price;
        price += tax;
        // Texts are compared: a price typed as 12.5 differs from the computed 12.50.
        prices[i]->setPalette(prices[i]->text() != utils->numStr(price, 2) ? conflictPalette : okPalette);
    }
}

void VendTable::updateSell(const QString& text)
{
    if (text.isEmpty())
        return;
    const double cost = valueOf(CostEdit);
    QLineEdit* const markups[] = {MarkupEdit, Tier1MarkupEdit, Tier2MarkupEdit};
    QLineEdit* const prices[] = {SellEdit, Tier1SellEdit, Tier2SellEdit};
    const bool taxed = utils->taxInclusive != 0;
    double net[3], tax[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        net[i] = valueOf(markups[i]) * cost;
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
        prices[i]->setText(utils->numStr(net[i] + tax[i], 2));
    setPalettes();
}

void VendTable::taxableChange()
{
    updateSell(QStringLiteral("0"));
}

void VendTable::forceSell()
{
    const double typed[3] = {valueOf(SellEdit), valueOf(Tier1SellEdit), valueOf(Tier2SellEdit)};
    const double cost = valueOf(CostEdit);
    const double markup[3] = {valueOf(MarkupEdit), valueOf(Tier1MarkupEdit), valueOf(Tier2MarkupEdit)};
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
        typedText[i] = utils->numStr(typed[i], 2);
        calculatedText[i] = utils->numStr(price + rate * price, 2);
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
            MarkupEdit->setText(utils->numStr(net[0] / cost, 2));
            Tier1MarkupEdit->setText(utils->numStr(net[1] / cost, 2));
            Tier2MarkupEdit->setText(utils->numStr(net[2] / cost, 2));
        }
    } else if (answer == 1) {
        if (markup[0] == 0)
            Prompt::warning(this, QStringLiteral("Kelvarin"), tr("The cost cannot be calculated without a markup"));
        else
            CostEdit->setText(utils->numStr(net[0] / markup[0], 2));
    }
    setPalettes();
}
