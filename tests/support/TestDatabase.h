#pragma once

#include "core/DbConnection.h"

#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

enum class Backend { Sqlite, MariaDb, PostgreSql };
Q_DECLARE_METATYPE(Backend)

// A fresh, empty database on one backend for one test: a temporary file for SQLite, a new database
// on the test servers for MariaDB and PostgreSQL (their details come from the TEST_MYSQL_* and
// TEST_PG_* variables that scripts/with-test-servers sets). The database is dropped again at the end.
// The connection is the default one unless a name is given.
class TestDatabase
{
public:
    explicit TestDatabase(Backend backend, const QString& connectionName = {});
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    bool isOpen() const { return m_open; }
    // Why the database could not be made (a backend without server details, a failed connection).
    QString error() const { return m_error; }
    // True when a failure to open must fail the test rather than skip it: SQLite always, the
    // servers when KELVARIN_REQUIRE_BACKENDS is set (as in CI).
    bool required() const;

    Backend backend() const { return m_backend; }
    DbFamily family() const;
    QSqlDatabase db() const;
    // The details to open further connections to the same database (another station).
    ConnectionParams params() const { return m_params; }
    bool openAnother(const QString& connectionName, QString* error = nullptr) const;

    // Runs the dialect's CREATE statements; false with the first failing statement's error.
    bool createSchema(QString* error = nullptr);
    // Runs the sample rows of a new database.
    bool loadSampleRows(QString* error = nullptr);

    // Adds the column "backend" and one row per backend ("sqlite", "mariadb", "postgresql") to a
    // data-driven test.
    static void addBackendRows();
    static QString backendName(Backend backend);

private:
    bool runAll(const QStringList& statements, QString* error);
    QSqlDatabase adminConnection(const QString& name) const;
    bool adminOpen(QSqlDatabase& admin, QString* error) const;

    Backend m_backend;
    QString m_connectionName;
    QString m_dbName;
    ConnectionParams m_params;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_extraConnections;
    mutable QStringList m_opened;
    bool m_open = false;
    bool m_created = false;
    QString m_error;
};

// Opens a fresh database for `backend` as `var`; skips the test when the backend's server is not
// configured, fails it when the backend is required.
#define KELVARIN_OPEN_DB(var, backend)                                                                       \
    TestDatabase var(backend);                                                                              \
    do {                                                                                                    \
        if (!var.isOpen()) {                                                                                \
            if (var.required())                                                                             \
                QFAIL(qPrintable(TestDatabase::backendName(backend) + QStringLiteral(": ") + var.error())); \
            QSKIP(qPrintable(TestDatabase::backendName(backend) + QStringLiteral(": ") + var.error()));     \
        }                                                                                                   \
    } while (false)

// The same, with the schema created (and the sample rows loaded when `withSampleRows`).
#define KELVARIN_OPEN_SCHEMA(var, backend, withSampleRows)                                                  \
    KELVARIN_OPEN_DB(var, backend);                                                                         \
    do {                                                                                                    \
        QString schemaError_;                                                                               \
        QVERIFY2(var.createSchema(&schemaError_), qPrintable(schemaError_));                                \
        if (withSampleRows)                                                                                 \
            QVERIFY2(var.loadSampleRows(&schemaError_), qPrintable(schemaError_));                          \
    } while (false)
