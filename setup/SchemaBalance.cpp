// Each account's balance kept by the database: the table JournalBalance and the triggers on Journal
// that bring it up to date with every row written, changed or removed, in the three dialects.
#include "Schema.h"

#include "core/JournalBalance.h"

namespace Schema {

namespace {

using JournalBalance::countedSql;
using JournalBalance::interestSql;

const QString kCreateMySql = QStringLiteral(
    "CREATE TABLE JournalBalance (  AccountNumber INTEGER NOT NULL,  Counted DECIMAL(20,2) NOT NULL DEFAULT 0,"
    "  Interest DECIMAL(20,2) NOT NULL DEFAULT 0,  PRIMARY KEY (AccountNumber)) ENGINE=InnoDB");
const QString kCreateSqlite = QStringLiteral(
    "CREATE TABLE JournalBalance (  AccountNumber INTEGER PRIMARY KEY,  Counted DECIMAL(20,2) NOT NULL DEFAULT 0,"
    "  Interest DECIMAL(20,2) NOT NULL DEFAULT 0)");
const QString kCreatePostgreSql = QStringLiteral(
    "CREATE TABLE JournalBalance (  AccountNumber INTEGER NOT NULL,  Counted DECIMAL(20,2) NOT NULL DEFAULT 0,"
    "  Interest DECIMAL(20,2) NOT NULL DEFAULT 0,  PRIMARY KEY (AccountNumber))");

// MySQL: one row trigger per event. A row that adds nothing (a status marked paid) leaves the
// balance row alone, so that it takes no lock on it.
QString mySqlAdd(const QString& row, const QString& sign)
{
    return QStringLiteral("IF %1AccountNumber IS NOT NULL AND (%2) <> 0 THEN "
                          "INSERT INTO JournalBalance (AccountNumber, Counted, Interest) "
                          "VALUES (%1AccountNumber, %3(%2), %3(%4)) "
                          "ON DUPLICATE KEY UPDATE Counted = Counted + VALUES(Counted), "
                          "Interest = Interest + VALUES(Interest); END IF;")
        .arg(row, countedSql(row), sign, interestSql(row));
}

QList<BalanceTrigger> mySqlTriggers()
{
    const QString head = QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON Journal FOR EACH ROW BEGIN ");
    const QString unchanged = QStringLiteral("NEW.AccountNumber <=> OLD.AccountNumber AND NEW.Description <=> "
                                             "OLD.Description AND NEW.Amount <=> OLD.Amount AND NEW.Rounding <=> "
                                             "OLD.Rounding");
    return {
        {QLatin1String(JournalBalance::kInsertTrigger),
         {head.arg(QLatin1String(JournalBalance::kInsertTrigger), QStringLiteral("INSERT"))
          + mySqlAdd(QStringLiteral("NEW."), QString()) + QStringLiteral(" END")}},
        {QLatin1String(JournalBalance::kUpdateTrigger),
         {head.arg(QLatin1String(JournalBalance::kUpdateTrigger), QStringLiteral("UPDATE")) + QStringLiteral("IF NOT (")
          + unchanged + QStringLiteral(") THEN ") + mySqlAdd(QStringLiteral("OLD."), QStringLiteral("-"))
          + QLatin1Char(' ') + mySqlAdd(QStringLiteral("NEW."), QString()) + QStringLiteral(" END IF; END")}},
        {QLatin1String(JournalBalance::kDeleteTrigger),
         {head.arg(QLatin1String(JournalBalance::kDeleteTrigger), QStringLiteral("DELETE"))
          + mySqlAdd(QStringLiteral("OLD."), QStringLiteral("-")) + QStringLiteral(" END")}},
    };
}

// SQLite: row triggers; the whole file is locked for a write anyway. The kept sums add the rows as
// they are, as SUM over Journal does: rounding each step to the cent would count half cents whole.
QString sqliteAdd(const QString& row, const QString& sign)
{
    return QStringLiteral("UPDATE JournalBalance SET Counted = Counted %2 (%3), "
                          "Interest = Interest %2 (%4) WHERE AccountNumber = %1AccountNumber;")
        .arg(row, sign, countedSql(row), interestSql(row));
}

QList<BalanceTrigger> sqliteTriggers()
{
    // The account's row is made only where there is none. A conflict clause here would not do: the
    // statement that fires the trigger imposes its own on it, and a REPLACE INTO Journal (a restore)
    // would then make the row anew at every Journal row, keeping only the last one's amount.
    const QString added = QStringLiteral(
        "INSERT INTO JournalBalance (AccountNumber) SELECT NEW.AccountNumber WHERE NEW.AccountNumber IS NOT NULL "
        "AND NOT EXISTS (SELECT 1 FROM JournalBalance WHERE AccountNumber = NEW.AccountNumber); ");
    return {
        {QLatin1String(JournalBalance::kInsertTrigger),
         {QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON Journal FOR EACH ROW WHEN (")
              .arg(QLatin1String(JournalBalance::kInsertTrigger))
          + countedSql(QStringLiteral("NEW.")) + QStringLiteral(") <> 0 BEGIN ") + added
          + sqliteAdd(QStringLiteral("NEW."), QStringLiteral("+")) + QStringLiteral(" END")}},
        {QLatin1String(JournalBalance::kUpdateTrigger),
         {QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF AccountNumber, Description, Amount, "
                         "Rounding ON Journal FOR EACH ROW BEGIN ")
              .arg(QLatin1String(JournalBalance::kUpdateTrigger))
          + added + sqliteAdd(QStringLiteral("OLD."), QStringLiteral("-")) + QLatin1Char(' ')
          + sqliteAdd(QStringLiteral("NEW."), QStringLiteral("+")) + QStringLiteral(" END")}},
        {QLatin1String(JournalBalance::kDeleteTrigger),
         {QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON Journal FOR EACH ROW WHEN (")
              .arg(QLatin1String(JournalBalance::kDeleteTrigger))
          + countedSql(QStringLiteral("OLD.")) + QStringLiteral(") <> 0 BEGIN ")
          + sqliteAdd(QStringLiteral("OLD."), QStringLiteral("-")) + QStringLiteral(" END")}},
    };
}

// PostgreSQL: one statement trigger per event over the rows the statement changed, so that a
// day-end's archive of many rows updates each account once. The accounts are updated in the order of
// their numbers, so that two stations lock the balance rows in one order.
QString postgresAdded(const QString& transitionTable)
{
    return QStringLiteral("SELECT AccountNumber, %1 AS Counted, %2 AS Interest FROM %3")
        .arg(countedSql(), interestSql(), transitionTable);
}

QString postgresRemoved(const QString& transitionTable)
{
    return QStringLiteral("SELECT AccountNumber, -(%1) AS Counted, -(%2) AS Interest FROM %3")
        .arg(countedSql(), interestSql(), transitionTable);
}

BalanceTrigger postgresTrigger(const QString& name, const QString& event, const QString& referencing,
                               const QString& change)
{
    const QString function =
        QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                       "INSERT INTO JournalBalance (AccountNumber, Counted, Interest) "
                       "SELECT AccountNumber, SUM(Counted), SUM(Interest) FROM (%2) AS change "
                       "WHERE AccountNumber IS NOT NULL GROUP BY AccountNumber "
                       "HAVING SUM(Counted) <> 0 OR SUM(Interest) <> 0 ORDER BY AccountNumber "
                       "ON CONFLICT (AccountNumber) DO UPDATE SET Counted = JournalBalance.Counted + EXCLUDED.Counted, "
                       "Interest = JournalBalance.Interest + EXCLUDED.Interest; RETURN NULL; END$$")
            .arg(name, change);
    const QString trigger =
        QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON Journal REFERENCING %3 FOR EACH STATEMENT EXECUTE FUNCTION %1()")
            .arg(name, event, referencing);
    return {name, {function, trigger}};
}

QList<BalanceTrigger> postgresTriggers()
{
    const QString added = QStringLiteral("journal_added");
    const QString removed = QStringLiteral("journal_removed");
    return {
        postgresTrigger(QLatin1String(JournalBalance::kInsertTrigger), QStringLiteral("INSERT"),
                        QStringLiteral("NEW TABLE AS journal_added"), postgresAdded(added)),
        postgresTrigger(QLatin1String(JournalBalance::kUpdateTrigger), QStringLiteral("UPDATE"),
                        QStringLiteral("OLD TABLE AS journal_removed NEW TABLE AS journal_added"),
                        postgresAdded(added) + QStringLiteral(" UNION ALL ") + postgresRemoved(removed)),
        postgresTrigger(QLatin1String(JournalBalance::kDeleteTrigger), QStringLiteral("DELETE"),
                        QStringLiteral("OLD TABLE AS journal_removed"), postgresRemoved(removed)),
    };
}

} // namespace

QString balanceTableSql(DbFamily family)
{
    switch (family) {
    case DbFamily::MySql:
        return kCreateMySql;
    case DbFamily::Sqlite:
        return kCreateSqlite;
    default:
        return kCreatePostgreSql;
    }
}

QList<BalanceTrigger> balanceTriggers(DbFamily family)
{
    switch (family) {
    case DbFamily::MySql:
        return mySqlTriggers();
    case DbFamily::Sqlite:
        return sqliteTriggers();
    default:
        return postgresTriggers();
    }
}

QStringList balanceStatements(DbFamily family)
{
    QStringList list{balanceTableSql(family)};
    for (const BalanceTrigger& t : balanceTriggers(family))
        list << t.statements;
    return list;
}

QString balanceFillSql(DbFamily family)
{
    // MySQL makes the balances outside a transaction: a sale posted meanwhile has its row already,
    // which the sum from Journal, its own row counted, replaces.
    return QStringLiteral("%1 INTO JournalBalance (AccountNumber, Counted, Interest) SELECT AccountNumber, SUM(%2), "
                          "SUM(%3) FROM Journal WHERE AccountNumber IS NOT NULL GROUP BY AccountNumber")
        .arg(family == DbFamily::MySql ? QStringLiteral("REPLACE") : QStringLiteral("INSERT"), countedSql(),
             interestSql());
}

} // namespace Schema
