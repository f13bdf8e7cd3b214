#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

class Utility;
class WaitCursor;

// The print documents of the client trails, the renewal notices, the received-stock trace and the
// supplier order forms. The SQL lives here, apart from the services that run the documents through
// the engine, so tests can build a document without a window. Every builder that reads the database
// shows the database-error box when a query fails and then returns false (or an empty text).
namespace TrailDocuments {

// The Journal trail of `account`: every row of the Journal and its archive but voids and quotes, in
// date order, the dates told apart by alternating colours. Empty after a database error; an account
// without rows gives the head alone.
QString journal(const Utility& u, int account);

// The audit trail of `account`: the lines of all its invoices, current and archived, in date order.
// It reads them in one ordered query and needs no scratch table, so no other station waits on it.
// `anyInvoice` tells whether the account has an invoice at all. Empty after a database error.
QString audit(const Utility& u, int account, bool* anyInvoice);

// One open renewal of DTRHistory.
struct Renewal {
    qint64 id = 0;
    int account = 0;
    QString code;
    QDate due;
};
// The renewals not yet sent that fall due from `today` up to 20 days on, oldest first.
bool dueRenewals(const Utility& u, const QDate& today, QList<Renewal>* due);
// The notice of `renewal`, addressed to the client of its own account and shown as `account` (the
// account it resolved to). Empty after a database error.
QString renewalNotice(const Utility& u, const Renewal& renewal, int account, const QDate& today);

// One receiving of stock.
struct StockTrace {
    QString date;
    qint64 number = 0;
    QString sp;
    QString notes;
};
// The stock traces of the month of `month`, in date order.
bool stockTraces(const Utility& u, const QDate& month, QList<StockTrace>* traces);
// The document of one trace: its lines grouped under their suppliers. Empty after a database error.
QString stockTrace(const Utility& u, const StockTrace& trace);

struct Supplier {
    QString company, contact, tel, fax, postal, physical, email, cell;
};
bool suppliers(const Utility& u, QList<Supplier>* all);

// One item of an order form and the quantity ordered.
struct OrderLine {
    QString code;
    double quantity = 0;
};
// The order form of `supplier` for its items whose stock and quantity on order have fallen to the
// re-order level; `lines` gets what it orders (none: no form, `doc` stays empty). `account` is the
// current client account, part of the form's number. False after a database error.
bool orderForm(const Utility& u, const Supplier& supplier, const QDate& today, int account, QString* doc,
               QList<OrderLine>* lines);
// Adds the quantities of a form that went out to the items' quantity on order, all or none. False
// after a database error (shown; nothing changed).
bool raiseOnOrder(const Utility& u, const QList<OrderLine>& lines);



} // namespace TrailDocuments
