#include "ScriptedPrompts.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

using TestSql::exec;
using TestSql::rows;

// Lets a button's key do its delayed click.
void settle()
{
    QTest::qWait(300);
}

} // namespace

// Admin's till is closed: the sales and receipt pages are shut, and neither the function keys nor the
// keys of those pages' buttons reach them, also where the till itself turns a page widget on.
class TestClosedTill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void keysOfShutPagesDoNothing_data() { TestDatabase::addBackendRows(); }
    void keysOfShutPagesDoNothing();

private:
    Sales* m_window = nullptr;
};

void TestClosedTill::init()
{
    settings = Settings::open();
    settings->clear();
    Settings::write(QStringLiteral("/Global/InstallDir"), qEnvironmentVariable("KELVARIN_STAGE_DIR"));
    Settings::write(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
    Platform::setHostNameLookup([] { return QStringLiteral("till1"); });
}

void TestClosedTill::cleanup()
{
    delete m_window;
    m_window = nullptr;
    delete utils;
    utils = nullptr;
    Platform::setHostNameLookup({});
    Teardown::closeSettings();
}

void TestClosedTill::keysOfShutPagesDoNothing()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(
        exec(t.db(), QStringLiteral("INSERT INTO Inventory (Code, Description, Price) VALUES ('102', 'COFFEE', 2.5)")));
    utils = new Utility;
    QVERIFY(utils->initClass(false));
    m_window = new Sales(nullptr, "sales");
    Sales* w = m_window;
    w->permissionTimer->stop();
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("kqz")));
        w->logout();
    }
    QCOMPARE(utils->user, QStringLiteral("Admin"));
    QVERIFY(!w->TabWidget2->isTabEnabled(0));
    QVERIFY(!w->TabWidget2->isTabEnabled(1));
    QWidget* front = w->TabWidget2->currentWidget();
    QVERIFY(front != w->tab && front != w->tab_4);
    const QString cash = w->CashAmountEdit->text();

    // F2, an item and its quantity, F8 "Print Bill"; F11; F10 twice and F8 "Process".
    const auto focus = [w] { return QApplication::focusWidget() ? QApplication::focusWidget() : w; };
    QTest::keyClick(w, Qt::Key_F2);
    QTest::keyClicks(focus(), QStringLiteral("102"));
    QTest::keyClick(focus(), Qt::Key_Return);
    QTest::keyClick(focus(), Qt::Key_Return);
    QTest::keyClick(w, Qt::Key_F8);
    settle();
    QTest::keyClick(w, Qt::Key_F11);
    QTest::keyClick(w, Qt::Key_F9);
    QTest::keyClick(w, Qt::Key_F10);
    QTest::keyClick(w, Qt::Key_F10);
    QTest::keyClick(w, Qt::Key_F8);
    settle();

    QCOMPARE(w->TabWidget2->currentWidget(), front);
    QCOMPARE(w->VendListView->topLevelItemCount(), 0);
    QCOMPARE(w->CashAmountEdit->text(), cash);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Invoice")), QStringList{QStringLiteral("0")});
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt")), QStringList{QStringLiteral("0")});

    // The pages' widgets are off, also after the till turns the sales page on as it does when it
    // finds a client.
    QVERIFY(!w->tab->isEnabled());
    QVERIFY(!w->tab_4->isEnabled());
    w->tab->setEnabled(true);
    QVERIFY(!w->tab->isEnabled());
}

KELVARIN_TEST_MAIN(TestClosedTill)
#include "tst_closedtill.moc"
