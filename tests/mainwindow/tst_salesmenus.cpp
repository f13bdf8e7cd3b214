/*
 * Tests the sales main-window form without a database by driving it the way a user would and
 * recording what it calls. Probe derives from SalesGui and overrides most of its virtual slots so
 * that each one appends its name, and any argument, to a string list instead of doing its work.
 * Each test clears that list after setup, applies a single stimulus (triggering an action, firing
 * a widget signal or pressing a key), then compares the list exactly. Tests that need the form's
 * own behaviour use a bare SalesGui, which runs its default slots. Key tests first show and
 * activate the window so that focus and shortcut handling work as they do in real use.
 */
#include "TestMain.h"

#include "mainwindow/SalesGui.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

// The main-window form on its own, without a database: its menus and actions, where its actions,
// widgets and keys lead, the function keys that the form itself carries out, and the warning of a
// command that is not built.
class TestSalesMenus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each *_data slot builds the table of columns and rows for the test slot of the same name,
    // and Qt Test runs that test once per row.
    void menus_data();
    void menus();
    void actions_data();
    void actions();
    void widgetSignals_data();
    void widgetSignals();
    void keys_data();
    void keys();
    void pageKeys_data();
    void pageKeys();
    void f10TendersTheBalanceOnSecondPress_data();
    void f10TendersTheBalanceOnSecondPress();
    void f1KeepsThePageAndTheSale();
    void tableTextShutsTheSalesPage_data();
    void tableTextShutsTheSalesPage();
    void notImplemented_data();
    void notImplemented();
};

namespace {

// Expands to an override of a no-argument slot that records the slot's own name, stringified by
// #slot; for example, PROBE(cashUp) appends "cashUp". The override keyword makes the build fail
// unless SalesGui declares that slot virtual.
#define PROBE(slot)                                                                                                    \
    void slot() override                                                                                               \
    {                                                                                                                  \
        calls << QStringLiteral(#slot);                                                                                \
    }
// One-argument variant: the stringified name and "(%1)" join into a single literal, and arg()
// fills in the value, so PROBE_ARG(touchButton, int) called with 4 records "touchButton(4)".
#define PROBE_ARG(slot, Type)                                                                                          \
    void slot(Type value) override                                                                                     \
    {                                                                                                                  \
        calls << QStringLiteral(#slot "(%1)").arg(value);                                                              \
    }

// Overrides what the working window overrides, and notes each call; the slots that the window
// leaves to the form (function keys, page change, table field, tax boxes) keep their defaults.
class Probe : public SalesGui
{
public:
    // Entries are appended in call order; tests clear this list after setup, so only the reaction
    // to the stimulus under test is compared.
    QStringList calls;

    // The two clientDetails overloads record "clientDetails" and "clientDetails(3)", so the tests
    // can tell them apart; the two amountTenderedChanged overloads are distinguished the same way.
    // F1, F2, F9, F10 and F11 are not overridden, so their defaults run and record nothing.
    PROBE(manageDepartments)
    PROBE(allClientsReport)
    PROBE(returnablesReport)
    PROBE(editReturns)
    PROBE_ARG(categoryChanged, int)
    PROBE(preferences)
    PROBE(serialSearch)
    PROBE(logout)
    PROBE(merchandiseReport)
    PROBE(newClientsReport)
    PROBE(clientPurchasesReport)
    PROBE(clientExpenditureReport)
    PROBE(clientDebtReport)
    PROBE(editInventory)
    PROBE(cashUp)
    PROBE(monthEnd)
    PROBE(receiveStock)
    PROBE(mailStatements)
    PROBE(emailRun)
    PROBE(auditTrail)
    PROBE(journalTrail)
    PROBE(viewStatement)
    PROBE(helpAbout)
    PROBE(helpContents)
    PROBE(purgeClient)
    PROBE(mergeClient)
    PROBE(backup)
    PROBE(F5clearAll)
    PROBE(clear)
    PROBE(quoteInvoice)
    PROBE(processInvoice)
    PROBE(newAccount)
    PROBE(updateAccount)
    PROBE_ARG(itemSelected, const QString&)
    PROBE(clientSearch)
    PROBE(clientDetails)
    PROBE_ARG(clientDetails, int)
    PROBE_ARG(vendItemChanged, const QString&)
    PROBE(vendAddItem)
    PROBE(vendRemoveItem)
    PROBE_ARG(amountTenderedChanged, const QString&)
    PROBE(refreshReceipt)
    PROBE(processReceipt)
    PROBE(showPastReceipt)
    PROBE(showPastInvoice)
    PROBE(showPastQuote)
    PROBE(commissionReport)
    PROBE(stockLevelReport)
    PROBE(stockTraceAudit)
    PROBE(manageStockOrders)
    PROBE(manageSuppliers)
    PROBE(editInvoice)
    PROBE(F6DeleteItem)
    PROBE(find)
    PROBE(fastCash1)
    PROBE(fastCash2)
    PROBE(fastCash3)
    PROBE(fastCash4)
    PROBE(fastCash5)
    PROBE(fastCash6)
    PROBE(refundInvoice)
    PROBE(showPastRefund)
    PROBE(SpPerformanceReport)
    PROBE(pullQuote)
    PROBE_ARG(historyPeriod, int)
    PROBE(cashDate)
    PROBE(payInvChanged)
    PROBE(cashDrawer)
    PROBE_ARG(touchButton, int)
    PROBE(cardAssist)
    PROBE(chequeAssist)
    PROBE(eftAssist)
    PROBE(badDebtAssist)
    PROBE(amountTenderedChanged)
    PROBE(analysisReport)
    PROBE(resetSequence)
    PROBE(priceList)
    PROBE(F3)
    PROBE(F12)
    PROBE(invoiceSearch)
    PROBE(outstandingInvoices)
    PROBE(voidInvoice)
    PROBE(voidReceipt)
    PROBE(renewals)
    PROBE_ARG(vendPriceTierChanged, int)
    PROBE(manageCompositions)
    PROBE(orderInvoice)
    PROBE(waiterSelected)
    PROBE(pendingOrders)
    PROBE(editBill)
    PROBE(previewInvoice)
    PROBE(actionReport)
    PROBE(transferTable)
    void vendListViewItemSelected(QTreeWidgetItem* item) override
    {
        // The item pointer can be null, which is recorded as "none"; otherwise column 0 is used,
        // so an item whose first column is "2.000" records "vendListViewItemSelected(2.000)".
        calls << QStringLiteral("vendListViewItemSelected(%1)").arg(item ? item->text(0) : QStringLiteral("none"));
    }
    PROBE(cashPad)
    PROBE(cardPad)
    PROBE(chequePad)
    PROBE(couponPad)
    PROBE(eftPad)
    PROBE(tipPad)
    PROBE(waiterCashUp)
    PROBE(dailySalesReport)
    PROBE(voidsReport)

protected:
    // Quitting asks first: a refused close keeps the window.
    void closeEvent(QCloseEvent* event) override
    {
        // The fileExitAction row in actions_data expects exactly this entry, which is how a close
        // attempt shows up in the list.
        calls << QStringLiteral("closeEvent");
        event->ignore();
    }
};

// An entry of a menu: an action by its object name, "-" for a separator, "> title" for a submenu.
QStringList entries(const QMenu* menu)
{
    QStringList out;
    // Order follows menu->actions(), so the comparisons check position as well as content. A
    // submenu is matched before the object name is read, so a submenu's own action is always
    // listed by its title.
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            out << QStringLiteral("-");
        else if (a->menu())
            out << QStringLiteral("> ") + a->menu()->title();
        else
            out << a->objectName();
    }
    return out;
}

// Titles keep their & mnemonic, for example "&File". Returns the first match, or nullptr when no
// entry has that title; menus() reports the nullptr through QVERIFY2 with the whole path.
QMenu* submenu(const QList<QAction*>& actions, const QString& title)
{
    for (QAction* a : actions) {
        if (a->menu() && a->menu()->title() == title)
            return a->menu();
    }
    return nullptr;
}

// findChild searches every descendant by object name. On a miss it logs the class and the name, so
// the warning shows which lookup failed, and it still returns null for the caller to check.
template <typename T> T* child(QWidget* window, const QString& name)
{
    T* found = window->findChild<T*>(name);
    if (!found)
        qWarning("No %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}

// Shown and active, so that keys and focus act as at the till.
bool showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    // Returns false if the window does not become active within Qt Test's default timeout; callers
    // wrap this in QVERIFY.
    return QTest::qWaitForWindowActive(window);
}

// The widget has the focus, itself or through its own line edit (editable combo boxes).
bool holdsFocus(QWidget* widget)
{
    // A null focus widget or a null target both give false, so a lookup that found nothing cannot
    // pass.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !widget)
        return false;
    // isAncestorOf lets an editable combo box count when its internal line edit holds the focus.
    // Otherwise the warning names the widget that has the focus, to help find where it went.
    if (focus != widget && !widget->isAncestorOf(focus)) {
        qWarning("The focus is on %s", qPrintable(focus->objectName()));
        return false;
    }
    return true;
}

void pressKey(QWidget* window, const QKeySequence& key)
{
    // Keys go to the focus widget, as a real key press would, so Qt's shortcut resolution starts
    // from there. The window is used only when nothing has the focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keySequence(target, key);
}

} // namespace

// path lists menu titles from the menu bar downward, and an empty path means the menu bar itself.
// expected uses the same format as entries().
void TestSalesMenus::menus_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QStringList>("expected");

    // For the menu bar row, menus() itself builds the "> title" strings from the bar's actions
    // rather than calling entries().
    QTest::newRow("menu bar") << QStringList() << QStringList{"> &File", "> &Edit", "> &View", "> &Help"};
    QTest::newRow("File") << QStringList{"&File"}
                          << QStringList{"-", "> &Mail", "-", "> &Admin", "fileLogoutAction", "-", "fileExitAction"};
    QTest::newRow("File/Mail") << QStringList{"&File", "&Mail"}
                               << QStringList{"fileMailStatementsAction", "fileMailEmailAction",
                                              "fileMailGroupRenewalsAction"};
    QTest::newRow("File/Admin") << QStringList{"&File", "&Admin"}
                                << QStringList{"fileBackupAction",
                                               "fileCashUpAction",
                                               "fileMonthEndAction",
                                               "fileReceiveStockAction",
                                               "fileAdminGroupCash_DateAction",
                                               "fileAdminGroupReset_SequenceAction",
                                               "fileAdminGroupWaiter_Cash_UpAction"};
    QTest::newRow("Edit") << QStringList{"&Edit"}
                          << QStringList{"editFindAction",
                                         "editSerialSearchAction",
                                         "editEdit_Bill_CtrlF12Action",
                                         "-",
                                         "> &Clients",
                                         "> &Manage",
                                         "-",
                                         "editClearAllAction",
                                         "-",
                                         "editPreferencesAction",
                                         "editReturnsAction"};
    QTest::newRow("Edit/Clients") << QStringList{"&Edit", "&Clients"}
                                  << QStringList{"editClientPurgeAction", "editClientMergeAction"};
    QTest::newRow("Edit/Manage") << QStringList{"&Edit", "&Manage"}
                                 << QStringList{"editManageGroupDepartmentsAction", "editInventoryAction",
                                                "editManageGroupCompositionsAction", "editManageGroupOrdersAction",
                                                "editManageGroupSuppliersAction"};
    QTest::newRow("View") << QStringList{"&View"}
                          << QStringList{"viewStatementAction", "viewJournalAction", "viewAuditAction", "-",
                                         "> &Reports"};
    QTest::newRow("View/Reports") << QStringList{"&View", "&Reports"}
                                  << QStringList{"ViewReportsGroupOutstanding_InvoicesAction",
                                                 "ViewReportsGroupPending_OrdersAction",
                                                 "viewReportsInventoryAction",
                                                 "viewReportsNewClientsAction",
                                                 "viewReportsClientPurchasesAction",
                                                 "viewReportsClientExpenditureAction",
                                                 "viewReportsClientDebtAction",
                                                 "ViewReportsGroupCommisonsAction",
                                                 "ViewReportsGroupStock_LevelsAction",
                                                 "ViewReportsGroupRecieved_Stock_AuditAction",
                                                 "ViewReportsGroupActionsAction",
                                                 "ViewReportsGroupSP_PerformanceAction",
                                                 "ViewReportsGroupPerformance_AnalysisAction",
                                                 "ViewReportsGroupPrice_ListAction",
                                                 "ViewReportsGroupAll_clientsAction",
                                                 "ViewReportsGroupReturnablesAction",
                                                 "ViewReportsGroupDaily_Stock_SalesAction",
                                                 "ViewReportsGroupVoided_documentsAction"};
    QTest::newRow("Help") << QStringList{"&Help"} << QStringList{"helpContentsAction", "-", "helpAboutAction"};
}

// Checks each menu's entries, in order, together with where the menus sit in the object tree.
void TestSalesMenus::menus()
{
    QFETCH(QStringList, path);
    QFETCH(QStringList, expected);

    // A bare form is enough here, because only structure is inspected and no slot is triggered.
    SalesGui window;
    QMenuBar* bar = window.menuBar();
    // The menu bar carries the object name "menubar", and a name lookup returns the same widget
    // that menuBar() gives.
    QCOMPARE(bar->objectName(), QStringLiteral("menubar"));
    QCOMPARE(bar, child<QMenuBar>(&window, QStringLiteral("menubar")));

    QStringList got;
    // For a bar action without a menu, its text stands in for a title.
    if (path.isEmpty()) {
        for (QAction* a : bar->actions())
            got << QStringLiteral("> ") + (a->menu() ? a->menu()->title() : a->text());
    } else {
        QMenu* menu = submenu(bar->actions(), path.first());
        // The walk stops as soon as a title is not found, which leaves menu null for the QVERIFY2
        // below.
        for (int i = 1; menu && i < path.size(); ++i)
            menu = submenu(menu->actions(), path.at(i));
        QVERIFY2(menu, qPrintable(path.join(QLatin1Char('/'))));
        // Submenus are found only by title; they have no object name, and each is parented to the
        // window itself, not to the menu that contains it.
        QVERIFY(menu->objectName().isEmpty());
        QCOMPARE(menu->parent(), &window);
        got = entries(menu);
    }
    QCOMPARE(got, expected);
}

// A row's tag is the action's object name, which actions() reads back through currentDataTag().
// The text keeps its & mnemonics, the shortcut is in portable text form with empty meaning none,
// and the slot is the entry expected in Probe's calls.
void TestSalesMenus::actions_data()
{
    QTest::addColumn<QString>("text"); // the row's name is the action's object name
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("group"); // empty: the window is the parent
    QTest::addColumn<QString>("slot");

    struct Row {
        const char* name;
        const char* text;
        const char* shortcut;
        const char* group;
        const char* slot;
    };
    // The table has 55 rows with distinct names, matching the count of named actions checked in
    // actions(). Because each row's action must also be found, together these show that every
    // named action in the window has a row. F4 through F8 have no action; those keys belong to
    // buttons, as keys_data shows.
    const Row rows[] = {
        {"fileMailStatementsAction", "&Statements", "", "fileMailActionGroup", "mailStatements"},
        {"fileMailEmailAction", "&Email", "", "fileMailActionGroup", "emailRun"},
        {"fileMailGroupRenewalsAction", "Renewals", "", "", "renewals"},
        {"fileBackupAction", "&Backup", "", "fileAdminActionGroup", "backup"},
        {"fileCashUpAction", "&Cash Up", "", "fileAdminActionGroup", "cashUp"},
        {"fileMonthEndAction", "&Month End", "", "fileAdminActionGroup", "monthEnd"},
        {"fileReceiveStockAction", "&Receive Stock", "", "fileAdminActionGroup", "receiveStock"},
        {"fileAdminGroupCash_DateAction", "Cash &Date", "", "", "cashDate"},
        {"fileAdminGroupReset_SequenceAction", "Reset Sequence", "", "", "resetSequence"},
        {"fileAdminGroupWaiter_Cash_UpAction", "Waiter Cash Up", "", "", "waiterCashUp"},
        {"fileLogoutAction", "&Logout", "", "", "logout"},
        {"fileExitAction", "E&xit", "", "", "closeEvent"},
        {"editFindAction", "&Find", "Ctrl+F", "", "find"},
        {"editSerialSearchAction", "&Search on S/N ..", "", "", "serialSearch"},
        {"editEdit_Bill_CtrlF12Action", "Change Invoice", "", "", "editBill"},
        {"editClientPurgeAction", "&Purge", "", "editClientActionGroup", "purgeClient"},
        {"editClientMergeAction", "&Merge", "", "editClientActionGroup", "mergeClient"},
        {"editManageGroupDepartmentsAction", "&Departments", "", "", "manageDepartments"},
        {"editInventoryAction", "&Inventory", "", "editManageActionGroup", "editInventory"},
        {"editManageGroupCompositionsAction", "&Compositions", "", "", "manageCompositions"},
        {"editManageGroupOrdersAction", "&Orders", "", "", "manageStockOrders"},
        {"editManageGroupSuppliersAction", "&Suppliers", "", "", "manageSuppliers"},
        {"editClearAllAction", "C&lear All", "Ctrl+L", "", "clear"},
        {"editPreferencesAction", "&Preferences ...", "", "", "preferences"},
        {"editReturnsAction", "Returns", "", "", "editReturns"},
        {"viewStatementAction", "&Statement", "", "", "viewStatement"},
        {"viewJournalAction", "&Journal", "", "", "journalTrail"},
        {"viewAuditAction", "&Audit", "", "", "auditTrail"},
        {"ViewReportsGroupOutstanding_InvoicesAction", "&Outstanding Invoices", "", "", "outstandingInvoices"},
        {"ViewReportsGroupPending_OrdersAction", "&Pending Orders", "", "", "pendingOrders"},
        {"viewReportsInventoryAction", "&Inventory Performance", "", "ViewReportsActionGroup", "merchandiseReport"},
        {"viewReportsNewClientsAction", "&New Clients", "", "ViewReportsActionGroup", "newClientsReport"},
        {"viewReportsClientPurchasesAction", "Client &Purchases", "", "ViewReportsActionGroup",
         "clientPurchasesReport"},
        {"viewReportsClientExpenditureAction", "Client &Expenditure", "", "ViewReportsActionGroup",
         "clientExpenditureReport"},
        {"viewReportsClientDebtAction", "Client &Debt", "", "ViewReportsActionGroup", "clientDebtReport"},
        {"ViewReportsGroupCommisonsAction", "&Commissons", "", "ViewReportsActionGroup", "commissionReport"},
        {"ViewReportsGroupStock_LevelsAction", "Stock &Levels", "", "", "stockLevelReport"},
        {"ViewReportsGroupRecieved_Stock_AuditAction", "&Recieved Stock Audit", "", "ViewReportsActionGroup",
         "stockTraceAudit"},
        {"ViewReportsGroupActionsAction", "&Actions", "", "", "actionReport"},
        {"ViewReportsGroupSP_PerformanceAction", "S/P Performance", "", "ViewReportsActionGroup",
         "SpPerformanceReport"},
        {"ViewReportsGroupPerformance_AnalysisAction", "Performance Anal&ysis", "", "", "analysisReport"},
        {"ViewReportsGroupPrice_ListAction", "Price List", "", "", "priceList"},
        {"ViewReportsGroupAll_clientsAction", "All clients", "", "", "allClientsReport"},
        {"ViewReportsGroupReturnablesAction", "Returnables", "", "", "returnablesReport"},
        {"ViewReportsGroupDaily_Stock_SalesAction", "Daily Stock Sales", "", "", "dailySalesReport"},
        {"ViewReportsGroupVoided_documentsAction", "&Voided documents", "", "", "voidsReport"},
        {"helpContentsAction", "&Contents...", "", "", "helpContents"},
        {"helpAboutAction", "&About...", "", "", "helpAbout"},
        {"F1Action", "Action", "F1", "FKeyActionGroup", "F1"},
        {"F2Action", "Action", "F2", "FKeyActionGroup", "F2"},
        {"F3Action", "Action", "F3", "FKeyActionGroup", "F3"},
        {"F9Action", "Action", "F9", "FKeyActionGroup", "F9"},
        {"F10Action", "Action", "F10", "FKeyActionGroup", "F10"},
        {"F11Action", "Action", "F11", "FKeyActionGroup", "F11"},
        {"F12Action", "Action", "F12", "FKeyActionGroup", "F12"},
    };
    // Only the text goes through fromUtf8; the other columns are plain ASCII names.
    for (const Row& r : rows)
        QTest::newRow(r.name) << QString::fromUtf8(r.text) << QString::fromLatin1(r.shortcut)
                              << QString::fromLatin1(r.group) << QString::fromLatin1(r.slot);
}

// Texts, accelerators, parents, and the one slot that triggering the action reaches.
void TestSalesMenus::actions()
{
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(QString, group);
    QFETCH(QString, slot);
    // The data tag is the action's object name, so no separate column is needed.
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    // A Probe, so that triggering the action leaves a record to compare against.
    Probe window;
    QList<QAction*> named;
    // findChildren is recursive, so actions owned by action groups are counted too; actions
    // without an object name are left out of the count.
    for (QAction* a : window.findChildren<QAction*>())
        if (!a->objectName().isEmpty())
            named << a;
    // 55 matches the number of rows in actions_data; a named action added without a matching row
    // would fail every row of this test.
    QCOMPARE(named.size(), 55);

    auto* action = child<QAction>(&window, name);
    QVERIFY(action);
    QCOMPARE(action->text(), text);
    // PortableText gives the same spelling, such as "Ctrl+F", on every platform, so the expected
    // strings do not depend on the OS.
    QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), shortcut);
    QVERIFY(!action->isCheckable());
    QVERIFY(action->isEnabled());
    // With no group, the window owns the action directly. Grouped actions are owned by their
    // QActionGroup, which is in turn owned by the window.
    if (group.isEmpty()) {
        QCOMPARE(action->parent(), &window);
        QVERIFY(!action->actionGroup());
    } else {
        QVERIFY(action->actionGroup());
        QCOMPARE(action->actionGroup()->objectName(), group);
        QCOMPARE(action->parent(), action->actionGroup());
        QCOMPARE(action->actionGroup()->parent(), &window);
    }

    // trigger() emits triggered synchronously, and a same-thread auto connection runs the slot
    // before trigger() returns, so calls can be checked straight away.
    action->trigger();
    // The F-key defaults that the window keeps act on the form and note nothing.
    const QStringList keptDefaults = {"F1", "F2", "F9", "F10", "F11"};
    // For example, F10Action's slot "F10" is one of the kept defaults, so its row expects an empty
    // list. F3Action and F12Action reach Probe's overrides and record "F3" and "F12".
    QCOMPARE(window.calls, keptDefaults.contains(slot) ? QStringList() : QStringList{slot});
}

// sender is the widget's object name. how selects the stimulus: click, text, return, activated,
// textActivated, highlighted, itemClicked, itemDoubleClicked, or any other word for selecting a
// tree item. value is the signal argument, the typed text or the tree item's first column, and
// "checked" on a button means it is checked before the click.
void TestSalesMenus::widgetSignals_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");

    auto row = [](const char* tag, const char* sender, const char* how, const char* value,
                  const QStringList& expected) {
        QTest::newRow(tag) << QString::fromLatin1(sender) << QString::fromLatin1(how) << QString::fromLatin1(value)
                           << expected;
    };
    // Top of the window and page "F9 Sales"
    row("client highlighted", "NameComboBox", "highlighted", "3", {"clientDetails(3)"});
    // Activating the combo's text reaches the no-argument clientDetails, while highlighting an
    // index reaches clientDetails(int).
    row("client chosen", "NameComboBox", "textActivated", "TABLE 4", {"clientDetails"});
    row("waiter", "WaiterEdit", "return", "", {"waiterSelected"});
    row("price tier", "PriceComboBox", "activated", "2", {"vendPriceTierChanged(2)"});
    row("transfer", "pushButton30", "click", "", {"transferTable"});
    row("item chosen", "ItemComboBox", "textActivated", "BREAD", {"itemSelected(BREAD)"});
    row("category", "TypeComboBox", "activated", "1", {"categoryChanged(1)"});
    // Setting a line edit's text records vendItemChanged with the new text, so "2" gives
    // "vendItemChanged(2)".
    row("quantity typed", "QuantityEdit", "text", "2", {"vendItemChanged(2)"});
    row("discount typed", "LessEdit", "text", "10", {"vendItemChanged(10)"});
    row("price typed", "PriceEdit", "text", "3.50", {"vendItemChanged(3.50)"});
    row("total typed", "TotalEdit", "text", "7.00", {"vendItemChanged(7.00)"});
    row("quantity return", "QuantityEdit", "return", "", {"vendAddItem"});
    row("discount return", "LessEdit", "return", "", {"vendAddItem"});
    row("price return", "PriceEdit", "return", "", {"vendAddItem"});
    row("add", "AddButton", "click", "", {"vendAddItem"});
    row("remove", "RemoveButton", "click", "", {"vendRemoveItem"});
    // The tax boxes' own slots are form defaults that Probe leaves alone; what gets recorded is
    // their onward call to vendItemChanged, which is "0" whether the box is turned on or, as in
    // "tax 2 off", turned off.
    row("tax 1 on", "tax1_tb", "click", "", {"vendItemChanged(0)"});
    row("tax 2 on", "tax2_tb", "click", "", {"vendItemChanged(0)"});
    row("tax 2 off", "tax2_tb", "click", "checked", {"vendItemChanged(0)"});
    // The index passed is not always the number in the button's name: toolButton1 gives 0 and
    // toolButton21 gives 4, while toolButton19 and toolButton20 give 19 and 20.
    row("touch top level", "toolButton1", "click", "", {"touchButton(0)"});
    row("touch qty", "toolButton21", "click", "", {"touchButton(4)"});
    row("touch 19", "toolButton19", "click", "", {"touchButton(19)"});
    row("touch 20", "toolButton20", "click", "", {"touchButton(20)"});
    row("sale line clicked", "VendListView", "itemClicked", "2.000", {"vendListViewItemSelected(2.000)"});
    row("preview", "PreviewPushButton", "click", "", {"previewInvoice"});
    row("clear all", "PushButton3", "click", "", {"F5clearAll"});
    row("delete line", "PushButton4", "click", "", {"F6DeleteItem"});
    row("edit", "EditPushButton", "click", "", {"editInvoice"});
    row("order", "OrderButton", "click", "", {"orderInvoice"});
    row("print bill", "PushButton5", "click", "", {"processInvoice"});
    // Page "F10 Receipt"
    row("cash typed", "CashAmountEdit", "text", "20", {"amountTenderedChanged(20)"});
    row("card typed", "CardAmountEdit", "text", "21", {"amountTenderedChanged(21)"});
    row("cheque typed", "ChequeAmountEdit", "text", "22", {"amountTenderedChanged(22)"});
    row("coupon typed", "CouponAmountEdit", "text", "23", {"amountTenderedChanged(23)"});
    row("eft typed", "EFTAmountEdit", "text", "24", {"amountTenderedChanged(24)"});
    row("tip typed", "TipAmountEdit", "text", "25", {"amountTenderedChanged(25)"});
    // This check box reaches the no-argument amountTenderedChanged, unlike the amount fields,
    // which pass their text.
    row("keep credit", "checkBox4", "click", "", {"amountTenderedChanged"});
    row("card assist", "CardAssistPushButton", "click", "", {"cardAssist"});
    row("cheque assist", "ChequeAssistPushButton", "click", "", {"chequeAssist"});
    row("eft assist", "EFTAssistPushButton", "click", "", {"eftAssist"});
    row("cash pad", "pushButton32", "click", "", {"cashPad"});
    row("card pad", "pushButton33", "click", "", {"cardPad"});
    row("cheque pad", "pushButton34", "click", "", {"chequePad"});
    row("coupon pad", "pushButton35", "click", "", {"couponPad"});
    row("eft pad", "pushButton36", "click", "", {"eftPad"});
    row("tip pad", "pushButton37", "click", "", {"tipPad"});
    row("note 1", "bankNoteButton1", "click", "", {"fastCash1"});
    row("note 2", "bankNoteButton2", "click", "", {"fastCash2"});
    row("note 3", "bankNoteButton3", "click", "", {"fastCash3"});
    row("note 4", "bankNoteButton4", "click", "", {"fastCash4"});
    row("note 5", "bankNoteButton5", "click", "", {"fastCash5"});
    row("note 6", "bankNoteButton6", "click", "", {"fastCash6"});
    // Selecting an item in PayListView records payInvChanged, which takes no argument.
    row("invoice to pay", "PayListView", "select", "1001", {"payInvChanged"});
    row("receipt clear all", "pushButton37_2", "click", "", {"F5clearAll"});
    row("refresh", "PushButton10", "click", "", {"refreshReceipt"});
    row("cash drawer", "pushButton23", "click", "", {"cashDrawer"});
    // This button reaches the F12 slot that Probe overrides.
    row("snapscan", "pushButton23_2", "click", "", {"F12"});
    row("process", "PushButton11", "click", "", {"processReceipt"});
    // Pages "&Documents" and "Client"
    row("invoice opened", "InvoiceListView", "itemDoubleClicked", "1001", {"showPastInvoice"});
    row("receipt opened", "ReceiptListView", "itemDoubleClicked", "2001", {"showPastReceipt"});
    row("quote opened", "QuoteListView", "itemDoubleClicked", "3001", {"showPastQuote"});
    row("return opened", "RefundListView", "itemDoubleClicked", "4001", {"showPastRefund"});
    row("view invoice", "PushButton17", "click", "", {"showPastInvoice"});
    row("view receipt", "PushButton18", "click", "", {"showPastReceipt"});
    row("view quote", "PushButton17_2", "click", "", {"showPastQuote"});
    row("view return", "pushButton21", "click", "", {"showPastRefund"});
    row("pull quote", "pushButton22", "click", "", {"pullQuote"});
    row("void receipt", "pushButton28", "click", "", {"voidReceipt"});
    row("void invoice", "pushButton29", "click", "", {"voidInvoice"});
    row("history", "comboBox5", "activated", "3", {"historyPeriod(3)"});
    row("new client", "PushButton1_2", "click", "", {"newAccount"});
    row("update client", "PushButton2_2", "click", "", {"updateAccount"});
}

// Each widget signal reaches its slot once, and nothing else.
void TestSalesMenus::widgetSignals()
{
    QFETCH(QString, sender);
    QFETCH(QString, how);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);

    Probe window;
    // Looked up as a plain QWidget; the stimulus branches below cast it to the type they need.
    auto* widget = child<QWidget>(&window, sender);
    QVERIFY(widget);
    // Some senders start disabled (the client group, the tax and credit boxes).
    for (QWidget* w = widget; w; w = w->parentWidget())
        w->setEnabled(true);

    // Tree-widget senders get one top-level item whose first column is value; every other sender
    // gets a null item.
    auto* list = qobject_cast<QTreeWidget*>(widget);
    QTreeWidgetItem* item = list ? new QTreeWidgetItem(list, QStringList{value}) : nullptr;
    auto* button = qobject_cast<QAbstractButton*>(widget);
    // The button is checked before calls is cleared, so anything its toggling triggers is not
    // counted.
    if (button && value == QLatin1String("checked"))
        button->setChecked(true);
    window.calls.clear();

    if (how == QLatin1String("click")) {
        QVERIFY(button);
        // click() emits clicked and also toggles a checkable button, which is why "tax 2 off"
        // checks the button first.
        button->click();
    } else if (how == QLatin1String("text")) {
        // setText emits textChanged; the rows that use "text" all name line edits.
        qobject_cast<QLineEdit*>(widget)->setText(value);
    } else if (how == QLatin1String("return")) {
        // The key event goes straight to the widget, so this works without showing the window; for
        // a line edit, Return emits returnPressed.
        QTest::keyClick(widget, Qt::Key_Return);
    } else if (how == QLatin1String("activated")) {
        // In Qt 6 signals are public, so the combo's signal is emitted directly with the row's
        // index or text, and the combo needs no items.
        emit qobject_cast<QComboBox*>(widget)->activated(value.toInt());
    } else if (how == QLatin1String("textActivated")) {
        emit qobject_cast<QComboBox*>(widget)->textActivated(value);
    } else if (how == QLatin1String("highlighted")) {
        emit qobject_cast<QComboBox*>(widget)->highlighted(value.toInt());
    } else {
        // Only the tree-widget rows reach this branch, because it needs the item created above.
        QVERIFY(item);
        if (how == QLatin1String("itemClicked"))
            emit list->itemClicked(item, 0);
        else if (how == QLatin1String("itemDoubleClicked"))
            emit list->itemDoubleClicked(item, 0);
        else
            item->setSelected(true);
    }
    // An exact list comparison checks that the one expected slot ran once and that nothing else
    // was recorded.
    QCOMPARE(window.calls, expected);
}

// page is the object name of a TabWidget2 page, menuBarShown sets the menu bar's visibility before
// showing, and expected is the list Probe should record.
void TestSalesMenus::keys_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("menuBarShown");
    QTest::addColumn<QStringList>("expected");

    // Object names of the four TabWidget2 pages: sales, receipt, documents and client.
    const QString sales = QStringLiteral("tab");
    const QString receipt = QStringLiteral("tab_4");
    const QString documents = QStringLiteral("tab_5");
    const QString client = QStringLiteral("tab_6");
    // Wraps a key combination such as Qt::CTRL | Qt::Key_R in a single-key QKeySequence.
    auto key = [](QKeyCombination k) { return QKeySequence(k); };

    // Keys shared by an action and a button act once: the button of the page in front wins.
    QTest::newRow("F3 sales") << sales << key(Qt::Key_F3) << true << QStringList{"previewInvoice"};
    QTest::newRow("F3 receipt") << receipt << key(Qt::Key_F3) << true << QStringList{"refreshReceipt"};
    QTest::newRow("F3 documents") << documents << key(Qt::Key_F3) << true << QStringList{"F3"};
    QTest::newRow("F3 client") << client << key(Qt::Key_F3) << true << QStringList{"F3"};
    QTest::newRow("F12 sales") << sales << key(Qt::Key_F12) << true << QStringList{"F12"};
    QTest::newRow("F12 receipt") << receipt << key(Qt::Key_F12) << true << QStringList{"F12"};
    QTest::newRow("F12 documents") << documents << key(Qt::Key_F12) << true << QStringList{"F12"};
    // Button keys reach the button of the page in front.
    QTest::newRow("F5 sales") << sales << key(Qt::Key_F5) << true << QStringList{"F5clearAll"};
    QTest::newRow("F5 receipt") << receipt << key(Qt::Key_F5) << true << QStringList{"F5clearAll"};
    QTest::newRow("F6 sales") << sales << key(Qt::Key_F6) << true << QStringList{"F6DeleteItem"};
    QTest::newRow("F6 receipt") << receipt << key(Qt::Key_F6) << true << QStringList{"cashDrawer"};
    QTest::newRow("F7 sales") << sales << key(Qt::Key_F7) << true << QStringList{"orderInvoice"};
    QTest::newRow("F8 sales") << sales << key(Qt::Key_F8) << true << QStringList{"processInvoice"};
    QTest::newRow("F8 receipt") << receipt << key(Qt::Key_F8) << true << QStringList{"processReceipt"};
    // On the documents page no button or action takes F8, so nothing is recorded.
    QTest::newRow("F8 documents") << documents << key(Qt::Key_F8) << true << QStringList();
    QTest::newRow("Ctrl+R sales") << sales << key(Qt::CTRL | Qt::Key_R) << true << QStringList{"vendRemoveItem"};
    // Menu keys act with the menu bar hidden too, as in touch mode.
    QTest::newRow("Ctrl+F") << documents << key(Qt::CTRL | Qt::Key_F) << true << QStringList{"find"};
    QTest::newRow("Ctrl+F no menu bar") << sales << key(Qt::CTRL | Qt::Key_F) << false << QStringList{"find"};
    QTest::newRow("Ctrl+L no menu bar") << receipt << key(Qt::CTRL | Qt::Key_L) << false << QStringList{"clear"};
}

// Keys pressed in the shown window, as at the till.
void TestSalesMenus::keys()
{
    QFETCH(QString, page);
    QFETCH(QKeySequence, key);
    QFETCH(bool, menuBarShown);
    QFETCH(QStringList, expected);

    Probe window;
    // Visibility is set before the window is shown, so the shortcuts are tested with the bar in
    // that state from the start.
    window.menuBar()->setVisible(menuBarShown);
    QVERIFY(showActive(&window));
    window.TabWidget2->setCurrentWidget(child<QWidget>(&window, page));
    // Focusing the tab widget keeps the key away from any line edit on the page, so it is handled
    // as a shortcut.
    window.TabWidget2->setFocus();
    window.calls.clear();

    // Makes any warning that matches "Ambiguous" fail the test, which is what Qt logs when one key
    // matches more than one shortcut in the same context.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Ambiguous")));
    pressKey(&window, key);
    // A button's key clicks it after a short press animation.
    QTRY_COMPARE(window.calls, expected);
    // Waiting again and re-checking catches a second, later delivery of the same key, such as both
    // an action and a button firing.
    QTest::qWait(200);
    QCOMPARE(window.calls, expected);
}

// startPage and page are TabWidget2 pages, startInner and innerPage are tabWidget3 pages, and key
// is the Qt key code pressed.
void TestSalesMenus::pageKeys_data()
{
    QTest::addColumn<QString>("startPage");
    QTest::addColumn<QString>("startInner");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("innerPage");
    QTest::addColumn<QString>("focus"); // empty: not looked at

    const int f2 = Qt::Key_F2, f3 = Qt::Key_F3, f9 = Qt::Key_F9, f10 = Qt::Key_F10, f11 = Qt::Key_F11;
    QTest::newRow("F2 from receipt") << "tab_4"
                                     << "tab_3" << f2 << "tab"
                                     << "tab_2"
                                     << "ItemComboBox";
    QTest::newRow("F2 from grid") << "tab"
                                  << "tab_3" << f2 << "tab"
                                  << "tab_2"
                                  << "ItemComboBox";
    // F9 from the documents page brings the sales page forward with inner page tab_2 and puts the
    // focus on the item combo.
    QTest::newRow("F9 from documents") << "tab_5"
                                       << "tab_2" << f9 << "tab"
                                       << "tab_2"
                                       << "ItemComboBox";
    // Unlike F2, F9 leaves the inner page where it was: tab_3 stays tab_3.
    QTest::newRow("F9 keeps the grid") << "tab_4"
                                       << "tab_3" << f9 << "tab"
                                       << "tab_3"
                                       << "";
    QTest::newRow("F11 from receipt") << "tab_4"
                                      << "tab_2" << f11 << "tab"
                                      << "tab_3"
                                      << "";
    // F10 goes to the receipt page, tab_4, and puts the focus in the cash amount field.
    QTest::newRow("F10 from client") << "tab_6"
                                     << "tab_3" << f10 << "tab_4"
                                     << "tab_3"
                                     << "CashAmountEdit";
    // In the bare form, F3 on the client page changes neither page.
    QTest::newRow("F3 on client page") << "tab_6"
                                       << "tab_3" << f3 << "tab_6"
                                       << "tab_2"
                                       << "";
}

// The page keys that the window leaves to the form, pressed in the bare form.
void TestSalesMenus::pageKeys()
{
    QFETCH(QString, startPage);
    QFETCH(QString, startInner);
    QFETCH(int, key);
    QFETCH(QString, page);
    QFETCH(QString, innerPage);
    QFETCH(QString, focus);

    // A bare form, so that the form's own function-key slots run, including F3.
    SalesGui window;
    QVERIFY(showActive(&window));
    // Both pages are chosen by object name; child() warns if a name is missing.
    window.tabWidget3->setCurrentWidget(child<QWidget>(&window, startInner));
    window.TabWidget2->setCurrentWidget(child<QWidget>(&window, startPage));
    window.TabWidget2->setFocus();

    // The int key code becomes a single-key sequence.
    pressKey(&window, QKeySequence(key));
    QCOMPARE(window.TabWidget2->currentWidget()->objectName(), page);
    QCOMPARE(window.tabWidget3->currentWidget()->objectName(), innerPage);
    // An empty focus column means the focus is not checked for that row.
    if (!focus.isEmpty())
        QVERIFY(holdsFocus(child<QWidget>(&window, focus)));
}

// The empty-balance row checks that the balance is copied even when there is no text to copy.
void TestSalesMenus::f10TendersTheBalanceOnSecondPress_data()
{
    QTest::addColumn<QString>("balance");
    QTest::newRow("balance") << "123.45";
    QTest::newRow("empty balance") << "";
}

// The first F10 goes to the receipt page and leaves the cash field alone; the second tenders the
// whole balance in cash, as shown, leaves it selected and has the change worked out again.
void TestSalesMenus::f10TendersTheBalanceOnSecondPress()
{
    QFETCH(QString, balance);

    Probe window;
    QVERIFY(showActive(&window));
    // The cash field starts with a different amount, "7.00", so the test can tell whether the
    // first press leaves it alone.
    window.CurBalEdit->setText(balance);
    window.CashAmountEdit->setText(QStringLiteral("7.00"));
    // Precondition: the sales page is in front when the form opens.
    QCOMPARE(window.TabWidget2->currentWidget(), window.tab);
    window.calls.clear();

    // F10 is a kept default, so nothing is recorded on the first press. The page switches to
    // receipt and the existing "7.00" stays, selected.
    pressKey(&window, QKeySequence(Qt::Key_F10));
    QCOMPARE(window.calls, QStringList());
    QCOMPARE(window.TabWidget2->currentWidget(), window.tab_4);
    QCOMPARE(window.CashAmountEdit->text(), QStringLiteral("7.00"));
    QVERIFY(holdsFocus(window.CashAmountEdit));
    QCOMPARE(window.CashAmountEdit->selectedText(), QStringLiteral("7.00"));

    // A second press while already on the receipt page copies the balance into the cash field.
    pressKey(&window, QKeySequence(Qt::Key_F10));
    QCOMPARE(window.TabWidget2->currentWidget(), window.tab_4);
    QCOMPARE(window.CashAmountEdit->text(), balance);
    QCOMPARE(window.CashAmountEdit->selectedText(), balance);
    QVERIFY(holdsFocus(window.CashAmountEdit));
    QCOMPARE(window.CurBalEdit->text(), balance);
    // The text change records the balance, for example "amountTenderedChanged(123.45)"; an empty
    // balance gives "amountTenderedChanged()".
    QCOMPARE(window.calls, QStringList{QStringLiteral("amountTenderedChanged(%1)").arg(balance)});
}

// F1 starts a new table: waiter and last line cleared, the table field selected; the page in front
// and the sale lines stay.
void TestSalesMenus::f1KeepsThePageAndTheSale()
{
    // A bare form, because F1 is handled by the form itself.
    SalesGui window;
    // The enabling and the filled fields set up a table in progress before the window is shown.
    window.GroupBox1->setEnabled(true);
    QVERIFY(showActive(&window));
    // The table text is set before the sales page is enabled, because any change to the table
    // field disables that page, as tableTextShutsTheSalesPage checks; the reverse order would
    // leave it disabled.
    window.NameComboBox->setEditText(QStringLiteral("TABLE 7"));
    window.tab->setEnabled(true);
    // One sale line, which F1 must not remove.
    new QTreeWidgetItem(window.VendListView, QStringList{"1.000", "COFFEE", "0", "2.50"});
    window.WaiterEdit->setText(QStringLiteral("12"));
    window.invoicedItemLabel->setText(QStringLiteral("COFFEE 2.50"));
    // Putting the receipt page in front shows that F1 does not switch pages.
    window.TabWidget2->setCurrentWidget(window.tab_4);

    pressKey(&window, QKeySequence(Qt::Key_F1));
    QCOMPARE(window.TabWidget2->currentWidget(), window.tab_4);
    QCOMPARE(window.VendListView->topLevelItemCount(), 1);
    QVERIFY(window.tab->isEnabled());
    QCOMPARE(window.WaiterEdit->text(), QString());
    QCOMPARE(window.invoicedItemLabel->text(), QString());
    QCOMPARE(window.NameComboBox->currentText(), QStringLiteral("TABLE 7"));
    // The table text is kept but selected, so the next typing replaces it.
    QCOMPARE(window.NameComboBox->lineEdit()->selectedText(), QStringLiteral("TABLE 7"));
    QVERIFY(holdsFocus(window.NameComboBox));
}

// Three ways of changing the table field: typing into it, setting it from code and clearing it
// from code.
void TestSalesMenus::tableTextShutsTheSalesPage_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("typed") << "typed";
    QTest::newRow("set from code") << "set";
    QTest::newRow("cleared from code") << "cleared";
}

// Any change of the table field shuts the sales page until a table is chosen.
void TestSalesMenus::tableTextShutsTheSalesPage()
{
    QFETCH(QString, how);

    SalesGui window;
    // As in f1KeepsThePageAndTheSale, the table text is set before tab is enabled, so the starting
    // state has the sales page open.
    window.GroupBox1->setEnabled(true);
    window.NameComboBox->setEditText(QStringLiteral("TABLE 3"));
    window.tab->setEnabled(true);
    window.invoicedItemLabel->setText(QStringLiteral("COFFEE 2.50"));

    // keyClicks sends the events straight to the line edit, so this works without showing the
    // window; it appends "1" to "TABLE 3".
    if (how == QLatin1String("typed"))
        QTest::keyClicks(window.NameComboBox->lineEdit(), QStringLiteral("1"));
    else if (how == QLatin1String("set"))
        window.NameComboBox->setEditText(QStringLiteral("TABLE 4"));
    else
        window.NameComboBox->lineEdit()->clear();

    // After any of the three changes the sales page is disabled, the receipt page stays enabled
    // and the last-item label is cleared.
    QVERIFY(!window.tab->isEnabled());
    QVERIFY(window.tab_4->isEnabled());
    QCOMPARE(window.invoicedItemLabel->text(), QString());
}

// action holds either an action's object name or the name of one of two combo boxes. text is the
// exact warning text, including its irregular spacing.
void TestSalesMenus::notImplemented_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");

    QTest::newRow("preferences") << "editPreferencesAction"
                                 << "preferences () Not Implemented";
    QTest::newRow("cash up") << "fileCashUpAction"
                             << "cashUp() Not Implemented";
    QTest::newRow("commissions") << "ViewReportsGroupCommisonsAction"
                                 << "commissionReport () Not Implemented";
    QTest::newRow("client highlighted") << "NameComboBox"
                                        << "clientDetails (int) Not Implemented";
    QTest::newRow("item chosen") << "ItemComboBox"
                                 << "itemSelected () Not Implemented";
}

// A command that the bare form cannot do says so in a warning with one OK button.
void TestSalesMenus::notImplemented()
{
    QFETCH(QString, action);
    QFETCH(QString, text);

    // A bare form, so that its default slots run and raise the warning.
    SalesGui window;
    {
        // Declares the single expected warning by kind, title and text, and the button index used
        // to answer it.
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin Sales"), text).press(0);
        // findChild returns null for the combo-box names, so those rows fall through to the direct
        // signal emits below.
        if (auto* a = window.findChild<QAction*>(action))
            a->trigger();
        else if (action == QLatin1String("NameComboBox"))
            emit window.NameComboBox->highlighted(2);
        else
            emit window.ItemComboBox->textActivated(QStringLiteral("BREAD"));
        // Nothing expected is left unanswered, exactly one prompt was shown, it offered only OK,
        // and it was parented to the window.
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(prompts.seen().size(), 1);
        QCOMPARE(prompts.seen().first().buttons, QStringList{"OK"});
        QCOMPARE(prompts.seen().first().parent, &window);
    }
}

KELVARIN_TEST_MAIN(TestSalesMenus)
#include "tst_salesmenus.moc"
