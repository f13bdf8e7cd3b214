#include "JournalBalance.h"

namespace JournalBalance {

namespace {

// A row without an amount adds nothing, as SUM passes over it.
QString amount(const QString& row)
{
    return QStringLiteral("COALESCE(%1Amount-%1Rounding, 0)").arg(row);
}

} // namespace

QString countedSql(const QString& row)
{
    // Sales and receipts, most of an account's rows, always count: they are let through before the
    // pattern tests, which then run on the few other rows only.
    return QStringLiteral("CASE WHEN %1Description IN ('I','R') THEN %2"
                          " WHEN TRIM(%1Description) NOT LIKE 'VR' AND TRIM(%1Description) NOT LIKE 'VI'"
                          " AND TRIM(%1Description) NOT LIKE 'Q' THEN %2 ELSE 0 END")
        .arg(row, amount(row));
}

QString interestSql(const QString& row)
{
    return QStringLiteral("CASE WHEN %1Description IN ('I','R') THEN 0 WHEN TRIM(%1Description) LIKE 'IA' THEN %2"
                          " ELSE 0 END")
        .arg(row, amount(row));
}

} // namespace JournalBalance
