// The action log, the database-error box, account balances and the current account.
#include "core/Utility.h"

#include "core/JournalBalance.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/SqlDialect.h"
#include "core/SqlQuery.h"

#include <QApplication>
#include <QHash>
#include <QSqlError>

void Utility::logAction(const QString& action, const QString& info, const QString& who, char status)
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
    if (!ok)
        showDBError(q);
}

bool Utility::showDBError(const QSqlQuery& query) const
{
    const QSqlError error = query.lastError();
    if (error.type() == QSqlError::NoError)
        return false;
    Prompt::warning(QApplication::activeWindow(), error.driverText(),
                    error.databaseText() + QLatin1Char('\n') + query.lastQuery());
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    return true;
}

namespace {

// Whether a database keeps its balances (JournalBalance and its triggers, made by the set-up), by
// connection and database; a database the set-up has not upgraded (in full) gives its balances from
// Journal itself. Asked once, and again after a read of the kept balances failed.
QHash<QString, bool>& balanceKeptBy()
{
    static QHash<QString, bool> kept;
    return kept;
}

QString databaseKey(const QSqlDatabase& db)
{
    return db.connectionName() + QLatin1Char('\n') + db.databaseName();
}

bool balanceKept(const QSqlDatabase& db)
{
    const QString key = databaseKey(db);
    auto it = balanceKeptBy().find(key);
    if (it == balanceKeptBy().end())
        it = balanceKeptBy().insert(key, JournalBalance::kept(db));
    return it.value();
}

} // namespace

double Utility::getBalBF(int account, bool withInterest)
{
    QString sql;
    const bool kept = balanceKept(db());
    if (kept) {
        sql = withInterest ? QStringLiteral("SELECT Counted FROM JournalBalance WHERE AccountNumber=:account")
                           : QStringLiteral("SELECT Counted-Interest FROM JournalBalance WHERE AccountNumber=:account");
    } else {
        QString sum = QStringLiteral("SUM(") + JournalBalance::countedSql() + QLatin1Char(')');
        if (!withInterest)
            sum += QStringLiteral("-SUM(") + JournalBalance::interestSql() + QLatin1Char(')');
        sql = QStringLiteral("SELECT ") + sum + QStringLiteral(" FROM Journal WHERE AccountNumber=:account");
    }
    Sql::Query q(db());
    if (!Sql::exec(q, sql, {{QStringLiteral("account"), account}})) {
        if (kept)
            balanceKeptBy().remove(databaseKey(db()));
        showDBError(q);
        return 0;
    }
    if (!q.next() || q.value(0).isNull())
        return 0;
    // A sum of minus zero is shown as zero.
    return q.value(0).toDouble() + 0.0;
}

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

// The logged-in user's cash account: CashAcc of the user's Personel row, the name matched without
// regard to case (a row spelled exactly as the name wins over one differing only in case).
// `found` tells whether a row came back; false on a failed query (after its box) too. A user's answer
// is kept until the business details are loaded again; a failed read is not kept.
bool Utility::cashAccountOf(int* account, bool* failed)
{
    const QString name = user;
    *failed = false;
    if (m_cashAccount.user.isEmpty() || m_cashAccount.user != name) {
        Sql::Query q(db());
        *failed = !Sql::exec(q,
                             QStringLiteral("SELECT CashAcc FROM Personel WHERE ") +
                                 Sql::caseBlind(DbConnection::family(db()), QStringLiteral("Personel"),
                                                QStringLiteral("Name")) +
                                 QStringLiteral("=:name") + Sql::exactFirst(QStringLiteral("Name"), QStringLiteral("exact")),
                             {{QStringLiteral("name"), Sql::caseBlindValue(name)}, {QStringLiteral("exact"), name}});
        if (*failed) {
            showDBError(q);
            return false;
        }
        m_cashAccount.found = q.next();
        m_cashAccount.account = m_cashAccount.found ? q.value(0).toInt() : 0; // empty or not a number reads as 0
        m_cashAccount.user = name;
    }
    if (m_cashAccount.found)
        *account = m_cashAccount.account;
    return m_cashAccount.found;
}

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

int Utility::getCashAccountNumber()
{
    int cash = 0;
    bool failed = false;
    return cashAccountOf(&cash, &failed) ? cash : 1;
}

QString Utility::journalWaiter(int account, const QString& name)
{
    if (account != getCashAccountNumber())
        return QString();
    // Journal.Waiter holds 60 characters, as Invoice.Waiter does; never cut inside a surrogate pair.
    QString fitted = name.left(60);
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

bool Utility::isTableName(const QString& name)
{
    return name.toUpper().startsWith(tableWord());
}

bool Utility::isRoomName(const QString& name)
{
    return name.toUpper().startsWith(roomWord());
}

QString Utility::tableNamePattern()
{
    return tableWord() + QLatin1Char('%');
}

QString Utility::roomNamePattern()
{
    return roomWord() + QLatin1Char('%');
}
