#pragma once

#include "TestTranslation.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;

class QAbstractButton;
class QComboBox;

// Shared ground of the preferences tests: the business services with a user logged in, translation
// files made with Qt's own tool, and small ways of working the dialog's widgets as a user does.
namespace PrefsFixture {

// Opens the settings store (emptied, the install folder set to `installDir`) and the business
// services over the default connection, with `user` logged in and action logging on.
void start(const QString& installDir, const QString& user = QStringLiteral("Admin"));
// Deletes the business services and the settings store; after installLook(), also empties the
// translator and puts the test's style back.
void stop();
// Installs the program's translator and default style name as start-up does.
void installLook();

using Message = TestTranslation::Message;
// Writes a translation source with `messages` and turns it into `<installDir>/i18n/Kelvarin/<base>.qm`
// with lrelease. False with the reason.
bool makeTranslation(const QString& installDir, const QString& base, const QList<Message>& messages,
                     QString* error);

// The child named `name` of type T; null when there is none.
template <typename T>
T* child(const QObject* parent, const QString& name)
{
    return parent ? parent->findChild<T*>(name) : nullptr;
}

// Chooses the entry `text` of a combo box as a user does (it activates).
bool choose(QComboBox* combo, const QString& text);


// The action-log rows as "ACTION|INFO", in the order written.
QStringList actionLog(const QSqlDatabase& db);

} // namespace PrefsFixture
