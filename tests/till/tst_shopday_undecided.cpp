// The shop-day walk's hotel charges that nobody answered: the cashier's answer with the till's database
// session ended, or after the till stopped while the question was up and was started again.
#include "tst_shopday.h"

#include "TestSql.h"

#include "core/DbConnection.h"
#include "core/Utility.h"

#include <QLineEdit>

#include <optional>
#include <utility>

using TestSql::exec;

bool TestShopDay::endSessionOf(int till)
{
    return TestSql::endSession(DbConnection::connection(till == 0 ? QString() : QStringLiteral("till2")), m_reader);
}

QString TestShopDay::reconnect(int till)
{
    Sales* w = at(till);
    const QSqlDatabase db = utils->db();
    // The timer reads the user's session, which is this station's; nobody else signs in here.
    const Sql::Bindings user = {{QStringLiteral("name"), utils->user}, {QStringLiteral("host"), utils->host}};
    if (!exec(m_reader, QStringLiteral("INSERT INTO Login (Name, Host) VALUES (:name, :host)"), user))
        return QStringLiteral("the test could not sign %1 in").arg(utils->user);
    const int ticksBefore = std::exchange(w->rightsTicks, 100);
    for (int tick = 0; tick == 0 || (tick < 3 && !DbConnection::answers(db)); ++tick)
        w->checkGuiPerms();
    const bool back = DbConnection::answers(db);
    exec(m_reader, QStringLiteral("DELETE FROM Login WHERE Name=:name"), {user.first()});
    w->rightsTicks = ticksBefore;
    return back ? QString() : QStringLiteral("till %1's window did not open its connection again").arg(till + 1);
}

QString TestShopDay::meanwhileAt(int till, bool payment, std::optional<DayEndRun>* dayEnd)
{
    const QString connection = utils->connectionName;
    const QString waiterHere = utils->getWaiter();
    const int accountHere = utils->getAccountNumber();
    const QStringList told = std::exchange(m_seen.told, {});
    const QString note = m_note;
    const int other = 1 - till;
    QString wrong;
    if (payment) {
        const QString waiter = kWaiters.at(int(m_random.bounded(kWaiters.size())));
        const int account = QList<int>{kCashAccount, kTable, kClient}.at(int(m_random.bounded(3)));
        wrong = pay(other, account, waiter, int(m_random.bounded(2)));
        m_note = note + QStringLiteral(", till %1 took a payment of %2 meanwhile%3")
                            .arg(other + 1)
                            .arg(account == kCashAccount ? waiter : Model::owner(account, waiter), m_note);
    } else {
        *dayEnd = runDayEnd(other, other == 0 ? QString() : QStringLiteral("till2"));
        m_note = note + QStringLiteral(", a day-end at till %1 meanwhile (%2)").arg(other + 1).arg((*dayEnd)->what());
    }
    // What the payment showed it has judged.
    m_seen.told = told;
    utils->connectionName = connection;
    utils->setWaiter(waiterHere);
    utils->setDetails(accountHere);
    return wrong;
}

QString TestShopDay::chargeUnanswered(int till, int account, const QString& waiter, Undecided how)
{
    // The test reads through a connection of its own: till 1's may be ended.
    struct Reading {
        QSqlDatabase& db;
        QSqlDatabase was;
        ~Reading() { db = was; }
    } reading{m_db, std::exchange(m_db, m_reader)};
    qint64 owed = 0;
    if (const QString wrong = openPage(till, account, waiter, &owed); !wrong.isEmpty())
        return wrong;
    if (owed <= 0) {
        m_note = QStringLiteral(": nothing owed");
        return {};
    }
    const qint64 paid = m_random.bounded(3) == 0 ? partOf(owed) : owed;
    const qint64 cash = paid > 100 && m_random.bounded(3) == 0 ? partOf(paid) : 0;
    m_seen.hotelChoice = kHotelChoices.at(int(m_random.bounded(kHotelChoices.size())));
    const QStringList chosen = m_seen.hotelChoice.split(QLatin1Char(','));
    const QString whom = chosen.size() == 2 ? QStringLiteral("account %1 (%2)").arg(chosen.at(0), chosen.at(1))
                                            : QStringLiteral("room %1 (%2)").arg(chosen.at(0), chosen.at(1));
    const bool charged = m_random.bounded(2) == 0;
    // While the question is up: 0 nothing, 1 a payment, 2 a day-end at the other till.
    const int meanwhile = int(m_random.bounded(3));
    // SQLite has no session that could end: the question is answered as any other.
    const bool lost = how == Undecided::SessionLost && DbConnection::family(m_db) != DbFamily::Sqlite;
    const bool answeredFirst = lost && m_random.bounded(2) == 0; // before the timer opens the connection again
    m_note = QStringLiteral(": %1 to %2%3, %4")
                 .arg(money(paid - cash), m_seen.hotelChoice,
                      cash ? QStringLiteral(" and %1 cash").arg(money(cash)) : QString(),
                      charged ? QStringLiteral("Yes") : QStringLiteral("No"));
    if (lost)
        m_note += answeredFirst ? QStringLiteral(" before the reconnect") : QStringLiteral(" after the reconnect");

    m_hotel->received.clear();
    m_hotel->script = {kHotelGuests, kHotelAccounts, QStringLiteral("TRUE")};
    m_hotel->answer = {{2, FakeSemper::Answer::Broken}};
    m_seen.hotelAsked.clear();
    m_seen.hotelCharged = charged;
    const QList<int> before = receiptNumbers();
    int number = 0;
    QString wrong;
    std::optional<DayEndRun> dayEnd;
    m_seen.duringQuestion = [&] {
        for (int n : receiptNumbers())
            if (!before.contains(n))
                number = n;
        if (number == 0) {
            wrong = QStringLiteral("no receipt was posted before the cashier was asked");
            return;
        }
        // Until the cashier answers, the receipt stands as paid.
        recordReceipt(number, account, waiter, cash, owed, paid);
        if (how == Undecided::Stopped)
            throw Stopped();
        if (lost && !endSessionOf(till)) {
            wrong = QStringLiteral("the test could not end till %1's session").arg(till + 1);
            return;
        }
        if (meanwhile != 0)
            wrong = meanwhileAt(till, meanwhile == 1, &dayEnd);
        if (wrong.isEmpty() && lost && !answeredFirst)
            wrong = reconnect(till);
        at(till);
    };
    Sales* w = at(till);
    w->CashAmountEdit->setText(cash ? utils->numStr(double(cash) / 100, 2) : QString());
    w->EFTAmountEdit->setText(utils->numStr(double(paid - cash) / 100, 2));
    w->amountTenderedChanged();
    bool stopped = false;
    try {
        w->processReceipt();
    } catch (const Stopped&) {
        stopped = true;
    }
    m_seen.duringQuestion = nullptr;
    m_hotel->answer.clear();
    if (!wrong.isEmpty())
        return wrong;
    if (m_hotel->received.size() != 3)
        return QStringLiteral("the hotel got %1 messages: %2")
            .arg(m_hotel->received.size())
            .arg(m_hotel->received.join(QStringLiteral(" ")));
    if (how == Undecided::Stopped) {
        if (!stopped)
            return QStringLiteral("the cashier was never asked whether %1 was charged (shown: %2)")
                .arg(whom, m_seen.told.join(QStringLiteral("; ")));
        // Nothing of the stopped window's memory survives; the other till works on meanwhile.
        m_tills[till].reset();
        if (meanwhile != 0)
            if (const QString wrongThere = meanwhileAt(till, meanwhile == 1, &dayEnd); !wrongThere.isEmpty())
                return wrongThere;
        openWindow(till);
        m_note += QStringLiteral(", till %1 started again").arg(till + 1);
        if (const QString wrongHere = reconnect(till); !wrongHere.isEmpty())
            return wrongHere;
    } else {
        // The tender a charge taken back leaves on screen goes; the cashier starts again.
        w->EFTAmountEdit->clear();
        w->CashAmountEdit->clear();
        if (lost && answeredFirst)
            if (const QString wrongHere = reconnect(till); !wrongHere.isEmpty())
                return wrongHere;
    }

    // The same question each time it is asked.
    const int asks = how == Undecided::Stopped ? 2 : 1;
    const QString question = QStringLiteral("Was %1 charged?").arg(whom);
    bool same = m_seen.hotelAsked.size() == asks;
    for (const QString& asked : std::as_const(m_seen.hotelAsked))
        same = same && asked == m_seen.hotelAsked.first() && asked.contains(question) &&
               asked.contains(QStringLiteral("receipt # %1").arg(number)) && asked.contains(money(paid - cash));
    if (!same)
        return QStringLiteral(
                   "receipt %1: the cashier was to be asked %2 time(s) \"%3\", and was asked: %4 (shown: %5)")
            .arg(number)
            .arg(asks)
            .arg(question,
                 m_seen.hotelAsked.isEmpty() ? QStringLiteral("nothing")
                                             : m_seen.hotelAsked.join(QStringLiteral(" / ")),
                 m_seen.told.join(QStringLiteral("; ")));
    const bool later = how == Undecided::Stopped || answeredFirst;
    if (const QString judged = judgeUnanswered(number, before, paid, cash, lost, later); !judged.isEmpty())
        return judged;
    if (!dayEnd)
        return {};
    if (!dayEnd->told.isEmpty() || !dayEnd->counted)
        return QStringLiteral("the day-end while the charge was undecided: %1").arg(dayEnd->what());
    return settleCounted(*dayEnd->counted, true);
}

QString TestShopDay::judgeUnanswered(int number, const QList<int>& before, qint64 paid, qint64 cash, bool lost,
                                     bool later)
{
    const QString shown = m_seen.told.isEmpty() ? QStringLiteral("nothing") : m_seen.told.join(QStringLiteral("; "));
    // Every box names its reason in words.
    for (const QString& told : std::as_const(m_seen.told))
        if (!told.contains(QLatin1String(" with text \"")))
            return QStringLiteral("a box without words: ") + told;
    const QString owedAgain = money(paid) + QStringLiteral(" is owed again");
    const QList<int> now = receiptNumbers();
    const bool stands = now.contains(number);
    QList<int> counters;
    for (int n : now)
        if (!before.contains(n) && !m_model.find(QStringLiteral("R"), n))
            counters << n;
    if (m_seen.hotelCharged) {
        if (!stands || !counters.isEmpty())
            return QStringLiteral("receipt %1, which the cashier said was charged, was %2 (shown: %3)")
                .arg(number)
                .arg(stands ? QStringLiteral("countered") : QStringLiteral("taken back"), shown);
        if (!lost && !m_seen.told.isEmpty())
            return QStringLiteral("the charge showed: ") + shown;
        return {};
    }
    if (!stands) {
        if (!counters.isEmpty())
            return QStringLiteral("receipt %1 was taken back and countered as well").arg(number);
        m_model.docs.removeIf([&](const Doc& d) { return d.kind == QLatin1String("R") && d.number == number; });
        m_note += QStringLiteral(" (taken back)");
        // At the answer the tender left on the page says it; later the page may be another customer's.
        if (later && !(shown.contains(QStringLiteral("Receipt # %1 ").arg(number)) && shown.contains(owedAgain)))
            return QStringLiteral("receipt %1 was taken back later, and the cashier was not told that %2 (shown: %3)")
                .arg(number)
                .arg(owedAgain, shown);
        if (!later && !lost && !m_seen.told.isEmpty())
            return QStringLiteral("the take-back showed: ") + shown;
        return {};
    }
    if (counters.size() != 1)
        return QStringLiteral("receipt %1, which the cashier said was not charged, stands as paid (shown: %2)")
            .arg(number)
            .arg(shown);
    const int counter = counters.first();
    if (cashOf(counter) != -cash)
        return QStringLiteral("counter %1 holds cash %2 where the charge took %3")
            .arg(counter)
            .arg(money(cashOf(counter)), money(cash));
    if (!shown.contains(owedAgain))
        return QStringLiteral(
                   "receipt %1 was countered by receipt %2, and the cashier was not told that %3 (shown: %4)")
            .arg(number)
            .arg(counter)
            .arg(owedAgain, shown);
    Doc* charged = m_model.find(QStringLiteral("R"), number);
    Doc d = *charged;
    d.number = counter;
    d.effect = -charged->effect;
    d.cash = -cash;
    d.part = false;
    d.counted = false;
    d.pair = number;
    charged->pair = counter;
    m_model.docs << d;
    m_note += QStringLiteral(" (countered by receipt %1)").arg(counter);
    return {};
}
