// Prepares a first run of the program on this machine: when the user has no Kelvarin settings yet,
// creates an SQLite database with the tables, the set-up program's sample rows and a small shop under
// ~/.Ondrema/Kelvarin, and points the settings at it, with every printer writing into the folder
// ~/.Ondrema/Kelvarin/printed instead of a spooler. Existing settings are left alone. The database, the
// folders and the printed files hold business data and login-code hashes: only the user can read them.
//
//     kelvarin-sample INSTALL_DIR
#include "SampleShop.h"
#include "Schema.h"
#include "core/DbConnection.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerOnly | QFileDevice::ExeOwner;

// A folder of the user's own, made (or narrowed) to the user only.
bool privateFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, kOwnerFolder);
}

bool createDatabase(const QString& connection, const QString& installDir, QTextStream& err)
{
    QSqlDatabase db = QSqlDatabase::database(connection);
    QStringList statements = Schema::SqLiteCmds();
    statements += Schema::BlankData(DbFamily::Sqlite);
    for (const QString& sql : std::as_const(statements)) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            err << q.lastError().text() << '\n' << sql << '\n';
            return false;
        }
    }
    // The pictures are stored the way the program stores them; its business services need the
    // install folder to be known.
    Settings::write(QStringLiteral("/Global/InstallDir"), installDir);
    Utility pictures;
    QString error;
    if (!SampleShop::load(db, pictures, &error)) {
        err << error << '\n';
        return false;
    }
    return true;
}

void writePrinterSettings(const QString& folder)
{
    // Slips (receipts, kitchen and label slips) as their printer bytes, pages (invoices, statements,
    // reports) as PDF, each document a new file in the folder. The modes and switches are written as
    // the preferences dialog shows and saves them, so that saving it changes nothing here.
    const struct {
        const char* group;
        const char* mode;
    } printers[] = {{"/ReceiptPrinter", "slip"},
                    {"/InvoicePrinter", "page"},
                    {"/MailPrinter", "page"},
                    {"/LabelPrinter", "slip"},
                    {"/KitchenPrinter", "slip"}};
    for (const auto& p : printers) {
        const QString group = QString::fromLatin1(p.group);
        Settings::write(group + QStringLiteral("/Mode"), QString::fromLatin1(p.mode));
        Settings::write(group + QStringLiteral("/OutputFolder"), folder);
    }
    Settings::write(QStringLiteral("/Global/PrintReceipt"), true);
}

} // namespace

int main(int argc, char* argv[])
{
    // A command-line tool: it draws its pictures off screen, whatever display there is.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (argc < 2) {
        err << "usage: kelvarin-sample INSTALL_DIR\n";
        return 2;
    }
    settings = Settings::open();
    if (QFile::exists(settings->fileName())) {
        out << "Settings exist (" << settings->fileName() << "); leaving them as they are.\n";
        return 0;
    }

    const QString installDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString folder = QDir::homePath() + QStringLiteral("/.Ondrema/Kelvarin");
    const QString printed = folder + QStringLiteral("/printed");
    if (!privateFolder(folder) || !privateFolder(printed)) {
        err << "Could not make the folder " << printed << ".\n";
        return 1;
    }
    const QString path = folder + QStringLiteral("/sample.db");
    const bool fresh = !QFile::exists(path);
    // SQLite gives its journal files the mode of the database file.
    if (fresh) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) {
            err << "Could not create " << path << ": " << file.errorString() << '\n';
            return 1;
        }
    } else {
        QFile::setPermissions(path, kOwnerOnly);
    }

    ConnectionParams params;
    params.driver = QStringLiteral("QSQLITE3");
    params.database = path;
    QString error;
    if (!DbConnection::open(params, QStringLiteral("sample"), &error)) {
        err << error << '\n';
        return 1;
    }
    if (fresh) {
        if (!createDatabase(QStringLiteral("sample"), installDir, err)) {
            QSqlDatabase::database(QStringLiteral("sample")).close();
            QFile::remove(path);
            return 1;
        }
        out << "Created the sample database " << path << ".\n";
    }
    Settings::write(QStringLiteral("/Global/InstallDir"), installDir);
    Settings::write(QStringLiteral("/Global/DBDriver"), QStringLiteral("QSQLITE3"));
    Settings::write(QStringLiteral("/Global/DBName"), path);
    writePrinterSettings(printed);
    Settings::secure(settings);
    out << "Settings written to " << settings->fileName() << ".\n";
    out << "Printed documents go to " << printed << ".\n";
    delete settings;
    settings = nullptr;
    return 0;
}
