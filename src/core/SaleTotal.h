#pragma once

#include "core/Money.h"

#include <QPair>

// The total of one sale: the one rule that the till's screen, the pending bill, the printed document
// and the Journal row share, so that what is shown, printed and charged is the same amount.
// - Prices before tax: each tax is taken once on the summed amounts of the lines it applies to and
//   rounded to cents; the total is the line amounts and the two taxes.
// - Prices that include the taxes: the total is the line amounts; each tax is its share of the lines,
//   summed and then rounded to cents.
// Cash rounding is not part of it: that is taken off the total by Utility::getRounding.
class SaleTotal
{
public:
    SaleTotal(double rate1, double rate2, bool taxInclusive);

    // One line's amount (after its discount) and whether each tax applies to it.
    void add(double amount, bool tax1, bool tax2);

    // One line's own share of each tax, not rounded: what the document shows beside the line.
    QPair<double, double> lineTaxes(double amount, bool tax1, bool tax2) const;

    // The sum of the line amounts, not rounded.
    double subtotal() const { return m_subtotal; }
    // What the lines that the tax applies to add up to.
    double base1() const { return m_base1; }
    double base2() const { return m_base2; }
    // Each tax in whole cents.
    double tax1() const;
    double tax2() const;
    // The sale's total in whole cents.
    double total() const;

private:
    qint64 cents1() const;
    qint64 cents2() const;

    double m_rate1;
    double m_rate2;
    bool m_inclusive;
    double m_subtotal = 0;
    double m_base1 = 0;
    double m_base2 = 0;
    double m_share1 = 0; // the sums of the lines' own taxes
    double m_share2 = 0;
};
