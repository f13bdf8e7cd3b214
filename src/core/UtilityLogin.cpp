// The login check: a personnel code on the keypad, one session per person across the stations, the
// recovery of a session a crash left on this station.
#include "core/Utility.h"

#include "core/DbConnection.h"
#include "core/LoginCode.h"
#include "core/NumEntry.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"

#include <QApplication>
#include <QSqlError>

namespace {

const QString kAdmin = QStringLiteral("Admin");

QWidget* focusedWindow()
{
    QWidget* w = QApplication::focusWidget();
    return w ? w->window() : QApplication::activeWindow();
}

// A step of the login that the database refused: what failed in words, then the database's reason.
// The code may have been right, so it is no wrong code.
Utility::LoginOutcome refusedByDatabase(const QString& what, const QSqlQuery& query)
{
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    Prompt::warning(QApplication::activeWindow(), Utility::tr("Kelvarin Error"),
                    what + QLatin1Char('\n') + DbConnection::errorText(query.lastError()));
    return Utility::LoginOutcome::NotLoggedIn;
}

} // namespace

bool Utility::isNobodyName(const QString& name)
{
    qsizetype end = name.size();
    while (end > 0 && name.at(end - 1).isSpace())
        --end;
    return name.left(end).compare(QLatin1String("noone"), Qt::CaseInsensitive) == 0;
}

Utility::LoginOutcome Utility::login()
{
    poleDisplay(tr("Till Closed"), QStringLiteral("Kelvarin ") + QStringLiteral("1.6"));
    user = QStringLiteral("noone");

    QString code;
    {
        NumEntry keypad;
        keypad.clear();
        keypad.setMode(0);
        Prompt::exec(&keypad);
        code = keypad.getValue();
    }
    if (code.isEmpty()) {
        logAction(tr("Login"), tr("Cancel or blank ID"), tr("Failed"), '2');
        return LoginOutcome::WrongCode;
    }
    // Codes are kept as hashes: the typed code is looked up by its hash.
    const QString hashed = LoginCode::hash(code);

    const QString checkFailed = tr("The login code could not be checked in the database.");
    QSqlQuery q(db());
    if (!Sql::exec(q, QStringLiteral("SELECT Name FROM Personel WHERE Code=:code"), {{QStringLiteral("code"), hashed}}))
        return refusedByDatabase(checkFailed, q);
    if (!q.next())
        return LoginOutcome::WrongCode;
    QString name = q.value(0).toString();
    q.finish(); // an open result keeps other stations' writes waiting on SQLite
    // Logged in under the name of nobody, the person would keep the last user's rights and leave a
    // session row that no logout removes.
    if (isNobodyName(name)) {
        Prompt::warning(QApplication::activeWindow(), tr("Kelvarin Error"),
                        tr("The user %1 has the name the till gives to nobody logged in and cannot log in.\n"
                           "Add the user again under another name.")
                            .arg(name));
        logAction(tr("Login"), tr("Reserved name %1").arg(name), tr("Failed"), '2');
        return LoginOutcome::NotLoggedIn;
    }

    auto refuseRunningElsewhere = [this](const QString& who, const QString& where) {
        const QString text = tr("%1 currently running on to %2").arg(who, where);
        Prompt::warning(QApplication::activeWindow(), tr("Kelvarin Error"), text);
        logAction(tr("Login"), text, tr("Failed"), '2');
        return LoginOutcome::NotLoggedIn;
    };

    if (name != kAdmin) {
        QSqlQuery session(db());
        if (!Sql::exec(session, QStringLiteral("SELECT Name,Host FROM Login WHERE Name=:name"),
                       {{QStringLiteral("name"), name}}))
            return refusedByDatabase(tr("Where %1 is logged in could not be read from the database.").arg(name),
                                     session);
        if (session.next()) {
            const QString rowName = session.value(0).toString();
            const QString rowHost = session.value(1).toString();
            session.finish();
            if (rowHost != host)
                return refuseRunningElsewhere(rowName, rowHost);

            const QString question =
                tr("<font color=\"red\"><b>%1 is currently shown as running on this terminal.</b></font><p>It is "
                   "possible you have experienced a power failure or system crash. You can recover from this, but be "
                   "warned ...<br><font color=\"red\" size=+1>Any running session will terminate</font><p>Would you "
                   "like to recover ?")
                    .arg(rowName);
            const int answer = Prompt::question(focusedWindow(), QStringLiteral("Kelvarin"), question,
                                                {tr("&Yes"), tr("&No")}, 1, -1);
            if (answer != 0)
                return LoginOutcome::NotLoggedIn;
            QSqlQuery clear(db());
            if (!Sql::exec(clear, QStringLiteral("Delete from Login WHERE Name=:name AND Host=:host"),
                           {{QStringLiteral("name"), name}, {QStringLiteral("host"), host}})) {
                user = QStringLiteral("noone");
                return refusedByDatabase(tr("The old session of %1 could not be cleared.").arg(rowName), clear);
            }
            Prompt::information(focusedWindow(), QStringLiteral("Kelvarin"), tr("Old session for %1 cleared").arg(rowName));
            initClass(true);
        }
    }

    if (!Sql::exec(q, QStringLiteral("SELECT Name, SP, CashAcc FROM Personel WHERE Code=:code"),
                   {{QStringLiteral("code"), hashed}}))
        return refusedByDatabase(checkFailed, q);
    if (!q.next()) {
        // The person was removed in the meantime. The typed code is a secret: it is not logged.
        logAction(tr("Login"), tr("Tried login"), tr("Failed"), '2');
        return LoginOutcome::WrongCode;
    }
    name = q.value(0).toString();
    const QString initials = q.value(1).toString();
    const int cashAccount = q.value(2).toInt();
    q.finish();
    // A new session reads the cash account afresh.
    m_cashAccount = CashAccount();

    if (name != kAdmin) {
        Settings::write(QStringLiteral("/Volatile/Initials"), initials);
        QSqlQuery client(db());
        if (!Sql::exec(client, QStringLiteral("SELECT Name from Clients WHERE AccountNumber=:account"),
                       {{QStringLiteral("account"), cashAccount}}))
            return refusedByDatabase(tr("The cash account of %1 could not be read from the database.").arg(name),
                                     client);
        if (client.next())
            Settings::write(QStringLiteral("/Personal/CashAcc/") + name, client.value(0).toString());
        client.finish();

        // Login.Name is unique, so of two stations that both found no session for this person only
        // one gets its row in; the other is told where the person now runs.
        QSqlQuery insert(db());
        if (!Sql::exec(insert, QStringLiteral("INSERT INTO Login (Name,Host) VALUES (:name, :host)"),
                       {{QStringLiteral("name"), name}, {QStringLiteral("host"), host}})) {
            user = QStringLiteral("noone");
            QSqlQuery other(db());
            if (Sql::exec(other, QStringLiteral("SELECT Name,Host FROM Login WHERE Name=:name"),
                          {{QStringLiteral("name"), name}})
                && other.next())
                return refuseRunningElsewhere(other.value(0).toString(), other.value(1).toString());
            return refusedByDatabase(
                tr("The login of %1 could not be recorded in the database, so %1 is not logged in.").arg(name), insert);
        }
    }

    user = name;
    logAction(tr("Login"), QString(), QString(), '0');
    return LoginOutcome::LoggedIn;
}
