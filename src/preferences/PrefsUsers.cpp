// The "&Personnel" tab: the users with their initials, login code, commission, cash account and
// rights, their style and touch setting; new, update, delete and unlock. Every change is stored at
// once, not by "OK".
#include "preferences/Prefs.h"

#include "core/DbConnection.h"
#include "core/FieldCheck.h"
#include "core/LoginCode.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"
#include "preferences/PrefsData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>

#include <tuple>

namespace {

const QString kAdmin = QStringLiteral("Admin");

// Each right's Personel column with its box.
QList<QPair<QString, QCheckBox*>> rightBoxes(const Prefs& p)
{
    return {
        {QStringLiteral("MailStatement"), p.CheckBox2},     {QStringLiteral("EmailRuns"), p.CheckBox3},
        {QStringLiteral("Backup"), p.CheckBox4},            {QStringLiteral("CashUp"), p.CheckBox5},
        {QStringLiteral("CashDate"), p.checkBox29},         {QStringLiteral("MonthEnd"), p.CheckBox6},
        {QStringLiteral("ReceiveStock"), p.CheckBox7},      {QStringLiteral("PurgeClient"), p.CheckBox8},
        {QStringLiteral("MergeClient"), p.CheckBox9},       {QStringLiteral("Inventory"), p.CheckBox10},
        {QStringLiteral("Departments"), p.CheckBox11},      {QStringLiteral("Suppliers"), p.CheckBox22},
        {QStringLiteral("Stock"), p.CheckBox23},            {QStringLiteral("Reports"), p.CheckBox12},
        {QStringLiteral("AuditTrail"), p.CheckBox13},       {QStringLiteral("JornalTrail"), p.CheckBox14},
        {QStringLiteral("ViewStatement"), p.CheckBox15},    {QStringLiteral("Discount"), p.CheckBox21},
        {QStringLiteral("Preferences"), p.CheckBox16},      {QStringLiteral("TaxControl"), p.CheckBox24},
        {QStringLiteral("PriceOveride"), p.CheckBox25},     {QStringLiteral("AllowUnValidated"), p.CheckBox26},
        {QStringLiteral("ViewActions"), p.CheckBox27},      {QStringLiteral("CashOnlyLock"), p.CheckBox28},
        {QStringLiteral("Refunds"), p.CheckBox29},          {QStringLiteral("ModifyClient"), p.checkBox32},
        {QStringLiteral("ViewDocuments"), p.checkBox33},    {QStringLiteral("StockPriceAdjust"), p.checkBox35},
        {QStringLiteral("StockPriceView"), p.checkBox36},   {QStringLiteral("StickyCash"), p.checkBox37},
        {QStringLiteral("VoidInvoice"), p.checkBox38},      {QStringLiteral("VoidReceipt"), p.checkBox39},
    };
}

QString styleKey(const QString& name)
{
    return QStringLiteral("/Personal/GUIStyle/") + name;
}

QString touchKey(const QString& name)
{
    return QStringLiteral("/Personal/VendPage/") + name;
}

// What a lost session keeps from a command: the database session the command began on, and in words
// what was not kept when that session is lost (the driver's words and the statement would not say).
struct Loss {
    quint64 session = 0;
    QString text;
};

// A statement of the tab that failed: a lost session in the words of `loss`, any other failure in the
// database's box.
void showFailure(Prefs* dialog, const QString& title, const QSqlQuery& failed, const Loss& loss)
{
    if (DbConnection::lostSince(utils->connectionName, loss.session))
        Prompt::warning(dialog, title, loss.text);
    else
        utils->showDBError(failed);
}

// A login code is one person's (the UNIQUE key on Personel.Code): a code another person has is
// refused in words, since the database's own refusal shows the statement and, on MariaDB, the code's
// hash. Asked before the statement that stores `codeHash` for `name`, and again once that statement
// has failed (`failed`): another back office may have given the code away in between, and the key
// refused this one. True when nothing more may be done: the code was refused, or the failure was shown
// (`loss` for a lost session).
bool codeRefused(Prefs* dialog, const QString& title, const QString& codeHash, const QString& name,
                 const Loss& loss, const QSqlQuery* failed = nullptr)
{
    bool inUse = false;
    QSqlQuery q(utils->db());
    const bool read = codeHash.isEmpty() || PrefsData::codeInUse(q, codeHash, name, &inUse);
    if (inUse) {
        Prompt::warning(dialog, title, Prefs::tr("That login code belongs to another person: choose another code."));
        return true;
    }
    if (!failed && read)
        return false;
    showFailure(dialog, title, failed ? *failed : q, loss);
    return true;
}

} // namespace

void Prefs::userSelected(const QString& name)
{
    QSqlQuery q(utils->db());
    QVariantMap row;
    if (!PrefsData::readUser(q, name, &row)) {
        utils->showDBError(q);
        return;
    }
    // The code field is for a new code only: what is stored is a hash and is never shown.
    LineEdit31->clear();
    if (!row.isEmpty()) {
        LineEdit30->setText(row.value(QStringLiteral("SP")).toString());
        LineEdit32->setText(
            TypedNumber::write(row.value(QStringLiteral("Commision")).toDouble(), TypedNumber::Kind::Percent, 2));
        RadioButton1->setChecked(true);
        RadioButton2->setChecked(false);
        for (const auto& [column, box] : rightBoxes(*this))
            box->setChecked(row.value(column).toString() == QLatin1String("Y"));

        QString account;
        if (!PrefsData::accountName(q, row.value(QStringLiteral("CashAcc")).toInt(), &account)) {
            utils->showDBError(q);
            return;
        }
        const int index = CashAccComboBox->findText(account, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            CashAccComboBox->setCurrentIndex(index);
    }

    const QString style = Settings::text(styleKey(name), QStringLiteral("Default"));
    for (int i = 0; i < StyleComboBox->count(); ++i) {
        if (style.contains(StyleComboBox->itemText(i))) {
            StyleComboBox->setCurrentIndex(i);
            break;
        }
    }
    checkBox34->setChecked(Settings::flag(touchKey(name), true));
}

void Prefs::updateUser()
{
    const QString name = currentUser();
    // Nobody selected: there is no row to write and no user to key the settings by.
    if (name.isEmpty())
        return;
    // Only a code typed now is written, as its hash; an empty field keeps the stored code. The field is
    // masked, so a code left in it after this update, stored or not, would be the unseen start of the
    // next one typed there: it is emptied however the update ends.
    const QString code = LineEdit31->text();
    const QScopeGuard emptyCode([this] { LineEdit31->clear(); });
    // The administrator always keeps the way into this dialog.
    if (name == kAdmin)
        CheckBox16->setChecked(true);
    // The commission as its column keeps it (DECIMAL(10,2)); a refused one writes nothing.
    double commission = 0;
    const QString title = tr("Kelvarin - Preferences");
    if (!FieldCheck::readAll(this, title,
                             {{LineEdit32, tr("The commission"), TypedNumber::Kind::Percent, 2, FieldCheck::kMaxMoney,
                               &commission, false, true}}))
        return;
    const QString codeHash = code.isEmpty() ? QString() : LoginCode::hash(code);
    const Loss lost = {
        DbConnection::session(utils->db()),
        codeHash.isEmpty()
            ? tr("The connection to the database was lost: the changes to %1 were not kept. Update again once "
                 "the database can be reached.")
                  .arg(name)
            : tr("The connection to the database was lost: the login code of %1 was not kept. Type it again "
                 "and update once the database can be reached.")
                  .arg(name)};
    if (codeRefused(this, title, codeHash, name, lost))
        return;

    QSqlQuery q(utils->db());
    int account = 0;
    if (!PrefsData::accountNumber(q, CashAccComboBox->currentText(), &account)) {
        showFailure(this, title, q, lost);
        return;
    }
    QVariantMap row;
    row.insert(QStringLiteral("SP"), LineEdit30->text());
    row.insert(QStringLiteral("Commision"), commission);
    row.insert(QStringLiteral("Gross"), QStringLiteral("Y"));
    for (const auto& [column, box] : rightBoxes(*this))
        row.insert(column, box->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    row.insert(QStringLiteral("CashAcc"), account);
    if (!PrefsData::writeUser(q, name, row, codeHash)) {
        codeRefused(this, title, codeHash, name, lost, &q);
        return;
    }
    // No row written: the person was removed at another back office since the list was read (MySQL
    // counts only rows that changed, so a row written with its own values is looked for).
    if (q.numRowsAffected() < 1) {
        QVariantMap still;
        if (!PrefsData::readUser(q, name, &still)) {
            showFailure(this, title, q, lost);
            return;
        }
        if (still.isEmpty()) {
            Prompt::warning(this, title,
                            codeHash.isEmpty()
                                ? tr("%1 is no longer a user: another back office removed them meanwhile. Nothing "
                                     "was stored.")
                                      .arg(name)
                                : tr("%1 is no longer a user: another back office removed them meanwhile. The login "
                                     "code was not stored.")
                                      .arg(name));
            reloadData();
            return;
        }
    }
    utils->logAction(QStringLiteral("Personel"), tr("User %1 updated").arg(name), QString(), '0');

    const QString stored = Settings::text(styleKey(name), QString());
    if (stored != StyleComboBox->currentText()) {
        utils->logAction(tr("Changed GUI Style for %1").arg(name),
                         tr("Old:'%1' New:'%2'").arg(stored, StyleComboBox->currentText()), QString(), '2');
        Settings::write(styleKey(name), StyleComboBox->currentText());
    }
    Settings::write(touchKey(name), checkBox34->isChecked());
    if (!codeHash.isEmpty())
        Prompt::information(this, title, tr("The login code of %1 was changed.").arg(name));
}

void Prefs::reloadData()
{
    const QString language = Settings::text(QStringLiteral("/Global/i18n"), QStringLiteral("English"));
    for (int i = 0; i < LangComboBox->count(); ++i) {
        const auto found = languages.constFind(LangComboBox->itemText(i));
        if (found != languages.constEnd() && found.value() == language) {
            LangComboBox->setCurrentIndex(i);
            break;
        }
    }

    QString remembered = currentUser();
    if (remembered.isEmpty())
        remembered = utils->user;
    ListBox1->setFocus();

    QSqlQuery q(utils->db());
    QStringList names;
    if (!PrefsData::userNames(q, &names)) {
        utils->showDBError(q);
        return;
    }
    int position = -1;
    {
        const QSignalBlocker quiet(ListBox1);
        ListBox1->clear();
        for (int i = 0; i < names.size(); ++i) {
            ListBox1->addItem(names.at(i));
            if (names.at(i) == remembered)
                position = i;
        }
        if (position >= 0)
            ListBox1->setCurrentRow(position);
    }
    if (position >= 0)
        userSelected(remembered);
}

void Prefs::newUser()
{
    const QString title = QStringLiteral("New User");
    const struct {
        const char* label;
        QLineEdit::EchoMode echo;
    } asks[] = {
        {QT_TR_NOOP("Enter the new users name"), QLineEdit::Normal},
        {QT_TR_NOOP("Enter the users SP initials"), QLineEdit::Normal},
        {QT_TR_NOOP("Enter the user Login code"), QLineEdit::Password},
    };
    QStringList answers;
    for (const auto& a : asks) {
        bool ok = false;
        const QString text = Prompt::getText(nullptr, title, tr(a.label), a.echo, QString(), &ok);
        if (!ok || text.isEmpty()) {
            Prompt::information(this, tr("New User"), tr("Operation cancelled"));
            return;
        }
        answers << text;
    }
    // Personel.Name and Personel.SP hold 60 and 10 characters.
    for (const auto& [label, text, width] : {std::tuple{tr("The name"), answers.at(0), 60},
                                             std::tuple{tr("The initials"), answers.at(1), 10}}) {
        const QString refused = FieldCheck::tooLong(label, text, width);
        if (!refused.isEmpty()) {
            Prompt::warning(this, tr("New User"), refused);
            return;
        }
    }
    if (Utility::isNobodyName(answers.at(0))) {
        Prompt::warning(this, tr("New User"),
                        tr("'%1' is the name the till gives to nobody logged in: choose another name.")
                            .arg(answers.at(0)));
        return;
    }
    QSqlQuery q(utils->db());
    QString existing;
    if (!PrefsData::userNamedAlike(q, answers.at(0), &existing)) {
        utils->showDBError(q);
        return;
    }
    if (!existing.isEmpty()) {
        Prompt::warning(this, tr("New User"),
                        tr("There is a user '%1' already.\nNames that differ only in capitals or trailing blanks "
                           "are one person at the till: choose another name.")
                            .arg(existing));
        return;
    }
    const QString codeHash = LoginCode::hash(answers.at(2));
    const Loss lost = {DbConnection::session(utils->db()),
                       tr("The connection to the database was lost: %1 was not added. Add the user again once the "
                          "database can be reached.")
                           .arg(answers.at(0))};
    if (codeRefused(this, tr("New User"), codeHash, answers.at(0), lost))
        return;
    utils->logAction(QStringLiteral("Personel"), tr("New user %1 added to system").arg(answers.at(0)), QString(), '0');
    if (!PrefsData::addUser(q, answers.at(0), answers.at(1), codeHash)) {
        codeRefused(this, tr("New User"), codeHash, answers.at(0), lost, &q);
        return;
    }
    reloadData();
}

void Prefs::deleteUser()
{
    const QString name = currentUser();
    if (name.isEmpty()) {
        Prompt::warning(this, tr("Delete User"), tr("You must have a user selected to perform a delete"));
        return;
    }
    if (name == kAdmin) {
        Prompt::warning(this, tr("Delete User"), tr("You may not delete the Administrator"));
        return;
    }
    if (!Prompt::confirmed(this, tr("Delete User"), tr("Confirm that you will remove user '%1' from the system").arg(name)))
        return;
    utils->logAction(QStringLiteral("Personel"), tr("User %1 deleted from system").arg(name), QString(), '0');

    // The user and the user's open sessions go together, or neither does.
    SqlTransaction transaction(utils->db());
    QSqlQuery q(utils->db());
    if (!PrefsData::deleteUser(q, name) || !PrefsData::deleteLogins(q, name)) {
        utils->showDBError(q);
        return;
    }
    if (!transaction.commit()) {
        Prompt::warning(this, tr("Delete User"), transaction.errorText());
        return;
    }
    reloadData();
}

void Prefs::unlockLogin()
{
    const QString name = currentUser();
    if (name.isEmpty()) {
        Prompt::warning(this, tr("Unlock User"), tr("You must have a user selected to perform an unlock"));
        return;
    }
    if (!Prompt::confirmed(this, tr("Unlock User"),
                   tr("Confirm that you will unlock user '%1', this will result in their sessions terminating").arg(name)))
        return;
    utils->logAction(QStringLiteral("Personel"), tr("Unlock user %1").arg(name), QString(), '0');
    QSqlQuery q(utils->db());
    if (!PrefsData::deleteLogins(q, name)) {
        utils->showDBError(q);
        return;
    }
    reloadData();
}
