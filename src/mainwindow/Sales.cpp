#include "mainwindow/Sales.h"

#include "core/SqlDialect.h"
#include "core/Utility.h"

#include <QStatusBar>

Sales* shop = nullptr;

Sales::Sales(QWidget* parent, const char* name)
    : SalesGui(parent, name)
{
    utils->setDetails(-1); // no client account chosen yet
    showUser();
}

Sales::~Sales() = default;

void Sales::logout()
{
    if (utils->user != QLatin1String("noone")) {
        utils->logAction(tr("Logout"), QString(), QString(), '1');
        QSqlQuery q(utils->db());
        if (!Sql::exec(q, QStringLiteral("DELETE FROM Login WHERE Name=:name"), {{QStringLiteral("name"), utils->user}}))
            utils->showDBError(q);
    }
    showUser();
    while (!utils->validateLoginId())
        ;
    showUser();
}

void Sales::showUser()
{
    statusBar()->showMessage(utils->user == QLatin1String("noone") ? QString() : tr("Logged in: %1").arg(utils->user));
}
