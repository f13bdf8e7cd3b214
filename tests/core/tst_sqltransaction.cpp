#include "TestDatabase.h"
#include "TestMain.h"

#include "core/SqlTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

// The transaction guard: all of an operation's rows or none, on every database, also when guards nest.
class TestSqlTransaction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uncommittedLeavesNothing_data() { TestDatabase::addBackendRows(); }
    void uncommittedLeavesNothing();
    void committedRowsStay_data() { TestDatabase::addBackendRows(); }
    void committedRowsStay();
    void failedInnerStepRollsBackTheWhole_data() { TestDatabase::addBackendRows(); }
    void failedInnerStepRollsBackTheWhole();
    void otherStationsSeeNothingUntilCommit_data() { TestDatabase::addBackendRows(); }
    void otherStationsSeeNothingUntilCommit();
    void beginOnAClosedConnectionSaysWhy_data() { TestDatabase::addBackendRows(); }
    void beginOnAClosedConnectionSaysWhy();
};

static int rows(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next())
        return -1;
    return q.value(0).toInt();
}

static bool postSale(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("INSERT INTO Invoice (AccountNumber, Status) VALUES (1, 'P')"))
        && q.exec(QStringLiteral("INSERT INTO InvoiceItem (InvoiceNumber, Quantity, Description) VALUES (1, 2, 'Tea')"))
        && q.exec(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount) VALUES (1, 'I', 30)"));
}

void TestSqlTransaction::uncommittedLeavesNothing()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    {
        SqlTransaction tx(t.db());
        QVERIFY2(tx.isActive(), qPrintable(tx.errorText()));
        QVERIFY(postSale(t.db()));
        QCOMPARE(rows(t.db(), QStringLiteral("Invoice")), 1);
    }
    QCOMPARE(rows(t.db(), QStringLiteral("Invoice")), 0);
    QCOMPARE(rows(t.db(), QStringLiteral("InvoiceItem")), 0);
    QCOMPARE(rows(t.db(), QStringLiteral("Journal")), 0);

    // An explicit rollback does the same, and a later commit() cannot undo it.
    SqlTransaction tx(t.db());
    QVERIFY(postSale(t.db()));
    tx.rollback();
    QVERIFY(!tx.commit());
    QCOMPARE(rows(t.db(), QStringLiteral("Journal")), 0);
}

void TestSqlTransaction::committedRowsStay()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    {
        SqlTransaction tx(t.db());
        QVERIFY(postSale(t.db()));
        QVERIFY2(tx.commit(), qPrintable(tx.errorText()));
    }
    QCOMPARE(rows(t.db(), QStringLiteral("Invoice")), 1);
    QCOMPARE(rows(t.db(), QStringLiteral("InvoiceItem")), 1);
    QCOMPARE(rows(t.db(), QStringLiteral("Journal")), 1);
}

// A service that runs inside another's transaction and fails dooms the whole operation.
void TestSqlTransaction::failedInnerStepRollsBackTheWhole()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    {
        SqlTransaction outer(t.db());
        QVERIFY(postSale(t.db()));
        {
            SqlTransaction inner(t.db());
            QVERIFY(inner.isActive());
            QSqlQuery q(t.db());
            QVERIFY(q.exec(QStringLiteral("INSERT INTO Receipt (AccountNumber, CashAmount) VALUES (1, 30)")));
            // inner ends without commit: a step failed
        }
        QVERIFY(!outer.commit());
    }
    QCOMPARE(rows(t.db(), QStringLiteral("Invoice")), 0);
    QCOMPARE(rows(t.db(), QStringLiteral("Receipt")), 0);

    // Both committed: the rows stay, and only the outer commit ends the transaction.
    {
        SqlTransaction outer(t.db());
        QVERIFY(postSale(t.db()));
        {
            SqlTransaction inner(t.db());
            QSqlQuery q(t.db());
            QVERIFY(q.exec(QStringLiteral("INSERT INTO Receipt (AccountNumber, CashAmount) VALUES (1, 30)")));
            QVERIFY(inner.commit());
        }
        QVERIFY2(outer.commit(), qPrintable(outer.errorText()));
    }
    QCOMPARE(rows(t.db(), QStringLiteral("Invoice")), 1);
    QCOMPARE(rows(t.db(), QStringLiteral("Receipt")), 1);
}

// Another station never reads a half-posted sale (on MySQL this needs transactional tables).
void TestSqlTransaction::otherStationsSeeNothingUntilCommit()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("station2"), &error), qPrintable(error));
    const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("station2"));
    {
        SqlTransaction tx(t.db());
        QVERIFY(postSale(t.db()));
        QCOMPARE(rows(other, QStringLiteral("Journal")), 0);
        QVERIFY(tx.commit());
    }
    QCOMPARE(rows(other, QStringLiteral("Journal")), 1);
}

// A connection closed under the program (a driver closes it when it finds its session gone) cannot
// begin a transaction, and the reason is given in words, not as an empty error.
void TestSqlTransaction::beginOnAClosedConnectionSaysWhy()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QSqlDatabase db = t.db();
    db.close();
    SqlTransaction tx(db);
    QVERIFY(!tx.isActive());
    QVERIFY2(!tx.errorText().trimmed().isEmpty(), "the begin failed without a reason");
    QVERIFY(tx.sqlError().type() != QSqlError::NoError);
    QVERIFY(!tx.commit());
}

KELVARIN_TEST_MAIN(TestSqlTransaction)
#include "tst_sqltransaction.moc"
