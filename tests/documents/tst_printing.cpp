#include "FileLocks.h"
#include "PrinterSink.h"
#include "TestMain.h"

#include "core/Settings.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

#include <unistd.h>

// The printing routes of the document engine against a real spooler: a private CUPS daemon whose raw
// queue sends each job to a TCP port the test listens on (scripts/with-test-servers). Slips arrive
// there byte for byte with their copies, the drawer kick as its code, a page printed on another queue
// as a PDF; refused jobs show the spooler's message and leave the document not printed. Pages printed
// to a PDF file are read back as text. A recording stand-in for `lpr` shows what the spooler is handed.
class TestPrinting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void slipArrivesByteForByte_data();
    void slipArrivesByteForByte();
    void spoolerIsHandedAPrivateFile();
    void refusedPrintIsNotPrinted_data();
    void refusedPrintIsNotPrinted();
    void spoolFileNotWritable_data();
    void spoolFileNotWritable();
    void modeBoxAndSetUpDialog_data();
    void modeBoxAndSetUpDialog();
    void pagesAndFooters_data();
    void pagesAndFooters();
    void footerPlacement();
    void pdfThatCannotBeWritten();
    void databaseFileIsNeverPrintedInto_data();
    void databaseFileIsNeverPrintedInto();
    void outputFolder_data();
    void outputFolder();
    void outputFolderThatCannotBeMade();
    void drawerKick_data();
    void drawerKick();
    void drawerKickOnlyInSlipModes_data();
    void drawerKickOnlyInSlipModes();

private:
    void parse(const QString& xml)
    {
        QString text = xml;
        m_doc->parseXml(text);
    }
    QString english() const { return m_tree->path() + QStringLiteral("/share/Kelvarin/English/"); }
    // Puts a recording stand-in for `lpr` first on the PATH; it exits with `exitCode`.
    void fakeSpooler(int exitCode);

    bool m_cups = false;
    QString m_cupsWhy;
    QString m_queue;
    quint16 m_sinkPort = 0;
    QString m_otherQueue;  // a second raw queue on the same sink
    QString m_closedQueue; // a queue that does not accept jobs
    QByteArray m_path;
    std::unique_ptr<QTemporaryDir> m_tree;
    QString m_fake;      // the stand-in spooler's folder, where it also keeps its record
    QString m_spoolRoot; // TMPDIR during the tests: where spool folders go
    DocPrint* m_doc = nullptr;
};

// Skips a test that needs the CUPS daemon when it is not there, or fails it when the backends are
// required (CI).
#define REQUIRE_CUPS()                                                                                                 \
    do {                                                                                                               \
        if (!m_cups) {                                                                                                 \
            if (!qEnvironmentVariableIsEmpty("KELVARIN_REQUIRE_BACKENDS"))                                             \
                QFAIL(qPrintable(QStringLiteral("CUPS: ") + m_cupsWhy));                                               \
            QSKIP(qPrintable(QStringLiteral("CUPS: ") + m_cupsWhy));                                                   \
        }                                                                                                              \
    } while (false)

namespace {

const QString kErrorTitle = QStringLiteral("Kelvarin Error");

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a command; its exit code, with its output in `output`.
int run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(60000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray b;
    for (const int v : values)
        b.append(char(v));
    return b;
}

QPushButton* button(QDialog* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QLatin1String(name));
}

// The printer at the receiving end of the raw queue, listening once the port is free (other tests play
// the same printer).
class Sink : public PrinterSink
{
public:
    explicit Sink(quint16 port) { listening = listen(port); }
    bool listening = false;
};

// Presses the buttons of the preview in turn and returns the result it ended with. `after` runs after
// each press with the number of times the dialog has ended so far.
int runPreview(DocPrint* doc, const QStringList& buttons, const std::function<void(int)>& after = {})
{
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
        int ended = 0;
        QObject::connect(d, &QDialog::finished, d, [&ended] { ++ended; });
        for (const QString& name : buttons) {
            button(d, name.toLatin1().constData())->click();
            if (after)
                after(ended);
        }
        return d->result();
    });
    return doc->exec(false);
}

// The preview, where F8 with the printer set to print into a file that fails (`warning` the toolkit's
// message then) keeps it up, and F8 again with the printer set to print into `good` ends it.
void expectPrintedAtSecondTry(ScriptedPrompts& prompts, DocPrint* doc, const QString& good,
                              const char* warning = nullptr)
{
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [=](QDialog* d) {
        int ended = 0;
        QObject::connect(d, &QDialog::finished, d, [&ended] { ++ended; });
        if (warning)
            QTest::ignoreMessage(QtWarningMsg, warning);
        button(d, "pushButton1")->click();
        [&] { QCOMPARE(ended, 0); }();
        doc->currentPrinter->setOutputFileName(good);
        button(d, "pushButton1")->click();
        [&] { QCOMPARE(ended, 1); }();
        return d->result();
    });
}

QString slipDocument(const QString& headAttributes)
{
    return QStringLiteral("<ondrema><head type=\"receipt\" number=\"1042\" printer=\"Receipt\" %1/>"
                          "<item qty=\"2\" desc=\"Caf\u00e9 au lait\"/><item qty=\"1\" desc=\"Scone\"/>"
                          "<tail/></ondrema>")
        .arg(headAttributes);
}

// A page document of `rows` numbered lines.
QString pageDocument(int rows, const QString& headAttributes = {})
{
    QString items;
    for (int i = 1; i <= rows; ++i)
        items += QStringLiteral("<item desc=\"Line-%1\"/>").arg(i, 3, 10, QLatin1Char('0'));
    return QStringLiteral("<ondrema><head type=\"receipt\" number=\"7\" %1/>%2<tail/></ondrema>")
        .arg(headAttributes, items);
}

// pdftotext -layout: one text per page.
QStringList pdfPages(const QString& pdf)
{
    QString text;
    if (run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &text) != 0)
        return {};
    QStringList pages = text.split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString lastLine(const QString& page)
{
    const QStringList lines = page.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (!it->trimmed().isEmpty())
            return it->simplified();
    }
    return {};
}

} // namespace

void TestPrinting::initTestCase()
{
    m_path = qgetenv("PATH");
    m_queue = qEnvironmentVariable("TEST_CUPS_QUEUE");
    m_sinkPort = quint16(qEnvironmentVariableIntValue("TEST_CUPS_SINK_PORT"));
    if (m_queue.isEmpty() || !m_sinkPort || qEnvironmentVariableIsEmpty("CUPS_SERVER")) {
        m_cupsWhy = QStringLiteral("TEST_CUPS_QUEUE, TEST_CUPS_SINK_PORT and CUPS_SERVER are not all set "
                                   "(scripts/with-test-servers sets them)");
        return;
    }
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    m_otherQueue = QStringLiteral("kelvarin-other-") + suffix;
    m_closedQueue = QStringLiteral("kelvarin-closed-") + suffix;
    const QString device = QStringLiteral("socket://127.0.0.1:%1").arg(m_sinkPort);
    QString out;
    for (const QString& queue : {m_otherQueue, m_closedQueue}) {
        if (run(QStringLiteral("lpadmin"),
                {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"), device, QStringLiteral("-m"),
                 QStringLiteral("raw")},
                &out) != 0) {
            m_cupsWhy = QStringLiteral("lpadmin: ") + out;
            return;
        }
    }
    if (run(QStringLiteral("cupsreject"), {m_closedQueue}, &out) != 0) {
        m_cupsWhy = QStringLiteral("cupsreject: ") + out;
        return;
    }
    m_cups = true;
}

void TestPrinting::cleanupTestCase()
{
    for (const QString& queue : {m_otherQueue, m_closedQueue}) {
        if (!queue.isEmpty())
            run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
    }
}

void TestPrinting::init()
{
    qputenv("PATH", m_path);
    settings = Settings::open();
    settings->clear();
    m_tree = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tree->isValid());
    m_spoolRoot = m_tree->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(m_spoolRoot));
    qputenv("TMPDIR", m_spoolRoot.toLocal8Bit());

    for (const char* ending : {".slip", ".slip40"}) {
        const QString e = QLatin1String(ending);
        writeFile(english() + QStringLiteral("ReceiptHead") + e, "SLIP <!--$type--> <!--$number-->\n");
        writeFile(english() + QStringLiteral("ReceiptItem") + e, "<!--$qty--> <!--$desc-->\n");
        writeFile(english() + QStringLiteral("ReceiptTail") + e, "SLIP END\n");
    }
    writeFile(english() + QStringLiteral("ReceiptHead.html"),
              "<html><body><p>HEAD <!--$type--> <!--$number--></p><table>\n");
    writeFile(english() + QStringLiteral("ReceiptItem.html"), "<tr><td><!--$desc--></td></tr>\n");
    writeFile(english() + QStringLiteral("ReceiptTail.html"), "</table><p>TAIL END</p></body></html>\n");
    Settings::write(QStringLiteral("/Global/InstallDir"), m_tree->path());
    // Codes with the bytes a careless conversion would lose: 0 and the upper half.
    Settings::write(QStringLiteral("/SlipCodes/INIT"), QStringLiteral("27,64,0,255,128"));
    Settings::write(QStringLiteral("/Slip40Codes/INIT"), QStringLiteral("27,64,0,233"));
    if (m_cups) {
        Settings::write(QStringLiteral("/ReceiptPrinter/PrinterName"), m_queue);
        run(QStringLiteral("cancel"), {QStringLiteral("-a"), m_queue});
    }

    utils = new Utility;
    utils->user = QStringLiteral("Till One");
    m_doc = new DocPrint(QStringLiteral("Kelvarin"));
}

void TestPrinting::cleanup()
{
    delete m_doc;
    m_doc = nullptr;
    delete utils;
    utils = nullptr;
    settings->clear();
    delete settings;
    settings = nullptr;
    qputenv("PATH", m_path);
    qunsetenv("TMPDIR");
    // Printed or not, no spool file is left behind.
    const QStringList left = QDir(m_spoolRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    m_tree.reset();
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

void TestPrinting::fakeSpooler(int exitCode)
{
    m_fake = m_tree->filePath(QStringLiteral("spooler"));
    const QString script = m_fake + QStringLiteral("/lpr");
    writeFile(script, QStringLiteral("#!/bin/sh\n"
                                     "here=$(dirname \"$0\")\n"
                                     "printf '%s\\n' \"$@\" > \"$here/args\"\n"
                                     "for last; do :; done\n"
                                     "cp \"$last\" \"$here/spooled\"\n"
                                     "stat -c %a \"$(dirname \"$last\")\" > \"$here/folder-mode\"\n"
                                     "echo 'lpr: the stand-in refuses' >&2\n"
                                     "exit %1\n")
                          .arg(exitCode)
                          .toLatin1());
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", m_fake.toLocal8Bit() + ':' + m_path);
}

// ---------------------------------------------------------------------------------------------------
// Slips through the raw queue

void TestPrinting::slipArrivesByteForByte_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QVariant>("copies"); // "/ReceiptPrinter/NumCopies"; invalid: not set
    QTest::addColumn<QString>("head");
    QTest::addColumn<int>("received"); // copies that arrive
    QTest::addColumn<int>("result");
    QTest::newRow("F8, no copies set") << "slip" << QVariant() << "auto=\"no\"" << 1 << 1;
    QTest::newRow("F8, 0 copies print one") << "slip" << QVariant(0) << "auto=\"no\"" << 1 << 1;
    QTest::newRow("automatic print, three copies") << "slip" << QVariant(3) << "auto=\"print\"" << 3 << 1;
    QTest::newRow("40 columns, two copies, autoclose")
        << "slip40" << QVariant(2) << "auto=\"no\" autoclose=\"true\"" << 2 << 0;
}

// What the queue delivers is the rendered slip, unchanged, once per copy; the document counts as
// printed (or, with autoclose, ends as declined after printing).
void TestPrinting::slipArrivesByteForByte()
{
    QFETCH(QString, mode);
    QFETCH(QVariant, copies);
    QFETCH(QString, head);
    QFETCH(int, received);
    QFETCH(int, result);
    REQUIRE_CUPS();
    Settings::write(QStringLiteral("/ReceiptPrinter/Mode"), mode);
    if (copies.isValid())
        Settings::write(QStringLiteral("/ReceiptPrinter/NumCopies"), copies);
    Sink sink(m_sinkPort);
    QVERIFY(sink.listening);

    parse(slipDocument(head));
    const QByteArray slip = m_doc->slipBytes;
    QVERIFY(slip.contains(mode == QLatin1String("slip") ? bytesOf({27, 64, 0, 255, 128}) : bytesOf({27, 64, 0, 233})));
    QVERIFY(slip.contains(QByteArray("Caf\xe9 au lait")));
    if (head.contains(QStringLiteral("auto=\"print\"")))
        QCOMPARE(m_doc->exec(false), result); // printed already: returns without showing
    else
        QCOMPARE(runPreview(m_doc, {QStringLiteral("pushButton1")}), result);

    QTRY_VERIFY_WITH_TIMEOUT(sink.settled() && sink.data.size() >= received * slip.size(), 30000);
    QTest::qWait(300);
    QCOMPARE(sink.data.size(), received * slip.size());
    QCOMPARE(sink.data, slip.repeated(received));
}

// The spooler gets the argument list and a file of its own: an unpredictable name (the user's name in
// it, blanks made "_") in a folder only this user enters, holding the slip bytes; the file and its
// folder are gone afterwards.
void TestPrinting::spoolerIsHandedAPrivateFile()
{
    Settings::write(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
    Settings::write(QStringLiteral("/ReceiptPrinter/PrinterName"), QStringLiteral("front till"));
    Settings::write(QStringLiteral("/ReceiptPrinter/NumCopies"), 0);
    fakeSpooler(0);
    parse(slipDocument(QStringLiteral("auto=\"print\"")));
    QCOMPARE(m_doc->exec(false), 1);

    const QStringList args =
        QString::fromLocal8Bit(readFile(m_fake + QStringLiteral("/args"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(args.size(), 8);
    QCOMPARE(args.mid(0, 7), QStringList({"-P", "front till", "-o", "raw", "-#", "1", "-r"}));
    const QFileInfo file(args.at(7));
    QCOMPARE(file.absoluteDir().absolutePath().section(QLatin1Char('/'), 0, -2), QDir(m_spoolRoot).absolutePath());
    QVERIFY2(QRegularExpression(QStringLiteral("^Till_One-.+\\.esp$")).match(file.fileName()).hasMatch(),
             qPrintable(file.fileName()));
    QCOMPARE(readFile(m_fake + QStringLiteral("/folder-mode")).trimmed(), QByteArray("700"));
    QCOMPARE(readFile(m_fake + QStringLiteral("/spooled")), m_doc->slipBytes);
    QVERIFY(!file.exists());
    QVERIFY(!QFileInfo::exists(file.absolutePath()));
}

void TestPrinting::refusedPrintIsNotPrinted_data()
{
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("message"); // part of the box's text
    QTest::newRow("printer that does not exist") << "no such queue"
                                                 << "does not exist";
    QTest::newRow("queue that does not accept jobs") << "closed queue"
                                                     << "not accepting jobs";
    QTest::newRow("spooler that cannot be started") << "no spooler"
                                                    << "could not be started";
    QTest::newRow("spooler that exits with an error") << "failing spooler"
                                                      << "the stand-in refuses";
}

// A spooler that refuses the job, or is not there: the error box with its message, for the automatic
// print and again for F8 in the preview that then comes up; nothing arrives and the document ends
// declined (the writer posts nothing).
void TestPrinting::refusedPrintIsNotPrinted()
{
    QFETCH(QString, why);
    QFETCH(QString, message);
    Settings::write(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
    std::unique_ptr<Sink> sink;
    if (why == QLatin1String("no such queue") || why == QLatin1String("closed queue")) {
        REQUIRE_CUPS();
        Settings::write(QStringLiteral("/ReceiptPrinter/PrinterName"), why == QLatin1String("closed queue")
                                                                           ? m_closedQueue
                                                                           : QStringLiteral("kelvarin-no-such-queue"));
        sink = std::make_unique<Sink>(m_sinkPort);
        QVERIFY(sink->listening);
    } else if (why == QLatin1String("no spooler")) {
        m_fake = m_tree->filePath(QStringLiteral("spooler"));
        QVERIFY(QDir().mkpath(m_fake));
        qputenv("PATH", m_fake.toLocal8Bit());
    } else {
        fakeSpooler(3);
    }

    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, kErrorTitle).textContains(message);
        parse(slipDocument(QStringLiteral("auto=\"print\"")));
    }
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
        int ended = 0;
        QObject::connect(d, &QDialog::finished, d, [&ended] { ++ended; });
        button(d, "pushButton1")->click();
        [&] { QCOMPARE(ended, 0); }();
        button(d, "pushButton4")->click();
        return d->result();
    });
    prompts.expect(Prompt::Kind::Critical, kErrorTitle).textContains(message);
    QCOMPARE(m_doc->exec(false), 0);
    QCOMPARE(prompts.pending(), 0);
    if (sink) {
        QTest::qWait(500);
        QCOMPARE(sink->opened, 0);
    }
}

// A spool file that cannot be made: the box names it, no spooler runs, and an automatic print falls
// back to the preview.
void TestPrinting::spoolFileNotWritable_data()
{
    QTest::addColumn<bool>("exists");
    // A plain file: nothing can be made in it, not even by root.
    QTest::newRow("temporary folder that is a file") << true;
    // Not to be mistaken for the root folder.
    QTest::newRow("temporary folder that does not exist") << false;
}

void TestPrinting::spoolFileNotWritable()
{
    QFETCH(bool, exists);
    Settings::write(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
    fakeSpooler(0);
    const QString notAFolder = m_tree->filePath(QStringLiteral("not-a-folder"));
    if (exists)
        writeFile(notAFolder, "x");
    qputenv("TMPDIR", notAFolder.toLocal8Bit());
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, kErrorTitle)
            .textContains(QStringLiteral("Error creating slip printer file ") + notAFolder + QLatin1Char('/'));
        parse(slipDocument(QStringLiteral("auto=\"print\"")));
    }
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog*) { return 0; });
    QCOMPARE(m_doc->exec(false), 0);
    QVERIFY(!QFileInfo::exists(m_fake + QStringLiteral("/args")));
}

// ---------------------------------------------------------------------------------------------------
// The mode box and the printer set-up dialog

void TestPrinting::modeBoxAndSetUpDialog_data()
{
    QTest::addColumn<int>("modeIndex");
    QTest::addColumn<QString>("answer");  // "cancel", "other printer", "file", "bad file"
    QTest::addColumn<QString>("arrives"); // "slip", "pdf", "file", "nothing"
    QTest::addColumn<int>("result");
    QTest::newRow("Slip80, set-up cancelled: raw slip") << 1 << "cancel"
                                                        << "slip" << 1;
    QTest::newRow("Slip80, another printer: the slip as a page") << 1 << "other printer"
                                                                 << "pdf" << 1;
    QTest::newRow("Page on the slip printer's queue: a page") << 3 << "cancel"
                                                              << "pdf" << 1;
    QTest::newRow("Slip80, print to file: the bytes in the file") << 1 << "file"
                                                                  << "file" << 1;
    QTest::newRow("Slip80, print to a file that cannot be written") << 1 << "bad file"
                                                                    << "nothing" << 0;
}

// A mode picked in the box brings the printer set-up dialog first; raw bytes go only to the
// configured queue.
void TestPrinting::modeBoxAndSetUpDialog()
{
    QFETCH(int, modeIndex);
    QFETCH(QString, answer);
    QFETCH(QString, arrives);
    QFETCH(int, result);
    const bool toFile = answer == QLatin1String("file") || answer == QLatin1String("bad file");
    if (!toFile)
        REQUIRE_CUPS();
    Settings::write(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
    std::unique_ptr<Sink> sink;
    if (!toFile) {
        sink = std::make_unique<Sink>(m_sinkPort);
        QVERIFY(sink->listening);
    }
    parse(slipDocument(QStringLiteral("auto=\"no\"")));
    auto* mode = m_doc->findChild<QComboBox*>(QStringLiteral("comboBox1"));
    mode->setCurrentIndex(modeIndex);
    emit mode->activated(modeIndex);
    const QByteArray slip = m_doc->slipBytes;
    const QString outFile = answer == QLatin1String("file") ? m_tree->filePath(QStringLiteral("slip.bin"))
                                                            : m_tree->filePath(QStringLiteral("missing/slip.bin"));

    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
        int ended = 0;
        QObject::connect(d, &QDialog::finished, d, [&ended] { ++ended; });
        button(d, "pushButton1")->click();
        if (ended == 0)
            button(d, "pushButton4")->click();
        return d->result();
    });
    prompts.expectDialog(QStringLiteral("PrinterSetup"), [&](QDialog* d) {
        auto* setup = qobject_cast<QPrintDialog*>(d);
        [&] { QVERIFY(setup); }();
        if (answer == QLatin1String("cancel"))
            return int(QDialog::Rejected);
        if (answer == QLatin1String("other printer"))
            setup->printer()->setPrinterName(m_otherQueue);
        else
            setup->printer()->setOutputFileName(outFile);
        return int(QDialog::Accepted);
    });
    if (answer == QLatin1String("bad file"))
        prompts.expect(Prompt::Kind::Critical, kErrorTitle,
                       QStringLiteral("Error creating slip printer file ") + outFile);
    QCOMPARE(m_doc->exec(false), result);
    QCOMPARE(prompts.pending(), 0);

    if (arrives == QLatin1String("file")) {
        QCOMPARE(readFile(outFile), slip);
    } else if (arrives == QLatin1String("nothing")) {
        QVERIFY(!QFileInfo::exists(outFile));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(sink->settled() && !sink->data.isEmpty(), 30000);
        if (arrives == QLatin1String("slip"))
            QCOMPARE(sink->data, slip);
        else
            QVERIFY2(sink->data.startsWith("%PDF"), sink->data.left(40).constData());
    }
}

// ---------------------------------------------------------------------------------------------------
// The page route

void TestPrinting::pagesAndFooters_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("minPages");
    QTest::addColumn<int>("maxPages");
    QTest::newRow("one page: no footer") << 5 << 1 << 1;
    QTest::newRow("several pages") << 150 << 3 << 6;
}

// Every line printed once, in order, across the pages; a document of more than one page has "Page n"
// and "Continued on page n+1" at the foot of each page, the last page "Page n" alone.
void TestPrinting::pagesAndFooters()
{
    QFETCH(int, rows);
    QFETCH(int, minPages);
    QFETCH(int, maxPages);
    const QString pdf = m_tree->filePath(QStringLiteral("page.pdf"));
    parse(pageDocument(rows));
    m_doc->setZoom(10);
    m_doc->currentPrinter->setOutputFormat(QPrinter::PdfFormat);
    m_doc->currentPrinter->setOutputFileName(pdf);
    QCOMPARE(runPreview(m_doc, {QStringLiteral("pushButton1")}), 1);

    const QStringList pages = pdfPages(pdf);
    QVERIFY2(pages.size() >= minPages && pages.size() <= maxPages, qPrintable(QString::number(pages.size())));
    QStringList lines;
    static const QRegularExpression line(QStringLiteral("Line-\\d{3}"));
    for (const QString& page : pages) {
        for (auto it = line.globalMatch(page); it.hasNext();)
            lines << it.next().captured();
    }
    QStringList expected;
    for (int i = 1; i <= rows; ++i)
        expected << QStringLiteral("Line-%1").arg(i, 3, 10, QLatin1Char('0'));
    QCOMPARE(lines, expected);
    QVERIFY(pages.first().contains(QStringLiteral("HEAD receipt 7")));
    QVERIFY(pages.last().contains(QStringLiteral("TAIL END")));

    const QString all = pages.join(QLatin1Char('\f'));
    if (pages.size() == 1) {
        QVERIFY(!all.contains(QStringLiteral("Page 1")));
        QVERIFY(!all.contains(QStringLiteral("Continued")));
        return;
    }
    for (int p = 1; p <= pages.size(); ++p) {
        const QString foot = lastLine(pages.at(p - 1));
        const QString want = p < pages.size() ? QStringLiteral("Page %1 Continued on page %2").arg(p).arg(p + 1)
                                              : QStringLiteral("Page %1").arg(p);
        QCOMPARE(foot, want);
        QCOMPARE(pages.at(p - 1).count(QStringLiteral("Page ")), 1);
        QCOMPARE(pages.at(p - 1).count(QStringLiteral("Continued on page")), p < pages.size() ? 1 : 0);
    }
}

// Margin 0.6 inches: the text and "Page n" start 0.6 inches in from the left, "Continued on page"
// ends as far in from the right, and the footer sits under the body, whose height is the page less
// two and a half margins.
void TestPrinting::footerPlacement()
{
    const QString pdf = m_tree->filePath(QStringLiteral("page.pdf"));
    parse(pageDocument(150));
    m_doc->setZoom(10);
    m_doc->currentPrinter->setOutputFormat(QPrinter::PdfFormat);
    m_doc->currentPrinter->setOutputFileName(pdf);
    QCOMPARE(runPreview(m_doc, {QStringLiteral("pushButton1")}), 1);

    QString html;
    QCOMPARE(run(QStringLiteral("pdftotext"),
                 {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                  QStringLiteral("1"), pdf, QStringLiteral("-")},
                 &html),
             0);
    struct Word {
        double xMin, yMin, xMax, yMax;
        QString text;
    };
    QList<Word> words;
    static const QRegularExpression wordTag(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = wordTag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble(), m.captured(5)});
    }
    const auto find = [&](const QString& text) {
        for (const Word& w : words) {
            if (w.text == text)
                return w;
        }
        return Word{-1, -1, -1, -1, QString()};
    };
    const double margin = 0.6 * 72;
    const QSizeF paper = m_doc->currentPrinter->pageLayout().fullRect(QPageLayout::Point).size();
    const double bodyBottom = margin + (paper.height() - 2 * margin) - margin / 2;

    const Word head = find(QStringLiteral("HEAD"));
    const Word page = find(QStringLiteral("Page"));
    const Word continued = find(QStringLiteral("2")); // the last word of "Continued on page 2"
    QVERIFY(head.xMin >= 0 && page.xMin >= 0 && continued.xMin >= 0);
    QVERIFY2(qAbs(head.xMin - margin) < 1.5, qPrintable(QString::number(head.xMin)));
    QVERIFY2(qAbs(head.yMin - margin) < 3, qPrintable(QString::number(head.yMin)));
    QVERIFY2(qAbs(page.xMin - margin) < 1.5, qPrintable(QString::number(page.xMin)));
    QVERIFY2(qAbs(continued.xMax - (paper.width() - margin)) < 1.5, qPrintable(QString::number(continued.xMax)));
    QVERIFY2(page.yMin > bodyBottom && page.yMax < bodyBottom + margin, qPrintable(QString::number(page.yMin)));
    for (const Word& w : words) {
        if (w.text.startsWith(QStringLiteral("Line-")))
            QVERIFY2(w.yMax <= bodyBottom + 0.5, qPrintable(w.text + QLatin1Char(' ') + QString::number(w.yMax)));
    }
}

// A page printer that cannot be opened: the box, the document is not printed and the preview stays
// open; once the printer can be opened, F8 prints.
void TestPrinting::pdfThatCannotBeWritten()
{
    parse(pageDocument(3));
    const QString bad = m_tree->filePath(QStringLiteral("missing/page.pdf"));
    const QString good = m_tree->filePath(QStringLiteral("page.pdf"));
    m_doc->currentPrinter->setOutputFormat(QPrinter::PdfFormat);
    m_doc->currentPrinter->setOutputFileName(bad);
    ScriptedPrompts prompts;
    expectPrintedAtSecondTry(prompts, m_doc, good, "QPainter::begin(): Returned false");
    prompts.expect(Prompt::Kind::Critical, kErrorTitle,
                   QStringLiteral("The printer %1 could not be opened; Kelvarin_receipt7 was not printed.").arg(bad));
    QCOMPARE(m_doc->exec(false), 1);
    QVERIFY(!QFileInfo::exists(bad));
    QCOMPARE(pdfPages(good).size(), 1);
}

// A printer set up to print to a file that is the shop's open database by another name: refused as a file
// dialog refuses it, before the file is opened, so the database keeps its row and the process its locks;
// the preview stays up and prints to another file.
void TestPrinting::databaseFileIsNeverPrintedInto_data()
{
    QTest::addColumn<bool>("slipMode");
    QTest::addColumn<QString>("file"); // the shop's file a hard link names
    QTest::newRow("a page into a hard link to the database") << false << "Kelvarin.db";
    QTest::newRow("the slip bytes into a hard link to its -wal") << true << "Kelvarin.db-wal";
}

void TestPrinting::databaseFileIsNeverPrintedInto()
{
    QFETCH(bool, slipMode);
    QFETCH(QString, file);
    FileLocks::OpenShop shop;
    QVERIFY(shop.open());
    const QString target = shop.folder.filePath(file);
    const QString suffix = slipMode ? QStringLiteral(".txt") : QStringLiteral(".pdf");
    const QString link = m_tree->filePath(QStringLiteral("receipt") + suffix);
    const QString good = m_tree->filePath(QStringLiteral("good") + suffix);
    QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    const qint64 pid = QCoreApplication::applicationPid();
    const QString shm = shop.path + QStringLiteral("-shm");
    const int held = FileLocks::posixLocksOn(pid, shop.path) + FileLocks::posixLocksOn(pid, shm);
    const qint64 size = QFileInfo(target).size();

    if (slipMode) {
        Settings::write(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
        parse(slipDocument(QStringLiteral("auto=\"no\"")));
    } else {
        parse(pageDocument(3));
        m_doc->currentPrinter->setOutputFormat(QPrinter::PdfFormat);
    }
    m_doc->currentPrinter->setOutputFileName(link);
    ScriptedPrompts prompts;
    expectPrintedAtSecondTry(prompts, m_doc, good);
    prompts.expect(Prompt::Kind::Warning, kErrorTitle,
                   QStringLiteral("%1 is a file of the shop's database, which only the database itself may read or "
                                  "write.\nNothing was read from it or written to it; choose another file.")
                       .arg(link));
    QCOMPARE(m_doc->exec(false), 1);
    QCOMPARE(prompts.pending(), 0);

    QCOMPARE(FileLocks::posixLocksOn(pid, shop.path) + FileLocks::posixLocksOn(pid, shm), held);
    QCOMPARE(QFileInfo(target).size(), size);
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("shop")));
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM T")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    if (slipMode)
        QCOMPARE(readFile(good), m_doc->slipBytes);
    else
        QCOMPARE(pdfPages(good).size(), 1);
}

// ---------------------------------------------------------------------------------------------------
// A printer that writes into a folder

void TestPrinting::outputFolder_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("slipMode");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("slip") << "/ReceiptPrinter"
                          << "slip" << slipDocument(QStringLiteral("auto=\"print\""))
                          << QStringList{"Kelvarin_receipt1042-2.txt", "Kelvarin_receipt1042.txt"};
    QTest::newRow("page") << "/InvoicePrinter" << QString() << pageDocument(3, QStringLiteral("auto=\"print\""))
                          << QStringList{"Kelvarin_receipt7-2.pdf", "Kelvarin_receipt7.pdf"};
}

// Each document becomes a new file in the folder (made when missing), the slip as its bytes and a
// page as PDF; a second print of the same document does not replace the first; the spooler is not
// run; folder and files are the user's only.
void TestPrinting::outputFolder()
{
    QFETCH(QString, group);
    QFETCH(QString, slipMode);
    QFETCH(QString, document);
    QFETCH(QStringList, files);
    fakeSpooler(0);
    const QString folder = m_tree->filePath(QStringLiteral("printed/today"));
    Settings::write(group + QStringLiteral("/Mode"), slipMode);
    Settings::write(group + QStringLiteral("/OutputFolder"), folder);

    for (int i = 0; i < 2; ++i) {
        parse(document);
        QCOMPARE(m_doc->exec(false), 1);
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), files);
    // The owner's bits and none for group or others.
    const auto mode = [](const QString& path) { return int(QFile::permissions(path) & 0xf0ff); };
    QCOMPARE(mode(folder), int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const QString& f : files) {
        const QString path = QDir(folder).filePath(f);
        QCOMPARE(mode(path), int(QFile::ReadOwner | QFile::WriteOwner));
        if (slipMode.isEmpty())
            QVERIFY(pdfPages(path).value(0).contains(QStringLiteral("Line-001")));
        else
            QCOMPARE(readFile(path), m_doc->slipBytes);
    }
    QVERIFY(!QFile::exists(m_fake + QStringLiteral("/args")));
}

// A folder that cannot be made: the box names it, nothing is printed and the preview is shown.
void TestPrinting::outputFolderThatCannotBeMade()
{
    writeFile(m_tree->filePath(QStringLiteral("blocked")), "a file, not a folder");
    const QString folder = m_tree->filePath(QStringLiteral("blocked/printed"));
    Settings::write(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
    Settings::write(QStringLiteral("/ReceiptPrinter/OutputFolder"), folder);
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Critical, kErrorTitle,
                   QStringLiteral("Error creating slip printer file %1").arg(folder));
    parse(slipDocument(QStringLiteral("auto=\"print\"")));
    QCOMPARE(runPreview(m_doc, {QStringLiteral("pushButton4")}), 0);
    QVERIFY(!QFileInfo::exists(folder));
}

// ---------------------------------------------------------------------------------------------------
// The drawer kick

void TestPrinting::drawerKick_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("key"); // the code's key, empty: the default code
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("bytes"); // empty: the spooler refuses the empty job
    QTest::newRow("80 columns, default code") << "slip" << QString() << QString() << bytesOf({27, 112, 48, 55, 121});
    QTest::newRow("40 columns, own code") << "slip40"
                                          << "/Slip40Codes/KICK"
                                          << "27,112,1,25,250" << bytesOf({27, 112, 1, 25, 250});
    QTest::newRow("a 0 ends the code") << "slip"
                                       << "/SlipCodes/KICK"
                                       << "27,112,0,55,121" << bytesOf({27, 112});
    QTest::newRow("at most 31 bytes") << "slip"
                                      << "/SlipCodes/KICK" << QString(QStringLiteral("7,")).repeated(40)
                                      << QByteArray(31, 7);
    QTest::newRow("empty code: nothing to spool") << "slip"
                                                  << "/SlipCodes/KICK"
                                                  << "" << QByteArray();
}

// The kick goes through the receipt printer's queue as its bytes; the engine only hides.
void TestPrinting::drawerKick()
{
    QFETCH(QString, mode);
    QFETCH(QString, key);
    QFETCH(QString, code);
    QFETCH(QByteArray, bytes);
    REQUIRE_CUPS();
    Settings::write(QStringLiteral("/ReceiptPrinter/Mode"), mode);
    if (!key.isEmpty())
        Settings::write(key, code);
    Sink sink(m_sinkPort);
    QVERIFY(sink.listening);
    m_doc->setResult(0);

    if (bytes.isEmpty()) {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, kErrorTitle);
        m_doc->openDrawer();
        QTest::qWait(500);
        QCOMPARE(sink.opened, 0);
        return;
    }
    m_doc->openDrawer();
    QCOMPARE(m_doc->result(), 1);
    QCOMPARE(m_doc->slipBytes, bytes);
    QTRY_VERIFY_WITH_TIMEOUT(sink.settled() && sink.data.size() >= bytes.size(), 30000);
    QTest::qWait(300);
    QCOMPARE(sink.data, bytes);
}

void TestPrinting::drawerKickOnlyInSlipModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("page") << "page";
    QTest::newRow("logo") << "logo";
    QTest::newRow("not set") << QString();
    QTest::newRow("SLIP in capitals") << "SLIP";
}

// Without a slip mode nothing is spooled (a spooler would show in the stand-in's record) and the
// engine keeps its document.
void TestPrinting::drawerKickOnlyInSlipModes()
{
    QFETCH(QString, mode);
    if (!mode.isNull())
        Settings::write(QStringLiteral("/ReceiptPrinter/Mode"), mode);
    fakeSpooler(0);
    m_doc->slipBytes = "kept";
    m_doc->openDrawer();
    QVERIFY(!QFileInfo::exists(m_fake + QStringLiteral("/args")));
    QCOMPARE(m_doc->slipBytes, QByteArray("kept"));
}

KELVARIN_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
