// A shop's days walked at random: a seeded sequence of steps over two tills and two waiters, on the
// shared cash account, a table and a client's account, driven through the till window as a cashier
// works it. Sales, refunds (on the table and the client's account too), sales on account, whole and part
// payments with bills chosen or not, a table paid in parts by the waiter who did not serve it last, voids
// of receipts (part payments among them, with the next party's bill rung up after) and of invoices,
// receipt prints declined (the receipt taken back), payments charged to a hotel room that the hotel's
// server (a test server on loopback) accepts or refuses, sometimes while a day-end runs at the other
// till, payments charged to a hotel room that the hotel does not answer, the cashier asked whether the
// room was charged and answering Yes or No: with the till's database session ended while the question is
// up or while the charge is out (answered before or after the window's timer opens the connection again,
// now and then after a payment or a day-end at the other till, the page moved on to the other waiter by
// the reconnect), or with the till stopped there and started again (now and then after a day-end at the
// other till; now and then the stop a power cut, the machine starting again with the stopped step's lock
// files left from the boot before; the other waiter's page on screen) and asked again; the other till's
// window started again (a second program on the machine: both tills have one host name) while a charge
// is out or its question is up, also after the till's session ended there or while its receipt's print
// preview was up (the print then accepted or declined), or after the till stopped there (the two windows
// started in either order, the second while the first's question is up or after it), its cashier
// answering Yes or No if asked; a month passing with the
// statements charging interest on the table and the client's account,
// interest charged on a bill left owing after the one before was paid whole, then voids, a
// restart (a new window on the same database) and the day-end as the menu runs it: sometimes with a
// receipt voided or taken back at the other till while its documents are on screen (read, not yet
// processed), sometimes with a second day-end tried from another window, on the same station or the
// other, while the first one's documents are on screen (either of them failing now and then, a receipt
// voided in between), and sometimes stopped with its documents on screen (the program ends there, now
// and then by a power cut that leaves the day-end's lock file from the boot before), followed by voids
// and the next day-end. After every step the test compares the database and the
// pages with a small model of its own:
//   - each page asks everything its owner owes: each waiter's, the table's (the next party's bill never
//     hides the rest) and the client's;
//   - no bill is paid twice: bills chosen on the page never ask more than they still owe;
//   - the cash the day-ends counted equals the cash of the standing receipts they counted (and of the
//     receipts voided since, whose void the next day-end counts as money out); each day-end's tender
//     summary counts what it marked counted, so two day-ends never count one receipt; its On Acc. is
//     what those receipts charged to the hotel (a counter's minus its charge's);
//   - no bill that standing payments cover is listed as unpaid: the payments, refunds off the cash
//     account among them, set against the oldest bills listed unpaid first, never pay a bill whole
//     whose mark a standing receipt had made and lost since (interest no receipt has marked is owed
//     as an open bill is, and pays no bill);
//   - a charge the hotel refused leaves no receipt standing, nor one the cashier said was not made: it
//     is taken back, or countered where a day-end or a payment used it meanwhile; one she said was made
//     stands;
//   - an unanswered charge is asked about only at the till that posted its receipt while that till
//     runs (another window on the machine asks only once it has stopped: a till whose session ended
//     still runs, and carries out its own outcome, the hotel's answer, its cashier's or "not printed",
//     at the reconnect), once after a stop (a lock file from the boot before holds nothing), by the
//     first window to come to it, and never once decided; one answer is carried out, on the receipt's
//     own waiter whoever's page is on screen;
//   - a day-end run while no till has a print or hotel charge under way counts every standing receipt,
//     and one after a stop is never refused as under way;
//   - the receipts' cash equals the day-ends' counted cash plus what is not yet counted;
//   - the kept balances (JournalBalance, WaiterBalance) equal Journal's sums, and the accounts' sums the model's;
//   - nothing owed is archived: a waiter (or the table, or the client) whose balance is not zero keeps
//     every row live.
// A step the program refuses with a message is fine where the model agrees.
//
// The fixed seeds below run on each of the three databases, in a test function per database. A
// failure prints its seed, the steps so far and the command that replays it. To replay or walk longer
// by hand:
//   KELVARIN_WALK_SEED=<n>   walk only this seed (on every database)
//   KELVARIN_WALK_STEPS=<n>  steps per walk (default 200)
// e.g. (one line) KELVARIN_WALK_SEED=17 KELVARIN_WALK_STEPS=2000
//          scripts/with-test-servers ctest --test-dir build -R tst_shopday --output-on-failure
#include "tst_shopday.h"

#include "ScriptedPrompts.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/DbConnection.h"
#include "core/JournalBalance.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"
#include "documents/DocPrint.h"
#include "mainwindow/Sales.h"
#include "till/SaleLine.h"
#include "till/SemperGui.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

using TestSql::exec;
using TestSql::rows;

QString money(qint64 cents)
{
    return Sql::money(double(cents) / 100);
}

qint64 cents(double amount)
{
    return qRound64(amount * 100);
}

QString installFolder()
{
    const QString stage = qEnvironmentVariable("KELVARIN_STAGE_DIR");
    if (!stage.isEmpty() && QFile::exists(stage + QStringLiteral("/share/Kelvarin/English/InvoiceHead.html")))
        return stage;
    return QDir(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../..")).absolutePath();
}

QString headType(const QDomDocument& document)
{
    return document.documentElement().firstChildElement(QStringLiteral("head")).attribute(QStringLiteral("type"));
}

std::optional<qint64> countedOf(const QStringList& documents, const QString& tender)
{
    for (const QString& text : documents) {
        QDomDocument dom;
        dom.setContent(text);
        if (headType(dom) != QLatin1String("cashup4"))
            continue;
        for (QDomElement e = dom.documentElement().firstChildElement(QStringLiteral("item")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("item")))
            if (e.attribute(QStringLiteral("type")) == tender)
                return cents(utils->strNum(e.attribute(QStringLiteral("total"))));
    }
    return std::nullopt;
}

void TestShopDay::init()
{
    settings = Settings::open();
    settings->clear();
    Settings::write(QStringLiteral("/Global/InstallDir"), installFolder());
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    Settings::write(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    m_printed = std::make_unique<QTemporaryDir>();
    Settings::write(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
    Settings::write(QStringLiteral("/ReceiptPrinter/OutputFolder"), m_printed->path());
    m_model = Model();
    m_seen = Seen();
    m_marks.clear();
    m_broken = false;
    m_overlaps = 0;
    m_signedIn = 0;
    m_onAccCounted = 0;
    m_lastAtTable = kWaiters.first();
    m_now = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    m_clock = Platform::setClock([this] { return m_now; });
    m_exits.clear();
    m_exitHandler = Platform::setExitHandler([this](int code) { m_exits << code; });
    m_hotel = std::make_unique<FakeSemper>();
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
    Settings::write(QStringLiteral("/Global/Semper/Host"), QStringLiteral("127.0.0.1"));
    Settings::write(QStringLiteral("/Global/Semper/Port"), m_hotel->port());
}

void TestShopDay::cleanup()
{
    m_tills[0].reset();
    m_tills[1].reset();
    m_hotel.reset();
    Platform::setClock(m_clock);
    Platform::setExitHandler(m_exitHandler);
    delete utils;
    utils = nullptr;
    Prompt::setHandler(strictPromptHandler());
    Teardown::closeSettings();
}

void TestShopDay::walkData(Backend backend)
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    QList<quint32> seeds = {44, 2026, 7919, 13, 16, 30, 4, 40, 5, 32, 33, 61, 64, 57, 5702, 8191, 118, 121};
    if (!qEnvironmentVariableIsEmpty("KELVARIN_WALK_SEED"))
        seeds = {quint32(qEnvironmentVariableIntValue("KELVARIN_WALK_SEED"))};
    const int steps = qEnvironmentVariableIsEmpty("KELVARIN_WALK_STEPS")
                          ? kDefaultSteps
                          : qEnvironmentVariableIntValue("KELVARIN_WALK_STEPS");
    for (quint32 seed : seeds)
        QTest::newRow(qPrintable(QStringLiteral("%1 seed %2").arg(TestDatabase::backendName(backend)).arg(seed)))
            << backend << seed << steps;
}

void TestShopDay::openWindow(int till)
{
    at(till);
    m_tills[till] = std::make_unique<QuietSales>(nullptr, till == 0 ? "sales" : "sales2");
    // Nobody logged in at these tills: the session's tick would end the program.
    m_tills[till]->permissionTimer->stop();
    m_tills[till]->semperTimeout = 5000;
}

Sales* TestShopDay::at(int till)
{
    utils->connectionName = till == 0 ? QString() : QStringLiteral("till2");
    return m_tills[till].get();
}

QList<int> TestShopDay::receiptNumbers() const
{
    QList<int> out;
    for (const QString& n : rows(m_db, QStringLiteral("SELECT MyNumber FROM Receipt")))
        out << n.toInt();
    return out;
}

QHash<int, int> TestShopDay::marks() const
{
    QHash<int, int> out;
    for (const QString& table : {QStringLiteral("Journal"), QStringLiteral("JournalArchive")})
        for (const QString& row : rows(m_db, QStringLiteral("SELECT MyNumber, CrossRef FROM ") + table +
                                                 QStringLiteral(" WHERE Description IN ('I','RF')")))
            out.insert(row.section(QLatin1Char('|'), 0, 0).toInt(), row.section(QLatin1Char('|'), 1).toInt());
    return out;
}

QSet<QString> TestShopDay::unsettled(int account, const QString& waiter) const
{
    const QHash<int, int> marked = marks();
    QSet<QString> out;
    for (const Doc& d : m_model.docs)
        if (!d.voided && d.kind != QLatin1String("R") && Model::owner(d) == Model::owner(account, waiter) &&
            marked.value(d.number) == 0)
            out << QString::number(d.number);
    return out;
}

QList<int> TestShopDay::process(Sales* w, qint64 tender)
{
    w->CashAmountEdit->setText(utils->numStr(double(tender) / 100, 2));
    w->amountTenderedChanged();
    const QList<int> before = receiptNumbers();
    w->processReceipt();
    return receiptsSince(before);
}

QList<int> TestShopDay::receiptsSince(const QList<int>& before) const
{
    QList<int> added;
    for (int n : receiptNumbers())
        if (!before.contains(n))
            added << n;
    std::sort(added.begin(), added.end());
    return added;
}

int TestShopDay::lastReceiptSince(const QList<int>& before) const
{
    const QList<int> added = receiptsSince(before);
    return added.isEmpty() ? 0 : added.last();
}

qint64 TestShopDay::cashOf(int receipt) const
{
    return cents(
        rows(m_db, QStringLiteral("SELECT CashAmount FROM Receipt WHERE MyNumber=:n"), {{QStringLiteral("n"), receipt}})
            .value(0)
            .toDouble());
}

void TestShopDay::recordReceipt(int number, int account, const QString& waiter, qint64 cash, qint64 owed, qint64 paid)
{
    if (paid < 0)
        paid = cash;
    Doc d;
    d.kind = QStringLiteral("R");
    d.number = number;
    d.account = account;
    d.waiter = waiter;
    d.effect = -paid;
    d.cash = cash;
    d.onAcc = paid - cash;
    d.part = paid < owed;
    m_model.docs << d;
    m_note += QStringLiteral(" (receipt %1)").arg(number);
}

bool TestShopDay::voidRegistered(const QString& docType, int number) const
{
    return rows(m_db, QStringLiteral("SELECT COUNT(*) FROM Voids WHERE DocType=:type AND Number=:n"),
                {{QStringLiteral("type"), docType}, {QStringLiteral("n"), number}})
               .value(0)
               .toInt() > 0;
}

qint64 TestShopDay::partOf(qint64 amount)
{
    return amount > 100 ? 10 * (1 + m_random.bounded(int(amount / 10 - 1))) : amount;
}

void TestShopDay::walk()
{
    QFETCH(Backend, backend);
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    m_db = t.db();
    // The test's handle goes before the database does.
    struct Forget {
        QSqlDatabase& db;
        QSqlDatabase& reader;
        ~Forget()
        {
            db = QSqlDatabase();
            reader = QSqlDatabase();
        }
    } forget{m_db, m_reader};
    QVERIFY(
        exec(m_db, QStringLiteral("UPDATE SysInfo SET SequenceNo=100, Tax1=0.14, Tax2=0, TaxMode='I', Rounding=0, "
                                  "ArrearsInterest=5")));
    for (const QString& code : kCodes)
        QVERIFY(
            exec(m_db,
                 QStringLiteral("INSERT INTO Inventory (Code, Description, Department, Price, Quantity, ToQuantity) "
                                "VALUES (:c, :c, 'Shop', 1, 100000, 1)"),
                 {{QStringLiteral("c"), code}}));
    QVERIFY(exec(m_db, QStringLiteral("INSERT INTO Clients (AccountNumber, Name) VALUES (:a, :n)"),
                 {{QStringLiteral("a"), kClient}, {QStringLiteral("n"), kClientName}}));
    QVERIFY(t.openAnother(QStringLiteral("till2")));
    QVERIFY(t.openAnother(QStringLiteral("walk")));
    m_reader = QSqlDatabase::database(QStringLiteral("walk"));
    utils = new Utility;
    QVERIFY(utils->initClass(false));
    utils->user = QStringLiteral("Sam");
    openWindow(0);
    openWindow(1);
    at(0);

    // Every box of the walk comes here: the prints, the reasons of voids and the day-end's questions
    // are answered; any other box is kept for the step to judge.
    Prompt::setHandler([this](const Prompt::Request& r) {
        Prompt::Answer a;
        if (r.kind == Prompt::Kind::Dialog && r.dialog && r.dialog->objectName() == QLatin1String("DocPrintGui")) {
            const QString type = headType(utils->docPrint->document);
            if (type == QLatin1String("statement")) {
                a.button = QDialog::Rejected;
                return a;
            }
            if (type.startsWith(QLatin1String("cashup"))) {
                m_seen.cashUpDocuments << utils->docPrint->document.toString();
                if (type == QLatin1String("cashup4"))
                    m_onAccCounted +=
                        countedOf({m_seen.cashUpDocuments.last()}, QStringLiteral("On Acc.")).value_or(0);
                if (m_seen.duringDayEnd && m_seen.cashUpDocuments.size() == m_seen.duringDocument)
                    std::exchange(m_seen.duringDayEnd, nullptr)();
                a.button = QDialog::Rejected;
                return a;
            }
            if (type == QLatin1String("receipt") || type == QLatin1String("refund")) {
                ++m_seen.receiptPrints;
                if (m_seen.duringPreview)
                    std::exchange(m_seen.duringPreview, nullptr)();
                if (m_seen.declineReceipt) {
                    a.button = QDialog::Rejected;
                    return a;
                }
            }
            r.dialog->findChild<QPushButton*>(QStringLiteral("pushButton2"))->click();
            a.button = r.dialog->result();
            return a;
        }
        if (r.kind == Prompt::Kind::Dialog && r.dialog && r.dialog->objectName() == QLatin1String("SemperGui")) {
            auto* picker = static_cast<SemperGui*>(r.dialog);
            const auto found = picker->listBox1->findItems(m_seen.hotelChoice, Qt::MatchExactly);
            if (found.isEmpty()) {
                m_seen.told << QStringLiteral("the hotel's picker lists no \"%1\"").arg(m_seen.hotelChoice);
                a.button = QDialog::Rejected;
                return a;
            }
            picker->listBox1->setCurrentItem(found.first());
            a.button = QDialog::Accepted;
            return a;
        }
        if (r.kind == Prompt::Kind::Text && r.title.startsWith(QLatin1String("Void "))) {
            a.accepted = true;
            a.text = QStringLiteral("walk");
            return a;
        }
        if (r.kind == Prompt::Kind::Question && r.text.contains(QLatin1String(" charged?"))) {
            int asker = -1;
            for (int till : {0, 1})
                if (m_tills[till] && r.parent == m_tills[till].get())
                    asker = till;
            m_seen.hotelAsked << r.text;
            m_seen.hotelAskedAt << asker;
            if (m_seen.duringQuestion)
                std::exchange(m_seen.duringQuestion, nullptr)();
            const bool charged = m_seen.chargedAt.value(asker, m_seen.hotelCharged);
            a.button = int(r.buttons.indexOf(charged ? QStringLiteral("&Yes") : QStringLiteral("&No")));
            return a;
        }
        if (r.title == QLatin1String("Kelvarin - Cash Up") && r.text.contains(QLatin1String("select the mode"))) {
            a.button = 0; // Print/Process
            return a;
        }
        m_seen.told << describePrompt(r);
        a.button = r.defaultButton;
        return a;
    });

    QStringList done;
    // The whole list goes to the error output: a test message is cut short.
    const auto report = [&](const QString& what) {
        const QString text = QStringLiteral("seed %1 (%2), after step %3: %4")
                                 .arg(seed)
                                 .arg(TestDatabase::backendName(backend))
                                 .arg(done.size())
                                 .arg(what);
        const QString replay =
            QStringLiteral("KELVARIN_WALK_SEED=%1 KELVARIN_WALK_STEPS=%2 scripts/with-test-servers build/tests/tst_shopday "
                           "'%3:%4 seed %1'")
                .arg(seed)
                .arg(steps)
                .arg(QString::fromLatin1(QTest::currentTestFunction()), TestDatabase::backendName(backend));
        std::fprintf(stderr, "%s\nsteps:\n  %s\nreplay: %s\n", qPrintable(text),
                     qPrintable(done.join(QStringLiteral("\n  "))), qPrintable(replay));
        return text;
    };
    {
        const QString start = check();
        if (!start.isEmpty())
            QFAIL(qPrintable(report(start)));
    }

    m_random.seed(seed);
    for (int step = 0; step < steps; ++step) {
        m_seen.told.clear();
        m_note.clear();
        const int till = int(m_random.bounded(2));
        const QString waiter = kWaiters.at(int(m_random.bounded(kWaiters.size())));
        const int roll = int(m_random.bounded(120));
        QString wrong;
        QString name;
        const auto liveReceipts = [&](bool partOnly) {
            QList<int> out;
            for (const Doc& d : std::as_const(m_model.docs))
                if (d.kind == QLatin1String("R") && !d.voided && (!partOnly || (d.part && !d.counted)))
                    out << d.number;
            return out;
        };
        if (roll < 17) {
            const qint64 amount = 50 * (1 + m_random.bounded(40));
            name = QStringLiteral("till %1: %2 sells %3").arg(till + 1).arg(waiter, money(amount));
            wrong = sell(till, kCashAccount, waiter, amount, false);
        } else if (roll < 22) {
            const qint64 amount = 50 * (1 + m_random.bounded(20));
            const int account = QList<int>{kCashAccount, kCashAccount, kTable, kClient}.at(int(m_random.bounded(4)));
            name = QStringLiteral("till %1: %2 refunds %3%4")
                       .arg(till + 1)
                       .arg(waiter, money(amount),
                            account == kCashAccount ? QString() : QStringLiteral(" on ") + Model::owner(account, waiter));
            wrong = sell(till, account, waiter, amount, true);
        } else if (roll < 29) {
            const qint64 amount = 50 * (1 + m_random.bounded(40));
            name = QStringLiteral("till %1: %2 orders %3 for the table").arg(till + 1).arg(waiter, money(amount));
            wrong = sell(till, kTable, waiter, amount, false);
        } else if (roll < 35) {
            const qint64 amount = 50 * (1 + m_random.bounded(40));
            name = QStringLiteral("till %1: %2 sells %3 on the client's account").arg(till + 1).arg(waiter, money(amount));
            wrong = sell(till, kClient, waiter, amount, false);
        } else if (roll < 50) {
            const int how = int(m_random.bounded(2)); // 0 whole, 1 part
            name = QStringLiteral("till %1: %2 takes %3 on the cash account")
                       .arg(till + 1)
                       .arg(waiter, how == 0 ? QStringLiteral("the whole") : QStringLiteral("a part"));
            wrong = pay(till, kCashAccount, waiter, how);
        } else if (roll < 57) {
            name = QStringLiteral("till %1: %2 takes payment for bills chosen").arg(till + 1).arg(waiter);
            wrong = payChosen(till, waiter);
        } else if (roll < 62) {
            const int how = int(m_random.bounded(2));
            name = QStringLiteral("till %1: the table pays %2")
                       .arg(till + 1)
                       .arg(how == 0 ? QStringLiteral("the whole") : QStringLiteral("a part"));
            wrong = pay(till, kTable, waiter, how);
        } else if (roll < 65) {
            name = QStringLiteral("the table, served last by %1, pays in parts to the other waiter").arg(m_lastAtTable);
            wrong = payTableInParts(till);
        } else if (roll < 70) {
            const int how = int(m_random.bounded(2));
            name = QStringLiteral("till %1: the client pays %2")
                       .arg(till + 1)
                       .arg(how == 0 ? QStringLiteral("the whole") : QStringLiteral("a part"));
            wrong = pay(till, kClient, waiter, how);
        } else if (roll < 75) {
            const int account = QList<int>{kCashAccount, kCashAccount, kTable, kClient}.at(int(m_random.bounded(4)));
            name = QStringLiteral("till %1: %2's receipt print declined on %3")
                       .arg(till + 1)
                       .arg(waiter, account == kCashAccount ? QStringLiteral("the cash account")
                                                            : Model::owner(account, waiter));
            wrong = declinedPay(till, account, waiter);
        } else if (roll < 79) {
            QList<int> live = liveReceipts(false);
            if (live.isEmpty())
                continue;
            // Now and then a refused charge that stands, or its counter.
            QList<int> paired;
            for (int number : std::as_const(live))
                if (m_model.find(QStringLiteral("R"), number)->pair != 0)
                    paired << number;
            if (!paired.isEmpty() && m_random.bounded(2) == 0)
                live = paired;
            const int number = live.at(int(m_random.bounded(live.size())));
            name = QStringLiteral("void receipt %1").arg(number);
            wrong = voidReceipt(number);
        } else if (roll < 83) {
            const QList<int> parts = liveReceipts(true);
            if (parts.isEmpty())
                continue;
            // Mostly one that a later payment of the same owner followed.
            QList<int> followed;
            for (int number : parts) {
                const Doc* part = m_model.find(QStringLiteral("R"), number);
                for (const Doc& d : std::as_const(m_model.docs))
                    if (d.kind == QLatin1String("R") && !d.voided && d.number > number &&
                        Model::owner(d) == Model::owner(*part)) {
                        followed << number;
                        break;
                    }
            }
            const QList<int>& from = followed.isEmpty() || m_random.bounded(4) == 0 ? parts : followed;
            const int number = from.at(int(m_random.bounded(from.size())));
            name = QStringLiteral("void part payment %1 of %2, then the next party's bill at till %3")
                       .arg(number)
                       .arg(Model::owner(*m_model.find(QStringLiteral("R"), number)))
                       .arg(till + 1);
            wrong = voidPartPayment(till, waiter, number);
        } else if (roll < 87) {
            QList<int> live;
            for (const Doc& d : std::as_const(m_model.docs))
                if (d.kind == QLatin1String("I") && !d.voided)
                    live << d.number;
            if (live.isEmpty())
                continue;
            const int number = live.at(int(m_random.bounded(live.size())));
            name = QStringLiteral("void invoice %1").arg(number);
            wrong = voidInvoice(number);
        } else if (roll < 90) {
            name = QStringLiteral("till %1 restarted").arg(till + 1);
            wrong = restart(till);
        } else if (roll < 95) {
            name = QStringLiteral("day-end");
            wrong = dayEnd();
        } else if (roll < 100) {
            const bool takeBack = m_random.bounded(2) == 0;
            name = takeBack ? QStringLiteral("day-end; till 2: %1's receipt print declined while its documents are on screen")
                                  .arg(waiter)
                            : QStringLiteral("day-end");
            wrong = dayEndWhile(waiter, takeBack);
        } else if (roll < 104) {
            const int account = QList<int>{kCashAccount, kTable, kClient}.at(int(m_random.bounded(3)));
            const bool refused = m_random.bounded(2) == 0;
            const int during = int(m_random.bounded(3));
            Meanwhile meanwhile = during == 0 ? Meanwhile::DayEnd : during == 1 ? Meanwhile::Nothing : Meanwhile::Restart;
            if (refused && account != kCashAccount && m_random.bounded(2) == 0)
                meanwhile = Meanwhile::RestPaid;
            // Now and then, with the other till started again, this till's session ends first.
            const bool drops = meanwhile == Meanwhile::Restart && DbConnection::family(m_db) != DbFamily::Sqlite &&
                               m_random.bounded(2) == 0;
            name =
                QStringLiteral("till %1: %2 charges %3 to a hotel room, %4%5")
                    .arg(till + 1)
                    .arg(waiter,
                         account == kCashAccount ? QStringLiteral("the cash account") : Model::owner(account, waiter),
                         refused ? QStringLiteral("refused") : QStringLiteral("accepted"),
                         meanwhile == Meanwhile::DayEnd
                             ? QStringLiteral(", a day-end at the other till while it is asked")
                         : meanwhile == Meanwhile::RestPaid
                             ? QStringLiteral(", the rest paid at the other till while it is asked")
                         : drops ? QStringLiteral(", its session ended and the other till started again")
                         : meanwhile == Meanwhile::Restart
                             ? QStringLiteral(", the other till started again while it is asked")
                             : QString());
            wrong = drops ? chargeSessionDrops(till, account, waiter, refused)
                          : chargeRoom(till, account, waiter, refused, meanwhile);
        } else if (roll < 107 && m_overlaps == 0) {
            // Once a walk: the second day-end waits a moment for a first at another station to end
            // before it is refused.
            ++m_overlaps;
            name = QStringLiteral("two day-ends");
            wrong = dayEndsOverlap();
        } else if (roll < 107) {
            name = QStringLiteral("day-end");
            wrong = dayEnd();
        } else if (roll < 109) {
            name = QStringLiteral("a day-end stopped");
            wrong = stoppedDayEnd();
        } else if (roll >= 112 && roll < 114) {
            name = QStringLiteral("a day-end at till 1 loses its database session");
            wrong = dayEndLosesSession();
        } else if (roll >= 114) {
            const int account = QList<int>{kCashAccount, kTable, kClient}.at(int(m_random.bounded(3)));
            const Undecided how = roll < 117 ? Undecided::SessionLost : Undecided::Stopped;
            name = QStringLiteral("till %1: %2 charges %3 to a hotel room, not answered, %4")
                       .arg(till + 1)
                       .arg(waiter,
                            account == kCashAccount ? QStringLiteral("the cash account") : Model::owner(account, waiter),
                            how == Undecided::SessionLost ? QStringLiteral("its session ended while it is asked")
                                                          : QStringLiteral("the till stopped while it is asked"));
            wrong = chargeUnanswered(till, account, waiter, how);
        } else if (roll < 110) {
            name = QStringLiteral("a month passes: statements with interest");
            wrong = monthPasses();
        } else {
            name = QStringLiteral("till %1: interest charged after payments, then voids").arg(till + 1);
            wrong = interestAfterPayments(till, waiter);
        }
        at(0);
        done << name + m_note;
        if (wrong.isEmpty() && !m_exits.isEmpty())
            wrong = QStringLiteral("the program asked to end (exit code %1)").arg(m_exits.first());
        if (!wrong.isEmpty())
            QFAIL(qPrintable(report(wrong)));
        const QString checked = check();
        if (!checked.isEmpty())
            QFAIL(qPrintable(report(checked)));
    }
}

// --- the steps ---------------------------------------------------------------------------------------

QString TestShopDay::sell(int till, int account, const QString& waiter, qint64 amount, bool refund)
{
    Sales* w = at(till);
    utils->setWaiter(waiter);
    utils->setDetails(account);
    const QString code = kCodes.at(int(m_random.bounded(kCodes.size())));
    auto* item =
        new ZqListItem(w->VendListView, w->VendListView->topLevelItem(w->VendListView->topLevelItemCount() - 1));
    const QStringList texts = {Sql::quantity(1),
                               code,
                               QStringLiteral("0.00"),
                               money(amount),
                               QStringLiteral("Inventory"),
                               code,
                               QStringLiteral("each"),
                               QStringLiteral("2024-01-15 12:10:00"),
                               QStringLiteral("Y"),
                               QStringLiteral("N"),
                               QString(),
                               QStringLiteral("sp1"),
                               QStringLiteral("SHOP"),
                               QStringLiteral("1.00"),
                               QStringLiteral("N"),
                               QStringLiteral("0"),
                               QStringLiteral("0")};
    for (int c = 0; c < SaleLine::ColumnCount; ++c)
        item->setText(c, texts.at(c));
    // The figures as the till keeps them, beside their texts.
    for (const SaleLine::Column c : {SaleLine::Quantity, SaleLine::Discount, SaleLine::Amount, SaleLine::Cost})
        SaleLine::setFigure(item, c, item->text(c).toDouble(), item->text(c));
    const QStringList invoices = rows(m_db, QStringLiteral("SELECT MyNumber FROM Invoice"));
    const QSet<QString> before(invoices.begin(), invoices.end());
    if (refund)
        w->refundInvoice();
    else
        w->processInvoice();
    if (!m_seen.told.isEmpty())
        return QStringLiteral("the sale showed: ") + m_seen.told.join(QStringLiteral("; "));
    const QStringList after = rows(m_db, QStringLiteral("SELECT MyNumber FROM Invoice"));
    QList<int> added;
    for (const QString& n : after)
        if (!before.contains(n))
            added << n.toInt();
    if (added.size() != 1)
        return QStringLiteral("the sale wrote %1 invoices").arg(added.size());
    Doc d;
    d.kind = refund ? QStringLiteral("RF") : QStringLiteral("I");
    d.number = added.first();
    m_note = QStringLiteral(" (invoice %1)").arg(d.number);
    d.account = account;
    d.waiter = waiter;
    d.effect = refund ? -amount : amount;
    m_model.docs << d;
    if (account == kTable)
        m_lastAtTable = waiter;
    return {};
}

QString TestShopDay::openPage(int till, int account, const QString& waiter, qint64* owed)
{
    Sales* w = at(till);
    utils->setWaiter(waiter);
    utils->setDetails(account);
    w->refreshReceipt(account);
    *owed = m_model.balance(account, waiter);
    const qint64 asked = cents(utils->strNum(w->CurBalEdit->text()));
    if (asked != *owed)
        return QStringLiteral("the page asks %1 where %2 is owed").arg(money(asked), money(*owed));
    return {};
}

QString TestShopDay::pay(int till, int account, const QString& waiter, int how)
{
    qint64 owed = 0;
    if (const QString wrong = openPage(till, account, waiter, &owed); !wrong.isEmpty())
        return wrong;
    Sales* w = at(till);
    const qint64 tender = how == 1 ? partOf(owed) : owed;
    m_note = QStringLiteral(": %1 tendered").arg(money(tender));
    // What the page could still settle, read before "F8 Process" settles it.
    const QSet<QString> open = unsettled(account, waiter);
    const QList<int> added = process(w, tender);
    if (owed == 0) {
        // Nothing owed and nothing tendered: refused with a message, nothing written. Bills that net
        // to nothing may still be settled, by a receipt of nothing.
        if (added.isEmpty() && (!open.isEmpty() || !m_seen.told.isEmpty()))
            return {};
        if (added.isEmpty())
            return QStringLiteral("F8 Process with nothing owed said nothing");
        if (open.isEmpty())
            return QStringLiteral("F8 Process with nothing owed and nothing to settle wrote receipt %1")
                .arg(added.first());
        if (added.size() != 1 || cashOf(added.first()) != 0)
            return QStringLiteral("F8 Process with nothing owed wrote receipts with money");
        recordReceipt(added.first(), account, waiter, 0, 0);
        return {};
    }
    if (!m_seen.told.isEmpty())
        return QStringLiteral("the receipt showed: ") + m_seen.told.join(QStringLiteral("; "));
    if (added.size() != 1)
        return QStringLiteral("the receipt wrote %1 rows").arg(added.size());
    const qint64 cash = cashOf(added.first());
    if (cash != tender)
        return QStringLiteral("receipt %1 holds cash %2 for %3 tendered")
            .arg(added.first())
            .arg(money(cash), money(tender));
    recordReceipt(added.first(), account, waiter, tender, owed);
    return {};
}

QString TestShopDay::payChosen(int till, const QString& waiter)
{
    Sales* w = at(till);
    utils->setWaiter(waiter);
    utils->setDetails(kCashAccount);
    w->refreshReceipt(kCashAccount);
    const qint64 owed = m_model.balance(kCashAccount, waiter);
    const int listed = w->PayListView->topLevelItemCount();
    if (owed <= 0 || listed == 0)
        return pay(till, kCashAccount, waiter, 0);
    // A random non-empty choice of the bills listed.
    QList<int> chosen;
    while (chosen.isEmpty())
        for (int i = 0; i < listed; ++i)
            if (m_random.bounded(2) == 0)
                chosen << i;
    w->PayListView->clearSelection();
    qint64 mostOwed = 0;
    QStringList names;
    for (int i : std::as_const(chosen)) {
        QTreeWidgetItem* row = w->PayListView->topLevelItem(i);
        row->setSelected(true);
        const int number = row->text(0).toInt();
        names << row->text(0);
        const Doc* bill = m_model.find(QStringLiteral("I"), number);
        if (!bill || bill->voided || bill->kind != QLatin1String("I") || Model::owner(*bill) != waiter)
            return QStringLiteral("%1's page lists bill %2, which is not hers to collect").arg(waiter).arg(number);
        mostOwed += m_model.stillOwedAtMost(*bill);
    }
    const qint64 asked = cents(utils->strNum(w->CurBalEdit->text()));
    // Bills that the waiter's payments have covered ask nothing more.
    if (mostOwed == 0) {
        m_note = QStringLiteral(": bills %1 chosen, %2 asked").arg(names.join(QLatin1Char(',')), money(asked));
        return asked == 0 ? QString()
                          : QStringLiteral("bills %1 chosen: the page asks %2 for bills paid already")
                                .arg(names.join(QLatin1Char(',')), money(asked));
    }
    if (asked > qMin(owed, mostOwed) || asked <= 0)
        return QStringLiteral("bills %1 chosen: the page asks %2 where they owe at most %3 (balance %4)")
            .arg(names.join(QLatin1Char(',')), money(asked), money(qMin(owed, mostOwed)), money(owed));
    const qint64 tender = m_random.bounded(4) == 0 ? partOf(asked) : asked;
    m_note = QStringLiteral(": bills %1 chosen, %2 asked, %3 tendered")
                 .arg(names.join(QLatin1Char(',')), money(asked), money(tender));
    const QList<int> added = process(w, tender);
    if (!m_seen.told.isEmpty())
        return QStringLiteral("the receipt showed: ") + m_seen.told.join(QStringLiteral("; "));
    if (added.size() != 1)
        return QStringLiteral("the receipt wrote %1 rows").arg(added.size());
    recordReceipt(added.first(), kCashAccount, waiter, tender, owed);
    // The page then asks what it showed less what was processed.
    utils->setWaiter(waiter);
    utils->setDetails(kCashAccount);
    w->refreshReceipt(kCashAccount);
    const qint64 next = cents(utils->strNum(w->CurBalEdit->text()));
    if (next != owed - tender)
        return QStringLiteral("after %1 paid on a balance of %2 the page asks %3")
            .arg(money(tender), money(owed), money(next));
    return {};
}

QString TestShopDay::declinedPay(int till, int account, const QString& waiter)
{
    Sales* w = at(till);
    utils->setWaiter(waiter);
    utils->setDetails(account);
    w->refreshReceipt(account);
    const qint64 owed = m_model.balance(account, waiter);
    if (owed <= 0)
        return {};
    const qint64 tender = m_random.bounded(2) == 0 ? partOf(owed) : owed;
    m_note = QStringLiteral(": %1 tendered").arg(money(tender));
    Settings::write(QStringLiteral("/Global/PrintReceipt"), true);
    m_seen.declineReceipt = true;
    m_seen.receiptPrints = 0;
    const QList<int> added = process(w, tender);
    m_seen.declineReceipt = false;
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    if (m_seen.receiptPrints != 1)
        return QStringLiteral("the receipt was printed %1 times").arg(m_seen.receiptPrints);
    if (added.isEmpty())
        return m_seen.told.isEmpty()
                   ? QString()
                   : QStringLiteral("the receipt taken back showed: ") + m_seen.told.join(QStringLiteral("; "));
    // A receipt that could not be taken back stands, and the cashier is told.
    if (m_seen.told.isEmpty())
        return QStringLiteral("declined receipt %1 stands without a word").arg(added.first());
    recordReceipt(added.first(), account, waiter, tender, owed);
    return {};
}

QString TestShopDay::voidReceipt(int number)
{
    Doc* d = m_model.find(QStringLiteral("R"), number);
    utils->setWaiter(d->waiter);
    utils->voidReceipt(number);
    if (d->pair != 0) {
        // A refused charge and its counter stand together: the void is refused with a box that names
        // the other.
        const QString told = m_seen.told.join(QStringLiteral("; "));
        if (voidRegistered(QStringLiteral("R"), number))
            return QStringLiteral("receipt %1 was voided without receipt %2, which stands with it")
                .arg(number)
                .arg(d->pair);
        if (!told.contains(QStringLiteral("# %1").arg(d->pair)))
            return QStringLiteral("the void of receipt %1 was refused without naming receipt %2: %3")
                .arg(number)
                .arg(d->pair)
                .arg(told.isEmpty() ? QStringLiteral("nothing shown") : told);
        return {};
    }
    if (!voidRegistered(QStringLiteral("R"), number)) {
        // A receipt no day-end has counted is voided; one a day-end counted may be refused, with a word.
        if (!d->counted)
            return QStringLiteral("receipt %1 was not voided: %2")
                .arg(number)
                .arg(m_seen.told.join(QStringLiteral("; ")));
        if (m_seen.told.isEmpty())
            return QStringLiteral("the void of receipt %1 was refused without a word").arg(number);
        return {};
    }
    if (!m_seen.told.isEmpty())
        return QStringLiteral("the void showed: ") + m_seen.told.join(QStringLiteral("; "));
    d->voided = true;
    return {};
}

QString TestShopDay::voidPartPayment(int till, const QString& waiter, int number)
{
    const Doc part = *m_model.find(QStringLiteral("R"), number);
    const QString wrong = voidReceipt(number);
    if (!wrong.isEmpty() || !m_model.find(QStringLiteral("R"), number)->voided)
        return wrong;
    // The next party's bill: on the cash account the same waiter's next sale.
    const qint64 amount = 50 * (1 + m_random.bounded(40));
    const QString wrongSale = sell(till, part.account, part.account == kCashAccount ? part.waiter : waiter, amount, false);
    m_note = QStringLiteral(": %1").arg(money(amount)) + m_note;
    return wrongSale;
}

QString TestShopDay::payTableInParts(int till)
{
    const QString waiter = m_lastAtTable == kWaiters.first() ? kWaiters.last() : kWaiters.first();
    const int parts = 2 + int(m_random.bounded(2));
    QStringList notes;
    QString wrong;
    for (int i = 0; i < parts && wrong.isEmpty(); ++i) {
        if (m_model.balance(kTable, QString()) <= 0)
            break;
        const int at = (till + i) % 2;
        // The last part is the rest or another part.
        wrong = pay(at, kTable, waiter, i + 1 < parts ? 1 : int(m_random.bounded(2)));
        notes << QStringLiteral("till %1 by %2%3").arg(at + 1).arg(waiter, m_note);
    }
    m_note = notes.isEmpty() ? QStringLiteral(": nothing owed") : QStringLiteral(": ") + notes.join(QStringLiteral("; "));
    return wrong;
}

QString TestShopDay::voidInvoice(int number)
{
    Doc* d = m_model.find(QStringLiteral("I"), number);
    utils->setWaiter(d->waiter);
    utils->voidInvoice(number);
    if (!voidRegistered(QStringLiteral("I"), number)) {
        // A paid invoice, or one a day-end closed, is refused with a word.
        if (m_seen.told.isEmpty())
            return QStringLiteral("the void of invoice %1 was refused without a word").arg(number);
        return {};
    }
    if (!m_seen.told.isEmpty())
        return QStringLiteral("the void showed: ") + m_seen.told.join(QStringLiteral("; "));
    d->voided = true;
    return {};
}

QString TestShopDay::restart(int till)
{
    at(till);
    m_tills[till].reset();
    openWindow(till);
    return {};
}
// --- the checks ------------------------------------------------------------------------------------

// No bill that standing payments cover is listed as unpaid. The bills listed unpaid (on the page of
// the table or the client, in the unpaid invoices and the account's history) are those without a
// mark; what they come to above what is owed is what the payments pay of them, set against the
// oldest first. Off the cash account a refund pays the account's bills; on the shared cash account it
// is money to hand back, and its own bill until it is paid out. Interest that no receipt marked is owed
// beside the bills listed, as they are. A bill a standing receipt marked paid whose mark has gone
// since is not one they pay whole.
QString TestShopDay::reopenedCovered()
{
    const QHash<int, int> now = marks();
    const auto openInterest = [this](int account) {
        return cents(rows(m_db,
                          QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE AccountNumber=:a AND "
                                         "Description='IA' AND CrossRef=0"),
                          {{QStringLiteral("a"), account}})
                         .value(0)
                         .toDouble());
    };
    QHash<QString, qint64> listed; // each owner's bills listed unpaid so far, oldest first
    QHash<int, qint64> upTo;       // a bill listed unpaid -> its owner's listed bills up to it
    QList<const Doc*> bills;
    QHash<QString, qint64> toHandBack;
    for (const Doc& d : std::as_const(m_model.docs)) {
        if (d.voided || now.value(d.number) != 0)
            continue;
        if (d.kind == QLatin1String("I"))
            bills << &d;
        else if (d.kind == QLatin1String("RF") && d.account == kCashAccount)
            toHandBack[Model::owner(d)] -= d.effect;
    }
    std::sort(bills.begin(), bills.end(), [](const Doc* a, const Doc* b) { return a->number < b->number; });
    for (const Doc* d : std::as_const(bills))
        upTo.insert(d->number, listed[Model::owner(*d)] += d->effect);
    for (const Doc* d : std::as_const(bills)) {
        const int by = m_marks.value(d->number);
        const Doc* receipt = by == 0 ? nullptr : m_model.find(QStringLiteral("R"), by);
        if (!receipt || receipt->voided)
            continue;
        const QString owner = Model::owner(*d);
        const qint64 owed = m_model.balance(d->account, d->waiter) + toHandBack.value(owner) - openInterest(d->account);
        if (listed.value(owner) - owed >= upTo.value(d->number))
            return QStringLiteral("bill %1 (%2) of %3, marked paid by receipt %4, which stands, is listed unpaid "
                                  "again: the bills listed unpaid come to %5 where %6 is owed for bills, and the "
                                  "payments pay them, the oldest first, up to this one (%7)")
                .arg(d->number)
                .arg(money(d->effect), owner)
                .arg(by)
                .arg(money(listed.value(owner)), money(owed), money(upTo.value(d->number)));
    }
    m_marks = now;
    return {};
}

QString TestShopDay::check()
{
    // Each waiter's page, and the table's, asks the model's balance, on a till as it stands.
    m_seen.told.clear();
    Sales* w = at(0);
    for (const QString& waiter : kWaiters) {
        utils->setWaiter(waiter);
        utils->setDetails(kCashAccount);
        w->refreshReceipt(kCashAccount);
        const qint64 expected = m_model.balance(kCashAccount, waiter);
        if (cents(utils->strNum(w->CurBalEdit->text())) != expected)
            return QStringLiteral("%1's page asks %2 where the model has %3")
                .arg(waiter, w->CurBalEdit->text(), money(expected));
    }
    // On the table and the client's account the page lists the unpaid bills: they never hide the rest
    // of what is owed (the next party's bill beside a part paid and voided).
    for (int account : {kTable, kClient}) {
        utils->setWaiter(kWaiters.first());
        utils->setDetails(account);
        w->refreshReceipt(account);
        const qint64 expected = m_model.balance(account, QString());
        if (cents(utils->strNum(w->CurBalEdit->text())) != expected) {
            QStringList listed;
            for (int i = 0; i < w->PayListView->topLevelItemCount(); ++i)
                listed << w->PayListView->topLevelItem(i)->text(0) + QLatin1Char(' ') +
                              w->PayListView->topLevelItem(i)->text(1);
            return QStringLiteral("%1's page asks %2 where %3 is owed (bills listed: %4)")
                .arg(Model::owner(account, QString()), w->CurBalEdit->text(), money(expected),
                     listed.isEmpty() ? QStringLiteral("none") : listed.join(QStringLiteral(", ")));
        }
    }
    if (!m_seen.told.isEmpty())
        return QStringLiteral("the pages showed: ") + m_seen.told.join(QStringLiteral("; "));

    // Journal's live sums: the kept balances, and the model's (what a day-end archives sums to zero).
    for (int account : {kCashAccount, kTable, kClient}) {
        const Sql::Bindings acc = {{QStringLiteral("a"), account}};
        const qint64 summed = cents(rows(m_db,
                                         QStringLiteral("SELECT SUM(") + JournalBalance::countedSql() +
                                             QStringLiteral(") FROM Journal WHERE AccountNumber=:a"),
                                         acc)
                                        .value(0)
                                        .toDouble());
        const QStringList kept =
            rows(m_db, QStringLiteral("SELECT SUM(Counted) FROM JournalBalance WHERE AccountNumber=:a"), acc);
        if (cents(kept.value(0).toDouble()) != summed)
            return QStringLiteral("account %1 keeps a balance of %2 where Journal sums to %3")
                .arg(account)
                .arg(kept.value(0), money(summed));
        qint64 model = 0;
        for (const Doc& d : std::as_const(m_model.docs))
            if (!d.voided && d.account == account)
                model += d.effect;
        if (summed != model)
            return QStringLiteral("account %1's Journal sums to %2 where the model has %3")
                .arg(account)
                .arg(money(summed), money(model));
    }
    // Each waiter's kept balance (and each other account's, under no waiter) is her rows' sum.
    const QStringList waiters = TestSql::waiterBalanceDifferences(m_db);
    if (!waiters.isEmpty())
        return QStringLiteral("the kept waiters' balances differ from Journal: ") + waiters.join(QStringLiteral("; "));

    // Nothing owed is archived: a row that has moved since the last check belongs to an owner whose
    // balance is nothing.
    QSet<QString> archived;
    for (const QString& row : rows(m_db, QStringLiteral("SELECT Description, MyNumber FROM JournalArchive"))) {
        const QString code = row.section(QLatin1Char('|'), 0, 0);
        const QString kind =
            code == QLatin1String("R") || code == QLatin1String("VR") ? QStringLiteral("R") : QStringLiteral("I");
        archived << kind + row.section(QLatin1Char('|'), 1);
    }
    for (Doc& d : m_model.docs) {
        const QString kind = d.kind == QLatin1String("R") ? QStringLiteral("R") : QStringLiteral("I");
        if (d.kind == QLatin1String("IA") || d.archived || !archived.contains(kind + QString::number(d.number)))
            continue;
        d.archived = true;
        const qint64 owed = m_model.balance(d.account, d.waiter);
        if (owed != 0)
            return QStringLiteral("%1 %2 of %3 is archived while %4 is owed")
                .arg(d.kind)
                .arg(d.number)
                .arg(Model::owner(d), money(owed));
    }

    // No bill is paid twice: what is marked paid is covered by the money taken (and the refunds
    // it was set against). A credit paid out unpays no bill that was paid before it, even when the
    // payment the credit came from is voided later: that debt is the account's, not a bill's.
    {
        const QHash<int, int> marked = marks();
        QHash<QString, qint64> paidMarked, covered;
        for (const Doc& d : std::as_const(m_model.docs)) {
            if (d.voided || d.kind == QLatin1String("IA"))
                continue;
            if (d.kind == QLatin1String("R"))
                covered[Model::owner(d)] += qMax<qint64>(0, -d.effect);
            else if (d.kind == QLatin1String("RF"))
                covered[Model::owner(d)] -= d.effect;
            else if (marked.value(d.number) != 0)
                paidMarked[Model::owner(d)] += d.effect;
        }
        for (auto it = paidMarked.cbegin(); it != paidMarked.cend(); ++it)
            if (it.value() > covered.value(it.key()))
                return QStringLiteral("%1's bills of %2 are marked paid where %3 came in")
                    .arg(it.key(), money(it.value()), money(covered.value(it.key())));
    }

    // The cash the day-ends counted is the cash of the standing receipts they counted, and of those voided
    // since, whose void the next day-end counts as money out.
    {
        const qint64 standing =
            cents(rows(m_db, QStringLiteral("SELECT SUM(r.CashAmount) FROM Receipt r WHERE r.MyNumber IN "
                                            "(SELECT MyNumber FROM Journal WHERE Description='R' AND Status='P' UNION "
                                            "SELECT MyNumber FROM JournalArchive WHERE Description='R')"))
                      .value(0)
                      .toDouble());
        if (m_model.countedCash != standing + m_model.uncountedVoids()) {
            QString why;
            if (!m_model.countedTakenBack.isEmpty())
                why = QStringLiteral(" (%1 of it in receipts %2, taken back after a day-end read them)")
                          .arg(money(m_model.countedTakenBackCash), m_model.countedTakenBack.join(QLatin1Char(',')));
            return QStringLiteral("the day-ends counted cash %1 where the standing receipts they counted hold %2 "
                                  "and the voids still to count %3%4")
                .arg(money(m_model.countedCash), money(standing), money(m_model.uncountedVoids()), why);
        }
        // A receipt counted and voided since keeps its void for the next day-end.
        for (const Doc& d : std::as_const(m_model.docs)) {
            if (!m_model.pendingVoid(d))
                continue;
            const int open = rows(m_db,
                                  QStringLiteral("SELECT COUNT(*) FROM Journal WHERE MyNumber=:n AND Description='VR' "
                                                 "AND Status<>'P'"),
                                  {{QStringLiteral("n"), d.number}})
                                 .value(0)
                                 .toInt();
            if (open != 1)
                return QStringLiteral("receipt %1 (%2) was counted by a day-end and voided while it read; the void is "
                                      "marked counted, so no day-end counts it as money out")
                    .arg(d.number)
                    .arg(money(d.cash));
        }
    }

    if (const QString wrong = reopenedCovered(); !wrong.isEmpty())
        return wrong;

    // The receipts' cash: what the day-ends counted plus what is not yet counted.
    const qint64 live = cents(rows(m_db, QStringLiteral("SELECT SUM(r.CashAmount) FROM Receipt r WHERE r.MyNumber IN "
                                                        "(SELECT MyNumber FROM Journal WHERE Description='R' UNION "
                                                        "SELECT MyNumber FROM JournalArchive WHERE Description='R')"))
                                  .value(0)
                                  .toDouble());
    const qint64 accounted = m_model.countedCash + m_model.uncountedCash() - m_model.uncountedVoids();
    if (live != accounted)
        return QStringLiteral("the receipts hold cash %1 where the day-ends counted %2 and %3 is not yet counted")
            .arg(money(live), money(m_model.countedCash), money(m_model.uncountedCash() - m_model.uncountedVoids()));
    return {};
}

KELVARIN_TEST_MAIN(TestShopDay)
