#include "EarlierShop.h"
#include "TestDatabase.h"
#include "TestSql.h"
#include "TestMain.h"

#include "Schema.h"
#include "core/LoginCode.h"
#include "core/Platform.h"
#include "core/SqlDialect.h"
#include "core/UpdateMark.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

// The real program, started with its settings in a temporary folder and its prompts answered from a
// script: the failures of start-up, a database without business details, and a login to the window.
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void driverThatCannotBeLoaded();
    void connectionRefused();
    void missingSqliteFileIsNotMade_data();
    void missingSqliteFileIsNotMade();
    void unusableSqliteFileIsToldAndLeftAlone_data();
    void unusableSqliteFileIsToldAndLeftAlone();
    void secondNameGoneTheDatabaseOpens();
    void failingDetailsQueryEndsWithOne();
    void earlierVersionsDatabaseIsToldAndLeftAlone_data();
    void earlierVersionsDatabaseIsToldAndLeftAlone();
    void tableTheAccountMayNotRead_data();
    void tableTheAccountMayNotRead();
    void databaseWithoutDetailsStarts();
    void wrongCodeThenAdmin_data() { TestDatabase::addBackendRows(); }
    void wrongCodeThenAdmin();
    void firstRunOnTheSampleDatabase();
    void splashHasItsPicture();

private:
    struct Run {
        int exitCode = -999;
        QStringList prompts;
    };
    // Writes the settings, runs the program with the script and returns its exit code and prompts.
    Run run(const QMap<QString, QVariant>& keys, const QStringList& script, bool writeSettings = true);
    QProcessEnvironment environment() const;
    QMap<QString, QVariant> databaseKeys(const TestDatabase& t) const;
    QStringList actions(const TestDatabase& t) const;

    std::unique_ptr<QTemporaryDir> m_home;
    QString m_workingFolder; // the program's current folder; the test's own when empty
};

void TestStartup::init()
{
    m_home = std::make_unique<QTemporaryDir>();
}

void TestStartup::cleanup()
{
    m_home.reset();
    m_workingFolder.clear();
}

QProcessEnvironment TestStartup::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

TestStartup::Run TestStartup::run(const QMap<QString, QVariant>& keys, const QStringList& script, bool writeSettings)
{
    const QString config = m_home->filePath(QStringLiteral(".config"));
    if (writeSettings) {
        QSettings store(config + QStringLiteral("/Ondrema/Kelvarin.conf"), QSettings::IniFormat);
        store.setValue(QStringLiteral("/Global/InstallDir"), qEnvironmentVariable("KELVARIN_STAGE_DIR"));
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            store.setValue(it.key(), it.value());
    }
    const QString scriptPath = m_home->filePath(QStringLiteral("script.txt"));
    const QString logPath = m_home->filePath(QStringLiteral("prompts.log"));
    QFile file(scriptPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write((script.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    file.close();
    QFile::remove(logPath);

    QProcess program;
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("KELVARIN_PROMPT_SCRIPT"), scriptPath);
    env.insert(QStringLiteral("KELVARIN_PROMPT_LOG"), logPath);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!m_workingFolder.isEmpty())
        program.setWorkingDirectory(m_workingFolder);
    program.start(QStringLiteral(KELVARIN_BIN_DIR "/Kelvarin"), {});
    Run result;
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return result;
    }
    result.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -998;
    QFile log(logPath);
    if (log.open(QIODevice::ReadOnly | QIODevice::Text))
        result.prompts = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return result;
}

QMap<QString, QVariant> TestStartup::databaseKeys(const TestDatabase& t) const
{
    const ConnectionParams p = t.params();
    QMap<QString, QVariant> keys{{QStringLiteral("/Global/DBDriver"), p.driver},
                                 {QStringLiteral("/Global/DBServer"), p.host},
                                 {QStringLiteral("/Global/DBName"), p.database},
                                 {QStringLiteral("/Global/DBUser"), p.user},
                                 {QStringLiteral("/Global/DBPassword"), p.password},
                                 {QStringLiteral("/Global/LogActions"), true}};
    if (p.port > 0)
        keys.insert(QStringLiteral("/Global/DBPport"), p.port);
    return keys;
}

QStringList TestStartup::actions(const TestDatabase& t) const
{
    QSqlQuery q(t.db());
    QStringList rows;
    if (!q.exec(QStringLiteral("SELECT Action, Who, Info, Status FROM Actions ORDER BY id")))
        return {QStringLiteral("query failed")};
    while (q.next())
        rows << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                  Sql::code(q.value(3)));
    return rows;
}

void TestStartup::driverThatCannotBeLoaded()
{
    const Run r = run({{QStringLiteral("/Global/DBDriver"), QStringLiteral("QTDS7")}}, {QStringLiteral("critical|Kelvarin|")});
    QCOMPARE(r.exitCode, 255); // main returns -1
    QCOMPARE(r.prompts, QStringList{QStringLiteral("critical|Kelvarin|Could not load the  database driver QTDS7")});
}

void TestStartup::connectionRefused()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const int port = closed.serverPort();
    closed.close();
    const Run r = run({{QStringLiteral("/Global/DBDriver"), QStringLiteral("QMYSQL3")},
                       {QStringLiteral("/Global/DBServer"), QStringLiteral("127.0.0.1")},
                       {QStringLiteral("/Global/DBPport"), port},
                       {QStringLiteral("/Global/DBPassword"), QStringLiteral("s3cret-pw")}},
                      {QStringLiteral("critical|Kelvarin|")});
    QCOMPARE(r.exitCode, 255);
    QCOMPARE(r.prompts.size(), 1);
    QVERIFY2(r.prompts.first().startsWith(QStringLiteral("critical|Kelvarin|")), qPrintable(r.prompts.first()));
    QVERIFY2(r.prompts.first().contains(QStringLiteral("Can't connect")), qPrintable(r.prompts.first()));
    QVERIFY(!r.prompts.first().contains(QStringLiteral("s3cret-pw")));
}

// Settings that name an SQLite file that is not there (moved away, mistyped): the program makes
// nothing, neither the file nor its WAL files nor a folder, and says where it looked and what to do, in
// the box of a database it cannot reach. A relative name is the file in the program's current folder.
void TestStartup::missingSqliteFileIsNotMade_data()
{
    QTest::addColumn<QString>("name");   // as the settings hold it; "@" stands for the test's folder
    QTest::addColumn<QString>("folder"); // the program's current folder, under the test's folder
    QTest::addColumn<QString>("path");   // the file the box names
    QTest::newRow("absolute") << "@/shop/Kelvarin.db" << "" << "@/shop/Kelvarin.db";
    QTest::newRow("absolute, folder not there") << "@/gone/Kelvarin.db" << "" << "@/gone/Kelvarin.db";
    QTest::newRow("relative") << "Kelvarin.db" << "shop" << "@/shop/Kelvarin.db";
    QTest::newRow("relative in a folder") << "data/Kelvarin.db" << "shop" << "@/shop/data/Kelvarin.db";
}

void TestStartup::missingSqliteFileIsNotMade()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, path);
    const QString top = m_home->filePath(QStringLiteral("top"));
    QVERIFY(QDir().mkpath(top + QStringLiteral("/shop")));
    name.replace(QLatin1Char('@'), top);
    path.replace(QLatin1Char('@'), top);
    if (!folder.isEmpty())
        m_workingFolder = top + QLatin1Char('/') + folder;

    const Run r = run({{QStringLiteral("/Global/DBDriver"), QStringLiteral("QSQLITE3")},
                       {QStringLiteral("/Global/DBName"), name}},
                      {QStringLiteral("critical|Kelvarin|")});
    QCOMPARE(r.exitCode, 255); // main returns -1, as for a server it cannot reach
    QCOMPARE(r.prompts, QStringList{QStringLiteral("critical|Kelvarin|The database file %1 is not there.\\nIf the "
                                                   "shop's file was moved, correct the database name in the "
                                                   "settings; to make a new database, run the set-up program "
                                                   "dbsetup.")
                                        .arg(path)});
    QDirIterator made(top, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList found;
    while (made.hasNext())
        found << made.next();
    QCOMPARE(found, QStringList{top + QStringLiteral("/shop")});
}

namespace {

// Stands in the expected texts for the file the settings name, its folder and the system's reason.
const QString kFileMark = QStringLiteral("@");
const QString kFolderMark = QStringLiteral("%folder");
const QString kReasonMark = QStringLiteral("%reason");

// Makes an SQLite database at `path` with `statements`, in WAL mode (as the program leaves a shop's
// file) when `wal`, and closes it, so that nothing but the file is left beside it.
QString makeSqlite(const QString& path, const QStringList& statements, bool wal)
{
    const QString name = QStringLiteral("make-") + path;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (wal && !(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.next()
                         && q.value(0).toString() == QLatin1String("wal")))
                error = QStringLiteral("no WAL: ") + q.lastError().text();
            for (const QString& sql : statements) {
                if (error.isEmpty() && !q.exec(sql))
                    error = sql.left(60) + QStringLiteral(": ") + q.lastError().text();
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

// Every entry under `top`, with what a write would change: its type and mode, size, time of change
// and the file's bytes.
QStringList snapshot(const QString& top)
{
    QStringList entries;
    QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            entries << path + QStringLiteral(" unreadable");
            continue;
        }
        QString line = QStringLiteral("%1 mode %2 size %3 changed %4.%5")
                           .arg(path, QString::number(st.st_mode, 8), QString::number(st.st_size),
                                QString::number(st.st_mtim.tv_sec), QString::number(st.st_mtim.tv_nsec));
        if (S_ISREG(st.st_mode)) {
            QFile file(path);
            line += file.open(QIODevice::ReadOnly)
                        ? QStringLiteral(" sha1 ") +
                              QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex())
                        : QStringLiteral(" unreadable");
        }
        entries << line;
    }
    entries.sort();
    return entries;
}

// Denies writing `path` (a file, or a folder: no file can be made in it) for as long as it lives,
// also to root, which the tests run as and which ignores modes: its write bits for anybody else; for
// root the immutable attribute (ext4 and the like), or else a read-only bind mount of the path onto
// itself. error() says why writing could not be denied.
class WriteDenied
{
public:
    explicit WriteDenied(const QString& path) : m_path(path)
    {
        if (::geteuid() != 0) {
            m_permissions = QFile::permissions(path);
            m_how = QFile::setPermissions(path, m_permissions & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                                                  QFileDevice::WriteGroup | QFileDevice::WriteOther))
                        ? How::Mode
                        : How::None;
        } else if (run(QStringLiteral("chattr"), {QStringLiteral("+i"), path})) {
            m_how = How::Immutable;
        } else if (run(QStringLiteral("mount"), {QStringLiteral("--bind"), path, path})) {
            m_how = How::Mount;
            if (!run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), path}))
                m_error = QStringLiteral("mount -o remount,bind,ro failed");
        } else {
            m_error = QStringLiteral("neither chattr +i nor a bind mount works here");
        }
        if (m_error.isEmpty() && writable())
            m_error = QStringLiteral("%1 can still be written").arg(path);
    }
    ~WriteDenied()
    {
        switch (m_how) {
        case How::Mode:
            QFile::setPermissions(m_path, m_permissions);
            break;
        case How::Immutable:
            run(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
            break;
        case How::Mount:
            run(QStringLiteral("umount"), {m_path});
            break;
        case How::None:
            break;
        }
    }
    WriteDenied(const WriteDenied&) = delete;
    WriteDenied& operator=(const WriteDenied&) = delete;
    QString error() const { return m_error; }

private:
    enum class How { None, Mode, Immutable, Mount };

    static bool run(const QString& program, const QStringList& arguments)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, arguments);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // Whether a write still gets through, tried as SQLite would: the file opened for writing, or a
    // file made in the folder.
    bool writable() const
    {
        if (QFileInfo(m_path).isDir()) {
            QFile probe(m_path + QStringLiteral("/probe"));
            const bool made = probe.open(QIODevice::WriteOnly | QIODevice::NewOnly);
            if (made)
                probe.remove();
            return made;
        }
        QFile file(m_path);
        return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
    }

    QString m_path;
    How m_how = How::None;
    QFileDevice::Permissions m_permissions;
    QString m_error;
};

} // namespace

// Settings that name, as the shop's SQLite database, a file that is there but cannot be it: the
// program says in one box, as for a missing file, which file it is, what is wrong with it and what to
// do, and ends; it writes into nothing (a file that is not a Kelvarin database must not become an
// SQLite or WAL file), makes nothing beside it, and never opens the keypad on a database it cannot
// write.
void TestStartup::unusableSqliteFileIsToldAndLeftAlone_data()
{
    const QString fixName = QStringLiteral("\\nCorrect the database name in the settings to the shop's database file; "
                                           "to make a new database, run the set-up program dbsetup.");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("denied"); // "file", "folder", "-wal" or "-shm": writing it is denied, also to root
    QTest::addColumn<QString>("text");   // the box; @, %folder and %reason stand for the file, its folder and why
    QTest::newRow("a folder") << "folder" << "" << "The database file @ is a folder, not a database." + fixName;
    QTest::newRow("a 0-byte file") << "empty" << "" << "The database file @ is empty: it is not a database." + fixName;
    QTest::newRow("a text file") << "text" << ""
                                 << "The database file @ is not a database: it holds something else." + fixName;
    QTest::newRow("a picture") << "picture" << ""
                               << "The database file @ is not a database: it holds something else." + fixName;
    const QString notOurs = QStringLiteral("The database file @ is an SQLite database, but not a Kelvarin database: it "
                                           "holds none of Kelvarin's tables.") + fixName;
    QTest::newRow("another program's SQLite file") << "other" << "" << notOurs;
    QTest::newRow("another program's SQLite file in WAL mode") << "other wal" << "" << notOurs;
    QTest::newRow("another program's SQLite file in a read-only folder") << "other wal" << "folder" << notOurs;
    QTest::newRow("an SQLite file that is damaged after its header")
        << "damaged" << "" << "The database file @ is not a database that can be read (%reason)." + fixName;
    QTest::newRow("a Kelvarin database without one of its tables")
        << "partial" << "" << "The database file @ is not a whole Kelvarin database: it lacks the table(s) Images." + fixName;
    QTest::newRow("a read-only Kelvarin database")
        << "shop" << "file"
        << "The Kelvarin database @ cannot be written (%reason), and the till writes every sale and login into it."
           "\\nLet the user who runs Kelvarin write the file, or correct the database name in the settings.";
    const QString folderDenied =
        QStringLiteral("The Kelvarin database @ cannot be written: no file can be made in its folder %folder (%reason), "
                       "where the database keeps its journal and lock files.\\nLet the user who runs Kelvarin write "
                       "the folder, or move the database to a folder that can be written and correct the database name "
                       "in the settings.");
    QTest::newRow("a Kelvarin database in a read-only folder") << "shop" << "folder" << folderDenied;
    // SQLite keeps its files beside the database's own file, not beside a link to it.
    QTest::newRow("a link to a Kelvarin database in a read-only folder") << "shop through a link" << "folder"
                                                                         << folderDenied;
    const QString besideDenied = QStringLiteral("The database @ cannot be written: SQLite writes beside it into the "
                                                "file @%1, which cannot be written (%2).\\nLet the user who runs "
                                                "Kelvarin read and write the file @%1, or correct the database name in "
                                                "the settings.");
    // Left by a program that ran as another user: the till would start and fail at every sale.
    for (const char* file : {"-wal", "-shm"})
        QTest::addRow("a Kelvarin database whose %s cannot be written", file)
            << "shop with its wal files" << QString::fromLatin1(file)
            << besideDenied.arg(QLatin1String(file), kReasonMark);
    // Anything but a file at those names: SQLite cannot use it (the till would write nothing) or would
    // follow it out of the database's folder.
    const struct {
        const char* file;
        const char* thing;
        const char* reason;
    } beside[] = {{"-wal", "folder", "it is a folder"},
                  {"-shm", "folder", "it is a folder"},
                  {"-shm", "fifo", "it is not an ordinary file"},
                  {"-wal", "dangling link", "it is a symbolic link"},
                  {"-shm", "link", "it is a symbolic link"}};
    for (const auto& b : beside)
        QTest::addRow("a Kelvarin database whose %s is a %s", b.file, b.thing)
            << QStringLiteral("shop, %1: %2").arg(QLatin1String(b.file), QLatin1String(b.thing)) << ""
            << besideDenied.arg(QLatin1String(b.file), QLatin1String(b.reason));
    // SQLite keeps a WAL beside each name: tills on two names of one file lose each other's sales.
    const QString names = QStringLiteral("The database file @ has %1 names in the file system (hard links). SQLite "
                                         "keeps a separate journal (-wal) beside each name, so tills that use two of "
                                         "its names lose each other's sales without a word.\\nWith every till "
                                         "stopped, keep one name and remove the others; where a second name is "
                                         "wanted, make it a symbolic link to the file.");
    QTest::newRow("a Kelvarin database with a second name") << "shop with a second name"
                                                            << "" << names.arg(2);
    QTest::newRow("the second name of a Kelvarin database") << "second name of a shop"
                                                            << "" << names.arg(2);
    QTest::newRow("a link to a Kelvarin database with three names") << "shop with three names through a link"
                                                                    << "" << names.arg(3);
}

void TestStartup::unusableSqliteFileIsToldAndLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, denied);
    QFETCH(QString, text);
    const QString settingsFolder = m_home->filePath(QStringLiteral("top/shop"));
    QVERIFY(QDir().mkpath(settingsFolder));
    // The settings name `named`; the database's own file is `path`, in `folder`.
    const QString named = settingsFolder + QStringLiteral("/Kelvarin.db");
    const QString elsewhere = m_home->filePath(QStringLiteral("top/Kasse Ørsted"));
    QVERIFY(QDir().mkpath(elsewhere));
    const bool throughLink = kind.endsWith(QLatin1String(" through a link"));
    const bool secondName = kind == QLatin1String("second name of a shop");
    const QString folder = throughLink || secondName ? elsewhere : settingsFolder;
    const QString path = folder + QStringLiteral("/Kelvarin.db");
    if (throughLink)
        QVERIFY(QFile::link(path, named));
    const QStringList otherProgram{QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)"),
                                   QStringLiteral("INSERT INTO notes (body) VALUES ('call the supplier')")};
    QStringList kelvarin = Schema::SqLiteCmds();
    kelvarin << Schema::BlankData(DbFamily::Sqlite);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("empty") || kind == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("text"))
            file.write("Corner Shop price list\nApples 1.20\nCheese 4.50\n");
    } else if (kind == QLatin1String("picture")) {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(path, "PNG"));
    } else if (kind.startsWith(QLatin1String("other"))) {
        const QString error = makeSqlite(path, otherProgram, kind.endsWith(QLatin1String("wal")));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    } else if (kind == QLatin1String("damaged")) {
        QString error = makeSqlite(path, otherProgram, false);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(16)); // the header's first 16 bytes stay; its page size and the schema do not
        QVERIFY(file.write(QByteArray(int(file.size()) - 16, '\x5a')) > 0);
    } else {
        if (kind == QLatin1String("partial"))
            kelvarin << QStringLiteral("DROP TABLE Images");
        const QString error = makeSqlite(path, kelvarin, true);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Further names of the file: hard links.
        QStringList names;
        if (secondName)
            names << named;
        if (kind.startsWith(QLatin1String("shop with a second name")) ||
            kind.startsWith(QLatin1String("shop with three")))
            names << elsewhere + QStringLiteral("/Zweitname.db");
        if (kind.startsWith(QLatin1String("shop with three")))
            names << settingsFolder + QStringLiteral("/kelvarin-ALT.db");
        for (const QString& name : names)
            QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(name).constData()) == 0);
        if (kind.startsWith(QLatin1String("shop, -"))) {
            const QString at = path + kind.mid(6, 4);
            const QString thing = kind.mid(12);
            if (thing == QLatin1String("folder"))
                QVERIFY(QDir().mkdir(at));
            else if (thing == QLatin1String("fifo"))
                QVERIFY(::mkfifo(QFile::encodeName(at).constData(), 0600) == 0);
            else if (thing == QLatin1String("dangling link"))
                QVERIFY(QFile::link(elsewhere + QStringLiteral("/gone-wal"), at));
            else {
                QFile target(elsewhere + QStringLiteral("/Kelvarin.db-shm"));
                QVERIFY(target.open(QIODevice::WriteOnly));
                QVERIFY(QFile::link(target.fileName(), at));
            }
        }
        if (kind.endsWith(QLatin1String("wal files"))) {
            for (const char* suffix : {"-wal", "-shm"}) {
                QFile file(path + QLatin1String(suffix));
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
            }
        }
    }
    std::unique_ptr<WriteDenied> deny;
    if (!denied.isEmpty()) {
        deny = std::make_unique<WriteDenied>(denied == QLatin1String("file")     ? path
                                             : denied == QLatin1String("folder") ? folder
                                                                                 : path + denied);
        QVERIFY2(deny->error().isEmpty(), qPrintable(deny->error()));
    }
    const QString top = m_home->filePath(QStringLiteral("top"));
    const QStringList before = snapshot(top);

    const Run r = run({{QStringLiteral("/Global/DBDriver"), QStringLiteral("QSQLITE3")},
                       {QStringLiteral("/Global/DBName"), named}},
                      {QStringLiteral("critical|Kelvarin|")});
    QCOMPARE(snapshot(top), before);
    QCOMPARE(r.exitCode, 255); // main returns -1, as for a file that is not there
    QCOMPARE(r.prompts.size(), 1);
    QString pattern = QRegularExpression::escape(QStringLiteral("critical|Kelvarin|") + text);
    pattern.replace(QRegularExpression::escape(kReasonMark), QStringLiteral("[^()]+"))
        .replace(QRegularExpression::escape(kFolderMark), QRegularExpression::escape(folder))
        .replace(QRegularExpression::escape(kFileMark), QRegularExpression::escape(named));
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(r.prompts.first()).hasMatch(),
             qPrintable(r.prompts.first()));
}

// Closing the window after a login asks whether the day was cashed up; the script answers "&Yes".
const QString kQuitAnswer = QStringLiteral("question|Kelvarin|&Yes");
const QString kQuitQuestion =
    QStringLiteral("question|Kelvarin|Have you done your cash up ?\\nAre you sure you wish to quit ?");

// A shop's database that has a second name is refused at the start; once that name is removed, the
// same settings start the till at the login keypad.
void TestStartup::secondNameGoneTheDatabaseOpens()
{
    const QString top = m_home->filePath(QStringLiteral("top"));
    QVERIFY(QDir().mkpath(top + QStringLiteral("/Laden Süd")));
    const QString path = top + QStringLiteral("/Laden Süd/Kelvarin.db");
    const QString second = top + QStringLiteral("/KASSE-2.db");
    QStringList kelvarin = Schema::SqLiteCmds();
    kelvarin << Schema::BlankData(DbFamily::Sqlite);
    const QString error = makeSqlite(path, kelvarin, true);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()) == 0);
    const QMap<QString, QVariant> keys{{QStringLiteral("/Global/DBDriver"), QStringLiteral("QSQLITE3")},
                                       {QStringLiteral("/Global/DBName"), path}};

    const Run refused = run(keys, {QStringLiteral("critical|Kelvarin|")});
    QCOMPARE(refused.exitCode, 255);
    QCOMPARE(refused.prompts.size(), 1);
    QVERIFY2(refused.prompts.first().startsWith(
                 QStringLiteral("critical|Kelvarin|The database file %1 has 2 names").arg(path)),
             qPrintable(refused.prompts.first()));

    QVERIFY(QFile::remove(second));
    const Run opened =
        run(keys, {QStringLiteral("dialog|Kelvarin|lineEdit1=kqz"), kQuitAnswer, QStringLiteral("quit")});
    QCOMPARE(opened.prompts, (QStringList{QStringLiteral("dialog|Kelvarin|NumEntry"), kQuitQuestion}));
    QCOMPARE(opened.exitCode, 0);
}

// A Kelvarin database whose business details cannot be read (a column whose value the database fails to
// work out, though the table has every column): the load's query fails, its box shows, and the program
// ends with 1.
void TestStartup::failingDetailsQueryEndsWithOne()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, false);
    QSqlQuery q(t.db());
    const Schema::Column& first = Schema::table(QStringLiteral("SysInfo"))->columns.front();
    const QString definition = Schema::columnDefinition(first, DbFamily::Sqlite, QStringLiteral("SysInfo"));
    QString create = Schema::SqLiteCmds().filter(QStringLiteral("CREATE TABLE SysInfo (")).value(0);
    QVERIFY(create.contains(definition));
    create.replace(definition, QLatin1String(first.name) + QStringLiteral(" VARCHAR(255) GENERATED ALWAYS AS "
                                                                          "(abs(SequenceNo))"));
    QVERIFY(q.exec(QStringLiteral("DROP TABLE SysInfo")));
    QVERIFY2(q.exec(create), qPrintable(q.lastError().text()));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO SysInfo (SequenceNo) VALUES (1)")));
    // Worked out on reading, the value no longer fits: the read fails.
    QVERIFY(q.exec(QStringLiteral("PRAGMA writable_schema = ON")));
    QVERIFY2(q.exec(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'abs(SequenceNo)', "
                                   "'abs(SequenceNo - 9223372036854775807 - 2)') WHERE name = 'SysInfo'")),
             qPrintable(q.lastError().text()));
    QVERIFY(q.exec(QStringLiteral("PRAGMA writable_schema = OFF")));
    q.finish();
    t.db().close();
    const Run r = run(databaseKeys(t), {QStringLiteral("warning|*|")});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.prompts.size(), 1);
    QVERIFY2(r.prompts.first().contains(QStringLiteral("SysInfo")), qPrintable(r.prompts.first()));
}

namespace {

// Every row of every table of the shop (the kept balances' too), each table's rows in one order, and what
// the database lacks of the schema: what a start that writes nothing leaves as it was.
QStringList snapshot(const QSqlDatabase& db)
{
    QStringList tables = Schema::tableNames();
    for (const Schema::KeptBalance& kept : Schema::keptBalances(DbConnection::family(db)))
        tables << kept.table;
    QStringList out;
    for (const QString& table : std::as_const(tables)) {
        if (!TestSql::readable(db, table)) {
            out << table + QStringLiteral(": not there");
            continue;
        }
        QStringList rows = TestSql::rows(db, QStringLiteral("SELECT * FROM %1").arg(table));
        rows.sort();
        out << table + QLatin1Char(':') << rows;
    }
    Schema::Lacking lacking;
    QString error;
    out << (Schema::lacking(db, &lacking, &error)
                ? QStringLiteral("lacks: %1 / %2 / %3%4")
                      .arg(lacking.tables.join(QLatin1Char(',')), lacking.columns.join(QLatin1Char(',')),
                           lacking.keptTables.join(QLatin1Char(',')),
                           lacking.unfinished ? QStringLiteral(" / unfinished") : QString())
                : QStringLiteral("catalogue failed: ") + error);
    return out;
}

} // namespace

void TestStartup::earlierVersionsDatabaseIsToldAndLeftAlone_data()
{
    QTest::addColumn<Backend>("backend");
    // "Table.Column", or a table; "cut": an earlier version's shop whose update was cut midway on MariaDB.
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("lacks");   // what the box says the database lacks
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toUtf8();
        QTest::addRow("%s: without the last change's column", n.constData())
            << b << "Receipt.HotelAnswer" << "the column(s) Receipt.HotelAnswer";
        QTest::addRow("%s: without an earlier change's column", n.constData())
            << b << "Receipt.HotelTill" << "the column(s) Receipt.HotelTill";
        QTest::addRow("%s: without the kept balances of waiters", n.constData())
            << b << "WaiterBalance" << "the table(s) WaiterBalance";
    }
    // Its columns, waiters, links and kept tables made, the waiters' balances not filled, no mark.
    QTest::newRow("MariaDB: its update cut short")
        << Backend::MariaDb << "cut"
        << "the mark that the update of this version finished on it (an update cut short leaves it without, with "
           "balances, waiters or links it may not have filled)";
    // SQLite's own check before the file is opened names a missing table (unusableSqliteFile...).
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql})
        QTest::addRow("%s: without one of its tables", TestDatabase::backendName(b).toUtf8().constData())
            << b << "Images" << "";
}

// The program started on a database made by an earlier version (without the column or the table its
// last upgrade added): before the login, one box names what is missing and the set-up's steps that bring
// it up to date, in words (no driver's or statement's text); no till opens and nothing is written. Once
// the upgrade has run, the same settings start the till. A database without one of the shop's own
// tables, which no upgrade makes, is no whole Kelvarin database.
void TestStartup::earlierVersionsDatabaseIsToldAndLeftAlone()
{
    QFETCH(Backend, backend);
    QFETCH(QString, dropped);
    QFETCH(QString, lacks);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QSqlQuery q(t.db());
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Receipt (AccountNumber, CashAmount, Tendered, PayRef) "
                                                 "VALUES (1, 27.00, 27.00, 'Zimmer Ö')")));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount, MyNumber) "
                                                 "VALUES (1, 'I', 27.00, 4)")));
    const QString table = dropped.section(QLatin1Char('.'), 0, 0);
    const QString column = dropped.section(QLatin1Char('.'), 1);
    if (dropped == QLatin1String("cut")) {
        const QString made = EarlierShop::make(t.db());
        QVERIFY2(made.isEmpty(), qPrintable(made));
        const QString cut = EarlierShop::cutBefore(t.db(), QStringLiteral("^REPLACE INTO WaiterBalance \\("), 1);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    } else if (!column.isEmpty()) {
        QVERIFY(TestSql::ddl(t.db(), QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column)));
    } else {
        QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE %1").arg(table)));
    }
    const QStringList before = snapshot(t.db());

    const Run refused = run(databaseKeys(t), {QStringLiteral("critical|Kelvarin|")});
    QCOMPARE(refused.exitCode, 255);
    QCOMPARE(refused.prompts.size(), 1);
    const ConnectionParams p = t.params();
    const QString name = backend == Backend::Sqlite
                             ? p.database
                             : QStringLiteral("%1 on the server %2%3")
                                   .arg(p.database, p.host, p.port > 0 ? QStringLiteral(":%1").arg(p.port) : QString());
    const QString words =
        lacks.isEmpty()
            ? QStringLiteral("The database %1 is not a whole Kelvarin database: it lacks the table(s) %2.\\nCorrect "
                             "the database name in the settings; to make a new database, run the set-up program "
                             "dbsetup.")
                  .arg(name, table)
            : QStringLiteral("The Kelvarin database %1 was made by an earlier version of Kelvarin and has not been "
                             "brought up to date for this one: it lacks %2.\\nNo till opens on it until it is, and "
                             "nothing was written to it.\\nTo bring it up to date, stop Kelvarin at every till of "
                             "the shop and run the set-up program dbsetup of this version: press Next on Welcome; on "
                             "Server and Database Selection choose this database and press Next; on Administrator "
                             "Details press Next (for a server, with its administrator's name and password); answer "
                             "Continue to \"The Kelvarin database already exists\"; on Finish press Next with its "
                             "ticks as they are. Then start Kelvarin again.")
                  .arg(name, lacks);
    QCOMPARE(refused.prompts.first(), QStringLiteral("critical|Kelvarin|") + words);
    for (const char* never : {"QSQLITE", "QMYSQL", "QPSQL", "SELECT", "ALTER", "column \"", "Unknown column"})
        QVERIFY2(!refused.prompts.first().contains(QLatin1String(never)), qPrintable(refused.prompts.first()));
    // Nothing written: no login, no start in the actions, the rows and the tables as they were.
    QCOMPARE(snapshot(t.db()), before);
    if (lacks.isEmpty())
        return;

    // Brought up to date as the set-up does it, the same settings open the till at its login keypad.
    QStringList statements;
    QString error;
    QVERIFY2(Schema::upgradeStatements(t.db(), &statements, &error), qPrintable(error));
    for (const QString& sql : std::as_const(statements))
        QVERIFY2(TestSql::ddl(t.db(), sql), qPrintable(sql));
    const Run opened = run(databaseKeys(t), {QStringLiteral("dialog|Kelvarin|lineEdit1=kqz"), kQuitAnswer,
                                             QStringLiteral("quit")});
    QCOMPARE(opened.prompts, (QStringList{QStringLiteral("dialog|Kelvarin|NumEntry"), kQuitQuestion}));
    QCOMPARE(opened.exitCode, 0);
}

void TestStartup::tableTheAccountMayNotRead_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("someColumns"); // the account may read some of the table's columns
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toUtf8();
        QTest::addRow("%s: no right on one table", n.constData()) << b << false;
        QTest::addRow("%s: rights on some of its columns only", n.constData()) << b << true;
    }
}

// An account of the shop that holds every right the program needs but on one table (MariaDB: grants
// that leave the table out; PostgreSQL: its rights on the table revoked), or only on some of its
// columns: the start-up names the table and the right to grant, not a broken or an earlier version's
// database, and writes nothing. Once the right is granted, the same settings open the till.
void TestStartup::tableTheAccountMayNotRead()
{
    QFETCH(Backend, backend);
    QFETCH(bool, someColumns);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const bool my = backend == Backend::MariaDb;
    const ConnectionParams p = t.params();
    const QString account = QStringLiteral("till_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    const QString password = QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    const QStringList hosts{QStringLiteral("'localhost'"), QStringLiteral("'%'")};
    // Run on the test's own (administrator's) connection.
    const auto grant = [&](const QString& rights, const QString& on) {
        if (!my)
            return TestSql::ddl(t.db(), QStringLiteral("GRANT %1 ON %2 TO %3").arg(rights, on, account));
        bool done = true;
        for (const QString& host : hosts)
            done = done && TestSql::ddl(t.db(), QStringLiteral("GRANT %1 ON `%2`.%3 TO '%4'@%5")
                                                    .arg(rights, p.database, on, account, host));
        return done;
    };
    struct Gone {
        std::function<void()> drop;
        ~Gone() { drop(); }
    } gone{[&] {
        if (my) {
            for (const QString& host : hosts)
                TestSql::ddl(t.db(), QStringLiteral("DROP USER IF EXISTS '%1'@%2").arg(account, host));
        } else {
            TestSql::ddl(t.db(), QStringLiteral("DROP OWNED BY %1").arg(account));
            TestSql::ddl(t.db(), QStringLiteral("DROP ROLE IF EXISTS %1").arg(account));
        }
    }};
    const QString all = QStringLiteral("SELECT, INSERT, UPDATE, DELETE");
    if (my) {
        for (const QString& host : hosts)
            QVERIFY(TestSql::ddl(t.db(), QStringLiteral("CREATE USER '%1'@%2 IDENTIFIED BY '%3'").arg(account, host, password)));
        QStringList tables = Schema::tableNames();
        for (const Schema::KeptBalance& kept : Schema::keptBalances(t.family()))
            tables << kept.table;
        tables << QLatin1String(UpdateMark::kTable);
        for (const QString& table : std::as_const(tables)) {
            if (table != QLatin1String("Images"))
                QVERIFY(grant(all, table));
        }
    } else {
        QVERIFY(TestSql::ddl(t.db(), QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(account, password)));
        QVERIFY(grant(all, QStringLiteral("ALL TABLES IN SCHEMA public")));
        QVERIFY(grant(QStringLiteral("USAGE"), QStringLiteral("ALL SEQUENCES IN SCHEMA public")));
        QVERIFY(TestSql::ddl(t.db(), QStringLiteral("REVOKE ALL ON Images FROM %1").arg(account)));
    }
    if (someColumns)
        QVERIFY(grant(QStringLiteral("SELECT (Code, Label), UPDATE (Label)"), QStringLiteral("Images")));
    const QStringList before = snapshot(t.db());

    QMap<QString, QVariant> keys = databaseKeys(t);
    keys.insert(QStringLiteral("/Global/DBUser"), account);
    keys.insert(QStringLiteral("/Global/DBPassword"), password);
    const Run refused = run(keys, {QStringLiteral("critical|Kelvarin|")});
    QCOMPARE(refused.exitCode, 255);
    QCOMPARE(refused.prompts.size(), 1);
    const QString box = refused.prompts.first();
    const QString name =
        QStringLiteral("%1 on the server %2%3").arg(p.database, p.host, p.port > 0 ? QStringLiteral(":%1").arg(p.port) : QString());
    for (const QString& words :
         {QStringLiteral("critical|Kelvarin|The database account %1 may not read the table(s) Images of the Kelvarin "
                         "database %2: it lacks a right there")
              .arg(account, name),
          QStringLiteral("grant the account %1 SELECT, INSERT, UPDATE and DELETE on the table(s) Images").arg(account),
          QStringLiteral("nothing was written to the database")})
        QVERIFY2(box.contains(words), qPrintable(box));
    for (const char* never : {"not a whole", "earlier version", "dbsetup", "Images.", "SELECT *", "denied"})
        QVERIFY2(!box.contains(QLatin1String(never)), qPrintable(box));
    QCOMPARE(snapshot(t.db()), before);

    QVERIFY(grant(all, QStringLiteral("Images")));
    const Run opened = run(keys, {QStringLiteral("dialog|Kelvarin|lineEdit1=kqz"), kQuitAnswer, QStringLiteral("quit")});
    QCOMPARE(opened.prompts, (QStringList{QStringLiteral("dialog|Kelvarin|NumEntry"), kQuitQuestion}));
    QCOMPARE(opened.exitCode, 0);
}

// No SysInfo row: start-up goes on with empty details. The start and end rows name the host.
void TestStartup::databaseWithoutDetailsStarts()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, false);
    QSqlQuery q(t.db());
    QVERIFY(Sql::exec(q, QStringLiteral("INSERT INTO Personel (Name, Code) VALUES ('Admin', :code)"),
                      {{QStringLiteral("code"), LoginCode::hash(QStringLiteral("kqz"))}}));
    // The shared cash account, which the till makes current after the login.
    QVERIFY(Sql::exec(q, QStringLiteral("INSERT INTO Clients (AccountNumber, Name) VALUES (1, 'CASH')")));
    const Run r = run(databaseKeys(t), {QStringLiteral("dialog|Kelvarin|lineEdit1=kqz"), kQuitAnswer, QStringLiteral("quit")});
    QCOMPARE(r.prompts, (QStringList{QStringLiteral("dialog|Kelvarin|NumEntry"), kQuitQuestion}));
    QCOMPARE(r.exitCode, 0);
    const QString host = Platform::hostName().toUpper();
    QCOMPARE(actions(t), (QStringList{QStringLiteral("START UP|HOST %1 : %1||3").arg(host),
                                      QStringLiteral("LOGIN|ADMIN : %1||0").arg(host),
                                      // the till's reset makes the cash account current
                                      QStringLiteral("SEARCH FOR TABLE BY ACC#|ADMIN : %1|1|0").arg(host),
                                      QStringLiteral("FOUND CLIENT MATCH|ADMIN : %1||0").arg(host),
                                      QStringLiteral("SHUT DOWN|HOST %1 : %1||3").arg(host)}));
}

// The sample database: a wrong code is refused and the keypad comes back; the sample Admin code logs in.
void TestStartup::wrongCodeThenAdmin()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QMap<QString, QVariant> keys = databaseKeys(t);
    keys.insert(QStringLiteral("/Global/LogActions"), false);
    const Run r = run(keys, {QStringLiteral("dialog|Kelvarin|lineEdit1=4321"), QStringLiteral("dialog|Kelvarin|lineEdit1=kqz"),
                             kQuitAnswer, QStringLiteral("quit")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.prompts, (QStringList{QStringLiteral("dialog|Kelvarin|NumEntry"), QStringLiteral("dialog|Kelvarin|NumEntry"),
                                     kQuitQuestion}));
    QCOMPARE(actions(t), QStringList()); // logging off
    QSqlQuery q(t.db());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Login")) && q.next());
    QCOMPARE(q.value(0).toInt(), 0); // Admin keeps no session row
}

// The README's first run: the sample tool makes the SQLite database and the settings (private to the
// user), the program starts at the keypad and the sample Admin code logs in. A second run of the tool
// leaves the settings alone.
void TestStartup::firstRunOnTheSampleDatabase()
{
    const QString config = m_home->filePath(QStringLiteral(".config/Ondrema/Kelvarin.conf"));
    for (int i = 0; i < 2; ++i) {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral(KELVARIN_BIN_DIR "/kelvarin-sample"), {qEnvironmentVariable("KELVARIN_STAGE_DIR")});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
        QVERIFY(QFile::exists(config));
        const QFileDevice::Permissions perms = QFile::permissions(config);
        QVERIFY(perms.testFlag(QFileDevice::ReadOwner) && perms.testFlag(QFileDevice::WriteOwner));
        QCOMPARE(int(perms & 0x0077), 0); // nothing for group or others
        QVERIFY(QFile::exists(m_home->filePath(QStringLiteral(".Ondrema/Kelvarin/sample.db"))));
    }
    const Run r = run({}, {QStringLiteral("dialog|Kelvarin|lineEdit1=1111"), QStringLiteral("dialog|Kelvarin|lineEdit1=kqz"),
                           kQuitAnswer, QStringLiteral("quit")},
                      false);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.prompts.size(), 3);
}

// The start-up window takes its size and background from its picture in the install folder: without
// the picture it is an empty window for its whole hold.
void TestStartup::splashHasItsPicture()
{
    const QImage picture(qEnvironmentVariable("KELVARIN_STAGE_DIR") + QStringLiteral("/share/Kelvarin/splash.png"));
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), QSize(400, 240));
}

KELVARIN_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
