#include "WaiterAccount.h"

#include "core/JournalBalance.h"
#include "core/SaleTotal.h"
#include "core/SqlDialect.h"

#include <QSqlDriver>

#include <algorithm>

namespace WaiterAccount {

namespace {

Sql::Bindings keyOf(int account, const QString& waiter)
{
    return {{QStringLiteral("account"), account}, {QStringLiteral("waiter"), waiter}};
}

// The waiter's payments not yet set against a settled bill, in cents: what the open bills come to
// less what the waiter owes.
qint64 unsetCredit(const QList<Bill>& open, qint64 balance)
{
    qint64 sum = 0;
    for (const Bill& b : open)
        sum += Money::cents(b.amount);
    return sum - balance;
}

} // namespace

bool balance(QSqlQuery& q, int account, const QString& waiter, double* out)
{
    *out = 0;
    if (!Sql::exec(q,
                   QStringLiteral("SELECT SUM(") + JournalBalance::countedSql()
                       + QStringLiteral(") FROM Journal WHERE AccountNumber=:account AND Waiter=:waiter"),
                   keyOf(account, waiter)))
        return false;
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
    // Every live sale and refund, settled or not: the marks never decide what a bill still owes.
    if (!Sql::exec(q,
                   QStringLiteral("SELECT MyNumber, Description, Amount-Rounding, CrossRef FROM Journal WHERE "
                                  "AccountNumber=:account AND Waiter=:waiter AND Description IN ('I','RF')"),
                   keyOf(account, waiter)))
        return false;
    // Sorted here: an ORDER BY lets a planner walk the whole table by number instead of the
    // waiter's few rows by the (AccountNumber, Waiter) index.
    QList<QPair<Bill, bool>> rows; // the bill, and whether it is marked settled
    while (q.next()) {
        Bill b;
        b.number = q.value(0).toLongLong();
        b.refund = Sql::code(q.value(1)) == QLatin1String("RF");
        b.amount = q.value(2).toDouble();
        rows.append({b, q.value(3).toLongLong() != 0});
    }
    q.finish();
    std::sort(rows.begin(), rows.end(),
              [](const QPair<Bill, bool>& a, const QPair<Bill, bool>& b) { return a.first.number < b.first.number; });
    QList<bool> marked;
    for (const auto& [bill, settled] : std::as_const(rows)) {
        out->bills.append(bill);
        marked.append(settled);
    }

    // All the waiter's live payments set against the oldest bills first; money handed back beyond
    // the refunds against the oldest refunds.
    qint64 credit = unsetCredit(out->bills, Money::cents(out->balance));
    for (int i = 0; i < out->bills.size(); ++i) {
        Bill& b = out->bills[i];
        const qint64 amount = Money::cents(b.amount);
        qint64 applied = 0;
        if (amount > 0 && credit > 0)
            applied = qMin(credit, amount);
        else if (amount < 0 && credit < 0)
            applied = qMax(credit, amount);
        credit -= applied;
        b.owed = double(amount - applied) / 100.0;
        if (!marked.at(i))
            out->open.append(b);
    }
    return true;
}

bool hold(QSqlQuery& q, int account, const QString& waiter)
{
    const QString lock = Sql::forUpdate(q.driver());
    if (lock.isEmpty())
        return true;
    if (!Sql::exec(q,
                   QStringLiteral("SELECT MyNumber FROM Journal WHERE AccountNumber=:account AND Waiter=:waiter")
                       + lock,
                   keyOf(account, waiter)))
        return false;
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
    State state;
    if (!read(q, account, waiter, &state))
        return false;
    qint64 credit = unsetCredit(state.open, Money::cents(state.balance));
    if (credit >= 0)
        return true;
    struct Marked {
        qlonglong number;
        QString code;
        qint64 amount;
    };
    QList<Marked> marked;
    if (!Sql::exec(q,
                   QStringLiteral("SELECT MyNumber, Description, Amount-Rounding FROM Journal WHERE "
                                  "AccountNumber=:account AND Waiter=:waiter AND Description IN ('I','RF') AND "
                                  "CrossRef<>0 ORDER BY MyNumber DESC"),
                   keyOf(account, waiter)))
        return false;
    while (q.next())
        marked.append({q.value(0).toLongLong(), Sql::code(q.value(1)), Money::cents(q.value(2).toDouble())});
    q.finish();
    // The newest settled sales open again until the payments cover what stays settled.
    for (const Marked& m : std::as_const(marked)) {
        if (credit >= 0)
            break;
        if (m.amount <= 0)
            continue;
        if (!Sql::exec(q,
                       QStringLiteral("UPDATE Journal SET CrossRef=0 WHERE MyNumber=:number AND Description=:code "
                                      "AND AccountNumber=:account"),
                       {{QStringLiteral("number"), m.number},
                        {QStringLiteral("code"), m.code},
                        {QStringLiteral("account"), account}}))
            return false;
        credit += m.amount;
    }
    return true;
}

} // namespace WaiterAccount
