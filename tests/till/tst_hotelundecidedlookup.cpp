#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/SqlDialect.h"
#include "core/SqlQuery.h"

#include "till/HotelUndecided.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// How a starting till finds the hotel charges its machine left undecided: which receipts, in which
// order, on each database; and that the lookups stay on the index or the key once SQLite holds
// statistics about the marks.
class TestHotelUndecidedLookup : public QObject
{
    Q_OBJECT

private slots:
    void marks_data() { TestDatabase::addBackendRows(); }
    void marks();
    void servedByIndex_data();
    void servedByIndex();
};

namespace {

// Adds receipts carrying `marks` (a null text is no mark), numbered 1, 2, ... in that order.
bool addReceipts(const QSqlDatabase& db, const QStringList& marks)
{
    Sql::Query insert(db);
    for (const QString& mark : marks) {
        if (!Sql::exec(insert, QStringLiteral("INSERT INTO Receipt (AccountNumber, HotelUndecided) VALUES (1, :mark)"),
                       {{QStringLiteral("mark"), mark}})) {
            qWarning() << insert.lastError().text();
            return false;
        }
    }
    return true;
}

// The receipts found for a machine, as "2,3,5"; "failed" when the database could not be asked.
QString found(const QSqlDatabase& db, const QString& machine, const QString& host)
{
    const std::optional<QList<int>> numbers = HotelUndecided::receipts(db, machine, host);
    if (!numbers)
        return QStringLiteral("failed");
    QStringList texts;
    for (const int number : *numbers)
        texts << QString::number(number);
    return texts.join(QLatin1Char(','));
}

} // namespace

void TestHotelUndecidedLookup::marks()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    // A machine without a name marks its receipts with its identity; an earlier version marked them
    // with the host name alone. Twins in case and a trailing blank are other machines' marks.
    QVERIFY(
        addReceipts(t.db(), {QString(), QStringLiteral("unknown 4f2a"), QStringLiteral("unknown"),
                             QStringLiteral("till2"), QStringLiteral("unknown 4f2a"), QStringLiteral("UNKNOWN"),
                             QStringLiteral("unknown "), QStringLiteral("unknown 4f2b"), QStringLiteral("unknown")}));
    QCOMPARE(found(t.db(), QStringLiteral("unknown 4f2a"), QStringLiteral("unknown")), QStringLiteral("2,3,5,9"));
    // A named machine's mark is its host name: each receipt once.
    QVERIFY(addReceipts(t.db(), {QStringLiteral("till2")}));
    QCOMPARE(found(t.db(), QStringLiteral("till2"), QStringLiteral("till2")), QStringLiteral("4,10"));
    QCOMPARE(found(t.db(), QStringLiteral("till9"), QStringLiteral("till9")), QString());

    // A database that cannot be asked gives nothing, not an empty list.
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE Receipt")));
    QCOMPARE(found(t.db(), QStringLiteral("till2"), QStringLiteral("till2")), QStringLiteral("failed"));
}

void TestHotelUndecidedLookup::servedByIndex_data()
{
    QTest::addColumn<int>("receipts");
    QTest::addColumn<QStringList>("marks");
    // The marks of the receipts, repeated over the table, as ANALYZE then finds them.
    QTest::newRow("no receipt marked") << 3000 << QStringList{QString()};
    QTest::newRow("a few marked") << 3000 << QStringList(499, QString()) + QStringList{QStringLiteral("till1")};
    QTest::newRow("many marked by two machines")
        << 3000 << QStringList{QString(), QStringLiteral("till1"), QStringLiteral("till2")};
}

void TestHotelUndecidedLookup::servedByIndex()
{
    QFETCH(int, receipts);
    QFETCH(QStringList, marks);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, false);
    QSqlDatabase db = t.db();
    QVERIFY(db.transaction());
    for (int i = 0; i < receipts; ++i)
        QVERIFY(addReceipts(db, {marks.at(i % marks.size())}));
    QVERIFY(db.commit());
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("ANALYZE")));
    // The statistics are there for the planner to weigh.
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_stat1 WHERE idx='receipt_hotelundecided'")),
             QStringList{QStringLiteral("1")});

    const struct {
        QString sql;
        QString servedBy;
    } statements[] = {
        {HotelUndecided::receiptsSql(), QStringLiteral("INDEX receipt_hotelundecided")},
        {HotelUndecided::receiptSql(), QStringLiteral("INTEGER PRIMARY KEY")},
    };
    for (const auto& statement : statements) {
        QVERIFY(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql));
        q.bindValue(QStringLiteral(":machine"), QStringLiteral("till1"));
        q.bindValue(QStringLiteral(":host"), QStringLiteral("till1"));
        if (statement.sql.contains(QLatin1String(":receipt")))
            q.bindValue(QStringLiteral(":receipt"), 7);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QStringList plan;
        while (q.next())
            plan << q.value(3).toString();
        const QString text = plan.join(QLatin1Char('\n'));
        const QString shown = statement.sql + QLatin1Char('\n') + text;
        QVERIFY2(!text.contains(QLatin1String("SCAN")), qPrintable(shown));
        QVERIFY2(text.contains(statement.servedBy), qPrintable(shown));
    }
}

KELVARIN_TEST_MAIN(TestHotelUndecidedLookup)
#include "tst_hotelundecidedlookup.moc"
