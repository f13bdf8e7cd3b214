#pragma once

#include <QByteArray>
#include <QImage>
#include <QLocale>
#include <QObject>
#include <QFont>
#include <QPalette>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class DocPrint;
class QSerialPort;
class QSqlError;

// The one business-services object of the program (the global `utils`): the business details of the
// SysInfo row, the session state of the till, number and text conversions, tax and rounding, the
// action log, balances, the login check and the customer-facing devices. Its data members are public:
// the till, the document builders and the dialogs read them directly.
//
// Members are defined in files named for what they do: UtilityCore (fields, construction, load),
// UtilityNumbers (numbers, escaping, tax, rounding, modes), UtilityLog (action log, error box,
// balances, accounts), UtilityLogin (the login check), UtilityDevices (pole display and drawer),
// UtilityPictures (pictures stored as text); the document engine's preview and drawer kick, with the
// destructor that releases it, are in src/documents/UtilityDocuments.
class Utility : public QObject
{
    Q_OBJECT

public:
    Utility();
    ~Utility() override;

    // --- construction and load
    bool initClass(bool reportMissing);
    void newDocPrint();

    // --- numbers, escaping, tax and rounding
    void setLocale(const QString& name);
    QString numStr(double value, int decimals) const;
    double strNum(const QString& text, bool* ok = nullptr) const;
    QString getMarkupValue(int tier) const;
    QString escapeSQL(const QString& text, bool upper) const;
    QString escapeXML(const QString& text, bool upper) const;
    double calcTax(double amount, double rate) const;
    double lessTax(double amount, double rate1, double rate2) const;
    double getTax1() const { return tax1; }
    double getTax2() const { return tax2; }
    double getRounding(double* amount) const;
    void setQuoteMode(bool on);
    void setRefundMode(bool on);
    void setOrderMode(bool on);
    void setWaiter(const QString& name);
    QString getWaiter() const;
    int getAccountNumber() const { return accountNumber; }

    // --- action log, database errors, balances and accounts
    // Writes a row of the action log (when it is kept). A failure shows the database-error box, or is
    // kept in `failure` when one is given, for a caller that says in its own words what failed.
    void logAction(const QString& action, const QString& info, const QString& who, char status,
                   QSqlError* failure = nullptr);
    bool showDBError(const QSqlQuery& query) const;
    // How a read of a balance ended: read, the connection to the database lost, or refused by the
    // database (its box has been shown, or kept by the HeldFailures hold in force).
    enum class BalanceRead { Read, Lost, Refused };
    // The balance of `account` (with its interest, or without) in `*balance`. A balance that could not
    // be read is no figure: `*balance` is 0 and must not be shown, compared or posted. A lost connection
    // is said in words (balanceUnreadText()): kept by the hold in force, else in a box when `sayLost`,
    // else left to the caller (a page that says it in its own place). What says the failure takes a level
    // of the wait cursor away, as the database-error box does. Given `failure`, nothing is said:
    // the failure is handed back there for the caller's own words.
    BalanceRead readBalance(int account, bool withInterest, double* balance, bool sayLost = true,
                            QSqlError* failure = nullptr);
    // The words for a balance that could not be read because the connection to the database was lost.
    static QString balanceUnreadText();
    // How a read of a balance on `failed` (a query on this connection, begun on its database session
    // `session`) ended, said as readBalance says it.
    BalanceRead balanceUnread(const QSqlQuery& failed, quint64 session, bool sayLost);
    // readBalance's figure, with a balance that could not be read as 0 (after its box): for a look at
    // the figure alone, never for one that is shown, compared or posted.
    double getBalBF(int account, bool withInterest);
    double getBalBF(int account, int invoice);
    void setDetails(int account);
    int getCashAccountNumber();
    // The waiter a Journal row on `account` belongs to: `name` on the shared cash account (cut to the
    // column), empty on every other account.
    QString journalWaiter(int account, const QString& name);
    // Tables and rooms are client accounts named by the (translated) word "TABLE" or "ROOM", a blank
    // and the number. One rule for the program and its SQL: the name starts with the word and a
    // blank, without regard to case; in SQL "UPPER(Name) LIKE :pattern" with the pattern given here.
    static bool isTableName(const QString& name);
    static bool isRoomName(const QString& name);
    static QString tableNamePattern();
    static QString roomNamePattern();

    // --- login
    // How a login at the keypad ended. A right code can still not log in (the person runs at another
    // station, a left-over session is kept, the database refused a step): that is no wrong code, and
    // its box has said why.
    enum class LoginOutcome { LoggedIn, WrongCode, NotLoggedIn };
    LoginOutcome login();
    bool validateLoginId() { return login() == LoginOutcome::LoggedIn; }
    // Whether `name` is, for the till, the name `user` holds while nobody is logged in ("noone", but for
    // capitals and trailing blanks): no user may have it.
    static bool isNobodyName(const QString& name);

    // --- pole display and cash drawer
    // Shows two lines of 20 characters on the customer display; nothing without a pole port.
    void poleDisplay(const QString& line1, const QString& line2);
    // Whether there is a drawer to open: a drawer port, or a drawer on the receipt printer.
    bool hasCashDraw() const;
    // Opens the drawer on its serial port (behind the display when they share one) or through the
    // receipt printer; nothing without a drawer.
    void openDrawer();

    // --- pictures
    // A picture as the text the picture columns hold (Images.Image, Departments.Image): PNG data
    // with every byte that could upset an SQL literal or an 8-bit text written as an escape. Empty
    // for a null picture.
    QByteArray encodeImage(const QImage& image, int depth) const;
    // The stored text (`length` bytes; nothing beyond is read) back as a picture that fits a touch
    // button of width x (height - 20); with no picture in it, the caption drawn on a width x height
    // picture, or a null picture when there is no caption.
    QImage decodeImage(const char* data, int length, const QString& caption, int width, int height) const;
    // A font weight of the settings (the old 0 to 99 scale, 50 normal, 75 bold) on Qt's 100 to 900 scale;
    // a value already on the new scale is taken as it is.
    static QFont::Weight fontWeight(int weight);

    // --- receipts
    // The print document of a stored receipt: the business and the client, one item per kind of
    // tender, tender, change, tip and what the account still owes. A first print takes the three
    // amounts given and the balance from the Journal and shows tendered and change on the pole
    // display; a reprint takes them from the receipt. Empty when the receipt is missing or a query
    // failed (its error has been shown).
    QString buildReceipt(int receipt, bool firstPrint, double tendered, double change, double tip);
    // Whether a receipt on `account` shows nothing owing: account 1 and the logged-in user's cash
    // account, which many sales share.
    bool receiptShowsNoBalance(int account);
    // Prints a receipt the till has just stored and posts its Journal row "R" (first print), or
    // shows a past receipt again (reprint: writes nothing, false). True only when a first print was
    // printed or accepted (or skipped by "/Global/PrintReceipt") and the receipt is posted. A first
    // print runs inside the transaction that stored the receipt: on false (declined, or a posting that
    // failed after its error box) the caller rolls it back, so no receipt stays without its Journal row.
    bool processReceipt(int receipt, bool firstPrint, double tendered, double change, double tip,
                        bool semperPaid);
    // The two halves of a first print for a till that posts before it prints, so that no write
    // transaction stays open while the receipt is on screen: postReceiptJournal writes the Journal
    // row "R" of a stored receipt (inside the caller's transaction; false after its error box), and
    // printReceipt prints the posted receipt (its outstanding balance already holds it) and keeps the
    // recipient. printReceipt is true when printed or accepted (or skipped by "/Global/PrintReceipt").
    bool postReceiptJournal(int receipt);
    bool printReceipt(int receipt, double tendered, double change, double tip, bool semperPaid);

    // --- invoice documents
    // The print document of a stored invoice, quote, refund or order (the type follows `mode` and
    // `taxInclusive`). `tendered` is the cash given for a take-out sale (0: none). Each out-amount
    // that is given receives the total rounded to cents, the first and the second tax total.
    // A first print (neither `reprint` nor `preview`) gives the invoice its sequence number
    // (takeSequenceNumber()) and carries auto="print" unless "/InvoicePrinter/Preview" is "ON".
    // A reprint shows the stored number, the archived lines too and the e-mail kept on the invoice.
    // A preview (also right for a pass that only wants the amounts) is a first print that writes
    // nothing: it shows the number the invoice holds, or the one it would be given now, and never asks
    // the engine to print at once. Empty when the invoice cannot be read (a database error has been
    // shown); a build that stops takes no number.
    QString buildInvoice(int invoice, bool reprint, double tendered, double* total, double* tax1Total,
                         double* tax2Total, bool preview = false);
    // The sequence number of `invoice` for its first print: the number it holds already, else the next
    // one, taken from SysInfo and stored on the invoice in one transaction, so that two stations never
    // take the same number and a print that is tried again keeps its number. 0 when the invoice does
    // not exist or the database failed (the error has been shown).
    int takeSequenceNumber(int invoice);
    int drawSequenceNumber(int invoice, bool mayRetry);

    // --- kitchen and label slips
    // The print document of the invoice's lines not yet printed that go to the label printer (kind 1)
    // or the kitchen printer (kind 2), by the printer mask of their department; empty when there is
    // nothing to print or a database error stopped it (the error has been shown, and nothing stays
    // marked). Every line put on the slip is marked printed at once, so a kitchen slip built after the
    // label slip leaves out the lines that went to the labels. The numbers of those lines are added to
    // `lines` when it is given.
    QString buildKitchen(int invoice, int kind, QList<int>* lines = nullptr);
    // Puts lines of `invoice` back to not printed (current and archived lines, in one transaction), so
    // that the next posting sends them again. False after a database error (shown; nothing changed).
    bool unmarkKitchenLines(int invoice, const QList<int>& lines);
    // The slips of an invoice that stays pending: builds the label slip when "/LabelPrinter/Mode" is not
    // "off" and then the kitchen slip when "/KitchenPrinter/Mode" is not "off", and hands each one that
    // is not empty to the document engine. The lines of a slip that did not go out (declined, the
    // printer failed, the document was not valid) are put back to not printed. Returns the kinds whose
    // slip went out, as a mask: 1 label, 2 kitchen.
    int printKitchenSlips(int invoice);

    // The connection the services run on: the default connection unless a test gives another (a
    // second station).
    QSqlDatabase db() const;
    QString connectionName;

    // --- invoice posting
    // Prints a stored invoice, quote or refund (the kind follows `mode`) and posts it once the print is
    // accepted: status "C", the recipient the engine holds, and on its first close the Journal row
    // ("I", "Q" or "RF", at the invoice's own tax rates), the renewal rows of a sale and the action-log
    // row of a refund, all in one transaction. 1 when it was posted or a reprint was accepted; 0 when
    // it stays pending (an order, a declined print, a cancelled take-out dialog, a missing invoice or a
    // database error, which has been shown). A sale or order that stays pending sends its unprinted
    // lines to the label and kitchen printers. With "/Global/TakeOutChange" a new sale first asks for
    // the cash tendered, unless its client is a table. `buildOnly` fills the out-amounts (as
    // buildInvoice() does) and prints, posts and numbers nothing; it returns 0. `accountNumber` is
    // left as it was.
    int processInvoice(int invoice, bool reprint, double* total, double* tax1Total, double* tax2Total,
                       bool buildOnly);
    // Shows a pending bill on screen, with printing, processing and mailing off; writes nothing and
    // takes no sequence number.
    void previewInvoice(int invoice);

    // --- voids and retraction
    // Voids a receipt after asking for the reason: its Journal row becomes "VR", the invoices it had
    // settled become unpaid again and a Voids row records who did it and why. The action-log row is
    // written before the changes, whether they succeed or not. All changes are one transaction. A
    // receipt voided before, or one a cash-up has archived, is refused with a box.
    void voidReceipt(int receipt);
    // Voids an invoice after asking for the reason: its Journal row becomes "VI", a Voids row is written
    // and the stock of its lines (current and archived, except returns) goes back into Inventory, all in
    // one transaction. An invoice voided before, paid, or archived by a cash-up is refused with a box.
    void voidInvoice(int invoice);
    // Turns a finished invoice back into a pending bill: deletes its Journal row "I" and the renewal
    // history of its lines and sets it to "P", in one transaction, then makes its account and waiter
    // the current ones. A paid invoice, or one whose lines a cash-up has archived, is refused with a
    // box. False when anything failed or was refused (its box has been shown; nothing changed).
    bool retractInvoice(int invoice);

    // --- interest on arrears and statements
    // Charges this month's interest on arrears to the current account: ages its unpaid invoices at
    // the last day of the month into four monthly buckets (payments set against the oldest first),
    // stores the figures in the month's Interest row and their sum as the month's Journal row "IA",
    // both replacing what an earlier run of the month wrote, in one transaction. Nothing is written
    // when no bucket is overdue. False when a database error stopped it (shown; nothing changed).
    bool processInterest();
    // The statement document of the current account (mode 0 view, 1 print, 2 e-mail; `handedOver`
    // adds the hand-over footer). Empty when a database error stopped it (the error has been shown).
    QString buildStatement(int mode, bool handedOver = false);
    // Charges the month's interest when a rate is set, checks the hand-over limit (print and e-mail),
    // and hands the statement of the current account to the document engine.
    void processStatement(int mode);
    // The statement run: a statement in the chosen mode for every client who owes more than 1.00.
    void mailStatements();

    // --- day-end cash-up
    // The cash-up of everything not yet taken in: asks about pending orders and the mode, prints the
    // five documents "cashup1" to "cashup5" and, when processed, marks what they took in, archives
    // the sale lines of completed invoices and the journal of settled accounts. Each archive step is
    // a transaction of its own; a failure shows its box and leaves nothing half moved.
    void cashUp();
    // The five cash-up documents again for a day chosen in the date dialog, from the live tables and
    // their archives; writes nothing but its action-log row.
    void cashDate();

    // --- month end, period analysis and waiter cash-up
    // Month end: the period analysis of the month chosen in the date dialog, from its first to its
    // last day. Writes its action-log row first.
    void monthEnd();
    // The period analysis between a start and an end date chosen in the date dialog.
    void analysis();
    // The period analysis from `from` to `to` (both "yyyy-MM-dd", both days included), over the live
    // tables and their archives: "monthend1" (per day), "monthend2" (interest and departments) and
    // "monthend3" (taxes and tenders), each previewed before the next is built. Writes nothing; a
    // failed statement shows its box and ends the run.
    void analysis(const QString& from, const QString& to);
    // One waiter's day: asks the date and the waiter, warns of the waiter's pending bills and unpaid
    // invoices, then prints "waiter3" (the summary), "waiter4" (receipts other waiters took for the
    // waiter's invoices), "waiter1" (the invoices) and "waiter2" (the receipts taken). Writes nothing
    // but its action-log row.
    void waiterCashUp();

    // --- journal and audit trails, renewal notices, stock trace and order forms
    // The current client's Journal trail ("Journal"): a warning when no client is selected.
    void processJournalTrail();
    // The current client's audit trail ("audit"): every line invoiced to the account, in date order.
    void processAuditTrail();
    // Asks to confirm and the mode, then shows one notice ("renewal") per open renewal due within 20
    // days; in print mode a notice that went out marks its row sent. Leaves the last notice's account
    // current.
    void mailRenewals();
    // Asks a month and shows one document ("stock") per receiving of stock in it.
    void stockTraceAudit();
    // Asks to confirm, then shows one order form ("order") per supplier with items at or below their
    // re-order level; a form that went out adds its quantities to the items' quantity on order.
    void manageStockOrders();

    // --- fields, in declaration order
    double markup[3] = {0, 0, 0};
    int rounding = 0;
    double arrearsInterest = 0;
    int maxStatementDays = 0;
    double tax1 = 0;
    double tax2 = 0;
    QString user;
    QString aline1, aline2, aline3, aline4, aline5, aline6, aline7;
    QString tax1Name;
    QString tax2Name;
    int taxInclusive = 1;
    QString invFooter1, invFooter2;
    QString recFooter;
    QString statementFooter1, statementFooter2, statementFooter3;
    QString handOverFooter;
    QString waiter;
    bool logActions = false;
    int accountNumber = -1;
    QString host;
    int mode = 0;
    DocPrint* docPrint = nullptr;
    QLocale locale;
    QSerialPort* polePort = nullptr;
    QSerialPort* drawerPort = nullptr;
    QPalette redPalette, greenPalette, bluePalette, lightBluePalette, pinkPalette, yellowPalette, purplePalette,
        lightGreenPalette;

private:
    // The logged-in user's cash account (CashAcc of the Personel row), read once per user and read
    // again after the business details are loaded (a login, the preferences saved).
    bool cashAccountOf(int* account, bool* failed);
    struct CashAccount {
        QString user; // whose account is held; empty: none held
        int account = 0;
        bool found = false;
    } m_cashAccount;

    void buildPalettes();
    void rebuildPorts();
    void deletePorts();
    QSerialPort* openPort(const QString& portName, const QString& speedKey, const QString& dsrKey);
    // The parts that reach the document engine live with it (UtilityDocuments, in src/documents), so
    // the core never includes it.
    void sizeDocPrint();
    void kickPrinterDrawer();
};

// The program's one business-services object; null until start-up creates it.
extern Utility* utils;
