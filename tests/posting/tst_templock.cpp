#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"
#include "posting/TempTable.h"

#include <QApplication>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

// The scratch table `temp` and the lock between stations that rests on it, on each of the three
// databases: two stations share one database, one holds the table, the other waits for it.
class TestTempLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void copiesTheInvoiceLines_data();
    void copiesTheInvoiceLines();
    void waitsForAnotherStation_data() { TestDatabase::addBackendRows(); }
    void waitsForAnotherStation();
    void goesOnWhenTheHolderLetsGo_data() { TestDatabase::addBackendRows(); }
    void goesOnWhenTheHolderLetsGo();
    void tableIsDroppedOnEveryPath_data() { TestDatabase::addBackendRows(); }
    void tableIsDroppedOnEveryPath();
    void notTakenInsideATransaction_data() { TestDatabase::addBackendRows(); }
    void notTakenInsideATransaction();

private:
    std::function<void(int)> m_sleeper;
    int m_sleeps = 0;
};

namespace {

const QString kStation2 = QStringLiteral("station2");

const QString kQuestion = QStringLiteral("Kelvarin has been waiting quite a long time for\n"
                                         "a temporary system resource.\n\n"
                                         "Should I force its use or wait longer ?\n\n"
                                         "You should only use Force if you know\n"
                                         "there was an application crash and no\n"
                                         "other stations are busy !");

struct Line {
    int number;
    int invoice;
    QString category, department, code, unit;
    double quantity, price, discount;
    QString description, serial;
    int printed;
};

bool addLine(const QSqlDatabase& db, const QString& table, const Line& l)
{
    QSqlQuery q(db);
    return Sql::exec(
        q,
        QStringLiteral("INSERT INTO ") + table +
            QStringLiteral(" (MyNumber, MyDate, InvoiceNumber, Quantity, Category, Department, Code, "
                           "UnitOfMeasure, Price, Discount, Tax1, Tax2, SerialNo, Description, Returnable, "
                           "DTR, Printed) VALUES (:n, :date, :inv, :qty, :cat, :dept, :code, :uom, :price, "
                           ":disc, 'Y', 'N', :serial, :descr, 'Y', 30, :printed)"),
        {{QStringLiteral("n"), l.number},
         {QStringLiteral("date"), QStringLiteral("2026-03-14")},
         {QStringLiteral("inv"), l.invoice},
         {QStringLiteral("qty"), l.quantity},
         {QStringLiteral("cat"), l.category},
         {QStringLiteral("dept"), l.department},
         {QStringLiteral("code"), l.code},
         {QStringLiteral("uom"), l.unit},
         {QStringLiteral("price"), l.price},
         {QStringLiteral("disc"), l.discount},
         {QStringLiteral("serial"), l.serial},
         {QStringLiteral("descr"), l.description},
         {QStringLiteral("printed"), l.printed}});
}

// Invoice 7 has current lines 12 and 10 (inserted out of order) and archived lines 5 and 11; invoice 8
// has one line of each kind, which never shows up in invoice 7's table.
bool addFixture(const QSqlDatabase& db)
{
    const QString current = QStringLiteral("InvoiceItem");
    const QString archive = QStringLiteral("InvoiceItemArchive");
    return addLine(db, current, {12, 7, "Remarks", "", "", "", 1, 0, 0, "no onions", "", 0}) &&
           addLine(db, current, {10, 7, "Food", "Grill", "B100", "each", 2, 31.5, 10, "Burger", "SN-9", 1}) &&
           addLine(db, current, {13, 8, "Food", "Grill", "B100", "each", 1, 15.75, 0, "Other burger", "", 0}) &&
           addLine(db, archive, {11, 7, "Drinks", "Bar", "C7", "glass", 1.5, 4, 0, "Cola", "", 1}) &&
           addLine(db, archive, {5, 7, "Drinks", "Bar", "C8", "cup", 1, 2.5, 0, "Tea", "", 0}) &&
           addLine(db, archive, {6, 8, "Drinks", "Bar", "C8", "cup", 1, 2.5, 0, "Other tea", "", 0});
}

// The rows of `temp` in the order the table holds them.
QStringList tempRows(const QSqlDatabase& db)
{
    QStringList rows;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT MyNumber, InvoiceNumber, Quantity, Category, Department, Code, UnitOfMeasure, "
                               "Price, Discount, Tax1, Tax2, SerialNo, Description, Returnable, DTR, Printed, MyDate "
                               "FROM temp")))
        return {QStringLiteral("select failed")};
    while (q.next()) {
        QStringList f;
        f << q.value(0).toString() << q.value(1).toString() << Sql::quantity(q.value(2).toDouble());
        for (int i = 3; i <= 6; ++i)
            f << q.value(i).toString();
        f << Sql::money(q.value(7).toDouble()) << Sql::money(q.value(8).toDouble());
        f << Sql::code(q.value(9)) << Sql::code(q.value(10)) << q.value(11).toString() << q.value(12).toString()
          << Sql::code(q.value(13)) << q.value(14).toString() << q.value(15).toString();
        f << q.value(16).toDate().toString(Qt::ISODate);
        rows << f.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

void TestTempLock::init()
{
    settings = Settings::open();
    m_sleeps = 0;
    m_sleeper = Platform::setSleeper([this](int seconds) {
        QCOMPARE(seconds, 1);
        ++m_sleeps;
    });
}

void TestTempLock::cleanup()
{
    Platform::setSleeper(m_sleeper);
    // Every way out of the lock gives the wait cursor back.
    QVERIFY(!QApplication::overrideCursor());
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    settings->clear();
    delete settings;
    settings = nullptr;
}

void TestTempLock::copiesTheInvoiceLines_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("invoice");
    QTest::addColumn<bool>("alsoArchive");
    QTest::addColumn<QStringList>("expected");
    const QString burger =
        QStringLiteral("10|7|2.000|Food|Grill|B100|each|31.50|10.00|Y|N|SN-9|Burger|Y|30|1|2026-03-14");
    const QString remark = QStringLiteral("12|7|1.000|Remarks||||0.00|0.00|Y|N||no onions|Y|30|0|2026-03-14");
    const QString tea = QStringLiteral("5|7|1.000|Drinks|Bar|C8|cup|2.50|0.00|Y|N||Tea|Y|30|0|2026-03-14");
    const QString cola = QStringLiteral("11|7|1.500|Drinks|Bar|C7|glass|4.00|0.00|Y|N||Cola|Y|30|1|2026-03-14");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(b);
        QTest::addRow("%s current lines", qPrintable(name)) << b << 7 << false << QStringList{burger, remark};
        // The current lines first, then the archived ones, each in MyNumber order.
        QTest::addRow("%s with the archive", qPrintable(name))
            << b << 7 << true << QStringList{burger, remark, tea, cola};
        // An invoice without lines still gets the table (empty); its holder drops it all the same.
        QTest::addRow("%s no lines", qPrintable(name)) << b << 99 << true << QStringList{};
    }
}

void TestTempLock::copiesTheInvoiceLines()
{
    QFETCH(Backend, backend);
    QFETCH(int, invoice);
    QFETCH(bool, alsoArchive);
    QFETCH(QStringList, expected);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(addFixture(t.db()));
    Utility u;
    {
        TempInvoiceItems lines(u, invoice, alsoArchive);
        QVERIFY(lines.isReady());
        QCOMPARE(m_sleeps, 0);
        QCOMPARE(tempRows(t.db()), expected);
        // A date-and-time column on every database (PostgreSQL spells it TIMESTAMP).
        if (backend != Backend::Sqlite)
            QCOMPARE(Sql::tableRecord(t.db(), QStringLiteral("temp")).field(QStringLiteral("MyDate")).metaType().id(),
                     int(QMetaType::QDateTime));
        lines.drop();
        QVERIFY(!TestSql::readable(t.db(), QStringLiteral("temp")));
    }
    QVERIFY(!TestSql::readable(t.db(), QStringLiteral("temp")));
}

// Station 2 holds the table and never lets go. Station 1 waits: the question comes after sixteen
// one-second waits, "Wait" brings it back after fifteen more, "Force" takes the table over.
void TestTempLock::waitsForAnotherStation()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(addFixture(t.db()));
    QString error;
    QVERIFY2(t.openAnother(kStation2, &error), qPrintable(error));
    Utility station1;
    Utility station2;
    station2.connectionName = kStation2;

    auto held = std::make_unique<TempInvoiceItems>(station2, 8, false);
    QVERIFY(held->isReady());
    QCOMPARE(tempRows(t.db()).size(), 1);

    QList<int> sleepsAtQuestion;
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin"), kQuestion)
        .press(QStringLiteral("Wait"))
        .then([&] { sleepsAtQuestion << m_sleeps; });
    prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin"), kQuestion)
        .press(QStringLiteral("Force"))
        .then([&] { sleepsAtQuestion << m_sleeps; });
    {
        TempInvoiceItems mine(station1, 7, false);
        QVERIFY(mine.isReady());
        QCOMPARE(sleepsAtQuestion, (QList<int>{16, 31}));
        QCOMPARE(m_sleeps, 31);
        QCOMPARE(prompts.pending(), 0);
        const Prompt::Request& asked = prompts.seen().first();
        QCOMPARE(asked.buttons, (QStringList{QStringLiteral("Force"), QStringLiteral("Wait")}));
        QCOMPARE(asked.defaultButton, 0);
        QCOMPARE(asked.escapeButton, 1);
        // The forced table is gone; the one there now holds station 1's invoice.
        QCOMPARE(tempRows(t.db()).size(), 2);
        QVERIFY(tempRows(t.db()).first().startsWith(QStringLiteral("10|7|")));
    }
    QVERIFY(!TestSql::readable(t.db(), QStringLiteral("temp")));
}

// The holder drops the table during the third wait: the waiting station takes it without a question.
void TestTempLock::goesOnWhenTheHolderLetsGo()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(addFixture(t.db()));
    QString error;
    QVERIFY2(t.openAnother(kStation2, &error), qPrintable(error));
    Utility station1;
    Utility station2;
    station2.connectionName = kStation2;

    auto held = std::make_unique<TempInvoiceItems>(station2, 8, false);
    QVERIFY(held->isReady());
    Platform::setSleeper([&](int) {
        if (++m_sleeps == 3)
            held.reset();
    });
    TempInvoiceItems mine(station1, 7, true);
    QVERIFY(mine.isReady());
    QCOMPARE(m_sleeps, 3);
    QCOMPARE(tempRows(QSqlDatabase::database(kStation2)).size(), 4);
    // Station 2 no longer holds anything: nothing of its own is dropped twice, and the table stays
    // station 1's until it lets go.
    QVERIFY(TestSql::readable(t.db(), QStringLiteral("temp")));
    mine.drop();
    mine.drop();
    QVERIFY(!TestSql::readable(t.db(), QStringLiteral("temp")));
}

// A holder whose select fails, or a copy that fails, leaves no table behind, so no station is locked
// out.
void TestTempLock::tableIsDroppedOnEveryPath()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(addFixture(t.db()));
    Utility u;

    auto holderWithFailingSelect = [&]() -> bool {
        TempInvoiceItems lines(u, 7, false);
        if (!lines.isReady())
            return false;
        QSqlQuery q(u.db());
        if (!q.exec(QStringLiteral("SELECT NoSuchColumn FROM temp")))
            return false; // the early way out
        lines.drop();
        return true;
    };
    QVERIFY(!holderWithFailingSelect());
    QVERIFY(!TestSql::readable(t.db(), QStringLiteral("temp")));

    // The archive copy fails: the box shows the error, the table is dropped again.
    QSqlQuery drop(t.db());
    QVERIFY(drop.exec(QStringLiteral("DROP TABLE InvoiceItemArchive")));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("FROM InvoiceItemArchive WHERE"));
        TempInvoiceItems lines(u, 7, true);
        QVERIFY(!lines.isReady());
        QCOMPARE(prompts.pending(), 0);
        QVERIFY(!TestSql::readable(t.db(), QStringLiteral("temp")));
    }
    // Nothing left over: the next holder gets the table at once.
    TempInvoiceItems next(u, 7, false);
    QVERIFY(next.isReady());
    QCOMPARE(m_sleeps, 0);
}

// Asked for while a posting's transaction is open, the table is refused with a box: on MariaDB its
// CREATE would have committed the posting half-way, so that a rollback no longer took it back.
void TestTempLock::notTakenInsideATransaction()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(addFixture(t.db()));
    Utility u;
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Warning, QStringLiteral("Database error"));
    {
        SqlTransaction posting(u.db());
        QVERIFY(posting.isActive());
        QVERIFY(TestSql::exec(u.db(), QStringLiteral("UPDATE InvoiceItem SET Printed=7 WHERE InvoiceNumber=7")));
        QTest::ignoreMessage(QtCriticalMsg, "The scratch table was asked for inside a transaction");
        TempInvoiceItems lines(u, 7, false);
        QVERIFY(!lines.isReady());
        posting.rollback();
    }
    QCOMPARE(prompts.pending(), 0);
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM InvoiceItem WHERE Printed=7")),
             QStringList{QStringLiteral("0")});
    QVERIFY(!TestSql::readable(t.db(), QStringLiteral("temp")));
    QCOMPARE(m_sleeps, 0);
}

KELVARIN_TEST_MAIN(TestTempLock)
#include "tst_templock.moc"
