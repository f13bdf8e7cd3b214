#pragma once

class Utility;

// The scratch table `temp`: one invoice's sale lines copied out for a document, and at the same time
// the lock between stations (a station that finds `temp` waits for it). Created and filled by the
// constructor, dropped by the destructor on every path, so a failed select never keeps the lock.
//
//     TempInvoiceItems lines(*utils, invoiceNumber, false);
//     if (!lines.isReady()) return ...;             // the error has been shown
//     QSqlQuery q(utils->db()); q.exec("SELECT ... FROM temp ..."); ... read all rows ...
//     lines.drop();                                  // right after the select, before walking rows
//
// A station that finds `temp` present waits for it (one-second sleeps, Platform::sleepSeconds) and
// after 16 of them asks whether to force it ("Force" drops the other station's table, "Wait" asks again
// after 15 more). The lines are copied in MyNumber order, the archived ones after the current ones when
// `alsoArchive` is set. Only a table this object created is ever dropped by it.
//
// Create and drop are DDL, which MySQL commits implicitly: do not hold an SqlTransaction on the same
// connection across the life of this object. Asked for while one is open, the table is not created
// (an error is shown and the object is not ready), so the open transaction stays whole.
class TempInvoiceItems
{
public:
    TempInvoiceItems(Utility& services, int invoiceNumber, bool alsoArchive);
    ~TempInvoiceItems();
    TempInvoiceItems(const TempInvoiceItems&) = delete;
    TempInvoiceItems& operator=(const TempInvoiceItems&) = delete;

    // True when `temp` holds the invoice's lines (until drop()).
    bool isReady() const { return m_ready; }
    // Drops `temp` now (once); the destructor does it otherwise.
    void drop();

private:
    Utility& m_utils;
    bool m_ready = false;
    bool m_created = false;
    bool m_dropped = false;
};
