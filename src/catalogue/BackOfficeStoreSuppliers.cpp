// The suppliers (the Supply table).
#include "catalogue/BackOfficeStore.h"
#include "catalogue/BackOfficeStorePrivate.h"

#include "core/SqlDialect.h"
#include "core/Utility.h"

#include <QSqlQuery>

namespace BackOffice {

namespace {

// The columns of a supplier as they are written, upper-cased like every stored supplier text.
Sql::Bindings supplierValues(const Supplier& row)
{
    // Each key matches a placeholder shared by the INSERT and the UPDATE below; "postal" and
    // "physical" bind the PostalAddr and PhysicalAddr columns.
    return {{QStringLiteral("company"), row.company.toUpper()},
            {QStringLiteral("contact"), row.contact.toUpper()},
            {QStringLiteral("email"), row.email.toUpper()},
            {QStringLiteral("tel"), row.tel.toUpper()},
            {QStringLiteral("fax"), row.fax.toUpper()},
            {QStringLiteral("cell"), row.cell.toUpper()},
            {QStringLiteral("postal"), row.postal.toUpper()},
            {QStringLiteral("physical"), row.physical.toUpper()},
            {QStringLiteral("notes"), row.notes.toUpper()}};
}

} // namespace

// Reads every supplier, ordered by company; on failure the caller's list keeps whatever it held,
// because it is cleared only after the query has run.
bool suppliers(QList<Supplier>* rows)
{
    QSqlQuery q(utils->db());
    if (!Sql::exec(q, QStringLiteral("SELECT Company, Contact, Email, Tel, Fax, Cell, Notes, PostalAddr, "
                                     "PhysicalAddr FROM Supply ORDER BY Company")))
        return detail::failed(q);
    rows->clear();
    while (q.next()) {
        Supplier row;
        // The pointers follow the SELECT's column order, where Notes comes seventh and the two
        // addresses come last, not the struct's order; the SELECT, this array and the count 9 must
        // change together.
        QString* cells[] = {&row.company, &row.contact, &row.email, &row.tel, &row.fax,
                            &row.cell,    &row.notes,   &row.postal, &row.physical};
        for (int i = 0; i < 9; ++i)
            *cells[i] = q.value(i).toString();
        rows->append(row);
    }
    return true;
}

bool addSupplier(const Supplier& row)
{
    QSqlQuery q(utils->db());
    if (!Sql::exec(q,
                   QStringLiteral("INSERT INTO Supply (Company, Contact, Email, Tel, Fax, Cell, PostalAddr, "
                                  "PhysicalAddr, Notes) VALUES (:company,:contact,:email,:tel,:fax,:cell,:postal,"
                                  ":physical,:notes)"),
                   supplierValues(row)))
        return detail::failed(q);
    return true;
}

// `current` is the company as it is stored now, matched exactly; binding the edited company as
// well lets one call rename a supplier, and every row with that company is rewritten.
bool updateSupplier(const QString& current, const Supplier& row)
{
    QSqlQuery q(utils->db());
    if (!Sql::exec(q,
                   QStringLiteral("UPDATE Supply SET Company=:company, Contact=:contact, Email=:email, Tel=:tel, "
                                  "Fax=:fax, Cell=:cell, PostalAddr=:postal, PhysicalAddr=:physical, Notes=:notes "
                                  "WHERE Company=:current"),
                   supplierValues(row) + Sql::Bindings{{QStringLiteral("current"), current}}))
        return detail::failed(q);
    return true;
}

bool deleteSupplier(const QString& company)
{
    QSqlQuery q(utils->db());
    // The match is on the company text exactly as passed, so the caller has to give it as stored.
    if (!Sql::deleteOneRow(q, QStringLiteral("Supply"), QStringLiteral("Company=:company"),
                           {{QStringLiteral("company"), company}}))
        return detail::failed(q);
    return true;
}

bool supplierNames(QStringList* names)
{
    // Unlike suppliers, the list is emptied before the query, so a failed read leaves it empty;
    // the names come in no set order.
    names->clear();
    QSqlQuery q(utils->db());
    // UPPER lets the names compare with the upper-cased texts this file writes, even for rows
    // written elsewhere.
    if (!Sql::exec(q, QStringLiteral("SELECT UPPER(Company) FROM Supply")))
        return detail::failed(q);
    while (q.next())
        names->append(q.value(0).toString());
    return true;
}

} // namespace BackOffice
