#pragma once

// What the tests of the hotel link share: BLOGGS's account with two bills, the picker's choice, the
// user's session at the station, and a processed day-end read from its documents.
#include "ScriptedPrompts.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"
#include "till/SemperGui.h"

#include <QDialog>
#include <QDomDocument>
#include <QListWidget>
#include <QSqlDatabase>

#include <functional>

namespace HotelTill {

using TestSql::exec;

constexpr int kClient = 4;

// BLOGGS (account kClient) owes invoices 10 (57.50 with 7.50 tax 1) and 11 (46.00 with 6.00 tax 1).
inline bool addAccount(const QSqlDatabase& db)
{
    if (!exec(db, QStringLiteral("INSERT INTO Clients (Name, AccountNumber) VALUES ('BLOGGS', :acc)"),
              {{QStringLiteral("acc"), kClient}}))
        return false;
    if (!exec(db, QStringLiteral("UPDATE SysInfo SET Tax1=0.15, Tax2=0, TaxMode='I'")))
        return false;
    const struct {
        int number;
        double price;
    } invoices[] = {{10, 57.5}, {11, 46}};
    for (const auto& i : invoices) {
        const Sql::Bindings values = {{QStringLiteral("n"), i.number},
                                      {QStringLiteral("acc"), kClient},
                                      {QStringLiteral("price"), i.price},
                                      {QStringLiteral("line"), i.number * 100}};
        if (!exec(db,
                  QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, Rounding, "
                                 "MyNumber, CrossRef) VALUES (:acc, 'I', '2026-03-01', :price, 0, :n, 0)"),
                  values) ||
            !exec(db,
                  QStringLiteral("INSERT INTO Invoice (MyNumber, MyDate, AccountNumber, Status, SequenceNo, Tax1, "
                                 "Tax2, Waiter) VALUES (:n, '2026-03-01 00:00:00', :acc, 'C', 1, 0.15, 0, 'Lee')"),
                  {values.at(0), values.at(1)}) ||
            !exec(db,
                  QStringLiteral("INSERT INTO InvoiceItem (MyNumber, MyDate, InvoiceNumber, Quantity, Category, "
                                 "Department, Code, UnitOfMeasure, Price, Discount, Description, Tax1, Tax2, "
                                 "SerialNo, Returnable) VALUES (:line, '2026-03-01', :n, 1, 'Inventory', 'BAR', "
                                 "'C1', 'EACH', :price, 0, 'Dinner', 'Y', 'N', '', 'N')"),
                  {values.at(0), values.at(2), values.at(3)}))
            return false;
    }
    return true;
}

// Picks the entry `text` in the picker and accepts it.
inline std::function<int(QDialog*)> choose(const QString& text)
{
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

// The user's session at this station, as the rights timer checks it; the program's exits are caught in
// `exits` instead of ending the test.
struct SignedIn {
    explicit SignedIn(const QSqlDatabase& db)
        : ok(exec(db, QStringLiteral("INSERT INTO Login (Name, Host) VALUES ('Sam', :host)"),
                  {{QStringLiteral("host"), utils->host}}))
        , previous(Platform::setExitHandler([this](int code) { exits << code; }))
    {
    }
    ~SignedIn() { Platform::setExitHandler(previous); }
    SignedIn(const SignedIn&) = delete;
    SignedIn& operator=(const SignedIn&) = delete;

    QList<int> exits;
    bool ok;
    std::function<void(int)> previous;
};

// A processed day-end, each document closed: what its receipts document ("cashup3") lists and what
// its tender summary ("cashup4") counted On Acc.
struct DayEnd {
    QStringList receipts;
    QString onAccount;
};
inline void expectDayEnd(ScriptedPrompts& prompts, DayEnd* seen)
{
    prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Cash Up")).press(QStringLiteral("&Print/Process"));
    for (int i = 1; i <= 5; ++i)
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [seen, i](QDialog*) {
            QDomDocument dom;
            dom.setContent(utils->docPrint->document.toString());
            for (QDomElement e = dom.documentElement().firstChildElement(QStringLiteral("item")); !e.isNull();
                 e = e.nextSiblingElement(QStringLiteral("item"))) {
                if (i == 3)
                    seen->receipts << e.attribute(QStringLiteral("number"));
                if (i == 4 && e.attribute(QStringLiteral("type")) == QLatin1String("On Acc."))
                    seen->onAccount = e.attribute(QStringLiteral("total"));
            }
            return int(QDialog::Rejected);
        });
}

} // namespace HotelTill
