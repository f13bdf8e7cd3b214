#pragma once

#include "documents/QrCode.h"

#include <QByteArray>
#include <QDomElement>
#include <QHash>
#include <QString>
#include <QStringList>

// The slip renderer of the document engine: merges the plain-text slip templates with a print
// document's attributes into fixed-column text, makes the preview of that text and turns it into the
// bytes a roll printer takes (escape codes, raw bytes, the QR code as a bit image).
//
// Everything here works on strings and values handed in; only Codes::read() and mergeDocument()
// reach outside (the settings store and the template files). DocPrint::processSlip glues it to the
// engine.
namespace SlipRenderer {

// An element's attributes by name; a missing name reads as empty.
using Attributes = QHash<QString, QString>;
Attributes attributes(const QDomElement& element);

// The characters by which the literal entity texts of `text` exceed what they print:
// 4 per "&amp;", 5 per "&apos;" and "&quot;", 3 per "&lt;" and "&gt;" (case-sensitive).
int escapedCodeSize(const QString& text);

// A code setting "27,69" as bytes: fields from the first on, up to the first empty field and at most
// 31 of them; a field that is not a number gives 0; each value's low 8 bits make the byte.
QByteArray parseCode(const QString& text);

// The escape codes of one slip width, as the settings hold them now.
struct Codes {
    QByteArray init;
    QByteArray logo;
    QByteArray bold;
    QByteArray boldOff;
    QByteArray doubleOn;
    QByteArray doubleOff;
    QByteArray emphasis;
    QByteArray emphasisOff;
    QByteArray cut;
    QByteArray icut;
    QByteArray eop;
    QString bitImage; // the QR code is printed as an ESC * bit image only when this is bitImageDefault()

    // "/SlipCodes/..." for 80 columns, "/Slip40Codes/..." for 40, with the catalogue's defaults.
    static Codes read(bool slip40);
};

// "ESC * m nL nH d1...dk": the BitImage value that turns "<SNAPSCAN>" into the QR bit image.
QString bitImageDefault();

// --- merging (the result: the merged lines, each ended by a line feed)
//
// Attribute values go into the lines as text to print, never as markup: raw byte markers, tags,
// placeholders and column markers inside a value print as their own characters. To that end the
// value's "&", "<", "[" and "{" that could start such markup are carried in the merged text as the
// private-use characters U+E000 to U+E003, and its "&lt;" entity texts as that "<"; preview() and
// toPrinter() turn them back. The value's other entity texts stay as they are and print as their
// characters, so the printed column widths are those the widening expects.

// Head and tail lines: fixed-column markers "[n]" pair with the placeholders in order. Head values are
// widened by 5 per "&apos;" only, tail values by escapedCodeSize().
enum class Section { Head, Tail };
QString mergeLines(const QStringList& lines, const Attributes& values, Section section);

// Item lines: fixed-column markers "[n]", wrapping markers "{n}" and bare placeholders, in the order
// they stand; the last wrapped column of a line continues on lines of its own.
QString mergeItem(const QStringList& lines, const Attributes& values);

// Reads a template file line by line (locale encoding, line endings removed). False when it cannot
// be opened.
bool readTemplate(const QString& path, QStringList* lines);

// The template files of one document: base + "Head.slip" (+ "40"), "Item.slip", "Tail.slip".
QString headFile(const QString& base, bool slip40);
QString itemFile(const QString& base, bool slip40);
QString tailFile(const QString& base, bool slip40);

// Merges the whole document below `root`: the Head file with the first head element, the Item file
// (read afresh) with every item element in document order, the Tail file with the first tail
// element. A missing Item or Tail file is skipped; `headFound` tells whether the Head file opened.
QString mergeDocument(const QString& base, bool slip40, const QDomElement& root, bool* headFound = nullptr);

// --- output

// The preview viewer's rich text for a slip text: in <pre> blocks of about 49152 characters, raw byte
// markers dropped, "<d>" "</d>" as a larger font, "<SNAPSCAN>" as the QR picture when `showQr`
// (else removed); a value's "&" and "<" as "&amp;" and "&lt;".
QString preview(const QString& slipText, bool showQr);

// The slip text turned into printer characters (codes 0-255) and its byte form.
struct Printed {
    QString text;     // the converted text, blanks where the QR image goes
    QByteArray bytes; // one byte per character of `text`, the QR image laid over its room
};

// Converts the merged slip text: line feeds to CR LF, raw byte markers, entity texts, the markup tags
// to `codes`, the QR code (`qr` null or invalid: none was made for this document), INIT in front and
// EOP at the end, and a value's characters back as themselves. A character outside Latin-1 prints
// as "?".
Printed toPrinter(const QString& slipText, const Codes& codes, bool snapScanEnabled, const QrCode* qr);

// The QR code as an ESC * 24-dot double-density bit image with its caption, and its length.
QByteArray qrImage(const QrCode& qr);
int qrImageSize(int width);

} // namespace SlipRenderer
