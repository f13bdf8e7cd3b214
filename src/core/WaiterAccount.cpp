#include "WaiterAccount.h"

#include "core/DbConnection.h"
#include "core/JournalBalance.h"
#include "core/SaleTotal.h"
#include "core/SqlDialect.h"

#include <QMutex>
#include <QSqlDriver>

#include <algorithm>

namespace WaiterAccount {

namespace {

Sql::Bindings keyOf(int account, const QString& waiter)
{
    return {{QStringLiteral("account"), account}, {QStringLiteral("waiter"), waiter}};
}

// The waiter's payments not yet set against the settled bills left out of `bills`, in cents: what
// `bills` come to less what the waiter owes.
qint64 unsetCredit(const QList<Bill>& bills, qint64 balance)
{
    qint64 sum = 0;
    for (const Bill& b : bills)
        sum += Money::cents(b.amount);
    return sum - balance;
}

QMutex seamLock;
std::function<void()>& betweenReads()
{
    static std::function<void()> step;
    return step;
}

bool waitersKept(QSqlQuery& q)
{
    return JournalBalance::remembered(q, JournalBalance::Table::Waiters);
}

void forgetKept(const QSqlQuery& q)
{
    JournalBalance::forget(q.driver());
}

} // namespace

void setBetweenReads(std::function<void()> step)
{
    const QMutexLocker locker(&seamLock);
    betweenReads() = std::move(step);
}

bool balance(QSqlQuery& q, int account, const QString& waiter, double* out)
{
    *out = 0;
    const bool kept = waitersKept(q);
    const QString sql = kept ? QStringLiteral("SELECT Counted FROM WaiterBalance WHERE AccountNumber=:account AND "
                                              "Waiter=:waiter")
                             : QStringLiteral("SELECT SUM(") + JournalBalance::countedSql()
                                   + QStringLiteral(") FROM Journal WHERE AccountNumber=:account AND Waiter=:waiter");
    if (!Sql::exec(q, sql, keyOf(account, waiter))) {
        if (kept)
            forgetKept(q);
        return false;
    }
    if (q.next())
        *out = Money::roundHalfAway(q.value(0).toDouble()) + 0.0; // minus zero shows as zero
    q.finish();
    return true;
}

bool read(QSqlQuery& q, int account, const QString& waiter, State* out)
{
    *out = State();
    if (!balance(q, account, waiter, &out->balance))
        return false;
    std::function<void()> step;
    {
        const QMutexLocker locker(&seamLock);
        step = betweenReads();
    }
    if (step)
        step();
    // The open bills, then the settled ones after the oldest of them: the waiter's payments are set
    // against her oldest bills first, and the marks follow them but for a void's gaps.
    const auto readBills = [&](const QString& where, const Sql::Bindings& values, QList<Bill>* bills) {
        if (!Sql::exec(q,
                       QStringLiteral("SELECT MyNumber, Description, Amount-Rounding FROM Journal WHERE "
                                      "AccountNumber=:account AND Waiter=:waiter AND Description IN ('I','RF') AND ")
                           + where,
                       values))
            return false;
        while (q.next()) {
            Bill b;
            b.number = q.value(0).toLongLong();
            b.refund = Sql::code(q.value(1)) == QLatin1String("RF");
            b.amount = q.value(2).toDouble();
            bills->append(b);
        }
        q.finish();
        // Sorted here: an ORDER BY lets a planner walk the whole table by number instead of the
        // waiter's few rows by their index.
        std::sort(bills->begin(), bills->end(), [](const Bill& a, const Bill& b) { return a.number < b.number; });
        return true;
    };
    if (!readBills(QStringLiteral("CrossRef=0"), keyOf(account, waiter), &out->open))
        return false;
    QList<Bill> settled;
    if (!out->open.isEmpty()) {
        Sql::Bindings after = keyOf(account, waiter);
        after.append({QStringLiteral("oldest"), out->open.first().number});
        if (!readBills(QStringLiteral("MyNumber>:oldest AND CrossRef<>0"), after, &settled))
            return false;
    }

    // The payments not set against the settled bills before the oldest open one go to the oldest bills
    // first; money handed back beyond the refunds to the oldest refunds.
    out->bills = out->open + settled;
    std::sort(out->bills.begin(), out->bills.end(), [](const Bill& a, const Bill& b) { return a.number < b.number; });
    qint64 credit = unsetCredit(out->bills, Money::cents(out->balance));
    int next = 0; // the next open bill
    for (Bill& b : out->bills) {
        const qint64 amount = Money::cents(b.amount);
        qint64 applied = 0;
        if (amount > 0 && credit > 0)
            applied = qMin(credit, amount);
        else if (amount < 0 && credit < 0)
            applied = qMax(credit, amount);
        credit -= applied;
        b.owed = double(amount - applied) / 100.0;
        if (next < out->open.size() && out->open.at(next).number == b.number)
            out->open[next++].owed = b.owed;
    }
    return true;
}

bool hold(QSqlQuery& q, int account, const QString& waiter)
{
    const DbFamily family = DbConnection::family(q.driver());
    if (family != DbFamily::MySql && family != DbFamily::PostgreSql)
        return true;
    if (!waitersKept(q)) {
        // Her rows, and on MySQL the range of the index they are in.
        if (!Sql::exec(q,
                       QStringLiteral("SELECT MyNumber FROM Journal WHERE AccountNumber=:account AND Waiter=:waiter")
                           + Sql::forUpdate(q.driver()),
                       keyOf(account, waiter)))
            return false;
        q.finish();
        return true;
    }
    // MySQL locks the row it finds or makes in one statement; PostgreSQL makes it where it is missing
    // (waiting for another till that is making it), then locks it.
    const bool held =
        family == DbFamily::MySql
            ? Sql::exec(q,
                        QStringLiteral("INSERT INTO WaiterBalance (AccountNumber, Waiter) VALUES (:account, :waiter) "
                                       "ON DUPLICATE KEY UPDATE Counted = Counted"),
                        keyOf(account, waiter))
            : Sql::exec(q,
                        QStringLiteral("INSERT INTO WaiterBalance (AccountNumber, Waiter) VALUES (:account, :waiter) "
                                       "ON CONFLICT (AccountNumber, Waiter) DO NOTHING"),
                        keyOf(account, waiter))
                  && Sql::exec(q,
                               QStringLiteral("SELECT Counted FROM WaiterBalance WHERE AccountNumber=:account AND "
                                              "Waiter=:waiter FOR UPDATE"),
                               keyOf(account, waiter));
    if (!held) {
        forgetKept(q);
        return false;
    }
    q.finish();
    return true;
}

int coveredWhole(const QList<Bill>& open, double balance)
{
    const qint64 owed = Money::cents(balance);
    if (owed == 0)
        return int(open.size());
    const qint64 credit = unsetCredit(open, owed);
    // A run is covered when the payments pay for it and it hands back no more than was handed back.
    const qint64 floor = qMin<qint64>(0, credit);
    int covered = 0;
    qint64 prefix = 0;
    for (int i = 0; i < open.size(); ++i) {
        prefix += Money::cents(open.at(i).amount);
        if (prefix <= credit && prefix >= floor)
            covered = i + 1;
    }
    return covered;
}

bool markSettled(QSqlQuery& q, const QList<Bill>& open, int count, qlonglong receipt, bool* changed)
{
    for (int i = 0; i < count && i < open.size(); ++i) {
        if (!Sql::exec(q,
                       QStringLiteral("UPDATE Journal SET CrossRef=:receipt WHERE MyNumber=:number AND "
                                      "Description=:code AND CrossRef=0"),
                       {{QStringLiteral("receipt"), receipt},
                        {QStringLiteral("number"), open.at(i).number},
                        {QStringLiteral("code"), open.at(i).refund ? QStringLiteral("RF") : QStringLiteral("I")}}))
            return false;
        if (q.numRowsAffected() < 1)
            *changed = true;
    }
    return true;
}

bool reopenUncovered(QSqlQuery& q, int account, const QString& waiter)
{
    // The balance less what is open (the open sales, and the interest no receipt has marked, which is
    // owed as an open sale is) is what the sales marked settled are not covered by: every other row
    // counts by its sign, whatever its mark. Receipts, refunds (handed back or not: money handed back is
    // a row of its own) and a sale below zero pay; money paid out is owed first. Interest charged after
    // a payment is owed beside the later sales and unsettles none that the payment covered.
    double owed = 0;
    if (!balance(q, account, waiter, &owed))
        return false;
    // Two sums, each read by its own index (the open sales by the one on what is still open).
    const QString openSum = QStringLiteral("(SELECT SUM(Amount-Rounding) FROM Journal WHERE AccountNumber=:account%1 "
                                           "AND Waiter=:waiter%1 AND Description='%2' AND CrossRef=0 AND "
                                           "Amount-Rounding>0)");
    if (!Sql::exec(q,
                   QStringLiteral("SELECT ") + openSum.arg(QString(), QStringLiteral("I")) + QStringLiteral(", ") +
                       openSum.arg(QStringLiteral("2"), QStringLiteral("IA")),
                   {{QStringLiteral("account"), account},
                    {QStringLiteral("waiter"), waiter},
                    {QStringLiteral("account2"), account},
                    {QStringLiteral("waiter2"), waiter}}))
        return false;
    const qint64 open = q.next() ? Money::cents(q.value(0).toDouble()) + Money::cents(q.value(1).toDouble()) : 0;
    q.finish();
    qint64 uncovered = Money::cents(owed) - open;
    if (uncovered <= 0)
        return true;
    struct Marked {
        qlonglong number;
        qint64 amount;
    };
    QList<Marked> marked;
    if (!Sql::exec(q,
                   QStringLiteral("SELECT MyNumber, Amount-Rounding FROM Journal WHERE AccountNumber=:account AND "
                                  "Waiter=:waiter AND Description='I' AND CrossRef<>0 AND Amount-Rounding>0 "
                                  "ORDER BY MyNumber DESC"),
                   keyOf(account, waiter)))
        return false;
    while (q.next())
        marked.append({q.value(0).toLongLong(), Money::cents(q.value(1).toDouble())});
    q.finish();
    // The newest settled sales open again until what stays settled is covered; the oldest stay settled.
    for (const Marked& m : std::as_const(marked)) {
        if (uncovered <= 0)
            break;
        if (!Sql::exec(q,
                       QStringLiteral("UPDATE Journal SET CrossRef=0 WHERE MyNumber=:number AND Description='I' "
                                      "AND AccountNumber=:account"),
                       {{QStringLiteral("number"), m.number}, {QStringLiteral("account"), account}}))
            return false;
        uncovered -= m.amount;
    }
    return true;
}

bool receiptWaiter(QSqlQuery& q, qlonglong receipt, QString* waiter)
{
    waiter->clear();
    const Sql::Bindings number = {{QStringLiteral("receipt"), receipt}};
    for (const QLatin1String& sql :
         {QLatin1String("SELECT Waiter FROM Journal WHERE MyNumber=:receipt AND Description IN ('R','VR')"),
          QLatin1String("SELECT Waiter FROM JournalArchive WHERE MyNumber=:receipt AND Description IN ('R','VR')"),
          QLatin1String("SELECT Waiter FROM Receipt WHERE MyNumber=:receipt")}) {
        if (!Sql::exec(q, sql, number))
            return false;
        const bool found = q.next();
        if (found)
            *waiter = q.value(0).toString();
        q.finish();
        if (found)
            return true;
    }
    return true;
}

} // namespace WaiterAccount
