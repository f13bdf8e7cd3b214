// The waiter cash-up on each of the three databases: the four documents of a fixture day (golden
// files), its questions answered each way, the command run from the main window's menu; and the
// choice dialog it picks the waiter with.
#include "ClosingFixture.h"
#include "Golden.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "closing/ComboDialog.h"
#include "closing/WaiterDocuments.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"
#include "mainwindow/Sales.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

using namespace ClosingFixture;
using TestSql::exec;
using TestSql::rows;

namespace {

const QString kDataDir = QStringLiteral(KELVARIN_TEST_DATA);
const QDate kDay(2024, 5, 15);

// 2024-05-15, waiters Ann and O'Neil:
// - Ann's invoice 501 (100.00, O'Brien) paid by her receipt 601: cash 100.00, tip 10.00.
// - Ann's invoice 502 (40.00, the cash account; journal archived) paid by O'Neil's receipt 602:
//   card 40.00, no cash, tip 4.00.
// - Ann's invoice 503 (25.00, Table 1) not paid; her bill 504 pending.
// - O'Neil's invoice 505 (60.00, Tiny) paid by Ann's receipt 603: cheque 65.00, cash -5.00 (change
//   given), tip 5.00.
// - Ann's receipt 606 on account (EFT 20.00, no cash, tip 2.00; journal archived).
// - Ann's invoice 507 of the day before does not count.
// Personel has no rows: the cash-up never depended on them.
bool fixtureDay(const QSqlDatabase& db)
{
    const QString day = QStringLiteral("2024-05-15");
    const QString ann = QStringLiteral("Ann");
    const QString oneil = QStringLiteral("O'Neil");
    return exec(db, QStringLiteral("DELETE FROM Personel")) && addClient(db, 57, QStringLiteral("O'Brien & <Sons>")) &&
           addClient(db, 59, QStringLiteral("Tiny")) &&
           addInvoice(db, 501, 57, day, ann) && addJournal(db, "Journal", 57, "I", 100.00, 501, "2024-05-15", 601) &&
           addReceipt(db, 601, 57, day + QStringLiteral(" 12:00:00"), {100.00, 0, 0, 0, 0, 0, 10.00}, ann) &&
           addJournal(db, "Journal", 57, "R", -100.00, 601, "2024-05-15") &&
           addInvoice(db, 502, 1, day, ann) &&
           addJournal(db, "JournalArchive", 1, "I", 40.00, 502, "2024-05-15", 602) &&
           addReceipt(db, 602, 1, day + QStringLiteral(" 12:30:00"), {0, 0, 40.00, 0, 0, 0, 4.00}, oneil) &&
           addJournal(db, "JournalArchive", 1, "R", -40.00, 602, "2024-05-15") &&
           addInvoice(db, 503, 2, day, ann) && addJournal(db, "Journal", 2, "I", 25.00, 503, "2024-05-15") &&
           addInvoice(db, 504, 3, day, ann, "P") &&
           addInvoice(db, 505, 59, day, oneil) && addJournal(db, "Journal", 59, "I", 60.00, 505, "2024-05-15", 603) &&
           addReceipt(db, 603, 59, day + QStringLiteral(" 13:00:00"), {-5.00, 65.00, 0, 0, 0, 0, 5.00}, ann) &&
           addJournal(db, "Journal", 59, "R", -60.00, 603, "2024-05-15") &&
           addReceipt(db, 606, 57, day + QStringLiteral(" 14:00:00"), {0, 0, 0, 20.00, 0, 0, 2.00}, ann) &&
           addJournal(db, "JournalArchive", 57, "R", -20.00, 606, "2024-05-15") &&
           addInvoice(db, 507, 57, QStringLiteral("2024-05-14"), ann) &&
           addJournal(db, "Journal", 57, "I", 70.00, 507, "2024-05-14");
}

// The four documents of one waiter, in the order they are built.
QStringList buildAll(const QString& waiter)
{
    WaiterDocuments documents(*utils, kDay, waiter);
    QString w1, w2, w3, w4;
    if (!documents.waiter1(w1) || !documents.waiter2(w2))
        return {};
    documents.waiter3(w3);
    if (!documents.waiter4(w4))
        return {};
    return {w1, w2, w3, w4};
}

std::function<int(QDialog*)> pickDay(const QDate& date)
{
    return [date](QDialog* d) {
        d->findChild<QDateEdit*>(QStringLiteral("dateEdit1"))->setDate(date);
        return int(QDialog::Accepted);
    };
}

// Chooses `waiter` in the choice dialog and presses "&OK".
std::function<int(QDialog*)> chooseWaiter(const QString& waiter, QStringList* offered = nullptr)
{
    return [waiter, offered](QDialog* d) {
        auto* combo = d->findChild<QComboBox*>(QStringLiteral("comboBox1"));
        if (offered)
            for (int i = 0; i < combo->count(); ++i)
                *offered << combo->itemText(i);
        combo->setCurrentIndex(combo->findText(waiter));
        d->findChild<QPushButton*>(QStringLiteral("buttonOk"))->click();
        return d->result();
    };
}

} // namespace

class TestWaiterCashUp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void choiceDialog();

    void goldenDocuments_data() { TestDatabase::addBackendRows(); }
    void goldenDocuments();
    void questions_data();
    void questions();
    void failureEndsTheRun_data() { TestDatabase::addBackendRows(); }
    void failureEndsTheRun();
    void menuRunsTheCashUp_data() { TestDatabase::addBackendRows(); }
    void menuRunsTheCashUp();
    void tableAcrossMidnight_data() { TestDatabase::addBackendRows(); }
    void tableAcrossMidnight();
    void cashPaidOut_data();
    void cashPaidOut();

private:
    bool prepare(const QSqlDatabase& db);
    std::function<QDateTime()> m_clock;
};

void TestWaiterCashUp::init()
{
    m_clock = ClosingFixture::begin(QDateTime(QDate(2024, 5, 15), QTime(23, 5, 0)));
}

void TestWaiterCashUp::cleanup()
{
    ClosingFixture::end(m_clock);
    QVERIFY(Teardown::noWaitCursorLeft());
}

bool TestWaiterCashUp::prepare(const QSqlDatabase& db)
{
    return fixtureDay(db) && ClosingFixture::loadServices();
}

#define PREPARE(var, backend)                                                                                          \
    KELVARIN_OPEN_SCHEMA(var, backend, true);                                                                          \
    QVERIFY(prepare(var.db()))

// The dialog returns the text left selected on "&OK", also the empty text of an empty list, and 0
// when its window is closed.
void TestWaiterCashUp::choiceDialog()
{
    {
        ComboDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("MyDialog"));
        QCOMPARE(dialog.textLabel1->text(), QStringLiteral("Please select the Waiter to Cash Up"));
        QVERIFY(dialog.textLabel1->font().bold());
        QVERIFY(dialog.buttonOk->isDefault());
        QVERIFY(dialog.width() >= 321 && dialog.height() >= 100);
        dialog.setup(QStringLiteral("Pick one"), {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Ann")});
        QCOMPARE(dialog.textLabel1->text(), QStringLiteral("Pick one"));
        QCOMPARE(dialog.comboBox1->count(), 3);
        QCOMPARE(dialog.getValue(), QStringLiteral("Ann"));
        dialog.comboBox1->setCurrentIndex(1);
        dialog.open();
        dialog.buttonOk->click();
        QCOMPARE(dialog.result(), 1);
        QCOMPARE(dialog.getValue(), QStringLiteral("Bob"));
        // A second setup replaces the list.
        dialog.setup(QStringLiteral("Again"), {QStringLiteral("Cy")});
        QCOMPARE(dialog.comboBox1->count(), 1);
        QCOMPARE(dialog.getValue(), QStringLiteral("Cy"));
    }
    {
        ComboDialog dialog(nullptr, "choice");
        QCOMPARE(dialog.objectName(), QStringLiteral("choice"));
        dialog.setup(QStringLiteral("Nobody"), {});
        dialog.open();
        dialog.buttonOk->click();
        QCOMPARE(dialog.result(), 1);
        QCOMPARE(dialog.getValue(), QString());
    }
    for (bool cancel : {false, true}) {
        ComboDialog dialog;
        dialog.setup(QStringLiteral("Pick one"), {QStringLiteral("Ann")});
        dialog.open();
        if (cancel)
            dialog.buttonCancel->click();
        else
            dialog.close();
        QCOMPARE(dialog.result(), 0);
    }
}

void TestWaiterCashUp::goldenDocuments()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const QStringList docs = buildAll(QStringLiteral("Ann"));
    QCOMPARE(docs.size(), 4);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(Golden::matches(kDataDir + QStringLiteral("/waiter%1.xml").arg(i + 1), docs.at(i)),
                 qPrintable(QStringLiteral("waiter%1").arg(i + 1)));
    for (QString doc : docs) {
        utils->docPrint->parseXml(doc);
        QVERIFY(!utils->docPrint->previewText().isEmpty());
    }
    // Invoice 502, paid at O'Neil, is among Ann's invoices and among the receipts others took.
    QVERIFY(body(docs.at(0)).contains(QStringLiteral("item amount=40.00 client=CASH no=502")));
    QCOMPARE(body(docs.at(3)).first(), QStringLiteral("item amount=40.00 cash=0.00 cashtip=4.00 client=CASH no=602 "
                                                      "other=40.00 othertip=0.00 waiter=O'Neil"));
    // Tips: 10.00 (cash given) and 2.00 (no cash) are cash tips, 5.00 (cash given back) is not; what is
    // due is the cash less the other tips.
    QCOMPARE(body(docs.at(2)).first(),
             QStringLiteral("item cash=100.00 cashtip=12.00 due=95.00 numinv=3 numrec=3 other=85.00 othertip=5.00 "
                            "performance=9.44 totalinv=165.00 totalrec=180.00 totaltips=17.00"));

    // O'Neil's day: Ann took the receipt of his invoice 505 with change given.
    const QStringList his = buildAll(QStringLiteral("O'Neil"));
    QCOMPARE(body(his.at(0)), QStringList({"item amount=60.00 client=Tiny no=505", "tail total=60.00"}));
    QCOMPARE(body(his.at(3)),
             QStringList({"item amount=60.00 cash=0.00 cashtip=0.00 client=Tiny no=603 other=65.00 othertip=5.00 "
                          "waiter=Ann",
                          "tail cash=0.00 cashtip=0.00 due=-5.00 other=65.00 othertip=5.00 totaltips=5.00"}));
    // His own receipt gave no cash: its tip is still a cash tip.
    QCOMPARE(body(his.at(2)).first(),
             QStringLiteral("item cash=0.00 cashtip=4.00 due=0.00 numinv=1 numrec=1 other=40.00 othertip=0.00 "
                            "performance=10.00 totalinv=60.00 totalrec=40.00 totaltips=4.00"));
    // Nobody's day (an empty choice): no receipts, and the performance is 0.00.
    const QStringList nobody = buildAll(QString());
    QCOMPARE(body(nobody.at(2)).first(),
             QStringLiteral("item cash=0.00 cashtip=0.00 due=0.00 numinv=0 numrec=0 other=0.00 othertip=0.00 "
                            "performance=0.00 totalinv=0.00 totalrec=0.00 totaltips=0.00"));
}

void TestWaiterCashUp::questions_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("pending");   // the answer to the pending-bill question
    QTest::addColumn<QString>("unpaid");    // the answer to the unpaid-invoice question; empty: not asked
    QTest::addColumn<bool>("runs");
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(b);
        QTest::newRow(qPrintable(name + QStringLiteral(": pending no"))) << b << "&No" << "" << false;
        QTest::newRow(qPrintable(name + QStringLiteral(": unpaid no"))) << b << "&Yes" << "&No" << false;
        QTest::newRow(qPrintable(name + QStringLiteral(": both yes"))) << b << "&Yes" << "&Yes" << true;
    }
}

// Each question stops the run unless answered "&Yes"; a stopped run writes and prints nothing.
void TestWaiterCashUp::questions()
{
    QFETCH(Backend, backend);
    QFETCH(QString, pending);
    QFETCH(QString, unpaid);
    QFETCH(bool, runs);
    PREPARE(t, backend);
    QStringList offered, types;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DateGui"), pickDay(kDay));
        prompts.expectDialog(QStringLiteral("MyDialog"), chooseWaiter(QStringLiteral("Ann"), &offered));
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
            .textContains(QStringLiteral("There are pending orders"))
            .press(pending);
        if (!unpaid.isEmpty())
            prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
                .textContains(QStringLiteral("have not been paid</b></font><p>Would you still like to continue with "
                                             "Waiter Cash Up ?<p>Invoice 503 Table 1 Amount 25.00<br>"))
                .press(unpaid);
        if (runs)
            for (int i = 0; i < 4; ++i)
                prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog*) {
                    types << utils->docPrint->document.documentElement()
                                 .firstChildElement(QStringLiteral("head"))
                                 .attribute(QStringLiteral("type"));
                    return int(QDialog::Rejected);
                });
        utils->waiterCashUp();
    }
    QCOMPARE(offered, QStringList({"Ann", "O'Neil"}));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Action FROM Actions")),
             runs ? QStringList({"WAITER REPORT"}) : QStringList());
    QCOMPARE(types, runs ? QStringList({"waiter3", "waiter4", "waiter1", "waiter2"}) : QStringList());
}

// A statement that fails once the run is logged shows its box and prints nothing.
void TestWaiterCashUp::failureEndsTheRun()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    {
        // The archive goes away once the waiters have been offered.
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DateGui"), pickDay(kDay));
        prompts.expectDialog(QStringLiteral("MyDialog"), chooseWaiter(QStringLiteral("O'Neil"))).then([&] {
            QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE JournalArchive")));
        });
        prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("ournalArchive"));
        utils->waiterCashUp();
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Action FROM Actions")), QStringList({"WAITER REPORT"}));
}

// "Waiter Cash Up" from the main window's menu; cancelling the choice ends it quietly.
void TestWaiterCashUp::menuRunsTheCashUp()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    // The command is the cash-up's: the user holds that right.
    utils->user = QStringLiteral("Sam");
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Personel (Name, SP, Code, CashUp) VALUES ('Sam', 'SA', 'x', 'Y')")));
    Sales window(nullptr, "sales");
    auto* action = window.findChild<QAction*>(QStringLiteral("fileAdminGroupWaiter_Cash_UpAction"));
    QVERIFY(action);
    action->setEnabled(true);
    QStringList shown, status;
    QList<bool> closable;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DateGui"), pickDay(kDay));
        prompts.expectDialog(QStringLiteral("MyDialog"), chooseWaiter(QStringLiteral("O'Neil")));
        for (int i = 0; i < 4; ++i)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
                shown << utils->docPrint->document.toString();
                status << window.statusBar()->currentMessage();
                closable << d->findChild<QPushButton*>(QStringLiteral("pushButton4"))->isEnabled();
                return int(QDialog::Rejected);
            });
        action->trigger();
    }
    QCOMPARE(status, QStringList(4, QStringLiteral("Performing Waiter Cash Up ...")));
    // The cash-up's documents can only be left by printing, mailing or processing them.
    QCOMPARE(closable, QList<bool>(4, false));
    QCOMPARE(window.statusBar()->currentMessage(), QString());
    const QStringList expected = buildAll(QStringLiteral("O'Neil"));
    QCOMPARE(shown.size(), 4);
    const int order[] = {2, 3, 0, 1};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(body(shown.at(i)), body(expected.at(order[i])));
        QCOMPARE(headAttribute(shown.at(i), QStringLiteral("auto")), QStringLiteral("nocancel"));
        // The engine keeps the escaped apostrophe as it stands in the text it parsed.
        QCOMPARE(headAttribute(shown.at(i), QStringLiteral("waiter")), QStringLiteral("O&apos;Neil"));
    }

    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DateGui"), pickDay(kDay));
        prompts.expectDialog(QStringLiteral("MyDialog"), [](QDialog* d) {
            d->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
            return d->result();
        });
        action->trigger();
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Action FROM Actions")), QStringList({"WAITER REPORT"}));
}

// Bea opened table 4 at 23:30 on the 14th; it was posted after midnight and paid at Cy, who took
// nothing else. Both are offered on the 15th, the day the documents hold their figures, and neither
// on the 14th; Bea's cash-up of the 15th lists her table.
void TestWaiterCashUp::tableAcrossMidnight()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const QSqlDatabase db = t.db();
    QVERIFY(addClient(db, 4, QStringLiteral("Table 4")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Invoice (MyNumber, MyDate, AccountNumber, Status, Waiter) "
                                    "VALUES (520, '2024-05-14 23:30:00', 4, 'C', 'Bea')")));
    QVERIFY(addJournal(db, "Journal", 4, "I", 30.00, 520, "2024-05-15", 620));
    QVERIFY(addReceipt(db, 620, 4, QStringLiteral("2024-05-15 00:20:00"), {30.00, 0, 0, 0, 0, 0, 0},
                       QStringLiteral("Cy")));
    QVERIFY(addJournal(db, "Journal", 4, "R", -30.00, 620, "2024-05-15"));

    for (const QDate& day : {kDay.addDays(-1), kDay}) {
        QStringList offered, shown;
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DateGui"), pickDay(day));
        if (day == kDay) {
            prompts.expectDialog(QStringLiteral("MyDialog"), chooseWaiter(QStringLiteral("Bea"), &offered));
        } else {
            prompts.expectDialog(QStringLiteral("MyDialog"), [&offered](QDialog* d) {
                auto* combo = d->findChild<QComboBox*>(QStringLiteral("comboBox1"));
                for (int i = 0; i < combo->count(); ++i)
                    offered << combo->itemText(i);
                d->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
                return d->result();
            });
        }
        if (day == kDay)
            for (int i = 0; i < 4; ++i)
                prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog*) {
                    shown << utils->docPrint->document.toString();
                    return int(QDialog::Rejected);
                });
        utils->waiterCashUp();
        if (day == kDay) {
            QCOMPARE(offered, QStringList({"Ann", "Bea", "Cy", "O'Neil"}));
            QCOMPARE(shown.size(), 4);
            QCOMPARE(body(shown.at(2)), QStringList({"item amount=30.00 client=Table 4 no=520", "tail total=30.00"}));
            QVERIFY(body(shown.at(1)).first().contains(QStringLiteral("no=620")));
        } else {
            QCOMPARE(offered, QStringList({"Ann"}));
        }
    }
}

void TestWaiterCashUp::cashPaidOut_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<double>("cash");    // the receipt's stored cash: what stayed in the drawer
    QTest::addColumn<double>("card");
    QTest::addColumn<double>("tip");
    QTest::addColumn<QString>("summary"); // Ann's summary with the receipt
    const struct {
        const char* name;
        double cash, card, tip;
        const char* summary;
    } cases[] = {
        // A refund of 15.00 paid out in cash.
        {"refund in cash", -15.00, 0, 0,
         "item cash=85.00 cashtip=12.00 due=80.00 numinv=3 numrec=4 other=85.00 othertip=5.00 performance=10.30 "
         "totalinv=165.00 totalrec=165.00 totaltips=17.00"},
        // 65.00 on a card for 60.00, the 5.00 over given back in cash.
        {"change on a card", -5.00, 65.00, 0,
         "item cash=95.00 cashtip=12.00 due=90.00 numinv=3 numrec=4 other=150.00 othertip=5.00 performance=7.08 "
         "totalinv=165.00 totalrec=240.00 totaltips=17.00"},
        // 66.00 on a card for 60.00, the 6.00 over a tip paid out of the cash: taken off once.
        {"tip on a card", -6.00, 66.00, 6.00,
         "item cash=100.00 cashtip=12.00 due=89.00 numinv=3 numrec=4 other=151.00 othertip=11.00 performance=9.58 "
         "totalinv=165.00 totalrec=240.00 totaltips=23.00"},
    };
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        for (const auto& c : cases)
            QTest::newRow(qPrintable(TestDatabase::backendName(b) + QStringLiteral(": ") + QLatin1String(c.name)))
                << b << c.cash << c.card << c.tip << QString::fromLatin1(c.summary);
}

// Cash that a waiter paid out (a refund, change on a card) lowers the cash she is asked for: what
// is due is the cash her receipts left in the drawer, less the tips she took from it.
void TestWaiterCashUp::cashPaidOut()
{
    QFETCH(Backend, backend);
    QFETCH(double, cash);
    QFETCH(double, card);
    QFETCH(double, tip);
    QFETCH(QString, summary);
    PREPARE(t, backend);
    const double paid = cash + card;
    QVERIFY(addReceipt(t.db(), 610, 57, QStringLiteral("2024-05-15 15:00:00"), {cash, 0, card, 0, 0, 0, tip},
                       QStringLiteral("Ann")));
    QVERIFY(addJournal(t.db(), "Journal", 57, "R", -paid, 610, "2024-05-15"));
    QStringList shown;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DateGui"), pickDay(kDay));
        prompts.expectDialog(QStringLiteral("MyDialog"), chooseWaiter(QStringLiteral("Ann")));
        for (int i = 0; i < 2; ++i)
            prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin")).press(QStringLiteral("&Yes"));
        for (int i = 0; i < 4; ++i)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog*) {
                shown << utils->docPrint->document.toString();
                return int(QDialog::Rejected);
            });
        utils->waiterCashUp();
    }
    QCOMPARE(shown.size(), 4);
    QCOMPARE(body(shown.at(0)).first(), summary);
}

KELVARIN_TEST_MAIN(TestWaiterCashUp)
#include "tst_waitercashup.moc"
