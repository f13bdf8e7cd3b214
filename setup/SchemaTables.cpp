// The 23 tables of the database, column by column in the MySQL spelling: name, type, default,
// NULL rule, key, and how the column differs in the SQLite and PostgreSQL dialects. Text compares
// exactly except where a column says IgnoresCase (the rule is in Schema.h). Schema.cpp turns
// this table into the CREATE statements of each dialect. Then the plain indexes.
#include "Schema.h"

namespace Schema {

const std::vector<Table>& tables()
{
    static const std::vector<Table> kTables = {
        {"Login", {
            // One open session per person: the unique name keeps two stations from both logging the
            // same person in.
            {"Name", "VARCHAR(255)", "''", NotNull, Key::Unique, 0},
            {"Host", "VARCHAR(255)", "''", NotNull, Key::None, 0},
        }},
        {"SysInfo", {
            {"ALINE1", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"ALINE2", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"ALINE3", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"ALINE4", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"ALINE5", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"ALINE6", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"ALINE7", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"RecFooter", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"InvFooter1", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"InvFooter2", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"StatementFooter1", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"StatementFooter2", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"StatementFooter3", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"HandOverFooter", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"Tax1Name", "VARCHAR(25)", "''", NotNull, Key::None, WideInSqlite},
            {"Tax1", "DECIMAL(10,4)", nullptr, Null, Key::None, 0},
            {"Tax2Name", "VARCHAR(25)", "''", NotNull, Key::None, WideInSqlite},
            {"Tax2", "DECIMAL(10,4)", nullptr, Null, Key::None, 0},
            {"TaxMode", "char(1)", "'E'", NotNull, Key::None, 0},
            {"SequenceNo", "INTEGER", "1", NotNull, Key::None, 0},
            {"BaseName", "VARCHAR(25)", "''", NotNull, Key::None, 0},
            {"BaseMarkUp", "DECIMAL(10,4)", "'1'", Null, Key::None, 0},
            {"Tier1Name", "VARCHAR(25)", "''", NotNull, Key::None, 0},
            {"Tier1MarkUp", "DECIMAL(10,4)", "'1'", Null, Key::None, 0},
            {"Tier2Name", "VARCHAR(25)", "''", NotNull, Key::None, 0},
            {"Tier2MarkUp", "DECIMAL(10,4)", "'1'", Null, Key::None, 0},
            {"Rounding", "INT", "'0'", NotNull, Key::None, 0},
            {"ArrearsInterest", "DECIMAL (10,3)", "'0.0'", NotNull, Key::None, 0},
            {"MaxStatementDays", "INT", "'150'", NotNull, Key::None, 0},
        }},
        {"Personel", {
            {"Name", "VARCHAR(60)", "''", NotNull, Key::None, 0},
            {"SP", "VARCHAR(10)", "''", NotNull, Key::None, 0},
            // The login code is kept as a 64-digit hash (LoginCode::hash), so the column is wider than
            // the ten characters a typed code has.
            {"Code", "VARCHAR(64)", nullptr, NotNull, Key::Unique, 0},
            {"Commision", "DECIMAL(10,2)", nullptr, Null, Key::None, 0},
            {"Gross", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"MailStatement", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"EmailRuns", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"Backup", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"CashUp", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"CashDate", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"MonthEnd", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"ReceiveStock", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"PurgeClient", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"MergeClient", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"ModifyClient", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"Inventory", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"Departments", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"Suppliers", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"Stock", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"StockPriceAdjust", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"StockPriceView", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"Reports", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"AuditTrail", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"JornalTrail", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"ViewStatement", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"Discount", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"Preferences", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"TaxControl", "char(1)", "'N'", NotNull, Key::None, 0},
            {"PriceOveride", "char(1)", "'N'", NotNull, Key::None, 0},
            {"AllowUnValidated", "char(1)", "'N'", NotNull, Key::None, 0},
            {"ViewActions", "char(1)", "'N'", NotNull, Key::None, 0},
            {"ViewDocuments", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"CashOnlyLock", "char(1)", "'N'", NotNull, Key::None, 0},
            {"StickyCash", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"Refunds", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"CashAcc", "INTEGER", "'1'", NotNull, Key::None, 0},
            {"VoidInvoice", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"VoidReceipt", "char(1)", "'Y'", NotNull, Key::None, 0},
            {"id", "INTEGER", nullptr, NotNull, Key::Auto, 0},
        }},
        {"Clients", {
            {"Name", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"ShippingAddr", "VARCHAR(255)", "''", NotNull, Key::None, PlainOutsideMySql},
            {"PostalAddr", "VARCHAR(255)", "''", NotNull, Key::None, PlainOutsideMySql},
            {"Email", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"IDno", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"Phone", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"Fax", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"Cell", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"Notes", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"VatNo", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"AccountNumber", "INTEGER", nullptr, NotNull, Key::Auto, 0},
            {"BadDebt", "char(1)", "''", NotNull, Key::None, 0},
            {"KeepCredit", "char(1)", "'N'", NotNull, Key::None, 0},
            {"Created", "date", "'2000-01-01'", NotNull, Key::None, 0},
            {"MerchDiscount", "DECIMAL(5,3)", "'0.0'", NotNull, Key::None, 0},
            {"OtherDiscount", "DECIMAL(5,3)", "'0.0'", NotNull, Key::None, 0},
            {"PriceTier", "INTEGER", "0", NotNull, Key::None, 0},
        }},
        {"Inventory", {
            // What the till's item lookup searches compares without regard to case (Schema.h).
            {"Code", "VARCHAR(13)", "0", NotNull, Key::Primary, IgnoresCase},
            {"Description", "VARCHAR(64)", "''", NotNull, Key::None, IgnoresCase},
            {"Department", "VARCHAR(25)", "''", NotNull, Key::None, 0},
            {"UnitOfMeasure", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"Price", "DECIMAL(10,2)", "'0'", Null, Key::None, 0},
            {"MarkUp", "DECIMAL(10,4)", "'1'", Null, Key::None, 0},
            {"Tier1Price", "DECIMAL(10,2)", "'0'", Null, Key::None, 0},
            {"Tier1MarkUp", "DECIMAL(10,4)", "'1'", Null, Key::None, 0},
            {"Tier2Price", "DECIMAL(10,2)", "'0'", Null, Key::None, 0},
            {"Tier2MarkUp", "DECIMAL(10,4)", "'1'", Null, Key::None, 0},
            {"Cost", "DECIMAL(10,2)", "'0'", Null, Key::None, 0},
            {"Quantity", "DECIMAL(10,3)", "'0'", Null, Key::None, 0},
            {"ReOrder", "DECIMAL(10,3)", "'0'", Null, Key::None, 0},
            {"OnOrder", "DECIMAL(10,3)", "'0'", Null, Key::None, 0},
            {"ToQuantity", "DECIMAL(10,3)", "'0'", Null, Key::None, 0},
            {"OrderDate", "date", "'2000-01-01'", NotNull, Key::None, 0},
            {"Tax1", "char(1)", "'N'", NotNull, Key::None, 0},
            {"Tax2", "char(1)", "'N'", NotNull, Key::None, 0},
            {"Returnable", "char(1)", "'N'", NotNull, Key::None, 0},
            {"Rank", "INTEGER", "0", NotNull, Key::None, 0},
            {"DTR", "INTEGER", "'0'", NotNull, Key::None, 0},
            {"Supplier", "VARCHAR(255)", "''", NotNull, Key::None, 0},
        }},
        {"Invoice", {
            {"MyDate", "datetime", nullptr, Null, Key::None, DateOutsideMySql},
            {"AccountNumber", "INTEGER", nullptr, Null, Key::None, 0},
            {"Email", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"Status", "char(1)", nullptr, Null, Key::None, 0},
            {"MyNumber", "INTEGER", nullptr, NotNull, Key::Auto, 0},
            {"SequenceNo", "INTEGER", "'1'", NotNull, Key::None, 0},
            {"Tax1", "DECIMAL(10,4)", "'0.0000'", NotNull, Key::None, 0},
            {"Tax2", "DECIMAL(10,4)", "'0.0000'", NotNull, Key::None, 0},
            {"Waiter", "varchar(60)", "''", NotNull, Key::None, 0},
        }},
        {"InvoiceItem", {
            {"MyNumber", "INTEGER unsigned", nullptr, NotNull, Key::Auto, 0},
            {"MyDate", "date", nullptr, Null, Key::None, 0},
            {"InvoiceNumber", "INTEGER", nullptr, Null, Key::None, 0},
            {"SP", "VARCHAR(10)", "''", NotNull, Key::None, 0},
            {"Quantity", "DECIMAL(10,3)", nullptr, Null, Key::None, 0},
            {"Category", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"Department", "VARCHAR(25)", "''", NotNull, Key::None, 0},
            {"Code", "VARCHAR(13)", nullptr, Null, Key::None, 0},
            {"UnitOfMeasure", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"DTR", "INTEGER", "'0'", NotNull, Key::None, 0},
            {"Cost", "DECIMAL(10,2)", nullptr, Null, Key::None, 0},
            {"Price", "DECIMAL(10,2)", nullptr, Null, Key::None, 0},
            {"Discount", "DECIMAL(5,3)", "'0.0'", NotNull, Key::None, 0},
            {"Description", "TEXT", nullptr, NotNull, Key::None, 0},
            {"Tax1", "char(1)", "'N'", NotNull, Key::None, 0},
            {"Tax2", "char(1)", "'N'", NotNull, Key::None, 0},
            {"SerialNo", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"Returnable", "char(1)", "'N'", NotNull, Key::None, 0},
            {"Printed", "INTEGER", "0", NotNull, Key::None, 0},
            {"CashUp", "TINYINT", "0", NotNull, Key::None, 0},
        }},
        {"InvoiceItemArchive", {
            {"id", "INTEGER", nullptr, NotNull, Key::Auto, 0},
            {"MyNumber", "INTEGER unsigned", "'0'", NotNull, Key::None, 0},
            {"MyDate", "date", nullptr, Null, Key::None, 0},
            {"InvoiceNumber", "INTEGER", nullptr, Null, Key::None, 0},
            {"SP", "VARCHAR(10)", "''", NotNull, Key::None, 0},
            {"Quantity", "DECIMAL(10,3)", nullptr, Null, Key::None, 0},
            {"Category", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"Department", "VARCHAR(25)", "''", NotNull, Key::None, 0},
            {"Code", "VARCHAR(13)", nullptr, Null, Key::None, 0},
            {"UnitOfMeasure", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"DTR", "INTEGER", "'0'", NotNull, Key::None, 0},
            {"Cost", "DECIMAL(10,2)", nullptr, Null, Key::None, 0},
            {"Price", "DECIMAL(10,2)", nullptr, Null, Key::None, 0},
            {"Discount", "DECIMAL(5,3)", "'0.0'", NotNull, Key::None, 0},
            {"Description", "TEXT", nullptr, NotNull, Key::None, 0},
            {"Tax1", "char(1)", "'N'", NotNull, Key::None, 0},
            {"Tax2", "char(1)", "'N'", NotNull, Key::None, 0},
            {"SerialNo", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"Returnable", "char(1)", "'N'", NotNull, Key::None, 0},
            {"Printed", "INTEGER", "0", NotNull, Key::None, 0},
            {"CashUp", "TINYINT", "0", NotNull, Key::None, 0},
        }},
        {"StockTrace", {
            {"MyDate", "date", nullptr, Null, Key::None, 0},
            {"MyNumber", "INTEGER", nullptr, NotNull, Key::Auto, 0},
            {"SP", "VARCHAR(10)", "''", NotNull, Key::None, 0},
            {"Notes", "VARCHAR(255)", "''", NotNull, Key::None, 0},
        }},
        {"StockTraceItem", {
            {"id", "INTEGER", nullptr, NotNull, Key::Auto, 0},
            {"TraceNumber", "INTEGER unsigned", "'0'", NotNull, Key::None, 0},
            {"Quantity", "DECIMAL(10,3)", nullptr, Null, Key::None, 0},
            {"UnitOfMeasure", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"Description", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"Supplier", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"Adjustment", "char(1)", "'N'", NotNull, Key::None, 0},
            {"Price", "DECIMAL(10,2)", "'0'", Null, Key::None, 0},
            {"MarkUp", "DECIMAL(10,6)", "'1'", Null, Key::None, 0},
            {"Cost", "DECIMAL(10,3)", "'0'", Null, Key::None, 0},
            {"Code", "varchar(13)", "'0'", NotNull, Key::None, 0},
        }},
        {"Journal", {
            {"AccountNumber", "INTEGER", nullptr, Null, Key::None, 0},
            {"Description", "CHAR(2)", "''", NotNull, Key::None, 0},
            {"MyDate", "date", nullptr, Null, Key::None, 0},
            {"Amount", "DECIMAL(10,2)", nullptr, Null, Key::None, 0},
            {"MyNumber", "INTEGER", nullptr, Null, Key::None, 0},
            {"Rounding", "DECIMAL(10,2)", "'0.00'", NotNull, Key::None, 0},
            {"TipAmount", "DECIMAL(10,2)", "'0.00'", NotNull, Key::None, 0},
            {"Status", "char(1)", "''", NotNull, Key::None, 0},
            {"CrossRef", "INTEGER", "0", Null, Key::None, 0},
            // On the shared cash account, the waiter whose balance the row belongs to (the bill's
            // waiter); empty on every other account.
            {"Waiter", "varchar(60)", "''", NotNull, Key::None, 0},
            // The row's own key, in the order rows were written: what a step that asks "written since"
            // compares, and what the day-end marks and moves a row by.
            {"Id", "INTEGER", nullptr, NotNull, Key::Auto, 0},
        }},
        {"JournalArchive", {
            {"AccountNumber", "INTEGER", nullptr, Null, Key::None, 0},
            {"Description", "CHAR(2)", "''", NotNull, Key::None, 0},
            {"MyDate", "date", nullptr, Null, Key::None, 0},
            {"Amount", "DECIMAL(10,2)", nullptr, Null, Key::None, 0},
            {"MyNumber", "INTEGER", nullptr, Null, Key::None, 0},
            {"Rounding", "DECIMAL(10,2)", "'0.00'", NotNull, Key::None, 0},
            {"TipAmount", "DECIMAL(10,2)", "'0.00'", NotNull, Key::None, 0},
            {"Status", "char(1)", "''", NotNull, Key::None, 0},
            {"CrossRef", "INTEGER", "0", Null, Key::None, 0},
            // On the shared cash account, the waiter whose balance the row belongs to (the bill's
            // waiter); empty on every other account.
            {"Waiter", "varchar(60)", "''", NotNull, Key::None, 0},
            // The key the row had in Journal (none for rows archived before rows had keys).
            {"Id", "INTEGER", nullptr, Null, Key::None, 0},
        }},
        {"Receipt", {
            {"MyDate", "datetime", nullptr, Null, Key::None, DateOutsideMySql},
            {"AccountNumber", "INTEGER", nullptr, Null, Key::None, 0},
            {"Email", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"CashAmount", "DECIMAL(10,2)", nullptr, Null, Key::None, 0},
            {"ChequeAmount", "DECIMAL(10,2)", nullptr, Null, Key::None, 0},
            {"CardAmount", "DECIMAL(10,2)", nullptr, Null, Key::None, 0},
            {"EFTAmount", "DECIMAL(10,2)", nullptr, Null, Key::None, 0},
            {"CouponAmount", "DECIMAL(10,2)", nullptr, Null, Key::None, 0},
            {"BadDebtAmount", "DECIMAL(10,2)", nullptr, Null, Key::None, 0},
            {"TipAmount", "DECIMAL(10,2)", "'0.00'", Null, Key::None, NotNullOutsideMySql},
            {"MyNumber", "INTEGER", nullptr, NotNull, Key::Auto, 0},
            {"PayRef", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"Tendered", "DECIMAL(10,2)", "'0.00'", NotNull, Key::None, 0},
            {"ChangeDue", "DECIMAL(10,2)", "'0.00'", NotNull, Key::None, 0},
            {"Balance", "DECIMAL(10,2)", "'0.00'", NotNull, Key::None, 0},
            {"Waiter", "varchar(60)", "''", NotNull, Key::None, 0},
            // On the receipt of minus a refused hotel charge, the number of the receipt it counters: the
            // two stand or go together. 0 on every other receipt.
            {"CounterOf", "INTEGER", "0", NotNull, Key::None, 0},
            // The room or house account a receipt was charged to at the hotel, as the hotel named it
            // ("7,HOUSE BAR"); '' when nothing was charged there.
            {"HotelCharge", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            // While nobody has said whether the hotel made that charge, the station that posted the
            // receipt (its host name): it asks again when it next starts. Written with the receipt, so
            // that a till stopped at any moment after leaves it; '' once the answer has been carried out.
            {"HotelUndecided", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            // While the receipt is undecided, the till program that holds it (TillProcess: its machine,
            // boot, process and that process's start): no other program asks about the receipt while that
            // one runs. '' on receipts an earlier version marked.
            {"HotelTill", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            // What the charge came to once the hotel (or the cashier) answered: "charged", "refused",
            // "notcharged" (never sent) or "notprinted" (the print was declined, so never sent); '' while
            // nobody has. Written as soon as it is known, so that the outcome of a receipt still marked
            // undecided is carried out, never asked, after a stop.
            {"HotelAnswer", "VARCHAR(16)", "''", NotNull, Key::None, 0},
        }},
        {"Supply", {
            {"Company", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"Contact", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"Email", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"Tel", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"Fax", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"Cell", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"PostalAddr", "VARCHAR(255)", "''", NotNull, Key::None, PlainOutsideMySql},
            {"PhysicalAddr", "VARCHAR(255)", "''", NotNull, Key::None, PlainOutsideMySql},
            {"Notes", "VARCHAR(255)", "''", NotNull, Key::None, PlainOutsideMySql},
        }},
        {"Images", {
            {"Code", "VARCHAR(13)", "0", NotNull, Key::Primary, 0},
            {"Label", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"Image", "MEDIUMBLOB", nullptr, NotNull, Key::None, EmptyDefaultInSqlite},
        }},
        {"Departments", {
            {"Department", "VARCHAR(25)", "''", NotNull, Key::Primary, 0},
            {"Rank", "INTEGER", "0", NotNull, Key::None, 0},
            {"Image", "MEDIUMBLOB", nullptr, NotNull, Key::None, EmptyDefaultInSqlite},
            {"Printer", "INTEGER", "0", NotNull, Key::None, 0},
        }},
        {"Interest", {
            {"AccountNumber", "INTEGER", nullptr, Null, Key::None, 0},
            {"MyDate", "date", nullptr, Null, Key::None, 0},
            {"D30", "DECIMAL(10,2)", "'0'", Null, Key::None, 0},
            {"D60", "DECIMAL(10,2)", "'0'", Null, Key::None, 0},
            {"D90", "DECIMAL(10,2)", "'0'", Null, Key::None, 0},
            {"D120", "DECIMAL(10,2)", "'0'", Null, Key::None, 0},
        }},
        {"Actions", {
            {"id", "INTEGER", nullptr, NotNull, Key::Auto, 0},
            {"MyDate", "datetime", nullptr, Null, Key::None, 0},
            {"Action", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"Who", "VARCHAR(64)", "''", NotNull, Key::None, 0},
            {"Info", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"Status", "char(1)", "''", NotNull, Key::None, 0},
        }},
        {"Returns", {
            {"id", "INTEGER", nullptr, NotNull, Key::Auto, 0},
            {"InvoiceNumber", "INTEGER", "'0'", Null, Key::None, 0},
            {"InvoiceItemNumber", "INTEGER", "'0'", Null, Key::None, 0},
            {"DateDone", "date", nullptr, Null, Key::None, 0},
            {"Status", "char(1)", nullptr, Null, Key::None, 0},
        }},
        {"DTRHistory", {
            {"id", "INTEGER", nullptr, NotNull, Key::Auto, 0},
            {"AccountNumber", "INTEGER", "'0'", Null, Key::None, 0},
            {"InvoiceItemNumber", "INTEGER unsigned", nullptr, Null, Key::None, 0},
            {"Code", "varchar(13)", nullptr, Null, Key::None, 0},
            {"DateDue", "date", nullptr, Null, Key::None, 0},
            {"Sent", "char(1)", "'N'", Null, Key::None, 0},
        }},
        {"Compositions", {
            {"Code", "INTEGER", nullptr, NotNull, Key::Auto, 0},
            {"Department", "VARCHAR(25)", "''", NotNull, Key::None, 0},
            {"Description", "TEXT", nullptr, NotNull, Key::None, 0},
            {"Remark", "TEXT", "''", NotNull, Key::None, NoDefaultInSqlite},
        }},
        {"CompositionContents", {
            {"id", "INTEGER", nullptr, NotNull, Key::Auto, 0},
            {"Quantity", "DECIMAL(10,3)", nullptr, Null, Key::None, 0},
            {"Code", "VARCHAR(13)", nullptr, Null, Key::None, 0},
            {"Discountable", "char(1)", "'Y'", Null, Key::None, 0},
            {"Discount", "DECIMAL(5,3)", "'0'", Null, Key::None, 0},
            {"CompId", "INTEGER", nullptr, Null, Key::None, 0},
        }},
        {"Voids", {
            {"Reason", "VARCHAR(255)", "''", NotNull, Key::None, 0},
            {"DocType", "CHAR(2)", "''", NotNull, Key::None, 0},
            {"Number", "INTEGER", nullptr, Null, Key::None, 0},
            {"MyDate", "date", nullptr, Null, Key::None, 0},
            {"Who", "VARCHAR(10)", "''", NotNull, Key::None, 0},
        }},
    };
    return kTables;
}

const std::vector<Index>& indexes()
{
    static const std::vector<Index> kIndexes = {
        // The till's item lookup compares code and description without regard to case. MySQL compares
        // the two columns in their case-insensitive collation, so plain indexes serve it (the code has
        // its key); PostgreSQL and SQLite index the upper-cased columns the lookup compares.
        {"inventory_description", "Inventory", "Description", OnMySql},
        {"inventory_code_upper", "Inventory", "UPPER(Code)", OnSqlite | OnPostgreSql},
        {"inventory_description_upper", "Inventory", "UPPER(Description)", OnSqlite | OnPostgreSql},
        // The pending bill of an account, and the pending orders.
        {"invoice_account_status", "Invoice", "AccountNumber, Status", OnEvery},
        {"invoice_status", "Invoice", "Status", OnEvery},
        // A bill's lines, and the sales of a period.
        {"invoiceitem_invoice", "InvoiceItem", "InvoiceNumber", OnEvery},
        {"invoiceitem_date", "InvoiceItem", "MyDate", OnEvery},
        {"invoiceitemarchive_invoice", "InvoiceItemArchive", "InvoiceNumber", OnEvery},
        {"invoiceitemarchive_date", "InvoiceItemArchive", "MyDate", OnEvery},
        // The sales of a description (the six-month report), read from the index alone in description
        // order. MySQL cannot index a whole TEXT column: there the report reads the lines themselves.
        {"invoiceitem_description", "InvoiceItem", "Description, MyDate, Category, Quantity, InvoiceNumber",
         OnSqlite | OnPostgreSql},
        {"invoiceitemarchive_description", "InvoiceItemArchive",
         "Description, MyDate, Category, Quantity, InvoiceNumber", OnSqlite | OnPostgreSql},
        // The archived lines the day-end cash-up has not counted yet: a handful among millions.
        {"invoiceitemarchive_cashup", "InvoiceItemArchive", "CashUp", OnEvery},
        // An item's sales, deliveries and opening stock, which the stock recount adds up by code.
        {"invoiceitem_code", "InvoiceItem", "Code", OnEvery},
        {"invoiceitemarchive_code", "InvoiceItemArchive", "Code", OnEvery},
        {"stocktraceitem_code", "StockTraceItem", "Code", OnEvery},
        // An account's journal (balances, statements, age analysis), and the journal of a period.
        {"journal_account_date", "Journal", "AccountNumber, MyDate", OnEvery},
        // An account's unpaid invoices, and its balance read from the index alone.
        {"journal_account_open", "Journal", "AccountNumber, Description, CrossRef, MyNumber, Amount, Rounding", OnEvery},
        // A waiter's balance on the shared cash account and the bills still open in it, read from the
        // index alone.
        {"journal_account_waiter", "Journal", "AccountNumber, Waiter, Description, MyNumber, CrossRef, Amount, Rounding",
         OnEvery},
        // The bills of a waiter (or of an account, under the waiter '') not yet marked settled, however
        // many settled ones her history holds: only those rows where the database keeps a partial index,
        // so that no estimate of how many of her rows are open makes a planner read them all.
        {"journal_waiter_open", "Journal", "AccountNumber, Waiter, CrossRef, Description, MyNumber, Amount, Rounding",
         OnSqlite | OnPostgreSql, "CrossRef=0 AND Description IN ('I','RF')"},
        {"journal_waiter_open", "Journal", "AccountNumber, Waiter, CrossRef, Description, MyNumber, Amount, Rounding",
         OnMySql},
        {"journal_date", "Journal", "MyDate", OnEvery},
        // A document's journal row, which a receipt marks paid.
        {"journal_number", "Journal", "MyNumber", OnEvery},
        {"journalarchive_account_date", "JournalArchive", "AccountNumber, MyDate", OnEvery},
        {"journalarchive_date", "JournalArchive", "MyDate", OnEvery},
        // An archived document's journal rows, which tell a quote or a voided invoice from a sale.
        {"journalarchive_number", "JournalArchive", "MyNumber", OnEvery},
        // A document's voids: whether a number was voided (the receipt's kept number, a take-back).
        {"voids_number", "Voids", "Number, DocType", OnEvery},
        // An account's receipts.
        {"receipt_account", "Receipt", "AccountNumber", OnEvery},
        // The receipt that booked a payment's authorisation, so that it is not booked twice.
        {"receipt_payref", "Receipt", "PayRef", OnEvery},
        // The counter of a receipt, which its void looks for.
        {"receipt_counterof", "Receipt", "CounterOf", OnEvery},
        // The hotel charges a station left undecided, which it asks about when it starts.
        {"receipt_hotelundecided", "Receipt", "HotelUndecided", OnEvery},
        // An invoice's returnable items (a bill's lines replaced, a quote closed).
        {"returns_invoice", "Returns", "InvoiceNumber", OnEvery},
    };
    return kIndexes;
}

} // namespace Schema
