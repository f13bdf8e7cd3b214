#pragma once

#include "TestSql.h"

#include "core/Utility.h"

#include <QAbstractButton>
#include <QSqlDatabase>
#include <QTest>
#include <QTreeWidget>

// What the back-office dialog tests share: the business services with the action log on, and
// finding the dialogs' widgets by their object names.
namespace BackOfficeTest {

// Starts the business services on the default connection, logging actions, as user "Sam" at "till1".
inline bool startServices()
{
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->user = QStringLiteral("Sam");
    utils->host = QStringLiteral("till1");
    utils->logActions = true;
    return true;
}

inline void stopServices()
{
    delete utils;
    utils = nullptr;
}

// The child of `parent` named `name`; fails the test (null) when there is none.
template <typename T>
T* child(const QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    if (!found)
        qWarning("no widget named %s", name);
    return found;
}

inline void click(const QObject* dialog, const char* button)
{
    auto* b = child<QAbstractButton>(dialog, button);
    QVERIFY(b);
    b->click();
}

// Makes the first row whose column `column` shows `text` current and selected, as a click does.
inline QTreeWidgetItem* pick(QTreeWidget* list, const QString& text, int column = 0)
{
    const auto found = list->findItems(text, Qt::MatchExactly, column);
    if (found.isEmpty())
        return nullptr;
    list->setCurrentItem(found.first());
    found.first()->setSelected(true);
    return found.first();
}

// The texts of one column of a list, from the top.
inline QStringList column(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

// The action-log rows: "action|info|status".
inline QStringList actions(const QSqlDatabase& db)
{
    return TestSql::rows(db, QStringLiteral("SELECT Action, Info, Status FROM Actions ORDER BY id"));
}

// Inventory as numbers, by code: "code|quantity|on order" (every database writes decimals its own way).
inline QStringList stockLevels(const QSqlDatabase& db)
{
    QStringList rows;
    for (const QString& row : TestSql::rows(db, QStringLiteral("SELECT Code, Quantity, OnOrder FROM Inventory "
                                                               "ORDER BY Code"))) {
        const QStringList c = row.split(QLatin1Char('|'));
        if (c.size() != 3)
            return {row};
        rows << c[0] + QLatin1Char('|') + QString::number(c[1].toDouble()) + QLatin1Char('|')
                    + QString::number(c[2].toDouble());
    }
    return rows;
}

} // namespace BackOfficeTest
