/*
 * Runs another connection's transaction on its own thread and hands back once the work has run.
 * The transaction stays open until the waiting query counts a waiter or the looks run out, and
 * then it commits.
 */
#include "OtherStation.h"

#include "TestSql.h"

#include <QThread>

#include <future>

namespace {

// How often the other station looks whether this one waits, 10 ms apart.
constexpr int kLooks = 3000;

} // namespace

OtherStation::OtherStation(const TestDatabase& database, QString waiting)
    : m_database(database)
    , m_waiting(std::move(waiting))
{
}

OtherStation::~OtherStation()
{
    join();
}

bool OtherStation::start(const std::function<bool(const QSqlDatabase&)>& work)
{
    std::promise<bool> ran;
    std::future<bool> result = ran.get_future();
    // work and ran are captured by reference. This holds only because start() blocks on the future
    // until set_value, and the thread uses neither after that.
    m_thread = std::thread([this, &work, &ran] {
        const QString name = QStringLiteral("otherstation");
        {
            bool ok = m_database.openAnother(name);
            QSqlDatabase other = QSqlDatabase::database(name);
            ok = ok && other.transaction() && work(other);
            ran.set_value(ok);
            // 3000 looks, 10 ms apart, bound the wait at about 30 s. A failed start skips the
            // looks and rolls back.
            for (int look = 0; ok && look < kLooks && !m_waited; ++look) {
                m_waited = TestSql::rows(other, m_waiting).value(0).toInt() > 0;
                if (!m_waited)
                    QThread::msleep(10);
            }
            m_committed = ok && other.commit();
            if (!m_committed)
                other.rollback();
            other.close();
        }
        // Comes after the block so that the last QSqlDatabase handle is gone before the connection
        // is removed.
        QSqlDatabase::removeDatabase(name);
    });
    return result.get();
}

void OtherStation::join()
{
    if (m_thread.joinable())
        m_thread.join();
}
