/*
 * Tests for Prompt, through which message boxes, text and item inputs, file dialogs and custom
 * dialogs are asked; each call becomes a Prompt::Request handed to the installed handler.
 * ScriptedPrompts installs a handler that matches each request against its expectations in order,
 * answers it, and keeps the requests for seen() and the unanswered count for pending(). Cases that
 * must fail run in a child copy of this same executable, picked by an environment variable and the
 * data tag, so their failure can be judged from outside by exit code and output. The rest open a
 * shop database with FileLocks::OpenShop and check that file prompts refuse its files by any name,
 * and that pictures and real dialogs leave this process's POSIX lock count on it unchanged.
 */
#include "FileLocks.h"
#include "TestMain.h"

#include "core/DbConnection.h"
#include "core/FileDialogs.h"
#include "core/Prompt.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QProcess>
#include <QVBoxLayout>

#include <functional>
#include <vector>

#include <unistd.h>

// Registers Prompt::Kind with Qt's meta-type system so it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(Prompt::Kind)

namespace {

// Routes to the Prompt call for the given kind; every kind other than Warning, Critical and
// Question, including the input and file kinds, ends up as an information box.
int showMessage(Prompt::Kind kind, const QString& title, const QString& text, const QStringList& buttons = {},
                int defaultButton = 0, int escapeButton = -1)
{
    switch (kind) {
    case Prompt::Kind::Warning:
        return Prompt::warning(nullptr, title, text, buttons, defaultButton, escapeButton);
    case Prompt::Kind::Critical:
        return Prompt::critical(nullptr, title, text, buttons, defaultButton, escapeButton);
    case Prompt::Kind::Question:
        return Prompt::question(nullptr, title, text, buttons, defaultButton, escapeButton);
    default:
        return Prompt::information(nullptr, title, text, buttons, defaultButton, escapeButton);
    }
}

// OpenFile and every kind besides SaveFile and Directory end up as an open-file prompt; the
// Directory prompt takes no filter, so the one given is dropped.
QString askForFile(Prompt::Kind kind, const QString& title, const QString& dir, const QString& filter)
{
    switch (kind) {
    case Prompt::Kind::SaveFile:
        return Prompt::getSaveFileName(nullptr, title, dir, filter);
    case Prompt::Kind::Directory:
        return Prompt::getExistingDirectory(nullptr, title, dir);
    default:
        return Prompt::getOpenFileName(nullptr, title, dir, filter);
    }
}

// A small modal dialog of the kind the program runs through Prompt::exec: the quantity keypad.
class QuantityDialog : public QDialog
{
public:
    // The object name is what expectDialog matches on (customDialog expects "NumEntry", the
    // failing case expects "Keypad"), while the window title is what the script records as the
    // request's title.
    QuantityDialog()
    {
        setObjectName(QStringLiteral("NumEntry"));
        setWindowTitle(QStringLiteral("Quantity"));
        // Parented to the dialog, so the dialog deletes it.
        quantityLineEdit = new QLineEdit(this);
        quantityLineEdit->setObjectName(QStringLiteral("quantityLineEdit"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(quantityLineEdit);
    }

    // Public so a test can read what a scripted callback typed once Prompt::exec has returned.
    QLineEdit* quantityLineEdit = nullptr;
};

// Puts a raw handler in place for one scope.
class HandlerScope
{
public:
    // setHandler hands back the handler it replaces, which is kept so the destructor can put it
    // back when the scope ends, even when a QCOMPARE returns early.
    explicit HandlerScope(Prompt::Handler handler)
        : m_previous(Prompt::setHandler(std::move(handler)))
    {
    }
    ~HandlerScope() { Prompt::setHandler(m_previous); }
    // Copying is removed so that two scopes can never both restore the same earlier handler.
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    Prompt::Handler m_previous;
};

// Scripts that go wrong on purpose. Each runs in a copy of this program (see scriptFailures) and
// returns the answer its prompt got, so the copy can report it.
struct FailureCase {
    const char* tag;
    bool fails;           // the copy's test must fail
    QStringList mentions; // its failure message names these
    QString answer;       // what the program got back from the prompt
    // Called only inside the child copy; its return value is printed there as the "answer" line.
    std::function<QString()> run;
};

// The table is built once, on first call, and is read both by scriptFailures_data for the rows and
// by the child copy to find the case by its tag, so both see the same order and tags.
const std::vector<FailureCase>& failureCases()
{
    // These locals are captured by value in the lambdas, so the lambdas keep their own copies
    // after this call returns.
    const QString kelvarin = QStringLiteral("Kelvarin");
    const QStringList yesNo = {QStringLiteral("&Yes"), QStringLiteral("&No")};
    static const std::vector<FailureCase> cases = {
        {"scripted prompt passes",
         false,
         {},
         QStringLiteral("0"),
         [=] {
             // Both prompt and answer match the script, so the copy passes and reports 0, the
             // index of "&Yes".
             ScriptedPrompts prompts;
             prompts.expect(Prompt::Kind::Question, kelvarin, QStringLiteral("Delete this item?"))
                 .press(QStringLiteral("&Yes"));
             return QString::number(Prompt::question(nullptr, kelvarin, QStringLiteral("Delete this item?"), yesNo));
         }},
        // Nobody scripted it: the handler every test starts with fails it and closes it as with Escape.
        {"unexpected question",
         true,
         {kelvarin, QStringLiteral("Delete this item?")},
         QStringLiteral("1"),
         [=] {
             // No escape button is named here (escapeButton stays -1) and the copy reports 1 after
             // the failing close.
             return QString::number(Prompt::question(nullptr, kelvarin, QStringLiteral("Delete this item?"), yesNo));
         }},
        {"unexpected question with its own escape button",
         true,
         {QStringLiteral("Close the till?")},
         QStringLiteral("0"),
         [=] {
             const QStringList buttons = {QStringLiteral("&Cancel"), QStringLiteral("C&lose")};
             // Default button 1 and escape button 0: the expected answer 0 shows that the failing
             // close takes the named escape index, not the default.
             return QString::number(
                 Prompt::question(nullptr, kelvarin, QStringLiteral("Close the till?"), buttons, 1, 0));
         }},
        {"unexpected text input",
         true,
         {QStringLiteral("Discount"), QStringLiteral("Reason for the discount")},
         QStringLiteral("cancelled"),
         [] {
             bool ok = true;
             const QString text =
                 Prompt::getText(nullptr, QStringLiteral("Discount"), QStringLiteral("Reason for the discount"),
                                 QLineEdit::Normal, QStringLiteral("typed"), &ok);
             // When ok is false the text is prefixed with "cancelled", so the expected "cancelled"
             // proves both that ok was cleared and that no text came back, even though "typed" was
             // offered as the start value.
             return ok ? text : QStringLiteral("cancelled") + text;
         }},
        {"unexpected dialog",
         true,
         {QStringLiteral("Quantity"), QStringLiteral("NumEntry")},
         QStringLiteral("0"),
         [] {
             QuantityDialog dialog;
             // With no script in place the dialog is closed unshown; the expected 0 is
             // QDialog::Rejected.
             return QString::number(Prompt::exec(&dialog));
         }},
        {"wrong title",
         true,
         {QStringLiteral("\"Printer\""), QStringLiteral("Printer offline"), QStringLiteral("\"Kelvarin\"")},
         QStringLiteral("0"),
         [=] {
             // The failure must quote both the expected and the actual title, as the quoted
             // mentions show.
             ScriptedPrompts prompts;
             prompts.expect(Prompt::Kind::Warning, kelvarin, QStringLiteral("Printer offline"));
             return QString::number(
                 Prompt::warning(nullptr, QStringLiteral("Printer"), QStringLiteral("Printer offline")));
         }},
        {"wrong text",
         true,
         {kelvarin, QStringLiteral("Delete this line?")},
         QStringLiteral("1"),
         [=] {
             // The texts differ in their last word; the press is not applied and the box closes as
             // with Escape, giving 1.
             ScriptedPrompts prompts;
             prompts.expect(Prompt::Kind::Question, kelvarin, QStringLiteral("Delete this item?"))
                 .press(QStringLiteral("&Yes"));
             return QString::number(Prompt::question(nullptr, kelvarin, QStringLiteral("Delete this line?"), yesNo));
         }},
        {"longer text than expected",
         true,
         {QStringLiteral("Delete this item? It was sent to the kitchen.")},
         QStringLiteral("1"),
         [=] {
             // The expected text is only the start of the actual one, and that still fails:
             // expect() compares whole text, and only textContains matches a part.
             ScriptedPrompts prompts;
             prompts.expect(Prompt::Kind::Question, kelvarin, QStringLiteral("Delete this item?"))
                 .press(QStringLiteral("&Yes"));
             return QString::number(Prompt::question(
                 nullptr, kelvarin, QStringLiteral("Delete this item? It was sent to the kitchen."), yesNo));
         }},
        {"wrong kind",
         true,
         {QStringLiteral("critical"), kelvarin, QStringLiteral("Stock saved")},
         QStringLiteral("0"),
         [=] {
             // The failure message must name the kind that actually came ("critical") along with
             // title and text.
             ScriptedPrompts prompts;
             prompts.expect(Prompt::Kind::Information, kelvarin, QStringLiteral("Stock saved"));
             return QString::number(Prompt::critical(nullptr, kelvarin, QStringLiteral("Stock saved")));
         }},
        {"button the box does not have",
         true,
         {QStringLiteral("&Delete"), kelvarin, QStringLiteral("Delete this item?")},
         QStringLiteral("1"),
         [=] {
             // "&Delete" is not among the box's buttons, so the copy fails naming it and the box
             // closes as with Escape, giving 1.
             ScriptedPrompts prompts;
             prompts.expect(Prompt::Kind::Question, kelvarin, QStringLiteral("Delete this item?"))
                 .press(QStringLiteral("&Delete"));
             return QString::number(Prompt::question(nullptr, kelvarin, QStringLiteral("Delete this item?"), yesNo));
         }},
        {"expected prompt never came",
         true,
         {QStringLiteral("never came"), kelvarin, QStringLiteral("Stock updated")},
         QStringLiteral("none"),
         [=] {
             // Nothing is asked, so the failure can only be reported when the script ends with an
             // expectation still pending; the message must say "never came".
             ScriptedPrompts prompts;
             prompts.expect(Prompt::Kind::Information, kelvarin, QStringLiteral("Stock updated"));
             return QStringLiteral("none");
         }},
        {"prompts out of order",
         true,
         {QStringLiteral("Second")},
         QStringLiteral("0 0"),
         [=] {
             ScriptedPrompts prompts;
             prompts.expect(Prompt::Kind::Information, kelvarin, QStringLiteral("First"));
             prompts.expect(Prompt::Kind::Information, kelvarin, QStringLiteral("Second"));
             // "Second" arrives while "First" is next in line; the copy must fail naming "Second",
             // and both boxes still report 0.
             const int second = Prompt::information(nullptr, kelvarin, QStringLiteral("Second"));
             const int first = Prompt::information(nullptr, kelvarin, QStringLiteral("First"));
             return QStringLiteral("%1 %2").arg(second).arg(first);
         }},
        {"one prompt more than scripted",
         true,
         {QStringLiteral("Print a copy?")},
         QStringLiteral("0 1"),
         [=] {
             ScriptedPrompts prompts;
             prompts.expect(Prompt::Kind::Question, kelvarin, QStringLiteral("Print the slip?"))
                 .press(QStringLiteral("&Yes"));
             // The first question is scripted and pressed "&Yes" (0); the second has no
             // expectation left and closes as with Escape (1), giving "0 1".
             const int slip = Prompt::question(nullptr, kelvarin, QStringLiteral("Print the slip?"), yesNo);
             const int copy = Prompt::question(nullptr, kelvarin, QStringLiteral("Print a copy?"), yesNo);
             return QStringLiteral("%1 %2").arg(slip).arg(copy);
         }},
        // A script answers only while it lives; afterwards prompts meet the failing handler again.
        {"prompt after the script ended",
         true,
         {QStringLiteral("Shift closed")},
         QStringLiteral("0"),
         [=] {
             {
                 ScriptedPrompts prompts;
                 prompts.expect(Prompt::Kind::Information, kelvarin, QStringLiteral("Shift opened"));
                 // Answered by the script inside this block; the next prompt comes after the
                 // script's destructor and meets the failing handler.
                 Prompt::information(nullptr, kelvarin, QStringLiteral("Shift opened"));
             }
             return QString::number(Prompt::information(nullptr, kelvarin, QStringLiteral("Shift closed")));
         }},
        {"other dialog than expected",
         true,
         {QStringLiteral("Quantity"), QStringLiteral("NumEntry")},
         QStringLiteral("0 untouched"),
         [] {
             bool touched = false;
             ScriptedPrompts prompts;
             // The scripted name "Keypad" differs from the dialog's "NumEntry", so the callback
             // must not run; "0 untouched" shows the dialog was rejected without it.
             prompts.expectDialog(QStringLiteral("Keypad"), [&](QDialog*) {
                 touched = true;
                 return int(QDialog::Accepted);
             });
             QuantityDialog dialog;
             const int result = Prompt::exec(&dialog);
             return QStringLiteral("%1 %2").arg(result).arg(touched ? QStringLiteral("touched")
                                                                    : QStringLiteral("untouched"));
         }},
    };
    return cases;
}

// Set only in the environment that scriptFailures gives the child copy; the parent run never has
// it.
bool inFailureCopy()
{
    return qEnvironmentVariableIsSet("KELVARIN_PROMPT_FAILURE_CASE");
}


// Counts the locks FileLocks::posixLocksOn reports for this process on the path. Closing any
// descriptor of a file drops all of a process's POSIX record locks on it, so a drop in this count
// means some code opened and closed a database file.
int ownLocks(const QString& path)
{
    return FileLocks::posixLocksOn(QCoreApplication::applicationPid(), path);
}

using FileLocks::OpenShop;

// Makes a POSIX hard link (a second name for the same file) via link(2); true only when the call
// returns 0. encodeName turns the path into the bytes the file system expects.
bool hardLink(const QString& target, const QString& name)
{
    return ::link(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()) == 0;
}

} // namespace

// The prompt facility and the script tests answer it with: answered prompts, cancelled ones, and
// prompts the script did not foresee, which must fail the test instead of waiting on a window.
class TestPrompt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messageBoxes_data();
    void messageBoxes();
    void inputs_data();
    void inputs();
    void fileDialogs_data();
    void fileDialogs();
    void unconfirmedAnswerGivesNoText();
    void databaseFilesAreRefused_data();
    void databaseFilesAreRefused();
    void picturesOfTheDatabaseAreNotRead_data();
    void picturesOfTheDatabaseAreNotRead();
    void dialogsLeaveTheDatabaseLocked_data();
    void dialogsLeaveTheDatabaseLocked();
    void customDialog_data();
    void customDialog();
    void scriptRunsInOrderAndNests();
    void scriptFailures_data();
    void scriptFailures();
};

// Rows choose a button either by its text or by its index; when neither is given the script's
// default press applies.
void TestPrompt::messageBoxes_data()
{
    QTest::addColumn<Prompt::Kind>("kind");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("pressText"); // empty: press by index
    QTest::addColumn<int>("pressIndex");    // -1: leave the script's default
    QTest::addColumn<int>("pressed");

    const QStringList yesNo = {QStringLiteral("&Yes"), QStringLiteral("&No")};
    // No buttons given: the box gets a single "OK" button, and the expected answer with no press
    // scripted is 0.
    QTest::newRow("information with the OK button")
        << Prompt::Kind::Information << QStringList() << QString() << -1 << 0;
    QTest::newRow("warning, button by text")
        << Prompt::Kind::Warning << QStringList{QStringLiteral("&Retry"), QStringLiteral("&Cancel")}
        << QStringLiteral("&Cancel") << -1 << 1;
    // Pressed by index 2, the third button, which is also the returned value.
    QTest::newRow("critical, button by index")
        << Prompt::Kind::Critical
        << QStringList{QStringLiteral("&Abort"), QStringLiteral("&Retry"), QStringLiteral("&Ignore")} << QString() << 2
        << 2;
    QTest::newRow("question, first button by text")
        << Prompt::Kind::Question << yesNo << QStringLiteral("&Yes") << -1 << 0;
    QTest::newRow("question, last button by text")
        << Prompt::Kind::Question << yesNo << QStringLiteral("&No") << -1 << 1;
}

void TestPrompt::messageBoxes()
{
    QFETCH(Prompt::Kind, kind);
    QFETCH(QStringList, buttons);
    QFETCH(QString, pressText);
    QFETCH(int, pressIndex);
    QFETCH(int, pressed);

    // The expectation is kept by reference so the row's press can be added after expect() returns.
    ScriptedPrompts prompts;
    ScriptedPrompts::Expectation& e =
        prompts.expect(kind, QStringLiteral("Kelvarin"), QStringLiteral("Table 4 is open."));
    // Text takes precedence over the index; a row with empty text and index -1 leaves the
    // expectation without a press.
    if (!pressText.isEmpty())
        e.press(pressText);
    else if (pressIndex >= 0)
        e.press(pressIndex);

    QCOMPARE(showMessage(kind, QStringLiteral("Kelvarin"), QStringLiteral("Table 4 is open."), buttons), pressed);
    QCOMPARE(prompts.pending(), 0);
    QCOMPARE(prompts.seen().size(), 1);
    const Prompt::Request& shown = prompts.seen().first();
    QCOMPARE(shown.kind, kind);
    // An empty button list is recorded as the one "OK" button the box gets, so the recorded
    // request shows what the real box would have shown.
    QCOMPARE(shown.buttons, buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons);
}

void TestPrompt::inputs_data()
{
    QTest::addColumn<Prompt::Kind>("kind");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("ok");

    // Text answers come back exactly as scripted.
    QTest::newRow("text answered") << Prompt::Kind::Text << false << QStringLiteral("Wrong item")
                                   << QStringLiteral("Wrong item") << true;
    // An empty answer that was confirmed is not a cancel.
    QTest::newRow("text answered empty") << Prompt::Kind::Text << false << QString() << QString() << true;
    // A cancelled text answer gives an empty string with ok false, which only the ok flag tells
    // apart from the confirmed empty answer above.
    QTest::newRow("text cancelled") << Prompt::Kind::Text << true << QString() << QString() << false;
    QTest::newRow("item answered") << Prompt::Kind::Item << false << QStringLiteral("Table 2")
                                   << QStringLiteral("Table 2") << true;
    QTest::newRow("item cancelled") << Prompt::Kind::Item << true << QString() << QString() << false;
}

void TestPrompt::inputs()
{
    QFETCH(Prompt::Kind, kind);
    QFETCH(bool, cancelled);
    QFETCH(QString, given);
    QFETCH(QString, result);
    QFETCH(bool, ok);

    ScriptedPrompts prompts;
    ScriptedPrompts::Expectation& e = prompts.expect(kind, QStringLiteral("Kelvarin"), QStringLiteral("Choose"));
    if (cancelled)
        e.cancel();
    else
        e.answer(given);

    const QStringList tables = {QStringLiteral("Table 1"), QStringLiteral("Table 2")};
    // Set to the opposite of the expected flag, so the later comparison proves that getText or
    // getItem wrote it.
    bool confirmed = !ok;
    // Password echo, the "start" value and getItem's current index 1 are passed only so the
    // recorded request can be checked below.
    const QString answer = kind == Prompt::Kind::Text
                               ? Prompt::getText(nullptr, QStringLiteral("Kelvarin"), QStringLiteral("Choose"),
                                                 QLineEdit::Password, QStringLiteral("start"), &confirmed)
                               : Prompt::getItem(nullptr, QStringLiteral("Kelvarin"), QStringLiteral("Choose"), tables,
                                                 1, false, &confirmed);
    QCOMPARE(answer, result);
    QCOMPARE(confirmed, ok);
    QCOMPARE(prompts.pending(), 0);

    // What the real dialog would have been built from.
    const Prompt::Request& shown = prompts.seen().first();
    if (kind == Prompt::Kind::Text) {
        QCOMPARE(shown.echo, QLineEdit::Password);
        QCOMPARE(shown.value, QStringLiteral("start"));
    } else {
        QCOMPARE(shown.items, tables);
        // getItem's current index is recorded in the request's defaultButton field.
        QCOMPARE(shown.defaultButton, 1);
        QCOMPARE(shown.editable, false);
    }
}

void TestPrompt::fileDialogs_data()
{
    QTest::addColumn<Prompt::Kind>("kind");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("result");

    QTest::newRow("open answered") << Prompt::Kind::OpenFile << false << QStringLiteral("/tmp/in/stock.csv");
    QTest::newRow("open cancelled") << Prompt::Kind::OpenFile << true << QString();
    QTest::newRow("save answered") << Prompt::Kind::SaveFile << false << QStringLiteral("/tmp/in/stock.csv");
    QTest::newRow("save cancelled") << Prompt::Kind::SaveFile << true << QString();
    QTest::newRow("folder answered") << Prompt::Kind::Directory << false << QStringLiteral("/tmp/in/stock.csv");
    QTest::newRow("folder cancelled") << Prompt::Kind::Directory << true << QString();
}

void TestPrompt::fileDialogs()
{
    QFETCH(Prompt::Kind, kind);
    QFETCH(bool, cancelled);
    QFETCH(QString, result);

    ScriptedPrompts prompts;
    // No text is given, so only the kind and the title must match.
    ScriptedPrompts::Expectation& e = prompts.expect(kind, QStringLiteral("Import stock"));
    if (cancelled)
        e.cancel();
    else
        e.answer(QStringLiteral("/tmp/in/stock.csv"));

    // The filter holds two entries separated by ";;"; the recorded request keeps them split into
    // items, and the directory prompt, which takes no filter, records none.
    QCOMPARE(askForFile(kind, QStringLiteral("Import stock"), QStringLiteral("/tmp/in"),
                        QStringLiteral("CSV files (*.csv);;All files (*)")),
             result);
    QCOMPARE(prompts.pending(), 0);
    const Prompt::Request& shown = prompts.seen().first();
    // The starting directory is recorded in the request's value field.
    QCOMPARE(shown.value, QStringLiteral("/tmp/in"));
    const QStringList filters = {QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")};
    QCOMPARE(shown.items, kind == Prompt::Kind::Directory ? QStringList() : filters);
}

// Whatever a handler put in the text, an answer that was not confirmed gives nothing back.
void TestPrompt::unconfirmedAnswerGivesNoText()
{
    // The handler replaces whatever is installed until the end of this test; it refuses every
    // request yet fills in text, to show the text is dropped.
    HandlerScope scope([](const Prompt::Request&) {
        Prompt::Answer a;
        a.accepted = false;
        a.text = QStringLiteral("half typed");
        return a;
    });
    bool ok = true;
    QCOMPARE(Prompt::getText(nullptr, QStringLiteral("Kelvarin"), QStringLiteral("Name"), QLineEdit::Normal, {}, &ok),
             QString());
    QCOMPARE(ok, false);
    ok = true;
    QCOMPARE(Prompt::getItem(nullptr, QStringLiteral("Kelvarin"), QStringLiteral("Table"), {QStringLiteral("Table 1")},
                             0, true, &ok),
             QString());
    QCOMPARE(ok, false);
    // The file prompts have no ok flag, so an empty string is their only sign of a cancel.
    QCOMPARE(Prompt::getOpenFileName(nullptr, QStringLiteral("Import")), QString());
    QCOMPARE(Prompt::getSaveFileName(nullptr, QStringLiteral("Export")), QString());
    QCOMPARE(Prompt::getExistingDirectory(nullptr, QStringLiteral("Folder")), QString());
}

void TestPrompt::customDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("result");

    QTest::newRow("filled in and accepted") << QStringLiteral("3") << int(QDialog::Accepted);
    QTest::newRow("rejected") << QString() << int(QDialog::Rejected);
    // Any result code the callback returns, here 7, must come back from exec unchanged.
    QTest::newRow("ended with its own code") << QStringLiteral("12") << 7;
}

void TestPrompt::customDialog()
{
    QFETCH(QString, typed);
    QFETCH(int, result);

    QuantityDialog dialog;
    QDialog* given = nullptr;
    ScriptedPrompts prompts;
    // The callback gets the very dialog passed to exec, finds the line edit by its object name and
    // types into it; its return value becomes exec's result.
    prompts.expectDialog(QStringLiteral("NumEntry"), [&](QDialog* d) {
        given = d;
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("quantityLineEdit"));
        if (edit)
            edit->setText(typed);
        return result;
    });

    QCOMPARE(Prompt::exec(&dialog), result);
    QCOMPARE(given, static_cast<QDialog*>(&dialog));
    QCOMPARE(dialog.quantityLineEdit->text(), typed);
    // The dialog is handed to the callback but never shown.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(prompts.pending(), 0);
    // The recorded title comes from the dialog's window title, not its object name.
    QCOMPARE(prompts.seen().first().title, QStringLiteral("Quantity"));
}

// Prompts are answered in the order scripted; a partial text or no title matches; a script made
// inside another answers until it ends and then hands back to the outer one.
void TestPrompt::scriptRunsInOrderAndNests()
{
    const QString kelvarin = QStringLiteral("Kelvarin");
    const QStringList yesNo = {QStringLiteral("&Yes"), QStringLiteral("&No")};
    ScriptedPrompts outer;
    // textContains lets the question match on part of its text: "Give change of R 12.50 now?"
    // contains "R 12.50".
    outer.expect(Prompt::Kind::Question, kelvarin).textContains(QStringLiteral("R 12.50")).press(QStringLiteral("&No"));
    // An empty title matches any title, so the box below titled "Cash drawer" is accepted and
    // recorded under that title.
    outer.expect(Prompt::Kind::Warning, QString(), QStringLiteral("Drawer open")).press(0);
    outer.expect(Prompt::Kind::Text, kelvarin, QStringLiteral("Reason")).answer(QStringLiteral("Refund"));
    // pending() counts expectations not yet answered; each answered prompt lowers it by one.
    QCOMPARE(outer.pending(), 3);

    QCOMPARE(Prompt::question(nullptr, kelvarin, QStringLiteral("Give change of R 12.50 now?"), yesNo), 1);
    QCOMPARE(outer.pending(), 2);
    QCOMPARE(Prompt::warning(nullptr, QStringLiteral("Cash drawer"), QStringLiteral("Drawer open")), 0);
    {
        // While the inner script lives it answers prompts; the outer one's next expectation, the
        // text input, stays waiting.
        ScriptedPrompts inner;
        inner.expect(Prompt::Kind::Question, kelvarin, QStringLiteral("Print the slip?")).press(QStringLiteral("&Yes"));
        QCOMPARE(Prompt::question(nullptr, kelvarin, QStringLiteral("Print the slip?"), yesNo), 0);
        QCOMPARE(inner.seen().size(), 1);
    }
    // The inner script has ended, so this text input goes back to the outer script, which answers
    // "Refund".
    QCOMPARE(Prompt::getText(nullptr, kelvarin, QStringLiteral("Reason")), QStringLiteral("Refund"));

    QCOMPARE(outer.pending(), 0);
    QStringList titles;
    for (const Prompt::Request& r : outer.seen())
        titles << r.title;
    // Only three titles: the question the inner script answered is in its own seen() list, not the
    // outer one's.
    QCOMPARE(titles, (QStringList{kelvarin, QStringLiteral("Cash drawer"), kelvarin}));
}

// Each row runs in a fresh copy of this program, started with the handler every test starts with,
// so the copy's failure does not count here and a real dialog there would only hang the copy; this
// test stops it and fails. The copy must fail (or pass) and its failure message must say which
// prompt it was.
void TestPrompt::scriptFailures_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("mentions");
    QTest::addColumn<QString>("answer");
    // Each case's tag becomes the row name, which is how the copy finds the case again.
    for (const FailureCase& c : failureCases())
        QTest::newRow(c.tag) << c.fails << c.mentions << c.answer;
}

void TestPrompt::scriptFailures()
{
    QFETCH(bool, fails);
    QFETCH(QStringList, mentions);
    QFETCH(QString, answer);
    // The row's name, passed to the copy on its command line and matched against the case tags
    // inside it.
    const QString tag = QString::fromUtf8(QTest::currentDataTag());

    // Inside the copy: run only the case whose tag matches and print what its prompt returned;
    // this test adds no checks of its own there, so the copy passes or fails only by what the
    // script reports.
    if (inFailureCopy()) {
        for (const FailureCase& c : failureCases()) {
            if (tag == QLatin1String(c.tag))
                qInfo("answer: [%s]", qPrintable(c.run()));
        }
        return;
    }

    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Marks the child as a copy so it runs the case instead of starting a further copy.
    env.insert(QStringLiteral("KELVARIN_PROMPT_FAILURE_CASE"), QStringLiteral("1"));
    // Qt's offscreen platform lets the copy create widgets without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    copy.setProcessEnvironment(env);
    // QtTest takes a "function:tag" argument and runs only that row, so the copy runs just this
    // case.
    copy.start(QCoreApplication::applicationFilePath(), {QStringLiteral("scriptFailures:") + tag});
    QVERIFY2(copy.waitForStarted(), qPrintable(copy.errorString()));
    // Waits up to 30 seconds; a copy still running is taken as stuck in a real dialog, killed, and
    // waited for again so it is reaped before the test fails with its output.
    if (!copy.waitForFinished(30000)) {
        copy.kill();
        copy.waitForFinished();
        QFAIL(qPrintable(QStringLiteral("The copy hung, a real dialog waiting for input:\n") +
                         QString::fromUtf8(copy.readAllStandardOutput())));
    }
    const QString output = QString::fromUtf8(copy.readAllStandardOutput());
    QVERIFY2(copy.exitStatus() == QProcess::NormalExit, qPrintable(output));
    // A nonzero exit code must appear exactly when the case is meant to fail.
    QVERIFY2((copy.exitCode() != 0) == fails, qPrintable(output));

    // QtTest writes each failure on a line containing "FAIL!", so only those lines are searched
    // for the mentions.
    const QString failures = output.split(QLatin1Char('\n')).filter(QStringLiteral("FAIL!")).join(QLatin1Char('\n'));
    // Failure lines must appear exactly when the case is meant to fail.
    QVERIFY2(failures.isEmpty() != fails, qPrintable(output));
    for (const QString& m : mentions)
        QVERIFY2(failures.contains(m), qPrintable(QStringLiteral("\"%1\" not in:\n%2").arg(m, output)));
    // The copy's "answer: [...]" line must match the value expected for the case, which shows what
    // the prompt gave back even when the test failed.
    QVERIFY2(output.contains(QStringLiteral("answer: [%1]").arg(answer)), qPrintable(output));
}

// A file of the open database chosen in a file prompt, by any name, is refused in words and given back
// as a cancel; files beside it are given as chosen. The set-up's choice of an SQLite file (a save
// without the overwrite question) is the database itself and is taken.
void TestPrompt::databaseFilesAreRefused_data()
{
    QTest::addColumn<Prompt::Kind>("kind");
    QTest::addColumn<bool>("confirmOverwrite");
    QTest::addColumn<QString>("chosen"); // in the database's folder
    QTest::addColumn<bool>("refused");

    // The database, its -wal, -shm and -journal files are refused whether opened or saved over.
    QTest::newRow("open the database") << Prompt::Kind::OpenFile << true << "Kelvarin.db" << true;
    QTest::newRow("open its -wal") << Prompt::Kind::OpenFile << true << "Kelvarin.db-wal" << true;
    QTest::newRow("open its -shm") << Prompt::Kind::OpenFile << true << "Kelvarin.db-shm" << true;
    QTest::newRow("save over the database") << Prompt::Kind::SaveFile << true << "Kelvarin.db" << true;
    QTest::newRow("save over its -journal") << Prompt::Kind::SaveFile << true << "Kelvarin.db-journal" << true;
    // A symbolic link to the database is refused, since it names the same file.
    QTest::newRow("save through a link") << Prompt::Kind::SaveFile << true << "link.db" << true;
    QTest::newRow("save by a relative path") << Prompt::Kind::SaveFile << true << "sub/../Kelvarin.db-wal" << true;
    // A hard link with another name and extension is still refused, so the file's identity is
    // compared and not its name.
    QTest::newRow("open a hard link to it") << Prompt::Kind::OpenFile << true << "sub/logo.png" << true;
    QTest::newRow("save over a hard link to its -wal") << Prompt::Kind::SaveFile << true << "sub/wal.qbk" << true;
    // A name that only starts with the database's name, in the same folder, is not a file of the
    // database and is given back.
    QTest::newRow("save a backup beside it") << Prompt::Kind::SaveFile << true << "Kelvarin.db.qbk" << false;
    QTest::newRow("open its lock file") << Prompt::Kind::OpenFile << true << "Kelvarin.db.lock-1-0" << false;
    // Same file as the first save row, but asked without the overwrite question, which the comment
    // above calls the set-up's choice; it is given back.
    QTest::newRow("set-up's choice of the file") << Prompt::Kind::SaveFile << false << "Kelvarin.db" << false;
}

void TestPrompt::databaseFilesAreRefused()
{
    QFETCH(Prompt::Kind, kind);
    QFETCH(bool, confirmOverwrite);
    QFETCH(QString, chosen);
    QFETCH(bool, refused);
    // Opens a shop database in a temporary folder; its path and folder are used below.
    OpenShop shop;
    QVERIFY(shop.open());
    QVERIFY(QDir(shop.folder.path()).mkdir(QStringLiteral("sub")));
    // QFile::link makes a symbolic link; QVERIFY stops the test if either link cannot be made.
    QVERIFY(QFile::link(shop.path, shop.folder.filePath(QStringLiteral("link.db"))));
    QVERIFY(hardLink(shop.path, shop.folder.filePath(QStringLiteral("sub/logo.png"))));
    // Making this link requires the -wal file to exist once the database is open.
    QVERIFY(hardLink(shop.path + QStringLiteral("-wal"), shop.folder.filePath(QStringLiteral("sub/wal.qbk"))));
    // The chosen name is not normalised here, so the "sub/../" row reaches the prompt as written.
    const QString path = shop.folder.filePath(chosen);

    ScriptedPrompts prompts;
    prompts.expect(kind, QStringLiteral("Choose a destination backup")).answer(path);
    // A refusal is reported as a warning under the prompt's own title, with the path as chosen; it
    // must be scripted or the failing handler would fail the test.
    if (refused)
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Choose a destination backup"),
                       QStringLiteral("%1 is a file of the shop's database, which only the database itself may read "
                                      "or write.\nNothing was read from it or written to it; choose another file.")
                           .arg(path));
    const QString title = QStringLiteral("Choose a destination backup");
    const QString given = kind == Prompt::Kind::OpenFile
                              ? Prompt::getOpenFileName(nullptr, title)
                              : Prompt::getSaveFileName(nullptr, title, QString(), QString(), confirmOverwrite);
    // A refused choice comes back empty, exactly like a cancel.
    QCOMPARE(given, refused ? QString() : path);
    QCOMPARE(prompts.pending(), 0);
    // A file of the same folder that the open database does not use is not counted as one of its
    // files.
    QVERIFY(!FileDialogs::isOpenDatabaseFile(shop.folder.filePath(QStringLiteral("Other.db"))));
}

// A picture named by a setting (a bank note's, the print logo) is read unless it is a file of the open
// database by some name: that one is not opened, and the button or label says so instead, so the
// process keeps SQLite's locks.
void TestPrompt::picturesOfTheDatabaseAreNotRead_data()
{
    QTest::addColumn<QString>("named"); // in the database's folder
    QTest::addColumn<bool>("refused");
    // A missing file is not refused: it is simply not loaded.
    QTest::newRow("a picture") << "note.png" << false;
    QTest::newRow("a file that is not there") << "gone.png" << false;
    QTest::newRow("a hard link to the database") << "sub/note.png" << true;
    // A symbolic link to the -shm file is refused like the file itself.
    QTest::newRow("a link to its -shm") << "shm.png" << true;
}

void TestPrompt::picturesOfTheDatabaseAreNotRead()
{
    QFETCH(QString, named);
    QFETCH(bool, refused);
    OpenShop shop;
    QVERIFY(shop.open());
    const QString shm = shop.path + QStringLiteral("-shm");
    // The lock count before anything is read; it must be the same at the end.
    const int held = ownLocks(shop.path) + ownLocks(shm);
    QImage note(30, 12, QImage::Format_RGB32);
    note.fill(Qt::darkGreen);
    QVERIFY(note.save(shop.folder.filePath(QStringLiteral("note.png"))));
    QVERIFY(QDir(shop.folder.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(hardLink(shop.path, shop.folder.filePath(QStringLiteral("sub/note.png"))));
    QVERIFY(QFile::link(shm, shop.folder.filePath(QStringLiteral("shm.png"))));
    const QString path = shop.folder.filePath(named);

    // Set to the opposite of the expected flag, so the comparison below proves readPicture wrote
    // it.
    bool said = !refused;
    const QPixmap picture = FileDialogs::readPicture(path, &said);
    QCOMPARE(said, refused);
    // Only the real picture loads; the missing file and both refused names give a null pixmap of
    // size 0 by 0.
    const bool loads = named == QLatin1String("note.png");
    QCOMPARE(picture.size(), loads ? QSize(30, 12) : QSize(0, 0));
    QPushButton button;
    FileDialogs::showPicture(&button, path);
    QLabel label;
    FileDialogs::showPicture(&label, path);
    // The tooltip repeats the refusal wording of the file prompts, without its last sentence.
    const QString why = QStringLiteral("%1 is a file of the shop's database, which only the database itself may read "
                                       "or write.")
                            .arg(path);
    QCOMPARE(button.text(), refused ? QStringLiteral("Picture not read") : QString());
    QCOMPARE(button.toolTip(), refused ? why : QString());
    QCOMPARE(label.text(), refused ? QStringLiteral("Picture not read") : QString());
    QCOMPARE(label.toolTip(), refused ? why : QString());
    // The word shows on a button of its own size; a picture, or none, at the picture's.
    QCOMPARE(button.iconSize(), picture.size());
    // A refused picture leaves the button at its size hint so the words fit; otherwise the button
    // takes the picture's size, 0 by 0 when nothing loaded.
    QCOMPARE(button.size(), refused ? button.sizeHint() : picture.size());
    // Guards against a refused button collapsing to nothing, where its words could not be seen.
    QVERIFY(!refused || !button.size().isEmpty());
    // Reading from, or only opening and closing, a file of the database by another name would drop
    // SQLite's POSIX locks and lower this count.
    QCOMPARE(ownLocks(shop.path) + ownLocks(shm), held);
}

// The real file dialogs, shown on the folder of an open SQLite database: listing it they open none of
// its files, so the process keeps the locks SQLite holds on them.
void TestPrompt::dialogsLeaveTheDatabaseLocked_data()
{
    QTest::addColumn<Prompt::Kind>("kind");
    QTest::newRow("open") << Prompt::Kind::OpenFile;
    QTest::newRow("save") << Prompt::Kind::SaveFile;
    QTest::newRow("folder") << Prompt::Kind::Directory;
    // Here the dialog is built first with FileDialogs::make and handed over in the request, rather
    // than built by showReal.
    QTest::newRow("dialog made once and shown") << Prompt::Kind::Dialog;
}

void TestPrompt::dialogsLeaveTheDatabaseLocked()
{
    QFETCH(Prompt::Kind, kind);
    OpenShop shop;
    QVERIFY(shop.open());
    const QString shm = shop.path + QStringLiteral("-shm");
    const int held = ownLocks(shop.path) + ownLocks(shm);
    // Without at least one lock on the -shm file the unchanged count below would prove nothing.
    QVERIFY2(ownLocks(shm) >= 1, "SQLite holds no lock on its shared memory");

    Prompt::Request r;
    r.kind = kind;
    r.title = QStringLiteral("Choose");
    // Owns the prepared dialog; the request only borrows the pointer.
    std::unique_ptr<QFileDialog> made;
    if (kind == Prompt::Kind::Dialog) {
        made.reset(FileDialogs::make(nullptr, QString(), QString(), {QStringLiteral("All files (*)")}));
        r.dialog = made.get();
    }
    // Set up before showReal, which shows the real dialog outside any script; the folder passed is
    // the one that holds the database.
    FileLocks::rejectFileDialogOnceListed(shop.folder.path());
    // showReal shows the real dialog for the request, not the installed handler.
    Prompt::showReal(r);
    // Any open and close of a database file while the folder was listed would have lowered this
    // count.
    QCOMPARE(ownLocks(shop.path) + ownLocks(shm), held);
}

// The same executable is what scriptFailures starts again as the child copy.
KELVARIN_TEST_MAIN(TestPrompt)
#include "tst_prompt.moc"
