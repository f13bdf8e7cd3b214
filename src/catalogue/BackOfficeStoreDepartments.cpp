// The departments: the rows behind the till's touch grid and the kitchen printers.
#include "catalogue/BackOfficeStore.h"
#include "catalogue/BackOfficeStorePrivate.h"

#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"

#include <QSqlQuery>

namespace BackOffice {

bool departments(QList<Department>* rows)
{
    // Each row is appended in Rank order; rows with the same rank come in whatever order the
    // database gives.
    rows->clear();
    QSqlQuery q(utils->db());
    if (!Sql::exec(q, QStringLiteral("SELECT Department,Image,Rank,Printer FROM Departments ORDER BY Rank")))
        return detail::failed(q);
    while (q.next())
        rows->append({q.value(0).toString(), q.value(1).toByteArray(), q.value(2).toInt(), q.value(3).toInt()});
    return true;
}

bool departmentNames(QStringList* names)
{
    names->clear();
    QSqlQuery q(utils->db());
    // The name breaks ties between equal ranks, so the chooser order is stable.
    if (!Sql::exec(q, QStringLiteral("SELECT Department FROM Departments ORDER BY Rank, Department")))
        return detail::failed(q);
    while (q.next())
        names->append(q.value(0).toString());
    return true;
}

bool departmentImage(const QString& name, QByteArray* image, bool* found)
{
    *found = false;
    QSqlQuery q(utils->db());
    if (!Sql::exec(q, QStringLiteral("SELECT Image FROM Departments WHERE Department=:name"),
                   {{QStringLiteral("name"), name}}))
        return detail::failed(q);
    // A department with no row or a null Image leaves image untouched and found false.
    if (q.next() && !q.value(0).isNull()) {
        *found = true;
        *image = q.value(0).toByteArray();
    }
    return true;
}

bool findDepartment(const QString& name, QString* found)
{
    found->clear();
    QSqlQuery q(utils->db());
    // Both sides are upper-cased, so "Bakery" finds a stored "BAKERY"; the stored spelling is
    // returned, the first row when several match.
    if (!Sql::exec(q, QStringLiteral("SELECT Department FROM Departments WHERE UPPER(Department)=:name"),
                   {{QStringLiteral("name"), name.toUpper()}}))
        return detail::failed(q);
    if (q.next())
        *found = q.value(0).toString();
    return true;
}

bool nextDepartmentRank(int* rank)
{
    QSqlQuery q(utils->db());
    // On an empty table MAX gives NULL, which still comes back as one row and reads as 0; with
    // ranks 0 and 3 the result is 4.
    if (!Sql::exec(q, QStringLiteral("SELECT MAX(Rank)+1 FROM Departments")))
        return detail::failed(q);
    *rank = q.next() ? q.value(0).toInt() : 1;
    return true;
}

bool addDepartment(const QString& name, int printer, const QByteArray& image, int rank)
{
    QSqlQuery q(utils->db());
    // The name is upper-cased and the image bound as Latin-1 text, one character per byte.
    if (!Sql::exec(q,
                   QStringLiteral("INSERT INTO Departments (Department,Printer,Image,Rank) "
                                  "VALUES (:name,:printer,:image,:rank)"),
                   {{QStringLiteral("name"), name.toUpper()},
                    {QStringLiteral("printer"), printer},
                    {QStringLiteral("image"), QString::fromLatin1(image)},
                    {QStringLiteral("rank"), rank}}))
        return detail::failed(q);
    return true;
}

// Three updates in one transaction, keyed on the old name; any failure rolls all of them back.
bool updateDepartment(const QString& oldName, const QString& newName, const QByteArray& image, int printer)
{
    SqlTransaction transaction(utils->db());
    if (!transaction.isActive())
        return detail::notBegun(transaction);
    QSqlQuery q(utils->db());
    // Only the new name is upper-cased; the old one is matched as passed, so it must be the stored
    // spelling.
    const Sql::Bindings names = {{QStringLiteral("name"), newName.toUpper()}, {QStringLiteral("old"), oldName}};
    if (!Sql::exec(q,
                   QStringLiteral("UPDATE Departments SET Department=:name, Image=:image, Printer=:printer "
                                  "WHERE Department=:old"),
                   names + Sql::Bindings{{QStringLiteral("image"), QString::fromLatin1(image)}, {QStringLiteral("printer"), printer}}))
        return detail::failed(q, transaction);
    // The items and the compositions follow the department, or the till would no longer find them.
    if (!Sql::exec(q, QStringLiteral("UPDATE Inventory SET Department=:name WHERE Department=:old"), names))
        return detail::failed(q, transaction);
    // As with the Inventory step, a failure here rolls back the renamed department and its moved
    // items too.
    if (!Sql::exec(q, QStringLiteral("UPDATE Compositions SET Department=:name WHERE Department=:old"), names))
        return detail::failed(q, transaction);
    return detail::commit(transaction);
}

bool deleteDepartment(const QString& name)
{
    QSqlQuery q(utils->db());
    // Only the Departments row goes; items and compositions keep the department name they had.
    if (!Sql::exec(q, QStringLiteral("DELETE FROM Departments WHERE Department=:name"),
                   {{QStringLiteral("name"), name}}))
        return detail::failed(q);
    return true;
}

bool moveDepartment(const QString& name, int from, int to)
{
    SqlTransaction transaction(utils->db());
    if (!transaction.isActive())
        return detail::notBegun(transaction);
    QSqlQuery q(utils->db());
    // Finds who holds the target rank, skipping the moved department itself; when several do, the
    // first by name is the one swapped.
    if (!Sql::exec(q,
                   QStringLiteral("SELECT Department FROM Departments WHERE Rank=:to AND Department<>:name "
                                  "ORDER BY Department"),
                   {{QStringLiteral("to"), to}, {QStringLiteral("name"), name}}))
        return detail::failed(q, transaction);
    const bool swapped = q.next();
    const QString neighbour = swapped ? q.value(0).toString() : QString();
    // The result must be released before q runs the first UPDATE.
    q.finish();
    if (!Sql::exec(q, QStringLiteral("UPDATE Departments SET Rank=:to WHERE Department=:name"),
                   {{QStringLiteral("to"), to}, {QStringLiteral("name"), name}}))
        return detail::failed(q, transaction);
    // Moving DRINKS from 2 to 1 while FOOD holds 1 gives DRINKS 1 and FOOD 2; with no one at 1,
    // only DRINKS changes.
    if (swapped
        && !Sql::exec(q, QStringLiteral("UPDATE Departments SET Rank=:from WHERE Department=:name"),
                      {{QStringLiteral("from"), from}, {QStringLiteral("name"), neighbour}}))
        return detail::failed(q, transaction);
    return detail::commit(transaction);
}

} // namespace BackOffice
