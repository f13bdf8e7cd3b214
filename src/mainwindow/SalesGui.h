/*
 * Declares the till's main-window form and the order in which it is built. The constructor builds
 * the widgets, then the actions, sets the texts, sizes the window, connects the signals, sets the
 * focus order and buddies, and finally watches every page of `TabWidget2`. Widget and action
 * pointers stay null until their build step has run, so later steps may rely only on members built
 * by earlier ones. The form and its subclass share the widgets as public members, and the subclass
 * replaces the virtual slots. `Sales::backup` is one such replacement: it writes the database to a
 * backup file and hands that file to a media command.
 */
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QPixmap>

// Forward declarations are enough because the class holds these types only through pointers.
// `QImage` and `QPixmap` are included whole, since the pictures below are held by value.
class QAction;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTextEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// The main-window form: builds every widget, layout, action and menu of the window and sets their
// texts. It holds no business logic; `Sales` fills the widgets and overrides nearly every slot.
// Members are named after the widgets' object names, so the till reaches each widget by its name.
//
// The form is built in three files: SalesGui.cpp (construction order, texts entry point),
// SalesGuiWidgets.cpp (pictures, widgets and pages, focus order, buddies, widget texts) and
// SalesGuiActions.cpp (actions, menus, accelerators, connections, action texts, default slots).
class SalesGui : public QMainWindow
{
    Q_OBJECT

public:
    // A null `name` makes the object name "SalesGui". The window is resized to 811 x 712, or to
    // its minimum size hint where that is larger. Only the pages present in `TabWidget2` when the
    // constructor ends get the event filter, so a page added later is not held shut.
    explicit SalesGui(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    // Defaulted. Every widget, layout, action and menu has a Qt parent, which deletes it, so the
    // form deletes none of these pointers itself.
    ~SalesGui() override;

    // --- widgets (SalesGuiWidgets.cpp) ---
    // Top of the window
    QWidget* qt_central_widget = nullptr;
    // Filled by `buildWidgets`, which the constructor calls first. Code that runs before that sees
    // null here.
    QLabel* logoLabel = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* textLabel4 = nullptr;
    QComboBox* PriceComboBox = nullptr;
    QLineEdit* AccEdit = nullptr;
    QLabel* TextLabel2 = nullptr;
    QComboBox* NameComboBox = nullptr;
    QLabel* TextLabel5 = nullptr;
    QLineEdit* WaiterEdit = nullptr;
    QPushButton* pushButton30 = nullptr;
    QLabel* TotalLCD = nullptr;
    QLabel* invoicedItemLabel = nullptr;
    // `pageOpen` and `eventFilter` find a page's tab through `indexOf`. `eventFilter` ignores any
    // watched object that is not one of its pages (index -1).
    QTabWidget* TabWidget2 = nullptr;
    // The six page widgets of `TabWidget2`, and the objects the constructor gives the event filter
    // to.
    QWidget* tab = nullptr;
    QWidget* tab_2 = nullptr;
    QWidget* tab_3 = nullptr;
    QWidget* tab_4 = nullptr;
    QWidget* tab_5 = nullptr;
    QWidget* tab_6 = nullptr;

    // Page "F9 Sales"
    QSplitter* splitter1 = nullptr;
    QTabWidget* tabWidget3 = nullptr;
    // Item entry
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* RemoveButton = nullptr;
    QLabel* TextLabel8 = nullptr;
    QLineEdit* SalesGuiPersonEdit = nullptr;
    QLabel* TextLabel14 = nullptr;
    QComboBox* TypeComboBox = nullptr;
    QLabel* ItemLabel = nullptr;
    QComboBox* ItemComboBox = nullptr;
    QLabel* CodeLabel = nullptr;
    QLabel* codeLabel = nullptr;
    QLabel* QuantityLabel = nullptr;
    QLineEdit* QuantityEdit = nullptr;
    QLabel* StockLabel = nullptr;
    QLabel* stockLevelLabel = nullptr;
    QLabel* LessLabel = nullptr;
    QLineEdit* LessEdit = nullptr;
    QLabel* TextLabel16 = nullptr;
    QLabel* PriceLabel = nullptr;
    QLineEdit* PriceEdit = nullptr;
    QCheckBox* tax1_tb = nullptr;
    QCheckBox* tax2_tb = nullptr;
    QLabel* TextLabel12 = nullptr;
    QLineEdit* TotalEdit = nullptr;
    QTextEdit* NotesEdit = nullptr;
    // Touch grid: the frame `buttonGroup1` holds the 21 tool buttons; `buttonGroup1Ids` gives each
    // its identifier and passes it on a click.
    QGroupBox* buttonGroup1 = nullptr;
    // Holds the identifiers, while `buttonGroup1` only holds the buttons visually. A button left
    // out of this group sends no identifier.
    QButtonGroup* buttonGroup1Ids = nullptr;
    QToolButton* toolButton1 = nullptr;
    QToolButton* toolButton2 = nullptr;
    QToolButton* toolButton3 = nullptr;
    QToolButton* toolButton4 = nullptr;
    QToolButton* toolButton5 = nullptr;
    QToolButton* toolButton6 = nullptr;
    QToolButton* toolButton7 = nullptr;
    QToolButton* toolButton8 = nullptr;
    QToolButton* toolButton9 = nullptr;
    QToolButton* toolButton10 = nullptr;
    QToolButton* toolButton11 = nullptr;
    QToolButton* toolButton12 = nullptr;
    QToolButton* toolButton13 = nullptr;
    QToolButton* toolButton14 = nullptr;
    QToolButton* toolButton15 = nullptr;
    QToolButton* toolButton16 = nullptr;
    QToolButton* toolButton17 = nullptr;
    QToolButton* toolButton18 = nullptr;
    QToolButton* toolButton19 = nullptr;
    QToolButton* toolButton20 = nullptr;
    QToolButton* toolButton21 = nullptr;
    QLabel* QtyLabel = nullptr;
    // Invoiced items
    QGroupBox* GroupBox2 = nullptr;
    // The invoiced lines of the current sale; `vendListViewItemSelected` takes one of its items.
    QTreeWidget* VendListView = nullptr;
    QPushButton* PreviewPushButton = nullptr;
    QPushButton* PushButton3 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* EditPushButton = nullptr;
    QLabel* PendingLabel = nullptr;
    QPushButton* OrderButton = nullptr;
    QPushButton* PushButton5 = nullptr;

    // Page "F10 Receipt"
    QFrame* Frame4 = nullptr;
    QLabel* TextLabel18 = nullptr;
    QLineEdit* CurBalEdit = nullptr;
    QLabel* TextLabel19 = nullptr;
    QLineEdit* OutBalEdit = nullptr;
    QLabel* ChangeDueLabel = nullptr;
    QLineEdit* ChangeEdit = nullptr;
    QCheckBox* checkBox4 = nullptr;
    QLabel* TextLabel17 = nullptr;
    QLineEdit* CashAmountEdit = nullptr;
    QPushButton* pushButton32 = nullptr;
    QPushButton* CardAssistPushButton = nullptr;
    QLineEdit* CardAmountEdit = nullptr;
    QPushButton* pushButton33 = nullptr;
    QPushButton* ChequeAssistPushButton = nullptr;
    QLineEdit* ChequeAmountEdit = nullptr;
    QPushButton* pushButton34 = nullptr;
    QLabel* textLabel6 = nullptr;
    QLineEdit* CouponAmountEdit = nullptr;
    QPushButton* pushButton35 = nullptr;
    QPushButton* EFTAssistPushButton = nullptr;
    QLineEdit* EFTAmountEdit = nullptr;
    QPushButton* pushButton36 = nullptr;
    QLabel* textLabel1_4 = nullptr;
    QLineEdit* TipAmountEdit = nullptr;
    QPushButton* pushButton37 = nullptr;
    QLabel* PayRefLabel = nullptr;
    QLineEdit* PayRefEdit = nullptr;
    QPushButton* bankNoteButton1 = nullptr;
    QPushButton* bankNoteButton2 = nullptr;
    QPushButton* bankNoteButton3 = nullptr;
    QPushButton* bankNoteButton4 = nullptr;
    QPushButton* bankNoteButton5 = nullptr;
    QPushButton* bankNoteButton6 = nullptr;
    // The list on the receipt page that the payment slots and `payInvChanged` work with.
    QTreeWidget* PayListView = nullptr;
    QPushButton* pushButton37_2 = nullptr;
    QPushButton* PushButton10 = nullptr;
    QPushButton* pushButton23 = nullptr;
    QPushButton* pushButton23_2 = nullptr;
    QPushButton* PushButton11 = nullptr;

    // Page "&Documents"
    QTreeWidget* InvoiceListView = nullptr;
    QTreeWidget* ReceiptListView = nullptr;
    QTreeWidget* QuoteListView = nullptr;
    QTreeWidget* RefundListView = nullptr;
    QPushButton* PushButton17 = nullptr;
    QPushButton* PushButton18 = nullptr;
    QPushButton* PushButton17_2 = nullptr;
    QPushButton* pushButton22 = nullptr;
    QPushButton* pushButton21 = nullptr;
    QPushButton* pushButton28 = nullptr;
    QPushButton* pushButton29 = nullptr;
    QLabel* textLabel1_3 = nullptr;
    QComboBox* comboBox5 = nullptr;

    // Page "Client"
    QFrame* Frame5 = nullptr;
    QPushButton* PushButton1_2 = nullptr;
    QPushButton* PushButton2_2 = nullptr;
    QLabel* TextLabel1_2 = nullptr;
    QLineEdit* SetNameEdit = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* checkBox5 = nullptr;
    QGroupBox* GroupBox1_2 = nullptr;
    QLabel* TextLabel3_2 = nullptr;
    QLineEdit* SetDiscountAEdit = nullptr;
    QLabel* TextLabel5_2 = nullptr;
    QLineEdit* SetDiscountCEdit = nullptr;
    QLabel* TextLabel2_2 = nullptr;
    QLineEdit* SetEmailEdit = nullptr;
    QLabel* textLabel5 = nullptr;
    QComboBox* comboBox20 = nullptr;
    QLabel* TextLabel8_2 = nullptr;
    QLineEdit* SetIdEdit = nullptr;
    QLabel* TextLabel7_2 = nullptr;
    QTextEdit* SetPostalText = nullptr;
    QLabel* TextLabel9_2 = nullptr;
    QTextEdit* SetShippingText = nullptr;
    QLabel* TextLabel10_2 = nullptr;
    QLineEdit* SetPhoneEdit = nullptr;
    QLabel* textLabel1 = nullptr;
    QLineEdit* SetFaxEdit = nullptr;
    QLabel* textLabel2 = nullptr;
    QLineEdit* SetCellEdit = nullptr;
    QLabel* textLabel1_2 = nullptr;
    QLineEdit* SetVatEdit = nullptr;
    QLabel* TextLabel6_2 = nullptr;
    QTextEdit* SetNotesText = nullptr;

    // Layouts
    QGridLayout* SalesGuiLayout = nullptr;
    // Layout pointers are kept only so the build code can reach them by name. Each is owned by the
    // widget it lays out.
    QVBoxLayout* layout14 = nullptr;
    QGridLayout* GroupBox1Layout = nullptr;
    QGridLayout* tabLayout = nullptr;
    QGridLayout* tabLayout_2 = nullptr;
    QGridLayout* GroupBox3Layout = nullptr;
    QVBoxLayout* layout8 = nullptr;
    QGridLayout* tabLayout_3 = nullptr;
    QGridLayout* buttonGroup1Layout = nullptr;
    QGridLayout* GroupBox2Layout = nullptr;
    QVBoxLayout* layout14_2 = nullptr;
    QGridLayout* tabLayout_4 = nullptr;
    QGridLayout* Frame4Layout = nullptr;
    QGridLayout* layout11 = nullptr;
    QGridLayout* layout15 = nullptr;
    QHBoxLayout* layout12 = nullptr;
    QHBoxLayout* layout7 = nullptr;
    QVBoxLayout* layout15_2 = nullptr;
    QGridLayout* tabLayout_5 = nullptr;
    QVBoxLayout* layout12_2 = nullptr;
    QHBoxLayout* tabLayout_6 = nullptr;
    QVBoxLayout* Layout13 = nullptr;
    QGridLayout* Frame5Layout = nullptr;
    QHBoxLayout* GroupBox1_2Layout = nullptr;
    QHBoxLayout* layout38 = nullptr;
    QGridLayout* layout7_2 = nullptr;

    // Pictures compiled into the program
    QPixmap windowIconPixmap; // 74 x 86
    QPixmap logoPixmap;       // 353 x 100
    QPixmap addPixmap;        // 16 x 17, arrow pointing right
    QPixmap removePixmap;     // 16 x 17, arrow pointing left
    QPixmap pendingPixmap;    // 32 x 32, note pad with a pen
    QPixmap padPixmap;        // 36 x 36, keypad
    // --- end of widgets ---

    // --- actions and menus (SalesGuiActions.cpp) ---
    // Action groups: parents of some actions and labels of the submenus.
    QActionGroup* fileMailActionGroup = nullptr;
    QActionGroup* fileAdminActionGroup = nullptr;
    QActionGroup* editManageActionGroup = nullptr;
    QActionGroup* ViewReportsActionGroup = nullptr;
    QActionGroup* editClientActionGroup = nullptr;
    QActionGroup* FKeyActionGroup = nullptr;
    // Menu "&File"
    QAction* fileMailStatementsAction = nullptr;
    QAction* fileMailEmailAction = nullptr;
    QAction* fileMailGroupRenewalsAction = nullptr;
    QAction* fileBackupAction = nullptr;
    QAction* fileCashUpAction = nullptr;
    QAction* fileMonthEndAction = nullptr;
    QAction* fileReceiveStockAction = nullptr;
    QAction* fileAdminGroupCash_DateAction = nullptr;
    QAction* fileAdminGroupReset_SequenceAction = nullptr;
    QAction* fileAdminGroupWaiter_Cash_UpAction = nullptr;
    QAction* fileLogoutAction = nullptr;
    QAction* fileExitAction = nullptr;
    // Menu "&Edit"
    QAction* editFindAction = nullptr;
    QAction* editSerialSearchAction = nullptr;
    QAction* editEdit_Bill_CtrlF12Action = nullptr;
    QAction* editClientPurgeAction = nullptr;
    QAction* editClientMergeAction = nullptr;
    QAction* editManageGroupDepartmentsAction = nullptr;
    QAction* editInventoryAction = nullptr;
    QAction* editManageGroupCompositionsAction = nullptr;
    QAction* editManageGroupOrdersAction = nullptr;
    QAction* editManageGroupSuppliersAction = nullptr;
    QAction* editClearAllAction = nullptr;
    QAction* editPreferencesAction = nullptr;
    QAction* editReturnsAction = nullptr;
    // Menu "&View"
    QAction* viewStatementAction = nullptr;
    QAction* viewJournalAction = nullptr;
    QAction* viewAuditAction = nullptr;
    QAction* ViewReportsGroupOutstanding_InvoicesAction = nullptr;
    QAction* ViewReportsGroupPending_OrdersAction = nullptr;
    QAction* viewReportsInventoryAction = nullptr;
    QAction* viewReportsNewClientsAction = nullptr;
    QAction* viewReportsClientPurchasesAction = nullptr;
    QAction* viewReportsClientExpenditureAction = nullptr;
    QAction* viewReportsClientDebtAction = nullptr;
    QAction* ViewReportsGroupCommisonsAction = nullptr;
    QAction* ViewReportsGroupStock_LevelsAction = nullptr;
    QAction* ViewReportsGroupRecieved_Stock_AuditAction = nullptr;
    QAction* ViewReportsGroupActionsAction = nullptr;
    QAction* ViewReportsGroupSP_PerformanceAction = nullptr;
    QAction* ViewReportsGroupPerformance_AnalysisAction = nullptr;
    QAction* ViewReportsGroupPrice_ListAction = nullptr;
    QAction* ViewReportsGroupAll_clientsAction = nullptr;
    QAction* ViewReportsGroupReturnablesAction = nullptr;
    QAction* ViewReportsGroupDaily_Stock_SalesAction = nullptr;
    QAction* ViewReportsGroupVoided_documentsAction = nullptr;
    // Menu "&Help"
    QAction* helpContentsAction = nullptr;
    QAction* helpAboutAction = nullptr;
    // Function keys, in no menu
    QAction* F1Action = nullptr;
    QAction* F2Action = nullptr;
    QAction* F3Action = nullptr;
    QAction* F9Action = nullptr;
    QAction* F10Action = nullptr;
    QAction* F11Action = nullptr;
    QAction* F12Action = nullptr;
    // The menu bar, its four menus in order, and their submenus
    QMenuBar* menubar = nullptr;
    QMenu* fileMenu = nullptr;
    QMenu* fileMailMenu = nullptr;
    QMenu* fileAdminMenu = nullptr;
    QMenu* editMenu = nullptr;
    QMenu* editClientMenu = nullptr;
    QMenu* editManageMenu = nullptr;
    QMenu* viewMenu = nullptr;
    QMenu* viewReportsMenu = nullptr;
    QMenu* helpMenu = nullptr;
    // --- end of actions and menus ---

public Q_SLOTS:
    // Every slot is virtual so that the subclass's version runs when a connected signal fires. A
    // slot that is not replaced runs the form's default version.
    virtual void tabChanged(QWidget* page);
    virtual void manageDepartments();
    virtual void allClientsReport();
    virtual void returnablesReport();
    virtual void editReturns();
    // Runs once, inside the constructor. There the virtual call reaches this version and not a
    // subclass's replacement, because C++ dispatches to the class under construction. It sets the
    // window title first, then the widget texts, then the action texts.
    virtual void languageChange();
    virtual void categoryChanged(int index);
    virtual void preferences();
    virtual void serialSearch();
    virtual void logout();
    virtual void merchandiseReport();
    virtual void newClientsReport();
    virtual void clientPurchasesReport();
    virtual void clientExpenditureReport();
    virtual void clientDebtReport();
    virtual void editInventory();
    virtual void cashUp();
    virtual void monthEnd();
    virtual void receiveStock();
    virtual void mailStatements();
    virtual void emailRun();
    virtual void auditTrail();
    virtual void journalTrail();
    virtual void viewStatement();
    virtual void helpAbout();
    virtual void helpContents();
    virtual void purgeClient();
    virtual void mergeClient();
    // Replaced by `Sales::backup`. That version writes one REPLACE INTO line per row of each table
    // kept, then the counter lines, then an end mark, all through a save file. Only after the file
    // is committed does it run the configured media command.
    virtual void backup();
    virtual void F5clearAll();
    virtual void clear();
    virtual void quoteInvoice();
    virtual void processInvoice();
    virtual void newAccount();
    virtual void updateAccount();
    virtual void itemSelected(const QString& text);
    virtual void clientSearch();
    virtual void clientDetails();
    // Overload of the no-argument `clientDetails` above. Taking the address of either for a
    // pointer-based connection needs the overload named, for example with `qOverload`.
    virtual void clientDetails(int account);
    virtual void vendItemChanged(const QString& text);
    virtual void vendTaxChanged();
    virtual void vendAddItem();
    virtual void vendRemoveItem();
    virtual void amountTenderedChanged(const QString& text);
    virtual void refreshReceipt();
    virtual void processReceipt();
    virtual void showPastReceipt();
    virtual void showPastInvoice();
    virtual void showPastQuote();
    virtual void commissionReport();
    virtual void stockLevelReport();
    virtual void stockTraceAudit();
    virtual void manageStockOrders();
    virtual void manageSuppliers();
    virtual void editInvoice();
    virtual void F6DeleteItem();
    virtual void find();
    virtual void fastCash1();
    virtual void fastCash2();
    virtual void fastCash3();
    virtual void fastCash4();
    virtual void fastCash5();
    virtual void fastCash6();
    virtual void refundInvoice();
    virtual void showPastRefund();
    virtual void SpPerformanceReport();
    virtual void pullQuote();
    virtual void historyPeriod(int index);
    virtual void cashDate();
    virtual void payInvChanged();
    virtual void cashDrawer();
    // Receives the identifier that `buttonGroup1Ids` gave the touch button that was clicked.
    virtual void touchButton(int id);
    virtual void cardAssist();
    virtual void chequeAssist();
    virtual void eftAssist();
    virtual void badDebtAssist();
    // Overload of `amountTenderedChanged(const QString&)`. As with `clientDetails`, a
    // pointer-based connection has to name which one it means.
    virtual void amountTenderedChanged();
    virtual void analysisReport();
    virtual void resetSequence();
    virtual void priceList();
    virtual void F1();
    virtual void F2();
    virtual void F3();
    virtual void F9();
    virtual void F10();
    virtual void F11();
    virtual void F12();
    virtual void invoiceSearch();
    virtual void outstandingInvoices();
    virtual void voidInvoice();
    virtual void voidReceipt();
    virtual void renewals();
    virtual void vendPriceTierChanged(int tier);
    virtual void manageCompositions();
    virtual void orderInvoice();
    virtual void waiterSelected();
    virtual void pendingOrders();
    virtual void editBill();
    virtual void previewInvoice();
    virtual void actionReport();
    virtual void tableTextChanged(const QString& text);
    virtual void transferTable();
    virtual void vendListViewItemSelected(QTreeWidgetItem* item);
    virtual void cashPad();
    virtual void cardPad();
    virtual void chequePad();
    virtual void couponPad();
    virtual void eftPad();
    virtual void tipPad();
    // A waiter's cash-up; the File admin submenu has a matching action,
    // `fileAdminGroupWaiter_Cash_UpAction`.
    virtual void waiterCashUp();
    virtual void dailySalesReport();
    virtual void voidsReport();

protected:
    // The warning that a command is not built: "%1 Not Implemented".
    virtual void notImpl(const QString& what);

    // A page of TabWidget2 whose tab is disabled (the sales and receipt pages of the closed till, a
    // page a right withholds) is shut: its widgets stay disabled, so that its buttons, fields and
    // their keys do nothing, even where the till enables the page widget itself; and the function
    // keys do not bring it to the front.
    bool pageOpen(const QWidget* page) const;
    // What F10 pressed on the receipt page puts into the cash field: the balance as `CurBalEdit`
    // shows it. The till writes the amount it asks instead.
    virtual QString wholeBalanceText() const;
    // Acts only on `EnabledChange` of a watched page. If the page has become enabled while its tab
    // is disabled, the filter disables the page again. That second change raises another
    // `EnabledChange`, but the page is then disabled, so the check stops there. Every event still
    // goes on to the base filter, so nothing is swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // SalesGuiWidgets.cpp
    void buildWidgets();
    // Reached only through `languageChange`, after both `buildWidgets` and `buildActions` have
    // run.
    void widgetTexts();
    // Runs after `connectSignals`, when every widget in the focus chain exists.
    void setFocusOrder();
    void setBuddies();
    // SalesGuiActions.cpp
    void buildActions();
    void actionTexts();
    // Runs after the texts are set and the window is resized. Every widget and action it connects
    // must already exist by then.
    void connectSignals();
};
