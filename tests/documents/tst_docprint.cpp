#include "TestMain.h"

#include "core/Settings.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QUuid>

#include <memory>

// The document engine: parsing of the print document, the printer choice, the template lookup, the page
// renderer, the SnapScan payment code, the preview dialog's results and a page printed from the preview.
class TestDocPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void storedPageSizes_data();
    void storedPageSizes();

    void formWidgets();
    void entitiesAfterParsing_data();
    void entitiesAfterParsing();
    void headFields_data();
    void headFields();
    void secondHeadIsIgnored();
    void invalidDocument_data();
    void invalidDocument();
    void printerChoice_data();
    void printerChoice();
    void templateLookup_data();
    void templateLookup();
    void missingHeadFile();
    void itemsRepeatInOrder();
    void placeholders_data();
    void placeholders();
    void placeholderExpansionBounded();
    void execResults_data();
    void execResults();
    void automaticRouteThatWentOut_data();
    void automaticRouteThatWentOut();
    void modeBoxPageAndDefault();
    void snapScanCode_data();
    void snapScanCode();
    void noSnapScanCode_data();
    void noSnapScanCode();
    void printLogo_data();
    void printLogo();
    void printedPage();
    void debugDumps();

private:
    void parse(QString xml) { m_doc->parseXml(xml); }
    QString english() const { return m_tree->path() + QStringLiteral("/share/Kelvarin/English/"); }

    std::unique_ptr<QTemporaryDir> m_tree;
    DocPrint* m_doc = nullptr;
};

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(content);
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// zbarimg needs the quiet zone around a code that the picture itself does not have.
QString decodeQr(const QImage& picture, const QString& folder)
{
    QImage framed(picture.width() + 64, picture.height() + 64, QImage::Format_RGB32);
    framed.fill(Qt::white);
    QPainter(&framed).drawImage(32, 32, picture);
    const QString file = folder + QStringLiteral("/qr.png");
    framed.save(file);
    return run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
}

QPushButton* button(QDialog* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QLatin1String(name));
}

const QString kReceipt = QStringLiteral(
    "<ondrema><head type=\"receipt\" number=\"1042\" aline1=\"Corner Cafe\" email=\"a@shop.test\" auto=\"no\"/>"
    "<item qty=\"1\" desc=\"Tea\"/><tail total=\"12.50\"/></ondrema>");

} // namespace

void TestDocPrint::init()
{
    settings = Settings::open();
    settings->clear();
    m_tree = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tree->isValid());
    const QDir data(QStringLiteral(KELVARIN_TEST_DATA "/page"));
    QDir().mkpath(english());
    for (const QString& name : data.entryList(QDir::Files))
        QVERIFY(QFile::copy(data.filePath(name), english() + name));
    Settings::write(QStringLiteral("/Global/InstallDir"), m_tree->path());
    utils = new Utility;
    m_doc = new DocPrint(QStringLiteral("Kelvarin"));
}

void TestDocPrint::cleanup()
{
    delete m_doc;
    m_doc = nullptr;
    delete utils;
    utils = nullptr;
    settings->clear();
    delete settings;
    settings = nullptr;
    m_tree.reset();
}

// The names the writers, the printing routes and the tests find the widgets by.
void TestDocPrint::formWidgets()
{
    QCOMPARE(m_doc->objectName(), QStringLiteral("DocPrintGui"));
    QCOMPARE(m_doc->windowTitle(), QStringLiteral("Kelvarin"));
    QVERIFY(!m_doc->isModal());
    QVERIFY(m_doc->findChild<QTextBrowser*>(QStringLiteral("view")));
    auto* mode = m_doc->findChild<QComboBox*>(QStringLiteral("comboBox1"));
    QVERIFY(mode);
    QStringList modes;
    for (int i = 0; i < mode->count(); ++i)
        modes << mode->itemText(i);
    QCOMPARE(modes, QStringList({"Default", "Slip80", "slip40", "Page"}));
    const struct {
        const char* name;
        const char* text;
        QKeySequence key;
    } buttons[] = {{"pushButton1", "F8 Print", QKeySequence(Qt::Key_F8)},
                   {"pushButton2", "F5 Process", QKeySequence(Qt::Key_F5)},
                   {"pushButton3", "Email", QKeySequence()},
                   {"pushButton4", "Close", QKeySequence()}};
    for (const auto& b : buttons) {
        QPushButton* pb = button(m_doc, b.name);
        QVERIFY2(pb, b.name);
        QCOMPARE(pb->text(), QLatin1String(b.text));
        QCOMPARE(pb->shortcut(), b.key);
        QVERIFY(pb->font().bold());
    }
    QVERIFY(button(m_doc, "pushButton1")->isDefault());

    m_doc->setZoom(13);
    QCOMPARE(m_doc->findChild<QTextBrowser*>(QStringLiteral("view"))->font().pointSize(), 13);
}

// "&amp;", "&lt;" and "&gt;" arrive decoded; every other ampersand arrives as literal text.
void TestDocPrint::entitiesAfterParsing_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("parsed");
    QTest::newRow("amp entity") << "Fish &amp; Chips" << "Fish & Chips";
    QTest::newRow("bare ampersands of a query") << "id=INV1042&amount=12.50&ref=7" << "id=INV1042&amount=12.50&ref=7";
    QTest::newRow("apos stays six characters") << "O&apos;Brien" << "O&apos;Brien";
    QTest::newRow("quot stays literal") << "&quot;Best&quot;" << "&quot;Best&quot;";
    QTest::newRow("lt and gt make markup") << "&lt;img src=PrintLogo&gt;" << "<img src=PrintLogo>";
    QTest::newRow("amp without semicolon") << "R&amp" << "R&amp";
    QTest::newRow("longer word after the ampersand") << "&ltd;" << "&ltd;";
}

void TestDocPrint::entitiesAfterParsing()
{
    QFETCH(QString, written);
    QFETCH(QString, parsed);
    QString xml = QStringLiteral("<ondrema><head type=\"receipt\" aline2=\"%1\"/><tail snapinfo=\"%1\"/></ondrema>")
                      .arg(written);
    const QString original = xml;
    m_doc->parseXml(xml);
    QCOMPARE(xml, original);
    const QDomElement root = m_doc->rootElement;
    QCOMPARE(root.firstChildElement(QStringLiteral("head")).attribute(QStringLiteral("aline2")), parsed);
    QCOMPARE(root.firstChildElement(QStringLiteral("tail")).attribute(QStringLiteral("snapinfo")), parsed);
}

void TestDocPrint::headFields_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("docName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("templateName");
    QTest::newRow("receipt") << "type=\"receipt\" number=\"1042\" aline1=\"Corner Cafe\""
                             << "Kelvarin_receipt1042" << "receipt - Corner Cafe" << "Receipt";
    QTest::newRow("alternative language") << "type=\"receipt\" number=\"1042\" aline1=\"Corner Cafe\" altlang=\"Y\""
                                          << "Kelvarin_receipt1042" << "receipt - Corner Cafe" << "alt/Receipt";
    QTest::newRow("altlang is case-sensitive") << "type=\"receipt\" number=\"7\" altlang=\"y\""
                                               << "Kelvarin_receipt7" << "receipt - " << "Receipt";
}

void TestDocPrint::headFields()
{
    QFETCH(QString, head);
    QFETCH(QString, docName);
    QFETCH(QString, title);
    QFETCH(QString, templateName);
    parse(QStringLiteral("<ondrema><head %1/><tail/></ondrema>").arg(head));
    QCOMPARE(m_doc->docName, docName);
    QCOMPARE(m_doc->title, title);
    QCOMPARE(m_doc->templateName, templateName);
    QVERIFY(m_doc->previewText().contains(QStringLiteral("HEAD receipt")));
}

void TestDocPrint::secondHeadIsIgnored()
{
    parse(QStringLiteral("<ondrema><head type=\"receipt\" number=\"1\"/>"
                         "<head type=\"invoice\" number=\"2\" email=\"b@shop.test\" auto=\"nocancel\"/>"
                         "<tail/></ondrema>"));
    QCOMPARE(m_doc->docName, QStringLiteral("Kelvarin_receipt1"));
    QVERIFY(m_doc->email.isEmpty());
    QVERIFY(m_doc->autoAction.isEmpty());
    QVERIFY(button(m_doc, "pushButton4")->isEnabled());
    // The Head template is merged once, with the first head.
    const QString html = m_doc->previewText();
    QCOMPARE(html.count(QStringLiteral("<h2>")), 1);
    QVERIFY(html.contains(QStringLiteral("HEAD receipt 1")));
    QVERIFY(!html.contains(QStringLiteral("invoice")));
}

// Only the invalid-document text is shown; the fields of the previous document stay, and exec() shows
// the message.
void TestDocPrint::invalidDocument_data()
{
    QTest::addColumn<QString>("xml");
    QTest::newRow("other root") << "<document><head type=\"invoice\" number=\"9\"/><tail/></document>";
    QTest::newRow("not XML") << "<ondrema><head type=\"invoice\"";
    QTest::newRow("empty text") << "";
}

void TestDocPrint::invalidDocument()
{
    QFETCH(QString, xml);
    parse(kReceipt);
    parse(xml);
    QCOMPARE(m_doc->previewText(), QStringLiteral("<b>Not a valid Ondrema Document</b>"));
    QCOMPARE(m_doc->docName, QStringLiteral("Kelvarin_receipt1042"));

    // The mode box has nothing to render again.
    emit m_doc->findChild<QComboBox*>(QStringLiteral("comboBox1"))->activated(3);
    QCOMPARE(m_doc->previewText(), QStringLiteral("<b>Not a valid Ondrema Document</b>"));

    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog* d) {
        button(d, "pushButton4")->click();
        return d->result();
    });
    QCOMPARE(m_doc->exec(false), 0);
}

// Exact, case-sensitive printer values; each printer brings its own margin, name and mode keys.
void TestDocPrint::printerChoice_data()
{
    QTest::addColumn<QString>("printer"); // null: no attribute
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("slip");
    QTest::addColumn<bool>("slip40");
    QTest::newRow("Mail") << "Mail" << "/MailPrinter" << false << false;
    QTest::newRow("Receipt in slip40 mode") << "Receipt" << "/ReceiptPrinter" << false << true;
    QTest::newRow("Label in slip mode") << "Label" << "/LabelPrinter" << true << false;
    QTest::newRow("Kitchen in logo mode") << "Kitchen" << "/KitchenPrinter" << false << false;
    QTest::newRow("lower-case receipt") << "receipt" << "/InvoicePrinter" << false << false;
    QTest::newRow("unknown printer") << "Bar" << "/InvoicePrinter" << false << false;
    QTest::newRow("no printer attribute") << QString() << "/InvoicePrinter" << false << false;
}

void TestDocPrint::printerChoice()
{
    QFETCH(QString, printer);
    QFETCH(QString, group);
    QFETCH(bool, slip);
    QFETCH(bool, slip40);
    const struct {
        const char* group;
        QPrinter* printer;
        double margin;
        const char* mode;
    } printers[] = {{"/ReceiptPrinter", m_doc->receiptPrinter, 0.1, "slip40"},
                    {"/InvoicePrinter", m_doc->invoicePrinter, 0.2, "page"},
                    {"/MailPrinter", m_doc->mailPrinter, 0.3, ""},
                    {"/LabelPrinter", m_doc->labelPrinter, 0.4, "slip"},
                    {"/KitchenPrinter", m_doc->kitchenPrinter, 0.5, "logo"}};
    QPrinter* expected = nullptr;
    double margin = 0;
    for (const auto& p : printers) {
        const QString g = QLatin1String(p.group);
        Settings::write(g + QStringLiteral("/Margin"), p.margin);
        Settings::write(g + QStringLiteral("/PrinterName"), QStringLiteral("Queue") + g.mid(1));
        Settings::write(g + QStringLiteral("/Mode"), QLatin1String(p.mode));
        if (g == group) {
            expected = p.printer;
            margin = p.margin;
        }
    }
    auto* mode = m_doc->findChild<QComboBox*>(QStringLiteral("comboBox1"));
    mode->setCurrentIndex(3);

    const QString attribute = printer.isNull() ? QString() : QStringLiteral(" printer=\"%1\"").arg(printer);
    parse(QStringLiteral("<ondrema><head type=\"receipt\" number=\"5\"%1/><item qty=\"1\" desc=\"Tea\"/><tail/>"
                         "</ondrema>")
              .arg(attribute));
    QCOMPARE(m_doc->currentPrinter, expected);
    QCOMPARE(m_doc->margin, margin);
    QCOMPARE(m_doc->printerName, (QStringLiteral("Queue") + group.mid(1)).toLocal8Bit());
    QCOMPARE(m_doc->slip, slip);
    QCOMPARE(m_doc->slip40, slip40);
    QCOMPARE(m_doc->configSlip, slip);
    QCOMPARE(m_doc->configSlip40, slip40);
    QCOMPARE(mode->currentIndex(), 0);
    // Page mode renders the HTML templates.
    QCOMPARE(m_doc->previewText().contains(QStringLiteral("HEAD receipt 5")), !slip && !slip40);
}

// Candidates in order: tax prefix + alt/ + name, tax prefix + name, name. Item and Tail come from the
// level whose Head file was found.
void TestDocPrint::templateLookup_data()
{
    QTest::addColumn<double>("tax1");
    QTest::addColumn<double>("tax2");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("reached");
    const QStringList all = {"TAX2/alt/Receipt", "TAX2/Receipt", "TAX1/alt/Receipt", "TAX1/Receipt",
                             "alt/Receipt", "Receipt"};
    QTest::newRow("second tax, alternative language") << 0.0 << 15.0 << "alt/Receipt" << all << "TAX2/alt/Receipt";
    QTest::newRow("second tax, no alternative folder")
        << 0.0 << 15.0 << "alt/Receipt" << QStringList{"TAX2/Receipt", "Receipt"} << "TAX2/Receipt";
    // alt/Receipt without the tax prefix is never a candidate once a prefix was put in front.
    QTest::newRow("second tax, plain folder only")
        << 0.0 << 15.0 << "alt/Receipt" << QStringList{"alt/Receipt", "Receipt"} << "Receipt";
    QTest::newRow("both taxes consult TAX2 only")
        << 10.0 << 15.0 << "Receipt" << QStringList{"TAX1/Receipt", "Receipt"} << "Receipt";
    QTest::newRow("first tax, alternative language") << 10.0 << 0.0 << "alt/Receipt" << all << "TAX1/alt/Receipt";
    QTest::newRow("first tax, plain name") << 10.0 << 0.0 << "Receipt" << all << "TAX1/Receipt";
    QTest::newRow("no tax, alternative language") << 0.0 << 0.0 << "alt/Receipt" << all << "alt/Receipt";
    QTest::newRow("no tax, plain folder only")
        << 0.0 << 0.0 << "alt/Receipt" << QStringList{"TAX2/Receipt", "Receipt"} << "Receipt";
}

void TestDocPrint::templateLookup()
{
    QFETCH(double, tax1);
    QFETCH(double, tax2);
    QFETCH(QString, name);
    QFETCH(QStringList, installed);
    QFETCH(QString, reached);
    Settings::write(QStringLiteral("/Global/i18n"), QStringLiteral("Lookup"));
    const QString folder = m_tree->path() + QStringLiteral("/share/Kelvarin/Lookup/");
    for (const QString& level : installed) {
        writeFile(folder + level + QStringLiteral("Head.html"), "Head of " + level.toUtf8());
        writeFile(folder + level + QStringLiteral("Item.html"), "Item of " + level.toUtf8());
        writeFile(folder + level + QStringLiteral("Tail.html"), "Tail of " + level.toUtf8());
    }
    utils->tax1 = tax1;
    utils->tax2 = tax2;

    QCOMPARE(m_doc->templateBase(name, QStringLiteral("Head.html")), folder + reached);

    QDomDocument d;
    QDomElement root = d.createElement(QStringLiteral("ondrema"));
    root.appendChild(d.createElement(QStringLiteral("head")));
    root.appendChild(d.createElement(QStringLiteral("item")));
    root.appendChild(d.createElement(QStringLiteral("tail")));
    m_doc->processDocument(name, root);
    QCOMPARE(m_doc->previewText(),
             QStringLiteral("Head of %1\nItem of %1\nTail of %1\n").arg(reached));
}

// The box names the Head file of the last candidate; rendering goes on with what Item and Tail give.
void TestDocPrint::missingHeadFile()
{
    utils->tax2 = 15;
    Settings::write(QStringLiteral("/Global/i18n"), QStringLiteral("Zulu"));
    const QString folder = m_tree->path() + QStringLiteral("/share/Kelvarin/Zulu/");
    writeFile(folder + QStringLiteral("ReceiptItem.html"), "Item <!--$qty-->");
    writeFile(folder + QStringLiteral("ReceiptTail.html"), "Tail");
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin Error"),
                       QStringLiteral("Instalation Error: %1ReceiptHead.html").arg(folder));
        parse(QStringLiteral("<ondrema><head type=\"receipt\" altlang=\"Y\"/><item qty=\"2\"/><tail/></ondrema>"));
        QCOMPARE(prompts.seen().size(), 1);
        QCOMPARE(prompts.seen().first().buttons.size(), 1);
    }
    QCOMPARE(m_doc->previewText(), QStringLiteral("Item 2\nTail\n"));

    // No folder at all for the language: the box all the same, and an empty preview.
    Settings::write(QStringLiteral("/Global/i18n"), QStringLiteral("Xhosa"));
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin Error"),
                   QStringLiteral("Instalation Error: %1/share/Kelvarin/Xhosa/ReceiptHead.html").arg(m_tree->path()));
    parse(kReceipt);
    QVERIFY(m_doc->previewText().isEmpty());
}

void TestDocPrint::itemsRepeatInOrder()
{
    parse(QStringLiteral("<ondrema><head type=\"receipt\" number=\"3\"/><item qty=\"1\" desc=\"Tea\"/>"
                         "<item qty=\"2\" desc=\"Scone\"/><item qty=\"3\" desc=\"Jam\"/><tail total=\"9.00\"/>"
                         "</ondrema>"));
    const QString html = m_doc->previewText();
    QCOMPARE(html.count(QStringLiteral("HEAD receipt 3")), 1);
    QCOMPARE(html.count(QStringLiteral("<td>ITEM")), 3);
    QCOMPARE(html.count(QStringLiteral("TAIL total 9.00")), 1);
    const int tea = html.indexOf(QStringLiteral("<td>ITEM 1</td><td>Tea</td>"));
    const int scone = html.indexOf(QStringLiteral("<td>ITEM 2</td><td>Scone</td>"));
    const int jam = html.indexOf(QStringLiteral("<td>ITEM 3</td><td>Jam</td>"));
    QVERIFY(html.indexOf(QStringLiteral("HEAD")) < tea);
    QVERIFY(tea < scone && scone < jam);
    QVERIFY(jam < html.indexOf(QStringLiteral("TAIL")));

    // Missing Item and Tail files are skipped without a word.
    QVERIFY(QFile::remove(english() + QStringLiteral("ReceiptItem.html")));
    QVERIFY(QFile::remove(english() + QStringLiteral("ReceiptTail.html")));
    parse(kReceipt);
    QVERIFY(m_doc->previewText().contains(QStringLiteral("HEAD receipt 1042")));
    QVERIFY(!m_doc->previewText().contains(QStringLiteral("ITEM")));
    QVERIFY(!m_doc->previewText().contains(QStringLiteral("TAIL")));
}

// One template line merged with the head element.
void TestDocPrint::placeholders_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("attributes"); // name, value, name, value ...
    QTest::addColumn<QString>("merged");
    QTest::newRow("same placeholder twice")
        << "<td><!--$qty--></td><td><!--$qty--></td>" << QStringList{"qty", "2"} << "<td>2</td><td>2</td>";
    QTest::newRow("absent attribute") << "[<!--$missing-->]" << QStringList{"qty", "2"} << "[]";
    QTest::newRow("ordinary comment kept")
        << "<!-- keep me --><!--$qty-->" << QStringList{"qty", "2"} << "<!-- keep me -->2";
    QTest::newRow("name with a dash is no placeholder")
        << "<!--$a-b-->" << QStringList{"a", "1"} << "<!--$a-b-->";
    QTest::newRow("stored line break in a value")
        << "<p><!--$addr--></p>" << QStringList{"addr", "12 Main St\\nTown"} << "<p>12 Main St <BR> Town</p>";
    QTest::newRow("upper-case break marker") << "<!--$addr-->" << QStringList{"addr", "A\\NB"} << "A <BR> B";
    QTest::newRow("break marker in the template") << "one\\ntwo" << QStringList{} << "one <BR> two";
    QTest::newRow("value naming another attribute")
        << "<!--$a-->" << QStringList{"a", "x<!--$b-->y", "b", "B"} << "xBy";
    QTest::newRow("value naming one already replaced")
        << "<!--$a--> <!--$b-->" << QStringList{"a", "1", "b", "<!--$a-->"} << "1 1";
    QTest::newRow("value naming itself") << "<!--$a-->|<!--$a-->" << QStringList{"a", "x<!--$a-->y"} << "xy|xy";
    QTest::newRow("value naming itself twice")
        << "<!--$a-->" << QStringList{"a", "<!--$a--><!--$a-->z"} << "z";
    QTest::newRow("values naming each other")
        << "<!--$a-->" << QStringList{"a", "<!--$b-->A", "b", "<!--$a-->B"} << "BA";
}

void TestDocPrint::placeholders()
{
    QFETCH(QString, line);
    QFETCH(QStringList, attributes);
    QFETCH(QString, merged);
    writeFile(english() + QStringLiteral("MergeHead.html"), line.toUtf8() + '\n');
    QDomDocument d;
    QDomElement root = d.createElement(QStringLiteral("ondrema"));
    QDomElement head = d.createElement(QStringLiteral("head"));
    for (int i = 0; i + 1 < attributes.size(); i += 2)
        head.setAttribute(attributes.at(i), attributes.at(i + 1));
    root.appendChild(head);
    m_doc->processDocument(QStringLiteral("Merge"), root);
    QCOMPARE(m_doc->previewText(), merged + QLatin1Char('\n'));
}

// A 1 KB head whose 26 attributes each name the next one twice would expand to gigabytes: the merge
// stops at a few times the size of the line and the values and leaves no placeholder behind.
void TestDocPrint::placeholderExpansionBounded()
{
    writeFile(english() + QStringLiteral("MergeHead.html"), "<p><!--$a--></p>\n");
    QDomDocument d;
    QDomElement root = d.createElement(QStringLiteral("ondrema"));
    QDomElement head = d.createElement(QStringLiteral("head"));
    qsizetype given = 0;
    for (char c = 'a'; c <= 'z'; ++c) {
        const QString next = QStringLiteral("<!--$%1-->").arg(QLatin1Char(char(c + 1)));
        const QString value = c == 'z' ? QStringLiteral("Z").repeated(20) : QString(QLatin1Char(c)) + next + next;
        head.setAttribute(QString(QLatin1Char(c)), value);
        given += value.size();
    }
    root.appendChild(head);
    QVERIFY(given < 1024);

    m_doc->processDocument(QStringLiteral("Merge"), root);
    const QString html = m_doc->previewText();
    QVERIFY2(html.size() < 16 * 1024, qPrintable(QString::number(html.size())));
    QVERIFY2(html.startsWith(QStringLiteral("<p>")) && html.endsWith(QStringLiteral("</p>\n")),
             qPrintable(html.left(80)));
    QVERIFY(!html.contains(QStringLiteral("<!--$")));
}

// The preview run through the prompt facility, its buttons pressed by the test. Print and Email have no
// route yet: they neither end the dialog nor count as done, and an automatic print or mail is shown.
void TestDocPrint::execResults_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("actionsEnabled");
    QTest::addColumn<bool>("closeEnabled");
    QTest::addColumn<int>("result");
    // Boxes expected while the document is parsed (an automatic route that fails) and while the
    // preview is up (a route started by a button), as "kind|title"; inputs are cancelled.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("during");
    const QString mail = QStringLiteral(" email=\"a@shop.test\"");
    const QString noPrinter = QStringLiteral("critical|Kelvarin Error");
    const QString noServer = QStringLiteral("critical|Email Error");
    const QString address = QStringLiteral("item|Kelvarin Document Email");
    QTest::newRow("Process accepts")
        << "auto=\"no\"" + mail << false << QStringList{"pushButton2"} << true << true << 1 << QStringList()
        << QStringList();
    QTest::newRow("Close declines") << "auto=\"no\"" + mail << false << QStringList{"pushButton4"} << true << true << 0
                                    << QStringList() << QStringList();
    QTest::newRow("autoclose: Process declines") << "auto=\"no\" autoclose=\"true\"" << false
                                                 << QStringList{"pushButton2"} << true << true << 0 << QStringList()
                                                 << QStringList();
    QTest::newRow("autoclose other than true") << "autoclose=\"TRUE\"" << false << QStringList{"pushButton2"} << true
                                               << true << 1 << QStringList() << QStringList();
    QTest::newRow("preview only") << "auto=\"no\"" + mail << true << QStringList{"pushButton2", "pushButton4"} << false
                                  << true << 0 << QStringList() << QStringList();
    // No printer is set up here: the automatic print fails with its box and the preview is shown.
    QTest::newRow("preview of an automatic print")
        << "auto=\"print\"" + mail << true << QStringList{"pushButton1", "pushButton4"} << false << true << 0
        << QStringList{noPrinter} << QStringList();
    QTest::newRow("automatic print that did not go out")
        << "auto=\"print\"" + mail << false << QStringList{"pushButton1", "pushButton4"} << true << true << 0
        << QStringList{noPrinter} << QStringList{noPrinter};
    // No mail server is set up: the automatic mail fails with its box and the preview is shown.
    QTest::newRow("automatic email that did not go out")
        << "auto=\"email\"" + mail << false << QStringList{"pushButton3", "pushButton4"} << true << true << 0
        << QStringList{noServer} << QStringList{address};
    QTest::newRow("automatic email without an address")
        << "auto=\"email\"" << false << QStringList{"pushButton3", "pushButton2"} << true << true << 1
        << QStringList() << QStringList{address};
    QTest::newRow("nocancel") << "auto=\"nocancel\"" << false << QStringList{"pushButton4", "pushButton2"} << true
                              << false << 1 << QStringList() << QStringList();
}

static void expectAll(ScriptedPrompts& prompts, const QStringList& boxes)
{
    for (const QString& box : boxes) {
        const Prompt::Kind kind = box.startsWith(QLatin1String("item|")) ? Prompt::Kind::Item : Prompt::Kind::Critical;
        auto& e = prompts.expect(kind, box.section(QLatin1Char('|'), 1));
        if (kind == Prompt::Kind::Item)
            e.cancel();
    }
}

void TestDocPrint::execResults()
{
    QFETCH(QString, head);
    QFETCH(bool, preview);
    QFETCH(QStringList, clicks);
    QFETCH(bool, actionsEnabled);
    QFETCH(bool, closeEnabled);
    QFETCH(int, result);
    QFETCH(QStringList, before);
    QFETCH(QStringList, during);

    ScriptedPrompts prompts;
    expectAll(prompts, before);
    parse(QStringLiteral("<ondrema><head type=\"receipt\" number=\"1\" %1/><tail/></ondrema>").arg(head));
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
        for (const char* name : {"pushButton1", "pushButton2", "pushButton3"})
            [&] { QCOMPARE(button(d, name)->isEnabled(), actionsEnabled); }();
        [&] { QCOMPARE(button(d, "pushButton4")->isEnabled(), closeEnabled); }();
        int ended = 0;
        QObject::connect(d, &QDialog::finished, d, [&ended] { ++ended; });
        for (int i = 0; i < clicks.size(); ++i) {
            button(d, clicks.at(i).toLatin1().constData())->click();
            if (i + 1 < clicks.size())
                [&] { QVERIFY2(ended == 0, qPrintable(clicks.at(i) + QStringLiteral(" ended the dialog"))); }();
        }
        return d->result();
    });
    expectAll(prompts, during);
    QCOMPARE(m_doc->exec(preview), result);
    QCOMPARE(button(m_doc, "pushButton1")->palette(), utils->lightGreenPalette);
    QCOMPARE(button(m_doc, "pushButton4")->palette(), utils->redPalette);
    if (!head.contains(QStringLiteral("email=")))
        QCOMPARE(button(m_doc, "pushButton3")->palette(), utils->redPalette);
}

namespace {

// An engine whose print and mail routes always go out, as the printing work will make them.
class RoutedDocPrint : public DocPrint
{
public:
    RoutedDocPrint()
        : DocPrint(QStringLiteral("Kelvarin"))
    {
    }
    void printPage() override
    {
        ++printed;
        finishAccepted();
    }
    void emailPage() override
    {
        ++mailed;
        finishAccepted();
    }
    int printed = 0;
    int mailed = 0;
};

} // namespace

// An automatic route that went out ends the document: exec() returns 1 without showing the preview.
void TestDocPrint::automaticRouteThatWentOut_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("receiptMode");
    QTest::addColumn<int>("printed");
    QTest::addColumn<int>("mailed");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("dialogResult");
    QTest::newRow("print") << "auto=\"print\" printer=\"Receipt\"" << "page" << 1 << 0 << false << 1;
    QTest::newRow("print, autoclose") << "auto=\"print\" autoclose=\"true\"" << "" << 1 << 0 << false << 0;
    QTest::newRow("slip print") << "auto=\"print\" printer=\"Receipt\"" << "slip" << 1 << 0 << false << 1;
    QTest::newRow("email with an address") << "auto=\"email\" email=\"a@shop.test\"" << "" << 0 << 1 << false << 1;
    QTest::newRow("email without an address") << "auto=\"email\"" << "" << 0 << 0 << true << 0;
    // Slips have no mail route: nothing went out, so the preview comes up.
    QTest::newRow("email of a slip")
        << "auto=\"email\" email=\"a@shop.test\" printer=\"Receipt\"" << "slip" << 0 << 0 << true << 0;
}

void TestDocPrint::automaticRouteThatWentOut()
{
    QFETCH(QString, head);
    QFETCH(QString, receiptMode);
    QFETCH(int, printed);
    QFETCH(int, mailed);
    QFETCH(bool, shown);
    QFETCH(int, dialogResult);
    Settings::write(QStringLiteral("/ReceiptPrinter/Mode"), receiptMode);
    RoutedDocPrint engine;
    QString xml = QStringLiteral("<ondrema><head type=\"receipt\" number=\"1\" %1/><tail/></ondrema>").arg(head);
    engine.parseXml(xml);
    QCOMPARE(engine.printed, printed);
    QCOMPARE(engine.mailed, mailed);
    if (!shown) {
        QCOMPARE(engine.result(), dialogResult);
        QCOMPARE(engine.exec(false), 1);
    }

    // With preview only, the document is always shown.
    ScriptedPrompts prompts;
    if (shown)
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog*) { return 0; });
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog*) { return 0; });
    if (shown)
        QCOMPARE(engine.exec(false), 0);
    QCOMPARE(engine.exec(true), 0);
}

// "Page" renders the HTML templates for a document configured for a 40-column slip; "Default" goes back
// to the configured mode.
void TestDocPrint::modeBoxPageAndDefault()
{
    Settings::write(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip40"));
    parse(QStringLiteral("<ondrema><head type=\"receipt\" number=\"8\" printer=\"Receipt\"/>"
                         "<item qty=\"2\" desc=\"Tea\"/><tail total=\"4.00\"/></ondrema>"));
    QVERIFY(m_doc->slip40);
    QVERIFY(!m_doc->previewText().contains(QStringLiteral("HEAD receipt 8")));

    auto* mode = m_doc->findChild<QComboBox*>(QStringLiteral("comboBox1"));
    emit mode->activated(3);
    QVERIFY(!m_doc->slip);
    QVERIFY(!m_doc->slip40);
    const QString page = m_doc->previewText();
    QVERIFY(page.contains(QStringLiteral("HEAD receipt 8")));
    QVERIFY(page.contains(QStringLiteral("<td>ITEM 2</td><td>Tea</td>")));
    QVERIFY(page.contains(QStringLiteral("TAIL total 4.00")));

    emit mode->activated(1);
    QVERIFY(m_doc->slip);
    QVERIFY(!m_doc->slip40);

    emit mode->activated(0);
    QVERIFY(!m_doc->slip);
    QVERIFY(m_doc->slip40);
    QVERIFY(m_doc->configSlip40);
    QVERIFY(!m_doc->previewText().contains(QStringLiteral("HEAD receipt 8")));
    QCOMPARE(m_doc->templateName, QStringLiteral("Receipt"));
}

// The payment link: "https://" host "/qr/" merchant "?" snapinfo, encoded into a code whose picture has 4
// pixels per module and is registered as "SnapScanQR".
void TestDocPrint::snapScanCode_data()
{
    QTest::addColumn<QString>("host"); // null: the default host
    QTest::addColumn<QString>("merchant");
    QTest::addColumn<QString>("snapinfo");
    QTest::newRow("configured host, bare ampersands") << "pay.shop.test" << "M42" << "id=INV1042&amount=1250";
    QTest::newRow("default host, no merchant") << QString() << QString() << "id=R7&amount=300&strict=true";
}

void TestDocPrint::snapScanCode()
{
    QFETCH(QString, host);
    QFETCH(QString, merchant);
    QFETCH(QString, snapinfo);
    Settings::write(QStringLiteral("/Global/SnapScan/Enabled"), true);
    if (!host.isNull())
        Settings::write(QStringLiteral("/Global/SnapScan/Host"), host);
    if (!merchant.isNull())
        Settings::write(QStringLiteral("/Global/SnapScan/MerchantId"), merchant);
    const QString link = QStringLiteral("https://%1/qr/%2?%3")
                             .arg(Settings::text(QStringLiteral("/Global/SnapScan/Host")), merchant, snapinfo);
    QVERIFY(!link.startsWith(QStringLiteral("https:///")));

    parse(QStringLiteral("<ondrema><head type=\"receipt\" number=\"1\"/><tail total=\"1.00\" snapinfo=\"%1\"/>"
                         "</ondrema>")
              .arg(snapinfo));
    QVERIFY(m_doc->hasQr);
    QVERIFY(m_doc->qr.isValid());
    QCOMPARE(m_doc->qr.modules.size(), m_doc->qr.width * m_doc->qr.width);
    const QImage picture = m_doc->qrPicture;
    QCOMPARE(picture.size(), QSize(4 * m_doc->qr.width, 4 * m_doc->qr.width));
    // The finder pattern's corner module is dark: its 4 x 4 pixels are black, the next light one white.
    QCOMPARE(picture.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(picture.pixel(3, 3), qRgb(0, 0, 0));
    QCOMPARE(picture.pixel(5, 5), qRgb(255, 255, 255));

    const QString tag = QStringLiteral("<img src=SnapScanQR><br>SnapScan");
    QCOMPARE(m_doc->rootElement.firstChildElement(QStringLiteral("tail")).attribute(QStringLiteral("snapscan")), tag);
    QVERIFY(m_doc->previewText().contains(tag));
    const QVariant shown = m_doc->findChild<QTextBrowser*>(QStringLiteral("view"))
                               ->document()
                               ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("SnapScanQR")));
    QCOMPARE(shown.value<QImage>().size(), picture.size());

    QTemporaryDir scratch;
    QCOMPARE(decodeQr(picture, scratch.path()), link);

    // The next document without a code clears the flag.
    parse(kReceipt);
    QVERIFY(!m_doc->hasQr);
}

void TestDocPrint::noSnapScanCode_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("tail");
    QTest::newRow("disabled") << false << "<tail snapinfo=\"id=1&amount=5\"/>";
    QTest::newRow("empty snapinfo") << true << "<tail snapinfo=\"\"/>";
    QTest::newRow("no tail") << true << "";
    // Longer than the largest code holds: the library gives no code.
    QTest::newRow("too long to encode")
        << true << QStringLiteral("<tail snapinfo=\"id=%1\"/>").arg(QString(3000, QLatin1Char('x')));
}

void TestDocPrint::noSnapScanCode()
{
    QFETCH(bool, enabled);
    QFETCH(QString, tail);
    Settings::write(QStringLiteral("/Global/SnapScan/Enabled"), enabled);
    parse(QStringLiteral("<ondrema><head type=\"receipt\" number=\"1\"/>%1</ondrema>").arg(tail));
    QVERIFY(!m_doc->hasQr);
    QVERIFY(!m_doc->qr.isValid());
    QVERIFY(!m_doc->rootElement.firstChildElement(QStringLiteral("tail")).hasAttribute(QStringLiteral("snapscan")));
    QVERIFY(!m_doc->previewText().contains(QStringLiteral("SnapScanQR")));
    QVERIFY(m_doc->previewText().contains(QStringLiteral("HEAD receipt 1")));
}

// "PrintLogo": an empty setting registers nothing; a file that does not load registers an empty picture.
void TestDocPrint::printLogo_data()
{
    QTest::addColumn<QString>("file"); // relative to the tree; null: the setting is empty
    QTest::addColumn<QSize>("size");   // invalid: no resource at all
    QTest::newRow("loadable logo") << "logo.png" << QSize(60, 30);
    QTest::newRow("file that does not load") << "nothing.png" << QSize(0, 0);
    QTest::newRow("empty setting") << QString() << QSize();
}

void TestDocPrint::printLogo()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    QVERIFY(logo.save(m_tree->path() + QStringLiteral("/logo.png")));
    Settings::write(QStringLiteral("/Global/PrintLogo"),
                    file.isNull() ? QString() : m_tree->path() + QLatin1Char('/') + file);
    delete m_doc;
    m_doc = new DocPrint(QStringLiteral("Kelvarin"));

    QTextDocument page;
    m_doc->addPictures(&page);
    const QVariant resource = page.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("PrintLogo")));
    QCOMPARE(resource.isValid(), size.isValid());
    if (size.isValid())
        QCOMPARE(resource.value<QImage>().size(), size);
}

// A page printed from the preview's HTML in a document of its own finds the logo and the QR picture.
void TestDocPrint::printedPage()
{
    QImage logo(120, 40, QImage::Format_RGB32);
    logo.fill(QColor(200, 30, 30));
    QVERIFY(logo.save(m_tree->path() + QStringLiteral("/powerlogo.png")));
    Settings::write(QStringLiteral("/Global/PrintLogo"), m_tree->path() + QStringLiteral("/powerlogo.png"));
    Settings::write(QStringLiteral("/Global/SnapScan/Enabled"), true);
    Settings::write(QStringLiteral("/Global/SnapScan/Host"), QStringLiteral("pay.shop.test"));
    Settings::write(QStringLiteral("/Global/SnapScan/MerchantId"), QStringLiteral("M42"));
    delete m_doc;
    m_doc = new DocPrint(QStringLiteral("Kelvarin"));
    parse(QStringLiteral("<ondrema><head type=\"receipt\" number=\"1042\" aline1=\"Corner Cafe\""
                         " logo=\"&lt;img src=PrintLogo&gt;\"/><item qty=\"2\" desc=\"Scones\"/>"
                         "<tail total=\"12.50\" snapinfo=\"id=INV1042&amount=1250\"/></ondrema>"));
    QVERIFY(m_doc->previewText().contains(QStringLiteral("<img src=PrintLogo>")));

    QTemporaryDir out;
    const QString pdf = out.path() + QStringLiteral("/page.pdf");
    {
        QTextDocument page;
        m_doc->addPictures(&page);
        page.setHtml(m_doc->previewText());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        page.print(&printer);
    }
    QVERIFY(QFileInfo(pdf).size() > 0);

    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("HEAD receipt 1042")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Scones")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("TAIL total 12.50")), qPrintable(text));

    // The page's images by size ("page num type width height ..." after two header lines): the logo
    // and the code, not the stand-ins of pictures the page could not find.
    const QStringList list = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QList<QSize> images;
    for (const QString& line : list.mid(2)) {
        const QStringList columns = line.simplified().split(QLatin1Char(' '));
        if (columns.size() > 4 && columns.at(2) == QLatin1String("image"))
            images << QSize(columns.at(3).toInt(), columns.at(4).toInt());
    }
    const int side = 4 * m_doc->qr.width;
    QVERIFY2(images.contains(QSize(120, 40)), qPrintable(list.join(QLatin1Char('\n'))));
    QVERIFY2(images.contains(QSize(side, side)), qPrintable(list.join(QLatin1Char('\n'))));

    const QString png = out.path() + QStringLiteral("/page");
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, png});
    QCOMPARE(run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png + ".png"}),
             QStringLiteral("https://pay.shop.test/qr/M42?id=INV1042&amount=1250"));
}

// The named dumps are written only while "/Ulmar/Debug" is "ON", exactly, into the user's own folder
// and readable by the user only; nothing goes to a fixed name in a shared folder.
void TestDocPrint::debugDumps()
{
    const QString quiet = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString loud = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString folder = QDir::homePath() + QStringLiteral("/.Ondrema/Kelvarin/");
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const auto document = [](const QString& marker) {
        return QStringLiteral("<ondrema><head type=\"receipt\" aline1=\"%1\" number=\"1\"/>"
                              "<tail snapinfo=\"a=1&b=2\"/></ondrema>")
            .arg(marker);
    };

    Settings::write(QStringLiteral("/Ulmar/Debug"), QStringLiteral("on"));
    parse(document(quiet));
    QVERIFY(!read(folder + QStringLiteral("ondrema.xml")).contains(quiet));
    QVERIFY(!read(folder + QStringLiteral("ondrema.html")).contains(quiet));

    Settings::write(QStringLiteral("/Ulmar/Debug"), QStringLiteral("ON"));
    parse(document(loud));
    const QString xml = read(folder + QStringLiteral("ondrema.xml"));
    QVERIFY2(xml.contains(loud), qPrintable(xml));
    QVERIFY(xml.contains(QStringLiteral("a=1&amp;b=2")));
    QCOMPARE(read(folder + QStringLiteral("ondrema.html")), m_doc->previewText());
    for (const char* name : {"ondrema.xml", "ondrema.html"}) {
        // The owner's bits and none for group or others.
        QCOMPARE(int(QFile::permissions(folder + QLatin1String(name)) & 0xf0ff),
                 int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(!read(QStringLiteral("/tmp/") + QLatin1String(name)).contains(loud));
    }
}

// The printer settings keep the classic page-size numbers, which differ from Qt 6's.
void TestDocPrint::storedPageSizes_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("size");
    QTest::newRow("0 is A4") << 0 << int(QPageSize::A4);
    QTest::newRow("2 is Letter") << 2 << int(QPageSize::Letter);
    QTest::newRow("8 is A3") << 8 << int(QPageSize::A3);
    QTest::newRow("29 is Tabloid") << 29 << int(QPageSize::Tabloid);
    QTest::newRow("out of range is A4") << 30 << int(QPageSize::A4);
    QTest::newRow("negative is A4") << -1 << int(QPageSize::A4);
}

void TestDocPrint::storedPageSizes()
{
    QFETCH(int, stored);
    QFETCH(int, size);
    QCOMPARE(int(DocPrint::pageSizeFromSetting(stored)), size);
    if (stored >= 0 && stored < 30)
        QCOMPARE(DocPrint::settingFromPageSize(QPageSize::PageSizeId(size)), stored);
    Settings::write(QStringLiteral("/InvoicePrinter/PageSize"), stored);
    m_doc->updatePrinters();
    QCOMPARE(int(m_doc->invoicePrinter->pageLayout().pageSize().id()), size);
}

KELVARIN_TEST_MAIN(TestDocPrint)
#include "tst_docprint.moc"
