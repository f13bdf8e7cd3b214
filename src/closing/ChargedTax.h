#pragma once

#include <QPair>
#include <QString>

// The taxes one invoice charged, worked out again from its lines: the line prices pooled by the taxes
// they carry, then the sale's own rule (SaleTotal) at the invoice's rates, in whole cents, as the
// invoice showed and charged them. A tax is carried by a line whose flag for it is "Y", as the till
// reads it. What a period or a day reports as tax is the sum of these, invoice by invoice.
class ChargedTax
{
public:
    void add(double price, const QString& flag1, const QString& flag2);
    // Tax 1 and tax 2 in whole cents, at the invoice's rates.
    QPair<double, double> taxes(double rate1, double rate2, bool taxInclusive) const;

private:
    double m_only1 = 0; // prices of the lines with tax 1 alone
    double m_only2 = 0; // with tax 2 alone
    double m_both = 0;  // with both taxes
};
