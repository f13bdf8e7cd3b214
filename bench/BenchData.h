#pragma once

#include "Bench.h"

namespace Bench {

// Makes the schema with its sample rows and fills it: `items` catalogue rows with 13-digit codes and
// `sales` past cash sales of five lines each on the CASH account (invoice, lines, journal and receipt
// rows, as a day of trading leaves them). Multi-row inserts in transactions of some thousand rows.
// False with the error on standard error.
bool fill(Context& context);

} // namespace Bench
