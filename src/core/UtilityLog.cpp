// The action log, the database-error box, account balances and the current account.
#include "core/Utility.h"

#include "core/DbConnection.h"
#include "core/HeldFailures.h"
#include "core/JournalBalance.h"
#include "core/PersonName.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/SqlDialect.h"
#include "core/SqlQuery.h"

#include <QApplication>
#include <QSqlError>

// Does nothing unless initClass() switched logging on. An empty who falls back to the waiter, then
// to the user. All texts are upper-cased and the host is appended: with who empty, waiter "front"
// and host "till2", Who becomes "FRONT : TILL2".
void Utility::logAction(const QString& action, const QString& info, const QString& who, char status,
                        QSqlError* failure)
{
    if (!logActions)
        return;
    QString person = who;
    if (person.isEmpty())
        person = waiter.isEmpty() ? user : waiter;
    Sql::Query q(db());
    const bool ok = Sql::exec(q,
                              QStringLiteral("INSERT INTO Actions (MyDate, Action, Who, Info, Status) "
                                             "VALUES (:date, :action, :who, :info, :status)"),
                              {{QStringLiteral("date"), Sql::timeText(Platform::now())},
                               {QStringLiteral("action"), action.toUpper()},
                               {QStringLiteral("who"), person.toUpper() + QStringLiteral(" : ") + host.toUpper()},
                               {QStringLiteral("info"), info.toUpper()},
                               {QStringLiteral("status"), QString(QLatin1Char(status))}});
    if (ok)
        return;
    // When the caller passes failure, it receives the error and no box appears; otherwise the
    // database-error box shows the failure.
    if (failure)
        *failure = q.lastError();
    else
        showDBError(q);
}

// Returns false and does nothing when the query has no error. An error whose text
// HeldFailures::keep() accepts shows no box. In either case one level of the wait cursor is taken
// down, which is why initClass() does not restore it after a failed query. The box shows the
// database text passed through withoutRowValues(), followed by the query's SQL.
bool Utility::showDBError(const QSqlQuery& query) const
{
    const QSqlError error = query.lastError();
    if (error.type() == QSqlError::NoError)
        return false;
    if (HeldFailures::keep(DbConnection::errorText(error))) {
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        return true;
    }
    Prompt::warning(QApplication::activeWindow(), error.driverText(),
                    DbConnection::withoutRowValues(error.databaseText()) + QLatin1Char('\n') + query.lastQuery());
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    return true;
}

QString Utility::balanceUnreadText()
{
    return tr("The balance could not be read: the connection to the database was lost. It is read again once the "
              "database can be reached.");
}

// The balance is zeroed first, so every outcome other than Read leaves 0. The session is taken
// before the query so that a failure can tell whether the connection was lost since then.
Utility::BalanceRead Utility::readBalance(int account, bool withInterest, double* balance, bool sayLost,
                                          QSqlError* failure)
{
    *balance = 0;
    const quint64 session = DbConnection::session(db());
    Sql::Query q(db());
    QString sql;
    // When JournalBalance keeps per-account totals, one row is looked up; otherwise the balance is
    // summed from Journal. Without interest, the interest part is subtracted in either form.
    const bool kept = JournalBalance::remembered(q, JournalBalance::Table::Accounts);
    if (kept) {
        sql = withInterest ? QStringLiteral("SELECT Counted FROM JournalBalance WHERE AccountNumber=:account")
                           : QStringLiteral("SELECT Counted-Interest FROM JournalBalance WHERE AccountNumber=:account");
    } else {
        QString sum = QStringLiteral("SUM(") + JournalBalance::countedSql() + QLatin1Char(')');
        if (!withInterest)
            sum += QStringLiteral("-SUM(") + JournalBalance::interestSql() + QLatin1Char(')');
        sql = QStringLiteral("SELECT ") + sum + QStringLiteral(" FROM Journal WHERE AccountNumber=:account");
    }
    if (!Sql::exec(q, sql, {{QStringLiteral("account"), account}})) {
        // A failed lookup of the kept totals makes JournalBalance forget them for this driver, so
        // later reads go to Journal.
        if (kept)
            JournalBalance::forget(q.driver());
        // Without failure, the error is shown through balanceUnread(). With failure, nothing is
        // shown: the caller gets the error and learns whether the connection was Lost or the query
        // Refused.
        if (!failure)
            return balanceUnread(q, session, sayLost);
        *failure = q.lastError();
        return DbConnection::lostSince(connectionName, session) ? BalanceRead::Lost : BalanceRead::Refused;
    }
    // No row, or a NULL sum such as an account without journal entries, leaves the balance at 0
    // and still counts as Read.
    if (q.next() && !q.value(0).isNull())
        *balance = q.value(0).toDouble() + 0.0; // a sum of minus zero is shown as zero
    return BalanceRead::Read;
}

// A failure on a still-live connection is shown as a database error and returned as Refused. On a
// lost connection the message is offered to HeldFailures, and a box appears only when sayLost is
// set and the message was not kept.
Utility::BalanceRead Utility::balanceUnread(const QSqlQuery& failed, quint64 session, bool sayLost)
{
    if (!DbConnection::lostSince(connectionName, session)) {
        showDBError(failed);
        return BalanceRead::Refused;
    }
    // As the database-error box does, what says the failure takes a level of the wait cursor away.
    const bool kept = HeldFailures::keep(balanceUnreadText());
    if ((kept || sayLost) && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (!kept && sayLost)
        Prompt::warning(QApplication::activeWindow(), tr("Kelvarin"), balanceUnreadText());
    return BalanceRead::Lost;
}

// Any failure is shown by readBalance() itself and gives 0.
double Utility::getBalBF(int account, bool withInterest)
{
    double balance = 0;
    readBalance(account, withInterest, &balance);
    return balance;
}

// Gives the balance before an invoice: the full balance minus that invoice's amount net of
// rounding. For example, a balance of 150 with Amount 40 and Rounding 0.05 gives 150 - 39.95 =
// 110.05. A failed query or a missing invoice row returns the full balance.
double Utility::getBalBF(int account, int invoice)
{
    const double balance = getBalBF(account, true);
    Sql::Query q(db());
    if (!Sql::exec(q,
                   QStringLiteral("SELECT Amount,Rounding FROM Journal "
                                  "WHERE AccountNumber=:account AND Description='I' AND MyNumber=:invoice"),
                   {{QStringLiteral("account"), account}, {QStringLiteral("invoice"), invoice}})) {
        showDBError(q);
        return balance;
    }
    if (!q.next())
        return balance;
    return balance - (q.value(0).toDouble() - q.value(1).toDouble());
}

// The logged-in user's cash account: CashAcc of the user's Personel row, the name found as stored
// (PersonName). `found` tells whether a row came back; false on a failed query (after its box) too.
// A user's answer is kept until the business details are loaded again; a failed read is not kept.
bool Utility::cashAccountOf(int* account, bool* failed)
{
    const QString name = user;
    *failed = false;
    // A cached answer is used only when it was stored for this same non-empty user name; otherwise
    // the staff rows are read again.
    if (m_cashAccount.user.isEmpty() || m_cashAccount.user != name) {
        Sql::Query q(db());
        PersonName::Staff staff;
        *failed = !PersonName::readStaff(q, {QStringLiteral("CashAcc")}, &staff);
        if (*failed) {
            showDBError(q);
            return false;
        }
        const QVariantList row = staff.of(name);
        m_cashAccount.found = !row.isEmpty();
        m_cashAccount.account = m_cashAccount.found ? row.at(0).toInt() : 0; // empty or not a number reads as 0
        m_cashAccount.user = name;
    }
    if (m_cashAccount.found)
        *account = m_cashAccount.account;
    return m_cashAccount.found;
}

// Accounts other than 0 and 1 are taken as given. For 0 or 1, an account already at 1 stays 1.
// Otherwise the user's cash account is used, falling back to 1 when the read failed and to the
// requested value when the user has no row. For example, accountNumber 5, request 0 and no row for
// the user give 0.
void Utility::setDetails(int account)
{
    if (account != 0 && account != 1) {
        accountNumber = account;
        return;
    }
    if (accountNumber == 1)
        return;
    int cash = 0;
    bool failed = false;
    if (cashAccountOf(&cash, &failed))
        accountNumber = cash;
    else
        accountNumber = failed ? 1 : account;
}

// Account 1 is returned whenever the user's cash account cannot be found or read.
int Utility::getCashAccountNumber()
{
    int cash = 0;
    bool failed = false;
    return cashAccountOf(&cash, &failed) ? cash : 1;
}

QString Utility::journalWaiter(int account, const QString& name)
{
    // An empty name is returned unless the account is the user's cash account.
    if (account != getCashAccountNumber())
        return QString();
    // Journal.Waiter holds 60 characters, as Invoice.Waiter does; never cut inside a surrogate pair.
    QString fitted = name.left(60);
    // If the 60th unit is the first half of a pair, it is dropped, leaving 59 units.
    if (!fitted.isEmpty() && fitted.back().isHighSurrogate())
        fitted.chop(1);
    return fitted;
}

namespace {

QString tableWord()
{
    return Utility::tr("TABLE").toUpper() + QLatin1Char(' ');
}

QString roomWord()
{
    return Utility::tr("ROOM").toUpper() + QLatin1Char(' ');
}

} // namespace

// Both the name and the translated word are upper-cased, and the word must be followed by a blank,
// so in English "Table 4" matches but "Tablet" does not.
bool Utility::isTableName(const QString& name)
{
    return name.toUpper().startsWith(tableWord());
}

bool Utility::isRoomName(const QString& name)
{
    return name.toUpper().startsWith(roomWord());
}

// Builds an SQL LIKE pattern from the same word and blank as isTableName(), for example "TABLE %"
// in English.
QString Utility::tableNamePattern()
{
    return tableWord() + QLatin1Char('%');
}

QString Utility::roomNamePattern()
{
    return roomWord() + QLatin1Char('%');
}
