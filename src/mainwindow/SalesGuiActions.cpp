// The form's actions, menus and accelerators, its signal connections, and the default slots that
// carry the window's own behaviour (function keys, page changes, the table field, the tax boxes).
#include "mainwindow/SalesGui.h"

#include "core/Prompt.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Creates an action owned by parent, so it is deleted with it. When parent is a QActionGroup, Qt
// also adds the action to that group. The object name lets name-based lookups such as findChild
// locate it.
QAction* makeAction(QObject* parent, const char* name)
{
    auto* action = new QAction(parent);
    action->setObjectName(QLatin1String(name));
    return action;
}

// Creates a group owned by the window. A QActionGroup is exclusive by default, so checkable
// members would otherwise uncheck one another.
QActionGroup* makeGroup(QObject* parent, const char* name)
{
    auto* group = new QActionGroup(parent);
    group->setObjectName(QLatin1String(name));
    // The members are plain commands, never a set of exclusive choices.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    return group;
}

// Focus and select the whole text, so that typing replaces it.
void focusAndSelect(QComboBox* box)
{
    box->setFocus();
    // Only an editable combo box has a line edit. For a non-editable one this returns null, and
    // the box just takes focus.
    if (QLineEdit* edit = box->lineEdit())
        edit->selectAll();
}

void focusAndSelect(QLineEdit* edit)
{
    edit->setFocus();
    edit->selectAll();
}

} // namespace

// Builds every QAction, the groups some of them belong to, and the whole menu bar. It must run
// after the page widgets exist, because tab, tab_5 and tab_6 receive actions here. It must also
// run before actionTexts and connectSignals, which both dereference the action pointers set here.
// Group membership and menu placement are independent: an action can be parented by a group yet
// sit in any menu, or be parented by the window and still appear in a submenu.
void SalesGui::buildActions()
{
    // The groups are created first because makeAction adds an action to a group only when that
    // group is already its parent at construction.
    fileMailActionGroup = makeGroup(this, "fileMailActionGroup");
    fileAdminActionGroup = makeGroup(this, "fileAdminActionGroup");
    editManageActionGroup = makeGroup(this, "editManageActionGroup");
    ViewReportsActionGroup = makeGroup(this, "ViewReportsActionGroup");
    editClientActionGroup = makeGroup(this, "editClientActionGroup");
    FKeyActionGroup = makeGroup(this, "FKeyActionGroup");

    // Group and menu do not match one for one. Renewals sits in the Mail menu but is parented by
    // the window, not by fileMailActionGroup.
    fileMailStatementsAction = makeAction(fileMailActionGroup, "fileMailStatementsAction");
    fileMailEmailAction = makeAction(fileMailActionGroup, "fileMailEmailAction");
    fileMailGroupRenewalsAction = makeAction(this, "fileMailGroupRenewalsAction");
    fileBackupAction = makeAction(fileAdminActionGroup, "fileBackupAction");
    fileCashUpAction = makeAction(fileAdminActionGroup, "fileCashUpAction");
    fileMonthEndAction = makeAction(fileAdminActionGroup, "fileMonthEndAction");
    fileReceiveStockAction = makeAction(fileAdminActionGroup, "fileReceiveStockAction");
    fileAdminGroupCash_DateAction = makeAction(this, "fileAdminGroupCash_DateAction");
    fileAdminGroupReset_SequenceAction = makeAction(this, "fileAdminGroupReset_SequenceAction");
    fileAdminGroupWaiter_Cash_UpAction = makeAction(this, "fileAdminGroupWaiter_Cash_UpAction");
    fileLogoutAction = makeAction(this, "fileLogoutAction");
    fileExitAction = makeAction(this, "fileExitAction");

    editFindAction = makeAction(this, "editFindAction");
    editSerialSearchAction = makeAction(this, "editSerialSearchAction");
    editEdit_Bill_CtrlF12Action = makeAction(this, "editEdit_Bill_CtrlF12Action");
    editClientPurgeAction = makeAction(editClientActionGroup, "editClientPurgeAction");
    editClientMergeAction = makeAction(editClientActionGroup, "editClientMergeAction");
    editManageGroupDepartmentsAction = makeAction(this, "editManageGroupDepartmentsAction");
    editInventoryAction = makeAction(editManageActionGroup, "editInventoryAction");
    editManageGroupCompositionsAction = makeAction(this, "editManageGroupCompositionsAction");
    editManageGroupOrdersAction = makeAction(this, "editManageGroupOrdersAction");
    editManageGroupSuppliersAction = makeAction(this, "editManageGroupSuppliersAction");
    editClearAllAction = makeAction(this, "editClearAllAction");
    editPreferencesAction = makeAction(this, "editPreferencesAction");
    editReturnsAction = makeAction(this, "editReturnsAction");

    viewStatementAction = makeAction(this, "viewStatementAction");
    viewJournalAction = makeAction(this, "viewJournalAction");
    viewAuditAction = makeAction(this, "viewAuditAction");
    ViewReportsGroupOutstanding_InvoicesAction = makeAction(this, "ViewReportsGroupOutstanding_InvoicesAction");
    ViewReportsGroupPending_OrdersAction = makeAction(this, "ViewReportsGroupPending_OrdersAction");
    viewReportsInventoryAction = makeAction(ViewReportsActionGroup, "viewReportsInventoryAction");
    viewReportsNewClientsAction = makeAction(ViewReportsActionGroup, "viewReportsNewClientsAction");
    viewReportsClientPurchasesAction = makeAction(ViewReportsActionGroup, "viewReportsClientPurchasesAction");
    viewReportsClientExpenditureAction = makeAction(ViewReportsActionGroup, "viewReportsClientExpenditureAction");
    viewReportsClientDebtAction = makeAction(ViewReportsActionGroup, "viewReportsClientDebtAction");
    ViewReportsGroupCommisonsAction = makeAction(ViewReportsActionGroup, "ViewReportsGroupCommisonsAction");
    ViewReportsGroupStock_LevelsAction = makeAction(this, "ViewReportsGroupStock_LevelsAction");
    ViewReportsGroupRecieved_Stock_AuditAction =
        makeAction(ViewReportsActionGroup, "ViewReportsGroupRecieved_Stock_AuditAction");
    ViewReportsGroupActionsAction = makeAction(this, "ViewReportsGroupActionsAction");
    ViewReportsGroupSP_PerformanceAction = makeAction(ViewReportsActionGroup, "ViewReportsGroupSP_PerformanceAction");
    ViewReportsGroupPerformance_AnalysisAction = makeAction(this, "ViewReportsGroupPerformance_AnalysisAction");
    ViewReportsGroupPrice_ListAction = makeAction(this, "ViewReportsGroupPrice_ListAction");
    ViewReportsGroupAll_clientsAction = makeAction(this, "ViewReportsGroupAll_clientsAction");
    ViewReportsGroupReturnablesAction = makeAction(this, "ViewReportsGroupReturnablesAction");
    ViewReportsGroupDaily_Stock_SalesAction = makeAction(this, "ViewReportsGroupDaily_Stock_SalesAction");
    ViewReportsGroupVoided_documentsAction = makeAction(this, "ViewReportsGroupVoided_documentsAction");

    helpContentsAction = makeAction(this, "helpContentsAction");
    helpAboutAction = makeAction(this, "helpAboutAction");

    // The function-key actions are put in no menu. Their shortcuts, set in actionTexts, fire only
    // through the widgets they are added to below.
    F1Action = makeAction(FKeyActionGroup, "F1Action");
    F2Action = makeAction(FKeyActionGroup, "F2Action");
    F3Action = makeAction(FKeyActionGroup, "F3Action");
    F9Action = makeAction(FKeyActionGroup, "F9Action");
    F10Action = makeAction(FKeyActionGroup, "F10Action");
    F11Action = makeAction(FKeyActionGroup, "F11Action");
    F12Action = makeAction(FKeyActionGroup, "F12Action");

    // Keys that act wherever the focus is in the window, menu bar shown or not (touch mode hides it).
    addActions({F1Action, F2Action, F9Action, F10Action, F11Action, editFindAction, editClearAllAction});
    // F3 and F12 are also the keys of buttons: "F3 Preview" on the sales page, "F3 Refresh" and
    // "F12 SnapScan" on the receipt page. Two live shortcuts on one key cancel each other out, so
    // these two act only on the pages where no button holds their key.
    tab_5->addAction(F3Action);
    // In the end F3 lives on tab_5 and tab_6, and F12 on tab, tab_5 and tab_6; tab_4 holds
    // neither. A page that is not the current tab is hidden, and Qt does not fire a shortcut whose
    // only widgets are hidden or disabled. So these keys follow the visible page.
    tab_6->addAction(F3Action);
    tab->addAction(F12Action);
    tab_5->addAction(F12Action);
    tab_6->addAction(F12Action);

    // setMenuBar hands the bar to the window. Its menus are added below in the order they appear:
    // File, Edit, View, Help.
    menubar = new QMenuBar(this);
    menubar->setObjectName(QStringLiteral("menubar"));
    setMenuBar(menubar);

    // The menus get no titles here. actionTexts sets them later, so the bar shows empty entries
    // until it has run.
    fileMenu = new QMenu(this);
    fileMailMenu = new QMenu(this);
    fileAdminMenu = new QMenu(this);
    // With QMenu's default collapsible separators, a separator at the very top of a menu is not
    // drawn.
    fileMenu->addSeparator();
    fileMenu->addMenu(fileMailMenu);
    fileMailMenu->addActions({fileMailStatementsAction, fileMailEmailAction, fileMailGroupRenewalsAction});
    fileMenu->addSeparator();
    fileMenu->addMenu(fileAdminMenu);
    // The list order is the display order. It mixes members of fileAdminActionGroup with actions
    // parented by the window.
    fileAdminMenu->addActions({fileBackupAction, fileCashUpAction, fileMonthEndAction, fileReceiveStockAction,
                               fileAdminGroupCash_DateAction, fileAdminGroupReset_SequenceAction,
                               fileAdminGroupWaiter_Cash_UpAction});
    fileMenu->addAction(fileLogoutAction);
    fileMenu->addSeparator();
    fileMenu->addAction(fileExitAction);
    menubar->addMenu(fileMenu);

    editMenu = new QMenu(this);
    editClientMenu = new QMenu(this);
    editManageMenu = new QMenu(this);
    // Find is the same action the window holds for its Ctrl+F key, so the menu entry and the key
    // share one shortcut and do not clash.
    editMenu->addActions({editFindAction, editSerialSearchAction, editEdit_Bill_CtrlF12Action});
    editMenu->addSeparator();
    editMenu->addMenu(editClientMenu);
    editClientMenu->addActions({editClientPurgeAction, editClientMergeAction});
    editMenu->addMenu(editManageMenu);
    editManageMenu->addActions({editManageGroupDepartmentsAction, editInventoryAction,
                                editManageGroupCompositionsAction, editManageGroupOrdersAction,
                                editManageGroupSuppliersAction});
    editMenu->addSeparator();
    editMenu->addAction(editClearAllAction);
    editMenu->addSeparator();
    editMenu->addActions({editPreferencesAction, editReturnsAction});
    menubar->addMenu(editMenu);

    viewMenu = new QMenu(this);
    viewReportsMenu = new QMenu(this);
    viewMenu->addActions({viewStatementAction, viewJournalAction, viewAuditAction});
    viewMenu->addSeparator();
    viewMenu->addMenu(viewReportsMenu);
    // This order is the menu order. Only some of these actions belong to ViewReportsActionGroup;
    // that does not change where they appear.
    viewReportsMenu->addActions(
        {ViewReportsGroupOutstanding_InvoicesAction, ViewReportsGroupPending_OrdersAction, viewReportsInventoryAction,
         viewReportsNewClientsAction, viewReportsClientPurchasesAction, viewReportsClientExpenditureAction,
         viewReportsClientDebtAction, ViewReportsGroupCommisonsAction, ViewReportsGroupStock_LevelsAction,
         ViewReportsGroupRecieved_Stock_AuditAction, ViewReportsGroupActionsAction,
         ViewReportsGroupSP_PerformanceAction, ViewReportsGroupPerformance_AnalysisAction,
         ViewReportsGroupPrice_ListAction, ViewReportsGroupAll_clientsAction, ViewReportsGroupReturnablesAction,
         ViewReportsGroupDaily_Stock_SalesAction, ViewReportsGroupVoided_documentsAction});
    menubar->addMenu(viewMenu);

    helpMenu = new QMenu(this);
    helpMenu->addAction(helpContentsAction);
    helpMenu->addSeparator();
    helpMenu->addAction(helpAboutAction);
    menubar->addMenu(helpMenu);
}

// Sets the visible text, mnemonics and key sequences of every action, and the menu titles. Every
// string goes through tr, so calling this again after buildActions reapplies the texts in the
// current translation.
void SalesGui::actionTexts()
{
    fileMailStatementsAction->setText(tr("&Statements"));
    fileMailEmailAction->setText(tr("&Email"));
    fileMailGroupRenewalsAction->setText(tr("Renewals"));
    fileBackupAction->setText(tr("&Backup"));
    fileCashUpAction->setText(tr("&Cash Up"));
    fileMonthEndAction->setText(tr("&Month End"));
    fileReceiveStockAction->setText(tr("&Receive Stock"));
    fileAdminGroupCash_DateAction->setText(tr("Cash &Date"));
    fileAdminGroupReset_SequenceAction->setText(tr("Reset Sequence"));
    fileAdminGroupWaiter_Cash_UpAction->setText(tr("Waiter Cash Up"));
    fileLogoutAction->setText(tr("&Logout"));
    fileExitAction->setText(tr("E&xit"));
    // Icon text is kept separate from the menu text so that a toolbar label shows no mnemonic
    // ampersand.
    fileExitAction->setIconText(tr("Exit"));
    // An empty QKeySequence removes any shortcut the action might hold.
    fileExitAction->setShortcut(QKeySequence());

    editFindAction->setText(tr("&Find"));
    // Even key sequences pass through tr, so a translation can change which key triggers Find.
    editFindAction->setShortcut(QKeySequence(tr("Ctrl+F")));
    editSerialSearchAction->setText(tr("&Search on S/N .."));
    editEdit_Bill_CtrlF12Action->setText(tr("Change Invoice"));
    editClientPurgeAction->setText(tr("&Purge"));
    editClientMergeAction->setText(tr("&Merge"));
    editManageGroupDepartmentsAction->setText(tr("&Departments"));
    editInventoryAction->setText(tr("&Inventory"));
    editManageGroupCompositionsAction->setText(tr("&Compositions"));
    editManageGroupOrdersAction->setText(tr("&Orders"));
    editManageGroupSuppliersAction->setText(tr("&Suppliers"));
    editClearAllAction->setText(tr("C&lear All"));
    editClearAllAction->setShortcut(QKeySequence(tr("Ctrl+L")));
    editPreferencesAction->setText(tr("&Preferences ..."));
    editReturnsAction->setText(tr("Returns"));

    viewStatementAction->setText(tr("&Statement"));
    viewJournalAction->setText(tr("&Journal"));
    viewAuditAction->setText(tr("&Audit"));
    ViewReportsGroupOutstanding_InvoicesAction->setText(tr("&Outstanding Invoices"));
    ViewReportsGroupPending_OrdersAction->setText(tr("&Pending Orders"));
    viewReportsInventoryAction->setText(tr("&Inventory Performance"));
    viewReportsNewClientsAction->setText(tr("&New Clients"));
    viewReportsClientPurchasesAction->setText(tr("Client &Purchases"));
    viewReportsClientExpenditureAction->setText(tr("Client &Expenditure"));
    viewReportsClientDebtAction->setText(tr("Client &Debt"));
    ViewReportsGroupCommisonsAction->setText(tr("&Commissons"));
    ViewReportsGroupStock_LevelsAction->setText(tr("Stock &Levels"));
    ViewReportsGroupRecieved_Stock_AuditAction->setText(tr("&Recieved Stock Audit"));
    ViewReportsGroupActionsAction->setText(tr("&Actions"));
    ViewReportsGroupSP_PerformanceAction->setText(tr("S/P Performance"));
    ViewReportsGroupPerformance_AnalysisAction->setText(tr("Performance Anal&ysis"));
    ViewReportsGroupPrice_ListAction->setText(tr("Price List"));
    ViewReportsGroupAll_clientsAction->setText(tr("All clients"));
    ViewReportsGroupReturnablesAction->setText(tr("Returnables"));
    ViewReportsGroupDaily_Stock_SalesAction->setText(tr("Daily Stock Sales"));
    ViewReportsGroupVoided_documentsAction->setText(tr("&Voided documents"));

    helpContentsAction->setText(tr("&Contents..."));
    helpContentsAction->setIconText(tr("Contents"));
    helpContentsAction->setShortcut(QKeySequence());
    helpAboutAction->setText(tr("&About..."));
    helpAboutAction->setIconText(tr("About"));
    helpAboutAction->setShortcut(QKeySequence());

    // The function-key actions share a generic text. They are in no menu, so that text is never
    // shown as a label.
    const QList<QAction*> keys = {F1Action, F2Action, F3Action, F9Action, F10Action, F11Action, F12Action};
    for (QAction* key : keys)
        key->setText(tr("Action"));
    // These shortcuts only take effect on the widgets buildActions attached each action to. For
    // example, F3 does nothing while tab is the current page.
    F1Action->setShortcut(QKeySequence(tr("F1")));
    F2Action->setShortcut(QKeySequence(tr("F2")));
    F3Action->setShortcut(QKeySequence(tr("F3")));
    F9Action->setShortcut(QKeySequence(tr("F9")));
    F10Action->setShortcut(QKeySequence(tr("F10")));
    F11Action->setShortcut(QKeySequence(tr("F11")));
    F12Action->setShortcut(QKeySequence(tr("F12")));

    // Submenu labels, then the menu-bar titles.
    fileMailMenu->setTitle(tr("&Mail"));
    fileAdminMenu->setTitle(tr("&Admin"));
    editClientMenu->setTitle(tr("&Clients"));
    editManageMenu->setTitle(tr("&Manage"));
    viewReportsMenu->setTitle(tr("&Reports"));
    fileMenu->setTitle(tr("&File"));
    editMenu->setTitle(tr("&Edit"));
    viewMenu->setTitle(tr("&View"));
    helpMenu->setTitle(tr("&Help"));
}

// Wires actions, buttons, edits and lists to the window's slots. It needs buildActions and the
// page widgets done first. Qt's default connection type allows duplicates, so calling this a
// second time would make every slot run twice per signal.
void SalesGui::connectSignals()
{
    // Menu commands
    connect(fileMailStatementsAction, &QAction::triggered, this, &SalesGui::mailStatements);
    connect(fileMailEmailAction, &QAction::triggered, this, &SalesGui::emailRun);
    connect(fileMailGroupRenewalsAction, &QAction::triggered, this, &SalesGui::renewals);
    connect(fileBackupAction, &QAction::triggered, this, &SalesGui::backup);
    connect(fileCashUpAction, &QAction::triggered, this, &SalesGui::cashUp);
    connect(fileMonthEndAction, &QAction::triggered, this, &SalesGui::monthEnd);
    connect(fileReceiveStockAction, &QAction::triggered, this, &SalesGui::receiveStock);
    connect(fileAdminGroupCash_DateAction, &QAction::triggered, this, &SalesGui::cashDate);
    connect(fileAdminGroupReset_SequenceAction, &QAction::triggered, this, &SalesGui::resetSequence);
    connect(fileAdminGroupWaiter_Cash_UpAction, &QAction::triggered, this, &SalesGui::waiterCashUp);
    connect(fileLogoutAction, &QAction::triggered, this, &SalesGui::logout);
    // Through the close event, so that quitting asks first.
    connect(fileExitAction, &QAction::triggered, this, &QWidget::close);

    connect(editFindAction, &QAction::triggered, this, &SalesGui::find);
    connect(editSerialSearchAction, &QAction::triggered, this, &SalesGui::serialSearch);
    connect(editEdit_Bill_CtrlF12Action, &QAction::triggered, this, &SalesGui::editBill);
    connect(editClientPurgeAction, &QAction::triggered, this, &SalesGui::purgeClient);
    connect(editClientMergeAction, &QAction::triggered, this, &SalesGui::mergeClient);
    connect(editManageGroupDepartmentsAction, &QAction::triggered, this, &SalesGui::manageDepartments);
    connect(editInventoryAction, &QAction::triggered, this, &SalesGui::editInventory);
    connect(editManageGroupCompositionsAction, &QAction::triggered, this, &SalesGui::manageCompositions);
    connect(editManageGroupOrdersAction, &QAction::triggered, this, &SalesGui::manageStockOrders);
    connect(editManageGroupSuppliersAction, &QAction::triggered, this, &SalesGui::manageSuppliers);
    connect(editClearAllAction, &QAction::triggered, this, &SalesGui::clear);
    connect(editPreferencesAction, &QAction::triggered, this, &SalesGui::preferences);
    connect(editReturnsAction, &QAction::triggered, this, &SalesGui::editReturns);

    connect(viewStatementAction, &QAction::triggered, this, &SalesGui::viewStatement);
    connect(viewJournalAction, &QAction::triggered, this, &SalesGui::journalTrail);
    connect(viewAuditAction, &QAction::triggered, this, &SalesGui::auditTrail);
    connect(ViewReportsGroupOutstanding_InvoicesAction, &QAction::triggered, this, &SalesGui::outstandingInvoices);
    connect(ViewReportsGroupPending_OrdersAction, &QAction::triggered, this, &SalesGui::pendingOrders);
    connect(viewReportsInventoryAction, &QAction::triggered, this, &SalesGui::merchandiseReport);
    connect(viewReportsNewClientsAction, &QAction::triggered, this, &SalesGui::newClientsReport);
    connect(viewReportsClientPurchasesAction, &QAction::triggered, this, &SalesGui::clientPurchasesReport);
    connect(viewReportsClientExpenditureAction, &QAction::triggered, this, &SalesGui::clientExpenditureReport);
    connect(viewReportsClientDebtAction, &QAction::triggered, this, &SalesGui::clientDebtReport);
    connect(ViewReportsGroupCommisonsAction, &QAction::triggered, this, &SalesGui::commissionReport);
    connect(ViewReportsGroupStock_LevelsAction, &QAction::triggered, this, &SalesGui::stockLevelReport);
    connect(ViewReportsGroupRecieved_Stock_AuditAction, &QAction::triggered, this, &SalesGui::stockTraceAudit);
    connect(ViewReportsGroupActionsAction, &QAction::triggered, this, &SalesGui::actionReport);
    connect(ViewReportsGroupSP_PerformanceAction, &QAction::triggered, this, &SalesGui::SpPerformanceReport);
    connect(ViewReportsGroupPerformance_AnalysisAction, &QAction::triggered, this, &SalesGui::analysisReport);
    connect(ViewReportsGroupPrice_ListAction, &QAction::triggered, this, &SalesGui::priceList);
    connect(ViewReportsGroupAll_clientsAction, &QAction::triggered, this, &SalesGui::allClientsReport);
    connect(ViewReportsGroupReturnablesAction, &QAction::triggered, this, &SalesGui::returnablesReport);
    connect(ViewReportsGroupDaily_Stock_SalesAction, &QAction::triggered, this, &SalesGui::dailySalesReport);
    connect(ViewReportsGroupVoided_documentsAction, &QAction::triggered, this, &SalesGui::voidsReport);

    connect(helpContentsAction, &QAction::triggered, this, &SalesGui::helpContents);
    connect(helpAboutAction, &QAction::triggered, this, &SalesGui::helpAbout);

    // Function keys
    connect(F1Action, &QAction::triggered, this, &SalesGui::F1);
    connect(F2Action, &QAction::triggered, this, &SalesGui::F2);
    connect(F3Action, &QAction::triggered, this, &SalesGui::F3);
    connect(F9Action, &QAction::triggered, this, &SalesGui::F9);
    connect(F10Action, &QAction::triggered, this, &SalesGui::F10);
    connect(F11Action, &QAction::triggered, this, &SalesGui::F11);
    connect(F12Action, &QAction::triggered, this, &SalesGui::F12);

    // Top of the window and page "F9 Sales"
    connect(NameComboBox, &QComboBox::editTextChanged, this, &SalesGui::tableTextChanged);
    // highlighted passes the row under the mouse or keys to the int overload. textActivated uses
    // the no-argument overload, so the client details follow both browsing and a final choice.
    // qOverload is needed because clientDetails is overloaded.
    connect(NameComboBox, &QComboBox::highlighted, this, qOverload<int>(&SalesGui::clientDetails));
    connect(NameComboBox, &QComboBox::textActivated, this, qOverload<>(&SalesGui::clientDetails));
    // The waiter is taken only when Return is pressed, not on every keystroke.
    connect(WaiterEdit, &QLineEdit::returnPressed, this, &SalesGui::waiterSelected);
    // activated fires only on a user choice, not when code changes the current index.
    connect(PriceComboBox, &QComboBox::activated, this, &SalesGui::vendPriceTierChanged);
    connect(pushButton30, &QPushButton::clicked, this, &SalesGui::transferTable);
    // currentChanged gives an index; the lambda turns it into the page widget so tabChanged can
    // compare pointers. For index -1, widget() returns null and tabChanged does nothing.
    connect(TabWidget2, &QTabWidget::currentChanged, this,
            [this](int index) { tabChanged(TabWidget2->widget(index)); });
    // Fires when the user chooses an item, not while they are still typing.
    connect(ItemComboBox, &QComboBox::textActivated, this, &SalesGui::itemSelected);
    connect(TypeComboBox, &QComboBox::activated, this, &SalesGui::categoryChanged);
    // All four edits, including TotalEdit, send their new text to vendItemChanged. A change in any
    // one of them, typed or set by code, runs it.
    for (QLineEdit* edit : {QuantityEdit, LessEdit, PriceEdit, TotalEdit})
        connect(edit, &QLineEdit::textChanged, this, &SalesGui::vendItemChanged);
    // Return adds the line from Quantity, Less or Price, but not from TotalEdit.
    for (QLineEdit* edit : {QuantityEdit, LessEdit, PriceEdit})
        connect(edit, &QLineEdit::returnPressed, this, &SalesGui::vendAddItem);
    connect(AddButton, &QPushButton::clicked, this, &SalesGui::vendAddItem);
    connect(RemoveButton, &QPushButton::clicked, this, &SalesGui::vendRemoveItem);
    // clicked is emitted only by user action, so setChecked calls from code do not recompute the
    // line.
    connect(tax1_tb, &QCheckBox::clicked, this, &SalesGui::vendTaxChanged);
    connect(tax2_tb, &QCheckBox::clicked, this, &SalesGui::vendTaxChanged);
    // idClicked passes the id the button was registered with in buttonGroup1Ids, so one slot
    // serves every touch button.
    connect(buttonGroup1Ids, &QButtonGroup::idClicked, this, &SalesGui::touchButton);
    connect(VendListView, &QTreeWidget::itemClicked, this, &SalesGui::vendListViewItemSelected);
    connect(PreviewPushButton, &QPushButton::clicked, this, &SalesGui::previewInvoice);
    // The same clear slot is also bound to pushButton37_2 on the receipt page.
    connect(PushButton3, &QPushButton::clicked, this, &SalesGui::F5clearAll);
    connect(PushButton4, &QPushButton::clicked, this, &SalesGui::F6DeleteItem);
    connect(EditPushButton, &QPushButton::clicked, this, &SalesGui::editInvoice);
    connect(OrderButton, &QPushButton::clicked, this, &SalesGui::orderInvoice);
    connect(PushButton5, &QPushButton::clicked, this, &SalesGui::processInvoice);

    // Page "F10 Receipt"
    for (QLineEdit* edit :
         {CashAmountEdit, CardAmountEdit, ChequeAmountEdit, CouponAmountEdit, EFTAmountEdit, TipAmountEdit})
        connect(edit, &QLineEdit::textChanged, this, qOverload<const QString&>(&SalesGui::amountTenderedChanged));
    // The tender edits pass their new text to the QString overload. The check box uses the
    // no-argument overload, since clicked carries only a bool.
    connect(checkBox4, &QCheckBox::clicked, this, qOverload<>(&SalesGui::amountTenderedChanged));
    connect(CardAssistPushButton, &QPushButton::clicked, this, &SalesGui::cardAssist);
    connect(ChequeAssistPushButton, &QPushButton::clicked, this, &SalesGui::chequeAssist);
    connect(EFTAssistPushButton, &QPushButton::clicked, this, &SalesGui::eftAssist);
    // Each pad button opens entry for one tender type, matching the six amount edits connected
    // above.
    connect(pushButton32, &QPushButton::clicked, this, &SalesGui::cashPad);
    connect(pushButton33, &QPushButton::clicked, this, &SalesGui::cardPad);
    connect(pushButton34, &QPushButton::clicked, this, &SalesGui::chequePad);
    connect(pushButton35, &QPushButton::clicked, this, &SalesGui::couponPad);
    connect(pushButton36, &QPushButton::clicked, this, &SalesGui::eftPad);
    connect(pushButton37, &QPushButton::clicked, this, &SalesGui::tipPad);
    // Each of the six note buttons has its own slot rather than one slot with an id.
    connect(bankNoteButton1, &QPushButton::clicked, this, &SalesGui::fastCash1);
    connect(bankNoteButton2, &QPushButton::clicked, this, &SalesGui::fastCash2);
    connect(bankNoteButton3, &QPushButton::clicked, this, &SalesGui::fastCash3);
    connect(bankNoteButton4, &QPushButton::clicked, this, &SalesGui::fastCash4);
    connect(bankNoteButton5, &QPushButton::clicked, this, &SalesGui::fastCash5);
    connect(bankNoteButton6, &QPushButton::clicked, this, &SalesGui::fastCash6);
    // itemSelectionChanged also fires when code changes or clears the selection, not just on a
    // click.
    connect(PayListView, &QTreeWidget::itemSelectionChanged, this, &SalesGui::payInvChanged);
    connect(pushButton37_2, &QPushButton::clicked, this, &SalesGui::F5clearAll);
    connect(PushButton10, &QPushButton::clicked, this, &SalesGui::refreshReceipt);
    connect(pushButton23, &QPushButton::clicked, this, &SalesGui::cashDrawer);
    // This button runs the same slot as the F12 key.
    connect(pushButton23_2, &QPushButton::clicked, this, &SalesGui::F12);
    connect(PushButton11, &QPushButton::clicked, this, &SalesGui::processReceipt);

    // Pages "&Documents" and "Client". A double click opens the document, in the returns list too.
    connect(InvoiceListView, &QTreeWidget::itemDoubleClicked, this, &SalesGui::showPastInvoice);
    connect(ReceiptListView, &QTreeWidget::itemDoubleClicked, this, &SalesGui::showPastReceipt);
    connect(QuoteListView, &QTreeWidget::itemDoubleClicked, this, &SalesGui::showPastQuote);
    connect(RefundListView, &QTreeWidget::itemDoubleClicked, this, &SalesGui::showPastRefund);
    // Each document type can be opened by double click or by its button, and both reach the same
    // slot.
    connect(PushButton17, &QPushButton::clicked, this, &SalesGui::showPastInvoice);
    connect(PushButton18, &QPushButton::clicked, this, &SalesGui::showPastReceipt);
    connect(PushButton17_2, &QPushButton::clicked, this, &SalesGui::showPastQuote);
    connect(pushButton21, &QPushButton::clicked, this, &SalesGui::showPastRefund);
    connect(pushButton22, &QPushButton::clicked, this, &SalesGui::pullQuote);
    connect(pushButton28, &QPushButton::clicked, this, &SalesGui::voidReceipt);
    connect(pushButton29, &QPushButton::clicked, this, &SalesGui::voidInvoice);
    // activated passes the chosen index and fires only on a user choice.
    connect(comboBox5, &QComboBox::activated, this, &SalesGui::historyPeriod);
    connect(PushButton1_2, &QPushButton::clicked, this, &SalesGui::newAccount);
    connect(PushButton2_2, &QPushButton::clicked, this, &SalesGui::updateAccount);
}

// The focus follows the page: the item field on the sales page, the cash field on the receipt page.
void SalesGui::tabChanged(QWidget* page)
{
    // Focus is moved only for tab and tab_4. Any other page, or a null page, leaves the focus
    // where it was.
    if (page == tab)
        ItemComboBox->setFocus();
    else if (page == tab_4)
        CashAmountEdit->setFocus();
}

// A tax box changed: work the line total out again.
void SalesGui::vendTaxChanged()
{
    // This reuses the line-edit handler. No edit's text caused the call, so a literal "0" fills
    // its parameter.
    vendItemChanged(QStringLiteral("0"));
}

// A new table is being entered: the sales page stays shut until the table is chosen.
void SalesGui::tableTextChanged(const QString&)
{
    // The text is ignored; any change, even one character, shuts the page. A disabled page passes
    // its state to all its children, and it also stops F12, which is attached to it, from firing
    // there.
    tab->setEnabled(false);
    invoicedItemLabel->setText(QString());
}

// Starts a new table. The waiter field is emptied and the table name is selected, so the first
// typed key replaces it. That edit emits editTextChanged, which shuts the sales page through
// tableTextChanged until a table is chosen again.
void SalesGui::F1()
{
    WaiterEdit->clear();
    focusAndSelect(NameComboBox);
    invoicedItemLabel->setText(QString());
}

void SalesGui::F2()
{
    // Does nothing unless pageOpen accepts the sales page.
    if (!pageOpen(tab))
        return;
    TabWidget2->setCurrentWidget(tab);
    // Inside the sales page, the inner tab tab_2 is brought forward before the item field takes
    // focus.
    tabWidget3->setCurrentWidget(tab_2);
    focusAndSelect(ItemComboBox);
}

// Unlike F2, this neither asks pageOpen nor changes the outer page. It only brings tab_2 forward
// in the inner tabs and focuses the category box.
void SalesGui::F3()
{
    tabWidget3->setCurrentWidget(tab_2);
    TypeComboBox->setFocus();
}

// Same guard as F2, but it only changes the page and leaves the focus alone.
void SalesGui::F9()
{
    if (!pageOpen(tab))
        return;
    TabWidget2->setCurrentWidget(tab);
}

// Pressed on the receipt page, F10 tenders the whole balance in cash.
void SalesGui::F10()
{
    if (!pageOpen(tab_4))
        return;
    // The test runs before the page switch, so the first press from another page only switches. A
    // second press, already on tab_4, copies the balance text, say "125.50", into the cash field.
    // Setting that text emits textChanged and so runs amountTenderedChanged.
    if (TabWidget2->currentWidget() == tab_4)
        CashAmountEdit->setText(wholeBalanceText());
    TabWidget2->setCurrentWidget(tab_4);
    // The text is selected, so a typed amount replaces the proposed one.
    focusAndSelect(CashAmountEdit);
}

// Returns the balance field's text exactly as shown, with whatever formatting it holds, and does
// no parsing.
QString SalesGui::wholeBalanceText() const
{
    return CurBalEdit->text();
}

// Same guard as F2, but it brings the inner tab tab_3 forward instead of tab_2.
void SalesGui::F11()
{
    if (!pageOpen(tab))
        return;
    TabWidget2->setCurrentWidget(tab);
    tabWidget3->setCurrentWidget(tab_3);
}

// Shows a warning through Prompt, with the window as parent. The %1 placeholder lets a translation
// move the feature name; the title is passed untranslated.
void SalesGui::notImpl(const QString& what)
{
    Prompt::warning(this, QStringLiteral("Kelvarin Sales"), tr("%1 Not Implemented").arg(what));
}
