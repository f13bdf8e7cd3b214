#include "ScriptedPrompts.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/DbConnection.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "catalogue/BackOfficeStore.h"
#include "mainwindow/Sales.h"
#include "preferences/Prefs.h"
#include "reports/Reporter.h"
#include "reports/ZqRichText.h"
#include "till/TableEntry.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

using TestSql::rows;

const QFileDevice::Permissions kGroupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;

QString folder()
{
    return QDir::homePath() + QStringLiteral("/.Ondrema/Kelvarin");
}

QString printed()
{
    return folder() + QStringLiteral("/printed");
}

bool ownerOnly(const QString& path)
{
    const QFileDevice::Permissions p = QFile::permissions(path);
    if (!(p & kGroupOrOthers))
        return true;
    qWarning("%s is open to others: %x", qPrintable(path), unsigned(p));
    return false;
}

} // namespace

// The demo's first run: the sample tool makes a shop in a fresh home, and a newcomer sells from it
// through the real window, with every printer writing into the demo's print folder.
class TestDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void sampleIsPrivate();
    void cashierSellsToAPrintedReceipt();
    void shopAsTheTillReadsIt();
    void preferencesKeepTheDemoPrinting();
    void sampleStockAgreesWithTheRecount();
    void reportsPrintIntoTheFolder();

private:
    // Opens the sample database as the program does and builds the business services and the window.
    bool build();
    // Logs the cashier in through the keypad; the waiter keypad and the table picker follow.
    void logInCashier();
    // The waiter keypad answered with the waiter's code, and a table chosen in the picker's view
    // that `view` opens ("New Table" by default).
    void expectWaiterAndTable(ScriptedPrompts& prompts, const QString& table,
                              const QString& view = QStringLiteral("pushButton1"));
    // The shown button of the touch grid for a department or an item code.
    QToolButton* gridButton(const QString& text);
    // Rings `text` up in the item field, confirmed in the quantity field.
    void ringUp(const QString& text);

    Sales* m_window = nullptr;
};

void TestDemo::initTestCase()
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(KELVARIN_BIN_DIR "/kelvarin-sample"), {qEnvironmentVariable("KELVARIN_STAGE_DIR")});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);
}

bool TestDemo::build()
{
    settings = Settings::open();
    ConnectionParams params;
    params.driver = Settings::text(QStringLiteral("/Global/DBDriver"));
    params.database = Settings::text(QStringLiteral("/Global/DBName"));
    QString error;
    if (!DbConnection::open(params, QString(), &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    m_window = new Sales(nullptr, "sales");
    shop = m_window;
    m_window->permissionTimer->stop();
    m_window->show();
    QApplication::setActiveWindow(m_window);
    return QTest::qWaitForWindowActive(m_window);
}

void TestDemo::cleanup()
{
    // The session row of the user left logged in, so that the next test logs in afresh.
    if (QSqlDatabase::database().isOpen())
        QSqlQuery(QSqlDatabase::database()).exec(QStringLiteral("DELETE FROM Login"));
    delete m_window;
    m_window = nullptr;
    shop = nullptr;
    delete utils;
    utils = nullptr;
    delete settings; // the tool's settings stay for the next test
    settings = nullptr;
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

void TestDemo::logInCashier()
{
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("2468")));
    expectWaiterAndTable(prompts, QStringLiteral("1"));
    m_window->logout();
    QCOMPARE(prompts.pending(), 0);
}

void TestDemo::expectWaiterAndTable(ScriptedPrompts& prompts, const QString& table, const QString& view)
{
    prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("1357")));
    prompts.expectDialog(QStringLiteral("TableEntry"), [table, view](QDialog* d) {
        auto* picker = qobject_cast<TableEntry*>(d);
        if (!picker)
            return int(QDialog::Rejected);
        picker->findChild<QPushButton*>(view)->click();
        const QList<QListWidgetItem*> found = picker->iconView1->findItems(table, Qt::MatchExactly);
        if (found.isEmpty())
            return int(QDialog::Rejected);
        emit picker->iconView1->itemClicked(found.first());
        return picker->result();
    });
}

QToolButton* TestDemo::gridButton(const QString& text)
{
    // Department buttons show their name; item buttons are known by the code they sell.
    for (int id = 5; id <= 20; ++id) {
        auto* button = qobject_cast<QToolButton*>(m_window->buttonGroup1Ids->button(id));
        if (button && !button->isHidden() && (button->text() == text || m_window->touchCodes[id] == text))
            return button;
    }
    return nullptr;
}

void TestDemo::ringUp(const QString& text)
{
    Sales* w = m_window;
    QTest::keyClick(w, Qt::Key_F2);
    QTRY_VERIFY(w->ItemComboBox->hasFocus());
    QTest::keyClicks(w->ItemComboBox, text);
    QTest::keyClick(w->ItemComboBox, Qt::Key_Return);
    QTRY_VERIFY(w->QuantityEdit->hasFocus());
    QTest::keyClick(w->QuantityEdit, Qt::Key_Return);
}

// The database, its folder, the print folder and the settings are the user's only.
void TestDemo::sampleIsPrivate()
{
    for (const QString& path : {folder(), folder() + QStringLiteral("/sample.db"), printed()})
        QVERIFY2(ownerOnly(path), qPrintable(path));
    settings = Settings::open();
    QVERIFY(ownerOnly(settings->fileName()));
}

// The cashier's code logs in (with the till open); an item by its code, apples by a scale label and
// cheese by a price label are rung up; "F8 Print Bill" prints the invoice as a PDF, and the whole
// balance in cash ("F10" on the receipt page) with "F8 Process" prints the receipt slip, both into the print folder,
// readable by the user only.
void TestDemo::cashierSellsToAPrintedReceipt()
{
    QVERIFY(build());
    Sales* w = m_window;
    logInCashier();
    QCOMPARE(utils->user, QStringLiteral("Cashier"));
    QCOMPARE(utils->getWaiter(), QStringLiteral("Waiter"));
    QCOMPARE(w->NameComboBox->currentText(), QStringLiteral("TABLE 1"));
    QVERIFY(w->TabWidget2->isTabEnabled(0));
    QVERIFY(w->TabWidget2->isTabEnabled(1));
    QVERIFY(w->tab->isEnabled());
    QVERIFY(QDir(printed()).isEmpty());

    // The cappuccino from the touch grid, the apples by a scale label and the cheese by a price label.
    w->touchButton(0);
    QVERIFY(gridButton(QStringLiteral("DRINKS")));
    gridButton(QStringLiteral("DRINKS"))->click();
    QVERIFY(gridButton(QStringLiteral("102")));
    gridButton(QStringLiteral("102"))->click();
    ringUp(QStringLiteral("2000002004500")); // 0.450 kg at 2.80
    ringUp(QStringLiteral("2000001012505")); // priced 12.50 by its label
    QStringList lines;
    for (int i = 0; i < w->VendListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* line = w->VendListView->topLevelItem(i);
        lines << line->text(0) + QLatin1Char('|') + line->text(1) + QLatin1Char('|') + line->text(3);
    }
    lines.sort();
    QCOMPARE(lines, (QStringList{"0.450|APPLES|1.26", "1|CAPPUCCINO|2.60", "1|DELI CHEESE|12.50"}));

    {
        // The table's bill is printed and the till reset for the next waiter, who pays the table.
        ScriptedPrompts prompts;
        expectWaiterAndTable(prompts, QStringLiteral("1"), QStringLiteral("pushButton3")); // "Pay Table"
        // A button's key clicks it a moment later, as a click of the mouse would show.
        QTest::keyClick(w, Qt::Key_F8); // "F8 Print Bill"
        QTRY_COMPARE(prompts.pending(), 0);
    }
    QCOMPARE(w->TabWidget2->currentWidget(), w->tab_4);
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("16.36"));

    {
        // After the receipt the till is reset and asks for the next waiter and table.
        ScriptedPrompts prompts;
        expectWaiterAndTable(prompts, QStringLiteral("2"));
        QTest::keyClick(w, Qt::Key_F10); // the whole balance in cash
        QCOMPARE(w->CashAmountEdit->text(), QStringLiteral("16.36"));
        QTest::keyClick(w, Qt::Key_F8); // "F8 Process"
        QTRY_COMPARE(prompts.pending(), 0);
    }

    const QSqlDatabase db = QSqlDatabase::database();
    const QStringList invoices = rows(db, QStringLiteral("SELECT MyNumber, Status FROM Invoice"));
    QCOMPARE(invoices.size(), 1);
    const QString invoice = invoices.first().section(QLatin1Char('|'), 0, 0);
    QCOMPARE(invoices.first().section(QLatin1Char('|'), 1), QStringLiteral("C"));
    const QStringList receipts = rows(db, QStringLiteral("SELECT MyNumber FROM Receipt"));
    QCOMPARE(receipts.size(), 1);

    const QStringList files = QDir(printed()).entryList(QDir::Files, QDir::Name);
    const QString invoiceFile = QStringLiteral("Kelvarin_Invoice%1.pdf").arg(invoice);
    const QString receiptFile = QStringLiteral("Kelvarin_receipt%1.txt").arg(receipts.first());
    QCOMPARE(files, (QStringList{invoiceFile, receiptFile}));
    for (const QString& f : files)
        QVERIFY2(ownerOnly(QDir(printed()).filePath(f)), qPrintable(f));

    QFile pdf(QDir(printed()).filePath(invoiceFile));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    QFile slip(QDir(printed()).filePath(receiptFile));
    QVERIFY(slip.open(QIODevice::ReadOnly));
    const QByteArray receipt = slip.readAll();
    QVERIFY2(receipt.contains("16.36"), receipt.constData());
}

// The rows are what the till reads: the department page shows the four departments with their
// pictures; the composition sells as its remark and three lines; the table picker's free tables
// are the two sample tables.
void TestDemo::shopAsTheTillReadsIt()
{
    QVERIFY(build());
    Sales* w = m_window;
    logInCashier();

    w->touchButton(0);
    QStringList departments;
    for (int id = 5; id <= 20; ++id) {
        auto* button = qobject_cast<QToolButton*>(w->buttonGroup1Ids->button(id));
        if (!button->isHidden()) {
            departments << button->text();
            QVERIFY2(!button->icon().isNull(), qPrintable(button->text()));
        }
    }
    QCOMPARE(departments, (QStringList{"DRINKS", "BAKERY", "KITCHEN", "GROCER"}));

    QTest::keyClick(w, Qt::Key_F2);
    w->ItemComboBox->setFocus();
    QTest::keyClicks(w->ItemComboBox, QStringLiteral("BREAKFAST DEAL"));
    QTest::keyClick(w->ItemComboBox, Qt::Key_Return);
    QStringList lines;
    for (int i = 0; i < w->VendListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* line = w->VendListView->topLevelItem(i);
        lines << line->text(1) + QLatin1Char('|') + line->text(2) + QLatin1Char('|') + line->text(4);
    }
    lines.sort();
    QCOMPARE(lines, (QStringList{"Breakfast deal|0.00|Remarks", "CAPPUCCINO|10|Inventory", "CROISSANT|10|Inventory",
                                 "SCRAMBLED EGGS ON TOAST|10|Inventory"}));

    const QSqlDatabase db = QSqlDatabase::database();
    QCOMPARE(rows(db, QStringLiteral("SELECT Name FROM Clients WHERE Name LIKE 'TABLE %' ORDER BY Name")),
             (QStringList{"TABLE 1", "TABLE 2"}));
}

// Saving the preferences with a change leaves the demo's printing as it was: the modes and switches
// it wrote are ones the dialog shows, and the print folders stay. A bill then still comes out as a
// PDF and the receipt as slip text, both in the folder.
void TestDemo::preferencesKeepTheDemoPrinting()
{
    QVERIFY(build());
    Sales* w = m_window;
    const QStringList groups = {"/ReceiptPrinter", "/InvoicePrinter", "/MailPrinter", "/LabelPrinter", "/KitchenPrinter"};
    QStringList before;
    for (const QString& g : groups)
        before << Settings::text(g + QStringLiteral("/Mode")) + QLatin1Char('|') + Settings::text(g + QStringLiteral("/OutputFolder"));
    {
        Prefs dialog(w);
        dialog.SmtpServer->setText(QStringLiteral("mail.example.com"));
        dialog.PushButton12->click();
    }
    QStringList after;
    for (const QString& g : groups)
        after << Settings::text(g + QStringLiteral("/Mode")) + QLatin1Char('|') + Settings::text(g + QStringLiteral("/OutputFolder"));
    QCOMPARE(after, before);
    QCOMPARE(Settings::text(QStringLiteral("/InvoicePrinter/Mode")), QStringLiteral("page"));
    QVERIFY(Settings::flag(QStringLiteral("/Global/PrintReceipt"), false));

    const QSqlDatabase db = QSqlDatabase::database();
    const QStringList filesBefore = QDir(printed()).entryList(QDir::Files, QDir::Name);
    logInCashier();
    ringUp(QStringLiteral("101"));
    {
        ScriptedPrompts prompts;
        expectWaiterAndTable(prompts, QStringLiteral("1"), QStringLiteral("pushButton3")); // "Pay Table"
        QTest::keyClick(w, Qt::Key_F8); // "F8 Print Bill"
        QTRY_COMPARE(prompts.pending(), 0);
    }
    {
        ScriptedPrompts prompts;
        expectWaiterAndTable(prompts, QStringLiteral("2"));
        QTest::keyClick(w, Qt::Key_F10);
        QTest::keyClick(w, Qt::Key_F8); // "F8 Process"
        QTRY_COMPARE(prompts.pending(), 0);
    }
    const QString invoice = rows(db, QStringLiteral("SELECT MAX(MyNumber) FROM Invoice")).value(0);
    const QString receipt = rows(db, QStringLiteral("SELECT MAX(MyNumber) FROM Receipt")).value(0);
    QStringList files = QDir(printed()).entryList(QDir::Files, QDir::Name);
    for (const QString& f : filesBefore)
        files.removeOne(f);
    QCOMPARE(files, (QStringList{QStringLiteral("Kelvarin_Invoice%1.pdf").arg(invoice),
                                 QStringLiteral("Kelvarin_receipt%1.txt").arg(receipt)}));
}

// The items the shop counts opened with a delivery, so the recount agrees with their level (also
// after the sales of the tests before); the rest keep no stock and show none.
void TestDemo::sampleStockAgreesWithTheRecount()
{
    QVERIFY(build());
    const QSqlDatabase db = QSqlDatabase::database();
    const QStringList counted =
        rows(db, QStringLiteral("SELECT Code, Description, Quantity FROM Inventory WHERE ToQuantity > 0 ORDER BY Code"));
    QVERIFY2(counted.size() >= 5, qPrintable(counted.join(QLatin1Char(','))));
    for (const QString& row : counted) {
        double level = -1;
        QVERIFY(BackOffice::recountStockLevel(row.section(QLatin1Char('|'), 1, 1), row.section(QLatin1Char('|'), 0, 0),
                                              &level));
        QCOMPARE(QString::number(level, 'f', 3), QString::number(row.section(QLatin1Char('|'), 2).toDouble(), 'f', 3));
    }
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM Inventory WHERE ToQuantity = 0 AND Quantity <> 0")),
             QStringList{"0"});
}

// A report printed from the report window becomes a PDF in the print folder without a print dialog;
// the CSV export is the user's only, also over a file that others could read.
void TestDemo::reportsPrintIntoTheFolder()
{
    QVERIFY(build());
    const QStringList filesBefore = QDir(printed()).entryList(QDir::Files, QDir::Name);
    Reporter reporter(m_window);
    QString report = QStringLiteral("<ondrema><head type=\"report\" title=\"Stock\" columns=\"2\" col0=\"Item\" "
                                    "col1=\"Price\" export=\"enabled\" /><item col0=\"ESPRESSO\" col1=\"1.80\" /></ondrema>");
    reporter.parseXml(report);
    {
        ScriptedPrompts prompts;
        reporter.tableViewAction(reinterpret_cast<void*>(quintptr(ZqRichText::PrintAll)));
        reporter.viewer()->print();
        QVERIFY(prompts.seen().isEmpty());
    }
    QStringList files = QDir(printed()).entryList(QDir::Files, QDir::Name);
    for (const QString& f : filesBefore)
        files.removeOne(f);
    QCOMPARE(files, (QStringList{QStringLiteral("Kelvarin_Report-2.pdf"), QStringLiteral("Kelvarin_Report.pdf")}));
    for (const QString& f : files) {
        QVERIFY2(ownerOnly(QDir(printed()).filePath(f)), qPrintable(f));
        QFile pdf(QDir(printed()).filePath(f));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
    }

    QTemporaryDir exports;
    const QString csv = exports.filePath(QStringLiteral("stock.csv"));
    QFile earlier(csv);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    QVERIFY(QFile::setPermissions(csv, QFile::permissions(csv) | QFileDevice::ReadOther | QFileDevice::ReadGroup));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::SaveFile).answer(csv);
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Export Results"));
        reporter.exportPage();
        QCOMPARE(prompts.pending(), 0);
    }
    QVERIFY(ownerOnly(csv));
    QFile written(csv);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    QCOMPARE(text, QByteArray("\"ESPRESSO\",\"1.80\"\r\n"));
}

KELVARIN_TEST_MAIN(TestDemo)
#include "tst_demo.moc"
