// The shop-day walk's hotel charges that nobody answered: the cashier's answer with the till's database
// session ended, or after the till stopped while the question was up and was started again; and the
// other till's window started again meanwhile, on the host name both share.
#include "tst_shopday.h"

#include "TestSql.h"

#include "core/DbConnection.h"
#include "core/Settings.h"
#include "core/ShopFile.h"
#include "core/Utility.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>
#include <QUuid>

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
    // The timer reads the user's session, which is this station's; nobody else signs in here. A window
    // ticking while another's box is up finds the user signed in already.
    const Sql::Bindings user = {{QStringLiteral("name"), utils->user}, {QStringLiteral("host"), utils->host}};
    if (m_signedIn == 0 && !exec(m_reader, QStringLiteral("INSERT INTO Login (Name, Host) VALUES (:name, :host)"), user))
        return QStringLiteral("the test could not sign %1 in").arg(utils->user);
    ++m_signedIn;
    const int ticksBefore = std::exchange(w->rightsTicks, 100);
    for (int tick = 0; tick == 0 || (tick < 3 && !DbConnection::answers(db)); ++tick)
        w->checkGuiPerms();
    const bool back = DbConnection::answers(db);
    if (--m_signedIn == 0)
        exec(m_reader, QStringLiteral("DELETE FROM Login WHERE Name=:name"), {user.first()});
    w->rightsTicks = ticksBefore;
    return back ? QString() : QStringLiteral("till %1's window did not open its connection again").arg(till + 1);
}

QString TestShopDay::restartBeside(int till, QStringList* told, int* asked)
{
    const QString connection = utils->connectionName;
    const QString waiterHere = utils->getWaiter();
    const int accountHere = utils->getAccountNumber();
    const QStringList toldHere = std::exchange(m_seen.told, {});
    // What this step does while its own question is up is not for the other window's.
    const std::function<void()> during = std::exchange(m_seen.duringQuestion, nullptr);
    const int askedBefore = int(m_seen.hotelAsked.size());
    const int other = 1 - till;
    m_tills[other].reset();
    openWindow(other);
    const QString wrong = reconnect(other);
    *asked += int(m_seen.hotelAsked.size()) - askedBefore;
    *told += std::exchange(m_seen.told, toldHere);
    m_seen.duringQuestion = during;
    utils->connectionName = connection;
    utils->setWaiter(waiterHere);
    utils->setDetails(accountHere);
    return wrong;
}

void TestShopDay::restartBesideChargeOut(int till, const QList<int>& before, int* posted, QStringList* told, int* asked,
                                         QString* wrong, bool endSession)
{
    m_hotel->onMessage = [=, started = false]() mutable {
        if (m_hotel->received.size() != 3 || std::exchange(started, true))
            return;
        *posted = lastReceiptSince(before);
        if (endSession && !endSessionOf(till)) {
            *wrong = QStringLiteral("the test could not end till %1's session").arg(till + 1);
            return;
        }
        *wrong = restartBeside(till, told, asked);
    };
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

QString TestShopDay::hotelPayment(int till, int account, const QString& waiter, qint64* owed, qint64* paid,
                                  qint64* cash)
{
    if (const QString wrong = openPage(till, account, waiter, owed); !wrong.isEmpty())
        return wrong;
    if (*owed <= 0) {
        m_note = QStringLiteral(": nothing owed");
        return {};
    }
    *paid = m_random.bounded(3) == 0 ? partOf(*owed) : *owed;
    *cash = *paid > 100 && m_random.bounded(3) == 0 ? partOf(*paid) : 0;
    m_seen.hotelChoice = kHotelChoices.at(int(m_random.bounded(kHotelChoices.size())));
    return {};
}

QString TestShopDay::chargeUnanswered(int till, int account, const QString& waiter, Undecided how)
{
    const OwnReading reading{m_db, std::exchange(m_db, m_reader)};
    const auto forgetAnswers = qScopeGuard([this] { m_seen.chargedAt.clear(); });
    qint64 owed = 0, paid = 0, cash = 0;
    if (const QString wrong = hotelPayment(till, account, waiter, &owed, &paid, &cash); !wrong.isEmpty() || owed <= 0)
        return wrong;
    const QStringList chosen = m_seen.hotelChoice.split(QLatin1Char(','));
    const QString whom = chosen.size() == 2 ? QStringLiteral("account %1 (%2)").arg(chosen.at(0), chosen.at(1))
                                            : QStringLiteral("room %1 (%2)").arg(chosen.at(0), chosen.at(1));
    const bool charged = m_random.bounded(2) == 0;
    // While the question is up: 0 nothing, 1 a payment, 2 a day-end at the other till. Or the other
    // till's window is started again: 3 while the charge is out, 4 while the question is up (with the
    // till stopped: after the stop).
    const int meanwhile = int(m_random.bounded(5));
    const int other = 1 - till;
    // SQLite has no session that could end: the question is answered as any other.
    const bool lost = how == Undecided::SessionLost && DbConnection::family(m_db) != DbFamily::Sqlite;
    const bool answeredFirst = lost && m_random.bounded(2) == 0; // before the timer opens the connection again
    // The other till's cashier's answer, should she be asked; after a stop, whether the other till's
    // window starts first, and whether the second ticks while the first's question is up.
    const bool chargedThere = meanwhile >= 3 && m_random.bounded(2) == 0;
    const bool bothAfterStop = how == Undecided::Stopped && meanwhile == 4;
    const bool otherFirst = bothAfterStop && m_random.bounded(2) == 0;
    const bool secondDuring = bothAfterStop && m_random.bounded(2) == 0;
    // With the session lost and the other till started again while the charge is out, the session ends
    // there, before the other till's window starts; else while the question is up.
    const bool lostAtCharge = lost && meanwhile == 3;
    // The stop is a power cut now and then: the machine starts again, with the stopped step's lock files
    // left from the boot before.
    const bool newBoot = how == Undecided::Stopped && m_random.bounded(2) == 0;
    // The waiter whose page is on screen when the outcome is carried out later (after a stop, or after
    // the answer while the session was lost): the other one, whose rows the outcome must leave alone.
    const QString otherWaiter = waiter == kWaiters.first() ? kWaiters.last() : kWaiters.first();
    const auto yesNo = [](bool yes) { return yes ? QStringLiteral("Yes") : QStringLiteral("No"); };
    m_note = QStringLiteral(": %1 to %2%3, %4")
                 .arg(money(paid - cash), m_seen.hotelChoice,
                      cash ? QStringLiteral(" and %1 cash").arg(money(cash)) : QString(), yesNo(charged));
    if (lost)
        m_note += answeredFirst ? QStringLiteral(" before the reconnect") : QStringLiteral(" after the reconnect");

    m_hotel->received.clear();
    m_hotel->script = {kHotelGuests, kHotelAccounts, QStringLiteral("TRUE")};
    m_hotel->answer = {{2, FakeSemper::Answer::Broken}};
    m_seen.hotelAsked.clear();
    m_seen.hotelAskedAt.clear();
    m_seen.hotelCharged = charged;
    m_seen.chargedAt = {{till, charged}, {other, chargedThere}};
    const QList<int> before = receiptNumbers();
    int number = 0;
    QString wrong;
    std::optional<DayEndRun> dayEnd;
    // What the other till's window, started again while this till held the receipt (or its session
    // had), showed and asked.
    QStringList toldThere;
    int askedThere = 0;
    if (meanwhile == 3) {
        m_note += QStringLiteral(", %1till %2 started again while the charge is out (there: %3)")
                      .arg(lostAtCharge ? QStringLiteral("the session ended and ") : QString())
                      .arg(other + 1)
                      .arg(yesNo(chargedThere));
        restartBesideChargeOut(till, before, &number, &toldThere, &askedThere, &wrong, lostAtCharge);
    }
    m_seen.duringQuestion = [&] {
        number = lastReceiptSince(before);
        if (number == 0) {
            wrong = QStringLiteral("no receipt was posted before the cashier was asked");
            return;
        }
        // Until the cashier answers, the receipt stands as paid.
        if (!m_model.find(QStringLiteral("R"), number))
            recordReceipt(number, account, waiter, cash, owed, paid);
        if (how == Undecided::Stopped)
            throw Stopped();
        if (lost && !lostAtCharge && !endSessionOf(till)) {
            wrong = QStringLiteral("the test could not end till %1's session").arg(till + 1);
            return;
        }
        if (meanwhile == 1 || meanwhile == 2)
            wrong = meanwhileAt(till, meanwhile == 1, &dayEnd);
        if (wrong.isEmpty() && lost && !answeredFirst)
            wrong = reconnect(till);
        if (wrong.isEmpty() && meanwhile == 4) {
            m_note += QStringLiteral(", till %1 started again while the question is up (there: %2)")
                          .arg(other + 1)
                          .arg(yesNo(chargedThere));
            wrong = restartBeside(till, &toldThere, &askedThere);
        }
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
    m_hotel->onMessage = nullptr;
    // The questions asked while the till that took the payment ran.
    const qsizetype askedWhileHeld = m_seen.hotelAsked.size();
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
        if (newBoot) {
            // The other till's program went with the machine; both come back on the new boot.
            if (!leaveLockFromOtherBoot(SessionLock::Kind::Receipt, number))
                return QStringLiteral("the test could not leave receipt %1's lock file from the boot before")
                    .arg(number);
            m_tills[other].reset();
            openWindow(other);
            m_note += QStringLiteral(", a power cut: the machine started again");
        }
        if (meanwhile == 1 || meanwhile == 2)
            if (const QString wrongThere = meanwhileAt(till, meanwhile == 1, &dayEnd); !wrongThere.isEmpty())
                return wrongThere;
        // Nothing holds the receipt once its till has stopped: a day-end counts it.
        if (dayEnd && dayEnd->counted && !countedReceipts().contains(number))
            return QStringLiteral("the day-end at till %1 after till %2 stopped left receipt %3 uncounted (%4)")
                .arg(other + 1)
                .arg(till + 1)
                .arg(number)
                .arg(dayEnd->what());
        utils->setWaiter(otherWaiter);
        m_note += QStringLiteral(", %1's page on screen").arg(otherWaiter);
        if (bothAfterStop) {
            // Two programs on the machine come to the receipt: this till started again, and the other.
            const int first = otherFirst ? other : till;
            const int second = 1 - first;
            m_tills[other].reset();
            openWindow(other);
            openWindow(till);
            m_note += QStringLiteral(", till %1 and till %2 started again (there: %3), till %2 ticking %4")
                          .arg(first + 1)
                          .arg(second + 1)
                          .arg(yesNo(chargedThere),
                               secondDuring ? QStringLiteral("while till %1's question is up").arg(first + 1)
                                            : QStringLiteral("after"));
            QString wrongSecond;
            if (secondDuring)
                m_seen.duringQuestion = [&, first, second] {
                    wrongSecond = reconnect(second);
                    at(first);
                };
            QString wrongHere = reconnect(first);
            m_seen.duringQuestion = nullptr;
            if (wrongHere.isEmpty() && wrongSecond.isEmpty() && !secondDuring)
                wrongHere = reconnect(second);
            if (!wrongHere.isEmpty() || !wrongSecond.isEmpty())
                return wrongHere.isEmpty() ? wrongSecond : wrongHere;
        } else {
            openWindow(till);
            m_note += QStringLiteral(", till %1 started again").arg(till + 1);
            if (const QString wrongHere = reconnect(till); !wrongHere.isEmpty())
                return wrongHere;
        }
    } else {
        // The tender a charge taken back leaves on screen goes; the cashier starts again.
        w->EFTAmountEdit->clear();
        w->CashAmountEdit->clear();
        if (lost && answeredFirst) {
            // The page has moved on to the other waiter meanwhile.
            utils->setWaiter(otherWaiter);
            m_note += QStringLiteral(", %1's page on screen at the reconnect").arg(otherWaiter);
            if (const QString wrongHere = reconnect(till); !wrongHere.isEmpty())
                return wrongHere;
        }
    }
    const qsizetype askedBeforeLater = m_seen.hotelAsked.size();
    // Once the outcome is carried out, neither till asks about the receipt again.
    if (meanwhile >= 3)
        for (int t : {0, 1})
            if (const QString wrongLater = reconnect(t); !wrongLater.isEmpty())
                return wrongLater;

    // Who was asked: this till, while it held the receipt; the other till's window started again
    // meanwhile nothing, even once this till's session had ended: this till still runs, and carries out
    // its own answer at the reconnect. After a stop (a new boot among them), the first window that comes
    // to the receipt asks, and no other. Nobody asks once it has been decided.
    const QStringList& asked = m_seen.hotelAsked;
    QStringList who;
    for (qsizetype i = 0; i < asked.size(); ++i) {
        const int by = m_seen.hotelAskedAt.at(i);
        who << QStringLiteral("till %1 (%2)")
                   .arg(by + 1)
                   .arg(yesNo(m_seen.chargedAt.value(by, charged)));
    }
    const auto askedWrong = [&](const QString& what) {
        QStringList added;
        for (int n : receiptsSince(before))
            added << QString::number(n);
        return QStringLiteral("receipt %1: %2; asked: %3; receipts posted since: %4 (shown: %5%6)")
            .arg(number)
            .arg(what, who.join(QStringLiteral(", ")), added.isEmpty() ? QStringLiteral("none") : added.join(QLatin1Char(',')),
                 m_seen.told.isEmpty() ? QStringLiteral("nothing") : m_seen.told.join(QStringLiteral("; ")),
                 toldThere.isEmpty() ? QString() : QStringLiteral("; at till %1: %2").arg(other + 1).arg(toldThere.join(QStringLiteral("; "))));
    };
    const qsizetype here = m_seen.hotelAskedAt.mid(0, askedWhileHeld).count(till);
    if (here != 1)
        return askedWrong(QStringLiteral("till %1 asked %2 times while it ran").arg(till + 1).arg(here));
    if (askedThere > 0)
        return askedWrong(QStringLiteral("till %1, started again while till %2 %3, was asked too")
                              .arg(other + 1)
                              .arg(till + 1)
                              .arg(meanwhile == 3 ? (lost ? QStringLiteral("had the charge out, after its session "
                                                                           "ended")
                                                          : QStringLiteral("had the charge out"))
                                   : lost         ? QStringLiteral("had the question up, after its session ended")
                                                  : QStringLiteral("had the question up")));
    if (askedWhileHeld != 1)
        return askedWrong(QStringLiteral("asked %1 times while till %2 ran").arg(askedWhileHeld).arg(till + 1));
    const QList<int> afterStop = m_seen.hotelAskedAt.mid(askedWhileHeld, askedBeforeLater - askedWhileHeld);
    if (how == Undecided::Stopped && (afterStop.size() != 1 || (!bothAfterStop && afterStop.first() != till)))
        return askedWrong(QStringLiteral("%1 asked after the stop, where one window was to ask")
                              .arg(afterStop.size()));
    if (asked.size() != askedBeforeLater)
        return askedWrong(QStringLiteral("asked again after the outcome was carried out"));
    // The same question each time it is asked.
    const QString question = QStringLiteral("Was %1 charged?").arg(whom);
    for (const QString& one : asked)
        if (one != asked.first() || !one.contains(question) || !one.contains(QStringLiteral("receipt # %1").arg(number)) ||
            !one.contains(money(paid - cash)))
            return askedWrong(QStringLiteral("the cashier was to be asked \"%1\", and was asked: %2")
                                  .arg(question, asked.join(QStringLiteral(" / "))));

    // The answer carried out: after a stop, that of the window that asked; else this till's.
    m_seen.hotelCharged = how == Undecided::Stopped ? m_seen.chargedAt.value(afterStop.first(), charged) : charged;
    m_seen.told += toldThere;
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
        // The box names the receipt ("Receipt # 12 was not charged", "the charge of receipt # 12").
        const QRegularExpression named(QStringLiteral("receipt # %1\\b").arg(number),
                                       QRegularExpression::CaseInsensitiveOption);
        if (later && !(shown.contains(named) && shown.contains(owedAgain)))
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
    d.onAcc = -charged->onAcc;
    d.part = false;
    d.counted = false;
    d.pair = number;
    charged->pair = counter;
    m_model.docs << d;
    m_note += QStringLiteral(" (countered by receipt %1)").arg(counter);
    return {};
}

QString TestShopDay::chargeSessionDrops(int till, int account, const QString& waiter, bool refused)
{
    const OwnReading reading{m_db, std::exchange(m_db, m_reader)};
    const auto forgetAnswers = qScopeGuard([this] { m_seen.chargedAt.clear(); });
    qint64 owed = 0, paid = 0, cash = 0;
    if (const QString wrong = hotelPayment(till, account, waiter, &owed, &paid, &cash); !wrong.isEmpty() || owed <= 0)
        return wrong;
    // Where the session ends: 0 while the hotel holds the charge, 1 while the preview is up and the print
    // is then accepted, 2 declined.
    const int when = int(m_random.bounded(3));
    const bool preview = when != 0;
    const bool declined = when == 2;
    const int other = 1 - till;
    // The other till's cashier's answer, should she be asked.
    const bool chargedThere = m_random.bounded(2) == 0;
    // When this till's window's timer opens the connection again: 0 after the step, 1 meanwhile, after
    // the other till's window has ticked, 2 (every other time) meanwhile, before it.
    const int roll = int(m_random.bounded(4));
    const int reconnected = roll < 2 ? 2 : roll - 2;
    m_note = QStringLiteral(": %1 to %2%3, the session ended %4, till %5 started again (there: %6)%7")
                 .arg(money(paid - cash), m_seen.hotelChoice,
                      cash ? QStringLiteral(" and %1 cash").arg(money(cash)) : QString(),
                      !preview   ? QStringLiteral("while the charge is out")
                      : declined ? QStringLiteral("while the preview is up, the print then declined")
                                 : QStringLiteral("while the preview is up, the print then accepted"))
                 .arg(other + 1)
                 .arg(chargedThere ? QStringLiteral("Yes") : QStringLiteral("No"),
                      reconnected == 0   ? QStringLiteral(", the reconnect after")
                      : reconnected == 1 ? QStringLiteral(", the reconnect meanwhile, after that")
                                         : QStringLiteral(", the reconnect meanwhile, before that"));

    m_hotel->received.clear();
    m_hotel->script = {kHotelGuests, kHotelAccounts, refused ? QStringLiteral("FALSE") : QStringLiteral("TRUE")};
    m_seen.hotelAsked.clear();
    m_seen.hotelAskedAt.clear();
    m_seen.chargedAt = {{other, chargedThere}};
    const QList<int> before = receiptNumbers();
    int number = 0;
    QString wrong;
    QStringList toldThere;
    int askedThere = 0;
    const auto drop = [&] {
        number = lastReceiptSince(before);
        if (number == 0) {
            wrong = QStringLiteral("no receipt was posted before the session ended");
            return;
        }
        // Until its outcome is carried out, the receipt stands as paid.
        recordReceipt(number, account, waiter, cash, owed, paid);
        if (!endSessionOf(till)) {
            wrong = QStringLiteral("the test could not end till %1's session").arg(till + 1);
            return;
        }
        if (reconnected == 2)
            wrong = reconnect(till);
        if (wrong.isEmpty())
            wrong = restartBeside(till, &toldThere, &askedThere);
        if (wrong.isEmpty() && reconnected == 1)
            wrong = reconnect(till);
        at(till);
    };
    if (preview) {
        Settings::write(QStringLiteral("/Global/PrintReceipt"), true);
        m_seen.declineReceipt = declined;
        m_seen.duringPreview = drop;
    } else {
        m_hotel->onMessage = [&, started = false]() mutable {
            if (m_hotel->received.size() == 3 && !std::exchange(started, true))
                drop();
        };
    }
    Sales* w = at(till);
    w->CashAmountEdit->setText(cash ? utils->numStr(double(cash) / 100, 2) : QString());
    w->EFTAmountEdit->setText(utils->numStr(double(paid - cash) / 100, 2));
    w->amountTenderedChanged();
    w->processReceipt();
    m_hotel->onMessage = nullptr;
    m_seen.duringPreview = nullptr;
    m_seen.declineReceipt = false;
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    // The tender a charge taken back leaves on screen goes; the cashier starts again.
    w->EFTAmountEdit->clear();
    w->CashAmountEdit->clear();
    if (!wrong.isEmpty())
        return wrong;
    if (number == 0)
        return QStringLiteral("the session was never ended: the receipt was not %1 (shown: %2)")
            .arg(preview ? QStringLiteral("previewed") : QStringLiteral("charged"),
                 m_seen.told.join(QStringLiteral("; ")));
    // A declined print sends no charge.
    if (m_hotel->received.size() != (declined ? 2 : 3))
        return QStringLiteral("the hotel got %1 messages: %2")
            .arg(m_hotel->received.size())
            .arg(m_hotel->received.join(QStringLiteral(" ")));
    // This till carries out its own outcome once it has the connection back (its window's timer opens it
    // again, or the driver did at the step's next statement); the other till's window asks nothing, then
    // or since. Taken back after the step, it tells the cashier what is owed again.
    const bool later = receiptNumbers().contains(number);
    if (const QString wrongHere = reconnect(till); !wrongHere.isEmpty())
        return wrongHere;
    if (const QString wrongThere = reconnect(other); !wrongThere.isEmpty())
        return wrongThere;
    if (askedThere != 0 || !m_seen.hotelAsked.isEmpty())
        return QStringLiteral("receipt %1: till %2, started again after till %3's session ended %4, was asked "
                              "(asked: %5; till %3 showed: %6; till %2 showed: %7)")
            .arg(number)
            .arg(other + 1)
            .arg(till + 1)
            .arg(preview ? QStringLiteral("with its preview up") : QStringLiteral("with its charge out"),
                 m_seen.hotelAsked.join(QStringLiteral(" / ")),
                 m_seen.told.isEmpty() ? QStringLiteral("nothing") : m_seen.told.join(QStringLiteral("; ")),
                 toldThere.isEmpty() ? QStringLiteral("nothing") : toldThere.join(QStringLiteral("; ")));
    // The hotel's own answer, or nothing sent at all.
    m_seen.hotelCharged = !declined && !refused;
    m_seen.told += toldThere;
    return judgeUnanswered(number, before, paid, cash, true, later);
}

bool TestShopDay::leaveLockFromOtherBoot(SessionLock::Kind kind, int number)
{
    // Beside an SQLite database; the servers keep no lock files.
    QStringList paths;
    if (DbConnection::family(m_db) == DbFamily::Sqlite)
        paths << ShopFile::realPath(m_db.databaseName()) + QStringLiteral(".lock-%1-%2").arg(int(kind)).arg(number);
    // As a lock file says who holds it: the program's number and name, the machine, and the boot.
    const QByteArray otherBoot = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    const QByteArray words = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                             QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
                             QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
                             otherBoot + '\n';
    for (const QString& path : std::as_const(paths)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(words) != words.size())
            return false;
    }
    return true;
}
