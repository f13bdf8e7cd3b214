// Interest on arrears: the month's charge on the overdue part of the current account, kept as one
// Interest row and one Journal row "IA" per account and month end.
#include "core/Utility.h"

#include "core/JournalBalance.h"
#include "core/Money.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "posting/WaitCursor.h"

#include <QApplication>

#include <algorithm>

namespace {

// A figure as it is stored: rounded to cents.
double cents(double amount)
{
    return Money::roundHalfAway(amount);
}

// SUM(Amount-Rounding) of the account's Journal rows that match `condition`; an empty sum is 0.
bool journalSum(QSqlQuery& q, const QString& condition, const Sql::Bindings& values, double* sum)
{
    *sum = 0;
    if (!Sql::exec(q, QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE ") + condition, values))
        return false;
    if (q.next() && !q.value(0).isNull())
        *sum = q.value(0).toDouble();
    q.finish();
    return true;
}

} // namespace

bool Utility::processInterest()
{
    WaitCursor cursor;
    const int account = accountNumber;
    const QDate today = Platform::today();
    const QDate periodEnd(today.year(), today.month(), today.daysInMonth());
    const double rate = arrearsInterest;

    QSqlDatabase database = db();
    QSqlQuery q(database);
    const QString accountKey = QStringLiteral("account");

    // Every credit the balance counts (receipts, refunds and any other row below 0, but not a voided
    // receipt or a quote) is set against the invoices: a refunded invoice is not overdue. The
    // credits are 0 or less.
    double payments = 0;
    if (!journalSum(q,
                    QStringLiteral("AccountNumber=:account AND Description NOT IN ('I','IA') AND ") +
                        JournalBalance::countedSql() + QStringLiteral(" < 0"),
                    {{accountKey, account}}, &payments)) {
        cursor.dbError(*this, q);
        return false;
    }

    // The invoices older than k months at the month end, k = 4, 3, 2, 1.
    double older[5] = {0, 0, 0, 0, 0};
    for (int k = 4; k >= 1; --k) {
        if (!journalSum(q, QStringLiteral("MyDate < :cutoff AND AccountNumber=:account AND Description='I'"),
                        {{QStringLiteral("cutoff"), Sql::dateText(periodEnd.addMonths(-k))}, {accountKey, account}},
                        &older[k])) {
            cursor.dbError(*this, q);
            return false;
        }
    }

    // Payments go against the oldest invoices first.
    const double b120 = std::max(0.0, older[4] + payments);
    const double b90 = std::max(0.0, older[3] + payments) - b120;
    const double b60 = std::max(0.0, older[2] + payments) - (b120 + b90);
    const double b30 = std::max(0.0, older[1] + payments) - (b120 + b90 + b60);
    // Below half a cent a bucket is empty (sums of some databases are floating point).
    const auto overdue = [](double bucket) { return bucket >= 0.005; };
    if (!overdue(b120) && !overdue(b90) && !overdue(b60) && !overdue(b30))
        return true;

    // Each bucket's interest is its age in months times the rate, on a base that includes the interest
    // already figured on the younger buckets. Each figure is kept in cents, as it is stored.
    const double d30 = overdue(b30) ? cents(b30 * rate / 100.0) : 0.0;
    const double d60 = overdue(b60) ? cents(2 * (b60 + d30) * rate / 100.0) : 0.0;
    const double d90 = overdue(b90) ? cents(3 * (b90 + d30 + d60) * rate / 100.0) : 0.0;
    const double d120 = overdue(b120) ? cents(4 * (b120 + d30 + d60 + d90) * rate / 100.0) : 0.0;

    // The month's figures and charge replace those of an earlier run of the month, all or nothing.
    SqlTransaction transaction(database);
    const auto fail = [&](const QString& transactionError) {
        transaction.rollback();
        if (transactionError.isEmpty())
            cursor.dbError(*this, q);
        else
            Prompt::warning(QApplication::activeWindow(), tr("Database error"), transactionError);
        return false;
    };
    if (!transaction.isActive())
        return fail(transaction.errorText());

    const Sql::Bindings monthEnd = {{accountKey, account},
                                    {QStringLiteral("from"), Sql::dateText(periodEnd)},
                                    {QStringLiteral("next"), Sql::dateText(periodEnd.addDays(1))}};
    if (!Sql::exec(q,
                   QStringLiteral("DELETE FROM Interest WHERE AccountNumber=:account AND ") +
                       Sql::dateRange(QStringLiteral("MyDate")),
                   monthEnd))
        return fail(QString());
    if (!Sql::exec(q,
                   QStringLiteral("INSERT INTO Interest (AccountNumber, MyDate, D30, D60, D90, D120) "
                                  "VALUES (:account, :date, :d30, :d60, :d90, :d120)"),
                   {{accountKey, account},
                    {QStringLiteral("date"), Sql::dateText(periodEnd)},
                    {QStringLiteral("d30"), Sql::money(d30)},
                    {QStringLiteral("d60"), Sql::money(d60)},
                    {QStringLiteral("d90"), Sql::money(d90)},
                    {QStringLiteral("d120"), Sql::money(d120)}}))
        return fail(QString());
    if (!Sql::exec(q,
                   QStringLiteral("DELETE FROM Journal WHERE AccountNumber=:account AND ") +
                       Sql::dateRange(QStringLiteral("MyDate")) + QStringLiteral(" AND Description='IA'"),
                   monthEnd))
        return fail(QString());
    if (!Sql::exec(q,
                   QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber, Status) "
                                  "VALUES (:account, 'IA', :date, :amount, 0, 'C')"),
                   {{accountKey, account},
                    {QStringLiteral("date"), Sql::dateText(periodEnd)},
                    {QStringLiteral("amount"), Sql::money(d30 + d60 + d90 + d120)}}))
        return fail(QString());
    if (!transaction.commit())
        return fail(transaction.errorText());
    return true;
}
