// A processed day-end whose database session ends under it (a dropped network, a restarted server, an
// administrator's KILL) at each of its steps, or whose step the database refuses: it ends with one box
// that says in words whether the day was counted, never a statement; the main window opens the
// connection again, and the next day-end counts what the first did not, each receipt once, and
// finishes the archive.
#include "ClosingFixture.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "closing/CashUpPosting.h"
#include "core/DbConnection.h"
#include "core/Platform.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"
#include "mainwindow/Sales.h"

#include <QDialog>
#include <QDomDocument>
#include <QScopeGuard>

using CashUpPosting::Step;
using TestSql::exec;
using TestSql::rows;

namespace {

const QString kTitle = QStringLiteral("Kelvarin - Cash Up");
const QString kLostBeforeLock = QStringLiteral(
    "The connection to the database was lost while the cash-up ran. Nothing was counted; run the cash-up again.");
const QString kLostHeld = QStringLiteral("The connection to the database was lost while the cash-up ran, and with it "
                                         "the hold on the day's receipts. Nothing was counted; run the cash-up again.");
const QString kLostCommitting = QStringLiteral(
    "The connection to the database was lost as the cash-up wrote that the day was counted, so whether the day was "
    "counted is not known. Run the cash-up again: it counts what was not counted, and nothing twice.");
const QString kLostCounted = QStringLiteral(
    "The connection to the database was lost while the cash-up archived the day. The day was counted; only the "
    "archive is left, and the next cash-up finishes it without counting anything again.");

// The window without the waiter keypad that a till reset would show.
class QuietSales : public Sales
{
public:
    using Sales::Sales;

protected:
    void guiWaiter() override {}
};

bool addJournal(const QSqlDatabase& db, int account, const char* code, double amount, int number)
{
    return exec(db,
                QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber, Status) "
                               "VALUES (:acc, :code, '2024-05-15', :amount, :n, '')"),
                {{QStringLiteral("acc"), account},
                 {QStringLiteral("code"), QString::fromLatin1(code)},
                 {QStringLiteral("amount"), Sql::money(amount)},
                 {QStringLiteral("n"), number}});
}

// The day: Ann (57) bought bread for 30.00 and paid cash, Cleo (58) cheese for 20.00 paid by card;
// Ben (60) owes 10.00 for tea. Ann and Cleo are settled, and their rows move to the archive.
bool fixtureDay(const QSqlDatabase& db)
{
    using ClosingFixture::addClient;
    using ClosingFixture::addInvoice;
    using ClosingFixture::addLine;
    using ClosingFixture::addReceipt;
    const QString day = QStringLiteral("2024-05-15");
    return addClient(db, 57, QStringLiteral("Ann Ørsted")) && addClient(db, 60, QStringLiteral("Ben Owes")) &&
           addClient(db, 58, QStringLiteral("Cleo")) && addInvoice(db, 101, 57, day) &&
           addLine(db, {"InvoiceItem", 101, "2024-05-15", "Bakery", "Bread", 30.00, 12.00, "N", "N"}) &&
           addJournal(db, 57, "I", 30.00, 101) &&
           addReceipt(db, 301, 57, QStringLiteral("2024-05-15 11:00:00"), {30.00, 0, 0, 0, 0, 0, 0}) &&
           addJournal(db, 57, "R", -30.00, 301) && addInvoice(db, 102, 58, day) &&
           addLine(db, {"InvoiceItem", 102, "2024-05-15", "Deli", "Cheese", 20.00, 8.00, "N", "N"}) &&
           addJournal(db, 58, "I", 20.00, 102) &&
           addReceipt(db, 302, 58, QStringLiteral("2024-05-15 12:00:00"), {0, 0, 20.00, 0, 0, 0, 0}) &&
           addJournal(db, 58, "R", -20.00, 302) && addInvoice(db, 106, 60, day) &&
           addLine(db, {"InvoiceItem", 106, "2024-05-15", "Deli", "Tea", 10.00, 3.00, "N", "N"}) &&
           addJournal(db, 60, "I", 10.00, 106);
}

// The tender summary of the whole day.
QStringList wholeDay()
{
    return {"Cash 30.00", "Credit Card 20.00", "all 50.00"};
}

// Where the rows stand: Journal live and archived, sale lines live and archived.
QString standing(const QSqlDatabase& db)
{
    QStringList counts;
    for (const char* table : {"Journal", "JournalArchive", "InvoiceItem", "InvoiceItemArchive"})
        counts << QString::number(TestSql::count(db, QLatin1String(table)));
    return counts.join(QLatin1Char('|'));
}

// The tender summary's items and total that are not nil, as "type total", from a "cashup4" document.
QStringList tenders(const QString& summary)
{
    QDomDocument dom;
    dom.setContent(summary);
    QStringList out;
    for (QDomElement e = dom.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("head") || e.attribute(QStringLiteral("total")) == QLatin1String("0.00"))
            continue;
        const QString type = e.tagName() == QLatin1String("tail") ? QStringLiteral("all") : e.attribute(QStringLiteral("type"));
        out << type + QLatin1Char(' ') + e.attribute(QStringLiteral("total"));
    }
    return out;
}

// A processed day-end that runs to its end, each document closed: the tenders its summary counted.
QStringList nextDayEnd()
{
    QStringList counted;
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Information, kTitle).press(QStringLiteral("&Print/Process"));
    for (int i = 1; i <= 5; ++i)
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [&counted, i](QDialog*) {
            if (i == 4)
                counted = tenders(utils->docPrint->document.toString());
            return int(QDialog::Rejected);
        });
    utils->cashUp();
    if (prompts.pending() != 0)
        counted << QStringLiteral("(a document or box did not come)");
    return counted;
}

} // namespace

class TestDayEndSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void sessionEndsAtEachStep_data();
    void sessionEndsAtEachStep();
    void refusedStepSaysWhy_data() { TestDatabase::addBackendRows(); }
    void refusedStepSaysWhy();

private:
    std::function<QDateTime()> m_clock;
};

void TestDayEndSession::init()
{
    m_clock = ClosingFixture::begin(QDateTime(QDate(2024, 5, 15), QTime(18, 30, 0)));
}

void TestDayEndSession::cleanup()
{
    CashUpPosting::setAtStep({});
    ClosingFixture::end(m_clock);
    QVERIFY(Teardown::noWaitCursorLeft());
}

// Each row: where the session ends ("mode": while the mode box is up, before the run takes its lock;
// "document N": while document N is on screen, and "document N reopened" with the connection opened
// again meanwhile; otherwise the run's step), the documents the run showed, its box (none: it ran to
// its end), the tender summary it showed, and where the rows stand after it (Journal, JournalArchive,
// InvoiceItem, InvoiceItemArchive).
void TestDayEndSession::sessionEndsAtEachStep_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("counted");
    QTest::addColumn<QString>("rowsAfter");
    const QStringList day = wholeDay();
    const struct {
        const char* name;
        const char* where;
        int shown;
        QString box;
        QStringList counted;
        const char* rowsAfter;
    } cases[] = {
        {"before the lock", "mode", 0, kLostBeforeLock, {}, "5|0|3|0"},
        {"before the hold", "hold", 0, kLostHeld, {}, "5|0|3|0"},
        {"on the first document", "document 1", 1, kLostHeld, {}, "5|0|3|0"},
        {"on the third document", "document 3", 3, kLostHeld, {}, "5|0|3|0"},
        {"on the third document, reopened", "document 3 reopened", 3, kLostHeld, {}, "5|0|3|0"},
        {"during the marks", "marks", 3, kLostHeld, {}, "5|0|3|0"},
        {"as the marks are committed", "commit", 3, kLostCommitting, {}, "5|0|3|0"},
        {"during the archive of the sale lines", "salelines", 4, kLostCounted, day, "5|0|3|0"},
        {"during the archive of the accounts", "accounts", 4, kLostCounted, day, "5|0|0|3"},
        {"while the lines are marked counted", "linescounted", 5, kLostCounted, day, "1|4|0|3"},
    };
    for (Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        for (const auto& c : cases) {
            const QString name = TestDatabase::backendName(b) + QLatin1Char(' ') + QLatin1String(c.name);
            if (b == Backend::PostgreSql && QLatin1String(c.where) == QLatin1String("commit")) {
                // The PostgreSQL driver closes the connection once a statement finds its session ended
                // (the test's own check that it did): no commit is sent, and nothing was counted.
                QTest::newRow(qPrintable(name)) << b << QString::fromLatin1(c.where) << c.shown << kLostHeld
                                                << c.counted << QString::fromLatin1(c.rowsAfter);
                continue;
            }
            if (b == Backend::PostgreSql && QLatin1String(c.where) == QLatin1String("mode")) {
                // The PostgreSQL driver closes a connection whose session has ended, and the next use
                // opens it again: the run takes its lock on the new session and runs to its end.
                QTest::newRow(qPrintable(name)) << b << QString::fromLatin1(c.where) << 5 << QString() << day
                                                << QStringLiteral("1|4|0|3");
                continue;
            }
            QTest::newRow(qPrintable(name)) << b << QString::fromLatin1(c.where) << c.shown << c.box << c.counted
                                            << QString::fromLatin1(c.rowsAfter);
        }
    }
}

void TestDayEndSession::sessionEndsAtEachStep()
{
    QFETCH(Backend, backend);
    QFETCH(QString, where);
    QFETCH(int, shown);
    QFETCH(QString, box);
    QFETCH(QStringList, counted);
    QFETCH(QString, rowsAfter);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(t.openAnother(QStringLiteral("admin")));
    const QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("admin"));
    QVERIFY(fixtureDay(t.db()));
    QVERIFY(ClosingFixture::loadServices());
    // The window's timer checks that the user's session is this station's.
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Login (Name, Host) VALUES (:name, :host)"),
                 {{QStringLiteral("name"), utils->user}, {QStringLiteral("host"), utils->host}}));
    QList<int> exits;
    const auto exitHandler = Platform::setExitHandler([&exits](int code) { exits << code; });
    const auto restoreExit = qScopeGuard([&exitHandler] { Platform::setExitHandler(exitHandler); });
    QuietSales window(nullptr, "sales");

    bool ended = false;
    const auto endSession = [&] {
        QVERIFY(!ended);
        ended = true;
        QVERIFY(TestSql::endSession(utils->db(), admin));
        QVERIFY(!DbConnection::answers(utils->db()));
    };
    // What the window's timer does once the database no longer answers: it opens the connection again.
    const auto reconnect = [&] {
        window.rightsTicks = 100;
        for (int tick = 0; tick < 3 && !DbConnection::answers(utils->db()); ++tick)
            window.checkGuiPerms();
        QVERIFY(DbConnection::answers(utils->db()));
    };
    const QHash<QString, Step> steps = {{QStringLiteral("hold"), Step::Hold},
                                        {QStringLiteral("marks"), Step::Marks},
                                        {QStringLiteral("commit"), Step::MarksCommit},
                                        {QStringLiteral("salelines"), Step::SaleLines},
                                        {QStringLiteral("accounts"), Step::Accounts},
                                        {QStringLiteral("linescounted"), Step::LinesCounted}};
    if (steps.contains(where)) {
        const Step step = steps.value(where);
        CashUpPosting::setAtStep([&, step](Step reached) {
            if (reached == step && !ended)
                endSession();
        });
    }

    QStringList summary;
    {
        ScriptedPrompts prompts;
        auto& mode = prompts.expect(Prompt::Kind::Information, kTitle).press(QStringLiteral("&Print/Process"));
        if (where == QLatin1String("mode"))
            mode.then(endSession);
        const int onScreen = where.startsWith(QLatin1String("document ")) ? where.section(QLatin1Char(' '), 1, 1).toInt()
                                                                         : 0;
        for (int i = 1; i <= shown; ++i)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), [&, i](QDialog*) {
                if (i == 4)
                    summary = tenders(utils->docPrint->document.toString());
                if (i == onScreen) {
                    endSession();
                    if (where.endsWith(QLatin1String("reopened")))
                        reconnect();
                }
                return int(QDialog::Rejected);
            });
        if (!box.isEmpty())
            prompts.expect(Prompt::Kind::Warning, kTitle, box);
        utils->cashUp();
        QCOMPARE(prompts.pending(), 0);
    }
    QVERIFY(ended);
    CashUpPosting::setAtStep({});
    QCOMPARE(summary, counted);

    reconnect();
    QCOMPARE(exits, QList<int>());
    QCOMPARE(standing(utils->db()), rowsAfter);
    // Counted means marked: all of the day's rows, or none.
    QCOMPARE(rows(utils->db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Status='P'")).value(0).toInt() +
                 rows(utils->db(), QStringLiteral("SELECT COUNT(*) FROM JournalArchive")).value(0).toInt(),
             counted.isEmpty() ? 0 : 5);

    // The next day-end counts what the first did not, and finishes its archive.
    const QStringList next = nextDayEnd();
    QCOMPARE(next, counted.isEmpty() ? wholeDay() : QStringList());
    QCOMPARE(standing(utils->db()), QStringLiteral("1|4|0|3"));
    QCOMPARE(rows(utils->db(), QStringLiteral("SELECT AccountNumber, Description, MyNumber, Status FROM Journal")),
             QStringList{"60|I|106|P"});
    QCOMPARE(rows(utils->db(), QStringLiteral("SELECT AccountNumber, Description, MyNumber, Status FROM JournalArchive "
                                              "ORDER BY MyNumber")),
             QStringList({"57|I|101|P", "58|I|102|P", "57|R|301|P", "58|R|302|P"}));
    QCOMPARE(rows(utils->db(), QStringLiteral("SELECT InvoiceNumber FROM InvoiceItemArchive ORDER BY InvoiceNumber")),
             QStringList({"101", "102", "106"}));
}

// A step the database refuses before the marks (a table gone while the first document is on screen):
// the run gives its receipts back and says in words that nothing was counted, with the server's reason
// and without the statement; the next day-end counts the whole day.
void TestDayEndSession::refusedStepSaysWhy()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(t.openAnother(QStringLiteral("admin")));
    const QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("admin"));
    QVERIFY(fixtureDay(t.db()));
    QVERIFY(ClosingFixture::loadServices());
    QString said;
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, kTitle).press(QStringLiteral("&Print/Process"));
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [&admin](QDialog*) {
            [&admin] {
                QVERIFY(TestSql::ddl(admin, QStringLiteral("ALTER TABLE InvoiceItem RENAME TO InvoiceItemAway")));
            }();
            return int(QDialog::Rejected);
        });
        prompts.expect(Prompt::Kind::Warning, kTitle)
            .textContains(QStringLiteral("The database refused a step of the cash-up. Nothing was counted; run the "
                                         "cash-up again.\n\n"));
        utils->cashUp();
        QCOMPARE(prompts.pending(), 0);
        said = prompts.seen().last().text;
    }
    QVERIFY2(said.contains(QLatin1String("invoiceitem"), Qt::CaseInsensitive), qPrintable(said));
    QVERIFY2(!said.contains(QLatin1String("SELECT"), Qt::CaseInsensitive), qPrintable(said));
    QVERIFY(TestSql::ddl(admin, QStringLiteral("ALTER TABLE InvoiceItemAway RENAME TO InvoiceItem")));
    QCOMPARE(rows(utils->db(), QStringLiteral("SELECT Status, COUNT(*) FROM Journal GROUP BY Status")),
             QStringList{"|5"});

    const QStringList next = nextDayEnd();
    QCOMPARE(next, wholeDay());
    QCOMPARE(standing(utils->db()), QStringLiteral("1|4|0|3"));
}

KELVARIN_TEST_MAIN(TestDayEndSession)
#include "tst_dayendsession.moc"
