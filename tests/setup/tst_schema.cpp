#include "Schema.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/JournalBalance.h"
#include "core/LoginCode.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <utility>

// The schema in its three dialects: the statement lists as text, and the tables they make on real
// servers with their defaults, keys and sample rows.
class TestSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statementLists_data();
    void statementLists();
    void postgresListIsOneTransactionWithSequences();

    void createsEveryTable_data() { TestDatabase::addBackendRows(); }
    void createsEveryTable();
    void minimalInsertIntoEveryTable_data() { TestDatabase::addBackendRows(); }
    void minimalInsertIntoEveryTable();
    void bareInsertsTakeDefaults_data() { TestDatabase::addBackendRows(); }
    void bareInsertsTakeDefaults();
    void duplicateLoginCodeIsRefused_data() { TestDatabase::addBackendRows(); }
    void duplicateLoginCodeIsRefused();
    void sampleRows_data() { TestDatabase::addBackendRows(); }
    void sampleRows();
    void charCodesReadTrimmed_data() { TestDatabase::addBackendRows(); }
    void charCodesReadTrimmed();
    void quantitiesKeepThreeDecimals_data() { TestDatabase::addBackendRows(); }
    void quantitiesKeepThreeDecimals();
    void numbersAreNeverGivenTwice_data() { TestDatabase::addBackendRows(); }
    void numbersAreNeverGivenTwice();
    void upgradeOfAnOldDatabase_data() { TestDatabase::addBackendRows(); }
    void upgradeOfAnOldDatabase();
    void upgradeFillsTheWaiter_data() { TestDatabase::addBackendRows(); }
    void upgradeFillsTheWaiter();
    void upgradeLinksTheCounters_data() { TestDatabase::addBackendRows(); }
    void upgradeLinksTheCounters();
    void searchPathDecidesWhereTheShopIs();
    void upgradeKeepsEachWaitersBalance_data() { TestDatabase::addBackendRows(); }
    void upgradeKeepsEachWaitersBalance();
    void keptBalanceIsTheJournalSum_data() { TestDatabase::addBackendRows(); }
    void keptBalanceIsTheJournalSum();
    void typedTextMatchesAlike_data() { TestDatabase::addBackendRows(); }
    void typedTextMatchesAlike();
};

namespace {

// The quantity columns that earlier set-ups made with two decimals.
const QList<QPair<QString, QString>> kQuantityColumns = {
    {QStringLiteral("Inventory"), QStringLiteral("Quantity")},
    {QStringLiteral("Inventory"), QStringLiteral("ReOrder")},
    {QStringLiteral("Inventory"), QStringLiteral("OnOrder")},
    {QStringLiteral("Inventory"), QStringLiteral("ToQuantity")},
    {QStringLiteral("InvoiceItem"), QStringLiteral("Quantity")},
    {QStringLiteral("InvoiceItemArchive"), QStringLiteral("Quantity")},
    {QStringLiteral("StockTraceItem"), QStringLiteral("Quantity")},
    {QStringLiteral("CompositionContents"), QStringLiteral("Quantity")},
};

// The statement list of a database made before the kept balances, the indexes, the three-decimal
// quantities and, on
// MySQL, the declared text rule (its text columns then compare in the database's default collation,
// which ignores case and trailing blanks).
QStringList oldShapeList(DbFamily family)
{
    static const QRegularExpression kCollation(QStringLiteral(" COLLATE[ =]\\w+| DEFAULT CHARSET=\\w+"));
    QStringList list;
    const QStringList& current = family == DbFamily::MySql    ? Schema::MySqlCmds()
                                 : family == DbFamily::Sqlite ? Schema::SqLiteCmds()
                                                              : Schema::PgSqlCmds();
    for (QString sql : current) {
        if (sql.startsWith(QLatin1String("CREATE INDEX")) || sql.contains(QLatin1String("JournalBalance"))
            || sql.contains(QLatin1String("journalbalance")) || sql.contains(QLatin1String("WaiterBalance"))
            || sql.contains(QLatin1String("balance_waiter"))
            || sql == QLatin1String("CREATE SEQUENCE journal_seq"))
            continue;
        // Journal rows without keys of their own, and without a waiter.
        for (const QString& table : {QStringLiteral("Journal"), QStringLiteral("JournalArchive")}) {
            if (!sql.startsWith(QStringLiteral("CREATE TABLE %1 (").arg(table)))
                continue;
            for (const Schema::Column& c : Schema::table(table)->columns)
                if (QLatin1String(c.name) == QLatin1String("Id") || QLatin1String(c.name) == QLatin1String("Waiter"))
                    sql.remove(QStringLiteral(",  ") + Schema::columnDefinition(c, family, table));
            sql.remove(QStringLiteral(",  PRIMARY KEY (Id)"));
        }
        // Receipts without the link of a counter to the receipt it counters, and without the hotel
        // charge's undecided mark and its till.
        if (sql.startsWith(QLatin1String("CREATE TABLE Receipt (")))
            for (const Schema::Column& c : Schema::table(QStringLiteral("Receipt"))->columns)
                if (QLatin1String(c.name) == QLatin1String("CounterOf") || QLatin1String(c.name) == QLatin1String("HotelCharge")
                    || QLatin1String(c.name) == QLatin1String("HotelUndecided")
                    || QLatin1String(c.name) == QLatin1String("HotelTill"))
                    sql.remove(QStringLiteral(",  ") + Schema::columnDefinition(c, family, QStringLiteral("Receipt")));
        sql.remove(kCollation);
        for (const auto& [table, column] : kQuantityColumns) {
            if (sql.startsWith(QStringLiteral("CREATE TABLE %1 (").arg(table)))
                sql.replace(column + QStringLiteral(" DECIMAL(10,3)"), column + QStringLiteral(" DECIMAL(10,2)"));
        }
        list << sql;
    }
    return list;
}

// The rows of a query of numbers, each written with three decimals.
QStringList quantities(const QSqlDatabase& db, const QString& sql)
{
    QStringList out;
    for (const QString& row : TestSql::rows(db, sql)) {
        QStringList cells = row.split(QLatin1Char('|'));
        for (QString& c : cells)
            c = Sql::quantity(c.toDouble());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList upgradeList(const QSqlDatabase& db)
{
    QStringList statements;
    QString error;
    if (!Schema::upgradeStatements(db, &statements, &error))
        return {QStringLiteral("failed: ") + error};
    return statements;
}

} // namespace

// The lists come out exactly as the reviewed statement files hold them, one statement per line.
void TestSchema::statementLists_data()
{
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QStringList>("list");
    QTest::newRow("mysql") << QStringLiteral("mysql.sql") << Schema::MySqlCmds();
    QTest::newRow("sqlite") << QStringLiteral("sqlite.sql") << Schema::SqLiteCmds();
    QTest::newRow("postgresql") << QStringLiteral("postgresql.sql") << Schema::PgSqlCmds();
}

void TestSchema::statementLists()
{
    QFETCH(QString, golden);
    QFETCH(QStringList, list);
    QFile file(QStringLiteral(KELVARIN_GOLDEN_DIR "/") + golden);
    if (qEnvironmentVariableIsSet("KELVARIN_UPDATE_GOLDEN")) {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
        file.write(list.join(QLatin1Char('\n')).toUtf8() + '\n');
        QSKIP("statement file written");
    }
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    const QStringList expected = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 0; i < qMin(expected.size(), list.size()); ++i)
        QCOMPARE(list.at(i), expected.at(i));
    QCOMPARE(list.size(), expected.size());
}

void TestSchema::postgresListIsOneTransactionWithSequences()
{
    const QStringList& pg = Schema::PgSqlCmds();
    const auto indexesOn = [](DbFamily family) {
        return int(std::count_if(Schema::indexes().begin(), Schema::indexes().end(),
                                 [family](const Schema::Index& i) { return Schema::indexMadeFor(i, family); }));
    };
    const auto balancesOn = [](DbFamily family) { return int(Schema::balanceStatements(family).size()); };
    // BEGIN, 14 sequences, 23 tables, the kept balances, the indexes, the mark's table and the mark, COMMIT.
    QCOMPARE(pg.size(), 41 + balancesOn(DbFamily::PostgreSql) + indexesOn(DbFamily::PostgreSql));
    QCOMPARE(pg.first(), QStringLiteral("BEGIN"));
    QCOMPARE(pg.last(), QStringLiteral("COMMIT"));
    QCOMPARE(pg.filter(QStringLiteral("CREATE SEQUENCE")).size(), 14);
    // The tables of the system, the balances kept from Journal (each account's, each waiter's) and the mark.
    QCOMPARE(pg.filter(QStringLiteral("CREATE TABLE")).size(), 26);
    // Each sequence comes right before the table it numbers.
    const int invoiceSeq = pg.indexOf(QStringLiteral("CREATE SEQUENCE invoice_seq"));
    QVERIFY(pg.at(invoiceSeq + 1).startsWith(QStringLiteral("CREATE TABLE Invoice (")));
    QVERIFY(pg.at(invoiceSeq + 1).contains(QStringLiteral("MyNumber INTEGER DEFAULT nextval('invoice_seq')")));
    // The indexes come after every table, inside the transaction; the mark last, after them.
    QVERIFY(pg.at(pg.size() - 4).startsWith(QLatin1String("CREATE INDEX")));
    QCOMPARE(pg.at(pg.size() - 2), Schema::markSql());
    QCOMPARE(pg.filter(QStringLiteral("CREATE INDEX")).size(), indexesOn(DbFamily::PostgreSql));
    QCOMPARE(Schema::MySqlCmds().size(), 25 + balancesOn(DbFamily::MySql) + indexesOn(DbFamily::MySql));
    QCOMPARE(Schema::SqLiteCmds().size(), 25 + balancesOn(DbFamily::Sqlite) + indexesOn(DbFamily::Sqlite));
    QCOMPARE(Schema::MySqlCmds().last(), Schema::markSql());
}

void TestSchema::createsEveryTable()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    // SQLite keeps the numbers its AUTOINCREMENT keys have given in a table of its own.
    QStringList present = t.db().tables();
    present.removeIf([](const QString& name) { return name.startsWith(QLatin1String("sqlite_")); });
    for (const Schema::Table& table : Schema::tables()) {
        const QString name = QLatin1String(table.name);
        QVERIFY2(present.contains(name, Qt::CaseInsensitive), qPrintable(name));
        const QSqlRecord record = Sql::tableRecord(t.db(), name);
        QCOMPARE(record.count(), int(table.columns.size()));
        for (const Schema::Column& c : table.columns)
            QVERIFY2(record.contains(QLatin1String(c.name)), qPrintable(name + QLatin1Char('.') + QLatin1String(c.name)));
    }
    // And the balances kept from Journal.
    QVERIFY(present.contains(QStringLiteral("JournalBalance"), Qt::CaseInsensitive));
    QVERIFY(present.contains(QStringLiteral("WaiterBalance"), Qt::CaseInsensitive));
    // And the mark of a finished update, which a new database carries from the start.
    QVERIFY(present.contains(QStringLiteral("UpdateMark"), Qt::CaseInsensitive));
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Version FROM UpdateMark")), QStringList{QStringLiteral("1")});
    Schema::Lacking lacking;
    QString error;
    QVERIFY2(Schema::lacking(t.db(), &lacking, &error), qPrintable(error));
    QVERIFY(lacking.upToDate());
    QCOMPARE(present.size(), 26);

    // MySQL tables are transactional whatever the server's default engine.
    if (backend == Backend::MariaDb) {
        QSqlQuery q(t.db());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES "
                                      "WHERE TABLE_SCHEMA = DATABASE() AND ENGINE = 'InnoDB'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 26);
    }
}

// Every table takes a row that names only its NOT NULL columns without a default.
void TestSchema::minimalInsertIntoEveryTable()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    for (const Schema::Table& table : Schema::tables()) {
        QStringList columns;
        Sql::Bindings values;
        for (const Schema::Column& c : table.columns) {
            const bool noDefault = !c.defaultValue || (c.flags & Schema::NoDefaultInSqlite);
            const bool needsValue = c.key != Schema::Key::Auto && c.nullability == Schema::NotNull && noDefault;
            if (needsValue) {
                columns << QLatin1String(c.name);
                values.append({QLatin1String(c.name), QStringLiteral("X")});
            }
        }
        QSqlQuery q(t.db());
        const QString sql = columns.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QLatin1String(table.name))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
                  .arg(QLatin1String(table.name), columns.join(QLatin1Char(',')), columns.join(QStringLiteral(",:")));
        // MySQL spells an all-defaults row "() VALUES ()".
        const QString portable = (columns.isEmpty() && backend == Backend::MariaDb)
            ? QStringLiteral("INSERT INTO %1 () VALUES ()").arg(QLatin1String(table.name))
            : sql;
        QVERIFY2(Sql::exec(q, portable, values), qPrintable(QLatin1String(table.name) + QLatin1Char(' ') + q.lastError().text()));
        QSqlQuery count(t.db());
        QVERIFY(count.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table.name))) && count.next());
        QCOMPARE(count.value(0).toInt(), 1);
    }
}

void TestSchema::bareInsertsTakeDefaults()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QSqlQuery q(t.db());

    // SysInfo with no values at all.
    const QString emptyRow = backend == Backend::MariaDb ? QStringLiteral("INSERT INTO SysInfo () VALUES ()")
                                                         : QStringLiteral("INSERT INTO SysInfo DEFAULT VALUES");
    QVERIFY2(q.exec(emptyRow), qPrintable(q.lastError().text()));
    QVERIFY(q.exec(QStringLiteral("SELECT TaxMode, SequenceNo, BaseMarkup, Tier1Markup, Tier2MarkUp, Rounding, "
                                  "ArrearsInterest, MaxStatementDays, ALINE1, Tax1 FROM SysInfo")));
    QVERIFY(q.next());
    QCOMPARE(Sql::code(q.value(0)), QStringLiteral("E"));
    QCOMPARE(q.value(1).toInt(), 1);
    QCOMPARE(q.value(2).toDouble(), 1.0); // BaseMarkup names the BaseMarkUp column
    QCOMPARE(q.value(3).toDouble(), 1.0);
    QCOMPARE(q.value(4).toDouble(), 1.0);
    QCOMPARE(q.value(5).toInt(), 0);
    QCOMPARE(q.value(6).toDouble(), 0.0);
    QCOMPARE(q.value(7).toInt(), 150);
    QCOMPARE(q.value(8).toString(), QString());
    QVERIFY(q.value(9).isNull());

    // Personel with a name and a code: every right Y but the five N ones, cash account 1.
    QVERIFY(Sql::exec(q, QStringLiteral("INSERT INTO Personel (Name, Code) VALUES (:name, :code)"),
                      {{QStringLiteral("name"), QStringLiteral("Sam")}, {QStringLiteral("code"), LoginCode::hash(QStringLiteral("123"))}}));
    QVERIFY(q.exec(QStringLiteral("SELECT * FROM Personel")));
    QVERIFY(q.next());
    const QSqlRecord rec = q.record();
    const QStringList noRights = {QStringLiteral("TaxControl"), QStringLiteral("PriceOveride"),
                                  QStringLiteral("AllowUnValidated"), QStringLiteral("ViewActions"),
                                  QStringLiteral("CashOnlyLock")};
    int rights = 0;
    for (const Schema::Column& c : Schema::table(QStringLiteral("Personel"))->columns) {
        if (QByteArray(c.type) != "char(1)")
            continue;
        const QString name = QLatin1String(c.name);
        ++rights;
        QCOMPARE(Sql::code(q.value(rec.indexOf(name))), noRights.contains(name) ? QStringLiteral("N") : QStringLiteral("Y"));
    }
    QCOMPARE(rights, 33);
    QCOMPARE(q.value(rec.indexOf(QStringLiteral("CashAcc"))).toInt(), 1);
    QCOMPARE(q.value(rec.indexOf(QStringLiteral("id"))).toInt(), 1);

    // Clients with a name: the next account number and the listed defaults.
    qint64 account = 0;
    QVERIFY(Sql::insertReturningKey(q, QStringLiteral("INSERT INTO Clients (Name) VALUES (:name)"),
                                    QStringLiteral("AccountNumber"), {{QStringLiteral("name"), QStringLiteral("Jo")}}, &account));
    QCOMPARE(account, qint64(1));
    QVERIFY(Sql::insertReturningKey(q, QStringLiteral("INSERT INTO Clients (Name) VALUES (:name)"),
                                    QStringLiteral("AccountNumber"), {{QStringLiteral("name"), QStringLiteral("Al")}}, &account));
    QCOMPARE(account, qint64(2));
    QVERIFY(Sql::exec(q, QStringLiteral("SELECT Created, KeepCredit, BadDebt, PriceTier FROM Clients WHERE AccountNumber = :n"),
                      {{QStringLiteral("n"), 2}}));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDate(), QDate(2000, 1, 1));
    QCOMPARE(Sql::code(q.value(1)), QStringLiteral("N"));
    QCOMPARE(Sql::code(q.value(2)), QString());
    QCOMPARE(q.value(3).toInt(), 0);
}

void TestSchema::duplicateLoginCodeIsRefused()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QSqlQuery q(t.db());
    const QString insert = QStringLiteral("INSERT INTO Personel (Name, Code) VALUES (:name, :code)");
    const QString code = LoginCode::hash(QStringLiteral("4711"));
    QVERIFY(Sql::exec(q, insert, {{QStringLiteral("name"), QStringLiteral("Ann")}, {QStringLiteral("code"), code}}));
    QVERIFY(!Sql::exec(q, insert, {{QStringLiteral("name"), QStringLiteral("Bob")}, {QStringLiteral("code"), code}}));
    QVERIFY(q.lastError().isValid());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Personel")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestSchema::sampleRows()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QSqlQuery q(t.db());
    QVERIFY(q.exec(QStringLiteral("SELECT AccountNumber, Name FROM Clients ORDER BY AccountNumber")));
    QStringList clients;
    while (q.next())
        clients << QStringLiteral("%1 %2").arg(q.value(0).toInt()).arg(q.value(1).toString());
    QCOMPARE(clients, (QStringList{QStringLiteral("1 CASH"), QStringLiteral("2 Table 1"), QStringLiteral("3 Table 2")}));

    QVERIFY(q.exec(QStringLiteral("SELECT TaxMode, Tax1Name, Tax1, Tax2Name, Tax2, ALINE1, InvFooter1, SequenceNo FROM SysInfo")));
    QVERIFY(q.next());
    QCOMPARE(Sql::code(q.value(0)), QStringLiteral("I"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("VAT"));
    QCOMPARE(q.value(2).toDouble(), 0.14);
    QCOMPARE(q.value(3).toString(), QString());
    QCOMPARE(q.value(4).toDouble(), 0.0);
    QCOMPARE(q.value(5).toString(), QStringLiteral("Tasty Kelvarin"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("<b>We hope you enjoy your meal, please call again.</b>"));
    QCOMPARE(q.value(7).toInt(), 1);
    QVERIFY(!q.next());

    QVERIFY(q.exec(QStringLiteral("SELECT Name, Code, CashAcc, Preferences, TaxControl FROM Personel")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Admin"));
    QCOMPARE(q.value(1).toString(), LoginCode::hash(QStringLiteral("kqz")));
    QVERIFY(q.value(1).toString() != QStringLiteral("kqz"));
    QCOMPARE(q.value(2).toInt(), 1);
    QCOMPARE(Sql::code(q.value(3)), QStringLiteral("Y"));
    QCOMPARE(Sql::code(q.value(4)), QStringLiteral("N"));
    QVERIFY(!q.next());

    // Running the user's row again replaces it rather than adding a second Admin.
    QVERIFY2(q.exec(Schema::BlankData(t.family()).last()), qPrintable(q.lastError().text()));
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Personel")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

// PostgreSQL pads CHAR(n) values with blanks; the readers trim them.
void TestSchema::charCodesReadTrimmed()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QSqlQuery q(t.db());
    QVERIFY(Sql::exec(q, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount) VALUES (1, :d, 10)"),
                      {{QStringLiteral("d"), QStringLiteral("I")}}));
    QVERIFY(q.exec(QStringLiteral("SELECT Description, Status FROM Journal")));
    QVERIFY(q.next());
    if (backend == Backend::PostgreSql) {
        QCOMPARE(q.value(0).toString(), QStringLiteral("I "));
        QCOMPARE(q.value(1).toString(), QStringLiteral(" "));
    }
    QCOMPARE(Sql::code(q.value(0)), QStringLiteral("I"));
    QCOMPARE(Sql::code(q.value(1)), QString());
}

// Stock, sale lines, stock receipts and compositions hold quantities to the gram: three decimals.
void TestSchema::quantitiesKeepThreeDecimals()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Inventory (Code, Quantity, ReOrder, OnOrder, ToQuantity) "
                                                 "VALUES ('A', 1.234, 0.125, 2.005, 9.999)")));
    QCOMPARE(quantities(t.db(), QStringLiteral("SELECT Quantity, ReOrder, OnOrder, ToQuantity FROM Inventory")),
             QStringList{QStringLiteral("1.234|0.125|2.005|9.999")});
    for (const QString& table : {QStringLiteral("InvoiceItem"), QStringLiteral("InvoiceItemArchive"),
                                 QStringLiteral("StockTraceItem"), QStringLiteral("CompositionContents")}) {
        const QString extra = table.startsWith(QLatin1String("Invoice")) ? QStringLiteral(", Description")
                                                                         : QString();
        const QString value = extra.isEmpty() ? QString() : QStringLiteral(", 'x'");
        QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO %1 (Quantity%2) VALUES (0.375%3)").arg(table, extra, value)));
        QCOMPARE(quantities(t.db(), QStringLiteral("SELECT Quantity FROM %1").arg(table)),
                 QStringList{QStringLiteral("0.375")});
    }
}

// An invoice or receipt number whose row was deleted (a bill merged into another table's bill, a
// purged client's receipt) is not given to the next row, at this station or another.
void TestSchema::numbersAreNeverGivenTwice()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(t.openAnother(QStringLiteral("station2")));
    const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("station2"));
    for (const auto& [table, key] : {std::pair{"Invoice", "MyNumber"}, std::pair{"Receipt", "MyNumber"}}) {
        const QString insert = QStringLiteral("INSERT INTO %1 (AccountNumber) VALUES (1)").arg(QLatin1String(table));
        qint64 first = 0;
        qint64 second = 0;
        QSqlQuery q(t.db());
        QVERIFY(Sql::insertReturningKey(q, insert, QLatin1String(key), {}, &first));
        QVERIFY(TestSql::exec(t.db(), QStringLiteral("DELETE FROM %1 WHERE %2=:n").arg(QLatin1String(table), QLatin1String(key)),
                              {{QStringLiteral("n"), first}}));
        QSqlQuery q2(other);
        QVERIFY(Sql::insertReturningKey(q2, insert, QLatin1String(key), {}, &second));
        QVERIFY2(second > first, qPrintable(QStringLiteral("%1: %2 after %3").arg(QLatin1String(table)).arg(second).arg(first)));
    }
}

// A database made by an earlier set-up (no indexes, quantities with two decimals, rows in it) gets the
// indexes and the wider quantities and keeps its rows; a second upgrade finds nothing to do, and a new
// database needs none.
void TestSchema::upgradeOfAnOldDatabase()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_DB(t, backend);
    for (const QString& sql : oldShapeList(t.family()))
        QVERIFY2(TestSql::ddl(t.db(), sql), qPrintable(sql));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Inventory (Code, Description, Quantity) "
                                                 "VALUES ('A1', 'Apples', 2.5)")));
    // An account's history from before the balances were kept.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount, Rounding) "
                                                 "VALUES (1, 'I', 10.25, 0.05), (1, 'R', -4, 0), (1, 'IA', 2, 0), "
                                                 "(1, 'Q', 9, 0), (7, 'VI', 3, 0)")));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO JournalArchive (AccountNumber, Description, Amount) "
                                                 "VALUES (8, 'I', 4)")));
    const QStringList balances = {QStringLiteral("1|8.20|6.20"), QStringLiteral("7|0.00|0.00")};
    const QString balanceRows = QStringLiteral("SELECT AccountNumber, Counted, Counted-Interest FROM JournalBalance "
                                               "ORDER BY AccountNumber");
    const auto money = [&t](const QString& sql) {
        QStringList out;
        for (const QString& row : TestSql::rows(t.db(), sql)) {
            QStringList cells = row.split(QLatin1Char('|'));
            for (int i = 1; i < cells.size(); ++i)
                cells[i] = Sql::money(cells.at(i).toDouble());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };

    const QStringList statements = upgradeList(t.db());
    QVERIFY2(!statements.isEmpty() && !statements.first().startsWith(QLatin1String("failed")),
             qPrintable(statements.join(QLatin1Char('\n'))));
    QStringList wanted;
    for (const Schema::Index& index : Schema::indexes()) {
        if (Schema::indexMadeFor(index, t.family()))
            wanted << Schema::createIndexSql(index);
    }
    QCOMPARE(statements.filter(QStringLiteral("CREATE INDEX")), wanted);
    // SQLite keeps three decimals in any DECIMAL column; the servers get one ALTER per table, MySQL for
    // every table with text too.
    int withText = 0;
    for (const Schema::Table& table : Schema::tables())
        withText += std::any_of(table.columns.begin(), table.columns.end(),
                                [](const Schema::Column& c) { return !Schema::mySqlCollation(c).isEmpty(); });
    // And the journal's keys and waiters: one ALTER for each of the two tables on the servers; SQLite
    // adds one column a statement to the archive and makes Journal again (renaming the copy) to give
    // it its key. And the receipts' link of a counter and their hotel charge's three columns: one ALTER
    // on the servers, one a column on SQLite.
    QCOMPARE(statements.filter(QStringLiteral("ALTER TABLE")).size(),
             backend == Backend::Sqlite ? 7 : 3 + (backend == Backend::MariaDb ? withText : 5));
    {
        SqlTransaction transaction(t.db());
        for (const QString& sql : statements)
            QVERIFY2(TestSql::ddl(t.db(), sql), qPrintable(sql));
        QVERIFY(transaction.commit());
    }

    QCOMPARE(upgradeList(t.db()), QStringList());
    QCOMPARE(money(balanceRows), balances);
    // The rows written before got keys in the order they were written, and a new row comes after them;
    // archived rows from before keep no key.
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Id, Description FROM Journal ORDER BY Id")),
             QStringList({"1|I", "2|R", "3|IA", "4|Q", "5|VI"}));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount) "
                                                 "VALUES (7, 'R', -3)")));
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Id FROM Journal WHERE Description = 'R' AND AccountNumber = 7")),
             QStringList{"6"});
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("DELETE FROM Journal WHERE Id = 6")));
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM JournalArchive WHERE Id IS NULL")),
             QStringList{"1"});
    // A trigger lost (an upgrade cut short where each statement stands alone) is made again, and the
    // balances with it.
    const Schema::BalanceTrigger lost = Schema::balanceTriggers(t.family()).at(1);
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TRIGGER %1%2").arg(lost.name,
                                                                         backend == Backend::PostgreSql ? QStringLiteral(" ON Journal") : QString())));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Journal SET Amount = 12.25 WHERE Description = 'I'")));
    const QStringList again = upgradeList(t.db());
    const QStringList remade = lost.statements + QStringList{QStringLiteral("DELETE FROM JournalBalance"),
                                                             Schema::balanceFillSql(t.family())};
    QCOMPARE(again, remade);
    {
        SqlTransaction transaction(t.db());
        for (const QString& sql : again)
            QVERIFY2(TestSql::ddl(t.db(), sql), qPrintable(sql));
        QVERIFY(transaction.commit());
    }
    QCOMPARE(money(balanceRows), QStringList({QStringLiteral("1|10.20|8.20"), QStringLiteral("7|0.00|0.00")}));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Journal SET Amount = 10.25 WHERE Description = 'I'")));
    QCOMPARE(money(balanceRows), balances);
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Code, Description FROM Inventory")),
             QStringList{QStringLiteral("A1|Apples")});
    QCOMPARE(quantities(t.db(), QStringLiteral("SELECT Quantity FROM Inventory")), QStringList{QStringLiteral("2.500")});
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Inventory SET Quantity = 2.125, ToQuantity = 0.001")));
    QCOMPARE(quantities(t.db(), QStringLiteral("SELECT Quantity, ToQuantity FROM Inventory")),
             QStringList{QStringLiteral("2.125|0.001")});
    // On MySQL the widened column keeps its default and its NULL rule.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Inventory (Code) VALUES ('B2')")));
    QCOMPARE(quantities(t.db(), QStringLiteral("SELECT Quantity FROM Inventory WHERE Code = 'B2'")),
             QStringList{QStringLiteral("0.000")});
    // Names that differ only in case or a trailing blank are two names now, and the unique key of a
    // login name is still one key; the catalogue's code is still found in any case.
    for (const char* name : {"Kim", "KIM", "Kim "})
        QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Login (Name, Host) VALUES (:n, 'till1')"),
                              {{QStringLiteral("n"), QLatin1String(name)}}));
    QVERIFY(!TestSql::exec(t.db(), QStringLiteral("INSERT INTO Login (Name, Host) VALUES ('Kim', 'till2')")));
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Host FROM Login WHERE Name = 'KIM'")),
             QStringList{QStringLiteral("till1")});
    if (backend == Backend::MariaDb) {
        QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Code FROM Inventory WHERE Code = 'a1'")),
                 QStringList{QStringLiteral("A1")});
        QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT COUNT(DISTINCT INDEX_NAME) FROM information_schema.STATISTICS "
                                                      "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'Login'")),
                 QStringList{QStringLiteral("1")});
    }

    TestDatabase fresh(backend, QStringLiteral("fresh"));
    QVERIFY2(fresh.isOpen(), qPrintable(fresh.error()));
    QString error;
    QVERIFY2(fresh.createSchema(&error), qPrintable(error));
    QCOMPARE(upgradeList(fresh.db()), QStringList());
}

// The journal of a database without the waiter column: on the shared cash accounts (1, and a user's
// own) each row gets the waiter it belongs to from what it carries; other accounts' rows stay empty.
// A receipt's number is no invoice's: receipt 102 is found by its Receipt row, not by invoice 102.
void TestSchema::upgradeFillsTheWaiter()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_DB(t, backend);
    for (const QString& sql : oldShapeList(t.family()))
        QVERIFY2(TestSql::ddl(t.db(), sql), qPrintable(sql));
    const QStringList rows = {
        QStringLiteral("INSERT INTO Personel (Name, Code, CashAcc) VALUES ('Kim', 'h1', 5)"),
        QStringLiteral("INSERT INTO Invoice (MyNumber, AccountNumber, Waiter) VALUES (10, 1, 'Ann'), "
                       "(11, 1, 'Émile'), (12, 7, 'Ann'), (13, 5, 'Kim'), (14, 1, 'Zoë'), (15, 1, 'ann'), "
                       "(102, 1, 'Wrong')"),
        QStringLiteral("INSERT INTO Receipt (MyNumber, AccountNumber, Waiter) VALUES (100, 1, 'Admin'), "
                       "(101, 1, 'Admin'), (102, 1, 'Bob')"),
        QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyNumber, Amount, CrossRef) VALUES "
                       "(1, 'I', 10, 5, 100), (1, 'RF', 11, -7, 0), (1, 'R', 100, -5, 0), (1, 'I', 14, 8, 0), "
                       "(1, 'R', 101, -3, 14), (1, 'VR', 102, -2, 0), (7, 'I', 12, 4, 0), (5, 'I', 13, 6, 0)"),
        QStringLiteral("INSERT INTO JournalArchive (AccountNumber, Description, MyNumber, Amount, CrossRef) VALUES "
                       "(1, 'I', 15, 9, 103), (1, 'R', 103, -9, 0)"),
    };
    for (const QString& sql : rows)
        QVERIFY2(TestSql::exec(t.db(), sql), qPrintable(sql));

    const QStringList statements = upgradeList(t.db());
    {
        SqlTransaction transaction(t.db());
        for (const QString& sql : statements)
            QVERIFY2(TestSql::ddl(t.db(), sql), qPrintable(sql));
        QVERIFY(transaction.commit());
    }
    QCOMPARE(upgradeList(t.db()), QStringList());
    const QString read = QStringLiteral("SELECT AccountNumber, TRIM(Description), MyNumber, Waiter FROM %1 "
                                        "ORDER BY MyNumber");
    QCOMPARE(TestSql::rows(t.db(), read.arg(QStringLiteral("Journal"))),
             QStringList({QStringLiteral("1|I|10|Ann"), QStringLiteral("1|RF|11|Émile"), QStringLiteral("7|I|12|"),
                          QStringLiteral("5|I|13|Kim"), QStringLiteral("1|I|14|Zoë"), QStringLiteral("1|R|100|Ann"),
                          QStringLiteral("1|R|101|Zoë"), QStringLiteral("1|VR|102|Bob")}));
    QCOMPARE(TestSql::rows(t.db(), read.arg(QStringLiteral("JournalArchive"))),
             QStringList({QStringLiteral("1|I|15|ann"), QStringLiteral("1|R|103|ann")}));
    // A row written without a waiter takes the empty one.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount) "
                                                 "VALUES (9, 'I', 1)")));
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Waiter FROM Journal WHERE AccountNumber = 9")),
             QStringList{QString()});
    // Each waiter's balance is kept from the rows the upgrade found, and from those written since.
    QCOMPARE(TestSql::waiterBalanceDifferences(t.db()), QStringList());
    const QString kept = QStringLiteral("SELECT Counted FROM WaiterBalance WHERE AccountNumber = :a AND Waiter = :w");
    const auto keptOf = [&](int account, const QString& waiter) {
        return TestSql::rows(t.db(), kept, {{QStringLiteral("a"), account}, {QStringLiteral("w"), waiter}})
            .value(0)
            .toDouble();
    };
    QCOMPARE(keptOf(1, QStringLiteral("Zoë")), 5.0);
    QCOMPARE(keptOf(1, QStringLiteral("Émile")), -7.0);
    QCOMPARE(keptOf(7, QString()), 4.0);
    QCOMPARE(keptOf(9, QString()), 1.0);
}

// Receipts of a database from before counters were linked: a counter the till posted (the reference it
// writes, each figure of the receipt it names below zero, the same account) is linked to that receipt;
// a reference alike whose figures or account differ (a cashier's typing) is not.
void TestSchema::upgradeLinksTheCounters()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_DB(t, backend);
    for (const QString& sql : oldShapeList(t.family()))
        QVERIFY2(TestSql::ddl(t.db(), sql), qPrintable(sql));
    const QString insert = QStringLiteral(
        "INSERT INTO Receipt (MyNumber, AccountNumber, CashAmount, EFTAmount, Tendered, TipAmount, PayRef) VALUES ");
    QVERIFY(TestSql::exec(t.db(),
                          insert + QStringLiteral("(1, 4, 10, 40, 50, 2, ''), (2, 4, 53.5, 0, 53.5, 0, ''), "
                                                  "(3, 4, -10, -40, -50, -2, 'REFUSED CHARGE OF RECEIPT # 1'), "
                                                  "(4, 4, 0, -40, -40, 0, 'REFUSED CHARGE OF RECEIPT # 1'), "
                                                  "(5, 9, -10, -40, -50, -2, 'REFUSED CHARGE OF RECEIPT # 1'), "
                                                  "(6, 4, -53.5, 0, -53.5, 0, 'REFUSED CHARGE OF RECEIPT # 2')")));
    {
        SqlTransaction transaction(t.db());
        for (const QString& sql : upgradeList(t.db()))
            QVERIFY2(TestSql::ddl(t.db(), sql), qPrintable(sql));
        QVERIFY(transaction.commit());
    }
    QCOMPARE(upgradeList(t.db()), QStringList());
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT MyNumber, CounterOf FROM Receipt ORDER BY MyNumber")),
             QStringList({"1|0", "2|0", "3|1", "4|0", "5|0", "6|2"}));
}

// A database of the version before each waiter's balance was kept (its account balances kept, its
// journal with waiters): the upgrade makes the table, its triggers and the index of open bills, and
// fills the table from the journal; every later write keeps it. Names that differ only in case are
// two waiters. On MySQL the waiter's trigger runs before the account's, as on PostgreSQL by name.
// PostgreSQL finds an unquoted name in the first schema of the search path ("$user", public) that holds
// it. A schema named after the account, once made and while empty, hides none of the shop's tables in
// public: the check finds them, the upgrade makes what it adds beside them, and the kept balances are
// known as kept. A table of the shop's name made in that schema is the one the statements find, so it is
// the one read.
void TestSchema::searchPathDecidesWhereTheShopIs()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::PostgreSql, true);
    const QString account = QLatin1Char('"') + t.params().user + QLatin1Char('"');
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE WaiterBalance")));
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("CREATE SCHEMA %1 AUTHORIZATION %1").arg(account)));
    const auto lacks = [&] {
        Schema::Lacking lacking;
        QString error;
        if (!Schema::lacking(t.db(), &lacking, &error))
            return QStringList{error};
        return QStringList{lacking.tables.join(','), lacking.columns.join(','), lacking.keptTables.join(','),
                           lacking.unreadable.join(',')};
    };
    QCOMPARE(lacks(), (QStringList{QString(), QString(), QStringLiteral("WaiterBalance"), QString()}));

    const QStringList statements = upgradeList(t.db());
    {
        SqlTransaction transaction(t.db());
        for (const QString& sql : statements)
            QVERIFY2(TestSql::ddl(t.db(), sql), qPrintable(sql));
        QVERIFY(transaction.commit());
    }
    const QString schemaOf = QStringLiteral("SELECT n.nspname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                            "c.relnamespace WHERE c.relname = '%1'");
    QCOMPARE(TestSql::rows(t.db(), schemaOf.arg(QLatin1String("waiterbalance"))), QStringList{QStringLiteral("public")});
    QCOMPARE(lacks(), QStringList(4));
    QCOMPARE(upgradeList(t.db()), QStringList());
    QSqlQuery q(t.db());
    JournalBalance::forget(t.db().driver());
    QVERIFY(JournalBalance::remembered(q, JournalBalance::Table::Accounts));
    QVERIFY(JournalBalance::remembered(q, JournalBalance::Table::Waiters));

    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("CREATE TABLE %1.journal (AccountNumber INTEGER)").arg(account)));
    QVERIFY(lacks().at(1).contains(QLatin1String("Journal.Amount")));
    JournalBalance::forget(t.db().driver());
    QVERIFY(!JournalBalance::remembered(q, JournalBalance::Table::Accounts));
    JournalBalance::forget(t.db().driver());
}

void TestSchema::upgradeKeepsEachWaitersBalance()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_DB(t, backend);
    QString error;
    QVERIFY2(t.createSchema(&error), qPrintable(error));
    for (const Schema::BalanceTrigger& trigger : Schema::waiterBalanceTriggers(t.family()))
        QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TRIGGER %1%2")
                                         .arg(trigger.name, backend == Backend::PostgreSql ? QStringLiteral(" ON Journal")
                                                                                           : QString())));
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE WaiterBalance")));
    QVERIFY(TestSql::ddl(t.db(), backend == Backend::MariaDb ? QStringLiteral("DROP INDEX journal_waiter_open ON Journal")
                                                             : QStringLiteral("DROP INDEX journal_waiter_open")));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyNumber, Amount, "
                                                 "Waiter) VALUES (1, 'I', 10, 5, 'Zoë'), (1, 'R', 11, -3, 'Zoë'), "
                                                 "(1, 'I', 12, 4, 'MIA'), (1, 'I', 13, 2, 'Mia'), "
                                                 "(1, 'VR', 15, -2, 'Mia'), (8, 'I', 14, 7, '')")));

    const QStringList statements = upgradeList(t.db());
    QVERIFY2(statements.contains(Schema::waiterBalanceFillSql(t.family())), qPrintable(statements.join('\n')));
    {
        SqlTransaction transaction(t.db());
        for (const QString& sql : statements)
            QVERIFY2(TestSql::ddl(t.db(), sql), qPrintable(sql));
        QVERIFY(transaction.commit());
    }
    QCOMPARE(upgradeList(t.db()), QStringList());
    const auto keptOf = [&t](int account, const QString& waiter) {
        return TestSql::rows(t.db(),
                             QStringLiteral("SELECT Counted FROM WaiterBalance WHERE AccountNumber = :a AND Waiter = :w"),
                             {{QStringLiteral("a"), account}, {QStringLiteral("w"), waiter}})
            .value(0)
            .toDouble();
    };
    QCOMPARE(keptOf(1, QStringLiteral("Zoë")), 2.0);
    QCOMPARE(keptOf(1, QStringLiteral("Mia")), 2.0);
    QCOMPARE(keptOf(1, QStringLiteral("MIA")), 4.0);
    QCOMPARE(keptOf(8, QString()), 7.0);

    // A sale, a receipt voided, a row moved to another waiter, a row removed.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyNumber, Amount, "
                                                 "Waiter) VALUES (1, 'I', 16, 1.25, 'Mia')")));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Journal SET Description = 'VR' WHERE MyNumber = 11")));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Journal SET Waiter = 'Zoë' WHERE MyNumber = 12")));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("DELETE FROM Journal WHERE MyNumber = 14")));
    QCOMPARE(TestSql::waiterBalanceDifferences(t.db()), QStringList());
    QCOMPARE(keptOf(1, QStringLiteral("Zoë")), 9.0);
    QCOMPARE(keptOf(1, QStringLiteral("Mia")), 3.25);
    QCOMPARE(keptOf(1, QStringLiteral("MIA")), 0.0);
    QCOMPARE(keptOf(8, QString()), 0.0);

    if (backend == Backend::MariaDb) {
        QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT LOWER(TRIGGER_NAME) FROM information_schema.TRIGGERS "
                                                      "WHERE TRIGGER_SCHEMA = DATABASE() AND LOWER(EVENT_OBJECT_TABLE) "
                                                      "= 'journal' AND EVENT_MANIPULATION = 'INSERT' ORDER BY "
                                                      "ACTION_ORDER")),
                 QStringList({QLatin1String(JournalBalance::kWaiterInsertTrigger),
                              QLatin1String(JournalBalance::kInsertTrigger)}));
    }
}

// The kept balance adds every row as SUM over Journal does: many half-cent rows do not each count a
// whole cent (SQLite keeps them as they are written; the servers store them to the cent). A SQLite
// database whose trigger an earlier set-up made gets it made again, and its balances with it.
void TestSchema::keptBalanceIsTheJournalSum()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_DB(t, backend);
    QString error;
    QVERIFY2(t.createSchema(&error), qPrintable(error));
    const auto agree = [&t]() {
        const QStringList kept = TestSql::rows(t.db(), QStringLiteral("SELECT Counted FROM JournalBalance WHERE AccountNumber = 3"));
        const QStringList summed = TestSql::rows(
            t.db(), QStringLiteral("SELECT SUM(%1) FROM Journal WHERE AccountNumber = 3").arg(JournalBalance::countedSql()));
        return kept.size() == 1 && summed.size() == 1 && std::abs(kept.first().toDouble() - summed.first().toDouble()) < 1e-6
                   ? QString()
                   : QStringLiteral("kept %1, Journal %2").arg(kept.join(QLatin1Char(',')), summed.join(QLatin1Char(',')));
    };
    if (backend == Backend::Sqlite) {
        const QString insert = QLatin1String(JournalBalance::kInsertTrigger);
        QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TRIGGER %1").arg(insert)));
        QVERIFY(TestSql::ddl(t.db(), QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON Journal FOR EACH ROW BEGIN "
                                                    "UPDATE JournalBalance SET Counted = ROUND(Counted, 2); END")
                                         .arg(insert)));
        const QStringList statements = upgradeList(t.db());
        QCOMPARE(statements.value(0), QStringLiteral("DROP TRIGGER %1").arg(insert));
        {
            SqlTransaction transaction(t.db());
            for (const QString& sql : statements)
                QVERIFY2(TestSql::ddl(t.db(), sql), qPrintable(sql));
            QVERIFY(transaction.commit());
        }
        QCOMPARE(upgradeList(t.db()), QStringList());
    }
    QSqlQuery q(t.db());
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount, Rounding, MyNumber) "
                                     "VALUES (3, 'I', 0.005, 0, :n)")));
    for (int n = 1; n <= 200; ++n) {
        q.bindValue(QStringLiteral(":n"), n);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    QCOMPARE(agree(), QString());
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Journal SET Amount = 0.015 WHERE MyNumber <= 100")));
    QCOMPARE(agree(), QString());
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("DELETE FROM Journal WHERE MyNumber > 50")));
    QCOMPARE(agree(), QString());
}

// Typed or upper-cased text against what is stored, one rule: a case-blind column of the catalogue and
// exact columns (a person's name, initials) find the same twins on every database; a trailing blank
// still counts. The columns matched as they stand on MySQL are those the schema declares case-blind.
void TestSchema::typedTextMatchesAlike()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QStringList declared;
    for (const Schema::Table& table : Schema::tables())
        for (const Schema::Column& column : table.columns)
            if (column.flags & Schema::IgnoresCase)
                declared << QLatin1String(table.name) + QLatin1Char('.') + QLatin1String(column.name);
    QCOMPARE(declared, Sql::caseBlindColumns());

    const QStringList stored = {QStringLiteral("dd"), QStringLiteral("Dd"), QStringLiteral("DD "), QStringLiteral("de")};
    for (int i = 0; i < stored.size(); ++i) {
        // Codes are the catalogue's key: on MySQL, twins that differ only in case are one key.
        QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Inventory (Code, Description) VALUES (:c, :d)"),
                              {{QStringLiteral("c"), i == 1 ? stored.at(i) : QStringLiteral("c%1").arg(i)},
                               {QStringLiteral("d"), stored.at(i)}}));
        QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Personel (Name, SP, Code) VALUES (:n, :sp, :c)"),
                              {{QStringLiteral("n"), stored.at(i)},
                               {QStringLiteral("sp"), stored.at(i)},
                               {QStringLiteral("c"), QString::number(i)}}));
    }
    const QString code = QStringLiteral("SELECT Code FROM Inventory WHERE %1 = :typed")
                             .arg(Sql::caseBlind(t.family(), QStringLiteral("Inventory"), QStringLiteral("Code")));
    QCOMPARE(TestSql::rows(t.db(), code, {{QStringLiteral("typed"), Sql::caseBlindValue(QStringLiteral("dD"))}}),
             QStringList{QStringLiteral("Dd")});
    const QList<QPair<QString, QString>> columns = {{QStringLiteral("Inventory"), QStringLiteral("Description")},
                                                    {QStringLiteral("Personel"), QStringLiteral("Name")},
                                                    {QStringLiteral("Personel"), QStringLiteral("SP")}};
    for (const auto& [table, column] : columns) {
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :typed")
                                .arg(column, table, Sql::caseBlind(t.family(), table, column));
        QStringList found = TestSql::rows(t.db(), sql, {{QStringLiteral("typed"), Sql::caseBlindValue(QStringLiteral("dD"))}});
        found.sort();
        QVERIFY2(found == (QStringList{QStringLiteral("Dd"), QStringLiteral("dd")}), qPrintable(table + QLatin1Char('.') + column + QLatin1String(": ") + found.join(QLatin1Char(','))));
    }
}

KELVARIN_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
