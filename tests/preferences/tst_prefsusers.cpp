#include "OtherStation.h"
#include "PrefsFixture.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/DbConnection.h"
#include "core/LoginCode.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "preferences/Prefs.h"
#include "preferences/PrefsData.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <tuple>

using PrefsFixture::actionLog;
using TestSql::exec;
using TestSql::rows;

namespace {

// Selects `name` in the user list as a click does.
bool select(Prefs& dialog, const QString& name)
{
    const QList<QListWidgetItem*> found = dialog.ListBox1->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    dialog.ListBox1->setCurrentItem(found.last());
    return true;
}

bool addUser(const QSqlDatabase& db, const QString& name, const QString& code)
{
    return exec(db, QStringLiteral("INSERT INTO Personel (Name, SP, Code, CashAcc) VALUES (:n, 'SP', :c, 1)"),
                {{QStringLiteral("n"), name}, {QStringLiteral("c"), LoginCode::hash(code)}});
}

// The refusal of a login code that another person has.
const QString kCodeInUse = QStringLiteral("That login code belongs to another person: choose another code.");

// The confirmation of a code stored for `name`.
QString codeChanged(const QString& name)
{
    return QStringLiteral("The login code of %1 was changed.").arg(name);
}

// Who the login keypad lets in with `code` (empty: nobody), as the till's own login looks it up; the
// session it opens is ended again.
QString whoLogsIn(const QSqlDatabase& db, const QString& code)
{
    bool in = false;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(code));
        in = utils->validateLoginId();
    }
    const QString who = in ? utils->user : QString();
    utils->user = QStringLiteral("noone");
    exec(db, QStringLiteral("DELETE FROM Login"));
    return who;
}

QString rights(const QSqlDatabase& db, const QString& name)
{
    return rows(db,
                QStringLiteral("SELECT ") + PrefsData::rightColumns().join(QStringLiteral(",")) +
                    QStringLiteral(" FROM Personel WHERE Name=:n"),
                {{QStringLiteral("n"), name}})
        .value(0);
}

} // namespace

// The users of the "&Personnel" tab: their rights, codes, cash account and settings, and the
// new, delete and unlock commands.
class TestPrefsUsers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void rightsRoundTrip_data() { TestDatabase::addBackendRows(); }
    void rightsRoundTrip();
    void adminKeepsPreferences_data() { TestDatabase::addBackendRows(); }
    void adminKeepsPreferences();
    void newUserLogsInWithTheCode_data() { TestDatabase::addBackendRows(); }
    void newUserLogsInWithTheCode();
    void newUserNamedLikeAnother_data();
    void newUserNamedLikeAnother();
    void deleteAndUnlock_data() { TestDatabase::addBackendRows(); }
    void deleteAndUnlock();
    void loginCodeInUseRefusedInWords_data();
    void loginCodeInUseRefusedInWords();
    void codeTypedAfterRefusal_data();
    void codeTypedAfterRefusal();
    void loginCodeTakenMeanwhile_data();
    void loginCodeTakenMeanwhile();
    void updateConfirmsWhatWasStored_data();
    void updateConfirmsWhatWasStored();

private:
    QTemporaryDir m_install;
};

void TestPrefsUsers::cleanup()
{
    Platform::setHostNameLookup({});
    PrefsFixture::stop();
    QVERIFY(Teardown::noWaitCursorLeft());
}

// All 32 rights show as stored and go back as shown ("y" is no right and goes back as N); a click on
// any right writes the whole row at once, with Gross always Y, the cash account by name and the
// commission of the held locale; the style and touch settings go under the user's name.
void TestPrefsUsers::rightsRoundTrip()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Clients (Name) VALUES ('TILL 2')")));
    QVERIFY(addUser(t.db(), QStringLiteral("Sam"), QStringLiteral("1234")));
    const QStringList columns = PrefsData::rightColumns();
    QStringList sets;
    for (int i = 0; i < columns.size(); ++i)
        sets << columns.at(i) + (i == 4 ? QStringLiteral("='y'") : i % 2 ? QStringLiteral("='N'") : QStringLiteral("='Y'"));
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE Personel SET Gross='N', Commision=7.5, ") + sets.join(QLatin1Char(',')) +
                             QStringLiteral(" WHERE Name='Sam'")));
    PrefsFixture::start(m_install.path());
    utils->locale = QLocale(QLocale::German, QLocale::Germany);

    Prefs dialog;
    QVERIFY(select(dialog, QStringLiteral("Sam")));
    QCOMPARE(dialog.LineEdit30->text(), QStringLiteral("SP"));
    QCOMPARE(dialog.LineEdit32->text(), QStringLiteral("7,50"));
    QVERIFY(dialog.RadioButton1->isChecked());
    QCOMPARE(dialog.CashAccComboBox->currentText(), QStringLiteral("CASH"));
    const QList<QAbstractButton*> boxes = dialog.GroupB12Buttons->buttons();
    int shown = 0;
    for (QAbstractButton* b : boxes)
        shown += b->isChecked() ? 1 : 0;
    QCOMPARE(shown, 15); // 16 "Y" less the "y"

    // Nothing is written by looking.
    QCOMPARE(actionLog(t.db()), QStringList());
    dialog.PushButton15->click();
    QStringList expected;
    for (int i = 0; i < columns.size(); ++i)
        expected << (i % 2 || i == 4 ? QStringLiteral("N") : QStringLiteral("Y"));
    QCOMPARE(rights(t.db(), QStringLiteral("Sam")), expected.join(QLatin1Char('|')));

    // Every box flipped by a click, each click stored at once.
    for (QAbstractButton* b : boxes)
        b->click();
    for (QString& r : expected)
        r = r == QLatin1String("Y") ? QStringLiteral("N") : QStringLiteral("Y");
    QCOMPARE(rights(t.db(), QStringLiteral("Sam")), expected.join(QLatin1Char('|')));

    dialog.LineEdit32->setText(QStringLiteral("12,5"));
    dialog.CashAccComboBox->setCurrentIndex(1);
    emit dialog.CashAccComboBox->activated(1);
    QVERIFY(PrefsFixture::choose(dialog.StyleComboBox, QStringLiteral("Windows")));
    dialog.checkBox34->click();
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Gross, Commision, CashAcc FROM Personel WHERE Name='Sam'")),
             QStringList{QStringLiteral("Y|12.5|4")});
    QCOMPARE(settings->value(QStringLiteral("/Personal/GUIStyle/Sam")).toString(), QStringLiteral("Windows"));
    QCOMPARE(settings->value(QStringLiteral("/Personal/VendPage/Sam")).toBool(), false);
    const QStringList log = actionLog(t.db());
    QCOMPARE(log.filter(QStringLiteral("GUI STYLE")),
             (QStringList{QStringLiteral("CHANGED GUI STYLE FOR SAM|OLD:'' NEW:'DEFAULT'"),
                          QStringLiteral("CHANGED GUI STYLE FOR SAM|OLD:'DEFAULT' NEW:'WINDOWS'")}));
    QCOMPARE(log.count(QStringLiteral("PERSONEL|USER SAM UPDATED")), 1 + 32 + 3);
}

// Admin cannot lose the way into the preferences nor be deleted.
void TestPrefsUsers::adminKeepsPreferences()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    PrefsFixture::start(m_install.path());
    Prefs dialog;
    QCOMPARE(dialog.ListBox1->currentItem()->text(), QStringLiteral("Admin"));
    dialog.CheckBox16->click(); // "Modify Preferences" off
    QVERIFY(dialog.CheckBox16->isChecked());
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Preferences FROM Personel WHERE Name='Admin'")),
             QStringList{QStringLiteral("Y")});
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Delete User"), QStringLiteral("You may not delete the Administrator"));
        dialog.PushButton14->click();
    }
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("Personel")), 1);
}

// A new user's code is stored as its hash (upper-cased first), works at the login keypad, and is
// found neither in the action log nor in the form; a code typed later replaces it the same way, and
// an update with the field empty keeps it.
void TestPrefsUsers::newUserLogsInWithTheCode()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    PrefsFixture::start(m_install.path());
    Prefs dialog;
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("New User"), QStringLiteral("Enter the new users name"))
            .answer(QStringLiteral("Lee O'Neil"));
        prompts.expect(Prompt::Kind::Text, QStringLiteral("New User"), QStringLiteral("Enter the users SP initials"))
            .answer(QStringLiteral("LO"));
        prompts.expect(Prompt::Kind::Text, QStringLiteral("New User"), QStringLiteral("Enter the user Login code"))
            .answer(QStringLiteral("ab12"));
        dialog.PushButton16->click();
        QCOMPARE(prompts.seen().at(2).echo, QLineEdit::Password);
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT SP, Code FROM Personel WHERE Name=:n"),
                  {{QStringLiteral("n"), QStringLiteral("Lee O'Neil")}}),
             QStringList{QStringLiteral("LO|") + LoginCode::hash(QStringLiteral("AB12"))});
    QVERIFY(select(dialog, QStringLiteral("Lee O'Neil")));
    QCOMPARE(dialog.LineEdit31->text(), QString());

    // A name or initials longer than their column are refused before anything is written, and so is
    // the name the till gives to nobody logged in, however it is typed.
    for (const auto& [name, initials, refused] :
         {std::tuple{QString(61, QLatin1Char('n')), QStringLiteral("LO"),
                     QStringLiteral("The name may hold at most 60 characters, not 61.")},
          std::tuple{QStringLiteral("noone"), QStringLiteral("NO"),
                     QStringLiteral("'noone' is the name the till gives to nobody logged in: choose another name.")},
          std::tuple{QStringLiteral("NoOne "), QStringLiteral("NO"),
                     QStringLiteral("'NoOne ' is the name the till gives to nobody logged in: choose another name.")},
          std::tuple{QStringLiteral("Max"), QString(11, QLatin1Char('i')),
                     QStringLiteral("The initials may hold at most 10 characters, not 11.")}}) {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("New User")).answer(name);
        prompts.expect(Prompt::Kind::Text, QStringLiteral("New User")).answer(initials);
        prompts.expect(Prompt::Kind::Text, QStringLiteral("New User")).answer(QStringLiteral("77"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("New User"), refused);
        dialog.PushButton16->click();
    }
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("Personel")), 2);

    // A cancelled question writes nothing.
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("New User")).answer(QStringLiteral("Max"));
        prompts.expect(Prompt::Kind::Text, QStringLiteral("New User")).cancel();
        prompts.expect(Prompt::Kind::Information, QStringLiteral("New User"), QStringLiteral("Operation cancelled"));
        dialog.PushButton16->click();
    }
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("Personel")), 2);

    utils->user = QStringLiteral("noone");
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("AB12")));
        QVERIFY(utils->validateLoginId());
    }
    QCOMPARE(utils->user, QStringLiteral("Lee O'Neil"));

    dialog.PushButton15->click(); // no code typed: the stored one stays
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Code FROM Personel WHERE SP='LO'")),
             QStringList{LoginCode::hash(QStringLiteral("AB12"))});
    dialog.LineEdit31->setText(QStringLiteral("zz9"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Preferences"),
                       codeChanged(QStringLiteral("Lee O'Neil")));
        dialog.PushButton15->click();
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Code FROM Personel WHERE SP='LO'")),
             QStringList{LoginCode::hash(QStringLiteral("ZZ9"))});
    QCOMPARE(dialog.LineEdit31->text(), QString());

    const QString log = rows(t.db(), QStringLiteral("SELECT Action, Who, Info FROM Actions")).join(QLatin1Char('\n'));
    QVERIFY(log.contains(QStringLiteral("NEW USER LEE O'NEIL ADDED TO SYSTEM")));
    for (const QString& secret : {QStringLiteral("AB12"), QStringLiteral("ZZ9"), LoginCode::hash(QStringLiteral("AB12")).toUpper()})
        QVERIFY2(!log.contains(secret), qPrintable(secret));
    for (const QLineEdit* field : dialog.findChildren<QLineEdit*>())
        QVERIFY2(!field->text().contains(LoginCode::hash(QStringLiteral("ZZ9"))), qPrintable(field->objectName()));
}

void TestPrefsUsers::newUserNamedLikeAnother_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    const struct {
        const char* stored;
        const char* typed;
        bool refused;
    } cases[] = {
        {"Dee", "DEE", true},    {"Zoë", "ZOË", true},  {"Мария", "мария", true}, {"WEISS", "Weiß", true},
        {"Weiß", "weiss", true}, {"Zoë", "Zoe", false}, {"Weiß", "Weis", false},
    };
    for (const Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        for (const auto& c : cases)
            QTest::addRow("%s: %s then %s", qPrintable(TestDatabase::backendName(backend)), c.stored, c.typed)
                << backend << QString::fromUtf8(c.stored) << QString::fromUtf8(c.typed) << c.refused;
    }
}

// A new user whom the till would take for an existing one (her name in other capitals, "ß" written
// "SS") is refused with a message before anything is written; other letters make another person.
void TestPrefsUsers::newUserNamedLikeAnother()
{
    QFETCH(Backend, backend);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(addUser(t.db(), stored, QStringLiteral("1111")));
    PrefsFixture::start(m_install.path());
    Prefs dialog;
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("New User"), QStringLiteral("Enter the new users name"))
            .answer(typed);
        prompts.expect(Prompt::Kind::Text, QStringLiteral("New User")).answer(QStringLiteral("XX"));
        prompts.expect(Prompt::Kind::Text, QStringLiteral("New User")).answer(QStringLiteral("2222"));
        if (refused)
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("New User"),
                           QStringLiteral("There is a user '%1' already.\nNames that differ only in capitals or "
                                          "trailing blanks are one person at the till: choose another name.")
                               .arg(stored));
        dialog.PushButton16->click();
        QCOMPARE(prompts.pending(), 0);
    }
    QStringList names = rows(t.db(), QStringLiteral("SELECT Name FROM Personel WHERE Name<>'Admin'"));
    names.sort();
    QStringList expected{stored};
    if (!refused)
        expected << typed;
    expected.sort();
    QCOMPARE(names, expected);
}

// Delete asks first and takes the user with every open session; unlock ends the user's sessions on
// every station and leaves the others'; both say so when nobody is selected, and a "&No" changes
// nothing.
void TestPrefsUsers::deleteAndUnlock()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(t.openAnother(QStringLiteral("till2")));
    const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("till2"));
    QVERIFY(addUser(t.db(), QStringLiteral("Sam"), QStringLiteral("1")));
    QVERIFY(addUser(t.db(), QStringLiteral("Kim"), QStringLiteral("2")));
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Login (Name, Host) VALUES ('Sam', 'till1')")));
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Login (Name, Host) VALUES ('Kim', 'till1')")));
    PrefsFixture::start(m_install.path());
    Prefs dialog;

    QVERIFY(select(dialog, QStringLiteral("Sam")));
    // Another station logs Sam in meanwhile (the first row went away there).
    QVERIFY(exec(other, QStringLiteral("DELETE FROM Login WHERE Name='Sam'")));
    QVERIFY(exec(other, QStringLiteral("INSERT INTO Login (Name, Host) VALUES ('Sam', 'till2')")));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Unlock User")).press(QStringLiteral("&No"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Unlock User"), QStringLiteral("Operation cancelled"));
        dialog.pushButton17->click();
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Unlock User"),
                       QStringLiteral("Confirm that you will unlock user 'Sam', this will result in their sessions "
                                      "terminating"))
            .press(QStringLiteral("&Yes"));
        dialog.pushButton17->click();
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Name, Host FROM Login")), QStringList{QStringLiteral("Kim|till1")});
    QCOMPARE(dialog.ListBox1->currentItem()->text(), QStringLiteral("Sam"));

    QVERIFY(select(dialog, QStringLiteral("Kim")));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Delete User"),
                       QStringLiteral("Confirm that you will remove user 'Kim' from the system"))
            .press(QStringLiteral("&Yes"));
        dialog.PushButton14->click();
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Name FROM Personel ORDER BY Name")),
             (QStringList{QStringLiteral("Admin"), QStringLiteral("Sam")}));
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("Login")), 0);
    QCOMPARE(dialog.ListBox1->count(), 2);
    QVERIFY(actionLog(t.db()).contains(QStringLiteral("PERSONEL|USER KIM DELETED FROM SYSTEM")));

    dialog.ListBox1->setCurrentItem(nullptr);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Delete User"),
                       QStringLiteral("You must have a user selected to perform a delete"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Unlock User"),
                       QStringLiteral("You must have a user selected to perform an unlock"));
        dialog.PushButton14->click();
        dialog.pushButton17->click();
    }
}

void TestPrefsUsers::loginCodeInUseRefusedInWords_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("adding"); // a new person with the code, or the code typed for a person there
    for (const Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray name = TestDatabase::backendName(backend).toUtf8();
        QTest::newRow((name + ": a new person").constData()) << backend << true;
        QTest::newRow((name + ": a person's new code").constData()) << backend << false;
    }
}

// A login code another person has (typed in other capitals: a code is one in any case) is refused in
// words before anything is written: the box holds no statement, driver text or hash, the action log
// has no row of it, nobody is added and no code changes. A person may type the code she has.
void TestPrefsUsers::loginCodeInUseRefusedInWords()
{
    QFETCH(Backend, backend);
    QFETCH(bool, adding);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(addUser(t.db(), QStringLiteral("Zoë Brandt"), QStringLiteral("AB12")));
    QVERIFY(addUser(t.db(), QStringLiteral("Jürgen ÖZTÜRK"), QStringLiteral("4711")));
    const QString codes = QStringLiteral("SELECT Name, Code FROM Personel ORDER BY Code");
    const QStringList before = rows(t.db(), codes);
    PrefsFixture::start(m_install.path());
    Prefs dialog;
    {
        ScriptedPrompts prompts;
        if (adding) {
            prompts.expect(Prompt::Kind::Text, QStringLiteral("New User"), QStringLiteral("Enter the new users name"))
                .answer(QStringLiteral("Ängela da Silva"));
            prompts.expect(Prompt::Kind::Text, QStringLiteral("New User")).answer(QStringLiteral("ÄS"));
            prompts.expect(Prompt::Kind::Text, QStringLiteral("New User")).answer(QStringLiteral("ab12"));
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("New User"), kCodeInUse);
            dialog.PushButton16->click();
        } else {
            QVERIFY(select(dialog, QStringLiteral("Jürgen ÖZTÜRK")));
            dialog.LineEdit31->setText(QStringLiteral("ab12"));
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Preferences"), kCodeInUse);
            dialog.PushButton15->click();
        }
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(rows(t.db(), codes), before);
    QCOMPARE(actionLog(t.db()).filter(QStringLiteral("PERSONEL|")), QStringList());

    if (!adding) {
        dialog.LineEdit31->setText(QStringLiteral("4711"));
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Preferences"),
                       codeChanged(QStringLiteral("Jürgen ÖZTÜRK")));
        dialog.PushButton15->click();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(rows(t.db(), codes), before);
    }
}

void TestPrefsUsers::codeTypedAfterRefusal_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("name");        // whose code is changed
    QTest::addColumn<QString>("oldCode");     // what that person had
    QTest::addColumn<QStringList>("refused"); // other people's codes, typed in turn
    QTest::addColumn<QString>("code");        // typed after them
    const struct {
        const char* row;
        const char* name;
        const char* oldCode;
        QStringList refused;
        const char* code;
    } cases[] = {
        {"Admin after the cashier's code", "Admin", "kqz", {QStringLiteral("2468")}, "7391"},
        {"a code in other capitals", "Zoë Brandt", "ZB1", {QStringLiteral("ab12")}, "kqz9"},
        {"two refused in a row", "Jürgen ÖZTÜRK", "AB12", {QStringLiteral("2468"), QStringLiteral("zb1")}, "5150"},
    };
    for (const Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        for (const auto& c : cases)
            QTest::addRow("%s: %s", qPrintable(TestDatabase::backendName(backend)), c.row)
                << backend << QString::fromUtf8(c.name) << QString::fromUtf8(c.oldCode) << c.refused
                << QString::fromUtf8(c.code);
    }
}

// The Code field is masked, so a refused code left in it would be the unseen start of the next code
// typed there. After each refusal the field is empty, and the code typed next by keys is the one
// stored, confirmed in words: it alone lets the person in; the refused codes stay their owners', and
// no code made of a refused one and the new one, nor the old code, lets anybody in.
void TestPrefsUsers::codeTypedAfterRefusal()
{
    QFETCH(Backend, backend);
    QFETCH(QString, name);
    QFETCH(QString, oldCode);
    QFETCH(QStringList, refused);
    QFETCH(QString, code);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QList<std::pair<QString, QString>> people = {{QStringLiteral("Sam"), QStringLiteral("2468")},
                                                       {QStringLiteral("Jürgen ÖZTÜRK"), QStringLiteral("AB12")},
                                                       {QStringLiteral("Zoë Brandt"), QStringLiteral("ZB1")}};
    for (const auto& [person, personCode] : people)
        QVERIFY(addUser(t.db(), person, personCode));
    PrefsFixture::start(m_install.path());
    Prefs dialog;
    QVERIFY(select(dialog, name));
    for (const QString& typed : std::as_const(refused)) {
        QTest::keyClicks(dialog.LineEdit31, typed);
        QCOMPARE(dialog.LineEdit31->text(), typed);
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Preferences"), kCodeInUse);
        dialog.PushButton15->click();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(dialog.LineEdit31->text(), QString());
    }
    {
        QTest::keyClicks(dialog.LineEdit31, code);
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Preferences"), codeChanged(name));
        dialog.PushButton15->click();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(dialog.LineEdit31->text(), QString());

    QCOMPARE(whoLogsIn(t.db(), code), name);
    for (const QString& typed : std::as_const(refused)) {
        const auto owner = std::find_if(people.cbegin(), people.cend(), [&](const auto& p) {
            return p.second.compare(typed, Qt::CaseInsensitive) == 0;
        });
        QVERIFY(owner != people.cend());
        QCOMPARE(whoLogsIn(t.db(), typed), owner->first);
        QCOMPARE(whoLogsIn(t.db(), typed + code), QString());
    }
    QCOMPARE(whoLogsIn(t.db(), refused.join(QString()) + code), QString());
    QCOMPARE(whoLogsIn(t.db(), oldCode), QString());
}

void TestPrefsUsers::loginCodeTakenMeanwhile_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("adding"); // a new person with the code, or the code typed for a person there
    for (const Backend backend : {Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray name = TestDatabase::backendName(backend).toUtf8();
        QTest::newRow((name + ": a new person").constData()) << backend << true;
        QTest::newRow((name + ": a person's new code").constData()) << backend << false;
    }
}

// Two back offices give one code at once: the other one's row is not yet committed when this one
// looks, so the UNIQUE key decides. This one waits for it, and once it is committed this one is
// refused in words, with nobody added and no code changed. A code typed for a person then finds the
// Code field empty, and what is typed next is the code stored.
void TestPrefsUsers::loginCodeTakenMeanwhile()
{
    QFETCH(Backend, backend);
    QFETCH(bool, adding);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QString person = QStringLiteral("Jürgen ÖZTÜRK");
    QVERIFY(addUser(t.db(), person, QStringLiteral("4711")));
    PrefsFixture::start(m_install.path());
    Prefs dialog;
    // This back office's connection, which the other one sees waiting for the key.
    const QString waiting =
        backend == Backend::PostgreSql
            ? QStringLiteral("SELECT cardinality(pg_blocking_pids(%1))")
                  .arg(rows(utils->db(), QStringLiteral("SELECT pg_backend_pid()")).value(0))
            : QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=%1 AND COMMAND<>'Sleep' "
                             "AND INFO LIKE '%2 Personel%'")
                  .arg(rows(utils->db(), QStringLiteral("SELECT CONNECTION_ID()")).value(0),
                       adding ? QStringLiteral("INSERT INTO") : QStringLiteral("UPDATE"));
    OtherStation other(t, waiting);
    QVERIFY(other.start([](const QSqlDatabase& station) {
        return addUser(station, QStringLiteral("Zoë Brandt"), QStringLiteral("ab12"));
    }));
    {
        ScriptedPrompts prompts;
        if (adding) {
            prompts.expect(Prompt::Kind::Text, QStringLiteral("New User")).answer(QStringLiteral("Ängela da Silva"));
            prompts.expect(Prompt::Kind::Text, QStringLiteral("New User")).answer(QStringLiteral("ÄS"));
            prompts.expect(Prompt::Kind::Text, QStringLiteral("New User")).answer(QStringLiteral("AB12"));
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("New User"), kCodeInUse);
            dialog.PushButton16->click();
        } else {
            QVERIFY(select(dialog, person));
            QTest::keyClicks(dialog.LineEdit31, QStringLiteral("AB12"));
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Preferences"), kCodeInUse);
            dialog.PushButton15->click();
        }
        other.join();
        QCOMPARE(prompts.pending(), 0);
    }
    QVERIFY(other.committed());
    QVERIFY2(other.waited(), "this back office never waited for the other one's row");
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Name, Code FROM Personel WHERE Name<>'Admin' ORDER BY Name")),
             (QStringList{person + QStringLiteral("|") + LoginCode::hash(QStringLiteral("4711")),
                          QStringLiteral("Zoë Brandt|") + LoginCode::hash(QStringLiteral("AB12"))}));
    if (adding)
        return;
    QCOMPARE(dialog.LineEdit31->text(), QString());
    {
        QTest::keyClicks(dialog.LineEdit31, QStringLiteral("5150"));
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Preferences"), codeChanged(person));
        dialog.PushButton15->click();
    }
    QCOMPARE(whoLogsIn(t.db(), QStringLiteral("5150")), person);
    QCOMPARE(whoLogsIn(t.db(), QStringLiteral("AB125150")), QString());
}

void TestPrefsUsers::updateConfirmsWhatWasStored_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("meanwhile"); // nothing, "removed" at another back office, the session "lost"
    QTest::addColumn<QString>("code");      // typed in the Code field; empty: the code is left as it is
    for (const Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(backend);
        QTest::addRow("%s: stored", qPrintable(name)) << backend << QString() << QStringLiteral("8642");
        QTest::addRow("%s: removed, a code typed", qPrintable(name))
            << backend << QStringLiteral("removed") << QStringLiteral("8642");
        QTest::addRow("%s: removed, rights only", qPrintable(name)) << backend << QStringLiteral("removed") << QString();
        if (backend == Backend::Sqlite)
            continue;
        QTest::addRow("%s: session lost, a code typed", qPrintable(name))
            << backend << QStringLiteral("lost") << QStringLiteral("8642");
        QTest::addRow("%s: session lost, rights only", qPrintable(name))
            << backend << QStringLiteral("lost") << QString();
    }
}

// Update confirms a login code only when its row was written. A person removed at another back office
// since the list was read is named as gone, with nothing stored and no code confirmed; a lost session is
// named as such, with what was not kept, never as a statement or the driver's words. Once the database
// can be reached again, the code typed again is stored and confirmed.
void TestPrefsUsers::updateConfirmsWhatWasStored()
{
    QFETCH(Backend, backend);
    QFETCH(QString, meanwhile);
    QFETCH(QString, code);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QString person = QStringLiteral("Sámi Øst-Ängström");
    QVERIFY(addUser(t.db(), person, QStringLiteral("1357")));
    QVERIFY(t.openAnother(QStringLiteral("other")));
    const auto closeOther = qScopeGuard([] { QSqlDatabase::removeDatabase(QStringLiteral("other")); });
    const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("other"));
    PrefsFixture::start(m_install.path());
    Prefs dialog;
    QVERIFY(select(dialog, person));
    dialog.CheckBox4->setChecked(true); // the Backup right
    QTest::keyClicks(dialog.LineEdit31, code);

    const QString title = QStringLiteral("Kelvarin - Preferences");
    const QString what = QStringLiteral("SELECT Code, Backup FROM Personel WHERE Name=:n");
    const Sql::Bindings whose = {{QStringLiteral("n"), person}};
    const QStringList before = rows(other, what, whose);
    {
        ScriptedPrompts prompts;
        if (meanwhile.isEmpty()) {
            prompts.expect(Prompt::Kind::Information, title, codeChanged(person));
        } else if (meanwhile == QLatin1String("removed")) {
            QVERIFY(exec(other, QStringLiteral("DELETE FROM Personel WHERE Name=:n"), whose));
            prompts.expect(Prompt::Kind::Warning, title,
                           code.isEmpty() ? person + QStringLiteral(" is no longer a user: another back office removed "
                                                                    "them meanwhile. Nothing was stored.")
                                          : person + QStringLiteral(" is no longer a user: another back office removed "
                                                                    "them meanwhile. The login code was not stored."));
        } else {
            QVERIFY(TestSql::endSession(utils->db(), other));
            prompts.expect(Prompt::Kind::Warning, title,
                           code.isEmpty()
                               ? QStringLiteral("The connection to the database was lost: the changes to %1 were not "
                                                "kept. Update again once the database can be reached.")
                                     .arg(person)
                               : QStringLiteral("The connection to the database was lost: the login code of %1 was not "
                                                "kept. Type it again and update once the database can be reached.")
                                     .arg(person));
        }
        dialog.PushButton15->click();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(prompts.seen().size(), 1);
    }
    QCOMPARE(dialog.LineEdit31->text(), QString());
    if (meanwhile.isEmpty()) {
        QCOMPARE(rows(other, what, whose), QStringList{LoginCode::hash(code) + QStringLiteral("|Y")});
        QCOMPARE(whoLogsIn(t.db(), code), person);
        return;
    }
    if (meanwhile == QLatin1String("removed")) {
        QCOMPARE(rows(other, what, whose), QStringList());
        QVERIFY(dialog.ListBox1->findItems(person, Qt::MatchExactly).isEmpty());
        QCOMPARE(actionLog(other).filter(QStringLiteral("PERSONEL|")), QStringList());
        return;
    }
    QCOMPARE(rows(other, what, whose), before);
    QSqlDatabase db = utils->db();
    QVERIFY(DbConnection::reopen(db, nullptr));
    QTest::keyClicks(dialog.LineEdit31, QStringLiteral("8642"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, title, codeChanged(person));
        dialog.PushButton15->click();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(rows(other, what, whose), QStringList{LoginCode::hash(QStringLiteral("8642")) + QStringLiteral("|Y")});
}

KELVARIN_TEST_MAIN(TestPrefsUsers)
#include "tst_prefsusers.moc"
