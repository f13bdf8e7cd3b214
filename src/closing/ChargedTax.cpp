/*
 * Pools an invoice's line prices by the taxes they carry, then lets SaleTotal work both taxes out
 * of the three pools.
 */
#include "closing/ChargedTax.h"

#include "core/SaleTotal.h"

void ChargedTax::add(double price, const QString& flag1, const QString& flag2)
{
    const bool tax1 = flag1 == QLatin1String("Y");
    const bool tax2 = flag2 == QLatin1String("Y");
    // A line whose flags are both other than "Y" lands in no pool and adds to neither tax; flags
    // "Y","N" go to m_only1.
    if (tax1 && tax2)
        m_both += price;
    else if (tax1)
        m_only1 += price;
    else if (tax2)
        m_only2 += price;
}

QPair<double, double> ChargedTax::taxes(double rate1, double rate2, bool taxInclusive) const
{
    SaleTotal sale(rate1, rate2, taxInclusive);
    sale.add(m_only1, true, false);
    sale.add(m_only2, false, true);
    sale.add(m_both, true, true);
    return {sale.tax1(), sale.tax2()};
}
