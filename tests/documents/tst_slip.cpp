/*
 * Tests the slip renderer and the engine around it with Qt Test. mergeLines and mergeItem put
 * attribute values into template lines with fixed "[n]" and wrapping "{n}" columns. toPrinter
 * turns the merged text into printer bytes and a matching text, using the codes read for 80 or 40
 * columns, and puts qrImage's bit image where the SnapScan tag stands; preview builds the rich
 * text for the screen. The later cases run whole receipts through mergeDocument against golden
 * files, and through DocPrint's processSlip and parseXml, comparing the engine's slipBytes,
 * slipText and previewText with what the renderer functions give directly. init and cleanup open
 * and drop the global settings around every case, and the engine cases also create and delete the
 * global utils around the engine's scope.
 */
#include "TestMain.h"

#include "core/Settings.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"
#include "documents/SlipRenderer.h"

#include <QDomDocument>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QTextDocument>

using SlipRenderer::Attributes;
using SlipRenderer::Section;

// The slip renderer: head, tail and item lines merged into fixed columns, the preview, the printer
// bytes with the escape codes and the QR bit image, and the engine's processSlip around them.
class TestSlip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls these around every test function and every data row, so each case starts from
    // freshly opened settings and leaves none of its writes behind.
    void init();
    void cleanup();

    void headAndTailLines_data();
    void headAndTailLines();
    void itemLines_data();
    void itemLines();
    void itemTokenTableHoldsFortyNine();
    void longWrappedValueIsBounded_data();
    void longWrappedValueIsBounded();
    void valueTextPrintsAsItself_data();
    void valueTextPrintsAsItself();
    void valueNextToTemplateText_data();
    void valueNextToTemplateText();
    void escapedCodeSize_data();
    void escapedCodeSize();
    void parseCode_data();
    void parseCode();

    void printerBytes_data();
    void printerBytes();
    void qrImageLengths_data();
    void qrImageLengths();
    void qrImageCarriesEveryModule();
    void qrImageFillsItsRoomBehindLongerCodes();
    void onlyTheLastSnapScanGetsTheImage();
    void snapScanTag_data();
    void snapScanTag();

    void preview_data();
    void preview();
    void previewSplitsLongSlips();

    void goldenSlips_data();
    void goldenSlips();
    void amountsKeepTheirDigitsOn40Columns_data();
    void amountsKeepTheirDigitsOn40Columns();

    void missingHeadIsReported_data();
    void missingHeadIsReported();
    void engineRendersWithItsTemplatesAndCodes_data();
    void engineRendersWithItsTemplatesAndCodes();
    void hostileValuesThroughTheEngine();
};

namespace {

// Each value goes through char(v), so only its low eight bits remain and values such as 216 land
// as single bytes above 127, whatever the signedness of char.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray b;
    for (const int v : values)
        b.append(char(v));
    return b;
}

// Default 80-column INIT and EOP codes. The 40-column defaults have neither, as the "40: no INIT,
// no EOP" row of printerBytes shows, so 40-column expectations carry no such frame.
const QByteArray kInit80 = bytesOf({27, 120, 48, 27, 67, 33, 27, 106, 216, 27, 106, 216, 26, 106, 85});
const QByteArray kEop80 = bytesOf({12});

// What an 80-column slip with the default codes makes of `middle`.
QByteArray on80(const QByteArray& middle)
{
    return kInit80 + middle + kEop80;
}

// A code of `width` modules with a pattern that is neither regular nor symmetric. Only bit 0 of a
// module byte means dark, so the other bits are set throughout.
QrCode patternQr(int width)
{
    QrCode qr;
    qr.width = width;
    qr.modules.resize(width * width);
    // Worked case: (0,0) is dark because 0 % 5 == 0, and (1,0) is dark through r == c + 1, but its
    // mirror (0,1) is light since 3 % 5 != 0 and 0 != 2, so a transposed or flipped image would
    // not match.
    for (int r = 0; r < width; ++r) {
        for (int c = 0; c < width; ++c)
            qr.modules[r * width + c] = ((r * 7 + c * 3) % 5 == 0 || r == c + 1) ? char(0xc1) : char(0xc0);
    }
    return qr;
}

// KELVARIN_TEST_DATA comes from the build; kTemplateBase is handed to mergeDocument as the base of
// the English Receipt templates.
const QString kDataDir = QStringLiteral(KELVARIN_TEST_DATA "/slip");
const QString kTemplateBase = kDataDir + QStringLiteral("/share/Kelvarin/English/Receipt");

// The items cover a description that wraps, a stored line break written as a backslash and n, a
// word longer than its column, entity texts and characters outside Latin-1. snapInfo fills the
// tail's snapinfo through arg, so the default empty string leaves the attribute present but empty,
// which the engine test treats as no payment link.
QDomDocument receiptDocument(const QString& snapInfo = QString())
{
    // Written as the engine receives it: "&amp;apos;" arrives as the six characters "&apos;".
    const QString xml =
        QStringLiteral("<ondrema>"
                       "<head type=\"receipt\" company=\"Harbour Deli\" name=\"Bob\" code=\"ABCDEFGH\" till=\"abc\""
                       " note=\"O&amp;apos;Neil\" quote=\"&amp;quot;Al&amp;quot;\" number=\"1042\"/>"
                       "<item qty=\"2\" description=\"Toasted cheese and tomato roll\" amount=\"45.00\"/>"
                       "<item qty=\"1\" description=\"Coffee\\nlarge cup\" amount=\"18.50\"/>"
                       "<item qty=\"1\" description=\"Supercalifragilistic\" amount=\"5.00\"/>"
                       "<item qty=\"3\" description=\"Jo&amp;apos;s pie &amp;amp; peas\" amount=\"36.00\"/>"
                       "<item qty=\"1\" description=\"Cr\u00e8me br\u00fbl\u00e9e \u2615\" amount=\"22.00\"/>"
                       "<tail total=\"126.50\" tender=\"Card &amp;quot;Visa&amp;quot;\" snapinfo=\"%1\"/>"
                       "</ondrema>");
    QDomDocument doc;
    doc.setContent(xml.arg(snapInfo));
    return doc;
}

// The plain text the preview viewer shows of a preview's rich text.
QString shownText(const QString& richText)
{
    // QTextDocument parses the rich text as HTML, so the pre tags vanish and entities resolve,
    // leaving the characters a viewer would show.
    QTextDocument doc;
    doc.setHtml(richText);
    return doc.toPlainText();
}

// Compares `actual` with the golden file `name`, or rewrites the file when KELVARIN_UPDATE_GOLDEN is set.
bool matchesGolden(const QString& name, const QByteArray& actual)
{
    QFile file(kDataDir + QStringLiteral("/golden/") + name);
    // In update mode the file is rewritten and the comparison counts as passed; goldenSlips then
    // skips, so a run that only writes files is not reported as a pass.
    if (qEnvironmentVariableIsSet("KELVARIN_UPDATE_GOLDEN")) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(actual);
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("cannot read %s", qPrintable(file.fileName()));
        return false;
    }
    const QByteArray expected = file.readAll();
    if (expected == actual)
        return true;
    // Finds the first differing offset, which may equal the shorter length when one file is a
    // prefix of the other; the warning then shows up to 24 bytes from there on each side in hex.
    qsizetype i = 0;
    while (i < expected.size() && i < actual.size() && expected.at(i) == actual.at(i))
        ++i;
    qWarning("%s differs from byte %lld on: expected %s, got %s", qPrintable(name), qlonglong(i),
             expected.mid(i, 24).toHex(' ').constData(), actual.mid(i, 24).toHex(' ').constData());
    return false;
}

} // namespace

void TestSlip::init()
{
    // Every case writes its settings through this object; cleanup's clear() keeps values such as
    // InstallDir or SnapScan/Enabled from reaching the next case.
    settings = Settings::open();
}

void TestSlip::cleanup()
{
    // Cleared before deletion so the stored values are wiped, not merely the object released.
    settings->clear();
    delete settings;
    settings = nullptr;
}

// Fixed-column markers pair with the placeholders in the order they are processed; head values widen
// for "&apos;" only, tail values for every entity text.
void TestSlip::headAndTailLines_data()
{
    // With tail set, the lines are merged as a tail section, otherwise as a head section; the
    // sections differ only in which entity texts widen a column.
    QTest::addColumn<bool>("tail");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<Attributes>("values");
    QTest::addColumn<QString>("merged");

    const QStringList name{QStringLiteral("[-10]<!--$name-->|")};
    const QStringList code{QStringLiteral("[5]<!--$code-->|")};
    QTest::newRow("-10 pads 3 characters with 7 blanks")
        << false << name << Attributes{{QStringLiteral("name"), QStringLiteral("Bob")}}
        << QStringLiteral("Bob       |\n");
    QTest::newRow("5 cuts 8 characters to the first 5")
        << false << code << Attributes{{QStringLiteral("code"), QStringLiteral("ABCDEFGH")}}
        << QStringLiteral("ABCDE|\n");
    QTest::newRow("5 puts 2 blanks before 3 characters")
        << false << code << Attributes{{QStringLiteral("code"), QStringLiteral("abc")}} << QStringLiteral("  abc|\n");
    QTest::newRow("0 leaves the value alone")
        << false << QStringList{QStringLiteral("[0]<!--$code-->|")}
        << Attributes{{QStringLiteral("code"), QStringLiteral("ABCDEFGH")}} << QStringLiteral("ABCDEFGH|\n");
    // "O&apos;Neil" has 11 characters; one "&apos;" widens the column of 10 by 5 to 15, so 4
    // blanks follow it.
    QTest::newRow("head widens for &apos;: 15 characters that print as 10")
        << false << name << Attributes{{QStringLiteral("name"), QStringLiteral("O&apos;Neil")}}
        << QStringLiteral("O&apos;Neil    |\n");
    // Without widening, the 14-character value is cut to the column's first 10 characters,
    // splitting the second entity text.
    QTest::newRow("head does not widen for &quot;")
        << false << name << Attributes{{QStringLiteral("name"), QStringLiteral("&quot;Al&quot;")}}
        << QStringLiteral("&quot;Al&q|\n");
    // Two "&quot;" widen the column by 5 each, from 10 to 20, so the 14 characters get 6 blanks.
    QTest::newRow("tail widens for &quot;")
        << true << name << Attributes{{QStringLiteral("name"), QStringLiteral("&quot;Al&quot;")}}
        << QStringLiteral("&quot;Al&quot;      |\n");
    // The marker [4] sits before b yet sizes a: x is right-justified in 4, giving three blanks,
    // while b has no marker left and goes in unchanged.
    QTest::newRow("one marker before the second placeholder sizes the first")
        << false << QStringList{QStringLiteral("<!--$a--> [4]<!--$b-->|")}
        << Attributes{{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("b"), QStringLiteral("yy")}}
        << QStringLiteral("   x yy|\n");
    QTest::newRow("a marker after the placeholders still pairs with the first")
        << true << QStringList{QStringLiteral("<!--$a-->|<!--$b-->|[3]")}
        << Attributes{{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("b"), QStringLiteral("y")}}
        << QStringLiteral("  x|y|\n");
    // Both occurrences of q are replaced, the missing attribute none merges as empty, and "{5}" is
    // no fixed-column marker, so it stays in the head line as text.
    QTest::newRow("every occurrence, missing attribute empty, wrapping marker stays")
        << false << QStringList{QStringLiteral("{5}<!--$q-->x<!--$q-->[<!--$none-->]")}
        << Attributes{{QStringLiteral("q"), QStringLiteral("2")}} << QStringLiteral("{5}2x2[]\n");
    // The line starting with "#" yields nothing; the backslash-n in the template and the
    // backslash-N in the value each become a line feed.
    QTest::newRow("comment skipped, newline markers in template and value")
        << false << QStringList{QStringLiteral("# <!--$v-->"), QStringLiteral("a\\nb<!--$v-->")}
        << Attributes{{QStringLiteral("v"), QStringLiteral("c\\Nd")}} << QStringLiteral("a\nbc\nd\n");
    // An amount never loses digits: it takes the blanks before it (one stays), then widens the line.
    const Attributes wide{{QStringLiteral("t"), QStringLiteral("10713.04")}};
    // The 8-character amount is one wider than [7]; it takes one of the three blanks before it and
    // leaves two.
    QTest::newRow("amount wider than its column takes a spare blank before it")
        << true << QStringList{QStringLiteral("Tax   [7]<!--$t-->|")} << wide << QStringLiteral("Tax  10713.04|\n");
    // With one blank before the amount there is none to spare, so the line becomes one character
    // longer.
    QTest::newRow("amount wider than its column, one blank before it: the line grows")
        << true << QStringList{QStringLiteral("Tax [7]<!--$t-->|")} << wide << QStringLiteral("Tax 10713.04|\n");
    // At the start of the line no blank has to stay, so both are taken and the 8 characters fill
    // the room of 2 blanks and [6].
    QTest::newRow("amount at the line's start takes every blank before it")
        << false << QStringList{QStringLiteral("  [6]<!--$t-->|")} << wide << QStringLiteral("10713.04|\n");
    QTest::newRow("left-justified amount wider than its column stands whole")
        << false << QStringList{QStringLiteral("[-5]<!--$t-->|")}
        << Attributes{{QStringLiteral("t"), QStringLiteral("-1,234.50")}} << QStringLiteral("-1,234.50|\n");
    // The column of 8 lacks 4 for the 12-character amount; of the two blanks after "Total" one is
    // taken and one stays, so the line grows by 3.
    QTest::newRow("amount in a comma-decimal locale")
        << true << QStringList{QStringLiteral("Total  [8]<!--$t-->|")}
        << Attributes{{QStringLiteral("t"), QStringLiteral("1.071.304,00")}} << QStringLiteral("Total 1.071.304,00|\n");
}

void TestSlip::headAndTailLines()
{
    QFETCH(bool, tail);
    QFETCH(QStringList, lines);
    QFETCH(Attributes, values);
    QFETCH(QString, merged);
    // Merges one template line through the chosen section; each merged line ends with a line feed,
    // including the last.
    QCOMPARE(SlipRenderer::mergeLines(lines, values, tail ? Section::Tail : Section::Head), merged);
}

void TestSlip::itemLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Attributes>("values");
    QTest::addColumn<QString>("merged");

    // A wrapping column of 12 with a bar after it, so the padding of the first segment shows.
    const QString wrapped = QStringLiteral("{12}<!--$d-->|");
    // qty and " x " take 4 characters, so continuation lines are indented by 4. The first segment
    // breaks after "Toasted" at a word boundary and the amount keeps its place on that line; later
    // segments are padded to 12 except the last.
    QTest::newRow("wrap 12 and fixed 8: word boundary, amount after, continuation indented")
        << QStringLiteral("<!--$qty--> x {12}<!--$d--> [8]<!--$amount-->")
        << Attributes{{QStringLiteral("qty"), QStringLiteral("2")},
                      {QStringLiteral("d"), QStringLiteral("Toasted cheese and tomato roll")},
                      {QStringLiteral("amount"), QStringLiteral("45.00")}}
        << QStringLiteral("2 x Toasted         45.00\n"
                          "    cheese and  \n"
                          "    tomato roll\n");
    // The stored line break ends "Coffee", which is still padded to 12 before the bar; "large cup"
    // starts the next segment.
    QTest::newRow("a stored line break puts the next word on the next segment")
        << wrapped << Attributes{{QStringLiteral("d"), QStringLiteral("Coffee\\nlarge cup")}}
        << QStringLiteral("Coffee      |\nlarge cup\n");
    // A word longer than the column is cut after 12 characters and the rest continues on the next
    // line.
    QTest::newRow("a single long word is cut at the column")
        << wrapped << Attributes{{QStringLiteral("d"), QStringLiteral("Supercalifragilistic")}}
        << QStringLiteral("Supercalifra|\ngilistic\n");
    QTest::newRow("wrap 0 leaves the value whole")
        << QStringLiteral("{0}<!--$d-->|")
        << Attributes{{QStringLiteral("d"), QStringLiteral("A long description that stays whole")}}
        << QStringLiteral("A long description that stays whole|\n");
    // A negative wrap left-justifies and pads the single segment, like a negative fixed column; a
    // positive wrap does not pad it.
    QTest::newRow("negative wrap pads a short value")
        << QStringLiteral("{-8}<!--$d-->|") << Attributes{{QStringLiteral("d"), QStringLiteral("Tea")}}
        << QStringLiteral("Tea     |\n");
    QTest::newRow("positive wrap does not pad a short value")
        << QStringLiteral("{8}<!--$d-->|") << Attributes{{QStringLiteral("d"), QStringLiteral("Tea")}}
        << QStringLiteral("Tea|\n");
    // One "&apos;" widens the column of 8 by 5 to 13, exactly the value's length, so it stays on
    // one line.
    QTest::newRow("wrap widened by entity texts")
        << QStringLiteral("{-8}<!--$d-->|") << Attributes{{QStringLiteral("d"), QStringLiteral("Jo&apos;s pie")}}
        << QStringLiteral("Jo&apos;s pie|\n");
    // "&amp;" widens [-8] by 4 to 12; the 7-character value gets 5 blanks.
    QTest::newRow("fixed column widened by entity texts")
        << QStringLiteral("[-8]<!--$d-->|") << Attributes{{QStringLiteral("d"), QStringLiteral("A&amp;B")}}
        << QStringLiteral("A&amp;B     |\n");
    // a is cut to its first 4 characters and the rest is dropped, while b, the last wrapped
    // column, continues under its own column's start at an indent of 5.
    QTest::newRow("only the last wrapped column continues")
        << QStringLiteral("{4}<!--$a-->|{-5}<!--$b-->|")
        << Attributes{{QStringLiteral("a"), QStringLiteral("abcdefgh")},
                      {QStringLiteral("b"), QStringLiteral("one two")}}
        << QStringLiteral("abcd|one  |\n     two\n");
    // "[x]" is no marker, and the placeholder after it is left unmerged as written.
    QTest::newRow("a placeholder after a bracket that is no marker stays as text")
        << QStringLiteral("[x]<!--$a-->|") << Attributes{{QStringLiteral("a"), QStringLiteral("1")}}
        << QStringLiteral("[x]<!--$a-->|\n");
    // The first line break ends "ab" padded to 6; the second stays as a line feed inside the
    // continuation text.
    QTest::newRow("two line breaks in a row: the second stays in the text")
        << QStringLiteral("{-6}<!--$d-->|") << Attributes{{QStringLiteral("d"), QStringLiteral("ab\\n\\ncd ef")}}
        << QStringLiteral("ab    |\n\ncd ef\n");
    // "abc" fills three columns, and the line break falls where the fourth column would be, so "d"
    // from after it fills the segment and the break does not start another.
    QTest::newRow("a line break in the last column of a segment")
        << QStringLiteral("{4}<!--$d-->|") << Attributes{{QStringLiteral("d"), QStringLiteral("abc\\ndefgh ij")}}
        << QStringLiteral("abcd|\nefgh\n ij\n");
    // The blank after the full first segment is kept at the head of the second, which then cuts
    // "fghij" after "fghi"; "j" is padded to 5 before "klmno".
    QTest::newRow("a blank right after the boundary")
        << QStringLiteral("{5}<!--$d-->|") << Attributes{{QStringLiteral("d"), QStringLiteral("abcde fghij klmno")}}
        << QStringLiteral("abcde|\n fghi\nj    \nklmno\n");
    // The 8-character amount takes one of the two blanks before it; the line keeps the width the
    // template gives it.
    QTest::newRow("an amount wider than its column keeps its digits and the line its width")
        << QStringLiteral("{-10}<!--$d-->  [6]<!--$amount-->|")
        << Attributes{{QStringLiteral("d"), QStringLiteral("Tea")},
                      {QStringLiteral("amount"), QStringLiteral("1,250.00")}}
        << QStringLiteral("Tea       1,250.00|\n");
    // A comment line merges to an empty string, without a line feed.
    QTest::newRow("comment line") << QStringLiteral("#{12}<!--$d-->")
                                  << Attributes{{QStringLiteral("d"), QStringLiteral("x")}} << QString();
}

void TestSlip::itemLines()
{
    QFETCH(QString, line);
    QFETCH(Attributes, values);
    QFETCH(QString, merged);
    QCOMPARE(SlipRenderer::mergeItem({line}, values), merged);
}

// Placeholders past the 49th have no token and stay as they are written.
void TestSlip::itemTokenTableHoldsFortyNine()
{
    // Sixty distinct placeholders each have a value, yet the expected text replaces only p0 to p48
    // and leaves p49 onward as written.
    QString line;
    Attributes values;
    QString expected;
    for (int i = 0; i < 60; ++i) {
        const QString ph = QStringLiteral("<!--$p%1-->").arg(i);
        line += ph + QLatin1Char(' ');
        values.insert(QStringLiteral("p%1").arg(i), QStringLiteral("v"));
        expected += (i < 49 ? QStringLiteral("v") : ph) + QLatin1Char(' ');
    }
    QCOMPARE(SlipRenderer::mergeItem({line}, values), expected + QLatin1Char('\n'));
}

// A long wrapped value grows the slip by at most a few times the line and the value (as the page
// renderer's merge), whatever its stored line breaks, the column's width or the indent ask for: every
// stored line break pads its segment to the column, and every continuation line repeats the indent.
// What is printed is the beginning of the value, laid out as always.
void TestSlip::longWrappedValueIsBounded_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("first");        // the template's line
    QTest::addColumn<QString>("continuation"); // every line after it
    QTest::addColumn<int>("minLines");
    // 48 KB of 5,334 entity texts, each with a stored line break: the column of 40 is widened to
    // 240 for the entities, and each segment is padded to it.
    QTest::newRow("entity texts with line breaks") << "{-40}<!--$d-->|" << QStringLiteral("&apos;x\\n").repeated(5334)
                                                   << QStringLiteral("&apos;x").leftJustified(240) + QLatin1Char('|')
                                                   << QStringLiteral("&apos;x").leftJustified(240) << 1000;
    // Each stored line break fills a segment of 2,000 blanks.
    QTest::newRow("line breaks in a wide column")
        << "{-2000}<!--$d-->" << QStringLiteral("\\n").repeated(3000) << QString(2000, QLatin1Char(' '))
        << QString(2000, QLatin1Char(' ')) << 10;
    QTest::newRow("a narrow column far to the right")
        << QString(200, QLatin1Char(' ')) + QStringLiteral("{-1}<!--$d-->") << QString(20000, QLatin1Char('x'))
        << QString(200, QLatin1Char(' ')) + QLatin1Char('x') << QString(200, QLatin1Char(' ')) + QLatin1Char('x')
        << 500;
}

void TestSlip::longWrappedValueIsBounded()
{
    QFETCH(QString, line);
    QFETCH(QString, value);
    QFETCH(QString, first);
    QFETCH(QString, continuation);
    QFETCH(int, minLines);
    const QString merged = SlipRenderer::mergeItem({line}, {{QStringLiteral("d"), value}});
    // The bound grows with the input only: for the first row the line has 15 characters and the
    // value 9 times 5334, so 8 times 48021 plus 4096 gives 388264 characters past the first line.
    const qsizetype allowance = 8 * (line.size() + value.size()) + 4096;
    // For the second row the bound is 2001 plus 8 times 6016 plus 4096, 54225 characters, about 27
    // lines of 2001, far fewer than the 3000 stored line breaks would fill.
    QVERIFY2(merged.size() <= first.size() + 1 + allowance, qPrintable(QString::number(merged.size())));
    const QStringList lines = merged.split(QLatin1Char('\n'));
    // The merge ends with a line feed, so splitting leaves one empty string after the last line.
    QCOMPARE(lines.last(), QString()); // every line ends with its line feed
    QVERIFY2(lines.size() - 1 >= minLines, qPrintable(QString::number(lines.size())));
    QCOMPARE(lines.first(), first);
    // Stops before that final empty string; every line between the first and it must equal the
    // continuation.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i)
        QCOMPARE(lines.at(i), continuation);
}

// Values print as their own characters wherever a template puts them: raw byte markers, tags,
// placeholders and column markers in a value are no markup, and its entity texts print as their
// characters in the column's width. The second column of each line shows that a marker in the value
// does not take the template's place.
enum class Place { Head, Tail, ItemFixed, ItemWrapped };

// Each value is tried in the head, the tail, an item's fixed column and an item's wrapped column,
// at both widths, always as the first column of the line.
void TestSlip::valueTextPrintsAsItself_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<bool>("slip40");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("printed");

    QList<std::pair<QByteArray, std::pair<QString, QByteArray>>> values{
        {"drawer kick as raw bytes", {QStringLiteral("&27&&112&&48&&55&&121&"), "&27&&112&&48&&55&&121&"}},
        {"line feed and NUL as raw bytes", {QStringLiteral("a&10&b&0&"), "a&10&b&0&"}},
        {"raw byte that completes another", {QStringLiteral("&&50&&"), "&&50&&"}},
        {"tag as entity texts", {QStringLiteral("&lt;CUT&gt;"), "<CUT>"}},
        {"markup as entity texts", {QStringLiteral("&lt;b&gt;x&lt;/b&gt;"), "<b>x</b>"}},
        {"raw bytes as entity texts", {QStringLiteral("&amp;27&amp;"), "&27&"}},
        {"entity texts of entity texts", {QStringLiteral("&amp;lt;CUT&amp;gt;"), "&lt;CUT&gt;"}},
        {"its own placeholder", {QStringLiteral("<!--$v-->"), "<!--$v-->"}},
        {"another value's placeholder", {QStringLiteral("<!--$n-->"), "<!--$n-->"}},
        {"a placeholder whose value leads back", {QStringLiteral("<!--$back-->"), "<!--$back-->"}},
        {"placeholder as entity texts", {QStringLiteral("&lt;!--$n--&gt;"), "<!--$n-->"}},
        {"column markers", {QStringLiteral("[2]{2}"), "[2]{2}"}},
        {"entity texts", {QStringLiteral("O&apos;Neil &amp; Sons"), "O'Neil & Sons"}},
        {"entity texts next to each other", {QStringLiteral("&quot;A&quot;&gt;&lt;3"), "\"A\"><3"}},
        {"ampersands that begin no entity text", {QStringLiteral("Fish & chips, AT&T"), "Fish & chips, AT&T"}},
        {"entity texts the printer does not know", {QStringLiteral("&copy; 2024 &#33;"), "&copy; 2024 &#33;"}},
        {"an entity text cut at the value's end", {QStringLiteral("&quot;Al&q"), "\"Al&q"}},
        {"&lt cut at the value's end", {QStringLiteral("x&lt"), "x&lt"}},
    };
    // Every tag the printer knows, in upper and lower case, must come out as its own characters
    // when it arrives in a value.
    for (const char* tag : {"<B>", "</B>", "<D>", "</D>", "<EM>", "</EM>", "<LOGO>", "<CUT>", "<ICUT>", "<SNAPSCAN>"}) {
        const QByteArray both = QByteArray(tag) + ' ' + QByteArray(tag).toLower();
        values.append({"tag " + both, {QString::fromLatin1(both), both}});
    }

    const std::pair<Place, const char*> places[] = {{Place::Head, "head"},
                                                    {Place::Tail, "tail"},
                                                    {Place::ItemFixed, "item, fixed column"},
                                                    {Place::ItemWrapped, "item, wrapped column"}};
    // Rows are the product of values, four places and two widths, named so a failing row shows all
    // three.
    for (const auto& v : std::as_const(values)) {
        for (const auto& place : places) {
            for (const bool slip40 : {false, true}) {
                QTest::addRow("%s, %s, %d columns", v.first.constData(), place.second, slip40 ? 40 : 80)
                    << int(place.first) << slip40 << v.second.first << v.second.second;
            }
        }
    }
}

void TestSlip::valueTextPrintsAsItself()
{
    QFETCH(int, place);
    QFETCH(bool, slip40);
    QFETCH(QString, value);
    QFETCH(QByteArray, printed);

    // "back" holds v's placeholder, so a merge that rescanned merged text would replace it; n is a
    // plain amount for the second column.
    const Attributes values{{QStringLiteral("v"), value},
                            {QStringLiteral("n"), QStringLiteral("45.00")},
                            {QStringLiteral("back"), QStringLiteral("<!--$v-->")}};
    // The second column [6] right-justifies "45.00" with one blank, which gives the " 45.00|"
    // rest.
    const QString fixedThenFixed = QStringLiteral("[-24]<!--$v-->|[6]<!--$n-->|");
    QString merged;
    QByteArray rest = " 45.00|";
    switch (Place(place)) {
    case Place::Head:
        merged = SlipRenderer::mergeLines({fixedThenFixed}, values, Section::Head);
        break;
    case Place::Tail:
        merged = SlipRenderer::mergeLines({fixedThenFixed}, values, Section::Tail);
        break;
    case Place::ItemFixed:
        // Here the second column is "{6}", a positive wrap that does not pad, so the rest loses
        // its blank.
        merged = SlipRenderer::mergeItem({QStringLiteral("[-24]<!--$v-->|{6}<!--$n-->|")}, values);
        rest = "45.00|";
        break;
    case Place::ItemWrapped:
        merged = SlipRenderer::mergeItem({QStringLiteral("{-24}<!--$v-->|[6]<!--$n-->|")}, values);
        break;
    }

    // Item and tail columns widen by every counted entity text, so they print 24 wide; head columns
    // widen for "&apos;" only.
    const int excess = DocPrint::escapedCodeSize(value);
    const int widening = Place(place) == Place::Head ? 5 * int(value.count(QLatin1String("&apos;"))) : excess;
    const QByteArray line = printed.leftJustified(24 + widening - excess) + '|' + rest;

    const SlipRenderer::Codes codes = SlipRenderer::Codes::read(slip40);
    const QrCode qr = patternQr(21);
    // SnapScan is on and a QR code is given, so a "<SNAPSCAN>" inside a value must still print as
    // text and pull in no image.
    const SlipRenderer::Printed result = SlipRenderer::toPrinter(merged, codes, true, &qr);
    QCOMPARE(result.bytes.toHex(' '), (codes.init + line + "\r\n" + codes.eop).toHex(' '));
    // The text carries one character per byte, the same bytes read as Latin-1.
    QCOMPARE(result.text, QString::fromLatin1(result.bytes));
    QCOMPARE(shownText(SlipRenderer::preview(merged, true)), QString::fromLatin1(line));
}

// Where a value meets the template's text, the template's markup still works and the value's
// characters still do not complete any.
void TestSlip::valueNextToTemplateText_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QByteArray>("bytes");

    // The value's "&lt" and the template's ";" form no entity text, and the value's "CUT>" after
    // them no tag, while the template's own "<CUT>" still becomes the 40-column cut code and its
    // blank.
    QTest::newRow("&lt at a value's end, ; from the template")
        << QStringLiteral("<!--$a-->;<!--$b-->|<CUT>") << QStringLiteral("&lt") << QStringLiteral("CUT>")
        << QByteArray("&lt;CUT>|") + bytesOf({29, 86, 66, 6, ' ', 13, 10});
    // The value's "x&" and the template's "27&" do not join into a raw byte; all of it prints as
    // text.
    QTest::newRow("& at a value's end, the rest of a raw byte from the template")
        << QStringLiteral("<!--$a-->27&|") << QStringLiteral("x&") << QString() << QByteArray("x&27&|\r\n");
    // The template's bold tags become their codes around the value's literal "<B>", and the
    // template's "&7&" becomes the byte 7.
    QTest::newRow("template codes around a value's tag")
        << QStringLiteral("<B><!--$a--></B>&7&") << QStringLiteral("<B>") << QString()
        << bytesOf({27, 71, 33, '<', 'B', '>', 27, 71, 32, ' ', 7, 13, 10});
    // Entity texts in a value give the same bytes as the entity table row of printerBytes gives
    // from the template.
    QTest::newRow("the entity table in a value")
        << QStringLiteral("<!--$a-->")
        << QStringLiteral("&lsquo;&rsquo;&sbquo;&ldquo;&rdquo;&bdquo;&quot;&frasl;&lt;&gt;&apos;&amp;") << QString()
        << bytesOf({226, 128, 152, '`', 226, 128, 154, 226, 128,  156, 226, 128,
                    157, 226, 128, 158, '"', '/', '<', '>', '\'', '&', 13,  10});
    // One private-use character from the template and three from the value each print as a single
    // "?".
    QTest::newRow("private-use characters in a value and in the template")
        << QStringLiteral("\ue002<!--$a-->") << QStringLiteral("\ue000\ue001\ue003") << QString()
        << QByteArray("????\r\n");
}

void TestSlip::valueNextToTemplateText()
{
    QFETCH(QString, line);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QByteArray, bytes);
    // Merged as a tail, so every counted entity text widens its column; the printer gets the
    // 40-column codes without SnapScan or QR code.
    const QString merged =
        SlipRenderer::mergeLines({line}, Attributes{{QStringLiteral("a"), a}, {QStringLiteral("b"), b}}, Section::Tail);
    QCOMPARE(SlipRenderer::toPrinter(merged, SlipRenderer::Codes::read(true), false, nullptr).bytes.toHex(' '),
             bytes.toHex(' '));
}

void TestSlip::escapedCodeSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    // The size counts how many characters wider an entity text is than what it prints; a lone
    // ampersand counts nothing.
    QTest::newRow("plain") << QStringLiteral("Fish & chips") << 0;
    QTest::newRow("&amp;") << QStringLiteral("&amp;") << 4;
    QTest::newRow("&apos; and &quot;") << QStringLiteral("&apos;&quot;") << 10;
    QTest::newRow("&lt; and &gt;") << QStringLiteral("a&lt;b&gt;c") << 6;
    // Each occurrence counts: 4 + 4 + 5 + 3 = 16.
    QTest::newRow("each counted") << QStringLiteral("&amp;&amp;&apos;&lt;") << 16;
    // Only the exact lower-case spellings count.
    QTest::newRow("case-sensitive") << QStringLiteral("&AMP;&Quot;") << 0;
    QTest::newRow("other entities do not count") << QStringLiteral("&lsquo;&frasl;") << 0;
}

void TestSlip::escapedCodeSize()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QCOMPARE(DocPrint::escapedCodeSize(text), size);
}

void TestSlip::parseCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("list") << QStringLiteral("27,112,48,55,121") << bytesOf({27, 112, 48, 55, 121});
    QTest::newRow("empty") << QString() << QByteArray();
    // Parsing stops at the first empty field, so 69 after it is lost.
    QTest::newRow("an empty field ends the code") << QStringLiteral("27,,69") << bytesOf({27});
    QTest::newRow("not a number gives 0") << QStringLiteral("27,x,69") << bytesOf({27, 0, 69});
    // Only the low eight bits are kept: 283 is 256 + 27, and -1 becomes 255.
    QTest::newRow("low 8 bits") << QStringLiteral("283,-1") << bytesOf({27, 255});
    // "0," to "39," give forty values, of which only 0 to 30 are kept.
    QString many;
    for (int i = 0; i < 40; ++i)
        many += QString::number(i) + QLatin1Char(',');
    QByteArray first31;
    for (int i = 0; i < 31; ++i)
        first31.append(char(i));
    QTest::newRow("at most 31 values") << many << first31;
}

void TestSlip::parseCode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(SlipRenderer::parseCode(text), bytes);
}

// The merged text as the printer gets it with the default codes of each width.
void TestSlip::printerBytes_data()
{
    QTest::addColumn<bool>("slip40");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // Each line feed becomes CR LF, and the 80-column slip is framed by INIT and EOP.
    QTest::newRow("80: INIT in front, EOP at the end, line feeds as CR LF")
        << false << QStringLiteral("a\nb\n") << on80("a\r\nb\r\n");
    QTest::newRow("40: no INIT, no EOP") << true << QStringLiteral("a\n") << QByteArray("a\r\n");
    // A code shorter than its tag is padded with blanks to the tag's length: "<B>" turns into two
    // bytes and a blank, "</B>" into two bytes and two blanks, so columns after it stay in place.
    QTest::newRow("80 <B> and <b>: the code and one blank")
        << false << QStringLiteral("<B>x<b>y</B>")
        << on80(bytesOf({27, 69, ' ', 'x', 27, 69, ' ', 'y', 27, 70, ' ', ' '}));
    // Only all-upper or all-lower case tags are codes; mixed case prints as typed.
    QTest::newRow("mixed case stays text") << true << QStringLiteral("<Em>x</bB>") << QByteArray("<Em>x</bB>");
    // With no logo code at 80 columns the six-character tag leaves six blanks.
    QTest::newRow("80 <LOGO>: six blanks") << false << QStringLiteral("<LOGO>x") << on80("      x");
    QTest::newRow("40 <logo>: the code and two blanks")
        << true << QStringLiteral("<logo>x") << bytesOf({28, 112, 1, 48, ' ', ' ', 'x'});
    QTest::newRow("40 <CUT> and <icut>") << true << QStringLiteral("<CUT>x<icut>")
                                         << bytesOf({29, 86, 66, 6, ' ', 'x', 29, 86, 66, 6, ' ', ' '});
    QTest::newRow("80 <CUT>: five blanks") << false << QStringLiteral("<CUT>x") << on80("     x");
    // The four-byte double-size code takes the place of the three-character tag; nothing after it is lost.
    QTest::newRow("80 <D>: longer code, nothing eaten")
        << false << QStringLiteral("<D>Total</D>")
        << on80(bytesOf({27, 119, 1, 14}) + "Total" + bytesOf({27, 119, 48, 20}));
    QTest::newRow("40 <d>: longer code, nothing eaten")
        << true << QStringLiteral("<d>T\n</d>") << bytesOf({27, 104, 1, 14, 'T', 13, 10, 27, 104, 48, 20});
    QTest::newRow("80 <EM> </EM>") << false << QStringLiteral("<EM>e</EM>")
                                   << on80(bytesOf({27, 52, ' ', ' ', 'e', 27, 53, ' ', ' ', ' '}));
    // 283 is 256 + 27; 10 to the 20th is a multiple of 256, so 10 to the 20th minus 1 leaves 255;
    // "&x&" holds no number and prints as text.
    QTest::newRow("raw bytes 27 and 283 are ESC, 0 is NUL, long numbers modulo 256")
        << true << QStringLiteral("&27&&283&&0&&99999999999999999999&&x&") << bytesOf({27, 27, 0, 255, '&', 'x', '&'});
    // The middle "&50&" becomes byte 50, the digit "2", which with the outer ampersands forms
    // "&2&" and yields the single byte 2.
    QTest::newRow("a raw byte that completes another marker") << true << QStringLiteral("&&50&&") << bytesOf({2});
    QTest::newRow("entity table") << true
                                  << QStringLiteral(
                                         "&lsquo;&rsquo;&sbquo;&ldquo;&rdquo;&bdquo;&quot;&frasl;&lt;&gt;&apos;&amp;")
                                  << bytesOf({226, 128, 152, '`', 226, 128, 154, 226, 128, 156,  226,
                                              128, 157, 226, 128, 158, '"', '/', '<', '>', '\'', '&'});
    // "&amp;" is decoded after the others, so the "&lt;" it leaves is not decoded again.
    QTest::newRow("&amp; last: &amp;lt; prints as &lt;") << true << QStringLiteral("&amp;lt;") << QByteArray("&lt;");
    // U+00E9 is Latin-1 and stays one byte; the euro sign and the emoji, one code point in two
    // UTF-16 units, each print as one "?".
    QTest::newRow("Latin-1 kept, anything else as ?")
        << true << QStringLiteral("\u00e9\u20ac\U0001F600!") << bytesOf({0xe9, '?', '?', '!'});
}

void TestSlip::printerBytes()
{
    QFETCH(bool, slip40);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const SlipRenderer::Printed printed =
        SlipRenderer::toPrinter(text, SlipRenderer::Codes::read(slip40), false, nullptr);
    QCOMPARE(printed.bytes.toHex(' '), bytes.toHex(' '));
    QCOMPARE(printed.text, QString::fromLatin1(bytes));
}

void TestSlip::qrImageLengths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("nL");
    QTest::addColumn<int>("nH");
    // In each row nL + 256 times nH equals 8 times the width: 168 for 21, 200 for 25, and 8 + 256
    // = 264 for 33.
    QTest::newRow("21") << 21 << 4228 << 13 << 168 << 0;
    QTest::newRow("25") << 25 << 5608 << 12 << 200 << 0;
    QTest::newRow("33") << 33 << 9736 << 9 << 8 << 1;
}

void TestSlip::qrImageLengths()
{
    QFETCH(int, width);
    QFETCH(int, length);
    QFETCH(int, margin);
    QFETCH(int, nL);
    QFETCH(int, nH);
    const QByteArray image = SlipRenderer::qrImage(patternQr(width));
    QCOMPARE(image.size(), length);
    // qrImageSize must agree with the image built, so room for the image can be reserved from the
    // width alone.
    QCOMPARE(SlipRenderer::qrImageSize(width), length);
    QCOMPARE(image.left(2 + margin + 5), QByteArray("\n\n") + QByteArray(margin, ' ') + bytesOf({27, 42, 33, nL, nH}));
}

// Reads the w = 25 image back band by band: every module lands on its 8 x 8 dots, the rows past the
// code are light, and the frame around the bands is as the printer expects.
void TestSlip::qrImageCarriesEveryModule()
{
    const int w = 25;
    const QrCode qr = patternQr(w);
    const QByteArray image = SlipRenderer::qrImage(qr);
    QCOMPARE(image.left(19), QByteArray("\n\n") + QByteArray(12, ' ') + bytesOf({27, 42, 33, 200, 0}));
    // Skips the two leading line feeds; each band then starts with 12 blanks and the 5-byte
    // header.
    int at = 2;
    for (int band = 0; band < 9; ++band) {
        QCOMPARE(image.mid(at, 17), QByteArray(12, ' ') + bytesOf({27, 42, 33, 200, 0}));
        at += 17;
        // Each module becomes 8 dot columns of 3 bytes, one byte per module row in the band, 255
        // for dark and 0 for light; rows 25 and 26 of the ninth band lie past the code and stay
        // light.
        for (int x = 0; x < w; ++x) {
            QByteArray column;
            for (int j = 0; j < 3; ++j) {
                const int row = 3 * band + j;
                column.append(row < w && qr.dark(row, x) ? char(255) : char(0));
            }
            QCOMPARE(image.mid(at, 24), column.repeated(8));
            at += 24;
        }
        // Each band ends with these 3 bytes.
        QCOMPARE(image.mid(at, 3), bytesOf({27, 74, 3}));
        at += 3;
    }
    // Worked size: 2 + 9 times (17 + 25 times 24 + 3) + 26 = 5608 bytes, the 26 being this
    // trailing caption line.
    QCOMPARE(image.mid(at), QByteArray("\n                SnapScan\n"));
}

// The image lies exactly in the room of the tag, behind the 15 INIT bytes, a double-size code and a cut
// code both longer than their tags; the image's own line feeds stay single.
void TestSlip::qrImageFillsItsRoomBehindLongerCodes()
{
    SlipRenderer::Codes codes = SlipRenderer::Codes::read(false);
    // A cut code of 6 bytes, longer than its tag, checks that the image's place is found in bytes,
    // not tag characters.
    codes.cut = bytesOf({29, 86, 66, 6, 1, 2});
    const QrCode qr = patternQr(25);
    const SlipRenderer::Printed printed =
        SlipRenderer::toPrinter(QStringLiteral("<D>Pay</D><CUT>\n<SNAPSCAN>\nbye\n"), codes, true, &qr);
    const QByteArray head = kInit80 + bytesOf({27, 119, 1, 14}) + "Pay" + bytesOf({27, 119, 48, 20}) +
                            bytesOf({29, 86, 66, 6, 1, 2}) + "\r\n";
    const QByteArray image = SlipRenderer::qrImage(qr);
    QCOMPARE(image.size(), 5608);
    // The line feed after "<SNAPSCAN>" becomes one CR LF after the image, not doubled by the
    // image's own line feeds.
    QCOMPARE(printed.bytes.toHex(' '), (head + image + "\r\nbye\r\n" + kEop80).toHex(' '));
    // The text keeps blanks where the image goes, one character per byte.
    QCOMPARE(printed.text.size(), printed.bytes.size());
    QCOMPARE(printed.text.mid(head.size(), image.size()), QString(image.size(), QLatin1Char(' ')));
}

void TestSlip::onlyTheLastSnapScanGetsTheImage()
{
    const QrCode qr = patternQr(21);
    const QByteArray image = SlipRenderer::qrImage(qr);
    const SlipRenderer::Printed printed =
        SlipRenderer::toPrinter(QStringLiteral("<SNAPSCAN>|<snapscan>"), SlipRenderer::Codes::read(true), true, &qr);
    // Both spellings are the tag; the first is replaced by as many blanks as the image has bytes,
    // and only the last one gets the image. The 40-column codes add no INIT or EOP.
    QCOMPARE(printed.bytes.toHex(' '), (QByteArray(image.size(), ' ') + "|" + image).toHex(' '));
}

void TestSlip::snapScanTag_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("bitImage");
    QTest::addColumn<bool>("withQr");
    QTest::addColumn<QByteArray>("bytes");
    // The image prints only while the codes' BitImage is this default.
    const QString bitImage = SlipRenderer::bitImageDefault();
    QTest::newRow("disabled: removed") << false << bitImage << true << QByteArray("ab");
    QTest::newRow("no QR code for the document: removed") << true << bitImage << false << QByteArray("ab");
    // With another BitImage the tag is kept as text, but only when SnapScan is on; when off it is
    // removed either way.
    QTest::newRow("another BitImage: printed as text")
        << true << QStringLiteral("27,42") << true << QByteArray("a<SNAPSCAN>b");
    QTest::newRow("another BitImage, disabled: removed")
        << false << QStringLiteral("27,42") << true << QByteArray("ab");
}

void TestSlip::snapScanTag()
{
    QFETCH(bool, enabled);
    QFETCH(QString, bitImage);
    QFETCH(bool, withQr);
    QFETCH(QByteArray, bytes);
    SlipRenderer::Codes codes = SlipRenderer::Codes::read(true);
    codes.bitImage = bitImage;
    const QrCode qr = patternQr(21);
    QCOMPARE(SlipRenderer::toPrinter(QStringLiteral("a<snapscan>b"), codes, enabled, withQr ? &qr : nullptr).bytes,
             bytes);
}

void TestSlip::preview_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("showQr");
    QTest::addColumn<QString>("shown");
    QTest::newRow("pre block") << QStringLiteral("a <b>b</b>\n") << false << QStringLiteral("<pre>a <b>b</b>\n</pre>");
    // Every raw byte marker is dropped from the preview, including "&283&", which prints as byte
    // 27.
    QTest::newRow("raw byte markers dropped")
        << QStringLiteral("&27&&97&&1&X&283&\n") << false << QStringLiteral("<pre>X\n</pre>");
    // The lower-case tag becomes a larger font; the upper-case one is kept as written, and the pre
    // block shows it as text.
    QTest::newRow("<d> as a larger font, <D> stays")
        << QStringLiteral("<d>Big</d><D>x</D>") << false
        << QStringLiteral("<pre><font size=\"+3\">Big</font><D>x</D></pre>");
    // The first tag becomes the picture with its caption; the second is kept as written.
    QTest::newRow("QR picture") << QStringLiteral("<SNAPSCAN><snapscan>") << true
                                << QStringLiteral(
                                       "<pre><center><img src=SnapScanQR><br>SnapScan</center><snapscan></pre>");
    QTest::newRow("no QR picture") << QStringLiteral("<SNAPSCAN>x") << false << QStringLiteral("<pre>x</pre>");
}

void TestSlip::preview()
{
    QFETCH(QString, text);
    QFETCH(bool, showQr);
    QFETCH(QString, shown);
    QCOMPARE(SlipRenderer::preview(text, showQr), shown);
}

// Split at the first line feed at or past each 49152 characters; the line feed opens the next block.
void TestSlip::previewSplitsLongSlips()
{
    // Each line is 100 characters with its line feed; after "<pre>" line k's feed stands at 104 +
    // 100 k.
    QString line(99, QLatin1Char('x'));
    line += QLatin1Char('\n');
    const QString slip = line.repeated(1200);
    const QString whole = QStringLiteral("<pre>") + slip + QStringLiteral("</pre>");
    // Line k's feed stands at 104 + 100 k; the first at or past 49152 is line 491's, then line 983's.
    const QString split = whole.left(49204) + QStringLiteral("</pre><pre>") + whole.mid(49204, 98404 - 49204) +
                          QStringLiteral("</pre><pre>") + whole.mid(98404);
    QCOMPARE(SlipRenderer::preview(slip, false), split);

    // 49152 characters with the tags stay one block.
    const QString fits(49152 - 11, QLatin1Char('y'));
    QCOMPARE(SlipRenderer::preview(fits, false), QStringLiteral("<pre>") + fits + QStringLiteral("</pre>"));
}

// A whole receipt through the templates at both widths: the head, five items and the tail with every
// column rule, tag, raw byte and entity text above, against the reviewed bytes and preview.
void TestSlip::goldenSlips_data()
{
    QTest::addColumn<bool>("slip40");
    QTest::addColumn<QString>("golden");
    QTest::newRow("80 columns, QR code") << false << QStringLiteral("receipt80");
    QTest::newRow("40 columns, SnapScan off") << true << QStringLiteral("receipt40");
}

void TestSlip::goldenSlips()
{
    QFETCH(bool, slip40);
    QFETCH(QString, golden);
    const QDomDocument doc = receiptDocument();
    bool headFound = false;
    const QString merged = SlipRenderer::mergeDocument(kTemplateBase, slip40, doc.documentElement(), &headFound);
    QVERIFY(headFound);
    const QrCode qr = patternQr(21);
    // Only the 80-column receipt prints the QR image; the 40-column one runs with SnapScan off and
    // no code.
    const bool snapScan = !slip40;
    const SlipRenderer::Printed printed =
        SlipRenderer::toPrinter(merged, SlipRenderer::Codes::read(slip40), snapScan, snapScan ? &qr : nullptr);
    QVERIFY(matchesGolden(golden + QStringLiteral(".bin"), printed.bytes));
    // The preview is compared as UTF-8 bytes, so characters outside Latin-1 are checked in full.
    QVERIFY(matchesGolden(golden + QStringLiteral(".html"), SlipRenderer::preview(merged, snapScan).toUtf8()));
    if (qEnvironmentVariableIsSet("KELVARIN_UPDATE_GOLDEN"))
        QSKIP("golden files written");
}

// The shop's own 40-column invoice with amounts wider than their columns, written as the number
// locale writes them (its minus and plus signs, group and decimal marks, non-breaking blanks): every
// digit prints, and a line with blanks to spare keeps its width.
void TestSlip::amountsKeepTheirDigitsOn40Columns_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("Swedish: minus sign, non-breaking group blank") << QStringLiteral("sv_SE");
    QTest::newRow("Norwegian: minus sign, non-breaking group blank") << QStringLiteral("nb_NO");
    QTest::newRow("Finnish: minus sign, non-breaking group blank") << QStringLiteral("fi_FI");
    QTest::newRow("Swiss German: typographic apostrophe as group mark") << QStringLiteral("de_CH");
    QTest::newRow("US English") << QStringLiteral("en_US");
    QTest::newRow("German") << QStringLiteral("de_DE");
}

void TestSlip::amountsKeepTheirDigitsOn40Columns()
{
    QFETCH(QString, locale);
    // The program makes its number locale the default one (Utility::setLocale).
    const QLocale before;
    const QLocale numbers(locale);
    QLocale::setDefault(numbers);
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    // Two decimals in the row's locale, so signs, group marks and decimal marks are written as
    // that locale writes them.
    const auto money = [&numbers](double value) { return numbers.toString(value, 'f', 2); };
    const QString tax1 = money(1071.30);
    const QString tax2 = money(-1071.30);
    const QString subtotal = money(123456789.01);
    const QString total = money(-1071304.00);

    const Attributes item = {{QStringLiteral("iquantity"), QStringLiteral("1")},
                             {QStringLiteral("description"), QStringLiteral("Wedding buffet")},
                             {QStringLiteral("uom"), QStringLiteral("each")},
                             {QStringLiteral("unitprice"), money(71420.27)},
                             {QStringLiteral("discount"), money(0)},
                             {QStringLiteral("price"), money(71420.27)},
                             {QStringLiteral("quantity"), numbers.toString(1.0, 'f', 3)},
                             {QStringLiteral("tax1"), tax1},
                             {QStringLiteral("tax2"), tax2}};
    const Attributes tail = {{QStringLiteral("subtotal"), subtotal}, {QStringLiteral("total"), total}};
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("ondrema"));
    doc.appendChild(root);
    // Builds head, one item and tail elements from the attribute maps; only the tail holds amounts
    // wider than their columns.
    for (const auto& [name, values] : {std::pair{QStringLiteral("head"), Attributes{{QStringLiteral("number"), QStringLiteral("88")}}},
                                       std::pair{QStringLiteral("item"), item}, std::pair{QStringLiteral("tail"), tail}}) {
        QDomElement element = doc.createElement(name);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            element.setAttribute(it.key(), it.value());
        root.appendChild(element);
    }

    // Uses the shipped 40-column Invoice templates rather than the test data.
    const QString base = QStringLiteral(KELVARIN_TEST_DATA "/../../../share/Kelvarin/English/Invoice");
    bool headFound = false;
    const QStringList lines =
        SlipRenderer::mergeDocument(base, true, doc.documentElement(), &headFound).split(QLatin1Char('\n'));
    QVERIFY(headFound);
    const auto lineWith = [&lines](const QString& text) {
        for (const QString& line : lines) {
            if (line.contains(text))
                return line;
        }
        return QString();
    };
    // The tax amounts keep every digit, with a single blank on each side.
    QCOMPARE(lineWith(QStringLiteral("Tax ")), QStringLiteral("     Tax ") + tax1 + QLatin1Char(' ') + tax2 +
                                                   QStringLiteral(" Exempt "));
    // The Subtotal line keeps its width of 39: "Subtotal", then the blanks left over, then the
    // amount.
    QCOMPARE(lineWith(QStringLiteral("Subtotal")),
             QStringLiteral("Subtotal") + QString(39 - 8 - subtotal.size(), QLatin1Char(' ')) + subtotal);
    // No blank to spare before it: the line grows by what the column lacks.
    QCOMPARE(lineWith(QStringLiteral("TOTAL")).section(QStringLiteral("</B>"), 1), total);

    // On paper, where each character is one Latin-1 byte, the refund keeps its minus and the figures
    // their group marks: nothing of an amount turns into "?".
    const auto onPaper = [](QString text) {
        return text.replace(QChar(0x2212), QLatin1Char('-'))
            .replace(QChar(0x2019), QLatin1Char('\''))
            .replace(QChar(0x202f), QChar(0xa0))
            .toLatin1();
    };
    const QByteArray printed =
        SlipRenderer::toPrinter(lines.join(QLatin1Char('\n')), SlipRenderer::Codes::read(true), false, nullptr).bytes;
    for (const QString& amount : {tax1, tax2, subtotal, total})
        QVERIFY2(printed.contains(onPaper(amount)), qPrintable(amount));
    // Any "?" would mean a character of the slip was not Latin-1 and was lost.
    QVERIFY2(!printed.contains('?'), printed.constData());
}

// No Head file anywhere: the installation error names the file, and the slip is the INIT and EOP codes.
void TestSlip::missingHeadIsReported_data()
{
    QTest::addColumn<bool>("slip40");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    // At 80 columns only INIT and EOP remain; at 40 columns the slip is empty.
    QTest::newRow("80 columns") << false << QStringLiteral("MissingHead.slip") << on80(QByteArray());
    QTest::newRow("40 columns") << true << QStringLiteral("MissingHead.slip40") << QByteArray();
}

void TestSlip::missingHeadIsReported()
{
    QFETCH(bool, slip40);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    // Points the installation at the test data, which holds no Missing head file.
    Settings::write(QStringLiteral("/Global/InstallDir"), kDataDir);
    // The engine relies on the global utils, which is created and deleted here, around the
    // engine's scope.
    utils = new Utility;
    {
        DocPrint engine(QStringLiteral("Kelvarin"));
        engine.slip40 = slip40;
        const QDomDocument doc = receiptDocument();
        // The prompt script expects exactly this critical message naming the file it looked for.
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin Error"),
                       QStringLiteral("Instalation Error: ") + kDataDir + QStringLiteral("/share/Kelvarin/English/") +
                           file);
        engine.processSlip(QStringLiteral("Missing"), doc.documentElement());
        QCOMPARE(engine.slipBytes.toHex(' '), bytes.toHex(' '));
    }
    delete utils;
    utils = nullptr;
}

// The engine picks the templates and codes of its slip-40 flag, makes the QR code when SnapScan is on
// and the document has a payment link, and keeps the text, the bytes and the preview.
void TestSlip::engineRendersWithItsTemplatesAndCodes_data()
{
    QTest::addColumn<bool>("slip40");
    QTest::addColumn<bool>("snapScan");
    QTest::addColumn<QString>("snapInfo");
    QTest::newRow("80 columns") << false << false << QString();
    QTest::newRow("40 columns") << true << false << QString();
    QTest::newRow("80 columns, payment link") << false << true << QStringLiteral("id=1042&amp;amount=12650");
    QTest::newRow("80 columns, SnapScan on, no payment link") << false << true << QString();
    QTest::newRow("80 columns, payment link, SnapScan off") << false << false << QStringLiteral("id=1042");
}

void TestSlip::engineRendersWithItsTemplatesAndCodes()
{
    QFETCH(bool, slip40);
    QFETCH(bool, snapScan);
    QFETCH(QString, snapInfo);
    Settings::write(QStringLiteral("/Global/InstallDir"), kDataDir);
    Settings::write(QStringLiteral("/Global/SnapScan/Enabled"), snapScan);
    // A BOLD code written to the width's own group shows up as the bytes 1, 2, 3, 4 only if the
    // engine read that group's codes.
    Settings::write(slip40 ? QStringLiteral("/Slip40Codes/BOLD") : QStringLiteral("/SlipCodes/BOLD"),
                    QStringLiteral("1,2,3,4"));
    utils = new Utility;
    {
        DocPrint engine(QStringLiteral("Kelvarin"));
        engine.slip40 = slip40;
        const QDomDocument doc = receiptDocument(snapInfo);
        engine.processSlip(QStringLiteral("Receipt"), doc.documentElement());

        // A QR code is made only when SnapScan is on and snapinfo is not empty.
        const bool withQr = snapScan && !snapInfo.isEmpty();
        QCOMPARE(engine.hasQr, withQr);
        // Merges the same document without asking for headFound, to build what the engine should
        // have produced.
        const QString merged = SlipRenderer::mergeDocument(kTemplateBase, slip40, doc.documentElement());
        const SlipRenderer::Printed printed =
            SlipRenderer::toPrinter(merged, SlipRenderer::Codes::read(slip40), snapScan, withQr ? &engine.qr : nullptr);
        QVERIFY(printed.bytes.contains(bytesOf({1, 2, 3, 4})));
        QCOMPARE(printed.bytes.contains("SnapScan\n"), withQr);
        // Bytes, text and preview must all equal the renderer's own output from the same merge and
        // codes.
        QCOMPARE(engine.slipBytes, printed.bytes);
        QCOMPARE(engine.slipText, printed.text);
        QCOMPARE(engine.previewText(), SlipRenderer::preview(merged, withQr));
    }
    delete utils;
    utils = nullptr;
}

// A receipt whose values were typed to drive the printer, written as the writers write them, through
// parseXml to a 40-column Receipt printer with a QR code: every value prints as typed around the
// template's own codes, wrapped and cut like any text, and the QR image still fills its room.
void TestSlip::hostileValuesThroughTheEngine()
{
    Settings::write(QStringLiteral("/Global/InstallDir"), kDataDir);
    // The Receipt printer's mode decides the width; parseXml sets slip40 from it.
    Settings::write(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip40"));
    Settings::write(QStringLiteral("/Global/SnapScan/Enabled"), true);
    utils = new Utility;
    {
        auto attr = [](const char* name, const QString& value) {
            // Values go through escapeXML, as the writers send them, so the engine sees them after
            // one level of XML decoding.
            return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), utils->escapeXML(value, false));
        };
        QString xml = QStringLiteral("<ondrema><head type=\"receipt\" printer=\"Receipt\"") +
                      attr("company", QStringLiteral("<CUT>")) + attr("name", QStringLiteral("&27&&112&")) +
                      attr("code", QStringLiteral("<b>")) + attr("till", QStringLiteral("&lt;D&gt;")) +
                      attr("note", QStringLiteral("<!--$a-->")) + attr("a", QStringLiteral("X")) +
                      QStringLiteral("/><item qty=\"1\"") + attr("description", QStringLiteral("[2]{3} <snapscan>")) +
                      QStringLiteral(" amount=\"18.50\"/><item") + attr("qty", QStringLiteral("<ICUT>")) +
                      attr("description", QStringLiteral("Tea &27&&105&")) +
                      QStringLiteral(" amount=\"5.00\"/><tail total=\"126.50\"") +
                      attr("tender", QStringLiteral("&lt;CUT&gt;")) +
                      attr("snapinfo", QStringLiteral("id=1042&amount=12650")) + QStringLiteral("/></ondrema>");

        DocPrint engine(QStringLiteral("Kelvarin"));
        engine.parseXml(xml);
        QVERIFY(engine.slip40);
        QVERIFY(engine.hasQr);

        // The template's own logo code opens the slip and its double-size codes frame the company,
        // while every value prints as typed: "<CUT>" as text, raw byte markers as text,
        // "&lt;D&gt;" cut in the head to 5 characters, which print as "<D".
        const QByteArray expected = bytesOf({28, 112, 1, 48}) + "  \r\n" + bytesOf({27, 104, 1, 14}) + "<CUT>" +
                                    bytesOf({27, 104, 48, 20}) +
                                    "\r\n"
                                    "Name &27&&112& |\r\n"
                                    "Code   <b>|\r\n"
                                    "Till <D|\r\n" // "&lt;D&gt;" cut to its first 5 characters
                                    "Note <!--$a--> |\r\n"
                                    "1 [2]{3}      18.50\r\n"
                                    "  <snapscan>\r\n"
                                    "<ICUT> Tea          5.00\r\n"
                                    "       &27&&105&\r\n"
                                    "Total   126.50\r\n" +
                                    bytesOf({27, 71, 33}) + "Paid" + bytesOf({27, 71, 32}) + "  <CUT>       |\r\n" +
                                    SlipRenderer::qrImage(engine.qr) + "\r\n" + bytesOf({29, 86, 66, 6}) + " \r\n";
        QCOMPARE(engine.slipBytes.toHex(' '), expected.toHex(' '));

        const QStringList shown = shownText(engine.previewText()).split(QLatin1Char('\n'));
        // The preview shows the same value text on its lines as the printer gets.
        for (const char* line :
             {"<CUT>", "Name &27&&112& |", "Code   <b>|", "Till <D|", "Note <!--$a--> |", "1 [2]{3}      18.50",
              "  <snapscan>", "<ICUT> Tea          5.00", "       &27&&105&", "Paid <CUT>       |"})
            QVERIFY2(shown.contains(QLatin1String(line)), line);
    }
    delete utils;
    utils = nullptr;
}

// KELVARIN_TEST_MAIN supplies main for TestSlip; the moc include after it builds the meta-object
// code for the Q_OBJECT class declared here.
KELVARIN_TEST_MAIN(TestSlip)
#include "tst_slip.moc"
