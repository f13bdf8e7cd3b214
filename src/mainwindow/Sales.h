#pragma once

#include "core/Utility.h"
#include "mainwindow/SalesGui.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QList>
#include <QMap>
#include <QPair>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class QSqlError;
class QSqlQuery;

class HelpClient;
class QLabel;
class QLCDNumber;
class QShortcut;
class QTcpSocket;
class QTimer;
class SessionLock;
class DateDialog;
namespace ReportData {
struct Rows;
}
class ReportText;
class SaleTotal;
class Reporter;
class WaitCursor;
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
    // A read of the timer failed: the connection is opened again if it does not answer, and the status
    // bar says so until a read succeeds.
    bool databaseLost = false;
    // Set from a receipt's commit to the end of its print and hotel charge: the timer does not end the
    // program then (a session taken away is ended at a tick after it), so a posted receipt is never
    // left with its print or charge cut off half-way.
    bool receiptUnderWay = false;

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
    // Applies the rights of the user's Personel row: NoRow when the user has none, Failed when the
    // read failed (nothing is applied then).
    enum class RightsRead { Applied, NoRow, Failed };
    RightsRead applyRights();
    // The status-bar message while the database cannot be reached, and its start and end.
    static QString unreachableText();
    void databaseUnreachable();
    void databaseReached();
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
    // The pending bill taken back into the sale list ("Edit"): it stays in the database as it was until
    // the sale list is posted in its place; -1 for none. `editedBillLines` are its InvoiceItem numbers
    // when it was taken back: a bill whose lines changed since (another station) is not overwritten.
    int reservedInvoiceNumber = -1;
    QList<qint64> editedBillLines;

    // Shows the current account's pending bill: indicator, waiter, label and total. Adds its lines to
    // `sale` when that is given, so that the sale's total is taken over the bill and the sale together.
    void checkPending(SaleTotal* sale = nullptr);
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
    // How a pass of the posting ended: Stopped by a failure or a refusal (its box shown, or its
    // database failure held for the action's one box), Done without the sale being posted (an order
    // pass, a declined print, a cancel), or Posted.
    enum class Pass { Stopped, Done, Posted };
    // Posts the sale list in the current till mode: into the account's pending bill, then through the
    // posting service. The flag is not used.
    virtual Pass doInvoice(bool unused);
    // The order pass (in order mode, after the waiter check).
    Pass orderPass();
    // Makes every line's quantity, amount and cost negative (`negative`) or positive.
    void normaliseSigns(bool negative);
    // True when a waiter is set; otherwise says so under `caption` and puts the focus on the waiter.
    bool waiterChosen(const QString& caption);
    // One attempt at writing the sale list into the account's bill (see SalesPosting.cpp).
    enum class BillWrite { Written, Retry, Stopped };
    // `lines` gets the InvoiceItem numbers it wrote.
    BillWrite writeBill(int account, int cashAccount, int* invoice, QList<qint64>* lines);
    // Takes pending bill `invoice` into the sale list for editing; false (with its box shown) when it
    // could not be read. With `replaceList` the lines in the sale list (the same sale) give way to the
    // bill's once they are read; otherwise the bill's lines are added to them.
    bool takeBackBill(int invoice, bool replaceList = false);
    // The sale list no longer edits a bill: the bill stays as it is in the database.
    void endBillEdit();
    // True during the order pass of "F8 Print Bill", which its sale pass follows at once.
    bool saleFollowsOrder = false;
    // True while "F8 Print Bill" runs.
    bool printingBill = false;

public:
    // The points "F8 Print Bill" passes: its order pass's bill written (before its number and slips),
    // between the passes, and its sale pass's bill written (before it is built and printed). A test
    // ends the database session there; the program sets nothing.
    enum class PrintBillStep { OrderWritten, BetweenPasses, SaleWritten };
    static std::function<void(PrintBillStep)>& printBillStep();

protected:
    // True when the logged-in user holds the right that guards voiding invoices; otherwise says so
    // under `caption` and logs the refusal.
    bool holdsVoidRight(const QString& caption);
    // The same for the Personel right column `right` ("VoidInvoice", "Refunds" or "CashUp").
    bool holdsRight(const char* right, const QString& caption);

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
    // ===== end of sale posting and pending bills =====

    // ===== tender, change and receipt processing =====
public:
    // The receipt page: the account's unpaid invoices and balance, the tender with change, tip and
    // what remains owing, and the receipt that "F8 Process" writes from it.
    virtual void refreshReceipt(int account);
    virtual void payInvChanged(int account);
    // payInvChanged(account) with the account's balance already read.
    void showAmountToPay(double bal);
    // What a new selection of invoices does to the tender first: zero amounts, the six fields empty.
    void resetTender();
    // What the receipt page collects on `account`: its balance; on the shared cash account the current
    // waiter's balance there (WaiterAccount: another waiter collects their own). A balance that could
    // not be read is said as Utility::readBalance says it, a lost connection left to the page.
    Utility::BalanceRead balanceToCollect(int account, double* balance);
    // Reads the page's balance into receiptBalanceShown; false when it could not be read, and the page
    // says so (showBalanceUnread).
    bool readPageBalance(int account);
    // The receipt page without a figure for a balance that could not be read (`read`): it says so in
    // words, until a read succeeds.
    void showBalanceUnread(Utility::BalanceRead read);
    // The balance the receipt page was filled from; a receipt refuses to post once it is no longer
    // what the account owes (another station paid or posted meanwhile).
    double receiptBalanceShown = 0;
    // How the page's balance was read: anything but Read while the page says it could not be.
    Utility::BalanceRead receiptBalanceRead = Utility::BalanceRead::Read;
    // The amount the page asks (`CurBalEdit`) and what the tender leaves owing (`OutBalEdit`), kept as
    // the numbers they are: the page works from these, never from what its own fields show.
    double receiptAmountToPay = 0;
    double receiptOutstanding = 0;
    // The tender as the six fields give it, and what it comes to against the amount to pay.
    struct Tender {
        bool read = false; // every field reads as a number
        double cash = 0, card = 0, cheque = 0, coupon = 0, eft = 0;
        double tip = 0;        // typed, or the excess of a card, cheque, coupon or EFT without cash
        bool tipFromExcess = false;
        double change = 0;     // the change handed back, net of the tip (what `ChangeEdit` shows)
        double outstanding = 0; // what the account still owes after it
    };
    Tender tender() const;
    // Shows the amount to pay, or what remains owing, and keeps it; the tender fields take what it lets
    // them (tenderLowest()).
    void showAmountToPayFigure(double amount);
    // The smallest figure a tender takes, alone or together: below zero only to pay out the credit the
    // page shows (the amount to pay below zero, as F10 writes it), and no more than that credit; else 0.
    double tenderLowest() const;
    void showOutstanding(double amount);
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
    // F10's whole balance in cash: the amount the page asks, written as a typed figure.
    QString wholeBalanceText() const override;
    // The hotel link's guest lookup for an EFT amount charged to a room or house account: true when a
    // guest or account was chosen.
    virtual bool semperGuestLookup();
    // How a charge to the hotel ended. Only the hotel's own "FALSE" refuses it; a charge that never went
    // out is not charged; one sent and not answered is asked of the cashier, who checks with the hotel.
    // NotPrinted: never sent, as the receipt's print was declined.
    enum class HotelCharge { Charged, Refused, NotCharged, NotPrinted };
    // Charges the paid invoices' totals to the chosen guest or account; each failure has been shown.
    virtual HotelCharge semperCharge(int receipt, double total, double tax1, double tax2);
    // On the shared cash account, with nothing owing and nothing tendered: the waiter's open sales and
    // refunds, which then come to nothing, are marked settled against each other without a receipt and
    // the till is cleared. False when there was nothing to settle (nothing written); true when they were
    // settled or the failure has been shown.
    bool settleWithoutReceipt(int account);
    // Takes back a posted receipt that was not printed or not charged, while its rows are still as
    // it left them: its number is then kept, unless the receipt was `printed` on paper. A receipt
    // counted by a day-end or followed by another payment of the same debt stands; one voided meanwhile
    // stays void. With `refused` (its hotel charge was refused or never made, so nobody paid it) one
    // that stands is countered instead: a receipt of minus its tenders, numbered `countered`, makes what
    // it paid owed again. Both are booked on the account the receipt belongs to then (a merge moves
    // receipts); `account` is the one the caller read.
    // Lost: the database session ended before it could be done, and nothing was shown; the caller keeps
    // it for when the connection is back (hotelOutcomes). Decided: whether the hotel charged it was
    // decided at another till meanwhile, and nothing was done (hotelDecidedElsewhere says what). Waits:
    // a receipt whose hotel charge was not made, and the database refused a step (another connection's
    // lock, say): nothing was done and nothing shown, the reason is in hotelRefusal, and the caller keeps
    // it for a later tick.
    enum class TakeBack { TakenBack, Stands, Countered, Voided, Failed, Lost, Decided, Waits };
    TakeBack takeBackReceipt(int receipt, int account, bool refused = false, int* countered = nullptr,
                             bool printed = false);
    bool counterReceipt(QSqlQuery& q, int receipt, int account, int* drawn, QSqlError* error);

    // What is known of a receipt's print and hotel charge that the database has not taken in yet: the
    // session ended before it could be carried out. Kept until the window's timer has the connection
    // back; a receipt charged to the hotel stays marked undecided in the database meanwhile, so that a
    // till stopped before then asks again at its next start.
    struct HotelOutcome {
        int receipt = 0;
        int account = 0;
        bool stands = false;     // printed and charged: the receipt stands
        HotelCharge charge = HotelCharge::Charged; // otherwise taken back; countered when it cannot be and
                                                   // the charge was not made
        double amount = 0;       // what it paid, for the words
        // The receipt's lock, kept while the outcome waits (where it outlives the session: SQLite), so
        // that no other program on this machine asks about it meanwhile.
        std::shared_ptr<SessionLock> lock;
        bool printed = false;    // on paper: its number is never given to another receipt
        // What the hotel (or the cashier) answered stands on the receipt's row (Receipt.HotelAnswer), so
        // that a start after a stop carries it out instead of asking.
        bool recorded = false;
        // Why the database did not let it be carried out when it last tried (empty: the session was
        // lost), and whether staff have been told in a box that it waits.
        QString refusal;
        bool told = false;
    };
    QList<HotelOutcome> hotelOutcomes;
    // Whether this window has looked for the hotel charges its station left undecided (it then asks
    // about those this program holds too: a window before it in this program posted them).
    bool hotelUndecidedAsked = false;
    // Those it began to ask about and could not (the receipt's lock was held, or the database failed):
    // asked about again at the next tick, even where this program now holds them.
    QList<int> hotelUndecidedHeld;
    // The receipts this window found held by a till it cannot see (whether that till still runs), each with
    // what staff are told of it: shown in the status bar's notice until the receipt is decided or its till
    // can be seen. `seen` once a tick has found it so again.
    struct HotelWaitingNote {
        QString till;
        QString words;
        bool seen = false;
    };
    QMap<int, HotelWaitingNote> hotelWaiting;
    QLabel* hotelWaitingNotice = nullptr;
    // Receipt `receipt`, held by the till program `till`, which this program cannot see: told in the notice
    // (read once; kept while it waits so).
    void tellHotelWaiting(int receipt, const QString& till);
    // After a tick that looked: a receipt the tick did not find waiting so is looked at again, and its
    // words go once it no longer waits on a till this program cannot see.
    void endHotelWaitingTick();
    void showHotelWaiting();
    // The question about a hotel charge that was sent and not answered: `selection` as the picker gave
    // it, `total` what was charged. Charged or NotCharged, as the cashier answered.
    HotelCharge askHotelCharged(int receipt, const QString& selection, double total);
    // Carries out the outcomes kept in hotelOutcomes, then asks about the hotel charges this station left
    // undecided whose till has stopped (at every tick: also a till that stopped after this program
    // started). Not while a receipt is under way.
    void settleHotelCharges();

protected:
    // Carries out `outcome` and says how it ended; false when it waits for a later tick: the session
    // was lost again, or the database refused a step (said in words: a box the first time, then the
    // status bar).
    bool carryOutHotelOutcome(HotelOutcome& outcome, bool later);
    // Writes on receipt `receipt`, while it is undecided, what its hotel charge came to (`stands`: it was
    // made), in a statement of its own: a start after a stop carries that out instead of asking. False
    // when it could not be written (nothing shown); `lost` then says whether the session had ended.
    bool recordHotelAnswer(int receipt, bool stands, HotelCharge charge, bool* lost);
    // What the row of receipt `receipt` says its hotel charge came to: nothing inside when nothing is
    // recorded (it is asked); nothing at all when it could not be read.
    std::optional<std::optional<HotelCharge>> recordedHotelAnswer(int receipt);
    // Says that `outcome` waits for the database (hotelRefusal gives why): in a box the first time, in
    // the status bar after.
    void tellHotelWaits(HotelOutcome& outcome);
    QString hotelWaitsText(const HotelOutcome& outcome) const;
    // Why the last take-back or mark of a hotel charge was refused by the database (TakeBack::Waits).
    QString hotelRefusal;
    // The hotel's outcome of receipt `receipt` is decided and it stands: its mark is cleared, only while
    // it is there. Stands when done; Decided when another till decided it meanwhile (nothing done,
    // nothing shown); Lost when the session was lost, Waits when the database refused it (hotelRefusal
    // says why), nothing shown: the caller keeps it for a later tick.
    TakeBack hotelDecided(int receipt);
    // Asks about receipt `receipt`, left undecided by this station, while this program holds its lock,
    // and carries out the answer; false when it is to be looked at again (its till runs, another program
    // holds the lock, or the receipt could not be read). One this program holds is asked about only where
    // `held` (this window's first look, or one it took over and has yet to ask about).
    bool askUndecided(int receipt, bool held);
    // What another till decided of receipt `receipt`'s hotel charge, as the database says now.
    QString hotelDecidedElsewhere(int receipt);
    // Says how a take-back of receipt `receipt` ended where the cashier has to know (a counter, a void
    // meanwhile, a receipt that stands, a receipt `printed` on paper that no longer stands, or a
    // connection lost); `later` when it was carried out after the page moved on.
    void tellTakeBack(TakeBack verdict, int receipt, HotelCharge charge, int countered, double amount, bool later,
                      bool printed = false);

private:
    bool hotelSettling = false;

private:
    // Fills `field` with what the balance leaves after the `others` and the tip; a field among them
    // that does not read is refused instead.
    void assistWith(QLineEdit* field, std::initializer_list<QLineEdit*> others);
    // Adds the value of the bank note `note` (1 to 6) to the cash field.
    void addBankNote(int note);
    // The field as an amount, read by the field's check; empty is 0. `ok` (when given) false for text
    // that does not read, which is then 0.
    double amountOf(const QLineEdit* field, bool* ok = nullptr) const;
    // Reads the number field `field` by its check into `value`. Text that does not read is refused:
    // false, and, when `say`, a warning that names the field and the field gets the focus. `decimals`
    // gets the decimals typed; with `signed_` a negative figure is read for the caller to refuse.
    bool fieldNumber(QLineEdit* field, double* value, bool say = true, int* decimals = nullptr,
                     bool signed_ = false);
    // Qty has a top of its own, below what its column holds: a figure past it is refused naming that top
    // however the line is added (Return, Add, a composition), with a warning and the focus on Qty.
    bool quantityWithinTop();
    // Gives the till's number fields their checks, each with the name it is refused by.
    void checkNumberFields();
    // Lets the five tender fields (not the tip, which never goes below zero) take down to `lowest`.
    void setTenderLowest(double lowest);
    // ===== end of tender and receipts =====

    // ===== client accounts and client search =====
public:
    // The account number of each entry of `NameComboBox`, in the same order.
    QStringList clientAccounts;

    // The account the till works on: the number in `AccEdit` while a client is found (0 when it is not
    // a number), otherwise the current account of the business services.
    int getAccountNumber();
    // Runs the short client query (name, phone, account, bad debt, discounts, price tier) with the
    // condition that follows WHERE and its bound values, and shows the first client found throughout
    // the window; with `rebuild` the name list is refilled with every client found. False when nothing
    // was found or a database error stopped it (the error has been shown).
    bool fillInDetails(const QString& condition, const QList<QPair<QString, QVariant>>& values, bool rebuild);
    // Empties the client page (the panel above the tabs stays).
    virtual void clearClientGui();

public Q_SLOTS:
    void clientDetails() override;
    void clientDetails(int index) override;
    void newAccount() override;
    void updateAccount() override;
    void clientSearch() override;
    void find() override;
    // Searches the clients by the field that has the focus, by the number in `AccEdit` (`byAccount`),
    // or, `quiet` without `byAccount`, by the exact name in `NameComboBox`; `quiet` shows no status
    // message. Every client found is listed in `NameComboBox` and the first one is shown.
    virtual void stickyClientSearch(bool byAccount = false, bool quiet = false);
    // ===== end of clients =====

    // ===== tables and waiters =====
public:
    // Whether the logged-in user works the touch layout ("/Personal/VendPage/" and the user's name).
    bool touchMode() const;

public Q_SLOTS:
    // Return in `WaiterEdit`: the waiter by the typed code.
    void waiterSelected() override;
    // pushButton30: moves the order in the sale list to another table.
    void transferTable() override;
    // Ctrl+F12: reopens a completed invoice as the pending bill and brings it into the sale list.
    void editBill() override;
    // In touch mode, runs the table picker until its choice is settled.
    virtual void guiTable();

protected:
    // The waiter keypad until a valid code is given; then the table picker or the label asking for one.
    virtual void guiWaiter();
    // The Personel row whose code is `code` (compared by its hash): its Name and SP. False when none.
    bool waiterByCode(const QString& code, QString* name, QString* salesPerson) const;
    // ===== end of tables =====

    // ===== touch grid and amount keypads =====
public:
    // The touch grid of "F11 Department Selection": the quantity keypad drawn over the buttons, the
    // department whose items are shown (empty on the department page), the index of the first row
    // shown, and the code that each item button sells (by button id; compositions end in ".CMP").
    bool touchKeypad = false;
    QString touchDepartment;
    int touchOffset = 0;
    QString touchCodes[21];

public Q_SLOTS:
    // A press on button `id` of the touch grid (0 Top Level, 1 Delete, 2 Prev, 3 Next, 4 Qty, 5 to 20
    // the department, item or keypad buttons).
    void touchButton(int id) override;
    // The amount keypads of the receipt page: each fills its tender field with what was typed.
    void cashPad() override;
    void cardPad() override;
    void chequePad() override;
    void couponPad() override;
    void eftPad() override;
    void tipPad() override;

protected:
    // The departments from `touchOffset` on, one to a button.
    void touchDepartmentPage();
    // The open department's items, then its compositions, from `touchOffset` on.
    void touchItemPage();
    // The page at `touchOffset` (not below 0): the department page or the open department's items.
    void touchRedraw();
    // Runs the amount keypad in `mode` and puts what was typed into `field`.
    void runAmountPad(int mode, QLineEdit* field);
    // ===== end of touch grid =====

    // ===== past documents, returns and voids =====
public:
    // Empties the four lists of the documents page.
    virtual void clearInvoiceGui();

public Q_SLOTS:
    // Fills the documents page with the till account's invoices, receipts, quotes and refunds of the
    // period chosen in `comboBox5` (the argument is not used).
    void historyPeriod(int index) override;
    void showPastInvoice() override;
    void showPastReceipt() override;
    void showPastQuote() override;
    void showPastRefund() override;
    // Loads the lines of the selected quote into the sale, at today's prices.
    void pullQuote() override;
    // Asks for a serial number and reprints the invoice that sold it.
    void serialSearch() override;
    void voidInvoice() override;
    void voidReceipt() override;
    // Asks for an invoice number and books its outstanding returnable items back as returned.
    void editReturns() override;
    // ===== end of documents =====

    // ===== sale list editing =====
public:
public Q_SLOTS:
    // Takes the current sale line back into the entry fields (a remark or note line, with the run of
    // its kind around it, into the notes editor) and selects the line above it.
    void vendRemoveItem() override;
    // Deletes the current sale line and leaves the entry fields empty.
    void F6DeleteItem() override;
    // Shows the clicked sale line in the detail label and on the pole display.
    void vendListViewItemSelected(QTreeWidgetItem* item) override;
    // Moves the run of consecutive remark (or note) lines around the current line back into the
    // notes editor, in list order, one paragraph each.
    virtual void removeIntoEditor();

protected:
    // Resets the sale being entered: no sale lines, the entry fields at their first values.
    virtual void clearInvoice();
    // ===== end of editing =====

    // ===== backup, help and about, statements =====
public Q_SLOTS:
    // File > Backup: every table but Login into a file of REPLACE INTO lines, one per row, which the
    // set-up program's restore reads; then the file goes to the backup-media command.
    void backup() override;
    // Help > Contents: opens the help viewer on the help's index page, unless it is open already.
    void helpContents() override;
    // Help > About: title, version, the logged-in user, the host and the user's cash account.
    void helpAbout() override;
    // File > Mail > Statements: the statement run of the business services, under a status-bar message.
    void mailStatements() override;
    // View > Statement: the current account's statement, for viewing.
    void viewStatement() override;

protected:
    // Runs "/Global/BackupCmd" on the finished backup file and waits for it; true when it ended with
    // exit status 0.
    bool writeBackupToMedia(const QString& command, const QString& fileName);
    // ===== end of backup =====

    // ===== invoice search, purge and merge of client accounts =====
public:
    // The account whose documents the next "Merge" moves: chosen by the first invocation of the
    // command, kept until a merge ends (done or cancelled); -1 when no merge is under way.
    int mergeAccount = -1;

public Q_SLOTS:
    // Asks for an invoice number and pays it: see findInvoice().
    void invoiceSearch() override;
    // Deletes the current account with its receipts, ledger and archived ledger (its invoices stay).
    void purgeClient() override;
    // First call: remembers the current account as the old one. Second call: moves the old account's
    // invoices, ledger and receipts onto the current account and deletes the old one.
    void mergeClient() override;

protected:
    // Asks for an invoice number (keypad in touch mode, text input otherwise), makes the invoice's
    // account current and selects the invoice on the receipt page and in the documents. True when
    // found, except for an invoice already paid in touch mode.
    virtual bool findInvoice();
    // ===== end of invoice search, purge and merge =====

    // ===== catalogue editor =====
public Q_SLOTS:
    // Edit > Manage > Inventory: the one catalogue editor, cleared and loaded, run modally; only while
    // the user's Inventory right enables the action.
    void editInventory() override;
    // ===== end of catalogue editor =====

    // ===== back-office dialogs =====
public Q_SLOTS:
    void manageDepartments() override;
    void manageCompositions() override;
    void manageSuppliers() override;
    void receiveStock() override;
    // ===== end of back-office dialogs =====

    // ===== Semper link =====
public:
    // The guest ("number,name,full name") or house account ("number,name") chosen by the last lookup
    // of a receipt; empty when none.
    QString semperSelection;
    // Longest wait, in milliseconds, for the socket to go idle in one exchange: a server that accepts
    // the connection and never closes it must not keep the till disabled. The hotel's text sets no
    // limit; this is the till's own.
    static constexpr int kSemperAnswerLimit = 30000;
    // The limit of this window's exchanges (tests shorten it).
    int semperTimeout = kSemperAnswerLimit;

    // How one exchange ended: answered (the server closed the connection after the message, whatever it
    // said), failed before the message went out, or failed after it went out (a socket error or the
    // time-out), when nobody knows what the server did with it.
    enum class SemperExchange { Answered, NotSent, NoAnswer };
    // One exchange: sends `semperMessage` on a new connection and appends the reply to `semperReply`
    // (unchanged when it failed). Shows no box.
    SemperExchange semperExchange();
    // One exchange, as above; false when it failed, and the failure has been reported then.
    virtual bool semperComms();
    // The box of a failed exchange: an unusable port by name, otherwise the interface's failure.
    void showSemperFailure();
    // The charge message of a receipt for `selection`, with the amounts given.
    QString semperChargeMessage(const QString& selection, int receipt, double net, double tax) const;

public Q_SLOTS:
    // A delayed close of the link's socket has finished.
    virtual void socketClosed();

private:
    // Set by the socket's error slot during an exchange.
    bool semperFailed = false;
    // Set when the exchange's message has been written to the connection.
    bool semperSent = false;
    // ===== end of Semper link =====

    // ===== preferences =====
public Q_SLOTS:
    // Runs the preferences dialog, then reloads the business details, the drawer button, the price
    // tiers and the language, whether the dialog was confirmed or not.
    void preferences() override;
    // ===== end of preferences =====

    // ===== SnapScan payment check =====
public:
    // Asks the SnapScan service whether the invoice selected on the receipt page has been paid and,
    // when it has, books the amount as EFT with its tip and processes the receipt. Blocks for up to
    // 30 seconds while the service answers.
    virtual void snapScanPayment();
    // Collects a received part of the reply body: appends `size` x `count` bytes at `data` to the
    // std::ostringstream at `stream` and returns the number of bytes taken.
    static size_t curlData(void* data, size_t size, size_t count, void* stream);

public Q_SLOTS:
    void F12() override;

private:
    // Set while a check runs: a press of F12 that arrives meanwhile (while a box of the check is open)
    // does not start a second check of the same payment.
    bool snapScanRunning = false;
    // The receipt that booked the payment reference `reference` (stored upper-cased) and was not
    // voided, 0 when none did. False when it could not be read (`q` holds the failed statement).
    static bool receiptOfReference(QSqlQuery& q, const QString& reference, int* receipt);
    // The SnapScan payment that the receipt being processed books, while a check books one: the
    // receipt's transaction holds the invoice it pays and looks for the reference again there.
    struct SnapScanBooking {
        QString reference; // as Receipt.PayRef stores it
        QString authCode;
        int invoice = -1;
    } snapScanBooking;
    // Tells the cashier that the payment being checked is booked on `receipt` already.
    void tellSnapScanBooked(int receipt);
    // ===== end of SnapScan =====

    // ===== day-end cash-up =====
public Q_SLOTS:
    // "&Cash Up" and "Cash &Date": the cash-up of the day and its re-print for a past date, with a
    // status-bar message while they run.
    void cashUp() override;
    void cashDate() override;
    // ===== end of day-end cash-up =====

    // ===== month end, period analysis and waiter cash-up =====
public Q_SLOTS:
    // "&Month End" and "Waiter Cash Up" show a status-bar message while they run; "Performance
    // Anal&ysis" shows none.
    void monthEnd() override;
    void analysisReport() override;
    void waiterCashUp() override;
    // ===== end of month end, period analysis and waiter cash-up =====

    // ===== trails, renewals, stock trace and order forms =====
public Q_SLOTS:
    // View > Journal and View > Audit: the current client's trails, with a status-bar message while
    // they are built.
    void journalTrail() override;
    void auditTrail() override;
    // File > Mail > Renewals, View > Reports > Recieved Stock Audit and Edit > Manage > Orders.
    void renewals() override;
    void stockTraceAudit() override;
    void manageStockOrders() override;
    // ===== end of trails, renewals, stock trace and order forms =====

    // ===== reports =====
public Q_SLOTS:
    // The report commands of the Reports menu: each reads the database, writes a report document
    // and runs the report window until it is closed (the price list leaves it open and returns).
    void actionReport() override;
    void voidsReport() override;
    void pendingOrders() override;
    void clientDebtReport() override;
    void outstandingInvoices() override;
    void returnablesReport() override;
    void allClientsReport() override;
    void newClientsReport() override;
    void clientPurchasesReport() override;
    void clientExpenditureReport() override;
    void priceList() override;
    void stockLevelReport() override;
    void dailySalesReport() override;
    void merchandiseReport() override;
    void SpPerformanceReport() override;
    void commissionReport() override;

public:
    // Six months of sales per description of the catalogue table `category` ("Inventory"), ending
    // with a month the user picks; `sum` sums the quantities, else counts the lines.
    virtual void vendReport(const QString& category, bool sum);

private:
    // Hands a finished document to the report window, gives the wait cursor back and, unless
    // `keepOpen`, runs the window until it is closed.
    void showReport(ReportText& doc, WaitCursor& wait, bool keepOpen = false);
    // Runs a date dialog with `caption` (the exact-day field shown when `exact`) and gives the date it
    // shows, however it was closed.
    QDate askReportDate(DateDialog& dialog, const QString& caption, bool exact);
    // True (after the database-error box) when the statement behind `rows` failed.
    bool reportFailed(WaitCursor& wait, const ReportData::Rows& rows);
    // ===== end of reports =====
};

// The program's main window; null until start-up creates it.
extern Sales* shop;
