#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"
#include "TestTranslation.h"

#include "core/LoginCode.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

extern QTranslator* nls;
extern QString defStyle;

namespace {

using TestSql::rows;

const QString kHere = QStringLiteral("till1");

// The window with the till's reset and the touch grid counted: the login ends with both.
class LoginWindow : public Sales
{
public:
    using Sales::applySizes;
    using Sales::clear;
    using Sales::closeEvent;
    using Sales::Sales;
    using Sales::touchButton;

    int clears = 0;
    QList<int> touches;

    void clear() override { ++clears; }
    void touchButton(int id) override { touches << id; }
};

// The rights columns of Personel, in the order the window reads them.
const QStringList kRights = {
    QStringLiteral("MailStatement"),    QStringLiteral("EmailRuns"),      QStringLiteral("Backup"),
    QStringLiteral("CashUp"),           QStringLiteral("MonthEnd"),       QStringLiteral("ReceiveStock"),
    QStringLiteral("PurgeClient"),      QStringLiteral("MergeClient"),    QStringLiteral("Inventory"),
    QStringLiteral("Departments"),      QStringLiteral("Suppliers"),      QStringLiteral("Stock"),
    QStringLiteral("Reports"),          QStringLiteral("AuditTrail"),     QStringLiteral("JornalTrail"),
    QStringLiteral("ViewStatement"),    QStringLiteral("Discount"),       QStringLiteral("Preferences"),
    QStringLiteral("TaxControl"),       QStringLiteral("PriceOveride"),   QStringLiteral("AllowUnValidated"),
    QStringLiteral("ViewActions"),      QStringLiteral("CashOnlyLock"),   QStringLiteral("Refunds"),
    QStringLiteral("CashDate"),         QStringLiteral("ModifyClient"),   QStringLiteral("ViewDocuments"),
    QStringLiteral("StockPriceAdjust"), QStringLiteral("StockPriceView"), QStringLiteral("StickyCash"),
    QStringLiteral("VoidReceipt"),      QStringLiteral("VoidInvoice"),
};

// Disabled by the window itself, not through a disabled page around it.
bool on(const QWidget* w)
{
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

// What each right reaches on the window, by column; "Refunds" reaches nothing.
QMap<QString, bool> rightTargets(const Sales* w)
{
    return {
        {QStringLiteral("MailStatement"), w->fileMailStatementsAction->isEnabled()},
        {QStringLiteral("EmailRuns"), w->fileMailEmailAction->isEnabled()},
        {QStringLiteral("Backup"), w->fileBackupAction->isEnabled()},
        {QStringLiteral("CashUp"), w->fileCashUpAction->isEnabled()},
        {QStringLiteral("MonthEnd"), w->fileMonthEndAction->isEnabled()},
        {QStringLiteral("ReceiveStock"), w->fileReceiveStockAction->isEnabled()},
        {QStringLiteral("PurgeClient"), w->editClientPurgeAction->isEnabled()},
        {QStringLiteral("MergeClient"), w->editClientMergeAction->isEnabled()},
        {QStringLiteral("Inventory"), w->editInventoryAction->isEnabled()},
        {QStringLiteral("Departments"), w->editManageGroupDepartmentsAction->isEnabled()},
        {QStringLiteral("Suppliers"), w->editManageGroupSuppliersAction->isEnabled()},
        {QStringLiteral("Stock"), w->editManageGroupOrdersAction->isEnabled()},
        {QStringLiteral("Reports"), w->ViewReportsActionGroup->isEnabled()},
        {QStringLiteral("AuditTrail"), w->viewAuditAction->isEnabled()},
        {QStringLiteral("JornalTrail"), w->viewJournalAction->isEnabled()},
        {QStringLiteral("ViewStatement"), w->viewStatementAction->isEnabled()},
        {QStringLiteral("Discount"), on(w->LessEdit) && on(w->SetDiscountAEdit) && on(w->SetDiscountCEdit)},
        {QStringLiteral("Discount (any)"), on(w->LessEdit) || on(w->SetDiscountAEdit) || on(w->SetDiscountCEdit)},
        {QStringLiteral("Preferences"), w->editPreferencesAction->isEnabled()},
        {QStringLiteral("TaxControl"), on(w->tax1_tb) && on(w->tax2_tb)},
        {QStringLiteral("TaxControl (any)"), on(w->tax1_tb) || on(w->tax2_tb)},
        {QStringLiteral("PriceOveride"), on(w->PriceEdit)},
        {QStringLiteral("PriceOveride (line total)"), on(w->TotalEdit)},
        {QStringLiteral("AllowUnValidated"), w->allowUnValidated},
        {QStringLiteral("ViewActions"), w->ViewReportsGroupActionsAction->isEnabled()},
        {QStringLiteral("CashOnlyLock"), w->cashOnlyLock},
        {QStringLiteral("CashDate"), w->fileAdminGroupCash_DateAction->isEnabled()},
        {QStringLiteral("ModifyClient"), w->TabWidget2->isTabEnabled(3)},
        {QStringLiteral("ViewDocuments"), w->TabWidget2->isTabEnabled(2)},
        {QStringLiteral("StockPriceAdjust"), w->stockPriceAdjust},
        {QStringLiteral("StockPriceView"), w->stockPriceView},
        {QStringLiteral("StickyCash"), w->stickyCash},
        {QStringLiteral("VoidReceipt"), on(w->pushButton28)},
        {QStringLiteral("VoidInvoice"), on(w->pushButton29)},
    };
}

// Sets every right of `name` to `value`, then the rights in `granted` to "Y".
bool setRights(const QSqlDatabase& db, const QString& name, const QString& value, const QStringList& granted = {})
{
    QStringList sets;
    for (const QString& column : kRights)
        sets << column + QStringLiteral("=:") + column;
    Sql::Bindings values;
    for (const QString& column : kRights)
        values << qMakePair(column, QVariant(granted.contains(column) ? QStringLiteral("Y") : value));
    values << qMakePair(QStringLiteral("name"), QVariant(name));
    return TestSql::exec(
        db, QStringLiteral("UPDATE Personel SET ") + sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE Name=:name"),
        values);
}

bool addPerson(const QSqlDatabase& db, const QString& name, const QString& code)
{
    return TestSql::exec(db, QStringLiteral("INSERT INTO Personel (Name, SP, Code, CashAcc) VALUES (:n, :sp, :c, 1)"),
                         {{QStringLiteral("n"), name},
                          {QStringLiteral("sp"), name.left(2).toUpper()},
                          {QStringLiteral("c"), LoginCode::hash(code)}});
}

QString styleName()
{
    return QApplication::style()->name().toLower();
}

QVariant stored(const QString& key)
{
    return settings->value(key);
}

// Holds a lock that keeps the till from reading Login, and lets it go.
bool lockLogin(Backend backend, const QSqlDatabase& other)
{
    switch (backend) {
    case Backend::MariaDb:
        return TestSql::ddl(other, QStringLiteral("LOCK TABLES Login WRITE"));
    case Backend::PostgreSql:
        return TestSql::ddl(other, QStringLiteral("BEGIN")) &&
               TestSql::ddl(other, QStringLiteral("LOCK TABLE Login IN ACCESS EXCLUSIVE MODE"));
    case Backend::Sqlite:
        return TestSql::ddl(other, QStringLiteral("BEGIN EXCLUSIVE"));
    }
    return false;
}

bool unlockLogin(Backend backend, const QSqlDatabase& other)
{
    return TestSql::ddl(other, backend == Backend::MariaDb ? QStringLiteral("UNLOCK TABLES") : QStringLiteral("COMMIT"));
}

} // namespace

// Logout and the login loop, quitting, the rights applied by the rights timer, and each user's
// layout, style and language.
class TestSalesLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void loginLoop_data() { TestDatabase::addBackendRows(); }
    void loginLoop();
    void logoutEndsTheSession_data() { TestDatabase::addBackendRows(); }
    void logoutEndsTheSession();
    void quit_data();
    void quit();
    void rightsFollowPersonel_data() { TestDatabase::addBackendRows(); }
    void rightsFollowPersonel();
    void nobodysNameCannotLogIn_data() { TestDatabase::addBackendRows(); }
    void nobodysNameCannotLogIn();
    void rightCodeNotLoggedInIsNoBadLogin_data() { TestDatabase::addBackendRows(); }
    void rightCodeNotLoggedInIsNoBadLogin();
    void sessionTakenAway_data();
    void sessionTakenAway();
    void outageKeepsTheTillRunning_data();
    void outageKeepsTheTillRunning();
    void timerTick();
    void taxBoxesBankNotesAndQtyCheck();
    void layoutStoredPerUser();
    void layoutRestored();
    void style_data();
    void style();
    void language_data();
    void language();
    void languageFileAtLogin_data();
    void languageFileAtLogin();

private:
    // The business services over the open database, then the window (its timer stopped, so that
    // the test drives the ticks).
    bool build();
    // Runs logout() with the keypad answering `code`.
    void logIn(const QString& code);

    LoginWindow* m_window = nullptr;
    QLocale m_locale;
    QString m_style;
    QDateTime m_now;
    QList<int> m_exits;
};

void TestSalesLogin::initTestCase()
{
    nls = new QTranslator(this);
    QApplication::installTranslator(nls);
    defStyle = QStringLiteral("Polymer");
    m_style = QApplication::style()->name();
}

bool TestSalesLogin::build()
{
    utils = new Utility;
    utils->initClass(false);
    m_window = new LoginWindow(nullptr, "sales");
    m_window->permissionTimer->stop();
    return true;
}

void TestSalesLogin::logIn(const QString& code)
{
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(code));
    m_window->logout();
}

void TestSalesLogin::init()
{
    m_locale = QLocale();
    settings = Settings::open();
    settings->clear();
    m_now = QDateTime(QDate(2026, 3, 14), QTime(9, 5, 0));
    Platform::setClock([this] { return m_now; });
    Platform::setHostNameLookup([] { return kHere; });
    m_exits.clear();
    Platform::setExitHandler([this](int code) { m_exits << code; });
}

void TestSalesLogin::cleanup()
{
    delete m_window;
    m_window = nullptr;
    delete utils;
    utils = nullptr;
    Platform::setClock({});
    Platform::setHostNameLookup({});
    Platform::setExitHandler({});
    (void)nls->load(QString());
    QApplication::setStyle(m_style);
    QLocale::setDefault(m_locale);
    Teardown::closeSettings();
    QVERIFY(Teardown::noWaitCursorLeft());
}

// From the logged-out state: three bad entries change only the caption, the fourth logs in, and the
// window is made ready for the new user at once (layout, rights, header unblocked, till cleared,
// department page shown). Nobody was logged in before, so nothing is logged out.
void TestSalesLogin::loginLoop()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(addPerson(t.db(), QStringLiteral("Sam"), QStringLiteral("1234")));
    QVERIFY(setRights(t.db(), QStringLiteral("Sam"), QStringLiteral("Y"), {}));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Personel SET VoidReceipt='N' WHERE Name='Sam'")));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE SysInfo SET ALINE1='Corner Shop'")));
    settings->setValue(QStringLiteral("/Global/LogActions"), true);
    settings->setValue(QStringLiteral("/Personal/left/Sam"), 40);
    settings->setValue(QStringLiteral("/Personal/top/Sam"), 50);
    settings->setValue(QStringLiteral("/Personal/width/Sam"), 1400);
    settings->setValue(QStringLiteral("/Personal/height/Sam"), 1000);
    settings->setValue(QStringLiteral("/Personal/QtyWidth/Sam"), 60);
    QVERIFY(build());
    Sales* w = m_window;
    QApplication::setStyle(QStringLiteral("Windows"));

    const QDateTime attempts[] = {
        QDateTime(QDate(2026, 3, 14), QTime(9, 6, 1)), QDateTime(QDate(2026, 3, 14), QTime(9, 6, 12)),
        QDateTime(QDate(2026, 3, 14), QTime(9, 6, 23)), QDateTime(QDate(2026, 3, 14), QTime(9, 6, 34))};
    const QString bad = QStringLiteral("Kelvarin - Bad login attempt at ");
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QString())).then([&] {
            QCOMPARE(w->windowTitle(), QStringLiteral("Kelvarin - Waiting for login"));
            QCOMPARE(w->invoicedItemLabel->text(), QStringLiteral("<center>Corner Shop - Till Closed</center>"));
            QVERIFY(w->menuBar()->isHidden());
            QVERIFY(w->GroupBox1->isHidden());
            QVERIFY(!w->logoLabel->isHidden());
            QCOMPARE(utils->user, QStringLiteral("noone"));
            QCOMPARE(styleName(), QStringLiteral("fusion")); // the default style, which Qt 6 lacks
            m_now = attempts[0];
        });
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("9999"))).then([&] {
            QCOMPARE(w->windowTitle(), bad + attempts[0].toString(Qt::TextDate));
            m_now = attempts[1];
        });
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("1' OR '1'='1"))).then([&] {
            m_now = attempts[2];
        });
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("1234"))).then([&] {
            QCOMPARE(w->windowTitle(), bad + attempts[2].toString(Qt::TextDate));
            m_now = attempts[3];
        });
        m_window->logout();
    }

    QCOMPARE(utils->user, QStringLiteral("Sam"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Kelvarin - Sam Logged in at ") + attempts[3].toString(Qt::TextDate));
    QCOMPARE(w->geometry(), QRect(40, 50, 1400, 1000));
    QCOMPARE(w->VendListView->header()->sectionSize(0), 60);
    QCOMPARE(w->VendListView->header()->sectionSize(1), 195);
    QVERIFY(!w->VendListView->header()->signalsBlocked());
    QVERIFY(!w->pushButton28->isEnabled()); // rights applied at the login, not at a later tick
    QVERIFY(w->pushButton29->isEnabled());
    QCOMPARE(m_window->clears, 1);
    QCOMPARE(m_window->touches, QList<int>{1});
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Name, Host FROM Login")), QStringList{QStringLiteral("Sam|till1")});
    const QStringList log = rows(t.db(), QStringLiteral("SELECT Action FROM Actions ORDER BY id"));
    QVERIFY2(!log.contains(QStringLiteral("LOGOUT")), qPrintable(log.join(QLatin1Char(','))));
    QCOMPARE(log.last(), QStringLiteral("LOGIN"));
    QVERIFY(m_exits.isEmpty());
}

// Logging out stores the user's layout (a narrow discount column closed for good), resets the style
// and the language, logs "Logout", removes the Login row and leaves the next user the window.
void TestSalesLogin::logoutEndsTheSession()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(addPerson(t.db(), QStringLiteral("Sam"), QStringLiteral("1234")));
    QVERIFY(addPerson(t.db(), QStringLiteral("Ann"), QStringLiteral("5678")));
    settings->setValue(QStringLiteral("/Global/LogActions"), true);
    settings->setValue(QStringLiteral("/Personal/GUIStyle/Sam"), QStringLiteral("Windows"));
    QVERIFY(build());
    Sales* w = m_window;
    logIn(QStringLiteral("1234"));
    QCOMPARE(styleName(), QStringLiteral("windows"));

    // The header now reports resizes: each one stores the whole layout.
    QHeaderView* header = w->VendListView->header();
    header->resizeSection(2, 5);
    QCOMPARE(stored(QStringLiteral("/Personal/DiscWidth/Sam")).toInt(), 0);
    QCOMPARE(header->sectionSize(2), 0);
    header->resizeSection(0, 9);
    QCOMPARE(stored(QStringLiteral("/Personal/QtyWidth/Sam")).toInt(), 0);
    QCOMPARE(header->sectionSize(0), 9);
    header->resizeSection(1, 222);
    w->setGeometry(15, 25, 1500, 1100);

    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("5678"))).then([&] {
            QCOMPARE(styleName(), QStringLiteral("fusion"));
            QVERIFY(nls->isEmpty());
            QCOMPARE(w->windowTitle(), QStringLiteral("Kelvarin - Waiting for login"));
            QCOMPARE(rows(t.db(), QStringLiteral("SELECT Name FROM Login")), QStringList());
        });
        w->logout();
    }
    QCOMPARE(stored(QStringLiteral("/Personal/DescriptionWidth/Sam")).toInt(), 222);
    QCOMPARE(stored(QStringLiteral("/Personal/left/Sam")).toInt(), 15);
    QCOMPARE(stored(QStringLiteral("/Personal/height/Sam")).toInt(), 1100);
    const QStringList log = rows(t.db(), QStringLiteral("SELECT Action, Status FROM Actions ORDER BY id"));
    QCOMPARE(log.mid(log.size() - 3),
             (QStringList{QStringLiteral("LOGIN|0"), QStringLiteral("LOGOUT|1"), QStringLiteral("LOGIN|0")}));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Name, Host FROM Login")), QStringList{QStringLiteral("Ann|till1")});

    // Ann has a layout of her own (the defaults) and the style stays the default one.
    QCOMPARE(utils->user, QStringLiteral("Ann"));
    QCOMPARE(styleName(), QStringLiteral("fusion"));
    QCOMPARE(header->sectionSize(0), 75);
    QCOMPARE(header->sectionSize(2), 50);
    QCOMPARE(w->geometry(), QRect(30, 46, 800, 600));

    // Sam gets his layout back at his next login.
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("1234")));
        w->logout();
    }
    QCOMPARE(header->sectionSize(0), 0);
    QCOMPARE(header->sectionSize(1), 222);
    QCOMPARE(header->sectionSize(2), 0);
    QCOMPARE(w->geometry(), QRect(15, 25, 1500, 1100));
    QCOMPARE(styleName(), QStringLiteral("windows"));
}

void TestSalesLogin::quit_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("answer");
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "yes").constData()) << b << "&Yes";
        QTest::newRow((n + "no").constData()) << b << "&No";
    }
}

// The quit question: "&No" keeps everything as it was; "&Yes" stores the user's layout and the
// logged-out layout (as it stands) and removes the user's Login row.
void TestSalesLogin::quit()
{
    QFETCH(Backend, backend);
    QFETCH(QString, answer);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(addPerson(t.db(), QStringLiteral("Sam"), QStringLiteral("1234")));
    QVERIFY(build());
    LoginWindow* w = m_window;
    logIn(QStringLiteral("1234"));
    w->VendListView->header()->resizeSection(0, 8);
    w->setGeometry(11, 22, 1300, 990);
    w->VendListView->header()->blockSignals(true); // what follows is stored by the quit alone
    settings->clear();

    QCloseEvent event;
    {
        ScriptedPrompts prompts;
        prompts
            .expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"),
                    QStringLiteral("Have you done your cash up ?\nAre you sure you wish to quit ?"))
            .press(answer);
        w->closeEvent(&event);
        QCOMPARE(prompts.seen().size(), 1);
        QCOMPARE(prompts.seen().first().buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
        QCOMPARE(prompts.seen().first().defaultButton, 1);
    }
    QCOMPARE(utils->user, QStringLiteral("Sam"));
    if (answer == QLatin1String("&No")) {
        QVERIFY(!event.isAccepted());
        QCOMPARE(settings->allKeys(), QStringList());
        QCOMPARE(rows(t.db(), QStringLiteral("SELECT Name FROM Login")), QStringList{QStringLiteral("Sam")});
        QCOMPARE(w->VendListView->header()->sectionSize(0), 8);
        return;
    }
    QVERIFY(event.isAccepted());
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Name FROM Login")), QStringList());
    for (const QString& name : {QStringLiteral("Sam"), QStringLiteral("noone")}) {
        QCOMPARE(stored(QStringLiteral("/Personal/left/") + name).toInt(), 11);
        QCOMPARE(stored(QStringLiteral("/Personal/top/") + name).toInt(), 22);
        QCOMPARE(stored(QStringLiteral("/Personal/width/") + name).toInt(), 1300);
        QCOMPARE(stored(QStringLiteral("/Personal/height/") + name).toInt(), 990);
        QCOMPARE(stored(QStringLiteral("/Personal/DescriptionWidth/") + name).toInt(), 195);
        const QList<int> panes = w->splitter1->sizes();
        QCOMPARE(stored(QStringLiteral("/Personal/split/") + name + QStringLiteral("0")).toInt(), panes.at(0));
        QCOMPARE(stored(QStringLiteral("/Personal/split/") + name + QStringLiteral("1")).toInt(), panes.at(1));
    }
    QCOMPARE(stored(QStringLiteral("/Personal/QtyWidth/Sam")).toInt(), 0);   // narrow: stored closed
    QCOMPARE(stored(QStringLiteral("/Personal/QtyWidth/noone")).toInt(), 8); // as it stands
}

// Each rights column alone, then none and all: a right reaches exactly its action, group, fields,
// tab page or switch, and only an exact "Y" grants it. Actions outside the rights stay as they are.
void TestSalesLogin::rightsFollowPersonel()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(addPerson(t.db(), QStringLiteral("Sam"), QStringLiteral("1234")));
    QVERIFY(build());
    LoginWindow* w = m_window;
    logIn(QStringLiteral("1234"));

    auto check = [&](const QString& value, const QStringList& granted, const QString& label) {
        if (!setRights(t.db(), QStringLiteral("Sam"), value, granted))
            return false;
        w->updateGuiControls(true);
        const QMap<QString, bool> targets = rightTargets(w);
        for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
            const QString column = it.key().section(QLatin1Char(' '), 0, 0);
            const bool expected = granted.contains(column);
            if (it.value() != expected) {
                qWarning("%s: %s is %s", qPrintable(label), qPrintable(it.key()), it.value() ? "on" : "off");
                return false;
            }
        }
        return true;
    };
    for (const QString& column : kRights)
        QVERIFY2(check(QStringLiteral("N"), {column}, column), qPrintable(column));
    QVERIFY(check(QStringLiteral("y"), {}, QStringLiteral("lower-case y")));
    QVERIFY(check(QString(), {}, QStringLiteral("empty")));
    QVERIFY(check(QStringLiteral("Y"), kRights, QStringLiteral("all")));
    QVERIFY(check(QStringLiteral("N"), {}, QStringLiteral("none")));
    QVERIFY(w->fileLogoutAction->isEnabled());
    QVERIFY(!w->editPreferencesAction->isEnabled());

    // Rights stay as the last user left them while nobody is logged in; the administrator always
    // reaches the preferences, whatever the column says.
    QVERIFY(setRights(t.db(), QStringLiteral("Admin"), QStringLiteral("N")));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("kqz"))).then([&] {
            QVERIFY(setRights(t.db(), QStringLiteral("Sam"), QStringLiteral("Y")));
            w->updateGuiControls(true);
            QVERIFY(!w->pushButton28->isEnabled());
        });
        w->logout();
    }
    QVERIFY(w->editPreferencesAction->isEnabled());
    QVERIFY(!w->fileBackupAction->isEnabled());
    QVERIFY(!w->menuBar()->isHidden());
    QVERIFY(w->GroupBox1->isHidden());
    QVERIFY(m_exits.isEmpty());
}

// A user named as the window names nobody logged in ("noone"; an older database may hold one), after
// a manager: refused with a box and a log line, with no session row and none of the manager's rights
// in use meanwhile; the keypad asks again and the next cashier works with her own rights.
void TestSalesLogin::nobodysNameCannotLogIn()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(addPerson(t.db(), QStringLiteral("Mo"), QStringLiteral("1111")));
    QVERIFY(setRights(t.db(), QStringLiteral("Mo"), QStringLiteral("Y")));
    QVERIFY(addPerson(t.db(), QStringLiteral("noone"), QStringLiteral("2222")));
    QVERIFY(setRights(t.db(), QStringLiteral("noone"), QStringLiteral("N")));
    QVERIFY(addPerson(t.db(), QStringLiteral("Sam"), QStringLiteral("1234")));
    QVERIFY(setRights(t.db(), QStringLiteral("Sam"), QStringLiteral("N"), {QStringLiteral("VoidReceipt")}));
    settings->setValue(QStringLiteral("/Global/LogActions"), true);
    QVERIFY(build());
    LoginWindow* w = m_window;
    logIn(QStringLiteral("1111"));
    QVERIFY(w->fileBackupAction->isEnabled());
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("2222")));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin Error")).textContains(QStringLiteral("noone"));
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("1234"))).then([&] {
            QCOMPARE(utils->user, QStringLiteral("noone"));
            QCOMPARE(rows(t.db(), QStringLiteral("SELECT Name FROM Login")), QStringList());
            w->updateGuiControls(true);
            QCOMPARE(rows(t.db(), QStringLiteral("SELECT Name FROM Login")), QStringList());
        });
        w->logout();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(utils->user, QStringLiteral("Sam"));
    QVERIFY(!w->fileBackupAction->isEnabled());
    QVERIFY(on(w->pushButton28));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Name, Host FROM Login")), QStringList{QStringLiteral("Sam|till1")});
    QVERIFY(rows(t.db(), QStringLiteral("SELECT Info FROM Actions WHERE Status='2'"))
                .contains(QStringLiteral("RESERVED NAME NOONE")));
    QVERIFY(m_exits.isEmpty());
}

// A right code that does not log in, because the person runs at another station or because the
// database refuses the session row (a file or server gone read-only), is no bad login: the box says in
// words what failed, without the statement, and the caption stays "Waiting for login". Once the
// database takes writes again the same code logs in.
void TestSalesLogin::rightCodeNotLoggedInIsNoBadLogin()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(addPerson(t.db(), QStringLiteral("Sam"), QStringLiteral("1234")));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Login (Name, Host) VALUES ('Sam', 'till2')")));
    QVERIFY(build());
    LoginWindow* w = m_window;
    // The window's own session refuses writes, as a read-only database does.
    const QString readOnly[] = {QStringLiteral("PRAGMA query_only = ON"),
                                QStringLiteral("SET SESSION TRANSACTION READ ONLY"),
                                QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")};
    const QString readWrite[] = {QStringLiteral("PRAGMA query_only = OFF"),
                                 QStringLiteral("SET SESSION TRANSACTION READ WRITE"),
                                 QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE")};
    const int b = int(backend);
    const QString waiting = QStringLiteral("Kelvarin - Waiting for login");
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("1234")));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin Error"),
                       QStringLiteral("Sam currently running on to till2"));
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("1234"))).then([&] {
            QCOMPARE(w->windowTitle(), waiting);
            QVERIFY(TestSql::exec(t.db(), QStringLiteral("DELETE FROM Login")));
            QVERIFY(TestSql::ddl(t.db(), readOnly[b]));
        });
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin Error"))
            .textContains(QStringLiteral("The login of Sam could not be recorded in the database, so Sam is not "
                                         "logged in.\n"));
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("1234"))).then([&] {
            QCOMPARE(w->windowTitle(), waiting);
            QCOMPARE(utils->user, QStringLiteral("noone"));
            QVERIFY(TestSql::ddl(t.db(), readWrite[b]));
        });
        w->logout();
        QCOMPARE(prompts.pending(), 0);
        const QString refused = prompts.seen().at(3).text;
        QVERIFY2(!refused.contains(QStringLiteral("INSERT INTO")) && !refused.contains(QStringLiteral(":name")),
                 qPrintable(refused));
        QVERIFY2(refused.count(QLatin1Char('\n')) >= 1 && !refused.section(QLatin1Char('\n'), 1).trimmed().isEmpty(),
                 qPrintable(refused)); // the database's own reason follows the words
    }
    QCOMPARE(utils->user, QStringLiteral("Sam"));
    QVERIFY(w->windowTitle().startsWith(QStringLiteral("Kelvarin - Sam Logged in at ")));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Name, Host FROM Login")), QStringList{QStringLiteral("Sam|till1")});
    QVERIFY(m_exits.isEmpty());
}

void TestSalesLogin::sessionTakenAway_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("exitAtTick"); // 0: never
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "cashier's Login row deleted").constData()) << b << "1234"
                                                                       << "DELETE FROM Login WHERE Name='Sam'" << 1;
        QTest::newRow((n + "cashier's Login row on another host").constData())
            << b << "1234"
            << "UPDATE Login SET Host='till2' WHERE Name='Sam'" << 1;
        QTest::newRow((n + "another cashier's row deleted").constData()) << b << "1234"
                                                                         << "DELETE FROM Login WHERE Name='Ann'" << 0;
        QTest::newRow((n + "cashier's Personel row deleted").constData())
            << b << "1234"
            << "DELETE FROM Personel WHERE Name='Sam'" << 5;
        QTest::newRow((n + "Admin has no Login row").constData()) << b << "kqz"
                                                                  << "DELETE FROM Login" << 0;
        QTest::newRow((n + "Admin's Personel row deleted").constData())
            << b << "kqz"
            << "DELETE FROM Personel WHERE Name='Admin'" << 5;
    }
}

// A session removed or taken over at another station ends the program at the next tick, with
// status 0; a missing Personel row ends it at the next rights pass. The administrator has no
// Login row to lose.
void TestSalesLogin::sessionTakenAway()
{
    QFETCH(Backend, backend);
    QFETCH(QString, code);
    QFETCH(QString, change);
    QFETCH(int, exitAtTick);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(addPerson(t.db(), QStringLiteral("Sam"), QStringLiteral("1234")));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Login (Name, Host) VALUES ('Ann', 'till2')")));
    QVERIFY(build());
    logIn(code);
    QVERIFY(TestSql::exec(t.db(), change));
    m_window->rightsTicks = 5;
    for (int tick = 1; tick <= 6; ++tick) {
        m_window->checkGuiPerms();
        if (tick < exitAtTick || exitAtTick == 0)
            QVERIFY2(m_exits.isEmpty(), qPrintable(QStringLiteral("tick %1").arg(tick)));
        if (tick == exitAtTick) {
            QCOMPARE(m_exits, QList<int>{0});
            break;
        }
    }
}

void TestSalesLogin::outageKeepsTheTillRunning_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("kill"); // else a lock on Login held by another connection
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "Login locked, cashier").constData()) << b << "Sam" << "1234" << false;
        if (b == Backend::Sqlite)
            continue;
        QTest::newRow((n + "session killed, cashier").constData()) << b << "Sam" << "1234" << true;
        // Admin has no Login row: the rights read is the one that fails.
        QTest::newRow((n + "session killed, Admin").constData()) << b << "Admin" << "kqz" << true;
    }
}

// The rights timer when the database fails it: a lost session or a held lock keeps the program
// running, says so in the status bar and recovers once the database answers; only a read that
// succeeded and shows the Login row gone ends the program.
void TestSalesLogin::outageKeepsTheTillRunning()
{
    QFETCH(Backend, backend);
    QFETCH(QString, user);
    QFETCH(QString, code);
    QFETCH(bool, kill);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(addPerson(t.db(), QStringLiteral("Sam"), QStringLiteral("1234")));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Personel SET VoidInvoice='N'")));
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("other"), &error), qPrintable(error));
    const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("other"));

    QVERIFY(build());
    logIn(code);
    QCOMPARE(utils->user, user);
    QStatusBar* status = m_window->statusBar();
    const QString unreachable = QStringLiteral("The database cannot be reached, trying again ...");

    // A rights pass is due at the disruption's tick, so that every read of the timer meets it.
    m_window->rightsTicks = 1;
    if (kill)
        QVERIFY(TestSql::endSession(t.db(), other));
    else
        QVERIFY(lockLogin(backend, other));

    // SQLite runs in WAL mode: another station's write lock does not stop a read, so the timer reads
    // on through it and sees no outage.
    const QString expected = !kill && backend == Backend::Sqlite ? QString() : unreachable;
    // The other connection holds its lock until the test lets it go: that the tick comes back at all
    // is its short lock time-out firing.
    m_window->checkGuiPerms();
    QVERIFY(m_exits.isEmpty());
    QCOMPARE(status->currentMessage(), expected);

    if (!kill) {
        // Still held: the next tick fails the same way.
        m_window->checkGuiPerms();
        QVERIFY(m_exits.isEmpty());
        QCOMPARE(status->currentMessage(), expected);
        QVERIFY(unlockLogin(backend, other));
    }

    // The database answers again: the next tick reads, applies the rights that were due and clears
    // the message; the till's connection works.
    m_window->checkGuiPerms();
    QVERIFY(m_exits.isEmpty());
    QCOMPARE(status->currentMessage(), QString());
    QVERIFY(!m_window->databaseLost);
    QCOMPARE(TestSql::rows(utils->db(), QStringLiteral("SELECT Name FROM Personel WHERE Name='Sam'")),
             QStringList{QStringLiteral("Sam")});

    // The rights read after the outage are the database's, and the pass runs every fifth tick again.
    QVERIFY(TestSql::exec(other, QStringLiteral("UPDATE Personel SET VoidInvoice='Y' WHERE Name=:n"),
                          {{QStringLiteral("n"), user}}));
    for (int tick = 0; tick < 5; ++tick)
        m_window->checkGuiPerms();
    QVERIFY(m_window->pushButton29->isEnabled());

    // A read that succeeds and finds the Login row gone still ends the program.
    QVERIFY(TestSql::exec(other, QStringLiteral("DELETE FROM Login")));
    if (user == QLatin1String("Admin"))
        QVERIFY(TestSql::exec(other, QStringLiteral("DELETE FROM Personel WHERE Name='Admin'")));
    for (int tick = 0; tick < 5 && m_exits.isEmpty(); ++tick)
        m_window->checkGuiPerms();
    QCOMPARE(m_exits, QList<int>{0});
}

// One tick: the frame follows the touch setting, the clock moves at whole minutes only, full
// screen follows its setting, and the rights are read on every fifth tick.
void TestSalesLogin::timerTick()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(addPerson(t.db(), QStringLiteral("Sam"), QStringLiteral("1234")));
    QVERIFY(build());
    Sales* w = m_window;
    logIn(QStringLiteral("1234"));

    settings->setValue(QStringLiteral("/Personal/VendPage/Sam"), false);
    w->checkGuiPerms();
    QVERIFY(!w->menuBar()->isHidden());
    QVERIFY(!w->GroupBox1->isHidden());
    QVERIFY(w->logoLabel->isHidden());
    settings->setValue(QStringLiteral("/Personal/VendPage/Sam"), true);
    w->checkGuiPerms();
    QVERIFY(w->menuBar()->isHidden());
    QVERIFY(w->GroupBox1->isHidden());
    QVERIFY(!w->logoLabel->isHidden());

    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto shows = [w](const QString& text) {
        QLCDNumber reference;
        reference.setDigitCount(17);
        reference.setSegmentStyle(QLCDNumber::Flat);
        reference.setFrameShape(QFrame::NoFrame);
        reference.setPalette(w->clockDisplay->palette());
        reference.setAutoFillBackground(true);
        reference.resize(w->clockDisplay->size());
        reference.display(text);
        return reference.grab().toImage() == w->clockDisplay->grab().toImage();
    };
    QVERIFY(shows(QStringLiteral("2026-03-14  09:05")));
    m_now = QDateTime(QDate(2026, 3, 14), QTime(9, 7, 30));
    w->checkGuiPerms();
    QVERIFY(shows(QStringLiteral("2026-03-14  09:05")));
    m_now = QDateTime(QDate(2026, 3, 14), QTime(9, 8, 0));
    w->checkGuiPerms();
    QVERIFY(shows(QStringLiteral("2026-03-14  09:08")));

    settings->setValue(QStringLiteral("/Global/FullScreen"), true);
    w->checkGuiPerms();
    QVERIFY(w->isFullScreen());
    settings->setValue(QStringLiteral("/Global/FullScreen"), false);
    w->checkGuiPerms();
    QVERIFY(!w->isFullScreen());

    QVERIFY(w->pushButton29->isEnabled());
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Personel SET VoidInvoice='N' WHERE Name='Sam'")));
    w->rightsTicks = 5;
    for (int tick = 1; tick < 5; ++tick) {
        w->checkGuiPerms();
        QVERIFY2(w->pushButton29->isEnabled(), qPrintable(QStringLiteral("tick %1").arg(tick)));
    }
    w->checkGuiPerms();
    QVERIFY(!w->pushButton29->isEnabled());
    // A forced pass applies at once.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Personel SET VoidInvoice='Y' WHERE Name='Sam'")));
    w->updateGuiControls(true);
    QVERIFY(w->pushButton29->isEnabled());
    QVERIFY(m_exits.isEmpty());
}

// The rights pass also hides a tax box whose tax has no name (for good), shows the bank-note buttons
// that have a picture at exactly its size, and takes the quantity-check switch from the settings.
void TestSalesLogin::taxBoxesBankNotesAndQtyCheck()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(addPerson(t.db(), QStringLiteral("Sam"), QStringLiteral("1234")));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE SysInfo SET Tax1Name='VAT', Tax2Name=''")));
    QTemporaryDir pictures;
    const QString note = pictures.filePath(QStringLiteral("note.png"));
    QImage picture(80, 40, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(note));
    settings->setValue(QStringLiteral("/Global/BankNote3Logo"), note);
    settings->setValue(QStringLiteral("/Global/BankNote5Logo"), pictures.filePath(QStringLiteral("missing.png")));
    settings->setValue(QStringLiteral("/Global/QtyCheck"), false);
    QVERIFY(build());
    Sales* w = m_window;
    QVERIFY(w->qtyCheck);
    logIn(QStringLiteral("1234"));

    QVERIFY(!w->tax1_tb->isHidden());
    QVERIFY(w->tax2_tb->isHidden());
    QVERIFY(!w->qtyCheck);
    QVERIFY(!w->bankNoteButton3->isHidden());
    QCOMPARE(w->bankNoteButton3->minimumSize(), QSize(80, 40));
    QCOMPARE(w->bankNoteButton3->maximumSize(), QSize(80, 40));
    QCOMPARE(w->bankNoteButton3->iconSize(), QSize(80, 40));
    QVERIFY(!w->bankNoteButton3->icon().isNull());
    QVERIFY(!w->bankNoteButton5->isHidden()); // a picture that cannot be read: an empty button
    QCOMPARE(w->bankNoteButton5->maximumSize(), QSize(0, 0));
    for (QPushButton* b : {w->bankNoteButton1, w->bankNoteButton2, w->bankNoteButton4, w->bankNoteButton6})
        QVERIFY2(b->isHidden(), qPrintable(b->objectName()));

    // A name given later does not bring the box back; a failing tax query hides nothing (a box once
    // hidden never comes back) and counts as a database that cannot be reached.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE SysInfo SET Tax2Name='Levy'")));
    settings->setValue(QStringLiteral("/Global/BankNote3Logo"), QString());
    w->updateGuiControls(true);
    QVERIFY(w->tax2_tb->isHidden());
    QVERIFY(w->bankNoteButton3->isHidden());
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("DROP TABLE SysInfo")));
    w->updateGuiControls(true);
    QVERIFY(!w->tax1_tb->isHidden());
    QVERIFY(w->databaseLost);
    QVERIFY(m_exits.isEmpty());
}

// doSizeChanges writes the user's geometry, column widths (narrow ones as 0, the discount column
// closed on screen too) and pane sizes under the user's name.
void TestSalesLogin::layoutStoredPerUser()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build());
    Sales* w = m_window;
    utils->user = QStringLiteral("Sam");
    QHeaderView* header = w->VendListView->header();
    w->setGeometry(5, 6, 1200, 900);
    header->resizeSection(0, 9);
    header->resizeSection(1, 10);
    header->resizeSection(2, 9);
    header->resizeSection(3, 70);
    w->doSizeChanges(0, 0, 0);

    QCOMPARE(stored(QStringLiteral("/Personal/left/Sam")).toInt(), 5);
    QCOMPARE(stored(QStringLiteral("/Personal/top/Sam")).toInt(), 6);
    QCOMPARE(stored(QStringLiteral("/Personal/width/Sam")).toInt(), 1200);
    QCOMPARE(stored(QStringLiteral("/Personal/height/Sam")).toInt(), 900);
    QCOMPARE(stored(QStringLiteral("/Personal/QtyWidth/Sam")).toInt(), 0);
    QCOMPARE(stored(QStringLiteral("/Personal/DescriptionWidth/Sam")).toInt(), 10);
    QCOMPARE(stored(QStringLiteral("/Personal/DiscWidth/Sam")).toInt(), 0);
    QCOMPARE(stored(QStringLiteral("/Personal/AmountWidth/Sam")).toInt(), 70);
    QCOMPARE(header->sectionSize(0), 9);
    QCOMPARE(header->sectionSize(2), 0);
    const QList<int> panes = w->splitter1->sizes();
    QCOMPARE(panes.size(), 2);
    QCOMPARE(stored(QStringLiteral("/Personal/split/Sam0")).toInt(), panes.at(0));
    QCOMPARE(stored(QStringLiteral("/Personal/split/Sam1")).toInt(), panes.at(1));
    QVERIFY(!stored(QStringLiteral("/Personal/split/Sam2")).isValid());
    QVERIFY(!stored(QStringLiteral("/Personal/width/noone")).isValid());
}

// applySizes gives the user's stored layout back, defaults for what is not stored, and pane sizes
// up to the first missing index only.
void TestSalesLogin::layoutRestored()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build());
    LoginWindow* w = m_window;
    QHeaderView* header = w->VendListView->header();
    // Nothing stored: the defaults, and the form's pane sizes.
    QCOMPARE(w->geometry(), QRect(30, 46, 800, 600));
    QCOMPARE(header->sectionSize(0), 75);
    QCOMPARE(header->sectionSize(1), 195);
    QCOMPARE(header->sectionSize(2), 50);
    QCOMPARE(header->sectionSize(3), 50);
    QVERIFY(header->signalsBlocked());
    w->splitter1->setSizes({500, 300});
    const QList<int> formPanes = w->splitter1->sizes();
    w->applySizes();
    QCOMPARE(w->splitter1->sizes(), formPanes);

    utils->user = QStringLiteral("Sam");
    settings->setValue(QStringLiteral("/Personal/left/Sam"), 70);
    settings->setValue(QStringLiteral("/Personal/width/Sam"), 1111);
    settings->setValue(QStringLiteral("/Personal/QtyWidth/Sam"), 0);
    settings->setValue(QStringLiteral("/Personal/AmountWidth/Sam"), 88);
    header->blockSignals(false);
    w->applySizes();
    QVERIFY(header->signalsBlocked());
    QCOMPARE(w->geometry(), QRect(70, 46, 1111, 600));
    QCOMPARE(header->sectionSize(0), 0);
    QCOMPARE(header->sectionSize(1), 195);
    QCOMPARE(header->sectionSize(3), 88);

    // Pane 0 and 2 stored, 1 missing: only pane 0's size is read.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto panesAfter = [w](const QList<int>& sizes) {
        w->splitter1->setSizes({500, 300});
        w->splitter1->setSizes(sizes);
        return w->splitter1->sizes();
    };
    QVERIFY(panesAfter({300}) != panesAfter({300, 200}));
    settings->setValue(QStringLiteral("/Personal/split/Sam0"), 300);
    settings->setValue(QStringLiteral("/Personal/split/Sam2"), 200);
    const QList<int> onlyFirst = panesAfter({300});
    w->splitter1->setSizes({500, 300});
    w->applySizes();
    QCOMPARE(w->splitter1->sizes(), onlyFirst);
    settings->setValue(QStringLiteral("/Personal/split/Sam1"), 100);
    const QList<int> both = panesAfter({300, 100});
    w->splitter1->setSizes({500, 300});
    w->applySizes();
    QCOMPARE(w->splitter1->sizes(), both);
}

void TestSalesLogin::style_data()
{
    QTest::addColumn<QString>("stored"); // empty: not stored
    QTest::addColumn<QString>("style");
    QTest::newRow("not stored keeps the style") << ""
                                                << "windows";
    QTest::newRow("Default keeps the style") << "Default"
                                             << "windows";
    QTest::newRow("Fusion") << "Fusion"
                            << "fusion";
    QTest::newRow("Polymer, which Qt 6 lacks") << "Polymer"
                                               << "fusion";
    QTest::newRow("a style nobody has") << "Platinum"
                                        << "fusion";
}

// The user's style is applied by name; a style this toolkit lacks falls back to Fusion.
void TestSalesLogin::style()
{
    QFETCH(QString, stored);
    QFETCH(QString, style);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build());
    QApplication::setStyle(QStringLiteral("Windows"));
    utils->user = QStringLiteral("Sam");
    if (!stored.isEmpty())
        settings->setValue(QStringLiteral("/Personal/GUIStyle/Sam"), stored);
    m_window->applySizes();
    QCOMPARE(styleName(), style);
}

void TestSalesLogin::language_data()
{
    QTest::addColumn<QString>("language"); // "-": not stored
    QTest::addColumn<bool>("semper");
    QTest::addColumn<QString>("eft");
    QTest::addColumn<bool>("localeKept");
    QTest::newRow("empty language, no Semper") << "" << false << "EFT" << true;
    QTest::newRow("empty language, Semper") << "" << true << "On Acc" << true;
    QTest::newRow("default English, no translation file") << "-" << false << "EFT" << false;
    QTest::newRow("French, no translation file") << "French" << true << "On Acc" << false;
}

// The language: an empty name loads nothing and keeps the locale; a missing file leaves the
// translator empty. The line-type captions and the EFT caption are set in every case.
void TestSalesLogin::language()
{
    QFETCH(QString, language);
    QFETCH(bool, semper);
    QFETCH(QString, eft);
    QFETCH(bool, localeKept);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build());
    QTemporaryDir install;
    settings->setValue(QStringLiteral("/Global/InstallDir"), install.path());
    if (language != QLatin1String("-"))
        settings->setValue(QStringLiteral("/Global/i18n"), language);
    settings->setValue(QStringLiteral("/Global/Semper/Enabled"), semper);
    const QLocale german(QLocale::German, QLocale::Germany);
    utils->locale = german;
    m_window->typeTables.insert(QStringLiteral("stale"), QStringLiteral("stale"));
    m_window->EFTAssistPushButton->setText(QStringLiteral("x"));

    m_window->applySizes();
    QCOMPARE(utils->locale == german, localeKept);
    QVERIFY(nls->isEmpty());
    QCOMPARE(m_window->typeTables.size(), 3);
    QCOMPARE(m_window->typeTables.value(QStringLiteral("Inventory")), QStringLiteral("Inventory"));
    QCOMPARE(m_window->typeTables.value(QStringLiteral("Remarks")), QStringLiteral("Remarks"));
    QCOMPARE(m_window->typeTables.value(QStringLiteral("Pvt. Notes")), QStringLiteral("Pvt. Notes"));
    QCOMPARE(m_window->EFTAssistPushButton->text(), eft);
}

void TestSalesLogin::languageFileAtLogin_data()
{
    QTest::addColumn<QStringList>("dependencies");
    QTest::addColumn<QString>("eft");
    QTest::newRow("a language file") << QStringList() << "EFT-af";
    QTest::newRow("a file that names itself") << QStringList{QStringLiteral("af")} << "EFT";
    QTest::newRow("a file that names a longer name of itself") << QStringList{QStringLiteral("af_ZA")} << "EFT";
}

// The language's file is loaded at every login; one whose dependency list leads back to itself is
// refused with a log line, and the user works in English.
void TestSalesLogin::languageFileAtLogin()
{
    QFETCH(QStringList, dependencies);
    QFETCH(QString, eft);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(addPerson(t.db(), QStringLiteral("Sam"), QStringLiteral("1234")));
    QTemporaryDir install;
    QString error;
    QVERIFY2(TestTranslation::make(install.filePath(QStringLiteral("i18n/Kelvarin/af.qm")), QStringLiteral("af"),
                                   {{"Sales", "EFT", "EFT-af"}}, dependencies, &error),
             qPrintable(error));
    settings->setValue(QStringLiteral("/Global/InstallDir"), install.path());
    settings->setValue(QStringLiteral("/Global/i18n"), QStringLiteral("af"));
    QVERIFY(build());
    if (!dependencies.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("af\\.qm depends on itself")));
    logIn(QStringLiteral("1234"));
    QCOMPARE(utils->user, QStringLiteral("Sam"));
    QCOMPARE(m_window->EFTAssistPushButton->text(), eft);
    QCOMPARE(nls->isEmpty(), !dependencies.isEmpty());
}

KELVARIN_TEST_MAIN(TestSalesLogin)
#include "tst_saleslogin.moc"
