#pragma once

#include "TestDatabase.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <thread>

// Another station whose transaction stays open on a connection of its own, on a thread of its own,
// until this station waits for it. start() opens the connection, begins the transaction, runs the
// station's work in it and returns once that work has run; the transaction then commits as soon as
// `waiting` (a query run on the other station's connection whose first value counts this station's
// waiting statements) counts one, or after a bounded number of looks.
class OtherStation
{
public:
    OtherStation(const TestDatabase& database, QString waiting);
    ~OtherStation();
    OtherStation(const OtherStation&) = delete;
    OtherStation& operator=(const OtherStation&) = delete;

    // False when the connection, the transaction or the work failed (the transaction then ends at once).
    bool start(const std::function<bool(const QSqlDatabase&)>& work);
    // Waits for the commit.
    void join();
    bool committed() const { return m_committed; }
    // Whether this station was seen waiting before the looks ran out.
    bool waited() const { return m_waited; }

private:
    const TestDatabase& m_database;
    QString m_waiting;
    std::thread m_thread;
    bool m_committed = false;
    bool m_waited = false;
};
