// Text equality is one rule on every database: names and descriptions that differ only in letter
// case or a trailing blank are two different texts, for the users and their rights, the waiters of
// the waiter cash-up and the sale lines of the reports; a new user named like an existing one is
// refused. Each pair of twins runs on SQLite, MariaDB and PostgreSQL and gives the same answers.
#include "ClosingFixture.h"
#include "PrefsFixture.h"
#include "ScriptedPrompts.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "Schema.h"
#include "closing/WaiterDocuments.h"
#include "core/LoginCode.h"
#include "core/Platform.h"
#include "core/Utility.h"
#include "preferences/Prefs.h"
#include "preferences/PrefsData.h"
#include "reports/ReportData.h"

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using TestSql::exec;
using TestSql::rows;

class TestTextRule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void twinsStayTwo_data();
    void twinsStayTwo();

private:
    QTemporaryDir m_install;
    std::function<QDateTime()> m_clock;
};

namespace {

const QDate kDay(2024, 5, 15);

bool addUser(const QSqlDatabase& db, const QString& name, const QString& code, const QString& cashUp)
{
    return exec(db, QStringLiteral("INSERT INTO Personel (Name, SP, Code, CashAcc, CashUp) VALUES (:n, 'SP', :c, 1, :r)"),
                {{QStringLiteral("n"), name}, {QStringLiteral("c"), LoginCode::hash(code)}, {QStringLiteral("r"), cashUp}});
}

// Logs in at the keypad with `code`; the name logged in, "noone" when refused.
QString login(const QString& code)
{
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(code));
    utils->validateLoginId();
    return utils->user;
}

QString cashUpRight(const QString& name)
{
    QSqlQuery q(utils->db());
    QVariantMap row;
    if (!PrefsData::readUser(q, name, &row))
        return QStringLiteral("failed");
    return row.value(QStringLiteral("CashUp"), QStringLiteral("no row")).toString();
}

// An invoice of the day by `waiter` on account 1 with one sale line described `description`.
bool sale(const QSqlDatabase& db, int number, const QString& waiter, const QString& description, double quantity,
          double amount)
{
    return ClosingFixture::addInvoice(db, number, 1, QStringLiteral("2024-05-15"), waiter)
           && ClosingFixture::addJournal(db, "Journal", 1, "I", amount, number, "2024-05-15")
           && exec(db,
                   QStringLiteral("INSERT INTO InvoiceItem (MyDate, InvoiceNumber, Quantity, Category, Code, Price, "
                                  "Cost, Description) VALUES ('2024-05-15', :n, :q, 'Inventory', 'C1', :p, 1, :d)"),
                   {{QStringLiteral("n"), number},
                    {QStringLiteral("q"), quantity},
                    {QStringLiteral("p"), amount},
                    {QStringLiteral("d"), description}});
}

// Report rows as "text|number" with the number as a plain double, sorted (databases order text their
// own way).
QStringList pairs(const ReportData::Rows& result, int textColumn, int numberColumn)
{
    if (!result.ok)
        return {QStringLiteral("failed: ") + result.query.lastError().text()};
    QStringList out;
    for (const QVariantList& row : result.rows)
        out << row.value(textColumn).toString() + QLatin1Char('|') + QString::number(row.value(numberColumn).toDouble());
    std::sort(out.begin(), out.end());
    return out;
}

QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// The names of the open sessions as "name|length", sorted: a trailing blank shows in the length.
QStringList sessions(const QSqlDatabase& db)
{
    return sorted(rows(db, QStringLiteral("SELECT Name, LENGTH(Name) FROM Login")));
}

QStringList lengths(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << n.trimmed() + QLatin1Char('|') + QString::number(n.size());
    return sorted(out);
}

} // namespace

void TestTextRule::cleanup()
{
    if (m_clock)
        Platform::setClock(m_clock);
    m_clock = nullptr;
    Platform::setHostNameLookup({});
    PrefsFixture::stop();
    QVERIFY(Teardown::noWaitCursorLeft());
}

void TestTextRule::twinsStayTwo_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    const QList<QPair<QString, QString>> twins = {
        {QStringLiteral("Admin"), QStringLiteral("admin")}, {QStringLiteral("Admin"), QStringLiteral("Admin ")},
        {QStringLiteral("Kim"), QStringLiteral("KIM")},     {QStringLiteral("Ann"), QStringLiteral("ANN")},
        {QStringLiteral("Cola"), QStringLiteral("COLA")},
    };
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        for (const auto& [first, second] : twins)
            QTest::newRow(qPrintable(TestDatabase::backendName(b) + QLatin1Char(' ') + first + QLatin1Char('/') + second))
                << b << first << second;
}

void TestTextRule::twinsStayTwo()
{
    QFETCH(Backend, backend);
    QFETCH(QString, first);
    QFETCH(QString, second);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    const bool admin = first == QLatin1String("Admin");
    const QString firstCode = admin ? QString::fromLatin1(Schema::kAdminCode) : QStringLiteral("1111");

    // The first without the Cash Up right, its twin with it.
    if (admin)
        QVERIFY(exec(db, QStringLiteral("UPDATE Personel SET CashUp='N' WHERE Name='Admin'")));
    else
        QVERIFY(addUser(db, first, firstCode, QStringLiteral("N")));
    QVERIFY(addUser(db, second, QStringLiteral("2222"), QStringLiteral("Y")));
    QCOMPARE(TestSql::count(db, QStringLiteral("Personel")), admin ? 2 : 3);

    PrefsFixture::start(m_install.path(), QStringLiteral("noone"));
    utils->host = QStringLiteral("till1");

    // Each logs in with the rights of its own row.
    QCOMPARE(login(firstCode), first);
    QCOMPARE(cashUpRight(utils->user), QStringLiteral("N"));
    QCOMPARE(login(QStringLiteral("2222")), second);
    QCOMPARE(cashUpRight(utils->user), QStringLiteral("Y"));
    QCOMPARE(sessions(db), lengths(admin ? QStringList{second} : QStringList{first, second}));

    // Deleting the twin leaves the first with its session.
    {
        utils->user = QStringLiteral("Admin");
        Prefs dialog;
        const QList<QListWidgetItem*> found = dialog.ListBox1->findItems(second, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        dialog.ListBox1->setCurrentItem(found.first());
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Delete User"),
                       QStringLiteral("Confirm that you will remove user '%1' from the system").arg(second))
            .press(QStringLiteral("&Yes"));
        dialog.PushButton14->click();
    }
    QCOMPARE(rows(db, QStringLiteral("SELECT CashUp FROM Personel WHERE Name=:n"), {{QStringLiteral("n"), first}}),
             QStringList{QStringLiteral("N")});
    QCOMPARE(sessions(db), lengths(admin ? QStringList() : QStringList{first}));

    // A new user named as the first but for case or trailing blanks is refused before anything is written.
    {
        Prefs dialog;
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("New User"), QStringLiteral("Enter the new users name"))
            .answer(second);
        prompts.expect(Prompt::Kind::Text, QStringLiteral("New User")).answer(QStringLiteral("XX"));
        prompts.expect(Prompt::Kind::Text, QStringLiteral("New User")).answer(QStringLiteral("3333"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("New User"),
                       QStringLiteral("There is a user '%1' already.\nNames that differ only in capitals or trailing "
                                      "blanks are one person at the till: choose another name.")
                           .arg(first));
        dialog.PushButton16->click();
    }
    QCOMPARE(TestSql::count(db, QStringLiteral("Personel")), admin ? 1 : 2);

    // Two waiters and two sale lines: 10.00 by the first, 20.00 (two of them) by the twin.
    QVERIFY(sale(db, 501, first, first, 1, 10));
    QVERIFY(sale(db, 502, second, second, 2, 20));
    m_clock = Platform::setClock([] { return QDateTime(kDay, QTime(23, 0)); });

    QStringList waiters;
    QVERIFY(WaiterDocuments::waitersOf(*utils, kDay, &waiters));
    QCOMPARE(sorted(waiters), sorted({first, second}));
    for (const auto& [waiter, total] : {std::pair{first, 10.0}, std::pair{second, 20.0}}) {
        WaiterDocuments documents(*utils, kDay, waiter);
        QString invoices;
        QVERIFY(documents.waiter1(invoices));
        QCOMPARE(ClosingFixture::body(invoices).filter(QStringLiteral("item ")).size(), 1);
        const QString tail = ClosingFixture::body(invoices).filter(QStringLiteral("tail ")).value(0);
        QVERIFY2(tail.contains(QStringLiteral("total=") + utils->numStr(total, 2)), qPrintable(waiter + tail));
    }

    // The reports keep the two lines apart.
    QCOMPARE(pairs(ReportData::stockSales(db, kDay), 1, 2), sorted({first + QStringLiteral("|1"), second + QStringLiteral("|2")}));
    QCOMPARE(pairs(ReportData::clientPurchases(db, kDay), 2, 3),
             sorted({first + QStringLiteral("|1"), second + QStringLiteral("|2")}));
    // The six-month report lists sold descriptions that the catalogue holds, by its upper-cased label:
    // only the line written exactly as that label is listed, and with its own quantity.
    const QString label = second.toUpper();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Inventory (Code, Description, Price, Quantity) VALUES ('C1', :d, 1, 0)"),
                 {{QStringLiteral("d"), label}}));
    QStringList listed;
    if (first == label)
        listed << first + QStringLiteral("|1");
    if (second == label)
        listed << second + QStringLiteral("|2");
    QCOMPARE(pairs(ReportData::monthlySales(db, QStringLiteral("Inventory"), true, ReportData::sixMonths(kDay)), 0, 6),
             sorted(listed));
}

KELVARIN_TEST_MAIN(TestTextRule)
#include "tst_textrule.moc"
