// Prepares a first run of the program on this machine: when the user has no Kelvarin settings yet,
// creates an SQLite database with the tables and the sample rows under ~/.Ondrema/Kelvarin and points
// the settings at it. Existing settings are left alone.
//
//     kelvarin-sample INSTALL_DIR
#include "Schema.h"
#include "core/DbConnection.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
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

    const QString folder = QDir::homePath() + QStringLiteral("/.Ondrema/Kelvarin");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/sample.db");
    const bool fresh = !QFile::exists(path);
    ConnectionParams params;
    params.driver = QStringLiteral("QSQLITE3");
    params.database = path;
    QString error;
    if (!DbConnection::open(params, QStringLiteral("sample"), &error)) {
        err << error << '\n';
        return 1;
    }
    if (fresh) {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("sample"));
        QStringList statements = Schema::SqLiteCmds();
        statements += Schema::BlankData(DbFamily::Sqlite);
        for (const QString& sql : std::as_const(statements)) {
            QSqlQuery q(db);
            if (!q.exec(sql)) {
                err << q.lastError().text() << '\n' << sql << '\n';
                return 1;
            }
        }
        out << "Created the sample database " << path << ".\n";
    }
    Settings::write(QStringLiteral("/Global/InstallDir"), QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    Settings::write(QStringLiteral("/Global/DBDriver"), QStringLiteral("QSQLITE3"));
    Settings::write(QStringLiteral("/Global/DBName"), path);
    Settings::secure(settings);
    out << "Settings written to " << settings->fileName() << ".\n";
    delete settings;
    return 0;
}
