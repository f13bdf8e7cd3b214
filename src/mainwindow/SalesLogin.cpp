// The login loop, logout and quit: the till is either in use by one logged-in user or waiting at the
// keypad for the next one.
#include "mainwindow/Sales.h"

#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/SqlDialect.h"
#include "core/Translation.h"
#include "core/Utility.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QSqlQuery>
#include <QTranslator>
#include <QTreeWidget>

// Made by start-up: the installed translator and the station's default style name.
extern QTranslator* nls;
extern QString defStyle;

namespace {

const QString kNoone = QStringLiteral("noone");

// Removes the user's session row. A failure is shown and the caller goes on: the row then stays, and
// the next login of that user here is offered the recovery of a left-over session.
void deleteLoginRow(const QString& name)
{
    QSqlQuery q(utils->db());
    if (!Sql::exec(q, QStringLiteral("DELETE FROM Login WHERE Name=:name"), {{QStringLiteral("name"), name}}))
        utils->showDBError(q);
}

} // namespace

void Sales::logout()
{
    const bool loggedIn = utils->user != kNoone;
    if (loggedIn)
        doSizeChanges(0, 0, 0);
    setStyleByName(defStyle);
    if (loggedIn) {
        if (nls)
            Translation::clear(*nls);
        utils->logAction(tr("Logout"), QString(), QString(), '1');
        deleteLoginRow(utils->user);
    }

    setWindowTitle(QStringLiteral("Kelvarin - Waiting for login"));
    invoicedItemLabel->setText(QStringLiteral("<center>") + utils->aline1 + QStringLiteral(" - ") + tr("Till Closed") +
                               QStringLiteral("</center>"));
    GroupBox1->hide();
    menuBar()->hide();
    logoLabel->show();

    // Only a wrong code is a bad login: a right one that could not log in has had its box.
    for (Utility::LoginOutcome outcome = utils->login(); outcome != Utility::LoginOutcome::LoggedIn;
         outcome = utils->login()) {
        setWindowTitle(outcome == Utility::LoginOutcome::WrongCode
                           ? tr("Kelvarin - Bad login attempt at ") + Platform::now().toString(Qt::TextDate)
                           : QStringLiteral("Kelvarin - Waiting for login"));
    }
    setWindowTitle(QStringLiteral("Kelvarin - ") + utils->user + tr(" Logged in at ") +
                   Platform::now().toString(Qt::TextDate));

    applySizes();
    updateGuiControls(true);
    VendListView->header()->blockSignals(false);

    clear();
    QApplication::processEvents();
    touchButton(1);
}

void Sales::closeEvent(QCloseEvent* event)
{
    const int answer = Prompt::question(this, QStringLiteral("Kelvarin"),
                                        tr("Have you done your cash up ?\nAre you sure you wish to quit ?"),
                                        {tr("&Yes"), tr("&No")}, 1, 1);
    if (answer != 0) {
        event->ignore();
        return;
    }
    doSizeChanges(0, 0, 0);
    storeLayout(kNoone, false);
    deleteLoginRow(utils->user);
    utils->poleDisplay(tr("Till Closed"), QStringLiteral("Kelvarin ") + QStringLiteral("1.6"));
    event->accept();
}
