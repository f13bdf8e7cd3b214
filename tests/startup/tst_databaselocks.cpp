#include "FileLocks.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "KelvarinMain.h"
#include "catalogue/VendTable.h"
#include "core/LoginCode.h"
#include "core/Prompt.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"
#include "mainwindow/Sales.h"
#include "posting/Change.h"
#include "preferences/Prefs.h"
#include "till/SaleLine.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

// SQLite's locks are the process's POSIX record locks: a till that opened and closed its database's
// files by any other road (a file dialog guessing their types, a picture or backup chosen there) lost
// them, and then another program that closed the database took itself for the last user, checkpointed
// and deleted the WAL files the till still wrote to. Each till here is the real program's start-up
// (kelvarinMain) in a process of its own, started in the folder the row names, and driven by lines on
// its standard input.
class TestDatabaseLocks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void tillKeepsItsLocks_data();
    void tillKeepsItsLocks();
    void databaseFileIsNeverChosen_data();
    void databaseFileIsNeverChosen();
    void databaseFileIsNeverRead_data();
    void databaseFileIsNeverRead();

private:
    // A till process in `folder` (its current folder) on the shop's database.
    std::unique_ptr<QProcess> startTill(const QString& folder);
    bool makeShop(const QString& name);
    QString databasePath() const { return m_shop->filePath(QStringLiteral("Kelvarin.db")); }

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_shop; // the database's own folder
    std::unique_ptr<QTemporaryDir> m_elsewhere;
};

namespace {

const QString kCode = QStringLiteral("kqz"); // the administrator's, which leads to no waiter or table keypad
const QString kCashier = QStringLiteral("7001");

// --- the till process ----------------------------------------------------------------------------

std::atomic<bool> loggedIn{false};

// Prompts of the till: the login keypad (kCode), the invoice's print dialog (printed to its file),
// the quit question (Yes). File prompts are answered by `chosen` when set, else the real dialog is
// put up on the database's folder and closed once it listed it. Anything else is said on the output.
QString chosen;
QString shopFolder;
Prompt::Answer tillPrompt(const Prompt::Request& r)
{
    Prompt::Answer a;
    const bool fileKind = r.kind == Prompt::Kind::OpenFile || r.kind == Prompt::Kind::SaveFile;
    const bool picture = r.kind == Prompt::Kind::Dialog && qobject_cast<QFileDialog*>(r.dialog);
    if (r.kind == Prompt::Kind::Dialog && r.dialog && r.dialog->objectName() == QLatin1String("NumEntry")) {
        // The login.
        r.dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit1"))->setText(kCode);
        loggedIn = true;
        a.button = QDialog::Accepted;
        a.accepted = true;
    } else if (r.kind == Prompt::Kind::Dialog && r.dialog && r.dialog->objectName() == QLatin1String("DocPrintGui")) {
        r.dialog->findChild<QPushButton*>(QStringLiteral("pushButton2"))->click();
        a.button = r.dialog->result();
    } else if ((fileKind || picture) && !chosen.isEmpty()) {
        if (picture)
            static_cast<QFileDialog*>(r.dialog)->selectFile(chosen);
        a.accepted = true;
        a.button = QDialog::Accepted;
        a.text = chosen;
    } else if (fileKind || picture) {
        FileLocks::rejectFileDialogOnceListed(shopFolder);
        a = Prompt::showReal(r);
    } else if (r.text.contains(QLatin1String("Are you sure you wish to quit"))) {
        a.button = 0;
    } else if (r.text.contains(QLatin1String("Do you wish to remove the Touch Icon"))) {
        a.button = 1; // a closed picture dialog offers this: No
    } else {
        std::printf("prompt %s|%s|%s\n", qPrintable(Prompt::kindName(r.kind)), qPrintable(r.title),
                    qPrintable(QString(r.text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        std::fflush(stdout);
        a.button = r.kind == Prompt::Kind::Dialog ? int(QDialog::Rejected)
                   : r.escapeButton >= 0          ? r.escapeButton
                                                  : r.defaultButton;
    }
    return a;
}

// One line of 2.50 on the cash account, posted as "F8 Print Bill" does.
QString sell()
{
    // Sold by the cashier on this till, as the till stations of the station tests sell.
    const QString admin = utils->user;
    utils->user = QStringLiteral("SAM");
    utils->setWaiter(QStringLiteral("Mia"));
    utils->setDetails(1);
    auto* item = new ZqListItem(shop->VendListView, nullptr);
    const QStringList texts = {QStringLiteral("1.000"), QStringLiteral("SOLD AFTER"), QStringLiteral("0.00"),
                               QStringLiteral("2.50"), QStringLiteral("Inventory"), QStringLiteral("APPLE"),
                               QStringLiteral("each"), QStringLiteral("2024-01-15 12:10:00"), QStringLiteral("Y"),
                               QStringLiteral("N"), QString(), QStringLiteral("sp1"), QStringLiteral("SHOP"),
                               QStringLiteral("1.00"), QStringLiteral("N"), QStringLiteral("0"), QStringLiteral("0")};
    for (int c = 0; c < SaleLine::ColumnCount; ++c)
        item->setText(c, texts.at(c));
    for (const SaleLine::Column c : {SaleLine::Quantity, SaleLine::Discount, SaleLine::Amount, SaleLine::Cost})
        SaleLine::setFigure(item, c, item->text(c).toDouble(), item->text(c));
    shop->processInvoice();
    utils->user = admin;
    return shop->VendListView->topLevelItemCount() == 0 ? QStringLiteral("sold") : QStringLiteral("not sold");
}

QString runCommand(const QString& command)
{
    if (!shop || !utils)
        return QStringLiteral("no window");
    if (command == QLatin1String("ready"))
        return QStringLiteral("ready");
    if (command == QLatin1String("dialogs")) {
        // File > Backup, and the catalogue editor's picture button.
        shop->backup();
        QMetaObject::invokeMethod(shop->vendTable, "imageSelection");
        return QStringLiteral("shown");
    }
    if (command.startsWith(QLatin1String("choose "))) {
        chosen = command.mid(7);
        shop->backup();
        QMetaObject::invokeMethod(shop->vendTable, "imageSelection");
        chosen.clear();
        return QStringLiteral("chosen");
    }
    if (command.startsWith(QLatin1String("logo "))) {
        // The preferences' "Browse .." of the company logo.
        chosen = command.mid(5);
        Prefs prefs(shop);
        prefs.logoBrowse();
        chosen.clear();
        return QStringLiteral("chosen");
    }
    if (command == QLatin1String("shown")) {
        // Where the first bank note's picture and the print logo show: the till window (at once, as at
        // its timer's tick), the change dialog and the preferences.
        shop->updateGuiControls(true);
        Change change;
        Prefs prefs(shop);
        const auto* note = change.findChild<QPushButton*>(QStringLiteral("pushButton1"));
        const auto* prefsNote = prefs.findChild<QPushButton*>(QStringLiteral("bankNoteButton1"));
        return QStringList{shop->bankNoteButton1->text(), shop->bankNoteButton1->toolTip(), note->text(),
                           prefsNote->text(), prefs.PixmapLabel1->text()}
            .join(QLatin1Char('|'));
    }
    if (command == QLatin1String("sell"))
        return sell();
    if (command == QLatin1String("count")) {
        QSqlQuery q;
        q.exec(QStringLiteral("SELECT COUNT(*) FROM InvoiceItem WHERE Description='SOLD AFTER'"));
        return q.next() ? q.value(0).toString() : q.lastError().text();
    }
    if (command == QLatin1String("quit")) {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return QStringLiteral("quitting");
    }
    return QStringLiteral("unknown ") + command;
}

// Reads commands from the standard input and runs each in the window's thread once the till is
// logged in; says "said <reply>" for each.
void serveCommands()
{
    char line[1024];
    while (std::fgets(line, sizeof line, stdin)) {
        const QString command = QString::fromLocal8Bit(line).trimmed();
        for (int turn = 0; turn < 6000 && !loggedIn; ++turn)
            QThread::msleep(10);
        QString said = QStringLiteral("not logged in");
        if (loggedIn && QCoreApplication::instance())
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [&said, &command] { said = runCommand(command); },
                Qt::BlockingQueuedConnection);
        std::printf("said %s\n", qPrintable(said));
        std::fflush(stdout);
        if (command == QLatin1String("quit"))
            return;
    }
}

int tillMain(int argc, char* argv[])
{
    shopFolder = qEnvironmentVariable("KELVARIN_TEST_SHOP_FOLDER");
    Prompt::setHandler(tillPrompt);
    std::thread(serveCommands).detach();
    return kelvarinMain(argc, argv);
}

// --- the test's side -----------------------------------------------------------------------------

// Sends `command` to the till and returns its reply; the prompts it met meanwhile go to `prompts`.
QString ask(QProcess& till, const QString& command, QStringList* prompts = nullptr)
{
    till.write((command + QLatin1Char('\n')).toLocal8Bit());
    till.waitForBytesWritten(5000);
    for (int turn = 0; turn < 600; ++turn) {
        while (till.canReadLine()) {
            const QString line = QString::fromLocal8Bit(till.readLine()).trimmed();
            if (line.startsWith(QLatin1String("said ")))
                return line.mid(5);
            if (prompts && line.startsWith(QLatin1String("prompt ")))
                *prompts << line.mid(7);
        }
        if (till.state() == QProcess::NotRunning)
            return QStringLiteral("ended with %1").arg(till.exitCode());
        till.waitForReadyRead(500);
    }
    return QStringLiteral("no answer");
}

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The files `pid` keeps open that were deleted under it.
// The shop's database files (the database, its -wal and -shm) that the till still has open although
// another program deleted them; files of its own elsewhere (a cache another test rewrote) do not count.
QStringList deletedUnder(qint64 pid, const QString& database)
{
    QStringList deleted;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(database) && target.endsWith(QLatin1String(" (deleted)")))
            deleted << target;
    }
    return deleted;
}

int soldRows(const QString& database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
    db.setDatabaseName(database);
    int count = -1;
    if (db.open()) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM InvoiceItem WHERE Description='SOLD AFTER'")) && q.next())
            count = q.value(0).toInt();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    return count;
}

} // namespace

void TestDatabaseLocks::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_shop = std::make_unique<QTemporaryDir>();
    m_elsewhere = std::make_unique<QTemporaryDir>();
}

void TestDatabaseLocks::cleanup()
{
    m_elsewhere.reset();
    m_shop.reset();
    m_home.reset();
}

std::unique_ptr<QProcess> TestDatabaseLocks::startTill(const QString& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KELVARIN_TEST_NO_SERIAL"), QStringLiteral("1"));
    env.insert(QStringLiteral("KELVARIN_TEST_SHOP_FOLDER"), m_shop->path());
    env.remove(QStringLiteral("KELVARIN_PROMPT_SCRIPT"));
    auto till = std::make_unique<QProcess>();
    till->setProcessEnvironment(env);
    till->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    till->setWorkingDirectory(folder);
    till->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--till")});
    return till;
}

// Ends a till through its own quit and waits for it; false when it did not end by itself.
bool quitTill(QProcess& till)
{
    if (ask(till, QStringLiteral("quit")) != QLatin1String("quitting"))
        return false;
    if (till.waitForFinished(60000))
        return till.exitStatus() == QProcess::NormalExit && till.exitCode() == 0;
    till.kill();
    till.waitForFinished();
    return false;
}

// The shop: an SQLite database with a cashier and an item in its own folder, and the settings of the
// tills, which name it `name`.
bool TestDatabaseLocks::makeShop(const QString& name)
{
    {
        TestDatabase t(Backend::Sqlite);
        if (!t.isOpen() || !t.createSchema() || !t.loadSampleRows())
            return false;
        if (!TestSql::exec(t.db(), QStringLiteral("INSERT INTO Personel (Name, SP, Code, CashAcc) VALUES ('SAM', 'S1', "
                                                   ":code, 1)"),
                           {{QStringLiteral("code"), LoginCode::hash(kCashier)}})
            || !TestSql::exec(t.db(), QStringLiteral("INSERT INTO Inventory (Code, Description, Department, Price, "
                                                      "Quantity) VALUES ('APPLE', 'APPLE', 'Shop', 2.5, 100)")))
            return false;
        t.db().close(); // the last user: SQLite folds its WAL into the file
        if (!QFile::copy(t.params().database, databasePath()))
            return false;
    }
    QSettings store(m_home->filePath(QStringLiteral(".config/Ondrema/Kelvarin.conf")), QSettings::IniFormat);
    store.setValue(QStringLiteral("/Global/InstallDir"), qEnvironmentVariable("KELVARIN_STAGE_DIR"));
    store.setValue(QStringLiteral("/Global/DBDriver"), QStringLiteral("QSQLITE3"));
    store.setValue(QStringLiteral("/Global/DBName"), name);
    store.setValue(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    store.setValue(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
    store.setValue(QStringLiteral("/InvoicePrinter/OutputFolder"), m_elsewhere->path());
    store.sync();
    return store.status() == QSettings::NoError;
}

void TestDatabaseLocks::tillKeepsItsLocks_data()
{
    QTest::addColumn<bool>("inShopFolder"); // the till started in the database's folder, else elsewhere
    QTest::addColumn<bool>("relativeName"); // the settings name the database by its name in that folder
    QTest::addColumn<bool>("dialogs");      // the backup and picture dialogs shown on the database's folder
    QTest::newRow("started in the database's folder") << true << false << false;
    QTest::newRow("started there, database named relatively") << true << true << false;
    QTest::newRow("started elsewhere, dialogs shown on the folder") << false << false << true;
}

// The till keeps its locks through start-up and its dialogs; another till's normal exit and a sqlite3
// reader leave its WAL files in place; what it sells afterwards is there for another till and after
// a restart.
void TestDatabaseLocks::tillKeepsItsLocks()
{
    QFETCH(bool, inShopFolder);
    QFETCH(bool, relativeName);
    QFETCH(bool, dialogs);
    QVERIFY(makeShop(relativeName ? QStringLiteral("Kelvarin.db") : databasePath()));
    const QString folder = inShopFolder ? m_shop->path() : m_elsewhere->path();
    // Other tills start elsewhere, unless the settings name the database relative to the folder.
    const QString others = relativeName ? folder : m_elsewhere->path();

    std::unique_ptr<QProcess> till = startTill(folder);
    QVERIFY(till->waitForStarted());
    const qint64 pid = till->processId();
    QStringList prompts;
    QCOMPARE(ask(*till, QStringLiteral("ready"), &prompts), QStringLiteral("ready"));
    const QString wal = databasePath() + QStringLiteral("-wal");
    const QString shm = databasePath() + QStringLiteral("-shm");
    // The lock that tells SQLite in other programs that this till is using the database.
    const auto inUse = [&] { return FileLocks::posixLocksOn(pid, shm, FileLocks::kSqliteInUseByte); };
    QCOMPARE(inUse(), 1);
    if (dialogs) {
        QCOMPARE(ask(*till, QStringLiteral("dialogs"), &prompts), QStringLiteral("shown"));
        QCOMPARE(inUse(), 1);
    }

    // Another till on the same database, started and ended as a person does; then a plain reader.
    {
        std::unique_ptr<QProcess> other = startTill(others);
        QCOMPARE(ask(*other, QStringLiteral("ready"), &prompts), QStringLiteral("ready"));
        QVERIFY(quitTill(*other));
    }
    QProcess reader;
    reader.start(QStringLiteral("sqlite3"), {databasePath(), QStringLiteral("SELECT COUNT(*) FROM Personel;")});
    QVERIFY2(reader.waitForFinished(60000), "sqlite3 did not end");
    QCOMPARE(reader.exitCode(), 0);
    QVERIFY(!reader.readAllStandardOutput().trimmed().isEmpty());

    QCOMPARE(inUse(), 1);
    QVERIFY(QFile::exists(wal));
    const QStringList deleted = deletedUnder(pid, QFileInfo(databasePath()).canonicalFilePath());
    QVERIFY2(deleted.isEmpty(), qPrintable(deleted.join(QLatin1String(", "))));

    QCOMPARE(ask(*till, QStringLiteral("sell"), &prompts), QStringLiteral("sold"));
    {
        std::unique_ptr<QProcess> other = startTill(others);
        QCOMPARE(ask(*other, QStringLiteral("count"), &prompts), QStringLiteral("1"));
        QVERIFY(quitTill(*other));
    }
    QVERIFY(quitTill(*till));
    // A restart of the till, where it started before.
    {
        std::unique_ptr<QProcess> again = startTill(folder);
        QCOMPARE(ask(*again, QStringLiteral("count"), &prompts), QStringLiteral("1"));
        QVERIFY(quitTill(*again));
    }
    QCOMPARE(soldRows(databasePath()), 1);
    QVERIFY2(prompts.isEmpty(), qPrintable(prompts.join(QLatin1String("\n"))));
}

// The database, its WAL files and a link to it, chosen as a backup's destination (File > Backup) and as
// an item's picture (the catalogue editor's picture button): each refused in words, the file neither
// read nor written, and the till keeps its locks.
void TestDatabaseLocks::databaseFileIsNeverChosen_data()
{
    QTest::addColumn<QString>("chosen"); // in the database's folder
    QTest::newRow("the database") << "Kelvarin.db";
    QTest::newRow("its -wal") << "Kelvarin.db-wal";
    QTest::newRow("its -shm") << "Kelvarin.db-shm";
    QTest::newRow("a link to it") << "shop.qbk";
}

void TestDatabaseLocks::databaseFileIsNeverChosen()
{
    QFETCH(QString, chosen);
    QVERIFY(makeShop(databasePath()));
    QVERIFY(QFile::link(databasePath(), m_shop->filePath(QStringLiteral("shop.qbk"))));
    std::unique_ptr<QProcess> till = startTill(m_elsewhere->path());
    QVERIFY(till->waitForStarted());
    const qint64 pid = till->processId();
    QStringList prompts;
    QCOMPARE(ask(*till, QStringLiteral("sell"), &prompts), QStringLiteral("sold"));
    const QString shm = databasePath() + QStringLiteral("-shm");
    const auto inUse = [&] { return FileLocks::posixLocksOn(pid, shm, FileLocks::kSqliteInUseByte); };
    QCOMPARE(inUse(), 1);
    const ino_t inode = inodeOf(databasePath());

    const QString path = m_shop->filePath(chosen);
    QCOMPARE(ask(*till, QStringLiteral("choose ") + path, &prompts), QStringLiteral("chosen"));
    const QString refusal = QStringLiteral("%1 is a file of the shop's database, which only the database itself may "
                                           "read or write. Nothing was read from it or written to it; choose another "
                                           "file.")
                                .arg(path);
    QCOMPARE(prompts, (QStringList{QStringLiteral("warning|Choose a destination backup|") + refusal,
                                   QStringLiteral("warning|Kelvarin|") + refusal}));
    QCOMPARE(inodeOf(databasePath()), inode);
    QCOMPARE(inUse(), 1);
    QVERIFY(QFile::exists(databasePath() + QStringLiteral("-wal")));
    QVERIFY(quitTill(*till));
    QCOMPARE(soldRows(databasePath()), 1);
}

// A hard link is the database (or its -wal) by another name. Chosen as an item's picture, a backup's
// destination or the print logo, it is refused as the database is; named by a bank note's picture or the
// print logo in the settings, it is not read, and where the picture would show the till says so. Either
// way the till keeps its locks, another till's exit leaves the WAL files in place, and every sale made
// afterwards is in the database after the till is killed. While the database has that second name no
// other till starts on it; once the name is gone, one does.
void TestDatabaseLocks::databaseFileIsNeverRead_data()
{
    QTest::addColumn<QString>("file");  // the shop's file, in the database's folder
    QTest::addColumn<bool>("hardLink"); // named by a hard link elsewhere, else by its own name
    QTest::addColumn<QString>("way");   // "choose" or "logo" in a dialog, else the setting that names it

    QTest::newRow("a hard link to the database chosen as a picture") << "Kelvarin.db" << true << "choose";
    QTest::newRow("a hard link to its -wal chosen as a picture") << "Kelvarin.db-wal" << true << "choose";
    QTest::newRow("a hard link to the database chosen as the logo") << "Kelvarin.db" << true << "logo";
    QTest::newRow("a hard link to its -wal chosen as the logo") << "Kelvarin.db-wal" << true << "logo";
    QTest::newRow("a bank note's picture naming the database") << "Kelvarin.db" << false << "/Global/BankNote1Logo";
    QTest::newRow("a bank note's picture naming a hard link") << "Kelvarin.db" << true << "/Global/BankNote1Logo";
    QTest::newRow("the print logo naming a hard link") << "Kelvarin.db" << true << "/Global/PrintLogo";
}

void TestDatabaseLocks::databaseFileIsNeverRead()
{
    QFETCH(QString, file);
    QFETCH(bool, hardLink);
    QFETCH(QString, way);
    const bool setting = way.startsWith(QLatin1Char('/'));
    QVERIFY(makeShop(databasePath()));
    const QString target = m_shop->filePath(file);
    const QString path = hardLink ? m_elsewhere->filePath(QStringLiteral("note.png")) : target;
    const auto makeLink = [&] {
        return !hardLink || ::link(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
    };
    if (setting) {
        QSettings store(m_home->filePath(QStringLiteral(".config/Ondrema/Kelvarin.conf")), QSettings::IniFormat);
        store.setValue(way, path);
        store.sync();
    }

    // The second name comes while the till runs: a database with two names does not start.
    std::unique_ptr<QProcess> till = startTill(m_elsewhere->path());
    QVERIFY(till->waitForStarted());
    const qint64 pid = till->processId();
    QStringList prompts;
    QCOMPARE(ask(*till, QStringLiteral("sell"), &prompts), QStringLiteral("sold"));
    if (setting)
        QVERIFY(makeLink());
    const QString wal = databasePath() + QStringLiteral("-wal");
    const QString shm = databasePath() + QStringLiteral("-shm");
    // The lock that tells SQLite in other programs that this till is using the database, and the one
    // on the database's file that keeps them from taking it for their own alone when they close.
    const auto locksHeld = [&] {
        return FileLocks::posixLocksOn(pid, shm, FileLocks::kSqliteInUseByte) == 1
               && FileLocks::posixLocksOn(pid, databasePath()) >= 1;
    };
    QVERIFY(locksHeld());

    QStringList expected;
    const QString refusal = QStringLiteral("%1 is a file of the shop's database, which only the database itself may "
                                           "read or write. Nothing was read from it or written to it; choose another "
                                           "file.")
                                .arg(path);
    if (way == QLatin1String("choose")) {
        QVERIFY(makeLink());
        QCOMPARE(ask(*till, QStringLiteral("choose ") + path, &prompts), QStringLiteral("chosen"));
        expected << QStringLiteral("warning|Choose a destination backup|") + refusal
                 << QStringLiteral("warning|Kelvarin|") + refusal;
    } else if (way == QLatin1String("logo")) {
        QVERIFY(makeLink());
        QCOMPARE(ask(*till, QStringLiteral("logo ") + path, &prompts), QStringLiteral("chosen"));
        expected << QStringLiteral("warning|Choose a logo|") + refusal;
    } else {
        const QString notRead = QStringLiteral("Picture not read");
        const QString why = QStringLiteral("%1 is a file of the shop's database, which only the database itself may "
                                           "read or write.")
                                .arg(path);
        const QStringList shown = way == QLatin1String("/Global/PrintLogo")
                                      ? QStringList{QString(), QString(), QString(), QString(), notRead}
                                      : QStringList{notRead, why, notRead, notRead, QString()};
        QCOMPARE(ask(*till, QStringLiteral("shown"), &prompts), shown.join(QLatin1Char('|')));
    }
    QCOMPARE(prompts, expected);
    QVERIFY(locksHeld());

    // Another till on the same database, which meets the same settings, started and ended as a person does:
    // refused while the database has a second name, started once the name is removed.
    if (hardLink && file == QLatin1String("Kelvarin.db")) {
        std::unique_ptr<QProcess> other = startTill(m_elsewhere->path());
        QStringList refused;
        QCOMPARE(ask(*other, QStringLiteral("ready"), &refused), QStringLiteral("ended with 255"));
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.first().startsWith(
                     QStringLiteral("critical|Kelvarin|The database file %1 has 2 names").arg(databasePath())),
                 qPrintable(refused.first()));
        QVERIFY(locksHeld());
        QVERIFY(QFile::remove(path));
    }
    {
        std::unique_ptr<QProcess> other = startTill(m_elsewhere->path());
        QCOMPARE(ask(*other, QStringLiteral("ready"), &prompts), QStringLiteral("ready"));
        QVERIFY(quitTill(*other));
    }
    QVERIFY(locksHeld());
    QVERIFY(QFile::exists(wal));
    const QStringList deleted = deletedUnder(pid, QFileInfo(databasePath()).canonicalFilePath());
    QVERIFY2(deleted.isEmpty(), qPrintable(deleted.join(QLatin1String(", "))));

    constexpr int kSales = 3;
    for (int n = 0; n < kSales; ++n)
        QCOMPARE(ask(*till, QStringLiteral("sell"), &prompts), QStringLiteral("sold"));
    till->kill();
    QVERIFY(till->waitForFinished(60000));
    QCOMPARE(soldRows(databasePath()), 1 + kSales);
    QCOMPARE(prompts, expected);
}

KELVARIN_TEST_MAIN_WITH_CHILD(TestDatabaseLocks, "--till", tillMain)

#include "tst_databaselocks.moc"
