#pragma once

// The shop-day walk's fixture: its model of the shop's documents, what a step met, and the test class.
#include "FakeSemper.h"
#include "TestDatabase.h"

#include "core/SessionLock.h"
#include "mainwindow/Sales.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class QDomDocument;

constexpr int kCashAccount = 1;
constexpr int kTable = 2; // the sample row "Table 1"
constexpr int kClient = 4;
inline const QString kClientName = QStringLiteral("Grüne Wiese Café");
constexpr int kDefaultSteps = 200;
inline const QStringList kWaiters = {QStringLiteral("Mia"), QStringLiteral("Zoë")};
inline const QStringList kCodes = {QStringLiteral("APPLE"), QStringLiteral("BREAD"), QStringLiteral("CHEESE")};
// The hotel's answers to the guest and account lookups, and the room or account charged.
inline const QString kHotelGuests = QStringLiteral("<GST>12,ANNA,x,Anna Berg,y,In House<EOF>");
inline const QString kHotelAccounts = QStringLiteral("<ACC>7,z,HOUSE BAR,q<EOF>");
inline const QStringList kHotelChoices = {QStringLiteral("12,ANNA,Anna Berg"), QStringLiteral("7,HOUSE BAR")};
inline const QString kHotelFailure = QStringLiteral("Semper Interface failure, please contact support");
// The table a failing day-end finds gone (its documents name the clients from it).
inline const QString kBrokenTable = QStringLiteral("Clients");

// The window without the waiter keypad that follows a till reset.
class QuietSales : public Sales
{
public:
    using Sales::Sales;

    // What the till does after a receipt's print was declined.
    using Sales::TakeBack;
    using Sales::takeBackReceipt;

protected:
    void guiWaiter() override {}
};

// A posted document as the model knows it: a sale ("I"), a refund ("RF") or a receipt ("R") of one
// waiter on the cash account, or of the table or the client, or the interest charged to the table or
// the client ("IA", one per account: all its interest rows). `effect` is what it adds to its balance in
// cents.
struct Doc {
    QString kind;
    int number = 0;
    int account = 0;
    QString waiter; // on the cash account
    qint64 effect = 0;
    qint64 cash = 0; // a receipt's cash
    qint64 onAcc = 0; // what it charged to a hotel room (a counter: minus what its charge took)
    bool part = false; // a receipt that took less than was owed
    bool voided = false;
    bool counted = false;     // a receipt a day-end has counted
    bool voidCounted = false; // its void counted as money out by a later day-end
    bool archived = false;    // its Journal row moved to the archive
    // A refused hotel charge that stood and the receipt of minus it that counters it: each names the
    // other, and neither is voided alone.
    int pair = 0;
};

struct Model {
    QList<Doc> docs;
    qint64 countedCash = 0; // by all day-ends so far
    // Receipts a day-end counted that were taken back while its documents were on screen.
    QStringList countedTakenBack;
    qint64 countedTakenBackCash = 0;

    // Who owns a balance: the table, the client, or a waiter on the cash account.
    static QString owner(int account, const QString& waiter)
    {
        if (account == kTable)
            return QStringLiteral("the table");
        if (account == kClient)
            return QStringLiteral("the client");
        return waiter;
    }
    static QString owner(const Doc& d) { return owner(d.account, d.waiter); }

    qint64 balance(int account, const QString& waiter) const
    {
        qint64 sum = 0;
        for (const Doc& d : docs)
            if (!d.voided && owner(d) == owner(account, waiter))
                sum += d.effect;
        return sum;
    }

    // What `bill` can still owe at most: the owner's receipts are set against the oldest sales first
    // (refunds are left out, so the figure is an upper bound).
    qint64 stillOwedAtMost(const Doc& bill) const
    {
        qint64 paid = 0;
        for (const Doc& d : docs)
            if (!d.voided && d.kind == QLatin1String("R") && owner(d) == owner(bill))
                paid -= d.effect;
        paid = qMax<qint64>(0, paid);
        for (const Doc& d : docs) {
            if (d.voided || d.kind != QLatin1String("I") || owner(d) != owner(bill))
                continue;
            const qint64 covered = qMin(paid, d.effect);
            paid -= covered;
            if (d.number == bill.number)
                return d.effect - covered;
        }
        return bill.effect;
    }

    Doc* find(const QString& kind, int number)
    {
        for (Doc& d : docs)
            if (d.kind != QLatin1String("IA") && d.number == number &&
                (d.kind == kind || (kind == QLatin1String("I") && d.kind == QLatin1String("RF"))))
                return &d;
        return nullptr;
    }

    qint64 uncountedCash() const
    {
        qint64 sum = 0;
        for (const Doc& d : docs)
            if (d.kind == QLatin1String("R") && !d.voided && !d.counted)
                sum += d.cash;
        return sum;
    }

    // Receipts a day-end counted and that were voided since: the next day-end counts them as money out.
    bool pendingVoid(const Doc& d) const
    {
        return d.kind == QLatin1String("R") && d.voided && d.counted && !d.voidCounted;
    }
    qint64 uncountedVoids(qint64 Doc::*tender = &Doc::cash) const
    {
        qint64 sum = 0;
        for (const Doc& d : docs)
            if (pendingVoid(d))
                sum += d.*tender;
        return sum;
    }
};

// What a step met: the boxes shown (besides those the step answers itself) and the day-end's
// documents.
struct Seen {
    QStringList told;
    QStringList cashUpDocuments;
    bool declineReceipt = false;
    int receiptPrints = 0;
    // Done at the other till while the day-end's document number `duringDocument` (from 1: read, not
    // yet processed) is on screen.
    std::function<void()> duringDayEnd;
    int duringDocument = 0;
    // The guest or account chosen in the hotel's picker.
    QString hotelChoice;
    // The questions whether a charge the hotel did not answer was made, as asked, and the till whose
    // window asked each (-1: a window the walk no longer has); what is done while the next one is up,
    // before it is answered; and the cashier's answer (Yes: the room was charged), at a till of
    // `chargedAt` its own.
    QStringList hotelAsked;
    QList<int> hotelAskedAt;
    std::function<void()> duringQuestion;
    // Done while the next receipt's print preview is up, before it is answered.
    std::function<void()> duringPreview;
    bool hotelCharged = true;
    QHash<int, bool> chargedAt;
};

// One day-end run from a window's menu: what it showed, and the cash of its tender summary (none when
// it ended before the summary).
struct DayEndRun {
    QStringList documents;
    QStringList told;
    std::optional<qint64> counted;
    bool stopped = false;

    QString what() const
    {
        return told.isEmpty() ? QStringLiteral("%1 documents").arg(documents.size())
                              : QStringLiteral("%1 documents, showed: %2")
                                    .arg(documents.size())
                                    .arg(told.join(QStringLiteral("; ")));
    }
};

// Thrown from a day-end's document on screen: the program stops there, and nothing after it runs.
struct Stopped {
};

// An amount in cents as the program writes money, and money read back in cents.
QString money(qint64 cents);
qint64 cents(double amount);
// The install folder the documents' templates come from.
QString installFolder();
// The type of a print document ("receipt", "cashup4", ...).
QString headType(const QDomDocument& document);

// What a day-end counted of a tender (its line in the tender summary: "Cash", "On Acc.", ...).
std::optional<qint64> countedOf(const QStringList& documents, const QString& tender);
inline std::optional<qint64> countedCashOf(const QStringList& documents)
{
    return countedOf(documents, QStringLiteral("Cash"));
}

class TestShopDay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // One walk function per database, each well within the time a test function may take.
    void walkSqlite_data() { walkData(Backend::Sqlite); }
    void walkSqlite() { walk(); }
    void walkMariaDb_data() { walkData(Backend::MariaDb); }
    void walkMariaDb() { walk(); }
    void walkPostgreSql_data() { walkData(Backend::PostgreSql); }
    void walkPostgreSql() { walk(); }

private:
    void walkData(Backend backend);
    void walk();

private:
    // The step's actions, each through a till's window; an empty text when it went as the model
    // expects, else what was wrong.
    QString sell(int till, int account, const QString& waiter, qint64 amount, bool refund);
    QString pay(int till, int account, const QString& waiter, int how);
    QString payChosen(int till, const QString& waiter);
    QString declinedPay(int till, int account, const QString& waiter);
    QString payTableInParts(int till);
    QString voidReceipt(int number);
    QString voidPartPayment(int till, const QString& waiter, int number);
    QString voidInvoice(int number);
    QString restart(int till);
    QString dayEnd();
    // The day-end, while till 2 voids a receipt not yet counted or takes back the receipt it has just
    // posted (its print declined).
    QString dayEndWhile(const QString& waiter, bool takeBack);
    // A day-end, and while its documents are on screen a second one from another window (at the same
    // station or the other); either may fail, and a receipt may be voided between them.
    QString dayEndsOverlap();
    // A day-end stopped with its documents on screen, then voids of receipts it held and the next
    // day-end.
    QString stoppedDayEnd();
    // Till 1's database session ends while its day-end's documents are on screen, and its window's
    // timer opens the connection again; now and then till 2 runs a day-end meanwhile. The run that lost
    // its session counts nothing and says so; each receipt is counted once.
    QString dayEndLosesSession();
    // A payment charged to a hotel room (with cash beside it now and then) that the hotel accepts or
    // refuses, sometimes while a day-end runs at the other till, or (on the table or the client's
    // account, a part of what is owed) while the other till takes the rest: a refusal then stands, and
    // is countered.
    // With `Restart`, the other till's window is started again while the charge is out, on the host name
    // both tills share: it asks nothing, the receipt being this till's.
    enum class Meanwhile { Nothing, DayEnd, RestPaid, Restart };
    QString chargeRoom(int till, int account, const QString& waiter, bool refused, Meanwhile meanwhile);
    // A payment charged to a hotel room that the hotel accepts or refuses, while till `till`'s database
    // session ends (not on SQLite): while the hotel holds the charge, or while the receipt's print
    // preview is up (the print then accepted, or declined: nothing is sent). The other till's window is
    // started again meanwhile on the host name both share, and asks nothing: this till, still running,
    // carries out its own outcome once its window's timer has the connection back.
    QString chargeSessionDrops(int till, int account, const QString& waiter, bool refused);
    // While it lives, the test reads through a connection of its own (`m_reader`): till 1's may be ended.
    struct OwnReading {
        QSqlDatabase& db;
        QSqlDatabase was;
        ~OwnReading() { db = was; }
    };
    // The page of a payment charged to a hotel room, at till `till`: what is owed (`*owed`), and when
    // something is, what is paid (the whole or a part), the cash beside the room now and then, and the
    // guest or account chosen. An empty text when the page asks what the model says is owed.
    QString hotelPayment(int till, int account, const QString& waiter, qint64* owed, qint64* paid, qint64* cash);
    // A payment charged to a hotel room that the hotel does not answer: the cashier is asked whether the
    // room was charged, and answers Yes or No. While the question is up, either till `till`'s database
    // session ends (the question answered before or after its window's timer opens the connection
    // again, the other waiter's page on screen by then; now and then the other till takes a payment or
    // runs a day-end meanwhile), or the till stops there (now and then by a power cut: a new boot, with
    // the receipt's lock file left from the boot before) and is started again with the other waiter's
    // page on screen (now and then after a day-end at the other till), and asked again.
    // Now and then the other till's window is started again on the host name both tills share, while
    // the charge is out (the session ending there first, where it is lost) or the question is up (with
    // the till stopped: after the stop, the two windows started in either order, the second while the
    // first's question is up or after): the receipt is asked about only by the program that holds it
    // (the till while it runs, a lost session or not), and one answer is carried out, on the receipt's
    // own waiter.
    enum class Undecided { SessionLost, Stopped };
    QString chargeUnanswered(int till, int account, const QString& waiter, Undecided how);
    // What a charge the cashier answered left: the receipt `number` stands (charged), or it is taken
    // back or countered (not charged).
    // `before` the receipts before the charge, `paid` what it paid in all, `cash` of it in cash; with
    // `lost` the session ended meanwhile, and the boxes that say so are no fault; `later` when the
    // outcome was carried out after the page moved on (the cashier is then told what is owed again).
    QString judgeUnanswered(int number, const QList<int>& before, qint64 paid, qint64 cash, bool lost, bool later);
    // Till `till`'s database session ends (a network drop; none on SQLite); false when it could not.
    bool endSessionOf(int till);
    // Till `till`'s window's timer ticks, once or until its connection answers again; an empty text when
    // it answers.
    QString reconnect(int till);
    // The window of the till beside `till` started again (another program on the machine) and its timer
    // ticking once, in the middle of till `till`'s step; `*told` gets the boxes it showed, `*asked` the
    // number of questions about hotel charges it asked.
    QString restartBeside(int till, QStringList* told, int* asked);
    // The same, as soon as till `till`'s charge to the hotel is out (its receipt, not among `before`, in
    // `*posted`), with `endSession` after till `till`'s database session has ended; `*wrong` gets what
    // went wrong.
    void restartBesideChargeOut(int till, const QList<int>& before, int* posted, QStringList* told, int* asked,
                                QString* wrong, bool endSession = false);
    // The other till's step while a question is up at till `till`: a payment, or a day-end (`*dayEnd`).
    QString meanwhileAt(int till, bool payment, std::optional<DayEndRun>* dayEnd);
    // A power cut and a new boot of the machine, after a stop: the lock files of the stopped step stay
    // behind, naming a program that runs now (this one) as their holder, but written on another boot
    // (on SQLite beside the database). False when one could not be written.
    bool leaveLockFromOtherBoot(SessionLock::Kind kind, int number = 0);
    // A month passes, and the statements charge interest on the table and the client's account.
    QString monthPasses();
    // The table or the client pays a bill whole, the next bill is owing when months pass and interest is
    // charged on it, then a part payment is voided (and now and then the whole payment).
    QString interestAfterPayments(int till, const QString& waiter);
    // A processed day-end from the menu of till `window`'s window on `connection` (till 1's is ""),
    // `during` done while its document `at` (from 1) is on screen; with `stop` the program stops there.
    DayEndRun runDayEnd(int window, const QString& connection, int at = 0, const std::function<void()>& during = {},
                        bool stop = false);
    // After the day-ends of a step, whose summaries counted `summed`: which receipts they counted, from
    // their marks in the database (a receipt voided before a day-end read it has its void marked, and is
    // not counted; one voided meanwhile, `voidedMeanwhile`, after a day-end read it, is counted where
    // its row is marked). What they counted is the cash of the receipts newly counted, less the voids
    // counted as money out when `voidsCounted`, plus at most `gone` (a receipt counted and taken back
    // meanwhile; `*tookGone` says whether it was counted).
    QString settleCounted(qint64 summed, bool voidsCounted, int voidedMeanwhile = 0, qint64 gone = 0,
                          bool* tookGone = nullptr);
    // After a day-end that ran while no till had a receipt's print or hotel charge under way: a standing
    // receipt it did not count, if any.
    QString leftUncounted() const;
    // The table `kBrokenTable` goes and comes back: a day-end reading its next document meanwhile fails.
    bool breakDocuments();
    bool mendDocuments();
    // The checks after every step.
    QString check();
    // The check that no bill standing payments cover is listed unpaid, against the marks it saw last
    // (after every void of a step that voids more than one receipt).
    QString reopenedCovered();

    // The receipt page of `account` (of `waiter` on the cash account) at till `till`: an empty text when it
    // asks what the model says is owed (`*owed`), else what is wrong.
    QString openPage(int till, int account, const QString& waiter, qint64* owed);
    // A new window of till `till` (a restart), on its connection.
    void openWindow(int till);
    // Work at till `till` (0 or 1): its window, with the services on its connection.
    Sales* at(int till);
    QList<int> receiptNumbers() const;
    // The receipts written since `before` was read, in number order; the last, 0 when none.
    QList<int> receiptsSince(const QList<int>& before) const;
    int lastReceiptSince(const QList<int>& before) const;
    // The cash `tender` typed on the page of `w` and "F8 Process" pressed; the receipts it wrote.
    QList<int> process(Sales* w, qint64 tender);
    qint64 cashOf(int receipt) const;
    // A receipt of `cash` taken where `owed` was owed, `paid` in all (more than the cash when a hotel room
    // was charged the rest).
    void recordReceipt(int number, int account, const QString& waiter, qint64 cash, qint64 owed, qint64 paid = -1);
    // Whether the register of voids holds document `number` of `docType`.
    bool voidRegistered(const QString& docType, int number) const;
    // A random part of `amount`, in tens of cents: at least 0.10, less than the whole.
    qint64 partOf(qint64 amount);
    // The numbers of the live sales and refunds of the owner (a waiter on the cash account, or the
    // table) that no receipt has marked settled.
    QSet<QString> unsettled(int account, const QString& waiter) const;
    // Invoice number -> the receipt that marked it (0 when none), live and archived rows alike.
    QHash<int, int> marks() const;

    // The receipts' Journal rows (live or archived) that a day-end has counted.
    QSet<int> countedReceipts() const;

    QRandomGenerator m_random;
    QDateTime m_now; // the walk's clock
    std::function<QDateTime()> m_clock;
    std::function<void(int)> m_exitHandler;
    QList<int> m_exits; // the program's own exit() calls
    int m_signedIn = 0; // windows ticking, one inside another's box: the user is signed in for them
    qint64 m_onAccCounted = 0; // On Acc. by the day-ends since their receipts were last settled
    QHash<int, int> m_marks; // the marks at the last check
    bool m_broken = false;
    int m_overlaps = 0; // day-ends tried while another is under way
    std::unique_ptr<FakeSemper> m_hotel;
    QString m_note; // what the step tendered or chose, for the list of steps
    QString m_lastAtTable = kWaiters.first(); // the waiter who rang up the table's last order
    QSqlDatabase m_db;
    // A connection of the test's own, to read the database while till 1's session is ended.
    QSqlDatabase m_reader;
    Model m_model;
    Seen m_seen;
    std::unique_ptr<QuietSales> m_tills[2];
    std::unique_ptr<QTemporaryDir> m_printed;
};
