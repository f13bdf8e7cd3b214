// The one rule for a sale's total, and whole cents in 64 bits.
#include "core/SaleTotal.h"

#include <cmath>

namespace Money {

qint64 cents(double value, bool down)
{
    const double c = value * 100;
    if (std::abs(c - std::round(c)) < 1e-6)
        return static_cast<qint64>(std::llround(c));
    value += down ? -0.005 : 0.005;
    return static_cast<qint64>(value * 100);
}

double roundHalfAway(double value)
{
    return static_cast<double>(cents(value, !(value > 0))) / 100.0;
}

} // namespace Money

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

double SaleTotal::tax1() const
{
    // Before tax the rate is taken on the summed base, not line by line.
    return Money::roundHalfAway(m_inclusive ? m_share1 : m_base1 * m_rate1);
}

double SaleTotal::tax2() const
{
    return Money::roundHalfAway(m_inclusive ? m_share2 : m_base2 * m_rate2);
}

double SaleTotal::total() const
{
    const double subtotal = Money::roundHalfAway(m_subtotal);
    return m_inclusive ? subtotal : subtotal + tax1() + tax2();
}
