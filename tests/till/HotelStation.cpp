#include "HotelStation.h"

#include "core/DbConnection.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/TillProcess.h"
#include "core/Utility.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace Hotel;

// What a station tells the test, a line each: "question <text>" when the cashier is asked whether the hotel
// charged a receipt, "box <title>|<text>" for every other box, "ready" once its window is up, "done" once
// its "F8 Process" has ended, "notice <text>" when a tick changed the window's notice of receipts waiting on
// a till it cannot see (its lines joined by " | "; empty once none waits), "ticked" after each tick of its
// window's timer. What the test tells a
// station, a line each: "Yes" or "No" at the question, "tick" to tick its window's timer; an empty line
// (or none: the test has ended) stops it.
using StationProcess::heard;
using StationProcess::say;

// What a station says of a prompt it did not expect, and its answer: the escape button.
Prompt::Answer unexpected(const Prompt::Request& r)
{
    std::fprintf(stderr, "station: unexpected %s\n", qPrintable(r.text));
    Prompt::Answer a;
    a.button = r.escapeButton;
    return a;
}

// A processed day-end at another station, its documents closed: prints "receipts <numbers>" and
// "onacc <On Acc. total>".
int dayEndStation()
{
    DayEnd seen;
    int document = 0;
    Prompt::setHandler([&](const Prompt::Request& r) {
        Prompt::Answer a;
        if (r.kind == Prompt::Kind::Information && r.title == QLatin1String("Kelvarin - Cash Up")) {
            a.button = int(r.buttons.indexOf(QStringLiteral("&Print/Process")));
            return a;
        }
        if (r.kind == Prompt::Kind::Dialog && r.dialog->objectName() == QLatin1String("DocPrintGui")) {
            readDayEndDocument(++document, &seen);
            a.button = int(QDialog::Rejected);
            return a;
        }
        if (r.kind == Prompt::Kind::Warning && r.title == QLatin1String("Kelvarin - Cash Up")) {
            say(QStringLiteral("box ") + r.title + QLatin1Char('|') + r.text);
            a.button = r.escapeButton;
            return a;
        }
        return unexpected(r);
    });
    if (!openUtility())
        return 3;
    utils->cashUp();
    std::printf("receipts %s\nonacc %s\n", qPrintable(seen.receipts.join(QLatin1Char(','))),
                qPrintable(seen.onAccount));
    return document == 5 ? 0 : 5;
}

} // namespace

// "--station <stop> <port> [<cash> [<charged>]]": a till on the database of the KELVARIN_STATION_*
// variables, its station named kHere, charges BLOGGS's 103.50 to HOUSE BAR at the hotel on <port> (all of
// it, what <cash> taken in cash leaves of it, or <charged> alone). With <stop> "question" it says the
// question once the cashier is asked whether the charge was made, and waits there to be killed; with
// "answer" it waits there for the test's answer; with "sending" it waits for an answer that never comes
// (the test kills it once the charge is in). With "charge" or "preview" it first says "session <number>"
// (its database session, which the test ends) and its window's timer ticks only when told: with "charge"
// it waits as long as the hotel takes to answer, with "preview" its receipt is previewed, and it says
// "preview" there and closes it unprinted once the test says so. With "start" it charges nothing: a
// program started again on that machine, its window on BLOGGS; with "twin" the same on another machine
// that goes by the same host name. Then (answered, or started) it does what the test tells it.
int Hotel::stationMain(int argc, char* argv[])
{
    QTemporaryDir home;
    StationProcess::useHome(home);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString error;
    if (!StationProcess::openDatabase(&error)) {
        std::fprintf(stderr, "station: %s\n", qPrintable(error));
        return 2;
    }
    setUpStation();
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
    if (args.value(2) == QLatin1String("dayend"))
        return dayEndStation();
    Settings::write(QStringLiteral("/Global/Semper/Port"), args.value(3).toInt());
    Platform::setHostNameLookup([] { return kHere; });
    // Nobody signed in at this station: the timer, which runs while the hotel is asked, leaves it be.
    Platform::setExitHandler([](int) {});
    QString stop = args.value(2);
    if (stop == QLatin1String("twin")) {
        TillProcess::setMachine([] { return QStringLiteral("twin"); }); // what runs on the till's is not seen
        stop = QStringLiteral("start");
    }
    const bool sessionEnds = stop == QLatin1String("charge") || stop == QLatin1String("preview");
    if (stop == QLatin1String("preview")) {
        Settings::write(QStringLiteral("/Global/PrintReceipt"), true);
        Settings::write(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
    }
    Prompt::setHandler([stop](const Prompt::Request& r) {
        Prompt::Answer a;
        if (r.kind == Prompt::Kind::Dialog && r.dialog->objectName() == QLatin1String("DocPrintGui")) {
            say(QStringLiteral("preview"));
            heard();
            r.dialog->findChild<QPushButton*>(QStringLiteral("pushButton4"))->click(); // close: not printed
            a.button = r.dialog->result();
            return a;
        }
        if (r.kind == Prompt::Kind::Dialog) {
            a.button = choose(kHouseBar)(r.dialog);
            return a;
        }
        if (r.kind == Prompt::Kind::Question &&
            r.text.startsWith(QStringLiteral("The hotel did not answer the charge of receipt # "))) {
            say(QStringLiteral("question ") + r.text);
            if (stop == QLatin1String("question"))
                QThread::sleep(120);
            a.button = heard() == QLatin1String("Yes") ? 0 : 1;
            return a;
        }
        if (r.kind == Prompt::Kind::Information || r.kind == Prompt::Kind::Warning) {
            say(QStringLiteral("box ") + r.title + QLatin1Char('|') + r.text);
            a.button = r.escapeButton;
            return a;
        }
        return unexpected(r);
    });
    if (!openUtility())
        return 3;
    auto* window = new HotelSales(nullptr, "sales");
    window->semperTimeout = stop == QLatin1String("sending") || sessionEnds ? 120000 : kLimit;
    if (sessionEnds) {
        window->permissionTimer->stop();
        window->rightsTicks = 1000; // the rights are not the test's
        QSqlQuery q(utils->db());
        q.exec(DbConnection::family(utils->db()) == DbFamily::MySql ? QStringLiteral("SELECT CONNECTION_ID()")
                                                                    : QStringLiteral("SELECT pg_backend_pid()"));
        say(QStringLiteral("session ") + (q.next() ? q.value(0).toString() : QString()));
    }
    utils->setDetails(kClient);
    window->refreshReceipt(kClient);
    if (stop != QLatin1String("start")) {
        const double cash = args.value(4).toDouble();
        const double charged = args.size() > 5 ? args.value(5).toDouble() : 103.50 - cash;
        if (cash > 0)
            window->CashAmountEdit->setText(QString::number(cash, 'f', 2));
        window->EFTAmountEdit->setText(QString::number(charged, 'f', 2));
        window->processReceipt();
        say(QStringLiteral("done"));
    }
    // The notice of receipts waiting on a till this program cannot see, whenever a tick changes it.
    StationProcess::tickWhenTold([window, notice = QString()]() mutable {
        window->checkGuiPerms();
        const auto* label = window->findChild<QLabel*>(QStringLiteral("hotelWaitingNotice"));
        const QString now = label && label->isVisibleTo(window) ? label->text() : QString();
        if (now != std::exchange(notice, now))
            say(QStringLiteral("notice ") + QString(now).replace(QLatin1Char('\n'), QStringLiteral(" | ")));
    });
    return 0;
}

namespace Hotel {

QProcess* startStation(const TestDatabase& t, const QString& stop, quint16 port, const QString& cash,
                       const QString& charged, const StationProcess::Apart* apart)
{
    QStringList arguments = {stop, QString::number(port), cash};
    if (!charged.isEmpty())
        arguments << charged;
    return apart ? StationProcess::start(t, arguments, *apart) : StationProcess::start(t, arguments);
}

bool makeFolder(const QString& path, uid_t owner, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::mkdir(name.constData(), 0700) == 0 && ::chown(name.constData(), owner, owner) == 0 &&
           ::chmod(name.constData(), mode) == 0;
}

bool Machine::make()
{
    return base.isValid() && ::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0 &&
           makeFolder(temp, 0, 01777);
}

} // namespace Hotel
