// The SQLite lock files of the day-end and of a receipt under way, as a power cut, a crash or a restart
// leaves them, and what else may stand at their names. A lock file is held while a running program keeps
// the kernel's lock on it, whatever it says: the day-end through the real window takes a file nobody
// holds over and counts the day, a stopped till's receipt under way once; one that a program holds keeps
// the day-end out, or its receipt out of the count, until that program lets go.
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

#include <sys/stat.h>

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

// Leaves at `path` a lock file saying what `says` names: "empty", "garbled", "this program" (of this
// boot), "another boot" (this program's number, written before the machine last started).
bool leaveLockFile(const QString& path, const QString& says)
{
    if (says == QLatin1String("this program") || says == QLatin1String("another boot"))
        return FileLocks::nameThisProgram(path, says == QLatin1String("another boot"));
    const QByteArray words = says == QLatin1String("garbled") ? QByteArray("garbage") : QByteArray();
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(words) == words.size();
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

    void lockLeftBehind_data();
    void lockLeftBehind();
    void dayEndStoppedWhileMakingItsLock_data();
    void dayEndStoppedWhileMakingItsLock();
    void noLockFileAtItsName();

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

// A lock file left at the day-end's own `<db>.lock-1-0`, or at `<db>.lock-2-<receipt>` of a till stopped
// with its receipt's print on screen (the receipt under way, "T"), saying what a crash or a restart
// leaves: nothing, garbage, this very program (a till started at boot may get the number its stopped
// self had), or a program of an earlier boot. Nobody holding it, the day-end takes it over and counts
// the day, the receipt once, and the file goes. Held by a running program, the day-end's own says
// another run is under way and counts nothing, a receipt's keeps its receipt out of the count; once the
// program lets go, the next day-end counts. The files stand beside the database's own file, where every
// station makes them, also when this program names the database through a link in another folder.
void TestLockFiles::lockLeftBehind_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("link");
    for (const char* lock : {"day-end", "receipt"}) {
        for (const char* says : {"empty", "garbled", "this program", "another boot"}) {
            QTest::addRow("%s, %s, nobody holds it", lock, says)
                << QString::fromLatin1(lock) << QString::fromLatin1(says) << false << false;
            QTest::addRow("%s, %s, held", lock, says)
                << QString::fromLatin1(lock) << QString::fromLatin1(says) << true << false;
        }
        QTest::addRow("%s, held, the database named through a link", lock)
            << QString::fromLatin1(lock) << QStringLiteral("empty") << true << true;
    }
}

void TestLockFiles::lockLeftBehind()
{
    QFETCH(QString, lock);
    QFETCH(QString, says);
    QFETCH(bool, held);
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
    // since): the removal of stale lock files at the start of a run takes it away once nobody holds it.
    const QString stray = database + QStringLiteral(".lock-2-999");
    QVERIFY(leaveLockFile(path, says));
    QVERIFY(leaveLockFile(stray, says));
    FileLocks::Holder holder;
    FileLocks::Holder strayHolder;
    if (held) {
        QVERIFY(holder.hold(path));
        QVERIFY(strayHolder.hold(stray));
    }
    Sales window(nullptr, "sales");

    if (held) {
        QCOMPARE(dayEnd(window, dayEndLock), dayEndLock ? QStringLiteral("refused") : QStringLiteral("0 0.00"));
        QCOMPARE(rows(t.db(), QStringLiteral("SELECT Status FROM Journal WHERE Description='R'")),
                 QStringList{dayEndLock ? "" : "T"});
        QStringList standing = {QFileInfo(path).fileName(), QFileInfo(stray).fileName()};
        standing.sort();
        QCOMPARE(lockFiles(t.db()), standing);
        holder.letGo();
        strayHolder.letGo();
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

// A day-end stopped while it makes its lock file (a suspended machine), while another station's run takes
// the lock: nothing stood at the lock's name yet, so the other takes it, and the stopped run, once it
// goes on, says another run is under way and counts nothing; the next run after the other has ended
// counts the day. One run holds the lock, and the day is counted once.
void TestLockFiles::dayEndStoppedWhileMakingItsLock_data()
{
    QTest::addColumn<SessionLock::MakingStep>("step");
    QTest::newRow("made, not locked") << SessionLock::MakingStep::Made;
    QTest::newRow("locked and named, not at its name") << SessionLock::MakingStep::Locked;
}

void TestLockFiles::dayEndStoppedWhileMakingItsLock()
{
    QFETCH(SessionLock::MakingStep, step);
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
        otherTook = other.tryLock(0);
    });
    QCOMPARE(dayEnd(window, true), QStringLiteral("refused"));
    QCOMPARE(otherTook, std::optional<bool>(true));
    QCOMPARE(lockFiles(t.db()), QStringList{QFileInfo(path).fileName()});

    other.unlock();
    QCOMPARE(dayEnd(window), QStringLiteral("1 5.00"));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Status FROM JournalArchive WHERE Description='R'")), QStringList{"P"});
    QCOMPARE(lockFiles(t.db()), QStringList());
}

// A fifo at the day-end's lock name (another program's doing): the day-end neither waits on it nor opens
// it; it says in one box that names the file why it does not run, and counts nothing. Once the fifo has
// gone, the next run counts the day.
void TestLockFiles::noLockFileAtItsName()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(cashSale(t.db(), ""));
    QVERIFY(ClosingFixture::loadServices());
    const QString path = t.db().databaseName() + QStringLiteral(".lock-1-0");
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0666) == 0);
    Sales window(nullptr, "sales");
    auto* cashUp = window.findChild<QAction*>(QStringLiteral("fileCashUpAction"));
    QVERIFY(cashUp);
    cashUp->setEnabled(true);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Cash Up"))
            .press(QStringLiteral("&Print/Process"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Cash Up"))
            .textContains(QStringLiteral("The lock file %1 could not be made: a fifo stands at its name.").arg(path))
            .textContains(QStringLiteral("Nothing was held or counted"));
        cashUp->trigger();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM JournalArchive")), QStringList{"0"});
    QVERIFY(QFile::remove(path));
    QCOMPARE(dayEnd(window), QStringLiteral("1 5.00"));
}

KELVARIN_TEST_MAIN(TestLockFiles)
#include "tst_lockfiles.moc"
