// Start-up and shut-down of the point-of-sale program.
#include "KelvarinMain.h"

#include "Schema.h"
#include "core/DbConnection.h"
#include "core/FileDialogs.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/PromptScript.h"
#include "core/Settings.h"
#include "core/ShopFile.h"
#include "core/Translation.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QSqlDatabase>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>

// Created and installed application-wide in kelvarinMain, then loaded for the system locale from
// the install folder's i18n.
QTranslator* nls = nullptr;
// Set to "Polymer" in kelvarinMain once the splash is up.
QString defStyle;

namespace {

QString tr(const char* text)
{
    // Uses the context "QApplication", so these strings share their translations with the messages
    // of that context.
    return QApplication::translate("QApplication", text);
}

void makeUserFolders()
{
    // With no usable HOME nothing is made. mkdir makes one level only, so the parent comes first;
    // a folder that already exists just makes mkdir return false, and that result is ignored.
    const QDir home(qEnvironmentVariable("HOME"));
    if (!home.exists())
        return;
    home.mkdir(QStringLiteral(".Ondrema"));
    home.mkdir(QStringLiteral(".Ondrema/Kelvarin"));
}

QWidget* showSplash(const QString& installDir)
{
    // A frameless tool window sized to the picture, with the picture painted as its window
    // background through the palette.
    auto* splash = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    splash->setObjectName(QStringLiteral("Kelvarin"));
    const QPixmap picture = FileDialogs::readPicture(installDir + QStringLiteral("/share/Kelvarin/splash.png"));
    splash->setFixedSize(picture.size());
    QPalette palette = splash->palette();
    palette.setBrush(QPalette::Window, QBrush(picture));
    splash->setPalette(palette);
    splash->setAutoFillBackground(true);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->geometry();
        const QRect own = splash->geometry();
        // Centres on the primary screen from the geometry edges, e.g. a desk 0–1919 and a splash
        // 600 wide (right−left 599) gives x = 959 − 299 = 660.
        splash->move((desk.left() + desk.right()) / 2 - (own.right() - own.left()) / 2,
                     (desk.top() + desk.bottom()) / 2 - (own.bottom() - own.top()) / 2);
    }
    splash->show();
    // Processes pending events so the splash is painted before the blocking database connection.
    QApplication::processEvents();
    return splash;
}

// Connects the default connection as the settings say. On failure shows the critical box and
// returns false.
bool connectDatabase(QWidget* splash)
{
    const QString driver = Settings::text(QStringLiteral("/Global/DBDriver"));
    // The driver named in the settings is mapped to Qt's driver name; the message shows the
    // settings name.
    if (!QSqlDatabase::isDriverAvailable(DbConnection::qtDriverName(driver))) {
        Prompt::critical(splash, QStringLiteral("Kelvarin"),
                         tr("Could not load the  database driver %1").arg(Settings::text(QStringLiteral("/Global/DBDriver"))));
        return false;
    }
    ConnectionParams params;
    params.driver = driver;
    params.host = Settings::text(QStringLiteral("/Global/DBServer"));
    params.database = Settings::text(QStringLiteral("/Global/DBName"));
    params.user = Settings::text(QStringLiteral("/Global/DBUser"));
    params.password = Settings::text(QStringLiteral("/Global/DBPassword"));
    // -1 when no port is stored, which lets the driver use its own port.
    params.port = Settings::number(QStringLiteral("/Global/DBPport"), -1);
    // Told before it is opened: opening writes into the file.
    if (DbConnection::familyOfDriver(driver) == DbFamily::Sqlite) {
        // Schema::tableNames() is passed so the file check can judge the file against this
        // program's tables.
        const QString problem = ShopFile::problem(params.database, Schema::tableNames());
        if (!problem.isEmpty()) {
            Prompt::critical(splash, QStringLiteral("Kelvarin"), problem);
            return false;
        }
    }
    QString error;
    if (!DbConnection::open(params, QString(), &error)) {
        Prompt::critical(splash, QStringLiteral("Kelvarin"), error);
        return false;
    }
    return true;
}

// The database as a box names it: an SQLite file by its full path, a server's database with its server.
QString databaseName()
{
    const QString name = Settings::text(QStringLiteral("/Global/DBName"));
    if (DbConnection::familyOfDriver(Settings::text(QStringLiteral("/Global/DBDriver"))) == DbFamily::Sqlite)
        return QFileInfo(name).absoluteFilePath();
    QString server = Settings::text(QStringLiteral("/Global/DBServer"));
    const int port = Settings::number(QStringLiteral("/Global/DBPport"), -1);
    if (port > 0)
        server += QLatin1Char(':') + QString::number(port);
    return tr("%1 on the server %2").arg(name, server);
}

// A few names of a list, and how many more there are.
QString someOf(const QStringList& names)
{
    // E.g. seven names show the first six and "1 more".
    constexpr int kShown = 6;
    if (names.size() <= kShown)
        return names.join(QStringLiteral(", "));
    return QApplication::translate("QApplication", "%1 and %n more", nullptr, int(names.size()) - kShown)
        .arg(names.mid(0, kShown).join(QStringLiteral(", ")));
}

// Whether the open database holds what this version reads and writes (what the set-up's upgrade adds).
// Otherwise one box says so, names the set-up's step that brings it up to date, and nothing is written.
bool databaseOfThisVersion(QWidget* splash)
{
    Schema::Lacking lacking;
    QString error;
    // A failure to read the schema is reported on its own, before anything about what is lacking.
    if (!Schema::lacking(QSqlDatabase::database(), &lacking, &error)) {
        Prompt::critical(splash, QStringLiteral("Kelvarin"),
                         tr("The tables of the Kelvarin database %1 could not be read, so the till cannot tell "
                            "whether the database suits this version of Kelvarin (%2).\nCheck the database "
                            "server and start Kelvarin again.")
                             .arg(databaseName(), error));
        return false;
    }
    if (lacking.upToDate())
        return true;
    // A right the account lacks, not a broken or old database: what to grant, and nothing else.
    if (!lacking.unreadable.isEmpty()) {
        Prompt::critical(splash, QStringLiteral("Kelvarin"),
                         Schema::unreadableText(Settings::text(QStringLiteral("/Global/DBUser")), databaseName(),
                                                lacking.unreadable)
                             + tr("\nNo till opens until it may, and nothing was written to the database. Then start "
                                  "Kelvarin again."));
        return false;
    }
    // Missing tables mean a wrong or incomplete database rather than an old one, so the box points
    // to the settings and to making a new database, not to an update.
    if (!lacking.tables.isEmpty()) {
        Prompt::critical(splash, QStringLiteral("Kelvarin"),
                         tr("The database %1 is not a whole Kelvarin database: it lacks the table(s) %2.\nCorrect "
                            "the database name in the settings; to make a new database, run the set-up program "
                            "dbsetup.")
                             .arg(databaseName(), someOf(lacking.tables)));
        return false;
    }
    // Lacking columns and kept tables are joined with " and " into one sentence of the box.
    QStringList parts;
    if (!lacking.columns.isEmpty())
        parts << tr("the column(s) %1").arg(someOf(lacking.columns));
    if (!lacking.keptTables.isEmpty())
        parts << tr("the table(s) %1").arg(someOf(lacking.keptTables));
    // All it lacks is the mark that the update of this version finished: a run was cut midway, or an
    // earlier set-up brought it up to date, and what the update fills may be missing or wrong.
    if (parts.isEmpty())
        parts << tr("the mark that the update of this version finished on it (an update cut short leaves it "
                    "without, with balances, waiters or links it may not have filled)");
    Prompt::critical(
        splash, QStringLiteral("Kelvarin"),
        tr("The Kelvarin database %1 was made by an earlier version of Kelvarin and has not been brought up to date "
           "for this one: it lacks %2.\nNo till opens on it until it is, and nothing was written to it.\nTo bring it "
           "up to date, stop Kelvarin at every till of the shop and run the set-up program dbsetup of this version: "
           "press Next on Welcome; on Server and Database Selection choose this database and press Next; on "
           "Administrator Details press Next (for a server, with its administrator's name and password); answer "
           "Continue to \"The Kelvarin database already exists\"; on Finish press Next with its ticks as they are. "
           "Then start Kelvarin again.")
            .arg(databaseName(), parts.join(tr(" and "))));
    return false;
}

} // namespace

int kelvarinMain(int argc, char* argv[])
{
    QApplication app(argc, argv);
    PromptScript::installFromEnvironment();
    makeUserFolders();

    settings = Settings::open();
    nls = new QTranslator;
    QApplication::installTranslator(nls);

    const QString installDir = Settings::text(QStringLiteral("/Global/InstallDir"));
    Settings::write(QStringLiteral("/Global/InstallDir"), installDir);
    Settings::secure(settings); // the store holds the database password
    QApplication::addLibraryPath(installDir + QStringLiteral("/lib"));
    (void)Translation::load(*nls, QLocale::system().name(), installDir + QStringLiteral("/Kelvarin/i18n"));

    QWidget* splash = showSplash(installDir);
    defStyle = QStringLiteral("Polymer");

    // Before anything reads or writes the shop's rows.
    if (!connectDatabase(splash) || !databaseOfThisVersion(splash)) {
        // No event loop runs yet, so the return value is what actually ends the start-up.
        QApplication::quit();
        return -1;
    }

    utils = new Utility;
    // On failure the default connection is removed before Platform::exit(1).
    if (!utils->initClass(false)) {
        delete utils;
        utils = nullptr;
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        Platform::exit(1);
        return 1;
    }

    shop = new Sales(nullptr, "sales");
    shop->show();

    splash->raise();
    bool held = false;
    // Keeps the splash above the sales window for at least one second. The timer has the splash as
    // its context and fires before the splash is deleted, so capturing held by reference does not
    // outlive it.
    QTimer::singleShot(1000, splash, [&held] { held = true; });
    while (!held)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    delete splash;

    const QString hostName = Platform::hostName();
    // Start-up is logged with the host name; logout() is called on the sales window before the
    // event loop starts.
    utils->logAction(tr("Start up"), QString(), tr("Host %1").arg(hostName), '3');
    shop->logout();
    QApplication::exec();
    // Runs once exec() returns and before any global is deleted, so the shut-down entry is logged
    // while utils still exists.
    utils->logAction(tr("Shut Down"), QString(), tr("Host %1").arg(hostName), '3');

    // The sales window is deleted first, while settings and utils still exist; each global is set
    // to null after its delete.
    delete shop;
    shop = nullptr;
    delete settings;
    settings = nullptr;
    delete utils;
    utils = nullptr;
    return 0;
}
