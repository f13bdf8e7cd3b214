#pragma once

// The text columns of a sale line, a row of the till's sale list `VendListView`. Only the first four
// are visible; the rest carry what the invoice line needs when the sale is posted.
namespace SaleLine {
enum Column {
    Quantity = 0,
    Description = 1,
    Discount = 2,    // percent
    Amount = 3,      // line amount after discount
    Category = 4,    // "Inventory", "Remarks" or "Notes" ("Notes" lines stay off the invoice)
    Code = 5,
    Unit = 6,
    TimeAdded = 7,   // "yyyy-MM-dd hh:mm:ss"
    Tax1 = 8,        // "Y" or "N"
    Tax2 = 9,        // "Y" or "N"
    Serial = 10,
    SalesPerson = 11,
    Department = 12,
    Cost = 13,
    Returnable = 14, // "Y" or "N"
    DaysToRenew = 15,
    Printed = 16,
    ColumnCount = 17
};
} // namespace SaleLine
