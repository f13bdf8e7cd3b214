// The one rule for a sale's total.
#include "core/SaleTotal.h"

SaleTotal::SaleTotal(double rate1, double rate2, bool taxInclusive)
    : m_rate1(rate1)
    , m_rate2(rate2)
    , m_inclusive(taxInclusive)
{
}

QPair<double, double> SaleTotal::lineTaxes(double amount, bool tax1, bool tax2) const
{
    if (!m_inclusive)
        return {tax1 ? amount * m_rate1 : 0, tax2 ? amount * m_rate2 : 0};
    // A line that carries both taxes holds its net amount once and each tax on it.
    double divisor = 1;
    if (tax1)
        divisor += m_rate1;
    if (tax2)
        divisor += m_rate2;
    return {tax1 ? m_rate1 * amount / divisor : 0, tax2 ? (amount / divisor) * m_rate2 : 0};
}

void SaleTotal::add(double amount, bool tax1, bool tax2)
{
    m_subtotal += amount;
    if (tax1)
        m_base1 += amount;
    if (tax2)
        m_base2 += amount;
    const QPair<double, double> taxes = lineTaxes(amount, tax1, tax2);
    m_share1 += taxes.first;
    m_share2 += taxes.second;
}

// Before tax the rate is taken on the summed base, not line by line.
qint64 SaleTotal::cents1() const
{
    return m_inclusive ? Money::cents(m_share1) : Money::productCents(m_base1, m_rate1);
}

qint64 SaleTotal::cents2() const
{
    return m_inclusive ? Money::cents(m_share2) : Money::productCents(m_base2, m_rate2);
}

double SaleTotal::tax1() const
{
    return static_cast<double>(cents1()) / 100.0;
}

double SaleTotal::tax2() const
{
    return static_cast<double>(cents2()) / 100.0;
}

double SaleTotal::total() const
{
    const qint64 subtotal = Money::cents(m_subtotal);
    return static_cast<double>(m_inclusive ? subtotal : subtotal + cents1() + cents2()) / 100.0;
}
