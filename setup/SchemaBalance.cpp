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
// A kept table as PostgreSQL's statement triggers write it: its key columns and the sums it keeps.
struct PostgresShape {
    QString table;
    QStringList keys;
    QStringList sums;
};

// The trigger `name` and its function, which adds the sums of the rows of `change` to the kept rows of
// their keys. `always` takes the kept row even where the rows add nothing.
BalanceTrigger postgresTrigger(const PostgresShape& shape, const QString& name, const QString& event,
                               const QString& referencing, const QString& change, bool always)
{
    QStringList summed, moved, set;
    for (const QString& sum : shape.sums) {
        summed << QStringLiteral("SUM(%1)").arg(sum);
        moved << QStringLiteral("SUM(%1) <> 0").arg(sum);
        set << QStringLiteral("%1 = %2.%1 + EXCLUDED.%1").arg(sum, shape.table);
    }
    const QString keys = shape.keys.join(QStringLiteral(", "));
    const QString function =
        QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                       "INSERT INTO %2 (%3, %4) SELECT %3, %5 FROM (%6) AS change "
                       "WHERE AccountNumber IS NOT NULL GROUP BY %3 %7ORDER BY %3 "
                       "ON CONFLICT (%3) DO UPDATE SET %8; RETURN NULL; END$$")
            .arg(name, shape.table, keys, shape.sums.join(QStringLiteral(", ")), summed.join(QStringLiteral(", ")),
                 change,
                 always ? QString() : QStringLiteral("HAVING ") + moved.join(QStringLiteral(" OR ")) + QLatin1Char(' '),
                 set.join(QStringLiteral(", ")));
    const QString trigger =
        QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON Journal REFERENCING %3 FOR EACH STATEMENT EXECUTE FUNCTION %1()")
            .arg(name, event, referencing);
    return {name, {function, trigger}};
}

// The three triggers of a kept table: `added` and `removed` read the rows of a transition table
// (%1) as the shape's keys and sums, the removed ones negated.
QList<BalanceTrigger> postgresTriggersOf(const PostgresShape& shape, const QStringList& names,
                                         const QString& added, const QString& removed, bool insertAlways)
{
    const QString newRows = added.arg(QStringLiteral("journal_added"));
    const QString oldRows = removed.arg(QStringLiteral("journal_removed"));
    return {
        postgresTrigger(shape, names.at(0), QStringLiteral("INSERT"), QStringLiteral("NEW TABLE AS journal_added"),
                        newRows, insertAlways),
        postgresTrigger(shape, names.at(1), QStringLiteral("UPDATE"),
                        QStringLiteral("OLD TABLE AS journal_removed NEW TABLE AS journal_added"),
                        newRows + QStringLiteral(" UNION ALL ") + oldRows, false),
        postgresTrigger(shape, names.at(2), QStringLiteral("DELETE"), QStringLiteral("OLD TABLE AS journal_removed"),
                        oldRows, false),
    };
}

QList<BalanceTrigger> postgresTriggers()
{
    return postgresTriggersOf(
        {QLatin1String(JournalBalance::kTable), {QStringLiteral("AccountNumber")},
         {QStringLiteral("Counted"), QStringLiteral("Interest")}},
        {QLatin1String(JournalBalance::kInsertTrigger), QLatin1String(JournalBalance::kUpdateTrigger),
         QLatin1String(JournalBalance::kDeleteTrigger)},
        QStringLiteral("SELECT AccountNumber, %1 AS Counted, %2 AS Interest FROM %3").arg(countedSql(), interestSql()),
        QStringLiteral("SELECT AccountNumber, -(%1) AS Counted, -(%2) AS Interest FROM %3")
            .arg(countedSql(), interestSql()),
        false);
}


// Each waiter's balance on an account (WaiterBalance), by the same definition. A row written always
// takes its waiter's balance row, even one that adds nothing, so that a posting of the waiter waits
// for a till that holds her; a change takes it only where the sum moves, as the account's does.
QString waiterTableSql(DbFamily family)
{
    switch (family) {
    case DbFamily::MySql:
        return QStringLiteral("CREATE TABLE WaiterBalance (  AccountNumber INTEGER NOT NULL,  Waiter VARCHAR(60) "
                              "NOT NULL DEFAULT '',  Counted DECIMAL(20,2) NOT NULL DEFAULT 0,  PRIMARY KEY "
                              "(AccountNumber, Waiter)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=%1")
            .arg(QLatin1String(kExactCollation));
    default:
        return QStringLiteral("CREATE TABLE WaiterBalance (  AccountNumber INTEGER NOT NULL,  Waiter VARCHAR(60) "
                              "NOT NULL DEFAULT '',  Counted DECIMAL(20,2) NOT NULL DEFAULT 0,  PRIMARY KEY "
                              "(AccountNumber, Waiter))");
    }
}

QString mySqlWaiterAdd(const QString& row, const QString& sign, bool always)
{
    return QStringLiteral("IF %1AccountNumber IS NOT NULL%4 THEN "
                          "INSERT INTO WaiterBalance (AccountNumber, Waiter, Counted) "
                          "VALUES (%1AccountNumber, %1Waiter, %3(%2)) "
                          "ON DUPLICATE KEY UPDATE Counted = Counted + VALUES(Counted); END IF;")
        .arg(row, countedSql(row), sign,
             always ? QString() : QStringLiteral(" AND (%1) <> 0").arg(countedSql(row)));
}

QList<BalanceTrigger> mySqlWaiterTriggers()
{
    const QString head = QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON Journal FOR EACH ROW PRECEDES %3 BEGIN ");
    const QString unchanged = QStringLiteral("NEW.AccountNumber <=> OLD.AccountNumber AND NEW.Waiter <=> OLD.Waiter "
                                             "AND NEW.Description <=> OLD.Description AND NEW.Amount <=> OLD.Amount "
                                             "AND NEW.Rounding <=> OLD.Rounding");
    return {
        {QLatin1String(JournalBalance::kWaiterInsertTrigger),
         {head.arg(QLatin1String(JournalBalance::kWaiterInsertTrigger), QStringLiteral("INSERT"),
                   QLatin1String(JournalBalance::kInsertTrigger))
          + mySqlWaiterAdd(QStringLiteral("NEW."), QString(), true) + QStringLiteral(" END")}},
        {QLatin1String(JournalBalance::kWaiterUpdateTrigger),
         {head.arg(QLatin1String(JournalBalance::kWaiterUpdateTrigger), QStringLiteral("UPDATE"),
                   QLatin1String(JournalBalance::kUpdateTrigger))
          + QStringLiteral("IF NOT (") + unchanged + QStringLiteral(") THEN ")
          + mySqlWaiterAdd(QStringLiteral("OLD."), QStringLiteral("-"), false) + QLatin1Char(' ')
          + mySqlWaiterAdd(QStringLiteral("NEW."), QString(), false) + QStringLiteral(" END IF; END")}},
        {QLatin1String(JournalBalance::kWaiterDeleteTrigger),
         {head.arg(QLatin1String(JournalBalance::kWaiterDeleteTrigger), QStringLiteral("DELETE"),
                   QLatin1String(JournalBalance::kDeleteTrigger))
          + mySqlWaiterAdd(QStringLiteral("OLD."), QStringLiteral("-"), false) + QStringLiteral(" END")}},
    };
}

QString sqliteWaiterAdd(const QString& row, const QString& sign)
{
    return QStringLiteral("UPDATE WaiterBalance SET Counted = Counted %2 (%3) WHERE AccountNumber = %1AccountNumber "
                          "AND Waiter = %1Waiter;")
        .arg(row, sign, countedSql(row));
}

QList<BalanceTrigger> sqliteWaiterTriggers()
{
    // As the account's: the row is made only where there is none.
    const QString added = QStringLiteral(
        "INSERT INTO WaiterBalance (AccountNumber, Waiter) SELECT NEW.AccountNumber, NEW.Waiter WHERE "
        "NEW.AccountNumber IS NOT NULL AND NOT EXISTS (SELECT 1 FROM WaiterBalance WHERE AccountNumber = "
        "NEW.AccountNumber AND Waiter = NEW.Waiter); ");
    return {
        {QLatin1String(JournalBalance::kWaiterInsertTrigger),
         {QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON Journal FOR EACH ROW BEGIN ")
              .arg(QLatin1String(JournalBalance::kWaiterInsertTrigger))
          + added + sqliteWaiterAdd(QStringLiteral("NEW."), QStringLiteral("+")) + QStringLiteral(" END")}},
        {QLatin1String(JournalBalance::kWaiterUpdateTrigger),
         {QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF AccountNumber, Waiter, Description, Amount, "
                         "Rounding ON Journal FOR EACH ROW BEGIN ")
              .arg(QLatin1String(JournalBalance::kWaiterUpdateTrigger))
          + added + sqliteWaiterAdd(QStringLiteral("OLD."), QStringLiteral("-")) + QLatin1Char(' ')
          + sqliteWaiterAdd(QStringLiteral("NEW."), QStringLiteral("+")) + QStringLiteral(" END")}},
        {QLatin1String(JournalBalance::kWaiterDeleteTrigger),
         {QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON Journal FOR EACH ROW WHEN (")
              .arg(QLatin1String(JournalBalance::kWaiterDeleteTrigger))
          + countedSql(QStringLiteral("OLD.")) + QStringLiteral(") <> 0 BEGIN ")
          + sqliteWaiterAdd(QStringLiteral("OLD."), QStringLiteral("-")) + QStringLiteral(" END")}},
    };
}

QList<BalanceTrigger> postgresWaiterTriggers()
{
    return postgresTriggersOf(
        {QLatin1String(JournalBalance::kWaiterTable), {QStringLiteral("AccountNumber"), QStringLiteral("Waiter")},
         {QStringLiteral("Counted")}},
        {QLatin1String(JournalBalance::kWaiterInsertTrigger), QLatin1String(JournalBalance::kWaiterUpdateTrigger),
         QLatin1String(JournalBalance::kWaiterDeleteTrigger)},
        QStringLiteral("SELECT AccountNumber, Waiter, %1 AS Counted FROM %2").arg(countedSql()),
        QStringLiteral("SELECT AccountNumber, Waiter, -(%1) AS Counted FROM %2").arg(countedSql()), true);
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

QString waiterBalanceTableSql(DbFamily family)
{
    return waiterTableSql(family);
}

QList<BalanceTrigger> waiterBalanceTriggers(DbFamily family)
{
    switch (family) {
    case DbFamily::MySql:
        return mySqlWaiterTriggers();
    case DbFamily::Sqlite:
        return sqliteWaiterTriggers();
    default:
        return postgresWaiterTriggers();
    }
}

QString waiterBalanceFillSql(DbFamily family)
{
    return QStringLiteral("%1 INTO WaiterBalance (AccountNumber, Waiter, Counted) SELECT AccountNumber, Waiter, "
                          "SUM(%2) FROM Journal WHERE AccountNumber IS NOT NULL GROUP BY AccountNumber, Waiter")
        .arg(family == DbFamily::MySql ? QStringLiteral("REPLACE") : QStringLiteral("INSERT"), countedSql());
}

QList<KeptBalance> keptBalances(DbFamily family)
{
    return {
        {QLatin1String(JournalBalance::kTable), balanceTableSql(family), balanceTriggers(family),
         balanceFillSql(family)},
        {QLatin1String(JournalBalance::kWaiterTable), waiterBalanceTableSql(family), waiterBalanceTriggers(family),
         waiterBalanceFillSql(family)},
    };
}

QStringList balanceStatements(DbFamily family)
{
    QStringList list;
    for (const KeptBalance& kept : keptBalances(family)) {
        list << kept.createSql;
        for (const BalanceTrigger& t : kept.triggers)
            list << t.statements;
    }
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
