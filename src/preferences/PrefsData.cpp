/*
 * Reads and writes the preferences dialog's database rows: the single SysInfo row of business
 * details, the Personel user rows with their rights, the Login rows, and name and number lookups
 * in Clients. Each function runs one statement, or one per call of userNames, on the caller's
 * QSqlQuery through Sql::exec with named bindings, and returns false only when a statement fails.
 * Output parameters are cleared or zeroed first, so a missing row reads as empty or 0 with a true
 * result, not as a failure. SysInfo and user columns come from the fixed lists sysInfoColumns()
 * and rightColumns(), whose order sets the positions in the value lists.
 */
#include "preferences/PrefsData.h"

#include "core/PersonName.h"
#include "core/SqlDialect.h"

namespace PrefsData {

// The index of a name here is its index in readSysInfo's values and in writeSysInfo's column
// numbers, so reordering or inserting a name shifts every index callers use.
const QStringList& sysInfoColumns()
{
    static const QStringList columns = {
        QStringLiteral("ALINE1"),           QStringLiteral("ALINE2"),           QStringLiteral("ALINE3"),
        QStringLiteral("ALINE4"),           QStringLiteral("ALINE5"),           QStringLiteral("ALINE6"),
        QStringLiteral("ALINE7"),           QStringLiteral("InvFooter1"),       QStringLiteral("InvFooter2"),
        QStringLiteral("RecFooter"),        QStringLiteral("StatementFooter1"), QStringLiteral("StatementFooter2"),
        QStringLiteral("StatementFooter3"), QStringLiteral("Tax1"),             QStringLiteral("Tax1Name"),
        QStringLiteral("Tax2"),             QStringLiteral("Tax2Name"),         QStringLiteral("HandOverFooter"),
        QStringLiteral("TaxMode"),          QStringLiteral("BaseName"),         QStringLiteral("BaseMarkUp"),
        QStringLiteral("Tier1Name"),        QStringLiteral("Tier1MarkUp"),      QStringLiteral("Tier2Name"),
        QStringLiteral("Tier2MarkUp"),      QStringLiteral("Rounding"),         QStringLiteral("ArrearsInterest"),
        QStringLiteral("MaxStatementDays"),
    };
    return columns;
}

// The rights in the order readUser reads them after SP, Commision, Gross and CashAcc, and
// writeUser writes them after Gross.
const QStringList& rightColumns()
{
    static const QStringList columns = {
        QStringLiteral("MailStatement"),  QStringLiteral("EmailRuns"),        QStringLiteral("Backup"),
        QStringLiteral("CashUp"),         QStringLiteral("CashDate"),         QStringLiteral("MonthEnd"),
        QStringLiteral("ReceiveStock"),   QStringLiteral("PurgeClient"),      QStringLiteral("MergeClient"),
        QStringLiteral("Inventory"),      QStringLiteral("Departments"),      QStringLiteral("Suppliers"),
        QStringLiteral("Stock"),          QStringLiteral("Reports"),          QStringLiteral("AuditTrail"),
        QStringLiteral("JornalTrail"),    QStringLiteral("ViewStatement"),    QStringLiteral("Discount"),
        QStringLiteral("Preferences"),    QStringLiteral("TaxControl"),       QStringLiteral("PriceOveride"),
        QStringLiteral("AllowUnValidated"), QStringLiteral("ViewActions"),    QStringLiteral("CashOnlyLock"),
        QStringLiteral("Refunds"),        QStringLiteral("ModifyClient"),     QStringLiteral("ViewDocuments"),
        QStringLiteral("StockPriceAdjust"), QStringLiteral("StockPriceView"), QStringLiteral("StickyCash"),
        QStringLiteral("VoidInvoice"),    QStringLiteral("VoidReceipt"),
    };
    return columns;
}

bool readSysInfo(QSqlQuery& q, QVariantList* values)
{
    // values stays empty when SysInfo has no row, with a true result, so a caller tells "no row"
    // from failure by the empty list.
    values->clear();
    if (!Sql::exec(q, QStringLiteral("SELECT ") + sysInfoColumns().join(QLatin1Char(',')) +
                          QStringLiteral(" FROM SysInfo")))
        return false;
    // Only the first row is read; values then holds one entry per column, in column order.
    if (q.next()) {
        for (int i = 0; i < sysInfoColumns().size(); ++i)
            values->append(q.value(i));
    }
    return true;
}

bool writeSysInfo(QSqlQuery& q, const QVariantList& values, const QList<int>& columns)
{
    QStringList sets;
    Sql::Bindings bindings;
    const QStringList& names = sysInfoColumns();
    // Indices outside the column list or past the end of values are skipped: with 28 columns, {0,
    // 40} writes ALINE1 only. Each binding is named after its column.
    for (const int i : columns) {
        if (i < 0 || i >= names.size() || i >= values.size())
            continue;
        sets << names.at(i) + QStringLiteral("=:") + names.at(i);
        bindings << qMakePair(names.at(i), values.at(i));
    }
    // With no column left, no statement runs and the result is true.
    if (sets.isEmpty())
        return true;
    // SysInfo holds one row.
    return Sql::exec(q, QStringLiteral("UPDATE SysInfo SET ") + sets.join(QLatin1Char(',')), bindings);
}

bool cashAccounts(QSqlQuery& q, QStringList* names)
{
    names->clear();
    // Names starting with CASH or TILL in any letter case, ordered by account number.
    if (!Sql::exec(q, QStringLiteral("SELECT Name FROM Clients WHERE UPPER(Name) LIKE 'CASH%' OR UPPER(Name) LIKE 'TILL%' "
                                     "ORDER BY AccountNumber")))
        return false;
    while (q.next())
        names->append(q.value(0).toString());
    return true;
}

bool accountName(QSqlQuery& q, int account, QString* name)
{
    name->clear();
    if (!Sql::exec(q, QStringLiteral("SELECT Name FROM Clients WHERE AccountNumber=:account"),
                   {{QStringLiteral("account"), account}}))
        return false;
    // name stays empty when no client has that number; the result is still true.
    if (q.next())
        *name = q.value(0).toString();
    return true;
}

bool accountNumber(QSqlQuery& q, const QString& name, int* account)
{
    *account = 0;
    if (!Sql::exec(q, QStringLiteral("SELECT AccountNumber FROM Clients WHERE Name=:name"),
                   {{QStringLiteral("name"), name}}))
        return false;
    // account stays 0 when no client has that name.
    if (q.next())
        *account = q.value(0).toInt();
    return true;
}

bool userNames(QSqlQuery& q, QStringList* names)
{
    names->clear();
    if (!Sql::exec(q, QStringLiteral("SELECT Name FROM Personel")))
        return false;
    while (q.next())
        names->append(q.value(0).toString());
    return true;
}

bool userNamedAlike(QSqlQuery& q, const QString& name, QString* existing)
{
    existing->clear();
    // Drops trailing whitespace only, so "Ann " and "Ann" are compared alike, while leading spaces
    // stay.
    const auto bare = [](const QString& text) {
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1).isSpace())
            --end;
        return text.left(end);
    };
    QStringList names;
    if (!userNames(q, &names))
        return false;
    for (const QString& n : std::as_const(names)) {
        // existing takes the stored spelling of the first match, and stays empty when none
        // matches.
        if (PersonName::key(bare(n)) == PersonName::key(bare(name))) {
            *existing = n;
            break;
        }
    }
    return true;
}

bool readUser(QSqlQuery& q, const QString& name, QVariantMap* row)
{
    row->clear();
    const QStringList columns = QStringList{QStringLiteral("SP"), QStringLiteral("Commision"), QStringLiteral("Gross"),
                                            QStringLiteral("CashAcc")} +
                                rightColumns();
    if (!Sql::exec(q, QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) +
                          QStringLiteral(" FROM Personel WHERE Name=:name"),
                   {{QStringLiteral("name"), name}}))
        return false;
    // No user of that name gives an empty row and a true result.
    if (!q.next())
        return true;
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant v = q.value(i);
        // One-letter codes come blank-padded from CHAR columns on PostgreSQL.
        row->insert(columns.at(i), i >= 2 && i != 3 ? QVariant(Sql::code(v)) : v);
    }
    return true;
}

bool writeUser(QSqlQuery& q, const QString& name, const QVariantMap& row, const QString& codeHash)
{
    QStringList columns = {QStringLiteral("SP")};
    // An empty hash leaves the stored Code as it is; a non-empty one replaces it.
    if (!codeHash.isEmpty())
        columns << QStringLiteral("Code");
    columns << QStringLiteral("Commision") << QStringLiteral("Gross") << rightColumns() << QStringLiteral("CashAcc");
    QStringList sets;
    Sql::Bindings bindings;
    for (const QString& column : std::as_const(columns)) {
        sets << column + QStringLiteral("=:") + column;
        // A column absent from row is bound to QVariantMap::value's default, an invalid QVariant.
        bindings << qMakePair(column, column == QLatin1String("Code") ? QVariant(codeHash) : row.value(column));
    }
    // The row is chosen by the binding "whose", a name no column in the SET list has.
    bindings << qMakePair(QStringLiteral("whose"), QVariant(name));
    return Sql::exec(q, QStringLiteral("UPDATE Personel SET ") + sets.join(QLatin1Char(',')) +
                            QStringLiteral(" WHERE Name=:whose"),
                     bindings);
}

bool codeInUse(QSqlQuery& q, const QString& codeHash, const QString& name, bool* inUse)
{
    *inUse = false;
    if (!Sql::exec(q, QStringLiteral("SELECT COUNT(*) FROM Personel WHERE Code=:code AND Name<>:name"),
                   {{QStringLiteral("code"), codeHash}, {QStringLiteral("name"), name}}))
        return false;
    *inUse = q.next() && q.value(0).toInt() > 0;
    return true;
}

bool addUser(QSqlQuery& q, const QString& name, const QString& initials, const QString& codeHash)
{
    // Only Name, SP and Code are given; every other column takes whatever the table supplies.
    return Sql::exec(q, QStringLiteral("INSERT INTO Personel (Name, SP, Code) VALUES (:name, :sp, :code)"),
                     {{QStringLiteral("name"), name}, {QStringLiteral("sp"), initials}, {QStringLiteral("code"), codeHash}});
}

bool deleteUser(QSqlQuery& q, const QString& name)
{
    // Deletes every Personel row with that exact name; the Login rows are removed separately by
    // deleteLogins.
    return Sql::exec(q, QStringLiteral("DELETE FROM Personel WHERE Name=:name"), {{QStringLiteral("name"), name}});
}

bool deleteLogins(QSqlQuery& q, const QString& name)
{
    return Sql::exec(q, QStringLiteral("DELETE FROM Login WHERE Name=:name"), {{QStringLiteral("name"), name}});
}

} // namespace PrefsData
