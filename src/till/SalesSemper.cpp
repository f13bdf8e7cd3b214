// The hotel link: one TCP connection per message to the Semper server, the reply ending when the
// server closes; the guest and account lookup of a receipt and the charge sent after it is printed.
#include "mainwindow/Sales.h"

#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "till/SemperGui.h"

#include <QAbstractSocket>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMenuBar>
#include <QStatusBar>
#include <QStringConverter>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

namespace {

// Runs the event loop until the socket is unconnected or the deadline has passed; true when idle.
bool waitUntilIdle(QTcpSocket* socket, const QDeadlineTimer& deadline)
{
    if (socket->state() == QAbstractSocket::UnconnectedState)
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(socket, &QAbstractSocket::stateChanged, &loop, [&loop](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            loop.quit();
    });
    timer.start(int(qMax<qint64>(0, deadline.remainingTime())));
    if (socket->state() != QAbstractSocket::UnconnectedState)
        loop.exec();
    return socket->state() == QAbstractSocket::UnconnectedState;
}

} // namespace

void Sales::socketConnected()
{
    if (semperMessage.isEmpty())
        return;
    QTextStream out(semperSocket);
    out.setEncoding(QStringConverter::System);
    out << semperMessage;
    out.flush();
    semperMessage.clear();
    semperSent = true;
}

void Sales::socketReadyRead()
{
    while (semperSocket->bytesAvailable() > 0)
        semperReply += QString::fromLatin1(semperSocket->readAll());
}

void Sales::socketConnectionClosed()
{
    if (!semperMessage.isEmpty())
        statusBar()->showMessage(tr("Connection closed by Semper"));
}

void Sales::socketClosed()
{
    if (!semperMessage.isEmpty())
        statusBar()->showMessage(tr("Semper Connection Closed"));
}

void Sales::socketError(int error)
{
    // The server closing the connection is how every reply ends, not a failure.
    if (error == int(QAbstractSocket::RemoteHostClosedError))
        return;
    // The link's error numbers: 0 connection refused, 1 host not found, 2 read error.
    int number = 2;
    if (error == int(QAbstractSocket::ConnectionRefusedError))
        number = 0;
    else if (error == int(QAbstractSocket::HostNotFoundError))
        number = 1;
    semperFailed = true;
    semperReply = QStringLiteral("ERROR");
    statusBar()->showMessage(tr("Semper Interface Error number %1 occurred\n").arg(number));
}

void Sales::closeConnection()
{
    if (!semperSocket)
        return;
    semperSocket->close();
    if (semperSocket->state() == QAbstractSocket::ClosingState)
        connect(semperSocket, &QAbstractSocket::disconnected, this, &Sales::socketClosed, Qt::SingleShotConnection);
    else
        socketClosed();
}

namespace {

int semperPort()
{
    return Settings::number(QStringLiteral("/Global/Semper/Port"), 1600);
}

// Why the Semper port `port` cannot be used, in words; empty for a port the system numbers (1 to 65535).
QString unusablePortText(int port)
{
    if (port >= 1 && port <= 65535)
        return QString();
    return Sales::tr("The Semper Interface port %1 cannot be reached: a port is numbered from 1 to 65535. Set the "
                     "Semper Port in Preferences, on the Misc tab.")
        .arg(port);
}

} // namespace

Sales::SemperExchange Sales::semperExchange()
{
    if (semperMessage.isEmpty() || !semperSocket)
        return SemperExchange::Answered;

    // The Port box takes up to 99999, as the hotel interface always allowed, but the system numbers its
    // ports 1 to 65535: a number outside them, cut to fit, would reach another port. Such a message is
    // not sent, as to a server that refused it.
    const int port = semperPort();
    if (!unusablePortText(port).isEmpty()) {
        semperMessage.clear();
        semperFailed = true;
        statusBar()->showMessage(unusablePortText(port));
        return SemperExchange::NotSent;
    }

    statusBar()->showMessage(tr("Semper comms in progress..."));
    setEnabled(false);

    // What earlier exchanges collected stays when this one fails.
    const QString before = semperReply;
    semperFailed = false;
    semperSent = false;
    bool timedOut = false;
    const QDeadlineTimer deadline(semperTimeout);

    if (!waitUntilIdle(semperSocket, deadline)) {
        semperSocket->abort();
        timedOut = true;
    } else {
        semperSocket->connectToHost(Settings::text(QStringLiteral("/Global/Semper/Host"), QStringLiteral("127.0.0.1")),
                                    quint16(port));
        if (!waitUntilIdle(semperSocket, deadline)) {
            semperSocket->abort();
            timedOut = true;
        }
    }
    // A message that never went out is not sent on a later connection.
    semperMessage.clear();

    statusBar()->clearMessage();
    setEnabled(true);

    if (timedOut) {
        semperFailed = true;
        statusBar()->showMessage(tr("Semper Interface did not answer within %1 seconds").arg(semperTimeout / 1000.0));
    }
    if (!semperFailed)
        return SemperExchange::Answered;
    semperReply = before;
    return semperSent ? SemperExchange::NoAnswer : SemperExchange::NotSent;
}

bool Sales::semperComms()
{
    if (semperExchange() == SemperExchange::Answered)
        return true;
    showSemperFailure();
    return false;
}

// The box of an exchange that failed: the port by name where it is one the system cannot reach (no
// support call needed for that), otherwise the hotel interface's failure.
void Sales::showSemperFailure()
{
    const QString port = unusablePortText(semperPort());
    Prompt::critical(this, tr("Kelvarin"), port.isEmpty() ? tr("Semper Interface failure, please contact support") : port);
}

bool Sales::semperGuestLookup()
{
    semperSelection.clear();
    semperReply.clear();
    semperMessage = QStringLiteral("<GST><EOF>");
    // A port that cannot be used is named once: the accounts would find it as the guests did.
    if (semperComms() || unusablePortText(semperPort()).isEmpty()) {
        semperMessage = QStringLiteral("<ACC><EOF>");
        semperComms();
    }

    QString selection;
    if (!semperReply.isEmpty()) {
        SemperGui picker(this);
        picker.populate(semperReply);
        if (Prompt::exec(&picker) == QDialog::Accepted)
            selection = picker.getSelection();
    }
    if (selection.isEmpty() || selection == tr("CASH SALE"))
        return false;
    semperSelection = selection;
    return true;
}

QString Sales::semperChargeMessage(const QString& selection, int receipt, double net, double tax) const
{
    const QStringList parts = selection.split(QLatin1Char(','));
    const bool account = selection.count(QLatin1Char(',')) == 1;
    const QDateTime now = Platform::now();
    // Amounts as a text stream writes them by default: up to 6 significant digits, "." for the point.
    auto amount = [](double value) { return QString::number(value + 0.0, 'g', 6); };

    const QString body = parts.value(1) + QLatin1Char(',') + now.toString(QStringLiteral("dd/MM/yyyy")) +
                         QStringLiteral(", ") + now.toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(',') +
                         QString::number(receipt) + QLatin1Char(',') + amount(net) + QLatin1Char(',') + amount(tax) +
                         QLatin1Char(',') + parts.value(0) + QStringLiteral(", 0,");

    if (!Settings::flag(QStringLiteral("/Global/Semper/NewVersion"), false))
        return (account ? QStringLiteral("<ACCTRN>") : QStringLiteral("<GSTTRN>")) + body +
               Settings::text(QStringLiteral("/Global/Semper/Term"), QStringLiteral("0101")) +
               QStringLiteral(", 0<EOF>");

    const QString waiter = menuBar()->isHidden() ? utils->getWaiter() : utils->user;
    return QStringLiteral("<BATCH>") + (account ? QStringLiteral("<ACCSALE>") : QStringLiteral("<GSTSALE>")) + body +
           Settings::text(QStringLiteral("/Global/Semper/Term"), QStringLiteral("0101,")) + waiter +
           QStringLiteral(",All,Meals") + (account ? QStringLiteral("<ACCSALEEOF>") : QStringLiteral("<GSTSALEEOF>")) +
           QStringLiteral("<BATCHEOF>");
}

Sales::HotelCharge Sales::semperCharge(int receipt, double total, double tax1, double tax2)
{
    if (semperSelection.isEmpty())
        return HotelCharge::Charged;
    const double net = utils->taxInclusive ? total - tax1 - tax2 : total;
    const double tax = tax1 + tax2;

    semperMessage = semperChargeMessage(semperSelection, receipt, net, tax);
    const int start = semperReply.size();
    const SemperExchange exchange = semperExchange();
    // Only the charge's own answer can refuse it: a guest or account name from the lookup that
    // happens to hold "FALSE" does not.
    const QString answer = exchange == SemperExchange::Answered ? semperReply.mid(start) : QString();
    if (exchange == SemperExchange::NotSent || answer.contains(QLatin1String("FALSE"))) {
        showSemperFailure();
        return exchange == SemperExchange::NotSent ? HotelCharge::NotCharged : HotelCharge::Refused;
    }
    // The charge went out and no word came back (the time-out passed, or the connection ended, broken
    // or closed, before an answer): the hotel may have charged the room or not. Only the cashier,
    // having checked with the hotel, can say which.
    if (answer.isEmpty() && askHotelCharged(receipt, semperSelection, total) != HotelCharge::Charged)
        return HotelCharge::NotCharged;
    semperSelection.clear();
    return HotelCharge::Charged;
}

Sales::HotelCharge Sales::askHotelCharged(int receipt, const QString& selection, double total)
{
    const QStringList parts = selection.split(QLatin1Char(','));
    const QString whom = selection.count(QLatin1Char(',')) == 1
                             ? tr("account %1 (%2)").arg(parts.value(0), parts.value(1))
                             : tr("room %1 (%2)").arg(parts.value(0), parts.value(1));
    const int pressed = Prompt::question(
        this, tr("Kelvarin"),
        tr("The hotel did not answer the charge of receipt # %1, so whether %2 was charged %3 is unknown.\n\n"
           "Check with the hotel. Was %2 charged?")
            .arg(QString::number(receipt), whom, utils->numStr(total, 2)),
        {tr("&Yes"), tr("&No")}, 1, 1);
    return pressed == 0 ? HotelCharge::Charged : HotelCharge::NotCharged;
}
