#include "closing/CashUpPosting.h"

#include "core/DbConnection.h"
#include "core/Money.h"
#include "core/SessionLock.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

constexpr int kBatch = 1000;
constexpr int kChunk = 1000;

// "(:k0,:k1,...)" for values [from, from + count), with their bindings added to `values`.
QString inList(const QList<qint64>& keys, int from, int count, Sql::Bindings* values)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("k%1").arg(i);
        names << QLatin1Char(':') + name;
        values->append({name, keys.at(from + i)});
    }
    return QLatin1Char('(') + names.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Runs `sql` (with "%1" where the key list goes) for every chunk of `keys`. The keys bind by position
// into one statement prepared once for every full chunk: a thousand named values cost the driver a
// search of the names for each.
bool forChunks(Utility& u, const QString& sql, const QList<qint64>& keys, CashUpPosting::Stop* stop)
{
    QSqlQuery q(u.db());
    int prepared = 0;
    for (int from = 0; from < keys.size(); from += kChunk) {
        const int count = std::min<int>(kChunk, keys.size() - from);
        if (count != prepared) {
            const QString list = QLatin1Char('(') + QStringList(count, QStringLiteral("?")).join(QLatin1Char(',')) +
                                 QLatin1Char(')');
            if (!q.prepare(sql.arg(list))) {
                stop->fail(q.lastError());
                return false;
            }
            prepared = count;
        }
        for (int i = 0; i < count; ++i)
            q.bindValue(i, keys.at(from + i));
        if (!q.exec()) {
            stop->fail(q.lastError());
            return false;
        }
    }
    return true;
}

const QLatin1String kLineColumns("MyNumber,MyDate,InvoiceNumber,SP,Quantity,Category,Department,Code,UnitOfMeasure,"
                                 "Cost,Price,Discount,Description,Tax1,Tax2,SerialNo,DTR,Returnable,Printed,CashUp");
// The row keeps its key in the archive.
const QLatin1String kJournalColumns("AccountNumber,Description,MyDate,Amount,MyNumber,Rounding,TipAmount,Status,"
                                    "CrossRef,Waiter,Id");

QString mismatch(const QString& what)
{
    return Utility::tr("The archive of %1 was not completed: the rows changed while they were moved.").arg(what);
}

// Commits, or keeps why the database refused the commit (everything is rolled back then).
bool committed(SqlTransaction& transaction, CashUpPosting::Stop* stop)
{
    if (transaction.commit())
        return true;
    stop->fail(transaction.sqlError());
    return false;
}

std::function<void(CashUpPosting::Step)>& atStep()
{
    static std::function<void(CashUpPosting::Step)> step;
    return step;
}

// Whether the run still writes on the session its day-end lock was taken on (asked once a step's
// transaction has begun, which keeps that session to its end). A run that lost it has ended.
bool onItsSession(const SessionLock& dayEnd, CashUpPosting::Stop* stop)
{
    if (dayEnd.isLocked())
        return true;
    stop->lost = true;
    return false;
}

void reach(CashUpPosting::Step step)
{
    if (atStep())
        atStep()(step);
}

enum class Move { Done, Failed, Transient };

// The rows that move together: an account's, or on the shared cash account one waiter's.
struct Holder {
    qint64 account = 0;
    std::optional<QString> waiter; // set on the shared cash account

    QString where() const
    {
        return waiter ? QStringLiteral("AccountNumber=:account AND Waiter=:waiter") : QStringLiteral("AccountNumber=:account");
    }
    Sql::Bindings key() const
    {
        Sql::Bindings out = {{QStringLiteral("account"), account}};
        if (waiter)
            out.append({QStringLiteral("waiter"), *waiter});
        return out;
    }
    QString name() const
    {
        return waiter ? Utility::tr("account %1, waiter %2").arg(account).arg(*waiter)
                      : Utility::tr("account %1").arg(account);
    }
};

// Moves one settled holder's cashed-up Journal rows to the archive, in one transaction, unless its
// balance is no longer nil or it holds a row not yet cashed up. Transient when the database asks for
// the whole transaction again and `lastTry` is false; Failed, the failure kept in `stop`, otherwise.
Move moveRows(Utility& u, const Holder& holder, bool lastTry, const SessionLock& dayEnd, CashUpPosting::Stop* stop)
{
    const DbFamily family = DbConnection::family(u.db());
    const auto failed = [&](const QSqlError& error) {
        if (!lastTry && Sql::isTransient(error))
            return Move::Transient;
        stop->fail(error);
        return Move::Failed;
    };
    SqlTransaction transaction(u.db());
    if (!transaction.isActive())
        return failed(transaction.sqlError());
    if (!onItsSession(dayEnd, stop))
        return Move::Failed;
    const Sql::Bindings key = holder.key();
    QSqlQuery step(u.db());
    const auto stepFailed = [&](QSqlQuery& q) { return failed(q.lastError()); };
    // Another station's row for these rows' holder must neither slip in between the copy and the
    // delete nor be deleted unarchived: PostgreSQL reads both from one snapshot, MySQL locks the rows
    // (and the gaps between them) first; SQLite writes one station at a time.
    if (family == DbFamily::PostgreSql && !step.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ")))
        return stepFailed(step);
    const QString lockSuffix = family == DbFamily::MySql ? QStringLiteral(" FOR UPDATE") : QString();
    // Only the rows this run marked move: a holder also holding a row posted since (a payment taken
    // while the documents were on screen) is not settled by what moves, and stays whole until the next
    // cash-up has counted that row too. Nor does a holder paid by a receipt whose hotel charge nobody
    // has decided yet: a No still to come gives the debt back, and the bills must then be where the
    // till and the next cash-up look for them.
    if (!Sql::exec(step,
                   QStringLiteral("SELECT SUM(CASE WHEN Description NOT IN ('VR','VI','Q') THEN Amount-Rounding "
                                  "ELSE 0 END), SUM(CASE WHEN Status<>'P' THEN 1 WHEN Description='R' AND EXISTS "
                                  "(SELECT 1 FROM Receipt WHERE Receipt.MyNumber=Journal.MyNumber AND "
                                  "Receipt.HotelUndecided<>'') THEN 1 ELSE 0 END) FROM Journal WHERE ") +
                       holder.where() + lockSuffix,
                   key))
        return stepFailed(step);
    if (!step.next() || Money::cents(step.value(0).toDouble()) != 0 || step.value(1).toLongLong() != 0)
        return Move::Done; // it moved meanwhile, or is not settled for good yet: it stays for the next cash-up
    QSqlQuery copy(u.db());
    if (!Sql::exec(copy,
                   QStringLiteral("INSERT INTO JournalArchive (%1) SELECT %1 FROM Journal WHERE %2 AND Status='P'")
                       .arg(kJournalColumns, holder.where()),
                   key))
        return stepFailed(copy);
    QSqlQuery remove(u.db());
    if (!Sql::exec(remove, QStringLiteral("DELETE FROM Journal WHERE %1 AND Status='P'").arg(holder.where()), key))
        return stepFailed(remove);
    if (copy.numRowsAffected() != remove.numRowsAffected()) {
        transaction.rollback();
        stop->fail(mismatch(holder.name()));
        return Move::Failed;
    }
    if (transaction.commit())
        return Move::Done;
    return failed(transaction.sqlError());
}

} // namespace

namespace CashUpPosting {

void setAtStep(std::function<void(Step)> step)
{
    atStep() = std::move(step);
}

bool holdReceipts(Utility& u, QList<qint64>* held, const SessionLock& dayEnd, Stop* stop)
{
    reach(Step::Hold);
    const QSqlDatabase database = u.db();
    for (int attempt = 0;; ++attempt) {
        const bool lastTry = attempt + 1 >= Sql::kWriteAttempts;
        held->clear();
        SqlTransaction transaction(database);
        QSqlQuery q(database);
        // Only one run is under way (it holds the day-end lock): a receipt held by a run that has
        // ended without giving it back (the program was stopped) is its to hold again. A receipt whose
        // print or hotel charge is under way ("T") is left to its till, unless that till has stopped.
        if (transaction.isActive() && !dayEnd.stillHeld()) {
            transaction.rollback();
            stop->lost = true;
            return false;
        }
        bool ran = transaction.isActive()
                   && Sql::exec(q, QStringLiteral("UPDATE Journal SET Status='H' WHERE Description='R' AND "
                                                  "Status NOT IN ('P','T')"))
                   && Sql::exec(q, QStringLiteral("SELECT Id, MyNumber FROM Journal WHERE Description='R' AND "
                                                  "Status='T'"));
        QList<QPair<qint64, qint64>> underWay; // key, receipt
        while (ran && q.next())
            underWay.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
        q.finish();
        for (const auto& [id, receipt] : std::as_const(underWay)) {
            if (ran && !SessionLock::isHeld(database, SessionLock::Kind::Receipt, receipt))
                ran = Sql::exec(q, QStringLiteral("UPDATE Journal SET Status='H' WHERE Id=:id AND Status='T'"),
                                {{QStringLiteral("id"), id}});
        }
        ran = ran && Sql::exec(q, QStringLiteral("SELECT Id FROM Journal WHERE Description='R' AND Status='H'"));
        while (ran && q.next())
            held->append(q.value(0).toLongLong());
        if (ran && transaction.commit())
            return true;
        const QSqlError error = q.lastError().type() != QSqlError::NoError ? q.lastError() : transaction.sqlError();
        transaction.rollback();
        held->clear();
        if (!lastTry && Sql::isTransient(error)) {
            Sql::backOff(attempt);
            continue;
        }
        stop->fail(error);
        return false;
    }
}

void releaseReceipts(Utility& u, const QList<qint64>& held, const SessionLock& dayEnd)
{
    Stop ignored;
    SqlTransaction transaction(u.db());
    if (transaction.isActive() && dayEnd.stillHeld()
        && forChunks(u, QStringLiteral("UPDATE Journal SET Status='' WHERE Status='H' AND Id IN %1"), held, &ignored))
        committed(transaction, &ignored);
}

Marking markJournal(Utility& u, const QList<CashUpDocuments::JournalRow>& rows, const SessionLock& dayEnd,
                    Stop* stop)
{
    // The keys read, in order: a run of consecutive keys of at least kChunk is marked as a range, the
    // rest in lists of kChunk. A key between two read ones that was not read is in neither.
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (const CashUpDocuments::JournalRow& row : rows)
        ids << row.id;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    SqlTransaction transaction(u.db());
    if (!transaction.isActive()) {
        stop->fail(transaction.sqlError());
        return Marking::Failed;
    }
    // What the documents counted is this run's only while it holds the day-end lock on the session
    // that marks: proven here, before anything is marked and in the same transaction.
    if (!dayEnd.stillHeld()) {
        transaction.rollback();
        stop->lost = true;
        return Marking::Lost;
    }
    reach(Step::Marks);
    QList<qint64> scattered;
    for (int from = 0; from < ids.size();) {
        int to = from + 1;
        while (to < ids.size() && ids.at(to) == ids.at(to - 1) + 1)
            ++to;
        if (to - from >= kChunk) {
            QSqlQuery q(u.db());
            if (!Sql::exec(q,
                           QStringLiteral("UPDATE Journal SET Status='P' WHERE Id>=:first AND Id<=:last AND "
                                          "Status<>'P'"),
                           {{QStringLiteral("first"), ids.at(from)}, {QStringLiteral("last"), ids.at(to - 1)}})) {
                stop->fail(q.lastError());
                return Marking::Failed;
            }
        } else {
            scattered << ids.mid(from, to - from);
        }
        from = to;
    }
    if (!forChunks(u, QStringLiteral("UPDATE Journal SET Status='P' WHERE Id IN %1 AND Status<>'P'"), scattered,
                   stop))
        return Marking::Failed;
    reach(Step::MarksCommit);
    const QSqlDatabase db = u.db();
    const bool sent = db.isOpen(); // a driver that closed the connection sends no commit
    if (committed(transaction, stop))
        return Marking::Marked;
    // A commit sent on a connection that then no longer answers may have reached the database or not.
    return sent && !(db.isOpen() && DbConnection::answers(db)) ? Marking::Unknown : Marking::Failed;
}

int archiveSaleLines(Utility& u, const SessionLock& dayEnd, Stop* stop)
{
    int moved = 0;
    for (;;) {
        reach(Step::SaleLines);
        SqlTransaction transaction(u.db());
        if (!transaction.isActive()) {
            stop->fail(transaction.sqlError());
            return -1;
        }
        if (!onItsSession(dayEnd, stop))
            return -1;
        QList<qint64> batch;
        {
            QSqlQuery pick(u.db());
            if (!Sql::exec(pick, QStringLiteral("SELECT InvoiceItem.MyNumber FROM InvoiceItem"
                                                " JOIN Invoice ON InvoiceItem.InvoiceNumber=Invoice.MyNumber"
                                                " WHERE Invoice.Status<>'P' ORDER BY InvoiceItem.MyNumber LIMIT %1")
                                     .arg(kBatch))) {
                stop->fail(pick.lastError());
                return -1;
            }
            while (pick.next())
                batch << pick.value(0).toLongLong();
        }
        if (batch.isEmpty())
            return moved;

        Sql::Bindings values;
        const QString list = inList(batch, 0, batch.size(), &values);
        QSqlQuery copy(u.db());
        if (!Sql::exec(
                copy,
                QStringLiteral("INSERT INTO InvoiceItemArchive (%1) SELECT %1 FROM InvoiceItem WHERE MyNumber IN %2")
                    .arg(kLineColumns, list),
                values)) {
            stop->fail(copy.lastError());
            return -1;
        }
        QSqlQuery remove(u.db());
        if (!Sql::exec(remove, QStringLiteral("DELETE FROM InvoiceItem WHERE MyNumber IN %1").arg(list), values)) {
            stop->fail(remove.lastError());
            return -1;
        }
        if (copy.numRowsAffected() != batch.size() || remove.numRowsAffected() != batch.size()) {
            transaction.rollback();
            stop->fail(mismatch(Utility::tr("the sale lines")));
            return -1;
        }
        if (!committed(transaction, stop))
            return -1;
        moved += batch.size();
        if (batch.size() < kBatch)
            return moved;
    }
}

bool archiveSettledAccounts(Utility& u, const SessionLock& dayEnd, Stop* stop)
{
    // The balance of every account with live rows, read once; each account that looks settled is
    // checked again inside its own transaction before it moves.
    QSqlQuery clients(u.db());
    if (!Sql::exec(clients, QStringLiteral("SELECT AccountNumber FROM Clients ORDER BY Name"))) {
        stop->fail(clients.lastError());
        return false;
    }
    QList<qint64> accounts;
    while (clients.next())
        accounts << clients.value(0).toLongLong();

    // Each account's balance, and on the shared cash account each waiter's (its rows carry the waiter
    // they belong to; every other account's rows carry none). A waiter's rows there move once that
    // waiter's balance is nil, whatever the others owe or are owed: a sale of one waiter and a refund
    // of another that sum to nil are both still to be paid. Any other account moves whole once its
    // balance is nil.
    struct Balances {
        double account = 0;
        QMap<QString, double> waiters;
    };
    QHash<qint64, Balances> balances;
    {
        QSqlQuery all(u.db());
        if (!Sql::exec(all, QStringLiteral("SELECT AccountNumber, Waiter, SUM(CASE WHEN Description NOT IN "
                                           "('VR','VI','Q') THEN Amount-Rounding ELSE 0 END) FROM Journal "
                                           "GROUP BY AccountNumber, Waiter"))) {
            stop->fail(all.lastError());
            return false;
        }
        while (all.next()) {
            Balances& b = balances[all.value(0).toLongLong()];
            b.account += all.value(2).toDouble();
            b.waiters.insert(all.value(1).toString(), all.value(2).toDouble());
        }
    }
    const auto nil = [](double amount) { return Money::cents(amount) == 0; };
    QList<Holder> settled;
    for (qint64 account : std::as_const(accounts)) {
        const auto found = balances.constFind(account);
        if (found == balances.constEnd())
            continue;
        const bool byWaiter = found->waiters.size() > 1 || !found->waiters.contains(QString());
        if (!byWaiter) {
            if (nil(found->account))
                settled.append({account, std::nullopt});
            continue;
        }
        for (auto w = found->waiters.constBegin(); w != found->waiters.constEnd(); ++w)
            if (nil(w.value()))
                settled.append({account, w.key()});
    }

    for (const Holder& holder : std::as_const(settled)) {
        // A sale another station posts meanwhile can make the database give up the move (a
        // serialization failure on PostgreSQL, where both change the account's kept balance): it is
        // run again, and then finds the sale and leaves the rows for the next cash-up.
        reach(Step::Accounts);
        for (int attempt = 0;; ++attempt) {
            const Move move = moveRows(u, holder, attempt + 1 >= Sql::kWriteAttempts, dayEnd, stop);
            if (move == Move::Failed)
                return false;
            if (move == Move::Done)
                break;
            Sql::backOff(attempt);
        }
    }
    return true;
}

bool markLinesCounted(Utility& u, const QList<qint64>& lines, const QList<qint64>& archivedInvoices,
                      const SessionLock& dayEnd, Stop* stop)
{
    reach(Step::LinesCounted);
    SqlTransaction transaction(u.db());
    if (!transaction.isActive()) {
        stop->fail(transaction.sqlError());
        return false;
    }
    if (!onItsSession(dayEnd, stop))
        return false;
    if (!forChunks(u, QStringLiteral("UPDATE InvoiceItem SET CashUp=1 WHERE MyNumber IN %1"), lines, stop))
        return false;
    if (!forChunks(u, QStringLiteral("UPDATE InvoiceItemArchive SET CashUp=1 WHERE CashUp=0 AND InvoiceNumber IN %1"),
                   archivedInvoices, stop))
        return false;
    return committed(transaction, stop);
}

} // namespace CashUpPosting
