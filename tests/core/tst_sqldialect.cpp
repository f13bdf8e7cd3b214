/*
 * Runs the Sql helpers from core/SqlDialect.h against each backend and checks what they leave in
 * the database. Each data-driven slot fetches its Backend, opens a fresh database through a
 * KELVARIN macro, calls a helper, then checks the rows with plain SQL, mostly through the local
 * count function. postgresUpsertSpelling and fixedDecimals need no connection: they compare the
 * generated strings directly.
 */
#include "TestDatabase.h"
#include "TestMain.h"

#include "core/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>

// What the three databases spell differently, run against each of them.
class TestSqlDialect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each _data slot adds one row per backend, so the test after it runs once against each
    // database and QFETCH reads the backend back.
    void upsertReplacesByKey_data() { TestDatabase::addBackendRows(); }
    void upsertReplacesByKey();
    void upsertWithoutKeyInserts_data() { TestDatabase::addBackendRows(); }
    void upsertWithoutKeyInserts();
    void postgresUpsertSpelling();
    void badNamesAreRefused_data() { TestDatabase::addBackendRows(); }
    void badNamesAreRefused();
    void deleteOneRowLeavesItsTwin_data() { TestDatabase::addBackendRows(); }
    void deleteOneRowLeavesItsTwin();
    void newRowKeysBelongToTheirStation_data() { TestDatabase::addBackendRows(); }
    void newRowKeysBelongToTheirStation();
    void dateRangeCoversWholeDays_data() { TestDatabase::addBackendRows(); }
    void dateRangeCoversWholeDays();
    void tableIsTheOneTheServerMeans_data() { TestDatabase::addBackendRows(); }
    void tableIsTheOneTheServerMeans();
    void fixedDecimals_data();
    void fixedDecimals();
};

// Returns the first column of the first row, or -1 when the statement fails or yields no row, so a
// broken query cannot pass as an empty table.
static int count(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

void TestSqlDialect::upsertReplacesByKey()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QSqlQuery q(t.db());
    const QStringList key = {QStringLiteral("Code")};
    QVERIFY2(Sql::upsert(q, QStringLiteral("Inventory"),
                         {{QStringLiteral("Code"), QStringLiteral("6001")},
                          {QStringLiteral("Description"), QStringLiteral("Coffee")},
                          {QStringLiteral("Price"), 12.5}},
                         key),
             qPrintable(q.lastError().text()));
    // Same Code as the first call, so with the key the row is replaced rather than added; the
    // checks expect one row carrying the second Description and Price.
    QVERIFY2(Sql::upsert(q, QStringLiteral("Inventory"),
                         {{QStringLiteral("Code"), QStringLiteral("6001")},
                          {QStringLiteral("Description"), QStringLiteral("Filter coffee")},
                          {QStringLiteral("Price"), 14.0}},
                         key),
             qPrintable(q.lastError().text()));
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Inventory")), 1);
    QVERIFY(q.exec(QStringLiteral("SELECT Description, Price FROM Inventory")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Filter coffee"));
    QCOMPARE(q.value(1).toDouble(), 14.0);
}

// A table without a key takes the row as a new one, as REPLACE INTO does there.
void TestSqlDialect::upsertWithoutKeyInserts()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QSqlQuery q(t.db());
    // An empty key list makes two identical rows; a count of 2 shows that neither replaced the
    // other.
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(Sql::upsert(q, QStringLiteral("Voids"),
                             {{QStringLiteral("Reason"), QStringLiteral("Wrong item")}, {QStringLiteral("Number"), 12}},
                             {}),
                 qPrintable(q.lastError().text()));
    }
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Voids")), 2);
}

void TestSqlDialect::postgresUpsertSpelling()
{
    // Code is the conflict target and is left out of SET; every other column is taken from
    // EXCLUDED, in the order given.
    QCOMPARE(Sql::upsertSql(DbFamily::PostgreSql, QStringLiteral("Images"),
                            {QStringLiteral("Code"), QStringLiteral("Label"), QStringLiteral("Image")},
                            {QStringLiteral("Code")}),
             QStringLiteral("INSERT INTO Images (Code,Label,Image) VALUES (:Code,:Label,:Image) ON CONFLICT (Code) "
                            "DO UPDATE SET Label = EXCLUDED.Label, Image = EXCLUDED.Image"));
    // With only the key column there is nothing to update, and the MySQL spelling is a plain
    // REPLACE INTO.
    QCOMPARE(Sql::upsertSql(DbFamily::MySql, QStringLiteral("Images"), {QStringLiteral("Code")}, {QStringLiteral("Code")}),
             QStringLiteral("REPLACE INTO Images (Code) VALUES (:Code)"));
}

// Names cannot be bound; one that is not a plain identifier never reaches the database as SQL.
void TestSqlDialect::badNamesAreRefused()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    // One warning is expected per refused call below: bad table, bad column, bad delete table, bad
    // key column. A call that does not warn leaves an expectation unmet and fails the test.
    for (int i = 0; i < 4; ++i)
        QTest::ignoreMessage(QtWarningMsg, "SQL helper refused a name that is not a plain identifier");
    QSqlQuery q(t.db());
    QVERIFY(!Sql::upsert(q, QStringLiteral("Login (Name) VALUES ('x'); DROP TABLE Inventory; --"),
                         {{QStringLiteral("Name"), QStringLiteral("x")}}, {}));
    // The refusal still sets an error on q, so callers can report it as they would a database
    // error.
    QVERIFY(q.lastError().isValid());
    QVERIFY(!Sql::upsert(q, QStringLiteral("Login"), {{QStringLiteral("Name) VALUES ('x')--"), QStringLiteral("x")}}, {}));
    QVERIFY(!Sql::deleteOneRow(q, QStringLiteral("Login; DELETE FROM Clients"), QStringLiteral("Name = :n"),
                               {{QStringLiteral("n"), QStringLiteral("x")}}));
    // The INSERT text itself is valid; only the key column is bad, so an empty Clients table shows
    // the insert was never run.
    qint64 key = 0;
    QVERIFY(!Sql::insertReturningKey(q, QStringLiteral("INSERT INTO Clients (Name) VALUES ('x')"),
                                     QStringLiteral("AccountNumber; DROP TABLE Clients"), {}, &key));
    // Inventory still existing and Login and Clients still empty show that none of the injected
    // text ran.
    QVERIFY(Sql::hasTable(t.db(), QStringLiteral("Inventory")));
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Login")), 0);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Clients")), 0);
}

// Another party's table that differs from the shop's Inventory only in case: MariaDB as Debian ships
// it and PostgreSQL (for a quoted name) keep it apart, so it is not the shop's table and its columns are
// never read as the shop's; SQLite, which ignores case, has one table for both names.
void TestSqlDialect::tableIsTheOneTheServerMeans()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_DB(t, backend);
    QSqlQuery q(t.db());
    // The query has to succeed only on MariaDB; on the other backends a failure is allowed, and
    // apart is then decided by backend alone.
    QVERIFY(q.exec(QStringLiteral("SELECT @@lower_case_table_names")) || backend != Backend::MariaDb);
    const bool apart = backend == Backend::PostgreSql || (backend == Backend::MariaDb && q.next() && q.value(0).toInt() == 0);
    // PostgreSQL folds unquoted names to lower case, so the twin is quoted to keep its capital;
    // the other backends take the lower-case spelling.
    const QString twin = backend == Backend::PostgreSql ? QStringLiteral("\"Inventory\"") : QStringLiteral("inventory");
    QVERIFY2(q.exec(QStringLiteral("CREATE TABLE %1 (note VARCHAR(20))").arg(twin)), qPrintable(q.lastError().text()));
    // Where names are kept apart, hasTable must not count the twin as Inventory; on SQLite the
    // twin is the same table, so it must.
    QCOMPARE(Sql::hasTable(t.db(), QStringLiteral("Inventory")), !apart);
    if (!apart)
        return;
    QVERIFY2(q.exec(QStringLiteral("CREATE TABLE Inventory (Code VARCHAR(20))")), qPrintable(q.lastError().text()));
    QVERIFY(Sql::hasTable(t.db(), QStringLiteral("Inventory")));
    // One field named Code, not note, shows the record comes from the real table. toLower allows
    // for a server that reports the unquoted name folded, as PostgreSQL does.
    const QSqlRecord record = Sql::tableRecord(t.db(), QStringLiteral("Inventory"));
    QCOMPARE(record.count(), 1);
    QCOMPARE(record.fieldName(0).toLower(), QStringLiteral("code"));
}

void TestSqlDialect::deleteOneRowLeavesItsTwin()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QSqlQuery q(t.db());
    // Two identical rows for account 7 plus one for account 8: the delete must remove exactly one
    // of the pair and leave account 8 alone.
    for (int i = 0; i < 2; ++i)
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount) VALUES (7, 'R', -5)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount) VALUES (8, 'R', -5)")));
    QVERIFY2(Sql::deleteOneRow(q, QStringLiteral("Journal"), QStringLiteral("AccountNumber = :acc AND Description = :d"),
                               {{QStringLiteral("acc"), 7}, {QStringLiteral("d"), QStringLiteral("R")}}),
             qPrintable(q.lastError().text()));
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE AccountNumber = 7")), 1);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE AccountNumber = 8")), 1);
}

// Two stations insert in turn; each reads back the number of its own row, never the other's.
void TestSqlDialect::newRowKeysBelongToTheirStation()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QString error;
    // station2 is a second connection; it is fetched by name below for the second query.
    QVERIFY2(t.openAnother(QStringLiteral("station2"), &error), qPrintable(error));
    QSqlQuery one(t.db());
    QSqlQuery two(QSqlDatabase::database(QStringLiteral("station2")));
    const QString insert = QStringLiteral("INSERT INTO Invoice (AccountNumber, Status) VALUES (:acc, 'P')");

    qint64 first = 0, second = 0, third = 0;
    // Keys 1, 2 and 3 follow the order of the inserts across both connections. The third call,
    // made on connection one after station2 inserted, must get 3, its own row, and not 2.
    QVERIFY2(Sql::insertReturningKey(one, insert, QStringLiteral("MyNumber"), {{QStringLiteral("acc"), 1}}, &first),
             qPrintable(one.lastError().text()));
    QVERIFY2(Sql::insertReturningKey(two, insert, QStringLiteral("MyNumber"), {{QStringLiteral("acc"), 2}}, &second),
             qPrintable(two.lastError().text()));
    QVERIFY(Sql::insertReturningKey(one, insert, QStringLiteral("MyNumber"), {{QStringLiteral("acc"), 1}}, &third));
    QCOMPARE(first, qint64(1));
    QCOMPARE(second, qint64(2));
    QCOMPARE(third, qint64(3));

    QSqlQuery check(t.db());
    // The row with station2's key holds the account station2 bound, 2, so the key returned belongs
    // to that connection's row.
    QVERIFY(Sql::exec(check, QStringLiteral("SELECT AccountNumber FROM Invoice WHERE MyNumber = :n"),
                      {{QStringLiteral("n"), second}}));
    QVERIFY(check.next());
    QCOMPARE(check.value(0).toInt(), 2);

    // A failed insert reports failure rather than a number.
    qint64 none = -7;
    // none starts at -7; finding it unchanged shows the out-parameter is not written when the
    // insert fails.
    QVERIFY(!Sql::insertReturningKey(one, QStringLiteral("INSERT INTO NoSuchTable (A) VALUES (:a)"),
                                     QStringLiteral("MyNumber"), {{QStringLiteral("a"), 1}}, &none));
    QCOMPARE(none, qint64(-7));
}

// A month picked from date-only and date-and-time columns alike, with rows on its edges.
void TestSqlDialect::dateRangeCoversWholeDays()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QSqlQuery q(t.db());
    // The four stamps fall one second before, at the start of, at the end of, and just after
    // December 2026.
    const QStringList stamps = {QStringLiteral("2026-11-30 23:59:59"), QStringLiteral("2026-12-01 00:00:00"),
                                QStringLiteral("2026-12-31 23:59:59"), QStringLiteral("2027-01-01 00:00:00")};
    for (const QString& stamp : stamps) {
        QVERIFY(Sql::exec(q, QStringLiteral("INSERT INTO Actions (MyDate, Action) VALUES (:d, 'x')"),
                          {{QStringLiteral("d"), stamp}}));
        // Journal gets only the date part (left(10), e.g. "2026-11-30"), so both column kinds hold
        // rows on the same four days.
        QVERIFY(Sql::exec(q, QStringLiteral("INSERT INTO Journal (AccountNumber, MyDate, Amount) VALUES (1, :d, 1)"),
                          {{QStringLiteral("d"), stamp.left(10)}}));
    }
    for (const QString& table : {QStringLiteral("Actions"), QStringLiteral("Journal")}) {
        // The fragment is built before prepare, and its bounds are bound after it. From 2026-12-01
        // to 2027-01-01, a count of 2 means the range takes Dec 1 00:00:00 and Dec 31 23:59:59 but
        // neither Nov 30 nor Jan 1 00:00:00, so the end day is excluded for both column kinds.
        QVERIFY(q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, Sql::dateRange(QStringLiteral("MyDate")))));
        Sql::bindDateRange(q, QDate(2026, 12, 1), QDate(2027, 1, 1));
        QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
        QCOMPARE(q.value(0).toInt(), 2);
    }
}

// money gives two decimals and quantity gives three. -0.001 rounds to zero cents, and the money
// result carries no minus sign, while quantity keeps "-0.001". -0.0001 rounds to zero in both,
// with no sign.
void TestSqlDialect::fixedDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("quantity");
    // Large values come out with no group separators, e.g. 12345.67 gives "12345.67" and
    // "12345.670".
    QTest::newRow("cents above ten thousand") << 12345.67 << "12345.67" << "12345.670";
    QTest::newRow("a million") << 1000000.5 << "1000000.50" << "1000000.500";
    QTest::newRow("negative") << -12.5 << "-12.50" << "-12.500";
    QTest::newRow("negative zero") << -0.001 << "0.00" << "-0.001";
    QTest::newRow("tiny negative") << -0.0001 << "0.00" << "0.000";
    QTest::newRow("zero") << 0.0 << "0.00" << "0.000";
}

void TestSqlDialect::fixedDecimals()
{
    QFETCH(double, value);
    QFETCH(QString, money);
    QFETCH(QString, quantity);
    // Both helpers take the same double, so each row checks one value rounded to two places and to
    // three.
    QCOMPARE(Sql::money(value), money);
    QCOMPARE(Sql::quantity(value), quantity);
}

KELVARIN_TEST_MAIN(TestSqlDialect)
#include "tst_sqldialect.moc"
