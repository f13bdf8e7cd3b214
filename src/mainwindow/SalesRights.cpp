// The rights timer: keeps the frame in step with the user, the status-bar clock, the check that this
// station still holds the user's Login row, and the user's Personel rights applied to the window.
#include "mainwindow/Sales.h"

#include "core/FileDialogs.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/DbConnection.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>

#include <functional>
#include <utility>
#include <vector>

namespace {

const QString kNoone = QStringLiteral("noone");
const QString kAdmin = QStringLiteral("Admin");

// How long a read of the timer may wait for a lock before it counts as failed and is tried again at a
// later tick: the window handles no events meanwhile.
constexpr int kTimerWaitMs = 250;

enum class Session { Held, Gone, Unreachable };

// Whether this station still holds the user's session: the user's Login row names this host. Only a
// read that succeeded can tell that the row is gone.
Session loginRow(const QString& name)
{
    const QSqlDatabase db = utils->db();
    QSqlQuery q(db);
    if (!Sql::execBriefly(db, q, QStringLiteral("SELECT Host FROM Login WHERE Name=:name"),
                          {{QStringLiteral("name"), name}}, kTimerWaitMs))
        return Session::Unreachable;
    if (!q.next() || q.value(0).toString() != utils->host)
        return Session::Gone;
    return Session::Held;
}

// The connection answers, or has been opened again.
bool reachDatabase()
{
    QSqlDatabase db = utils->db();
    return DbConnection::answers(db) || DbConnection::reopen(db, nullptr);
}

} // namespace

void Sales::checkGuiPerms()
{
    updateGuiControls(false);
}

void Sales::updateGuiControls()
{
    updateGuiControls(false);
}

void Sales::updateGuiControls(bool force)
{
    const QString user = utils->user;
    showUser();
    statusBar()->setFont(QFont(QStringLiteral("Arial"), 20));

    // Work in progress holds a transaction open on the connection (behind a question box, say): the
    // database is left alone until a later tick.
    const bool mayRead = !SqlTransaction::isOpen(utils->db());
    bool reached = mayRead && (!databaseLost || reachDatabase());

    // Another station (or the preferences dialog) took this user's session away. A read that failed
    // says nothing about the row: the session is checked again at the next tick.
    if (reached && user != kAdmin && user != kNoone) {
        switch (loginRow(user)) {
        case Session::Gone:
            if (receiptUnderWay)
                break; // ended at a tick after the receipt
            Platform::exit(0);
            return;
        case Session::Unreachable:
            reached = false;
            break;
        case Session::Held:
            break;
        }
    }
    if (reached)
        databaseReached();
    else if (mayRead)
        databaseUnreachable();
    // A receipt page whose balance was lost with the connection shows it once the database answers (one
    // the database refused is read again when the page is filled again, not at every tick).
    if (reached && receiptBalanceRead == Utility::BalanceRead::Lost && !receiptUnderWay)
        refreshReceipt();
    // What a lost session kept from being carried out, and what a stopped till left undecided, once the
    // database answers and somebody is there to be asked.
    if (reached && user != kNoone) {
        settleHotelCharges();
        endHotelWaitingTick();
    }

    const bool fullScreen = Settings::flag(QStringLiteral("/Global/FullScreen"));
    if (fullScreen && !isFullScreen())
        showFullScreen();
    else if (!fullScreen && isFullScreen())
        showNormal();

    const QDateTime now = Platform::now();
    if (now.time().second() == 0)
        clockDisplay->display(now.toString(QStringLiteral("yyyy-MM-dd  hh:mm")));

    if (!reached)
        return; // the rights wait for a tick that reaches the database

    --rightsTicks;
    if (!force) {
        if (rightsTicks != 0)
            return;
        rightsTicks = 5;
    } else if (rightsTicks == 0) {
        rightsTicks = 5;
    }

    // While nobody is logged in the window keeps what the last user left.
    if (user == kNoone)
        return;

    switch (applyRights()) {
    case RightsRead::NoRow:
        if (receiptUnderWay) {
            rightsTicks = 1; // ended at a tick after the receipt
            return;
        }
        Platform::exit(0);
        return;
    case RightsRead::Failed:
        rightsTicks = 1; // again at the next tick
        databaseUnreachable();
        return;
    case RightsRead::Applied:
        break;
    }

    // A tax box hidden for an empty name stays hidden, so a failed read hides nothing.
    const QSqlDatabase db = utils->db();
    QSqlQuery taxes(db);
    if (!Sql::execBriefly(db, taxes, QStringLiteral("SELECT Tax1Name, Tax2Name FROM SysInfo"), {}, kTimerWaitMs)) {
        rightsTicks = 1;
        databaseUnreachable();
        return;
    }
    QString tax1Name;
    QString tax2Name;
    if (taxes.next()) {
        tax1Name = taxes.value(0).toString();
        tax2Name = taxes.value(1).toString();
    }
    if (tax1Name.isEmpty())
        tax1_tb->hide();
    if (tax2Name.isEmpty())
        tax2_tb->hide();

    QPushButton* const bankNotes[] = {bankNoteButton1, bankNoteButton2, bankNoteButton3,
                                      bankNoteButton4, bankNoteButton5, bankNoteButton6};
    for (int n = 1; n <= 6; ++n) {
        QPushButton* button = bankNotes[n - 1];
        const QString logo = Settings::text(QStringLiteral("/Global/BankNote%1Logo").arg(n));
        if (logo.isEmpty()) {
            button->hide();
            continue;
        }
        FileDialogs::showPicture(button, logo);
        button->show();
    }

    // The administrator can always reach the preferences.
    if (user == kAdmin)
        editPreferencesAction->setEnabled(true);

    qtyCheck = Settings::flag(QStringLiteral("/Global/QtyCheck"));
}

QString Sales::unreachableText()
{
    return tr("The database cannot be reached, trying again ...");
}

void Sales::databaseUnreachable()
{
    databaseLost = true;
    statusBar()->showMessage(unreachableText());
}

void Sales::databaseReached()
{
    if (!databaseLost)
        return;
    databaseLost = false;
    if (statusBar()->currentMessage() == unreachableText())
        statusBar()->clearMessage();
}

Sales::RightsRead Sales::applyRights()
{
    using Apply = std::function<void(bool)>;
    auto action = [](QAction* a) -> Apply { return [a](bool on) { a->setEnabled(on); }; };
    auto widget = [](QWidget* w) -> Apply { return [w](bool on) { w->setEnabled(on); }; };
    auto widgets = [](std::vector<QWidget*> ws) -> Apply {
        return [ws](bool on) {
            for (QWidget* w : ws)
                w->setEnabled(on);
        };
    };
    auto page = [this](int index) -> Apply { return [this, index](bool on) { TabWidget2->setTabEnabled(index, on); }; };
    auto flag = [](bool* f) -> Apply { return [f](bool on) { *f = on; }; };

    // Each Personel rights column and what it enables or sets, in the order they are read.
    const std::vector<std::pair<const char*, Apply>> rights = {
        {"MailStatement", action(fileMailStatementsAction)},
        {"EmailRuns", action(fileMailEmailAction)},
        {"Backup", action(fileBackupAction)},
        {"CashUp", action(fileCashUpAction)},
        {"MonthEnd", action(fileMonthEndAction)},
        {"ReceiveStock", action(fileReceiveStockAction)},
        {"PurgeClient", action(editClientPurgeAction)},
        {"MergeClient", action(editClientMergeAction)},
        {"Inventory", action(editInventoryAction)},
        {"Departments", action(editManageGroupDepartmentsAction)},
        {"Suppliers", action(editManageGroupSuppliersAction)},
        {"Stock", action(editManageGroupOrdersAction)},
        {"Reports", [this](bool on) { ViewReportsActionGroup->setEnabled(on); }},
        {"AuditTrail", action(viewAuditAction)},
        {"JornalTrail", action(viewJournalAction)},
        {"ViewStatement", action(viewStatementAction)},
        {"Discount", widgets({LessEdit, SetDiscountAEdit, SetDiscountCEdit})},
        {"Preferences", action(editPreferencesAction)},
        {"TaxControl", widgets({tax1_tb, tax2_tb})},
        // A typed line total sets the price as surely as a typed price does.
        {"PriceOveride", widgets({PriceEdit, TotalEdit})},
        {"AllowUnValidated", flag(&allowUnValidated)},
        {"ViewActions", action(ViewReportsGroupActionsAction)},
        {"CashOnlyLock", flag(&cashOnlyLock)},
        {"Refunds", [](bool) {}},
        {"CashDate", action(fileAdminGroupCash_DateAction)},
        {"ModifyClient", page(3)},
        {"ViewDocuments", page(2)},
        {"StockPriceAdjust", flag(&stockPriceAdjust)},
        {"StockPriceView", flag(&stockPriceView)},
        {"StickyCash", flag(&stickyCash)},
        {"VoidReceipt", widget(pushButton28)},
        {"VoidInvoice", widget(pushButton29)},
    };

    QStringList columns;
    for (const auto& right : rights)
        columns << QLatin1String(right.first);
    const QSqlDatabase db = utils->db();
    QSqlQuery q(db);
    if (!Sql::execBriefly(db, q,
                          QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) +
                              QStringLiteral(" FROM Personel WHERE Name=:name"),
                          {{QStringLiteral("name"), utils->user}}, kTimerWaitMs))
        return RightsRead::Failed;
    if (!q.next())
        return RightsRead::NoRow;
    // Granted only by exactly "Y".
    for (int i = 0; i < int(rights.size()); ++i)
        rights[i].second(q.value(i).toString() == QLatin1String("Y"));
    return RightsRead::Applied;
}

void Sales::showUser()
{
    const QString& user = utils->user;
    if (user == kAdmin) {
        menuBar()->show();
        GroupBox1->hide();
        logoLabel->show();
    } else if (Settings::flag(QStringLiteral("/Personal/VendPage/") + user)) {
        GroupBox1->hide();
        menuBar()->hide();
        logoLabel->show();
    } else {
        GroupBox1->show();
        menuBar()->show();
        logoLabel->hide();
    }
}
