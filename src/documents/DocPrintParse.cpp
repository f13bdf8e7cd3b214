// The print document's entry point: the ampersand repair, the head attributes that steer the engine,
// the printer choice, the SnapScan payment QR code, the rendering and the automatic print or mail.
#include "documents/DocPrint.h"

#include "core/DocPath.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QComboBox>
#include <QDebug>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>

namespace {

QDomElement firstElement(const QDomElement& root, const QString& tag)
{
    return root.elementsByTagName(tag).item(0).toElement();
}

} // namespace

void DocPrint::parseXml(QString& xml)
{
    hasQr = false;
    qr = QrCode();
    m_finished = false;
    m_result = 0;
    comboBox1->setCurrentIndex(0);
    updatePrinters();

    // The writers escape "&", "<" and ">"; every other "&" (a bare one in a query text, or an entity
    // XML does not know such as "&apos;" written by older writers) is kept as literal text.
    static const QRegularExpression strayAmpersand(QStringLiteral("&(?!\\b(amp|lt|gt)\\b;)"));
    QString text = xml;
    text.replace(strayAmpersand, QStringLiteral("&amp;"));

    if (Settings::text(QStringLiteral("/Ulmar/Debug"), QString()) == QLatin1String("ON")) {
        if (!writeDebugDump(QStringLiteral("ondrema.xml"), text.toUtf8()))
            qDebug() << "Debug document parsing failed...";
    }

    // A text that does not parse keeps no partial tree: it counts as no document at all.
    document = QDomDocument(QStringLiteral("ondrema"));
    if (!document.setContent(text))
        document = QDomDocument(QStringLiteral("ondrema"));
    rootElement = document.documentElement();
    if (rootElement.tagName() != QLatin1String("ondrema")) {
        setPreviewText(QStringLiteral("<b>Not a valid Ondrema Document</b>"));
        return;
    }

    const QDomElement head = firstElement(rootElement, QStringLiteral("head"));

    email = head.attribute(QStringLiteral("email"));
    if (email.isEmpty() && utils)
        pushButton3->setPalette(utils->redPalette);

    makeQr(rootElement);

    const QString type = head.attribute(QStringLiteral("type"));
    docName = appName + QLatin1Char('_') + type + head.attribute(QStringLiteral("number"));
    title = type + QStringLiteral(" - ") + head.attribute(QStringLiteral("aline1"));

    autoAction = head.attribute(QStringLiteral("auto"));
    pushButton4->setEnabled(autoAction != QLatin1String("nocancel"));
    closeAsDeclined = head.attribute(QStringLiteral("autoclose")) == QLatin1String("true");

    const QString printer = head.attribute(QStringLiteral("printer"));
    QString group = QStringLiteral("/InvoicePrinter");
    currentPrinter = invoicePrinter;
    if (printer == QLatin1String("Mail")) {
        group = QStringLiteral("/MailPrinter");
        currentPrinter = mailPrinter;
    } else if (printer == QLatin1String("Receipt")) {
        group = QStringLiteral("/ReceiptPrinter");
        currentPrinter = receiptPrinter;
    } else if (printer == QLatin1String("Label")) {
        group = QStringLiteral("/LabelPrinter");
        currentPrinter = labelPrinter;
    } else if (printer == QLatin1String("Kitchen")) {
        group = QStringLiteral("/KitchenPrinter");
        currentPrinter = kitchenPrinter;
    }
    margin = Settings::amount(group + QStringLiteral("/Margin"), 0.6);
    // The configured name as the settings hold it (see updatePrinters()).
    printerName = Settings::text(group + QStringLiteral("/PrinterName"), QString()).toLocal8Bit();
    const QString mode = Settings::text(group + QStringLiteral("/Mode"), QString());
    slip = mode == QLatin1String("slip");
    slip40 = mode == QLatin1String("slip40");
    configSlip = slip;
    configSlip40 = slip40;

    templateName = type;
    if (!templateName.isEmpty())
        templateName[0] = templateName.at(0).toUpper();
    if (head.attribute(QStringLiteral("altlang")) == QLatin1String("Y"))
        templateName.prepend(QStringLiteral("alt/"));

    // An automatic print or mail ends the dialog only when the route reports that the document went
    // out (finishAccepted()); otherwise exec() shows the preview as for any document.
    if (!slip && !slip40) {
        processDocument(templateName, rootElement);
        if (autoAction == QLatin1String("print"))
            printPage();
        else if (autoAction == QLatin1String("email") && !email.isEmpty())
            emailPage();
    } else {
        processSlip(templateName, rootElement);
        if (autoAction == QLatin1String("print"))
            printPage();
    }
}

void DocPrint::makeQr(QDomElement root)
{
    hasQr = false;
    qr = QrCode();
    if (!Settings::flag(QStringLiteral("/Global/SnapScan/Enabled"), false))
        return;

    QDomElement tail = firstElement(root, QStringLiteral("tail"));
    const QString snapInfo = tail.attribute(QStringLiteral("snapinfo"));
    if (snapInfo.isEmpty())
        return;

    const QString link =
        QStringLiteral("https://") + Settings::text(QStringLiteral("/Global/SnapScan/Host")) + QStringLiteral("/qr/") +
        Settings::text(QStringLiteral("/Global/SnapScan/MerchantId"), QString()) + QLatin1Char('?') + snapInfo;
    const QrCode code = QrCode::encode(link.toUtf8());
    // A link the library cannot encode (too long for any version) gives no code: the document goes
    // out without the payment picture.
    if (!code.isValid())
        return;

    qr = code;
    hasQr = true;
    qrPicture = qr.picture();
    view->document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("SnapScanQR")), qrPicture);
    tail.setAttribute(QStringLiteral("snapscan"), QStringLiteral("<img src=SnapScanQR><br>SnapScan"));
}
