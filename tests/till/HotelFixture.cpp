/*
 * Builds and tears down the station of a hotel-link test around the globals settings and utils.
 * setUpStation, then openServices (or openUtility alone), must come before anything that uses
 * utils, and tearDownStation undoes both with the clock setUpStation returned. addAccount and
 * addBill seed Journal, Invoice and InvoiceItem rows for BLOGGS. The prompt helpers answer the
 * hotel picker (SemperGui) and the five day-end documents through ScriptedPrompts, reading each
 * shown document's XML into a DayEnd. SignedIn adds a Login row and captures program exits for its
 * lifetime.
 */
#include "HotelFixture.h"

#include "ScriptedPrompts.h"
#include "TestSql.h"

#include "Teardown.h"

#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"
#include "mainwindow/Sales.h"
#include "till/SemperGui.h"

#include <QDomDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QScopeGuard>
#include <QtTest>

#include <utility>

namespace Hotel {

std::function<QDateTime()> setUpStation()
{
    settings = Settings::open();
    // Clearing discards every value an earlier test left, so each test starts from the same
    // settings.
    settings->clear();
    Settings::write(QStringLiteral("/Global/InstallDir"), QString::fromLocal8Bit(qgetenv("KELVARIN_STAGE_DIR")));
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    Settings::write(QStringLiteral("/Global/Semper/Host"), QStringLiteral("127.0.0.1"));
    // setClock returns the clock it replaces; the caller must hand it to tearDownStation.
    return Platform::setClock([] { return QDateTime(QDate(2026, 3, 5), QTime(14, 30, 0)); });
}

bool openServices(const QSqlDatabase& db)
{
    // The && stops early: utils is not created when the account rows fail.
    return addAccount(db) && openUtility();
}

bool openUtility()
{
    utils = new Utility;
    // On failure utils stays allocated; tearDownStation still deletes it.
    if (!utils->initClass(false))
        return false;
    utils->setLocale(QStringLiteral("en_GB"));
    // The user name matches the Login row SignedIn inserts.
    utils->user = QStringLiteral("Sam");
    return true;
}

void tearDownStation(const std::function<QDateTime()>& clock)
{
    delete utils;
    utils = nullptr;
    Platform::setClock(clock);
    // Resets the default locale, so a locale set during the test does not carry into the next one.
    QLocale::setDefault(QLocale::c());
    Teardown::closeSettings();
}

bool addAccount(const QSqlDatabase& db)
{
    using TestSql::exec;
    if (!exec(db, QStringLiteral("INSERT INTO Clients (Name, AccountNumber) VALUES ('BLOGGS', :acc)"),
              {{QStringLiteral("acc"), kClient}}))
        return false;
    // With tax 1 at 0.15 included in the price, 57.50 is 50.00 net plus 7.50 tax, and 46.00 is
    // 40.00 plus 6.00.
    if (!exec(db, QStringLiteral("UPDATE SysInfo SET Tax1=0.15, Tax2=0, TaxMode='I'")))
        return false;
    return addBill(db, 10, kClient, 57.5, QStringLiteral("Lee")) && addBill(db, 11, kClient, 46, QStringLiteral("Lee"));
}

bool addBill(const QSqlDatabase& db, int number, int account, double price, const QString& waiter,
             const QString& journalWaiter)
{
    using TestSql::exec;
    // Each statement binds just the entries its placeholders name, by index: 0 n, 1 acc, 2 price,
    // 3 line, 4 waiter, 5 journalWaiter. The line number is number*100, so invoice 10's item is
    // 1000.
    const Sql::Bindings values = {{QStringLiteral("n"), number},
                                  {QStringLiteral("acc"), account},
                                  {QStringLiteral("price"), price},
                                  {QStringLiteral("line"), number * 100},
                                  {QStringLiteral("waiter"), waiter},
                                  {QStringLiteral("journalWaiter"), journalWaiter}};
    // The inserts are chained with &&, so the first failure stops the rest; there is no
    // transaction, so rows already inserted stay.
    return exec(db,
                QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, Rounding, MyNumber, "
                               "CrossRef, Waiter) VALUES (:acc, 'I', '2026-03-01', :price, 0, :n, 0, :journalWaiter)"),
                {values.at(0), values.at(1), values.at(2), values.at(5)})
           && exec(db,
                   QStringLiteral("INSERT INTO Invoice (MyNumber, MyDate, AccountNumber, Status, SequenceNo, Tax1, "
                                  "Tax2, Waiter) VALUES (:n, '2026-03-01 00:00:00', :acc, 'C', 1, 0.15, 0, :waiter)"),
                   {values.at(0), values.at(1), values.at(4)})
           && exec(db,
                   QStringLiteral("INSERT INTO InvoiceItem (MyNumber, MyDate, InvoiceNumber, Quantity, Category, "
                                  "Department, Code, UnitOfMeasure, Price, Discount, Description, Tax1, Tax2, "
                                  "SerialNo, Returnable) VALUES (:line, '2026-03-01', :n, 1, 'Inventory', 'BAR', "
                                  "'C1', 'EACH', :price, 0, 'Dinner', 'Y', 'N', '', 'N')"),
                   {values.at(0), values.at(2), values.at(3)});
}

std::function<int(QDialog*)> choose(const QString& text)
{
    // `text` is captured by value because the handler runs after choose returns; a dialog that is
    // not a SemperGui, or has no exact match, is rejected, as a cancel would be.
    return [text](QDialog* d) {
        auto* picker = qobject_cast<SemperGui*>(d);
        if (!picker)
            return int(QDialog::Rejected);
        const auto found = picker->listBox1->findItems(text, Qt::MatchExactly);
        if (found.isEmpty())
            return int(QDialog::Rejected);
        picker->listBox1->setCurrentItem(found.first());
        return int(QDialog::Accepted);
    };
}

void expectDayEnd(ScriptedPrompts& prompts, DayEnd* seen)
{
    prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Cash Up"))
        .press(QStringLiteral("&Print/Process"));
    // Five DocPrintGui dialogs are expected in turn; i tells each handler which document it reads,
    // and rejecting each one means nothing is printed.
    for (int i = 1; i <= 5; ++i)
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [seen, i](QDialog*) {
            readDayEndDocument(i, seen);
            return int(QDialog::Rejected);
        });
}

void readDayEndDocument(int document, DayEnd* seen)
{
    QDomDocument dom;
    // Parses the document utils->docPrint currently holds, and only its <item> children of the
    // root; with several On Acc. items in document 4, the last one wins.
    dom.setContent(utils->docPrint->document.toString());
    for (QDomElement e = dom.documentElement().firstChildElement(QStringLiteral("item")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("item"))) {
        if (document == 3)
            seen->receipts << e.attribute(QStringLiteral("number"));
        if (document == 4 && e.attribute(QStringLiteral("type")) == QLatin1String("On Acc."))
            seen->onAccount = e.attribute(QStringLiteral("total"));
    }
}

DayEnd dayEnd()
{
    DayEnd seen;
    ScriptedPrompts prompts;
    // The expectations must be in place before cashUp, and prompts must stay alive on the stack
    // while it runs.
    expectDayEnd(prompts, &seen);
    utils->cashUp();
    return seen;
}

SignedIn::SignedIn(const QSqlDatabase& db)
    : ok(TestSql::exec(db, QStringLiteral("INSERT INTO Login (Name, Host) VALUES ('Sam', :host)"),
                       {{QStringLiteral("host"), utils->host}}))
    , previous(Platform::setExitHandler([this](int code) { exits << code; }))
{
}

SignedIn::~SignedIn()
{
    Platform::setExitHandler(previous);
}

void processCharge(Sales* till, const QString& choice)
{
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("SemperGui"), choose(choice));
    till->processReceipt();
}

void payInCashElsewhere(Sales* till, const QString& connection, const QString& owed)
{
    // exchange installs the other connection and keeps this station's own; the scope guard
    // restores it even when the QCOMPARE below returns early.
    const QString own = std::exchange(utils->connectionName, connection);
    const auto back = qScopeGuard([&] { utils->connectionName = own; });
    till->refreshReceipt(kClient);
    // On a mismatch QCOMPARE returns from this function, so no cash is taken.
    QCOMPARE(till->CurBalEdit->text(), owed);
    till->CashAmountEdit->setText(owed);
    till->processReceipt();
}

} // namespace Hotel
