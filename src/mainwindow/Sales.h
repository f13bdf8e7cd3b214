#pragma once

#include "mainwindow/SalesGui.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>

class HelpClient;
class QLCDNumber;
class QShortcut;
class QTcpSocket;
class QTimer;
class Reporter;
class VendTable;

// The main window: the till and the back-office commands, around the login loop.
class Sales : public SalesGui
{
    Q_OBJECT

public:
    explicit Sales(QWidget* parent = nullptr, const char* name = nullptr);
    ~Sales() override;

    // Objects that live as long as the window (children of the window).
    QString installDir;
    HelpClient* helpClient = nullptr;
    VendTable* vendTable = nullptr;
    Reporter* reporter = nullptr;
    QTcpSocket* semperSocket = nullptr;
    QTimer* permissionTimer = nullptr;
    QLCDNumber* clockDisplay = nullptr;
    QLineEdit* itemEdit = nullptr;    // the line edit of `ItemComboBox`
    QShortcut* editBillKey = nullptr; // Ctrl+F12

    // Translated line-type caption -> the untranslated one.
    QHash<QString, QString> typeTables;
    // A backslash followed by "n" or "N": the newline escape of text stored in the database.
    QRegularExpression newlinePattern;
    // The message to the Semper link and its reply.
    QString semperMessage;
    QString semperReply;
    // The receipt number kept for a receipt that is written again; -1 for none.
    int reservedReceiptNumber = -1;

public Q_SLOTS:

    // The Semper link socket.
    virtual void socketConnected();
    virtual void socketConnectionClosed();
    virtual void socketReadyRead();
    virtual void socketError(int error);
    virtual void closeConnection();

    // ===== login loop, logout and quit; user rights; per-user sizes, style and language =====
public:
    // Switches taken from the logged-in user's rights (and "/Global/QtyCheck") by updateGuiControls();
    // the till reads them.
    bool allowUnValidated = false;
    bool cashOnlyLock = false;
    bool stickyCash = false;
    bool stockPriceAdjust = false;
    bool stockPriceView = false;
    bool qtyCheck = true;
    // Timer ticks until the rights are read again.
    int rightsTicks = 5;

public Q_SLOTS:
    // Ends the current session, if any, and asks for a login until one succeeds; returns only once a
    // user is logged in.
    void logout() override;
    // Tick of `permissionTimer`: the user's frame, clock and Login row, and the rights every fifth tick.
    virtual void checkGuiPerms();
    // The frame, clock and Login-row check; the rights at once with `force`, else every fifth call.
    virtual void updateGuiControls(bool force);
    void updateGuiControls();
    // A column of the sale list was resized: stores the layout of the user.
    virtual void doSizeChanges(int section, int oldSize, int newSize);

protected:
    // Asks before quitting; on yes stores the layouts and removes the user's Login row.
    void closeEvent(QCloseEvent* event) override;
    // Menu bar, client box and logo for the logged-in user and the touch setting.
    virtual void showUser();
    // The user's style, column widths, window geometry and pane sizes, and the language.
    virtual void applySizes();
    // The station's language and number locale, the line-type captions and the EFT button caption.
    virtual void i18nInit();
    // Stores the layout as it stands under `name` (widths of 9 or less as 0 when `collapseNarrow`).
    void storeLayout(const QString& name, bool collapseNarrow);
    // Applies the rights of the user's Personel row; false when the row cannot be read.
    bool applyRights();
    // Makes the named style the application's; a style this Qt does not have gives "Fusion".
    static void setStyleByName(const QString& name);
    // ===== end of login, rights and layout =====

    // ===== item lookup, price tiers, sale lines, compositions =====
public:
    // The line being entered: the item looked up for it and the state of the lookup.
    QStringList codeList;         // the Inventory code behind each entry of `ItemComboBox`
    bool itemReady = false;       // the entry fields hold an item that was looked up and found
    bool priceFromCode = false;   // `PriceEdit` came with a code that carries a price
    bool qtyFromCode = false;     // `QuantityEdit` came with a code that carries a quantity
    bool compositionPick = false; // `ItemComboBox` lists composition descriptions
    QString itemCode;
    QString itemUnit;
    QString itemDepartment;
    double itemCost = 0; // per unit
    bool itemReturnable = false;
    QString itemDTR;     // days to renew
    int itemPrinted = 0; // printed count of a sale line taken back into the entry line
    // The current client's default discounts: item lines, and remark and note lines.
    QString merchDiscount;
    QString otherDiscount;

public Q_SLOTS:
    // Return in the item field: looks the text up, fills the entry line and may add it.
    virtual void itemReturnPressed();
    // The item text changed: the fields of the last lookup no longer hold.
    virtual void itemCleanup(const QString& text);
    void itemSelected(const QString& text) override;
    void vendItemChanged(const QString& text) override;
    void categoryChanged(int index) override;
    void vendAddItem() override;
    void vendPriceTierChanged(int tier) override;
    // Enables the table transfer and locks the client choice while the sale list has lines.
    virtual void checkVendState();
    // Sells the composition named by `text` (its description, or its code followed by ".CMP"): a
    // remark line and one sale line per content item. False when nothing was sold (quantity refused,
    // not found, candidates listed instead, or a database error that has been shown).
    virtual bool addComposition(const QString& text);
    // Adds the text of `NotesEdit` as one remark or note line.
    virtual void addEditorContents();

protected:
    // Fills the price-tier combo boxes of the till and the client form from the tier names.
    virtual void checkPriceTiers();
    // The Inventory price column of the till's current tier.
    QString tierPriceColumn() const;
    // Focus on `QuantityEdit` with its text selected, or, with `qtyCheck` off, the line added.
    void confirmItem();
    // Recomputes `TotalLCD` over the pending bill and every sale line, with tax when exclusive.
    void updateSaleTotal();
    // ===== end of items and sale lines =====

    // ===== sale posting and pending bills =====
public:
    // The invoice number that the next Invoice row of the sale posting is inserted under: the number of
    // a pending bill taken back into the sale list; -1 for none.
    int reservedInvoiceNumber = -1;

    // Shows the current account's pending bill: indicator, waiter, label and total. Returns the sum of
    // its line amounts before tax and gives the tax sums through the pointers that are not null.
    double checkPending(double* tax1 = nullptr, double* tax2 = nullptr);
    // The pending indicator (picture and "Edit" button) on or off.
    void setPending(bool on);

public Q_SLOTS:
    void processInvoice() override;
    void orderInvoice() override;
    // The order pass: the new lines go into the account's pending bill and its slips are printed.
    virtual void orderInvoice(bool clearAfter);
    void quoteInvoice() override;
    void refundInvoice() override;
    void editInvoice() override;
    void previewInvoice() override;
    void F3() override;
    void resetSequence() override;

protected:
    // Posts the sale list in the current till mode: into the account's pending bill, then through the
    // posting service. The flag is not used.
    virtual void doInvoice(bool unused);
    // Makes every line's quantity, amount and cost negative (`negative`) or positive.
    void normaliseSigns(bool negative);
    // True when a waiter is set; otherwise says so under `caption` and puts the focus on the waiter.
    bool waiterChosen(const QString& caption);

    // The till reset between customers.
public:
    // Whether the till works on a found client (the account in `AccEdit`).
    bool clientFound = false;

public Q_SLOTS:
    // Resets the till for the next customer, after asking when sale lines would be lost.
    void clear() override;
    // Clears every pane, then the till.
    void F5clearAll() override;

protected:
    // Empties the client page (the panel above the tabs stays).
    virtual void clearClientGui();
    // Empties the four lists of the documents page.
    virtual void clearInvoiceGui();
    // Resets the sale being entered: no sale lines, the entry fields at their first values.
    virtual void clearInvoice();
    // Asks for the next waiter.
    virtual void guiWaiter();
    // Finds the client by the account number in `AccEdit` (`byAccount`) or by the exact name in
    // `NameComboBox`; `quiet` shows no box when nothing is found.
    virtual void stickyClientSearch(bool byAccount, bool quiet);
    // ===== end of sale posting and pending bills =====

    // ===== tender, change and receipt processing =====
public:
    // The receipt page: the account's unpaid invoices and balance, the tender with change, tip and
    // what remains owing, and the receipt that "F8 Process" writes from it.
    virtual void refreshReceipt(int account);
    virtual void payInvChanged(int account);
    // Empties the receipt page: no tender, zero amounts, the settled colours.
    virtual void clearReceiptGui();

public Q_SLOTS:
    void refreshReceipt() override;
    void processReceipt() override;
    void amountTenderedChanged(const QString& text) override;
    void amountTenderedChanged() override;
    void payInvChanged() override;
    void fastCash1() override;
    void fastCash2() override;
    void fastCash3() override;
    void fastCash4() override;
    void fastCash5() override;
    void fastCash6() override;
    void cardAssist() override;
    void chequeAssist() override;
    void eftAssist() override;
    void badDebtAssist() override;
    void cashDrawer() override;

protected:
    // The hotel link's guest lookup for an EFT amount charged to a room or house account: true when a
    // guest or account was chosen. The link itself is built elsewhere; without it nothing is chosen.
    virtual bool semperGuestLookup();
    // Charges the paid invoices' totals to the chosen guest or account; true when the link accepted.
    virtual bool semperCharge(int receipt, double total, double tax1, double tax2);

private:
    // Adds the value of the bank note `note` (1 to 6) to the cash field.
    void addBankNote(int note);
    // The field as an amount; empty or unreadable is 0.
    double amountOf(const QLineEdit* field) const;
    // ===== end of tender and receipts =====

    // ===== client accounts and client search =====
public:
    // ===== end of clients =====

    // ===== tables and waiters =====
public:
    // ===== end of tables =====

    // ===== touch grid and amount keypads =====
public:
    // ===== end of touch grid =====

    // ===== past documents, returns and voids =====
public:
    // ===== end of documents =====

    // ===== sale list editing =====
public:
    // ===== end of editing =====

    // ===== backup, help and about =====
public:
    // ===== end of backup =====
};

// The program's main window; null until start-up creates it.
extern Sales* shop;
