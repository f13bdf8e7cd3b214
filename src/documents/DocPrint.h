#pragma once

#include "documents/DocPrintGui.h"
#include "documents/QrCode.h"

#include <QByteArray>
#include <QDomElement>
#include <QImage>
#include <QPageSize>
#include <QPixmap>
#include <QString>

class QPrinter;
class QTextDocument;

// The one document engine of the program. A writer hands it a print document with parseXml(), which
// renders it into the preview (page or slip) and prints or mails it at once when the document says so;
// exec() then shows the preview or returns at once. exec() returns 1 when the document was printed,
// mailed or accepted and 0 when it was declined; the writer posts only after a 1.
class DocPrint : public DocPrintGui
{
    Q_OBJECT

public:
    explicit DocPrint(const QString& appName, QWidget* parent = nullptr, const char* name = nullptr);
    ~DocPrint() override;

    // --- documents
    void parseXml(QString& xml);
    int exec(bool preview);
    void updatePrinters();
    // The "PageSize" printer settings keep the classic numbering (0 A4, 1 B5, 2 Letter, ...).
    // Sets `printer` from the settings of its group ("/ReceiptPrinter", ...): name, orientation, page
    // size, colour and copies; and writes them back from it.
    static void applyPrinterSettings(QPrinter* printer, const QString& group);
    static void storePrinterSettings(const QPrinter& printer, const QString& group);
    static QPageSize::PageSizeId pageSizeFromSetting(int stored);
    static int settingFromPageSize(QPageSize::PageSizeId id);
    void setZoom(int pointSize);

    // --- rendering
    void processDocument(QString name, QDomElement root);
    void processSlip(QString name, QDomElement root);
    static int escapedCodeSize(const QString& text);

    // The template folder and the final template name (tax prefix and fallbacks applied) for a
    // template name and the Head file ending of a renderer ("Head.html", "Head.slip", "Head.slip40").
    // Returns folder + final name, to which "Head.html" etc. are appended.
    QString templateBase(const QString& name, const QString& headEnding) const;

    // --- the drawer kick through the receipt printer (printing routes)
    void openDrawer();

    // --- state of the current document, read by the printing and mail routes and by tests
    QString appName;
    QString docName;
    QString title;
    QString email;
    QString autoAction;
    bool closeAsDeclined = false;
    QString templateName;
    QDomElement rootElement;
    QDomDocument document;

    bool slip = false;       // current mode: 80-column slip
    bool slip40 = false;     // current mode: 40-column slip
    bool configSlip = false; // the mode the document's printer is configured for
    bool configSlip40 = false;
    QByteArray printerName; // the configured name of the chosen printer
    double margin = 0.6;

    QString slipText;     // the slip as characters 0-255
    QByteArray slipBytes; // its byte form with the QR image laid in

    bool hasQr = false;
    QrCode qr;
    QImage qrPicture;  // the picture registered as "SnapScanQR"; kept until the next code
    QPixmap printLogo; // registered as "PrintLogo" unless "/Global/PrintLogo" is empty

    QPrinter* receiptPrinter = nullptr;
    QPrinter* invoicePrinter = nullptr;
    QPrinter* mailPrinter = nullptr;
    QPrinter* labelPrinter = nullptr;
    QPrinter* kitchenPrinter = nullptr;
    QPrinter* currentPrinter = nullptr;

    // The preview text as the viewer holds it (rich text of the page or the slip preview).
    QString previewText() const;
    // Shows rich text in the preview viewer with the engine's pictures available to it. Renderers
    // set the preview through here, so previewText() gives back exactly this text.
    void setPreviewText(const QString& richText);
    // Registers the print logo ("PrintLogo") and the current QR picture ("SnapScanQR") as image
    // resources of `doc`: the preview has them, and a page printed from the preview's HTML needs them
    // in its own document.
    void addPictures(QTextDocument* doc) const;

public Q_SLOTS:
    void mode_activated(int index) override;
    void printPage() override;
    void emailPage() override;
    void processPage() override;
    void closePage() override;

protected:
    // Makes the QR code of the first tail's snapinfo when the payment link is on; sets the tail's
    // snapscan attribute. Shared by parseXml and the slip renderer.
    void makeQr(QDomElement root);
    // Ends the dialog with the accepting result: 0 when close-as-declined, else 1.
    void finishAccepted();
    // The result of the last accepting or closing path, and whether an accepting path (printing,
    // mailing or "Process") has ended the current document.
    int m_result = 0;
    bool m_finished = false;

private:
    bool m_logoRegistered = false;
    QString m_previewText;         // the text last given to setPreviewText()
    bool m_previewCurrent = false; // the viewer still shows that text
    bool m_settingPreview = false;
};
