/*
 * Sets up and tears down the global settings store and business services around each preferences
 * test, and installs a translator and default style name the way start-up does. It also builds
 * translation files, works combo boxes as a user would, and reads back the action log. stop()
 * restores the look only when installLook() has recorded a style, so tests that never call
 * installLook() leave the translator alone.
 */
#include "PrefsFixture.h"

#include "TestSql.h"
#include "TestTranslation.h"

#include "core/Settings.h"
#include "core/Translation.h"
#include "core/Utility.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QStyle>
#include <QTranslator>

// Made by start-up: the installed translator and the station's default style name.
extern QTranslator* nls;
extern QString defStyle;

namespace PrefsFixture {

namespace {

// The style the test program started with; empty until installLook().
QString& testStyle()
{
    // A function-local static, so the recorded name outlives each test and starts empty.
    static QString style;
    return style;
}

} // namespace

void installLook()
{
    nls = new QTranslator;
    QApplication::installTranslator(nls);
    defStyle = QStringLiteral("Polymer");
    // Records the style in use now, so stop() can put it back after a test switches styles.
    testStyle() = QApplication::style()->name();
}

void start(const QString& installDir, const QString& user)
{
    settings = Settings::open();
    // Emptied before the install folder is written, so keys left by an earlier test never change
    // what the dialog shows.
    settings->clear();
    settings->setValue(QStringLiteral("/Global/InstallDir"), installDir);
    settings->setValue(QStringLiteral("/Global/LogActions"), true);
    utils = new Utility;
    utils->initClass(false);
    utils->user = user;
}

void stop()
{
    delete utils;
    // Nulling both pointers lets stop() run again, or after a start() that failed part way,
    // without a double delete.
    utils = nullptr;
    if (settings)
        settings->clear();
    delete settings;
    settings = nullptr;
    // An empty name means installLook() never ran, so `nls` may not exist; this branch then
    // touches neither it nor the style.
    if (!testStyle().isEmpty()) {
        Translation::clear(*nls);
        QApplication::setStyle(testStyle());
    }
}

bool makeTranslation(const QString& installDir, const QString& base, const QList<Message>& messages, QString* error)
{
    // For example, installDir "/tmp/x" with base "app" gives "/tmp/x/i18n/Kelvarin/app.qm".
    return TestTranslation::make(installDir + QStringLiteral("/i18n/Kelvarin/") + base + QStringLiteral(".qm"), base,
                                 messages, {}, error);
}

bool choose(QComboBox* combo, const QString& text)
{
    // A null combo and a text that is not in the list both give -1, so either way the result is
    // false and nothing changes.
    const int index = combo ? combo->findText(text) : -1;
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    // setCurrentIndex() alone does not emit the user-only signals, so both are emitted here to
    // reach slots connected to a user's choice.
    emit combo->activated(index);
    emit combo->textActivated(text);
    return true;
}

QStringList actionLog(const QSqlDatabase& db)
{
    // Ordering by id keeps rows in the order they were written, so a test can check which entry
    // comes last.
    return TestSql::rows(db, QStringLiteral("SELECT Action, Info FROM Actions ORDER BY id"));
}

} // namespace PrefsFixture
