// The e-mail route of the document engine: the recipient (with the history of recent addresses), the
// MIME message with the print logo inline, and the wait for the mail server.
#include "documents/DocPrint.h"

#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "documents/Smtp.h"
#include "documents/ZqBase64.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace {

constexpr int kHistorySize = 10;

QString historyKey(int index)
{
    return QStringLiteral("/Global/Email%1").arg(index);
}

// The body of the message: the logo part and the HTML part of a multipart/related message.
QString messageBody(const QString& logoBase64, const QString& html)
{
    const QString b = smtp::boundary();
    QString body;
    body += QStringLiteral("This is a multi-part message in MIME format.\n");
    body += QStringLiteral("--") + b + QStringLiteral("\n");
    body += QStringLiteral("Content-Type: image/png;\n name=\"logo.png\"\n");
    body += QStringLiteral("Content-Transfer-Encoding: base64\n");
    body += QStringLiteral("Content-ID: <Logo>\n");
    body += QStringLiteral("Content-Disposition: inline;\n filename=\"logo.png\"\n\n");
    body += logoBase64;
    body += QStringLiteral("\n\n--") + b + QStringLiteral("\n");
    // The text goes out as UTF-8 (see smtp::buildMessage()); the part and the page say so.
    body += QStringLiteral("Content-Type: text/html; charset=UTF-8\n");
    body += QStringLiteral("Content-Transfer-Encoding: 8bit\n\n");
    body += QStringLiteral("<html><head>\n");
    body += QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" ");
    body += QStringLiteral("CONTENT=\"text/html; charset=UTF-8\">\n");
    body += QStringLiteral("</head>\n<body>");
    body += html;
    body += QStringLiteral("\n</body>\n</html>\n\n");
    body += QStringLiteral("\n\n\n--") + b + QStringLiteral("--\n");
    return body;
}

} // namespace

void DocPrint::emailPage()
{
    const QString caption = QStringLiteral("Email Error");
    QString address = email;

    if (email.isEmpty() || autoAction != QLatin1String("email")) {
        QStringList choices;
        if (!email.isEmpty())
            choices << email;
        for (int i = 0; i < kHistorySize; ++i) {
            const QString known = Settings::text(historyKey(i));
            if (known.isEmpty())
                break;
            choices << known;
        }

        bool ok = false;
        address = Prompt::getItem(this, QStringLiteral("%1 Document Email").arg(appName),
                                  QStringLiteral("Enter the required Email address"), choices, 0, true, &ok)
                      .trimmed();
        if (!ok)
            return;
        // Neither an empty text nor one that could add commands or headers goes to the server or
        // into the history; the preview stays as it was for another try.
        if (address.isEmpty() || !smtp::acceptableAddress(address)) {
            Prompt::critical(this, caption, QStringLiteral("Invalid Email address \"%1\"").arg(address));
            return;
        }

        if (!choices.contains(address)) {
            while (choices.size() >= kHistorySize)
                choices.removeAll(QString(choices.first()));
            choices << address;
            for (int i = 0; i < choices.size(); ++i)
                Settings::write(historyKey(i), choices.at(i));
        }
    } else if (!smtp::acceptableAddress(address)) {
        // The document's own address is refused before anything is sent: the automatic mail has
        // failed, and the document is shown as an ordinary preview.
        Prompt::critical(this, caption, QStringLiteral("Invalid Email address \"%1\"").arg(address));
        autoAction.clear();
        return;
    }
    email = address;

    QByteArray png;
    if (!printLogo.isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        printLogo.save(&buffer, "PNG");
    }
    const QString logo = ZqBase64().encode(png);

    // The picture registered as PrintLogo is the logo part, named by its Content-ID.
    static const QRegularExpression logoReference(QStringLiteral("([\"']?)PrintLogo\\1"));
    QString html = previewText();
    html.replace(logoReference, QStringLiteral("\"cid:Logo\""));

    setEnabled(false);
    QCoreApplication::processEvents();
    setWindowTitle(email);

    smtp mail(Settings::text(QStringLiteral("/Global/FromEmail")), email, title, messageBody(logo, html), this);
    if (mail.status() == smtp::Pending) {
        QEventLoop loop;
        connect(&mail, &smtp::finished, &loop, &QEventLoop::quit);
        QTimer clock;
        connect(&clock, &QTimer::timeout, this,
                [this] { setWindowTitle(email + QStringLiteral(" - ") + Platform::now().time().toString()); });
        clock.start(250);
        setWindowTitle(email + QStringLiteral(" - ") + Platform::now().time().toString());
        loop.exec();
    }
    setEnabled(true);

    if (mail.status() != smtp::Sent) {
        // The dialog stays open; an automatic mail that failed is followed by an ordinary preview.
        autoAction.clear();
        pushButton3->setEnabled(false);
        return;
    }
    finishAccepted();
}
