#include "ScriptedPrompts.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "SerialLine.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"
#include "mainwindow/Sales.h"

#include <QCheckBox>
#include <QDialog>
#include <QDomDocument>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSerialPort>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

using TestSql::exec;
using TestSql::rows;

const int kClient = 4;

// The window with the till reset counted: what the reset does is not the receipt page's business.
class TenderSales : public Sales
{
public:
    using Sales::Sales;
    int clears = 0;
    void clear() override { ++clears; }

protected:
    // The hotel link's picker closed without a guest (the link itself is tested on its own).
    bool semperGuestLookup() override { return false; }
};

// The client BLOGGS (account 4) with two unpaid invoices, 10 for 60.00 and 11 for 40.50 less 0.50
// rounding, and invoice 9 for 30.00 paid by receipt 7; a quote that counts for nothing and another
// account's invoice. BLOGGS owes 100.00.
bool addAccount(const QSqlDatabase& db)
{
    if (!exec(db, QStringLiteral("INSERT INTO Clients (Name, AccountNumber) VALUES ('BLOGGS', :acc)"),
              {{QStringLiteral("acc"), kClient}}))
        return false;
    const struct {
        int account;
        const char* code;
        double amount, rounding;
        int number, crossRef;
    } entries[] = {{kClient, "I", 60, 0, 10, 0}, {kClient, "I", 40.5, 0.5, 11, 0}, {kClient, "I", 30, 0, 9, 7},
                   {kClient, "R", -30, 0, 7, 0}, {kClient, "Q", 500, 0, 12, 0},    {1, "I", 25, 0, 13, 0}};
    for (const auto& e : entries) {
        if (!exec(db,
                  QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, Rounding, MyNumber, "
                                 "CrossRef) VALUES (:acc, :code, '2026-03-01', :amount, :rounding, :n, :ref)"),
                  {{QStringLiteral("acc"), e.account},
                   {QStringLiteral("code"), QString::fromLatin1(e.code)},
                   {QStringLiteral("amount"), e.amount},
                   {QStringLiteral("rounding"), e.rounding},
                   {QStringLiteral("n"), e.number},
                   {QStringLiteral("ref"), e.crossRef}}))
            return false;
    }
    return true;
}

// A payment of BLOGGS's that no invoice was marked with.
bool addPayment(const QSqlDatabase& db, double amount)
{
    return exec(db,
                QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber) "
                               "VALUES (:acc, 'R', '2026-03-02', :amount, 8)"),
                {{QStringLiteral("acc"), kClient}, {QStringLiteral("amount"), amount}});
}

// The list's rows as "number|amount", sorted, with "*" after a selected row.
QStringList listed(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        out << row->text(0) + QLatin1Char('|') + row->text(1) + QLatin1String(row->isSelected() ? "*" : "");
    }
    out.sort();
    return out;
}

QTreeWidgetItem* rowOf(const QTreeWidget* list, const QString& number)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(0) == number)
            return list->topLevelItem(i);
    }
    return nullptr;
}

// "owing" for white on red, "settled" for white on blue, anything else as its colours.
QString colours(const QLineEdit* field)
{
    const QPalette p = field->palette();
    if (p.color(QPalette::Text) == Qt::white && p.color(QPalette::Base) == Qt::red)
        return QStringLiteral("owing");
    if (p.color(QPalette::Text) == Qt::white && p.color(QPalette::Base) == Qt::blue)
        return QStringLiteral("settled");
    return p.color(QPalette::Text).name() + QLatin1Char('/') + p.color(QPalette::Base).name();
}

// The receipts: cash|card|cheque|coupon|eft|bad debt|tendered|change|balance|tip|ref|waiter|account|date.
QStringList receipts(const QSqlDatabase& db)
{
    return rows(db, QStringLiteral("SELECT CashAmount, CardAmount, ChequeAmount, CouponAmount, EFTAmount, "
                                   "BadDebtAmount, Tendered, ChangeDue, Balance, TipAmount, PayRef, Waiter, "
                                   "AccountNumber, MyDate FROM Receipt ORDER BY MyNumber"));
}

// The ten amounts of a receipts() row as plain numbers, whatever decimal form the database gives,
// and the payment reference.
QString asNumbers(const QString& row)
{
    QStringList cells = row.split(QLatin1Char('|')).mid(0, 11);
    for (int i = 0; i < 10 && i < cells.size(); ++i)
        cells[i] = QString::number(cells.at(i).toDouble());
    return cells.join(QLatin1Char('|'));
}

QStringList receiptNumbers(const QSqlDatabase& db)
{
    return rows(db, QStringLiteral("SELECT MyNumber FROM Receipt ORDER BY MyNumber"));
}

// The new receipts' Journal rows: number|amount|tip, the amounts as plain numbers.
QStringList receiptJournal(const QSqlDatabase& db)
{
    QStringList out = rows(db, QStringLiteral("SELECT MyNumber, Amount, TipAmount FROM Journal "
                                              "WHERE Description='R' AND MyNumber<>7 ORDER BY MyNumber"));
    for (QString& row : out) {
        const QStringList cells = row.split(QLatin1Char('|'));
        row = cells.value(0) + QLatin1Char('|') + QString::number(cells.value(1).toDouble()) + QLatin1Char('|') +
              QString::number(cells.value(2).toDouble());
    }
    return out;
}

// BLOGGS's invoices: number|cross reference.
QStringList invoiceMarks(const QSqlDatabase& db)
{
    return rows(db, QStringLiteral("SELECT MyNumber, CrossRef FROM Journal WHERE Description='I' AND "
                                   "AccountNumber=4 ORDER BY MyNumber"));
}

const QByteArray kDrawerKick(6, '\r');

} // namespace

// The receipt page of the till over a sample database: the unpaid invoices and the amount to pay, the
// tender with its change, tip and balance and their colours, the assists and bank notes, the cash
// drawer, and the receipt that "F8 Process" writes, prints and enters in the Journal.
class TestSalesTender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void unpaidInvoicesAndAmountToPay_data() { TestDatabase::addBackendRows(); }
    void unpaidInvoicesAndAmountToPay();
    void nothingOwing_data();
    void nothingOwing();
    void tenderFigures_data();
    void tenderFigures();
    void assists_data();
    void assists();
    void bankNotes();
    void clearedPage();
    void cashDrawerButton();

    void processedReceipt_data();
    void processedReceipt();
    void zeroTender_data();
    void zeroTender();
    void overlongPaymentReference_data() { TestDatabase::addBackendRows(); }
    void overlongPaymentReference();
    void cancelledPrintKeepsTheNumber_data() { TestDatabase::addBackendRows(); }
    void cancelledPrintKeepsTheNumber();
    void takenNumberIsNotKeptForever_data() { TestDatabase::addBackendRows(); }
    void takenNumberIsNotKeptForever();
    void semperWithoutAGuest();
    void noAccountNoReceipt();

private:
    // Business services over the open database, the window, and BLOGGS as the current account.
    bool build(const QSqlDatabase& db);

    TenderSales* m_window = nullptr;
    std::function<QDateTime()> m_clock;
};

bool TestSalesTender::build(const QSqlDatabase& db)
{
    if (!addAccount(db))
        return false;
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->setLocale(QStringLiteral("en_GB"));
    utils->user = QStringLiteral("Sam");
    m_window = new TenderSales(nullptr, "sales");
    utils->setDetails(kClient);
    return utils->getAccountNumber() == kClient;
}

void TestSalesTender::init()
{
    settings = Settings::open();
    settings->clear();
    Settings::write(QStringLiteral("/Global/InstallDir"), QString::fromLocal8Bit(qgetenv("KELVARIN_STAGE_DIR")));
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    m_clock = Platform::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 0)); });
}

void TestSalesTender::cleanup()
{
    delete m_window;
    m_window = nullptr;
    delete utils;
    utils = nullptr;
    Platform::setClock(m_clock);
    QLocale::setDefault(QLocale::c());
    Teardown::closeSettings();
    QVERIFY(Teardown::noWaitCursorLeft());
}

// ---------------------------------------------------------------------------------------------------
// The page

// The unpaid invoices are listed and selected; the selection lowers the amount to pay but never
// raises it above the balance, and a new selection clears the tender.
void TestSalesTender::unpaidInvoicesAndAmountToPay()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    TenderSales* w = m_window;

    w->PushButton10->click(); // "F3 Refresh"
    QCOMPARE(listed(w->PayListView), (QStringList{"10|60.00*", "11|40.00*"}));
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("100.00"));
    QCOMPARE(w->OutBalEdit->text(), QStringLiteral("100.00"));
    QCOMPARE(colours(w->CurBalEdit), QStringLiteral("owing"));
    QCOMPARE(colours(w->OutBalEdit), QStringLiteral("owing"));
    QCOMPARE(w->CashAmountEdit->text(), QString());

    w->CashAmountEdit->setText(QStringLiteral("5.00"));
    rowOf(w->PayListView, QStringLiteral("10"))->setSelected(false);
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("40.00"));
    QCOMPARE(w->OutBalEdit->text(), QStringLiteral("40.00"));
    QCOMPARE(w->CashAmountEdit->text(), QString());
    QCOMPARE(w->ChangeEdit->text(), QStringLiteral("0.00"));
    rowOf(w->PayListView, QStringLiteral("11"))->setSelected(false);
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("100.00"));

    // A payment of 50.00 not set against any invoice: the two invoices together are more than is owed.
    QVERIFY(addPayment(t.db(), -50));
    w->refreshReceipt(kClient);
    QCOMPARE(listed(w->PayListView), (QStringList{"10|60.00*", "11|40.00*"}));
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("50.00"));
    rowOf(w->PayListView, QStringLiteral("11"))->setSelected(false);
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("50.00"));
    rowOf(w->PayListView, QStringLiteral("11"))->setSelected(true);
    rowOf(w->PayListView, QStringLiteral("10"))->setSelected(false);
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("40.00"));
}

void TestSalesTender::nothingOwing_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<double>("paid"); // paid against the two invoices, both marked
    QTest::addColumn<bool>("keepCredit");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("balance");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "settled").constData()) << b << 100.0 << false << "0.00"
                                                   << "0.00";
        QTest::newRow((n + "in credit").constData()) << b << 120.0 << false << "-20.00"
                                                     << "-20.00";
        QTest::newRow((n + "in credit, kept").constData()) << b << 120.0 << true << ""
                                                           << "-20.00";
    }
}

// Nothing owing: no invoices, and without Keep Credit the balance itself becomes the cash tender.
void TestSalesTender::nothingOwing()
{
    QFETCH(Backend, backend);
    QFETCH(double, paid);
    QFETCH(bool, keepCredit);
    QFETCH(QString, cash);
    QFETCH(QString, balance);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    QVERIFY(addPayment(t.db(), -paid));
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE Journal SET CrossRef=8 WHERE MyNumber IN (10, 11)")));
    TenderSales* w = m_window;
    w->checkBox4->setChecked(keepCredit);

    w->refreshReceipt(kClient);
    QCOMPARE(listed(w->PayListView), QStringList());
    QCOMPARE(w->CashAmountEdit->text(), cash);
    QCOMPARE(w->CurBalEdit->text(), balance);
    QCOMPARE(colours(w->CurBalEdit), QStringLiteral("settled"));
    if (!keepCredit) {
        QCOMPARE(w->OutBalEdit->text(), QStringLiteral("0.00"));
        QCOMPARE(colours(w->OutBalEdit), QStringLiteral("settled"));
    }
}

void TestSalesTender::tenderFigures_data()
{
    QTest::addColumn<bool>("keepCredit");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("tip"); // typed after the tender
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("tipAfter");
    QTest::addColumn<QString>("outstanding");
    QTest::addColumn<QString>("outColours");
    QTest::addColumn<bool>("changeShown");
    QTest::addColumn<bool>("tipEnabled");

    // The amount to pay is 100.00 throughout.
    QTest::newRow("cash over") << false << "150.00"
                               << ""
                               << ""
                               << "50.00"
                               << ""
                               << "0.00"
                               << "settled" << true << true;
    QTest::newRow("cash over, tip typed") << false << "150.00"
                                          << ""
                                          << "5.00"
                                          << "45.00"
                                          << "5.00"
                                          << "0.00"
                                          << "settled" << true << true;
    // The tip is paid out of the drawer: the account is settled, not 20.00 in credit.
    QTest::newRow("card over: the excess is the tip") << false << ""
                                                      << "120.00"
                                                      << ""
                                                      << "0.00"
                                                      << "20.00"
                                                      << "0.00"
                                                      << "settled" << true << true;
    QTest::newRow("card exact") << false << ""
                                << "100.00"
                                << ""
                                << "0.00"
                                << ""
                                << "0.00"
                                << "settled" << true << true;
    QTest::newRow("cash short") << false << "40.00"
                                << ""
                                << ""
                                << "0.00"
                                << ""
                                << "60.00"
                                << "owing" << true << true;
    QTest::newRow("cash and card short") << false << "40.00"
                                         << "50.00"
                                         << ""
                                         << "0.00"
                                         << ""
                                         << "10.00"
                                         << "owing" << true << true;
    QTest::newRow("nothing tendered") << false << ""
                                      << ""
                                      << ""
                                      << "0.00"
                                      << ""
                                      << "100.00"
                                      << "owing" << true << true;
    QTest::newRow("keep credit: cash over") << true << "150.00"
                                            << ""
                                            << ""
                                            << "0.00"
                                            << ""
                                            << "-50.00"
                                            << "settled" << false << false;
    // A tip typed before the credit is kept goes; no change is due for it either.
    QTest::newRow("keep credit: tip cleared") << true << "150.00"
                                              << ""
                                              << "5.00"
                                              << "0.00"
                                              << ""
                                              << "-50.00"
                                              << "settled" << false << false;
    QTest::newRow("keep credit: short") << true << "40.00"
                                        << ""
                                        << ""
                                        << "0.00"
                                        << ""
                                        << "60.00"
                                        << "owing" << false << false;
}

// Change, tip and the balance that remains, recomputed at every keystroke and on the Keep Credit box.
void TestSalesTender::tenderFigures()
{
    QFETCH(bool, keepCredit);
    QFETCH(QString, cash);
    QFETCH(QString, card);
    QFETCH(QString, tip);
    QFETCH(QString, change);
    QFETCH(QString, tipAfter);
    QFETCH(QString, outstanding);
    QFETCH(QString, outColours);
    QFETCH(bool, changeShown);
    QFETCH(bool, tipEnabled);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    TenderSales* w = m_window;
    w->refreshReceipt(kClient);
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("100.00"));

    w->CashAmountEdit->setText(cash);
    w->CardAmountEdit->setText(card);
    if (!tip.isEmpty())
        w->TipAmountEdit->setText(tip);
    w->checkBox4->setEnabled(true);
    if (keepCredit)
        w->checkBox4->click();

    QCOMPARE(w->ChangeEdit->text(), change);
    QCOMPARE(w->TipAmountEdit->text(), tipAfter);
    QCOMPARE(w->OutBalEdit->text(), outstanding);
    QCOMPARE(colours(w->OutBalEdit), outColours);
    QCOMPARE(colours(w->CurBalEdit), QStringLiteral("owing"));
    QCOMPARE(!w->ChangeEdit->isHidden(), changeShown);
    QCOMPARE(!w->ChangeDueLabel->isHidden(), changeShown);
    QCOMPARE(w->TipAmountEdit->isEnabled(), tipEnabled);

    // Keep Credit off again: change and tip come back.
    if (keepCredit) {
        w->checkBox4->click();
        QVERIFY(!w->ChangeEdit->isHidden());
        QVERIFY(w->TipAmountEdit->isEnabled());
    }
}

void TestSalesTender::assists_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("outstanding");

    // The amount to pay is 100.00 throughout.
    QTest::newRow("card: the rest with the tip") << "CardAssistPushButton"
                                                 << "CardAmountEdit"
                                                 << "50.00"
                                                 << ""
                                                 << "10.00"
                                                 << "60.00"
                                                 << "0.00";
    QTest::newRow("cheque after cash and card") << "ChequeAssistPushButton"
                                                << "ChequeAmountEdit"
                                                << "20.00"
                                                << "30.00"
                                                << ""
                                                << "50.00"
                                                << "0.00";
    QTest::newRow("eft with nothing tendered") << "EFTAssistPushButton"
                                               << "EFTAmountEdit"
                                               << ""
                                               << ""
                                               << ""
                                               << "100.00"
                                               << "0.00";
    // Written as it comes; but a bill that is owed takes no tender below zero, so the page shows no
    // figure for it, and "F8 Process" would say why.
    QTest::newRow("eft after cash over: negative as it comes, not taken") << "EFTAssistPushButton"
                                                                          << "EFTAmountEdit"
                                                                          << "130.00"
                                                                          << ""
                                                                          << ""
                                                                          << "-30.00"
                                                                          << "";
}

void TestSalesTender::assists()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, cash);
    QFETCH(QString, card);
    QFETCH(QString, tip);
    QFETCH(QString, written);
    QFETCH(QString, outstanding);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    TenderSales* w = m_window;
    w->refreshReceipt(kClient);
    w->CashAmountEdit->setText(cash);
    w->CardAmountEdit->setText(card);
    w->TipAmountEdit->setText(tip);

    w->findChild<QPushButton*>(button)->click();
    QCOMPARE(w->findChild<QLineEdit*>(field)->text(), written);
    QCOMPARE(w->OutBalEdit->text(), outstanding);
    QCOMPARE(w->TipAmountEdit->text(), tip);
}

// Each press of a bank-note button adds one note to the cash; a note without a value adds nothing.
void TestSalesTender::bankNotes()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    Settings::write(QStringLiteral("/Global/BankNote1Value"), 50.0);
    Settings::write(QStringLiteral("/Global/BankNote6Value"), 0.5);
    QVERIFY(build(t.db()));
    TenderSales* w = m_window;
    w->refreshReceipt(kClient);

    w->bankNoteButton1->click();
    QCOMPARE(w->CashAmountEdit->text(), QStringLiteral("50.00"));
    QCOMPARE(w->OutBalEdit->text(), QStringLiteral("50.00"));
    w->bankNoteButton1->click();
    QCOMPARE(w->CashAmountEdit->text(), QStringLiteral("100.00"));
    w->bankNoteButton3->click();
    QCOMPARE(w->CashAmountEdit->text(), QStringLiteral("100.00"));
    w->bankNoteButton6->click();
    QCOMPARE(w->CashAmountEdit->text(), QStringLiteral("100.50"));
    QCOMPARE(w->ChangeEdit->text(), QStringLiteral("0.50"));
    QCOMPARE(colours(w->OutBalEdit), QStringLiteral("settled"));
}

void TestSalesTender::clearedPage()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    TenderSales* w = m_window;
    w->refreshReceipt(kClient);
    w->checkBox4->setChecked(true);
    w->amountTenderedChanged();
    w->CashAmountEdit->setText(QStringLiteral("150.00"));
    w->CardAmountEdit->setText(QStringLiteral("1.00"));
    w->PayRefEdit->setText(QStringLiteral("cheque 12"));
    QVERIFY(w->ChangeEdit->isHidden());

    w->clearReceiptGui();
    QVERIFY(!w->ChangeEdit->isHidden());
    QVERIFY(!w->ChangeDueLabel->isHidden());
    for (QLineEdit* field : {w->CashAmountEdit, w->CardAmountEdit, w->ChequeAmountEdit, w->CouponAmountEdit,
                             w->EFTAmountEdit, w->TipAmountEdit, w->PayRefEdit})
        QCOMPARE(field->text(), QString());
    for (QLineEdit* field : {w->CurBalEdit, w->OutBalEdit, w->ChangeEdit})
        QCOMPARE(field->text(), QStringLiteral("0.00"));
    QCOMPARE(colours(w->CurBalEdit), QStringLiteral("settled"));
    QCOMPARE(colours(w->OutBalEdit), QStringLiteral("settled"));
}

// "F6 Cash Draw": the action log row, then the drawer's kick on its port.
void TestSalesTender::cashDrawerButton()
{
    if (!SerialLine::available())
        QSKIP("socat is needed for the drawer's pseudo-terminal");
    SerialLine drawer(QStringLiteral("COM2"));
    QString error;
    QVERIFY2(drawer.open(&error), qPrintable(error));
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    Settings::write(QStringLiteral("/Global/CashDraw"), QStringLiteral("COM2"));
    Settings::write(QStringLiteral("/Global/LogActions"), true);
    QVERIFY(build(t.db()));
    QVERIFY(!m_window->pushButton23->isHidden());

    m_window->pushButton23->click();
    QCOMPARE(drawer.received(6), kDrawerKick);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Action, Info, Status FROM Actions")),
             QStringList{QStringLiteral("CASH DRAW OPENED||0")});
}

// ---------------------------------------------------------------------------------------------------
// Processing

void TestSalesTender::processedReceipt_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("receipt"); // the row, less the waiter, account and date
    QTest::addColumn<QString>("journal"); // amount|tip
    QTest::addColumn<bool>("paid");       // the invoices marked, the till reset
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("logged");

    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "cash over with a tip").constData())
            << b << "150.00"
            << ""
            << "5.00"
            << "100|0|0|0|0|0|150|45|0|5|PAID AT THE BAR"
            << "-100|5" << true << "Change due 45.00    Tip for Sam 5.00"
            << "REC #%1 TEND: 150  CHANGE:45  TIP: 5";
        // The tip is paid out of the drawer: the account is settled, with no credit kept.
        QTest::newRow((n + "card over: the excess is the tip").constData())
            << b << ""
            << "120.00"
            << ""
            << "-20|120|0|0|0|0|120|0|0|20|PAID AT THE BAR"
            << "-100|20" << true << "Change due 0.00    Tip for Sam 20.00"
            << "REC #%1 TEND: 120  CHANGE:0  TIP: 20";
        // The change comes out of the cash, leaving less in the drawer than was put in: still a
        // payment, not a refund.
        QTest::newRow((n + "cash and card, change").constData()) << b << "5.00"
                                                                 << "110.00"
                                                                 << ""
                                                                 << "-10|110|0|0|0|0|115|15|0|0|PAID AT THE BAR"
                                                                 << "-100|0" << true << "Change due 15.00"
                                                                 << "REC #%1 TEND: 115  CHANGE:15  TIP: 0";
        QTest::newRow((n + "part payment").constData()) << b << "40.00"
                                                        << ""
                                                        << ""
                                                        << "40|0|0|0|0|0|40|0|60|0|PAID AT THE BAR"
                                                        << "-40|0" << false << "Change due 0.00"
                                                        << "REC #%1 TEND: 40  CHANGE:0  TIP: 0";
    }
}

// "F8 Process": the Receipt row with its tender columns, the Journal "R" row, the invoices paid
// marked with the receipt's number (or, for a part payment, none and the page listed again), the
// action log, the drawer and the status bar. The customer display, the printed receipt, its reprint
// and the stored row show the same change, tip and balance.
void TestSalesTender::processedReceipt()
{
    QFETCH(Backend, backend);
    QFETCH(QString, cash);
    QFETCH(QString, card);
    QFETCH(QString, tip);
    QFETCH(QString, receipt);
    QFETCH(QString, journal);
    QFETCH(bool, paid);
    QFETCH(QString, status);
    QFETCH(QString, logged);
    if (!SerialLine::available())
        QSKIP("socat is needed for the drawer's pseudo-terminal");
    SerialLine drawer(QStringLiteral("COM2"));
    SerialLine customer(QStringLiteral("COM1"));
    QString error;
    QVERIFY2(drawer.open(&error), qPrintable(error));
    QVERIFY2(customer.open(&error), qPrintable(error));
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    Settings::write(QStringLiteral("/Global/CashDraw"), QStringLiteral("COM2"));
    Settings::write(QStringLiteral("/Global/DisplayPole"), QStringLiteral("COM1"));
    Settings::write(QStringLiteral("/Global/DisplaySpeed"), QStringLiteral("9600"));
    Settings::write(QStringLiteral("/Global/LogActions"), true);
    Settings::write(QStringLiteral("/Global/PrintReceipt"), true);
    Settings::write(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
    QVERIFY(build(t.db()));
    TenderSales* w = m_window;
    w->refreshReceipt(kClient);
    w->CashAmountEdit->setText(cash);
    w->CardAmountEdit->setText(card);
    if (!tip.isEmpty())
        w->TipAmountEdit->setText(tip);
    w->PayRefEdit->setText(QStringLiteral("paid at the bar"));

    // The receipt's type, and change|tip|balance as its tail has them.
    const auto figures = [](const QDomElement& root) {
        const QDomElement tail = root.firstChildElement(QStringLiteral("tail"));
        return QStringList{root.firstChildElement(QStringLiteral("head")).attribute(QStringLiteral("type")),
                           tail.attribute(QStringLiteral("change")), tail.attribute(QStringLiteral("tip")),
                           tail.attribute(QStringLiteral("outstanding"))}
            .join(u'|');
    };
    QString printed;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
            printed = figures(utils->docPrint->rootElement);
            d->findChild<QPushButton*>(QStringLiteral("pushButton2"))->click(); // process
            return d->result();
        });
        w->PushButton11->click(); // "F8 Process"
    }

    const QStringList stored = receipts(t.db());
    QCOMPARE(stored.size(), 1);
    // PostgreSQL keeps the day only.
    QCOMPARE(stored.first().section(QLatin1Char('|'), 11, 12), QStringLiteral("Sam|4"));
    QVERIFY(stored.first().section(QLatin1Char('|'), 13).startsWith(QLatin1String("2026-03-14")));
    QCOMPARE(asNumbers(stored.first()), receipt);

    // A payment, with change, tip and balance as the row keeps them, on the receipt printed and on its
    // reprint; the customer display shows the same change.
    const QStringList kept = receipt.split(QLatin1Char('|'));
    const auto money = [](const QString& amount) { return utils->numStr(amount.toDouble(), 2); };
    const QString fromRow =
        QStringList{QStringLiteral("receipt"), money(kept.at(7)), money(kept.at(9)), money(kept.at(8))}.join(u'|');
    QCOMPARE(printed, fromRow);
    QDomDocument reprint;
    QVERIFY(reprint.setContent(utils->buildReceipt(receiptNumbers(t.db()).value(0).toInt(), false, 0, 0, 0)));
    QCOMPARE(figures(reprint.documentElement()), fromRow);
    QCOMPARE(customer.received(53).right(20).trimmed(), QByteArray("Change due ") + money(kept.at(7)).toLatin1());

    const QString number = receiptNumbers(t.db()).value(0);
    QCOMPARE(receiptJournal(t.db()), QStringList{number + QLatin1Char('|') + journal});
    const QString mark = paid ? number : QStringLiteral("0");
    QCOMPARE(invoiceMarks(t.db()), (QStringList{"9|7", "10|" + mark, "11|" + mark}));
    QCOMPARE(w->clears, paid ? 1 : 0);
    QCOMPARE(w->reservedReceiptNumber, -1);
    if (!paid) {
        // What is still unpaid, with the tender cleared.
        QCOMPARE(listed(w->PayListView), (QStringList{"10|60.00*", "11|40.00*"}));
        QCOMPARE(w->CurBalEdit->text(), QStringLiteral("60.00"));
        QCOMPARE(w->CashAmountEdit->text(), QString());
    }
    QCOMPARE(drawer.received(6), kDrawerKick);
    QCOMPARE(w->statusBar()->currentMessage(), status);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Action, Info FROM Actions")),
             QStringList{QStringLiteral("PROCESS RECEIPT|") + logged.arg(number)});
}

void TestSalesTender::zeroTender_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("keepCredit");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "refused").constData()) << b << false;
        QTest::newRow((n + "with Keep Credit: written").constData()) << b << true;
    }
}

// Nothing tendered on an account that owes: refused, unless the credit is being kept.
void TestSalesTender::zeroTender()
{
    QFETCH(Backend, backend);
    QFETCH(bool, keepCredit);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    TenderSales* w = m_window;
    w->refreshReceipt(kClient);
    w->checkBox4->setChecked(keepCredit);
    w->amountTenderedChanged();

    {
        ScriptedPrompts prompts;
        if (!keepCredit)
            prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin - Receipt"),
                           QStringLiteral("The amount tendered for this receipt is zero"));
        w->processReceipt();
    }
    if (!keepCredit) {
        QCOMPARE(receipts(t.db()), QStringList());
        QCOMPARE(receiptJournal(t.db()), QStringList());
        return;
    }
    const QStringList stored = receipts(t.db());
    QCOMPARE(stored.size(), 1);
    QCOMPARE(asNumbers(stored.first()), QStringLiteral("0|0|0|0|0|0|0|0|100|0|"));
    QCOMPARE(receiptJournal(t.db()).value(0).section(QLatin1Char('|'), 1).toDouble(), 0.0);
    QCOMPARE(invoiceMarks(t.db()), (QStringList{"9|7", "10|0", "11|0"}));
}

// A payment reference longer than its column is refused with a message before anything is written,
// on every database alike; the tender stays on screen and the same receipt goes through once the
// reference fits.
void TestSalesTender::overlongPaymentReference()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    TenderSales* w = m_window;
    w->refreshReceipt(kClient);
    w->CashAmountEdit->setText(QStringLiteral("100.00"));
    w->PayRefEdit->setText(QString(65, QLatin1Char('r')));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"),
                       QStringLiteral("The payment reference may hold at most 64 characters, not 65."));
        w->PushButton11->click(); // "F8 Process"
    }
    QCOMPARE(receipts(t.db()), QStringList());
    QCOMPARE(receiptJournal(t.db()), QStringList());
    QCOMPARE(w->CashAmountEdit->text(), QStringLiteral("100.00"));

    w->PayRefEdit->setText(QString(64, QLatin1Char('r')));
    w->PushButton11->click();
    QCOMPARE(receipts(t.db()).size(), 1);
}

// A cancelled print takes the receipt back and keeps its number: the next "F8 Process" writes the
// receipt under that number, also when another station wrote a receipt meanwhile.
void TestSalesTender::cancelledPrintKeepsTheNumber()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    Settings::write(QStringLiteral("/Global/PrintReceipt"), true);
    Settings::write(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
    QVERIFY(build(t.db()));
    TenderSales* w = m_window;
    w->refreshReceipt(kClient);
    w->CashAmountEdit->setText(QStringLiteral("150.00"));

    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog* d) {
            d->findChild<QPushButton*>(QStringLiteral("pushButton4"))->click(); // close: not printed
            return d->result();
        });
        w->processReceipt();
    }
    QCOMPARE(receipts(t.db()), QStringList());
    QCOMPARE(receiptJournal(t.db()), QStringList());
    const int kept = w->reservedReceiptNumber;
    QVERIFY(kept > 0);
    QCOMPARE(w->clears, 0);
    QCOMPARE(w->CashAmountEdit->text(), QStringLiteral("150.00"));
    QCOMPARE(invoiceMarks(t.db()), (QStringList{"9|7", "10|0", "11|0"}));

    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog* d) {
            d->findChild<QPushButton*>(QStringLiteral("pushButton2"))->click(); // process
            return d->result();
        });
        w->processReceipt();
    }
    QCOMPARE(receiptNumbers(t.db()), QStringList{QString::number(kept)});
    QCOMPARE(receiptJournal(t.db()), QStringList{QString::number(kept) + QStringLiteral("|-100|0")});
    QCOMPARE(invoiceMarks(t.db()), (QStringList{"9|7", "10|" + QString::number(kept), "11|" + QString::number(kept)}));
    QCOMPARE(w->reservedReceiptNumber, -1);
    QCOMPARE(w->clears, 1);
}

// A kept number that another receipt has taken meanwhile is given up: the receipt goes in under a new
// number at once, with no error.
void TestSalesTender::takenNumberIsNotKeptForever()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Receipt (MyNumber, AccountNumber, CashAmount, Tendered) "
                                        "VALUES (5, 1, 1, 1)")));
    TenderSales* w = m_window;
    w->refreshReceipt(kClient);
    w->CashAmountEdit->setText(QStringLiteral("100.00"));
    w->reservedReceiptNumber = 5;

    {
        ScriptedPrompts prompts;
        w->processReceipt();
    }
    QCOMPARE(w->reservedReceiptNumber, -1);
    QStringList numbers = receiptNumbers(t.db());
    QCOMPARE(numbers.size(), 2);
    numbers.removeOne(QStringLiteral("5"));
    QCOMPARE(receiptJournal(t.db()), QStringList{numbers.value(0) + QStringLiteral("|-100|0")});
    QCOMPARE(w->clears, 1);
}

// With the hotel link on and an EFT amount, a lookup that chooses nobody clears the EFT field and
// prints nothing: the guest is asked before anything is written.
void TestSalesTender::semperWithoutAGuest()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
    QVERIFY(build(t.db()));
    TenderSales* w = m_window;
    w->refreshReceipt(kClient);
    w->EFTAmountEdit->setText(QStringLiteral("100.00"));

    w->processReceipt();
    QCOMPARE(w->EFTAmountEdit->text(), QString());
    QCOMPARE(w->OutBalEdit->text(), QStringLiteral("100.00"));
    QCOMPARE(receipts(t.db()), QStringList());
    QCOMPARE(receiptJournal(t.db()), QStringList());
    QCOMPARE(w->reservedReceiptNumber, -1);
    QCOMPARE(w->clears, 0);

    // Without EFT the link is not asked: a cash receipt goes through.
    w->CashAmountEdit->setText(QStringLiteral("100.00"));
    w->processReceipt();
    QCOMPARE(receiptNumbers(t.db()).size(), 1);
    QCOMPARE(w->clears, 1);
}

// A page whose account is gone (a refresh that failed leaves none) takes nothing: no receipt of 0.00
// on no account, the tender left on screen.
void TestSalesTender::noAccountNoReceipt()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    TenderSales* w = m_window;
    w->refreshReceipt(kClient);
    w->CashAmountEdit->setText(QStringLiteral("100.00"));
    utils->setDetails(-1);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"),
                       QStringLiteral("There is no client selected for this receipt. Nothing was posted."));
        w->processReceipt();
    }
    QCOMPARE(receipts(t.db()), QStringList());
    QCOMPARE(receiptJournal(t.db()), QStringList());
    QCOMPARE(w->CashAmountEdit->text(), QStringLiteral("100.00"));
    QCOMPARE(w->clears, 0);
}

KELVARIN_TEST_MAIN(TestSalesTender)
#include "tst_salestender.moc"
