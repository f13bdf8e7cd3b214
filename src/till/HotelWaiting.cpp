/*
 * Reads receipts whose hotel charge is undecided, meaning a non-empty HotelUndecided mark, joined
 * to their client's name, and turns each into a paragraph for staff. unseen keeps only the
 * receipts whose holding till TillProcess reports as CannotTell. words builds the text from the
 * receipt, the till identity's space-separated fields and whyUnseen's reason. User ids taken from
 * the identity are named through a passwd lookup, falling back to the bare number.
 */
#include "till/HotelWaiting.h"

#include "core/SqlDialect.h"
#include "core/SqlQuery.h"
#include "core/TillProcess.h"
#include "core/Utility.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QStringList>

#include <pwd.h>
#include <unistd.h>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("HotelWaiting", text);
}

QString columns()
{
    return QStringLiteral("SELECT Receipt.MyNumber, Receipt.AccountNumber, Clients.Name, Receipt.HotelCharge, "
                          "Receipt.EFTAmount, Receipt.MyDate, Receipt.HotelUndecided, Receipt.HotelTill FROM Receipt "
                          "LEFT JOIN Clients ON Clients.AccountNumber=Receipt.AccountNumber WHERE "
                          "Receipt.HotelUndecided<>''");
}

// Column order follows columns(). A receipt with no client row gets an empty name from the left
// join, and names are trimmed.
HotelWaiting::Receipt fromRow(const QSqlQuery& q)
{
    HotelWaiting::Receipt r;
    r.number = q.value(0).toInt();
    r.account = q.value(1).toInt();
    r.accountName = q.value(2).toString().trimmed();
    r.selection = q.value(3).toString();
    r.charged = q.value(4).toDouble();
    r.date = q.value(5).toDateTime();
    r.station = q.value(6).toString();
    r.till = q.value(7).toString();
    return r;
}

// Reentrant passwd lookup into a fixed 4096-byte buffer. Any failure, an unknown uid or a buffer
// too small gives an empty string, which callers replace with the bare uid.
QString userName(uid_t uid)
{
    struct passwd entry = {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) != 0 || !found || !found->pw_name)
        return QString();
    return QString::fromLocal8Bit(found->pw_name);
}

// "account 7 (HOUSE BAR)" or "room 12 (SMITH)", as the hotel named what it was charged.
QString hotelTarget(const QString& selection)
{
    const QStringList parts = selection.split(QLatin1Char(','));
    // Exactly one comma picks the account wording; none or several pick the room wording, and a
    // missing part prints empty.
    return selection.count(QLatin1Char(',')) == 1 ? tr("account %1 (%2)").arg(parts.value(0), parts.value(1))
                                                  : tr("room %1 (%2)").arg(parts.value(0), parts.value(1));
}

// Why this program cannot see whether the till that `identity` names still runs.
QString whyUnseen(const QString& identity)
{
    switch (TillProcess::blindness(identity)) {
    case TillProcess::Blindness::OwnTable:
        return tr("This program runs in a sandbox with a process table of its own, which does not show that till.");
    case TillProcess::Blindness::OtherAccount: {
        // Names the user this process runs as, or gives the bare uid when the lookup finds no
        // name.
        const QString self = userName(::getuid());
        return tr("The system hides other accounts' processes from this program, which runs as %1.")
            .arg(self.isEmpty() ? tr("uid %1").arg(::getuid()) : tr("%1 (uid %2)").arg(self).arg(::getuid()));
    }
    case TillProcess::Blindness::Unsaid:
        break;
    }
    return tr("The system does not show this program whether that till still runs.");
}

} // namespace

namespace HotelWaiting {

bool read(const QSqlDatabase& db, int number, std::optional<Receipt>* receipt)
{
    // Cleared first, so that a failed query, or a receipt no longer undecided, leaves it empty.
    receipt->reset();
    Sql::Query q(db);
    if (!Sql::exec(q, columns() + QStringLiteral(" AND Receipt.MyNumber=:receipt"),
                   {{QStringLiteral("receipt"), number}}))
        return false;
    // No row means decided or gone: the result is true with an empty receipt.
    if (q.next())
        *receipt = fromRow(q);
    return true;
}

std::optional<QList<Receipt>> undecided(const QSqlDatabase& db, QSqlError* error)
{
    Sql::Query q(db);
    if (!Sql::exec(q, columns() + QStringLiteral(" ORDER BY Receipt.MyNumber"))) {
        if (error)
            *error = q.lastError();
        return std::nullopt;
    }
    QList<Receipt> found;
    while (q.next())
        found << fromRow(q);
    return found;
}

std::optional<QStringList> unseen(const Utility& u, QSqlError* error)
{
    const std::optional<QList<Receipt>> found = undecided(u.db(), error);
    if (!found)
        return std::nullopt;
    QStringList said;
    for (const Receipt& receipt : *found) {
        // Only receipts in the CannotTell state are described; any other state leaves its receipt
        // out.
        if (TillProcess::state(receipt.till) == TillProcess::State::CannotTell)
            said << words(u, receipt);
    }
    return said;
}

QString accountOf(const QString& identity)
{
    // The identity must split on spaces into exactly seven fields, the sixth a whole number from 0
    // to 0xffffffff (the range of a 32-bit uid); otherwise it names no account.
    const QStringList parts = identity.split(QLatin1Char(' '));
    bool read = false;
    const qint64 uid = parts.value(5).toLongLong(&read);
    if (parts.size() != 7 || !read || uid < 0 || uid > 0xffffffffLL)
        return QString();
    const QString name = userName(uid_t(uid));
    // A uid of 1000 with no passwd entry reads as uid 1000.
    return name.isEmpty() ? tr("uid %1").arg(uid) : tr("%1 (uid %2)").arg(name).arg(uid);
}

QString words(const Utility& u, const Receipt& receipt)
{
    // Field 0 of the till identity is used as its machine, field 2 as its process and field 5 as
    // the uid that accountOf reads.
    const QStringList parts = receipt.till.split(QLatin1Char(' '));
    const QString account = accountOf(receipt.till);
    const QString payer = receipt.accountName.isEmpty()
                              ? tr("account %1").arg(receipt.account)
                              : tr("account %1 (%2)").arg(QString::number(receipt.account), receipt.accountName);
    const QString since = receipt.date.isValid() ? receipt.date.toString(QStringLiteral("yyyy-MM-dd hh:mm"))
                                                 : tr("an unknown time");
    // The station mark is the host name, or "unknown" with the machine's id: the id is said once.
    const QString station = receipt.station.section(QLatin1Char(' '), 0, 0);
    const QString what =
        tr("Receipt # %1 of %2 has waited since %3: nobody knows whether the hotel charged %4 to %5.")
            .arg(QString::number(receipt.number), payer, since, u.numStr(receipt.charged, 2),
                 hotelTarget(receipt.selection));
    const QString till = tr("The till that took it ran on %1 (machine %2) as %3, process %4.")
                             .arg(station, parts.value(0), account.isEmpty() ? tr("an account it did not name") : account,
                                  parts.value(2));
    // A till running as uid 0, or one whose account cannot be named, is settled only by root;
    // otherwise its own account or root settles it.
    const QString decides =
        tr("If that till still runs, its cashier is asked there. Once it has stopped, Kelvarin started on that "
           "machine outside any sandbox, as %1, asks about the receipt; until then nobody is asked, and it stands "
           "as paid.")
            .arg(account.isEmpty() || parts.value(5) == QLatin1String("0") ? tr("root")
                                                                            : tr("%1 or as root").arg(account));
    // Four sentences joined by single spaces: what waits, which till took it, why it is unseen
    // here, and what decides it.
    return what + QLatin1Char(' ') + till + QLatin1Char(' ') + whyUnseen(receipt.till) + QLatin1Char(' ') + decides;
}

} // namespace HotelWaiting
