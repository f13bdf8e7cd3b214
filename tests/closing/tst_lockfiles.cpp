// The SQLite lock files of the day-end and of a receipt under way, as a power cut or a crash can leave
// them: made, but empty or garbled because their program stopped before it wrote into them. Once such a
// file is older than a lock being made takes, it is stale like a stopped program's: the day-end through
// the real window takes it over and counts the day, and a stopped till's receipt under way is counted
// by the next day-end, once. A younger one is a lock being made: the day-end says another is under way,
// and the receipt stays its till's.
#include "ClosingFixture.h"
#include "FileLocks.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/DbConnection.h"
#include "core/SessionLock.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"
#include "mainwindow/Sales.h"

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <optional>

using TestSql::exec;
using TestSql::rows;

namespace {

constexpr int kReceipt = 301;

// A 5.00 cash sale on the cash account, its receipt's Journal row with `status` ("" posted, "T" its
// print under way).
bool cashSale(const QSqlDatabase& db, const char* status)
{
    return ClosingFixture::addInvoice(db, 101, 1, QStringLiteral("2024-05-15")) &&
           ClosingFixture::addLine(db, {"InvoiceItem", 101, "2024-05-15", "Food", "Bread", 5.00, 2.00, "N", "N"}) &&
           ClosingFixture::addJournal(db, "Journal", 1, "I", 5.00, 101, "2024-05-15") &&
           ClosingFixture::addReceipt(db, kReceipt, 1, QStringLiteral("2024-05-15 11:00:00"), {5.00}) &&
           ClosingFixture::addJournal(db, "Journal", 1, "R", -5.00, kReceipt, "2024-05-15") &&
           exec(db, QStringLiteral("UPDATE Journal SET Status=:status WHERE Description='R'"),
                {{QStringLiteral("status"), QString::fromLatin1(status)}});
}

// Dates a lock file `seconds` before now.
bool madeAgo(const QString& path, int seconds)
{
    QFile file(path);
    const QDateTime made = QDateTime::currentDateTime().addSecs(-seconds);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(made, QFileDevice::FileModificationTime);
}

// Sets a lock file's times back past the limit, as time passing would.
bool setBack(const QString& path)
{
    return madeAgo(path, SessionLock::kUnnamedStaleSeconds + 3600);
}

// A lock file that names no program: `content` written at `path`, made now or ("old") long ago.
bool leaveLockFile(const QString& path, const QByteArray& content, const QString& age)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return false;
    file.close();
    return age == QLatin1String("young") || setBack(path);
}

// The lock files beside the SQLite database's own file, by name.
QStringList lockFiles(const QSqlDatabase& db)
{
    const QFileInfo database(QFileInfo(db.databaseName()).canonicalFilePath());
    return database.absoluteDir().entryList({database.fileName() + QStringLiteral(".lock-*")},
                                            QDir::Files | QDir::Hidden);
}

// The cash the tender summary counted, as "count total".
QString countedCash(const QString& summary)
{
    QDomDocument dom;
    dom.setContent(summary);
    for (QDomElement e = dom.documentElement().firstChildElement(QStringLiteral("item")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("item"))) {
        if (e.attribute(QStringLiteral("type")) == QLatin1String("Cash"))
            return e.attribute(QStringLiteral("count")) + QLatin1Char(' ') + e.attribute(QStringLiteral("total"));
    }
    return QString();
}

} // namespace

class TestLockFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void lockThatNamesNoProgram_data();
    void lockThatNamesNoProgram();
    void dayEndStoppedWhileMakingItsLock_data();
    void dayEndStoppedWhileMakingItsLock();
    void lockOfAnotherBoot_data();
    void lockOfAnotherBoot();

private:
    // A processed day-end from the window's menu, its previews closed: what the tender summary counted
    // ("count total" of cash). With `refused`, the run is expected to say that another is under way
    // ("refused").
    QString dayEnd(Sales& window, bool refused = false);

    std::function<QDateTime()> m_clock;
};

void TestLockFiles::init()
{
    m_clock = ClosingFixture::begin(QDateTime(QDate(2024, 5, 15), QTime(18, 30, 0)));
}

void TestLockFiles::cleanup()
{
    ClosingFixture::end(m_clock);
    QVERIFY(Teardown::noWaitCursorLeft());
}

QString TestLockFiles::dayEnd(Sales& window, bool refused)
{
    auto* cashUp = window.findChild<QAction*>(QStringLiteral("fileCashUpAction"));
    if (!cashUp)
        return QStringLiteral("no menu entry");
    cashUp->setEnabled(true); // the CashUp right
    QStringList shown;
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Cash Up"))
            .press(QStringLiteral("&Print/Process"));
        if (refused) {
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Cash Up"))
                .textContains(QStringLiteral("A day-end cash-up is under way at another station or window. Nothing "
                                             "was counted"));
        } else {
            for (int i = 0; i < 5; ++i)
                prompts.expectDialog(QStringLiteral("DocPrintGui"), [&shown](QDialog*) {
                    shown << utils->docPrint->document.toString();
                    return int(QDialog::Rejected);
                });
        }
        cashUp->trigger();
        if (prompts.pending() > 0)
            return QStringLiteral("%1 prompts not shown").arg(prompts.pending());
    }
    if (refused)
        return QStringLiteral("refused");
    return countedCash(shown.at(3));
}

// The lock file names no program: the day-end's own `<db>.lock-1-0`, or `<db>.lock-2-<receipt>` of a
// till stopped with its receipt's print on screen (the receipt under way, "T"). Old, the day-end takes
// it over and counts the day, the receipt once, and the file goes. Young, it is a lock being made: the
// day-end's own says another run is under way and counts nothing, a receipt's keeps its receipt out of
// the count; once it has aged, the next day-end counts. The files stand beside the database's own file,
// where every station makes them, also when this program names the database through a link in another
// folder ("link").
void TestLockFiles::lockThatNamesNoProgram_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("age");
    QTest::addColumn<bool>("link");
    struct File {
        const char* name;
        QByteArray content;
        const char* age;
    };
    const QList<File> files = {
        {"empty, old", QByteArray(), "old"},
        {"garbled, old", QByteArray("garbage"), "old"},
        {"a number that is no program, old", QByteArray("0\n"), "old"},
        {"empty, young", QByteArray(), "young"},
        {"garbled, young", QByteArray("garbage"), "young"},
    };
    for (const char* lock : {"day-end", "receipt"}) {
        for (const File& f : files)
            QTest::addRow("%s, %s", lock, f.name)
                << QString::fromLatin1(lock) << f.content << QString::fromLatin1(f.age) << false;
        QTest::addRow("%s, empty, young, the database named through a link", lock)
            << QString::fromLatin1(lock) << QByteArray() << QStringLiteral("young") << true;
    }
}

void TestLockFiles::lockThatNamesNoProgram()
{
    QFETCH(QString, lock);
    QFETCH(QByteArray, content);
    QFETCH(QString, age);
    QFETCH(bool, link);
    const bool dayEndLock = lock == QLatin1String("day-end");
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(cashSale(t.db(), dayEndLock ? "" : "T"));
    const QString database = t.db().databaseName();
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    if (link) {
        const QString linked = elsewhere.filePath(QStringLiteral("Kasse Ørsted.db"));
        QVERIFY(QFile::link(database, linked));
        QSqlDatabase db = t.db();
        db.setDatabaseName(linked);
        QString error;
        QVERIFY2(DbConnection::reopen(db, &error), qPrintable(error));
    }
    QVERIFY(ClosingFixture::loadServices());
    const QString path =
        database + (dayEndLock ? QStringLiteral(".lock-1-0") : QStringLiteral(".lock-2-%1").arg(kReceipt));
    // Beside it the same left by a till stopped with a receipt that no longer waits for it (voided
    // since): the removal of stale lock files at the start of a run takes it away once it is old.
    const QString stray = database + QStringLiteral(".lock-2-999");
    QVERIFY(leaveLockFile(path, content, age));
    QVERIFY(leaveLockFile(stray, content, age));
    Sales window(nullptr, "sales");

    if (age == QLatin1String("young")) {
        // Made just now, as the run starts: a loaded machine may take seconds to open the window.
        QVERIFY(madeAgo(path, 0));
        QVERIFY(madeAgo(stray, 0));
        QCOMPARE(dayEnd(window, dayEndLock), dayEndLock ? QStringLiteral("refused") : QStringLiteral("0 0.00"));
        QCOMPARE(rows(t.db(), QStringLiteral("SELECT Status FROM Journal WHERE Description='R'")),
                 QStringList{dayEndLock ? "" : "T"});
        QStringList young = {QFileInfo(path).fileName(), QFileInfo(stray).fileName()};
        young.sort();
        QCOMPARE(lockFiles(t.db()), young);
        QVERIFY(setBack(path));
        QVERIFY(setBack(stray));
    }
    QCOMPARE(dayEnd(window), QStringLiteral("1 5.00"));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Status FROM JournalArchive WHERE Description='R'")), QStringList{"P"});
    QCOMPARE(lockFiles(t.db()), QStringList());
    // Counted once: the next run finds nothing.
    QCOMPARE(dayEnd(window), QStringLiteral("0 0.00"));
    // Nothing of the database's beside the link.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             link ? QStringList{"Kasse Ørsted.db"} : QStringList());
}

// A day-end stopped while it makes its lock file, for longer than a lock being made takes (a suspended
// machine), while another station's run tries to take the lock and finds the file old and naming no
// program. Stopped before locking it, the run finds its file taken over: it says another run is under
// way and counts nothing, and the next run after the other has ended counts the day. Stopped after
// locking it, the run keeps its lock and counts the day, and the other station is refused. Either way
// one run holds the lock, and the day is counted once.
void TestLockFiles::dayEndStoppedWhileMakingItsLock_data()
{
    QTest::addColumn<SessionLock::MakingStep>("step");
    QTest::newRow("made, not locked") << SessionLock::MakingStep::Made;
    QTest::newRow("locked, not named") << SessionLock::MakingStep::Locked;
}

void TestLockFiles::dayEndStoppedWhileMakingItsLock()
{
    QFETCH(SessionLock::MakingStep, step);
    const bool takenOver = step == SessionLock::MakingStep::Made;
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(cashSale(t.db(), ""));
    QVERIFY(ClosingFixture::loadServices());
    const QString path = t.db().databaseName() + QStringLiteral(".lock-1-0");
    Sales window(nullptr, "sales");

    // The other station's run, as far as its lock goes.
    SessionLock other(t.db(), SessionLock::Kind::DayEnd);
    std::optional<bool> otherTook;
    const auto noPause = qScopeGuard([] { SessionLock::setMakingPause({}); });
    SessionLock::setMakingPause([&](SessionLock::MakingStep at) {
        if (at != step)
            return;
        SessionLock::setMakingPause({});
        if (setBack(path))
            otherTook = other.tryLock(0);
    });
    QCOMPARE(dayEnd(window, takenOver), takenOver ? QStringLiteral("refused") : QStringLiteral("1 5.00"));
    QCOMPARE(otherTook, std::optional<bool>(takenOver));
    QCOMPARE(lockFiles(t.db()), takenOver ? QStringList{QFileInfo(path).fileName()} : QStringList());

    other.unlock();
    QCOMPARE(dayEnd(window), takenOver ? QStringLiteral("1 5.00") : QStringLiteral("0 0.00"));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Status FROM JournalArchive WHERE Description='R'")), QStringList{"P"});
    QCOMPARE(lockFiles(t.db()), QStringList());
}

// The lock file names a program of this machine that runs now under its number, of the very name its
// program had: the day-end's own `<db>.lock-1-0`, or `<db>.lock-2-<receipt>` of a receipt whose print
// was under way. Written on this boot it is that program's: the day-end says another run is under way
// and counts nothing, or leaves the receipt out. Written on another boot (the machine restarted, and a
// program started at boot got the number), it holds nothing: the day-end counts the day, the receipt
// once, and the file goes.
void TestLockFiles::lockOfAnotherBoot_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<bool>("anotherBoot");
    for (const char* lock : {"day-end", "receipt"}) {
        QTest::addRow("%s, this boot, then another", lock) << QString::fromLatin1(lock) << false;
        QTest::addRow("%s, another boot", lock) << QString::fromLatin1(lock) << true;
    }
}

void TestLockFiles::lockOfAnotherBoot()
{
    QFETCH(QString, lock);
    QFETCH(bool, anotherBoot);
    const bool dayEndLock = lock == QLatin1String("day-end");
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(cashSale(t.db(), dayEndLock ? "" : "T"));
    QVERIFY(ClosingFixture::loadServices());
    const QString path =
        t.db().databaseName() + (dayEndLock ? QStringLiteral(".lock-1-0") : QStringLiteral(".lock-2-%1").arg(kReceipt));
    QVERIFY(FileLocks::nameThisProgram(path, anotherBoot));
    Sales window(nullptr, "sales");

    if (!anotherBoot) {
        QCOMPARE(dayEnd(window, dayEndLock), dayEndLock ? QStringLiteral("refused") : QStringLiteral("0 0.00"));
        QCOMPARE(rows(t.db(), QStringLiteral("SELECT Status FROM Journal WHERE Description='R'")),
                 QStringList{dayEndLock ? "" : "T"});
        QCOMPARE(lockFiles(t.db()), QStringList{QFileInfo(path).fileName()});
        // The machine restarts; the program that runs under the number is another of the same name.
        QVERIFY(FileLocks::nameThisProgram(path, true));
    }
    QCOMPARE(dayEnd(window), QStringLiteral("1 5.00"));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Status FROM JournalArchive WHERE Description='R'")), QStringList{"P"});
    QCOMPARE(lockFiles(t.db()), QStringList());
    // Counted once: the next run finds nothing.
    QCOMPARE(dayEnd(window), QStringLiteral("0 0.00"));
}

KELVARIN_TEST_MAIN(TestLockFiles)
#include "tst_lockfiles.moc"
