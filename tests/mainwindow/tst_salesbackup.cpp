#include "RestoreRequest.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "BackupRestore.h"
#include "Installer.h"
#include "Schema.h"
#include "core/BackupMark.h"
#include "core/JournalBalance.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "mainwindow/HelpClient.h"
#include "mainwindow/Sales.h"

#include <QDir>
#include <QHelpEngineCore>
#include <QLibraryInfo>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>


// File > Backup writes a file that the set-up program restores, and hands it to the media command;
// Help > Contents starts the viewer; Help > About shows who is logged in where.
class TestSalesBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void roundTrip_data() { TestDatabase::addBackendRows(); }
    void roundTrip();
    void lineFormat();
    void extension_data();
    void extension();
    void noFileWritten_data();
    void noFileWritten();
    void mediaCommand_data();
    void mediaCommand();
    void failedReadLeavesNoFile_data();
    void failedReadLeavesNoFile();
    void writeErrorRemovesFile_data();
    void writeErrorRemovesFile();
    void helpContentsOpensOnce();
    void helpViewerFails_data();
    void helpViewerFails();
    void helpContentsRealViewer();
    void about_data();
    void about();
    void statementCommands();

private:
    bool build();
    // Runs the backup with the save dialog answered by `fileName`.
    void backupTo(const QString& fileName);
    // The Actions rows of the backup after `fromId`: "info|who|status".
    QStringList logRows(int fromId = 0) const;
    int lastLogId() const;

    Sales* m_window = nullptr;
    QLocale m_locale;
    std::function<QDateTime()> m_clock;
    // The install folder of one test: media scripts, the viewer, the files written.
    std::unique_ptr<QTemporaryDir> m_install;
};

namespace {

// Every row of every table of the schema but Login, as sortable texts. The file has no NULL: a NULL
// is written as an empty value, which MySQL restores into a number column as 0 (`nullNumberAsZero`).
QMap<QString, QStringList> snapshot(const QSqlDatabase& db, bool nullNumberAsZero)
{
    QMap<QString, QStringList> tables;
    for (const Schema::Table& table : Schema::tables()) {
        const QString name = QLatin1String(table.name);
        if (name == QLatin1String("Login"))
            continue;
        QStringList columns;
        for (const Schema::Column& c : table.columns)
            columns << QLatin1String(c.name);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1Char(',')), name))) {
            tables[name] << QStringLiteral("error: ") + q.lastError().text();
            continue;
        }
        QStringList rows;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < columns.size(); ++i) {
                if (!q.isNull(i))
                    values << q.value(i).toString();
                else
                    values << (nullNumberAsZero && !Backup::isTextColumn(table.columns.at(size_t(i)))
                                   ? QStringLiteral("0")
                                   : QString());
            }
            rows << values.join(QLatin1Char('|'));
        }
        rows.sort();
        tables[name] = rows;
    }
    return tables;
}

int rowCount(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next())
        return -1;
    return q.value(0).toInt();
}

QStringList fileLines(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    const QString text = QString::fromUtf8(f.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A media command that notes its arguments, one a line, in `record` and ends with `status`.
QString writeScript(const QString& path, const QString& record, int status)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexit %2\n").arg(record).arg(status).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

bool TestSalesBackup::build()
{
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    m_window = new Sales(nullptr, "sales");
    // The rights timer would look for Mary's Login row while a test waits.
    m_window->permissionTimer->stop();
    utils->user = QStringLiteral("Mary");
    utils->host = QStringLiteral("till2");
    return true;
}

void TestSalesBackup::init()
{
    m_locale = QLocale();
    m_install = std::make_unique<QTemporaryDir>();
    settings = Settings::open();
    settings->clear();
    settings->setValue(QStringLiteral("/Global/InstallDir"), m_install->path());
    settings->setValue(QStringLiteral("/Global/LogActions"), true);
    m_clock = Platform::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 0)); });
}

void TestSalesBackup::cleanup()
{
    delete m_window;
    m_window = nullptr;
    delete utils;
    utils = nullptr;
    Platform::setClock(m_clock);
    QLocale::setDefault(m_locale);
    Teardown::closeSettings();
    m_install.reset();
    QVERIFY(Teardown::noWaitCursorLeft());
}

void TestSalesBackup::backupTo(const QString& fileName)
{
    ScriptedPrompts prompts;
    auto& dialog = prompts.expect(Prompt::Kind::SaveFile, QStringLiteral("Choose a destination backup"));
    if (fileName.isEmpty())
        dialog.cancel();
    else
        dialog.answer(fileName);
    m_window->backup();
    QCOMPARE(prompts.seen().first().items, QStringList{QStringLiteral("Kelvarin Backup (*.qbk)")});
    QCOMPARE(prompts.seen().first().parent, m_window);
}

QStringList TestSalesBackup::logRows(int fromId) const
{
    QSqlQuery q(utils->db());
    QStringList rows;
    if (!Sql::exec(q,
                   QStringLiteral("SELECT Info, Who, Status FROM Actions WHERE Action = 'BACKUP' AND id > :id "
                                  "ORDER BY id"),
                   {{QStringLiteral("id"), fromId}}))
        return {q.lastError().text()};
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), Sql::code(q.value(2))}.join(QLatin1Char('|'));
    return rows;
}

int TestSalesBackup::lastLogId() const
{
    QSqlQuery q(utils->db());
    return q.exec(QStringLiteral("SELECT MAX(id) FROM Actions")) && q.next() ? q.value(0).toInt() : 0;
}

// What the backup writes, the set-up program's restore reads back into a fresh database: every row of
// every table but Login, with quotes, line feeds, backslashes, decimals and dates intact.
void TestSalesBackup::roundTrip()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    settings->setValue(QStringLiteral("/Global/LogActions"), false);
    settings->setValue(QStringLiteral("/Global/BackupCmd"), QString());
    QVERIFY(build());

    QSqlQuery q(t.db());
    const QList<QPair<QString, Sql::Bindings>> rows = {
        {QStringLiteral("INSERT INTO Clients (AccountNumber, Name, PostalAddr, Notes, Created, MerchDiscount) "
                        "VALUES (:a, :n, :p, :notes, :c, :m)"),
         {{QStringLiteral("a"), 50},
          {QStringLiteral("n"), QStringLiteral("O'BRIEN & SONS \"LTD\"")},
          {QStringLiteral("p"), QStringLiteral("P.O. BOX 1\nVEKVILLE\n")},
          {QStringLiteral("notes"), QStringLiteral("KEEP \\n AS TYPED, C:\\TILL\\ CAFÉ €")},
          {QStringLiteral("c"), QStringLiteral("2025-02-28")},
          {QStringLiteral("m"), 2.5}}},
        {QStringLiteral("INSERT INTO Inventory (Code, Description, Price, Quantity, OrderDate) "
                        "VALUES ('A1', :d, :p, :q, '2025-03-01')"),
         {{QStringLiteral("d"), QStringLiteral("Kopi 'luwak'")},
          {QStringLiteral("p"), 12.5},
          {QStringLiteral("q"), 1234567.25}}},
        {QStringLiteral("INSERT INTO Invoice (MyDate, AccountNumber, Status, MyNumber, Tax1) "
                        "VALUES (:d, 50, 'C', 7, 1.8750)"),
         {{QStringLiteral("d"), QStringLiteral("2026-03-14")}}},
        {QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber, CrossRef) "
                        "VALUES (50, 'I', '2026-03-14', -3.5, 7, 0)"),
         {}},
        // Accounts with several rows: the kept balance is the sum of all of them, not the last one's.
        {QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, Rounding, MyNumber, CrossRef) "
                        "VALUES (50, 'I', '2026-03-15', 18.26, 0, 8, 0), (50, 'R', '2026-03-15', -10, 0, 9, 8), "
                        "(50, 'Q', '2026-03-15', 9, 0, 10, 0), (50, 'IA', '2026-03-16', 1.25, 0, 11, 0), "
                        "(51, 'I', '2026-03-15', 3.4, 0.05, 12, 0), (51, 'I', '2026-03-16', 2.7, 0, 13, 0)"),
         {}},
        {QStringLiteral("INSERT INTO Actions (MyDate, Action, Who, Info, Status) "
                        "VALUES ('2026-03-14 09:05:00', 'TEST', 'X', :i, '0')"),
         {{QStringLiteral("i"), QStringLiteral("two\nlines")}}},
        {QStringLiteral("INSERT INTO Login (Name, Host) VALUES ('Mary', 'till2')"), {}},
    };
    for (const auto& row : rows)
        QVERIFY2(Sql::exec(q, row.first, row.second), qPrintable(q.lastError().text()));
    // A receipt and a bill whose numbers were given and whose rows were taken back since (a refused room
    // charge, a bill moved into another table's): the counters have passed them.
    const QStringList counted = {QStringLiteral("Receipt"), QStringLiteral("Invoice")};
    QStringList given;
    QList<qint64> takenBack;
    for (const QString& table : counted) {
        qint64 taken = 0;
        QVERIFY2(Sql::insertReturningKey(q, QStringLiteral("INSERT INTO %1 (AccountNumber) VALUES (50)").arg(table),
                                         QStringLiteral("MyNumber"), {}, &taken),
                 qPrintable(q.lastError().text()));
        QVERIFY(Sql::exec(q, QStringLiteral("DELETE FROM %1 WHERE MyNumber = :n").arg(table),
                          {{QStringLiteral("n"), taken}}));
        given << BackupMark::counterLine(table, taken);
        takenBack << taken;
    }
    const bool mySql = backend == Backend::MariaDb;
    const QMap<QString, QStringList> before = snapshot(t.db(), mySql);
    QVERIFY(before.value(QStringLiteral("Clients")).size() >= 4);

    // Another station holds the lock's scratch table while the backup runs.
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("station2"), &error), qPrintable(error));
    const QSqlDatabase station2 = QSqlDatabase::database(QStringLiteral("station2"));
    QVERIFY(TestSql::ddl(station2, QStringLiteral("CREATE TABLE temp (MyNumber INT4, InvoiceNumber INT4)")));
    QVERIFY(TestSql::ddl(station2, QStringLiteral("INSERT INTO temp (MyNumber, InvoiceNumber) VALUES (1, 7)")));

    // A file of that name from before, readable by everyone, is replaced by one for its owner only.
    const QString fileName = m_install->filePath(QStringLiteral("full.qbk"));
    {
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("REPLACE INTO Old (k) VALUES ('1')\n");
    }
    QVERIFY(QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    backupTo(fileName);
    QCOMPARE(QFileInfo(fileName).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    const QStringList lines = fileLines(fileName);
    QVERIFY(lines.size() > 3);
    // What the counters gave, after the rows and before the end mark.
    QCOMPARE(lines.mid(lines.size() - 3, 2), given);
    QVERIFY(BackupMark::read(lines.last()));
    for (const QString& line : lines) {
        QVERIFY2(!line.contains(QLatin1String("Login"), Qt::CaseInsensitive), qPrintable(line));
        QVERIFY2(!line.startsWith(QLatin1String("REPLACE INTO temp "), Qt::CaseInsensitive), qPrintable(line));
        QVERIFY2(!line.startsWith(QLatin1String("REPLACE INTO Old ")), qPrintable(line));
        // The balances kept from Journal are made again from its restored rows.
        QVERIFY2(!line.contains(QLatin1String("JournalBalance"), Qt::CaseInsensitive), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("WaiterBalance"), Qt::CaseInsensitive), qPrintable(line));
    }

    TestDatabase restored(backend, QStringLiteral("restored"));
    QVERIFY2(restored.isOpen(), qPrintable(restored.error()));
    QVERIFY2(restored.createSchema(&error), qPrintable(error));
    const InstallRequest request = restoreRequest(restored, fileName);
    Installer installer(request, nullptr, QStringLiteral("restored"));
    QVERIFY(installer.run()); // without a box: the backup ends with its mark
    QCOMPARE(installer.failures(), 0);
    QVERIFY(!installer.restoreIncomplete());

    const QSqlDatabase copy = QSqlDatabase::database(QStringLiteral("restored"));
    const QMap<QString, QStringList> after = snapshot(copy, mySql);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(after.value(it.key()), it.value());
    QCOMPARE(rowCount(t.db(), QStringLiteral("Login")), 1);
    QCOMPARE(rowCount(copy, QStringLiteral("Login")), 0);
    // Every restored account's balance is its Journal's, each row counted once.
    const QString kept = QStringLiteral("SELECT AccountNumber, Counted FROM JournalBalance WHERE Counted <> 0 "
                                        "ORDER BY AccountNumber");
    const QString summed = QStringLiteral("SELECT AccountNumber, SUM(%1) FROM Journal GROUP BY AccountNumber "
                                          "HAVING SUM(%1) <> 0 ORDER BY AccountNumber")
                               .arg(JournalBalance::countedSql());
    const auto balances = [](const QSqlDatabase& db, const QString& sql) {
        QStringList out;
        for (const QString& row : TestSql::rows(db, sql))
            out << row.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') +
                       Sql::money(row.section(QLatin1Char('|'), 1).toDouble());
        return out;
    };
    const QStringList wanted = {QStringLiteral("50|6.01"), QStringLiteral("51|6.05")};
    QCOMPARE(balances(t.db(), summed), wanted);
    QCOMPARE(balances(copy, kept), wanted);
    QCOMPARE(balances(copy, summed), wanted);
    QCOMPARE(TestSql::waiterBalanceDifferences(copy), QStringList());

    // The copy numbers the next receipt and bill past the numbers taken back, not only past the rows.
    QSqlQuery c(copy);
    for (int i = 0; i < counted.size(); ++i) {
        const qint64 stored =
            TestSql::rows(copy, QStringLiteral("SELECT COALESCE(MAX(MyNumber), 0) FROM %1").arg(counted.at(i)))
                .value(0)
                .toLongLong();
        qint64 next = 0;
        QVERIFY2(Sql::insertReturningKey(c, QStringLiteral("INSERT INTO %1 (AccountNumber) VALUES (50)").arg(counted.at(i)),
                                         QStringLiteral("MyNumber"), {}, &next),
                 qPrintable(c.lastError().text()));
        QCOMPARE(next, qMax(stored, takenBack.at(i)) + 1);
    }
}

// The exact lines: quotes doubled, line feeds and backslashes escaped, numbers in plain form whatever
// the locale, NULL as an empty value, an empty table without lines, Login walked but not written.
void TestSalesBackup::lineFormat()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    settings->setValue(QStringLiteral("/Global/BackupCmd"), QString());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(build());
    QSqlQuery q(t.db());
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE Quirks (k INTEGER, txt VARCHAR(64), amount REAL, d DATE)")));
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE Hollow (k INTEGER)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Login (Name, Host) VALUES ('Mary', 'till2')")));
    const QList<QPair<QString, QVariant>> values = {
        {QStringLiteral("O'Brien"), 1234567.5},
        {QStringLiteral("two\nlines"), 0.1},
        {QStringLiteral("back\\Nslash and \\n"), -3.0},
        {QStringLiteral("c:\\dir\\"), QVariant()},
        {QString(), 2.0},
    };
    for (int i = 0; i < values.size(); ++i) {
        QVERIFY2(Sql::exec(q, QStringLiteral("INSERT INTO Quirks (k, txt, amount, d) VALUES (:k, :t, :a, :d)"),
                           {{QStringLiteral("k"), i + 1},
                            {QStringLiteral("t"), values.at(i).first.isNull() ? QVariant() : values.at(i).first},
                            {QStringLiteral("a"), values.at(i).second},
                            {QStringLiteral("d"), i == 0 ? QVariant(QStringLiteral("2026-03-14")) : QVariant()}}),
                 qPrintable(q.lastError().text()));
    }

    QSignalSpy messages(m_window->statusBar(), &QStatusBar::messageChanged);
    const QString fileName = m_install->filePath(QStringLiteral("format.qbk"));
    backupTo(fileName);

    QStringList lines = fileLines(fileName);
    // The last line marks the backup as whole and counts the rows before it.
    QVERIFY(!lines.isEmpty());
    const QString mark = lines.takeLast();
    QCOMPARE(mark, BackupMark::line(lines.size()));
    QStringList quirks;
    for (const QString& line : lines) {
        QVERIFY2(line.startsWith(QLatin1String("REPLACE INTO ")), qPrintable(line));
        QVERIFY2(!line.startsWith(QLatin1String("REPLACE INTO Login ")), qPrintable(line));
        QVERIFY2(!line.startsWith(QLatin1String("REPLACE INTO Hollow ")), qPrintable(line));
        if (line.startsWith(QLatin1String("REPLACE INTO Quirks ")))
            quirks << line;
    }
    const QString head = QStringLiteral("REPLACE INTO Quirks (k,txt,amount,d) VALUES (");
    QCOMPARE(quirks, (QStringList{
                         head + QStringLiteral("'1','O''Brien','1234567.5','2026-03-14')"),
                         head + QStringLiteral("'2','two\\nlines','0.1','')"),
                         head + QStringLiteral("'3','back\\\\nslash and \\\\n','-3','')"),
                         head + QStringLiteral("'4','c:\\\\dir\\\\','','')"),
                         head + QStringLiteral("'5','','2','')"),
                     }));
    QStringList shown;
    for (const QList<QVariant>& m : std::as_const(messages))
        shown << m.first().toString();
    QVERIFY(shown.contains(QStringLiteral("Processing Login")));
    QVERIFY(shown.contains(QStringLiteral("Processing Hollow")));
    QCOMPARE(shown.last(), QStringLiteral("Backup complete"));
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Backup complete"));
}

void TestSalesBackup::extension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "week"
                                  << "week.qbk";
    QTest::newRow("extension") << "week.qbk"
                               << "week.qbk";
    QTest::newRow("extension inside") << "week.qbk.old"
                                      << "week.qbk.old";
    QTest::newRow("other case") << "WEEK.QBK"
                                << "WEEK.QBK.qbk";
}

void TestSalesBackup::extension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    settings->setValue(QStringLiteral("/Global/BackupCmd"), QString());
    QVERIFY(build());
    QTemporaryDir dir;
    backupTo(dir.filePath(chosen));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    QVERIFY(!fileLines(dir.filePath(written)).isEmpty());
    QCOMPARE(logRows(), (QStringList{QStringLiteral("|MARY : TILL2|0"),
                                     QStringLiteral("NO BACKUP MEDIA APP|SKIPING WRITING BACKUP TO MEDIA : TILL2|2")}));
}

void TestSalesBackup::noFileWritten_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("message");
    const QString missing = QDir::tempPath() + QStringLiteral("/no-such-folder-kelvarin/week.qbk");
    QTest::newRow("cancelled") << QString() << "Backup aborted, no destination choosen";
    QTest::newRow("cannot create") << missing << QStringLiteral("Backup aborted, can't create %1").arg(missing);
}

// Nothing to write to: a status message and a log row, no media command.
void TestSalesBackup::noFileWritten()
{
    QFETCH(QString, chosen);
    QFETCH(QString, message);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    const QString record = m_install->filePath(QStringLiteral("media.args"));
    settings->setValue(QStringLiteral("/Global/BackupCmd"),
                       writeScript(m_install->filePath(QStringLiteral("media.sh")), record, 0));
    QVERIFY(build());
    backupTo(chosen);
    QCOMPARE(m_window->statusBar()->currentMessage(), message);
    QCOMPARE(logRows(), (QStringList{QStringLiteral("|MARY : TILL2|0"), message.toUpper() + "|MARY : TILL2|0"}));
    QVERIFY(!QFile::exists(record));
}

void TestSalesBackup::mediaCommand_data()
{
    QTest::addColumn<QString>("command"); // %1: the recording script, %2: the install folder
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("arguments"); // %1: the backup file; empty: the script does not run
    QTest::addColumn<bool>("written");

    QTest::newRow("status 0") << "%1"
                              << "week.qbk" << QStringList{"%1"} << true;
    QTest::newRow("status 1") << "/bin/false"
                              << "week.qbk" << QStringList{} << false;
    QTest::newRow("cannot start") << "%2/bin/missing"
                                  << "week.qbk" << QStringList{} << false;
    QTest::newRow("arguments at blanks") << "%1  --to tape"
                                         << "week.qbk" << QStringList{"--to", "tape", "%1"} << true;
    QTest::newRow("file name with blanks") << "%1"
                                           << "week 12; rm -rf x.qbk" << QStringList{"%1"} << true;
    QTest::newRow("default command") << "<unset>"
                                     << "week.qbk" << QStringList{"%1"} << true;
}

// The media command gets the file as its last argument and its exit status decides what is reported.
void TestSalesBackup::mediaCommand()
{
    QFETCH(QString, command);
    QFETCH(QString, fileName);
    QFETCH(QStringList, arguments);
    QFETCH(bool, written);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(QDir(m_install->path()).mkpath(QStringLiteral("bin")));
    const QString record = m_install->filePath(QStringLiteral("media.args"));
    QFile::remove(record);
    const QString script = command == QLatin1String("<unset>")
                               ? writeScript(m_install->filePath(QStringLiteral("bin/backup")), record, 0)
                               : writeScript(m_install->filePath(QStringLiteral("media.sh")), record, 0);
    QVERIFY(!script.isEmpty());
    if (command != QLatin1String("<unset>"))
        settings->setValue(
            QStringLiteral("/Global/BackupCmd"),
            QString(command).replace(QLatin1String("%1"), script).replace(QLatin1String("%2"), m_install->path()));
    QVERIFY(build());

    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    backupTo(path);
    QVERIFY(!fileLines(path).isEmpty());
    if (arguments.isEmpty()) {
        QVERIFY(!QFile::exists(record));
    } else {
        for (QString& a : arguments)
            a.replace(QLatin1String("%1"), path);
        QCOMPARE(readAll(record), arguments.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    const QString writing = QStringLiteral("WRITING BACKUP TO MEDIA ...");
    QCOMPARE(logRows(), (QStringList{QStringLiteral("|MARY : TILL2|0"), writing + QStringLiteral("|MARY : TILL2|0"),
                                     writing + (written ? QStringLiteral("|COMPLETE : TILL2|3")
                                                        : QStringLiteral("|FAILED : TILL2|2"))}));
    QCOMPARE(m_window->statusBar()->currentMessage(),
             written ? QStringLiteral("Backup complete")
                     : QStringLiteral("Backup created, but writing to media failed."));
}

void TestSalesBackup::failedReadLeavesNoFile_data()
{
    QTest::addColumn<bool>("noTables");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("a table cannot be read") << false << int(Prompt::Kind::Warning) << "SELECT k FROM Order";
    QTest::newRow("no tables listed") << true << int(Prompt::Kind::Warning)
                                      << "Backup aborted, no tables were found in the database";
}

// A table that cannot be read, or a database whose tables cannot be listed, stops the backup at a box:
// no file that looks like a backup is left, and the media command does not run.
void TestSalesBackup::failedReadLeavesNoFile()
{
    QFETCH(bool, noTables);
    QFETCH(int, box);
    QFETCH(QString, text);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    const QString record = m_install->filePath(QStringLiteral("media.args"));
    settings->setValue(QStringLiteral("/Global/BackupCmd"),
                       writeScript(m_install->filePath(QStringLiteral("media.sh")), record, 0));
    QVERIFY(build());
    QSqlQuery q(t.db());
    // A plain name that is a keyword: the unquoted SELECT of it fails. It comes after tables that
    // were written, so the file had lines when it stopped.
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE \"Order\" (k INTEGER)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO \"Order\" (k) VALUES (1)")));
    const int before = lastLogId();
    QTemporaryDir empty;
    if (noTables) {
        utils->logActions = false; // the empty database has no Actions table
        QSqlDatabase db = t.db();
        db.close();
        db.setDatabaseName(empty.filePath(QStringLiteral("empty.db")));
        QVERIFY(db.open());
    }

    const QString fileName = m_install->filePath(QStringLiteral("stopped.qbk"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::SaveFile, QStringLiteral("Choose a destination backup")).answer(fileName);
        prompts.expect(Prompt::Kind(box)).textContains(text);
        m_window->backup();
    }
    QVERIFY(!QFile::exists(fileName));
    QVERIFY(!QFile::exists(record));
    QVERIFY(m_window->statusBar()->currentMessage() != QStringLiteral("Backup complete"));
    if (!noTables)
        QCOMPARE(logRows(before), QStringList{QStringLiteral("|MARY : TILL2|0")});

    // A stopped backup over an earlier one leaves the earlier one as it was.
    const QString earlier = m_install->filePath(QStringLiteral("earlier.qbk"));
    {
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("REPLACE INTO Clients (Name) VALUES ('kept')\n");
    }
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::SaveFile, QStringLiteral("Choose a destination backup")).answer(earlier);
        prompts.expect(Prompt::Kind(box)).textContains(text);
        m_window->backup();
    }
    QCOMPARE(readAll(earlier), QStringLiteral("REPLACE INTO Clients (Name) VALUES ('kept')\n"));
    QVERIFY(!QFile::exists(record));
}

void TestSalesBackup::writeErrorRemovesFile_data()
{
    QTest::addColumn<bool>("atTheEnd");
    QTest::newRow("in its first lines") << false;
    QTest::newRow("in its last bytes") << true;
}

// A file that cannot take the lines (here: larger than the process may write) is reported and removed,
// also when only its last few bytes do not fit.
void TestSalesBackup::writeErrorRemovesFile()
{
    QFETCH(bool, atTheEnd);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    const QString record = m_install->filePath(QStringLiteral("media.args"));
    settings->setValue(QStringLiteral("/Global/BackupCmd"),
                       writeScript(m_install->filePath(QStringLiteral("media.sh")), record, 0));
    // Nothing but the backup file is written while the limit holds.
    settings->setValue(QStringLiteral("/Global/LogActions"), false);
    QVERIFY(build());

    const QString fileName = m_install->filePath(QStringLiteral("full.qbk"));
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 64;
    if (atTheEnd) {
        // The size a whole backup has, less ten bytes.
        {
            ScriptedPrompts prompts;
            prompts.expect(Prompt::Kind::SaveFile, QStringLiteral("Choose a destination backup")).answer(fileName);
            m_window->backup();
        }
        QFile::remove(record);
        small.rlim_cur = rlim_t(QFileInfo(fileName).size() - 10);
        QVERIFY(QFile::remove(fileName));
        QVERIFY(small.rlim_cur > 1000);
    }
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::SaveFile, QStringLiteral("Choose a destination backup")).answer(fileName);
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin Backup"))
            .textContains(QStringLiteral("Backup aborted, "));
        m_window->backup();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY(!QFile::exists(fileName));
    QVERIFY(!QFile::exists(record));
}

// Writes an executable viewer in `path` that runs `body` (sh).
static bool writeViewer(const QString& path, const QString& body)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write((QStringLiteral("#!/bin/sh\n") + body).toUtf8());
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The viewer starts once, with the guide's collection on its index page and remote control; a second
// Contents while it is open changes nothing.
void TestSalesBackup::helpContentsOpensOnce()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(QDir(m_install->path()).mkpath(QStringLiteral("bin")));
    const QString viewer = m_install->filePath(QStringLiteral("bin/assistant"));
    QVERIFY(writeViewer(viewer, QStringLiteral("printf '%s\\n' \"$@\" >> '%1.args'\nexec cat >> '%1.stdin'\n").arg(viewer)));
    QVERIFY(build());
    HelpClient* client = m_window->helpClient;
    QCOMPARE(client->program(), viewer);
    QVERIFY(!client->isOpen());

    m_window->helpContents();
    QVERIFY(client->isOpen());
    const QString expected = QStringList{QStringLiteral("-collectionFile"),
                                         m_install->path() + QStringLiteral("/help/Kelvarin/kelvarin.qhc"),
                                         QStringLiteral("-showUrl"), QStringLiteral("qthelp://kelvarin.help/guide/index.html"),
                                         QStringLiteral("-enableRemoteControl")}
                                 .join(QLatin1Char('\n')) +
                             QLatin1Char('\n');
    QTRY_COMPARE(readAll(viewer + QStringLiteral(".args")), expected);
    const qint64 pid = client->processId();

    m_window->helpContents();
    QTest::qWait(200);
    QCOMPARE(readAll(viewer + QStringLiteral(".args")), expected);
    QCOMPARE(readAll(viewer + QStringLiteral(".stdin")), QString());
    QCOMPARE(client->processId(), pid);

    client->closeAssistant();
    QVERIFY(!client->isOpen());
}

void TestSalesBackup::helpViewerFails_data()
{
    QTest::addColumn<QString>("viewerBody"); // empty: a viewer file that cannot be run
    QTest::addColumn<QString>("reason");
    QTest::newRow("cannot be started") << QString() << "Permission denied";
    QTest::newRow("refuses its arguments") << "echo 'Unknown option: -collectionFile' >&2; exit 1"
                                           << "Unknown option: -collectionFile";
    QTest::newRow("ends at once without a word") << "exit 3"
                                                 << "it ended with status 3";
}

// A viewer that does not start, or ends at once, is reported in a box; Contents can be tried again.
void TestSalesBackup::helpViewerFails()
{
    QFETCH(QString, viewerBody);
    QFETCH(QString, reason);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(QDir(m_install->path()).mkpath(QStringLiteral("bin")));
    const QString viewer = m_install->filePath(QStringLiteral("bin/assistant"));
    if (viewerBody.isEmpty()) {
        QFile f(viewer);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(writeViewer(viewer, viewerBody + QLatin1Char('\n')));
    }
    QVERIFY(build());
    for (int attempt = 0; attempt < 2; ++attempt) {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin")).textContains(reason);
        m_window->helpContents();
        QVERIFY(!m_window->helpClient->isOpen());
        QVERIFY(prompts.seen().last().text.startsWith(QStringLiteral("The help viewer %1 could not be started:\n").arg(viewer)));
    }
}

// Under a real X server: Contents starts Qt 6's own viewer on the guide built with the program, which
// stays open with its window; a second Contents does not start another.
void TestSalesBackup::helpContentsRealViewer()
{
    const QString display = qEnvironmentVariable("TEST_X_DISPLAY");
    if (display.isEmpty()) {
        if (qEnvironmentVariableIntValue("KELVARIN_REQUIRE_BACKENDS") == 1)
            QFAIL("TEST_X_DISPLAY is not set: no X server for the help viewer");
        QSKIP("no X server (TEST_X_DISPLAY)");
    }
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    // The guide as built, in this test's install folder (the viewer writes into its collection).
    const QString built = qEnvironmentVariable("KELVARIN_STAGE_DIR") + QStringLiteral("/help/Kelvarin");
    const QString help = m_install->filePath(QStringLiteral("help/Kelvarin"));
    QVERIFY(QDir().mkpath(help));
    for (const QString& file : QDir(built).entryList(QDir::Files))
        QVERIFY(QFile::copy(built + QLatin1Char('/') + file, help + QLatin1Char('/') + file));
    QVERIFY(QFile::exists(help + QStringLiteral("/index.html")));

    // The index page the viewer is asked for is in the collection.
    {
        QHelpEngineCore engine(help + QStringLiteral("/kelvarin.qhc"));
        QVERIFY(engine.setupData());
        const QByteArray index = engine.fileData(QUrl(HelpClient::guideIndexUrl()));
        QVERIFY2(index.contains("<title>Kelvarin User's Guide</title>"), index.constData());
    }

    QVERIFY(build());
    HelpClient* client = m_window->helpClient;
    QCOMPARE(client->program(), QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/assistant"));
    // The viewer is an X program of its own; this test stays offscreen.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray oldDisplay = qgetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", display.toLocal8Bit());
    m_window->helpContents(); // a box here (the viewer refused) fails the test
    qputenv("QT_QPA_PLATFORM", platform);
    qputenv("DISPLAY", oldDisplay);
    QVERIFY(client->isOpen());
    const qint64 pid = client->processId();

    // Its window, titled by the collection, is on the X server.
    auto windows = [&display] {
        QProcess info;
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display, QStringLiteral("-root"),
                                                QStringLiteral("-tree")});
        return info.waitForFinished(5000) ? QString::fromLocal8Bit(info.readAllStandardOutput()) : info.errorString();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(windows().contains(QLatin1String("\"Kelvarin Help\"")), qPrintable(windows()), 10000);

    m_window->helpContents();
    QTest::qWait(300);
    QCOMPARE(client->processId(), pid);
    QCOMPARE(windows().count(QLatin1String("\"Kelvarin Help\"")), 1);
    client->closeAssistant();
    QVERIFY(!client->isOpen());
}

void TestSalesBackup::about_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QVariant>("cashAccount");
    QTest::addColumn<QString>("shown"); // user, host and cash account as the rich text holds them
    QTest::newRow("no setting") << "Mary"
                                << "till2" << QVariant() << "Mary|till2|CASH";
    QTest::newRow("own cash account") << "Mary"
                                      << "till2" << QVariant(QStringLiteral("BAR TAB")) << "Mary|till2|BAR TAB";
    // Names are shown as typed, never taken as markup.
    QTest::newRow("markup in the names")
        << "<b>Jo</b> & Co"
        << "till<2>" << QVariant(QStringLiteral("<img src=x>\"BAR\""))
        << "&lt;b&gt;Jo&lt;/b&gt; &amp; Co|till&lt;2&gt;|&lt;img src=x&gt;&quot;BAR&quot;";
}

void TestSalesBackup::about()
{
    QFETCH(QString, user);
    QFETCH(QString, host);
    QFETCH(QVariant, cashAccount);
    QFETCH(QString, shown);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    if (cashAccount.isValid())
        settings->setValue(QStringLiteral("/Personal/CashAcc/") + user, cashAccount);
    // Another user's setting is not the logged-in user's.
    settings->setValue(QStringLiteral("/Personal/CashAcc/Admin"), QStringLiteral("ADMIN CASH"));
    QVERIFY(build());
    utils->user = user;
    utils->host = host;
    const QStringList parts = shown.split(QLatin1Char('|'));

    bool seen = false;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("aboutBox"), [&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            seen = box != nullptr;
            if (!box)
                return int(QDialog::Rejected);
            seen = box->windowTitle() == QLatin1String("Kelvarin") && box->parentWidget() == nullptr &&
                   box->textFormat() == Qt::RichText && !box->iconPixmap().isNull() && box->buttons().size() == 1 &&
                   box->defaultButton() == box->button(QMessageBox::Ok);
            const QString text = box->text();
            const QString start = QStringLiteral("<h3>Kelvarin - Resturant Point Of Sale</h3>Kelvarin Ver 1.5<br>");
            const QString end = QStringLiteral("<br>Linux&#8482 Release<P>You are <b><em>%1</em></b> on "
                                               "<b><em>%2</em></b><br>Your Cash account is <b><em>%3</em></b><p>")
                                    .arg(parts.at(0), parts.at(1), parts.at(2));
            if (!text.startsWith(start) || !text.endsWith(end)) {
                qWarning("About text: %s", qPrintable(text));
                seen = false;
            }
            return int(QDialog::Accepted);
        });
        m_window->helpAbout();
    }
    QVERIFY(seen);
}

// File > Mail > Statements runs the statement run under its status-bar message, cleared when the run
// returns (here: cancelled at its first question); View > Statement asks the statement service for
// the current account's statement (here: none chosen).
void TestSalesBackup::statementCommands()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build());
    m_window->fileMailStatementsAction->setEnabled(true);
    m_window->viewStatementAction->setEnabled(true);
    QString shownDuringRun;
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Mail Statements"))
            .textContains(QStringLiteral("Confirm that you wish to print statements for mailing"))
            .then([&] { shownDuringRun = m_window->statusBar()->currentMessage(); })
            .press(QStringLiteral("&No"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Mail Statements"), QStringLiteral("Operation cancelled"));
        m_window->fileMailStatementsAction->trigger();
    }
    QCOMPARE(shownDuringRun, QStringLiteral("Mailing Statements ..."));
    QCOMPARE(m_window->statusBar()->currentMessage(), QString());
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin Error"),
                       QStringLiteral("You have not selected a valid client."));
        m_window->viewStatementAction->trigger();
    }
}

KELVARIN_TEST_MAIN(TestSalesBackup)
#include "tst_salesbackup.moc"
