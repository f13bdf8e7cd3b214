// The SnapScan payment check of the receipt page: asks the payment service whether the selected
// invoice has been paid through its QR link and books the payment as an EFT receipt with its tip.

#include "mainwindow/Sales.h"

#include "core/JSON.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/TypedNumber.h"
#include "core/Utility.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The whole transfer, connection included.
constexpr int kTimeoutMs = 30000;

// Amounts in cents beyond this are not a payment at a till: the reply is not believed.
constexpr double kMaxCents = 1e12;

// The service's replies are a few short fields; a longer body is not a reply of the service, and is
// not read on (parsed, a reply costs many times its size in memory).
constexpr qint64 kMaxReplyBytes = 8 * 1024;

struct VerifyReply {
    int code = 0; // the HTTP response code; 0 when no response came
    std::string body;
};

// GET `url` and wait for the whole reply. The transfer runs on a thread of its own and the calling
// thread waits for it without handling any of its own events. Certificates are verified; redirects
// are not followed. A transfer that fails (time-out, refused connection, bad certificate, a body
// longer than kMaxReplyBytes) keeps no body, so it can never pass for an answer.
VerifyReply fetch(const QUrl& url)
{
    VerifyReply result;
    std::ostringstream body;
    std::unique_ptr<QThread> worker(QThread::create([&url, &result, &body] {
        qint64 received = 0;
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        request.setRawHeader("Accept", "*/*");
        request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
        request.setRawHeader("User-Agent", "Kelvarin");
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(kTimeoutMs);

        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QNetworkReply* r = reply.get();
        r->setReadBufferSize(kMaxReplyBytes + 1);
        auto collect = [r, &body, &received] {
            if (r->error() == QNetworkReply::OperationCanceledError)
                return;
            QByteArray part = r->read(kMaxReplyBytes + 1 - received);
            received += part.size();
            if (received > kMaxReplyBytes) {
                r->abort();
                return;
            }
            Sales::curlData(part.data(), 1, static_cast<size_t>(part.size()), &body);
        };
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, r, &QNetworkReply::abort);
        QObject::connect(r, &QNetworkReply::readyRead, r, collect);
        QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        limit.start(kTimeoutMs);
        if (!r->isFinished())
            loop.exec();
        collect();

        result.code = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An HTTP error status (4xx, 5xx) still carries the service's body; a broken transfer (no
        // connection, time-out, certificate refused, malformed response) carries nothing.
        const int error = r->error();
        const bool transferred =
            error == QNetworkReply::NoError ||
            (error >= QNetworkReply::ContentAccessDenied && error < QNetworkReply::ProtocolUnknownError) ||
            (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
        if (transferred)
            result.body = body.str();
    }));
    worker->start();
    worker->wait();
    return result;
}

// The named member of an object; null when it has none.
JSONValue* member(JSONValue* object, const char* name)
{
    return object->HasChild(name) ? object->Child(name) : nullptr;
}

} // namespace

size_t Sales::curlData(void* data, size_t size, size_t count, void* stream)
{
    const size_t bytes = size * count;
    if (bytes == 0)
        return 0;
    static_cast<std::ostringstream*>(stream)->write(static_cast<const char*>(data),
                                                    static_cast<std::streamsize>(bytes));
    return bytes;
}

bool Sales::receiptOfReference(QSqlQuery& q, const QString& reference, int* receipt)
{
    *receipt = 0;
    if (!Sql::exec(q,
                   QStringLiteral("SELECT r.MyNumber FROM Receipt r WHERE r.PayRef=:reference AND NOT EXISTS "
                                  "(SELECT 1 FROM Journal j WHERE j.MyNumber=r.MyNumber AND j.Description='VR') "
                                  "AND NOT EXISTS (SELECT 1 FROM JournalArchive a WHERE a.MyNumber=r.MyNumber "
                                  "AND a.Description='VR')"),
                   {{QStringLiteral("reference"), reference}}))
        return false;
    if (q.next())
        *receipt = q.value(0).toInt();
    q.finish();
    return true;
}

void Sales::tellSnapScanBooked(int receipt)
{
    Prompt::information(this, tr("Notice"),
                        tr("SnapScan payment %1 is already booked on receipt # %2; it is not booked again.")
                            .arg(snapScanBooking.authCode)
                            .arg(receipt));
}

void Sales::F12()
{
    qDebug("A snap payment .........");
    snapScanPayment();
}

void Sales::snapScanPayment()
{
    if (snapScanRunning)
        return;
    snapScanRunning = true;
    const auto done = qScopeGuard([this] { snapScanRunning = false; });

    if (receiptOutstanding <= 0) {
        Prompt::information(this, tr("Notice"), tr("No outstanding payments"));
        return;
    }

    // The first selected invoice, in the order of the list.
    int invoice = -1;
    for (int i = 0; i < PayListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = PayListView->topLevelItem(i);
        if (row->isSelected()) {
            bool ok = false;
            invoice = row->text(0).trimmed().toInt(&ok);
            if (!ok)
                invoice = -1;
            break;
        }
    }
    if (invoice == -1) {
        Prompt::information(this, tr("Notice"), tr("No invoice selected for payment"));
        return;
    }

    // The service's address; a full base address (scheme, host and port) may replace the host, for
    // a test service or a proxy in front of the real one.
    const QString host = Settings::text(QStringLiteral("/Global/SnapScan/Host"));
    QString base = Settings::text(QStringLiteral("/Global/SnapScan/BaseUrl"));
    if (base.isEmpty())
        base = QStringLiteral("https://") + host;
    const QString merchant = Settings::text(QStringLiteral("/Global/SnapScan/MerchantId"));
    // The parameters are percent-encoded: a merchant identifier holding "&" or "#" must not change
    // the request's other parameters.
    const QString fields = QStringLiteral("merchant=") + QString::fromLatin1(QUrl::toPercentEncoding(merchant)) +
                           QStringLiteral("&id=") + QString::number(invoice);
    const QString address = base + QStringLiteral("/snapscan/verify?") + fields;
    qDebug("snapUrl %s", qPrintable(address));
    qDebug("snapFields %s", qPrintable(fields));

    // Only over TLS: a payment is booked on the word of the service, which must prove who it is.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.scheme() != QLatin1String("https")) {
        Prompt::warning(this, tr("Error"), tr("Could not initialise curl"));
        return;
    }

    statusBar()->showMessage(tr("Processing SnapScan payment for Invoice #%1").arg(invoice));
    QApplication::processEvents();

    const VerifyReply reply = fetch(url);

    if (reply.code == 400) {
        Prompt::warning(this, tr("Error"),
                        tr("SnapScan your Merchant information is incorrect\nPlease check preferences"));
        return;
    }
    if (reply.code == 404) {
        Prompt::warning(this, tr("Error"), tr("SnapScan Invoice (%1) not yet paid").arg(invoice));
        return;
    }

    // Only the service's own answer books a payment: an error status, a redirect or anything else
    // but 200 is not believed, whatever its body says.
    if (reply.code != 200) {
        Prompt::warning(this, tr("Error"),
                        tr("SnapScan Communication Error, payment not verified (%1)").arg(reply.code));
        return;
    }

    const std::unique_ptr<JSONValue> root(JSON::Parse(reply.body.c_str()));
    JSONValue* status = root && root->IsObject() ? member(root.get(), "status") : nullptr;
    if (!status || !status->IsString()) {
        Prompt::warning(this, tr("Error"),
                        tr("SnapScan Communication Error, payment not verified (%1)").arg(reply.code));
        return;
    }
    if (status->AsString() == "pending") {
        Prompt::warning(this, tr("Error"), tr("SnapScan payment pending please try again shortly"));
        return;
    }
    if (status->AsString() != "completed") {
        Prompt::warning(this, tr("Error"), tr("SnapScan payment failed, please try again shortly"));
        return;
    }

    // A completed payment must say what was paid, against what, and under which authorisation.
    const JSONValue* totalAmount = member(root.get(), "total_amount");
    const JSONValue* requiredAmount = member(root.get(), "required_amount");
    const JSONValue* authCode = member(root.get(), "auth_code");
    const auto believable = [](const JSONValue* v) {
        return v && v->IsNumber() && std::isfinite(v->AsNumber()) && std::fabs(v->AsNumber()) < kMaxCents;
    };
    if (!believable(totalAmount) || !believable(requiredAmount) || !authCode || !authCode->IsString()) {
        Prompt::warning(this, tr("Error"),
                        tr("SnapScan Communication Error, payment not verified (%1)").arg(reply.code));
        return;
    }

    // A payment already booked on a receipt (one not voided) is not booked again: the invoice stays
    // listed while the payment left part of it owing, and a second F12 would take the same money twice.
    // The receipt's transaction looks again, after another station's booking could have committed.
    const QString auth = QString::fromStdString(authCode->AsString());
    const QString reference = tr("SnapScan Auth: %1").arg(auth);
    snapScanBooking = {reference.toUpper(), auth, invoice};
    const auto booked = qScopeGuard([this] { snapScanBooking = SnapScanBooking(); });
    int receipt = 0;
    {
        QSqlQuery q(utils->db());
        if (!receiptOfReference(q, snapScanBooking.reference, &receipt)) {
            utils->showDBError(q);
            return;
        }
    }
    if (receipt > 0) {
        tellSnapScanBooked(receipt);
        return;
    }

    // Paid more than asked: the rest is the tip. Paid less: what was paid is booked and the rest stays
    // owing; there is no tip and no change for a short payment.
    const double total = std::trunc(totalAmount->AsNumber());
    const double tip = std::max(0.0, std::trunc(total - requiredAmount->AsNumber()));

    TipAmountEdit->setText(TypedNumber::write(tip / 100, TypedNumber::Kind::Money));
    EFTAmountEdit->setText(TypedNumber::write(total / 100, TypedNumber::Kind::Money));
    PayRefEdit->setText(reference);
    amountTenderedChanged();

    if (tip != 0) {
        // Nothing paid and still a "tip" (a refund, say): there is no share to give.
        const double percent = total != 0 ? tip * 100 / total : 0;
        Prompt::information(
            this, utils->getWaiter(),
            tr("Patron left %1 (%2%) tip via SnapScan").arg(utils->numStr(tip / 100, 2), utils->numStr(percent, 2)));
    }
    processReceipt();
}
