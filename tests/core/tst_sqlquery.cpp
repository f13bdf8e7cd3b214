#include "TestDatabase.h"
#include "TestMain.h"

#include "core/DbConnection.h"
#include "core/SqlDialect.h"
#include "core/SqlQuery.h"
#include "core/SqlTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

// Statements prepared once per connection and kept: the same answers as statements prepared anew, on
// every database, with two queries running one text at once, across transactions and a reopened
// connection, and without a kept statement holding up another station.
class TestSqlQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void preparedOnceAndReused_data() { TestDatabase::addBackendRows(); }
    void preparedOnceAndReused();
    void sameTextTwiceAtOnce_data() { TestDatabase::addBackendRows(); }
    void sameTextTwiceAtOnce();
    void keptAcrossTransactionsAndReopen_data() { TestDatabase::addBackendRows(); }
    void keptAcrossTransactionsAndReopen();
    void keptStatementHoldsNoOtherStation_data() { TestDatabase::addBackendRows(); }
    void keptStatementHoldsNoOtherStation();
    void placeholderNamedTwiceRunsAgain_data() { TestDatabase::addBackendRows(); }
    void placeholderNamedTwiceRunsAgain();
};

namespace {

const QString kByAccount = QStringLiteral("SELECT Description FROM Journal WHERE AccountNumber=:account ORDER BY Description");

bool addRows(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    for (const auto& [account, text] : {std::pair{1, "I"}, {1, "R"}, {2, "IA"}, {2, "Q"}, {2, "VI"}}) {
        if (!Sql::exec(q, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount) VALUES (:a, :d, 1)"),
                       {{QStringLiteral("a"), account}, {QStringLiteral("d"), QString::fromLatin1(text)}}))
            return false;
    }
    return true;
}

QStringList read(Sql::Query& q, int account)
{
    if (!Sql::exec(q, kByAccount, {{QStringLiteral("account"), account}}))
        return {QStringLiteral("failed: ") + q.lastError().text()};
    QStringList out;
    while (q.next())
        out << Sql::code(q.value(0));
    return out;
}

// Prepared statements the server holds for this session, where it tells.
int serverPrepares(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    switch (DbConnection::family(db)) {
    case DbFamily::PostgreSql:
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")) && q.next() ? q.value(0).toInt() : -1;
    case DbFamily::MySql:
        return q.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_stmt_prepare'")) && q.next() ? q.value(1).toInt()
                                                                                                : -1;
    default:
        return 0;
    }
}

} // namespace

// One statement serves every run of its text on the connection, whatever query runs it; the rows are
// those of each run's values.
void TestSqlQuery::preparedOnceAndReused()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(addRows(t.db()));
    const QSqlResult* first = nullptr;
    const int preparesBefore = serverPrepares(t.db());
    for (int run = 0; run < 10; ++run) {
        Sql::Query q(t.db());
        QCOMPARE(read(q, run % 2 ? 2 : 1), run % 2 ? QStringList({"IA", "Q", "VI"}) : QStringList({"I", "R"}));
        if (!first)
            first = q.result();
        QCOMPARE(q.result(), first);
    }
    QCOMPARE(Sql::keptStatements(t.db()), 1);
    if (backend == Backend::MariaDb)
        QCOMPARE(serverPrepares(t.db()), preparesBefore + 1);
    if (backend == Backend::PostgreSql)
        QCOMPARE(serverPrepares(t.db()), 1);

    // A statement that cannot be prepared fails as before and is not kept.
    Sql::Query bad(t.db());
    QVERIFY(!Sql::exec(bad, QStringLiteral("SELECT NoSuchColumn FROM Journal WHERE AccountNumber=:a"),
                       {{QStringLiteral("a"), 1}}));
    QVERIFY(bad.lastError().isValid());
    QVERIFY(bad.exec(QStringLiteral("SELECT COUNT(*) FROM Journal")) && bad.next());
    QCOMPARE(bad.value(0).toInt(), 5);
    QCOMPARE(Sql::keptStatements(t.db()), 1);
}

// An outer query walks its rows while an inner one runs the same text for other values: each keeps
// its own rows.
void TestSqlQuery::sameTextTwiceAtOnce()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(addRows(t.db()));
    Sql::Query outer(t.db());
    QVERIFY(Sql::exec(outer, kByAccount, {{QStringLiteral("account"), 2}}));
    QStringList walked;
    while (outer.next()) {
        walked << Sql::code(outer.value(0));
        Sql::Query inner(t.db());
        QCOMPARE(read(inner, 1), QStringList({"I", "R"}));
    }
    QCOMPARE(walked, QStringList({"IA", "Q", "VI"}));
}

// A kept statement still runs after a rolled-back transaction, and after its connection was opened
// again (the statements of the old session are not used).
void TestSqlQuery::keptAcrossTransactionsAndReopen()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(addRows(t.db()));
    {
        Sql::Query q(t.db());
        QCOMPARE(read(q, 1), QStringList({"I", "R"}));
    }
    {
        SqlTransaction transaction(t.db());
        QVERIFY(transaction.isActive());
        Sql::Query q(t.db());
        QVERIFY(Sql::exec(q, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount) VALUES (1, 'RF', 1)")));
        QCOMPARE(read(q, 1), QStringList({"I", "R", "RF"}));
    }
    {
        Sql::Query q(t.db());
        QCOMPARE(read(q, 1), QStringList({"I", "R"}));
    }
    QSqlDatabase db = t.db();
    QString error;
    QVERIFY2(DbConnection::reopen(db, &error), qPrintable(error));
    QCOMPARE(Sql::keptStatements(db), 0);
    Sql::Query q(db);
    QCOMPARE(read(q, 2), QStringList({"IA", "Q", "VI"}));
}

// A query that read only the first of its rows and ended leaves its statement kept but finished: the
// connection then sees another station's new row, and another station can change the table.
void TestSqlQuery::keptStatementHoldsNoOtherStation()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(addRows(t.db()));
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("station2"), &error), qPrintable(error));
    const QSqlDatabase station2 = QSqlDatabase::database(QStringLiteral("station2"));
    {
        Sql::Query q(t.db());
        QVERIFY(Sql::exec(q, kByAccount, {{QStringLiteral("account"), 2}}));
        QVERIFY(q.next());
    }
    QCOMPARE(Sql::keptStatements(t.db()), 1);
    QSqlQuery other(station2);
    QVERIFY2(other.exec(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount) VALUES (2, 'R', 1)")),
             qPrintable(other.lastError().text()));
    QVERIFY2(other.exec(QStringLiteral("DELETE FROM Journal WHERE Description='Q'")), qPrintable(other.lastError().text()));
    Sql::Query q(t.db());
    QCOMPARE(read(q, 2), QStringList({"IA", "R", "VI"}));
    SqlTransaction write(t.db());
    QVERIFY2(write.isActive(), qPrintable(write.errorText()));
    QVERIFY(Sql::exec(q, QStringLiteral("UPDATE Journal SET Amount=2 WHERE AccountNumber=1")));
    QVERIFY(write.commit());
}

// A statement that names a placeholder twice (live rows with their archived ones) runs again and again
// with other values, from the cache, and a value its last run bound but this one does not is NULL.
void TestSqlQuery::placeholderNamedTwiceRunsAgain()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(addRows(t.db()));
    QSqlQuery archive(t.db());
    QVERIFY2(archive.exec(QStringLiteral("INSERT INTO JournalArchive (AccountNumber, Description, Amount) "
                                         "VALUES (1, 'RF', 1), (2, 'CR', 1)")),
             qPrintable(archive.lastError().text()));
    const QString both = QStringLiteral(
        "SELECT Description FROM Journal WHERE AccountNumber=:account AND Description<>COALESCE(:skip, '')"
        " UNION ALL SELECT Description FROM JournalArchive WHERE AccountNumber=:account ORDER BY 1");
    struct Run {
        int account;
        QVariant skip; // not bound when invalid
        QStringList rows;
    };
    const QList<Run> runs = {{1, QStringLiteral("I"), {"R", "RF"}},
                             {2, QVariant(), {"CR", "IA", "Q", "VI"}},
                             {1, QVariant(), {"I", "R", "RF"}},
                             {2, QStringLiteral("Q"), {"CR", "IA", "VI"}}};
    const QSqlResult* first = nullptr;
    for (const Run& run : runs) {
        Sql::Query q(t.db());
        Sql::Bindings values = {{QStringLiteral("account"), run.account}};
        if (run.skip.isValid())
            values.append({QStringLiteral("skip"), run.skip});
        QVERIFY2(Sql::exec(q, both, values), qPrintable(q.lastError().text()));
        QStringList rows;
        while (q.next())
            rows << Sql::code(q.value(0));
        QCOMPARE(rows, run.rows);
        if (!first)
            first = q.result();
        QCOMPARE(q.result(), first);
    }
    QCOMPARE(Sql::keptStatements(t.db()), 1);
}

KELVARIN_TEST_MAIN(TestSqlQuery)
#include "tst_sqlquery.moc"
