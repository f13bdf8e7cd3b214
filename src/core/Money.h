#pragma once

#include <QtGlobal>

// Money rounded by exact decimal arithmetic. An amount held as a double is read as the decimal it
// stands for (its first 15 significant digits, which give back every decimal of up to 15 digits that
// was stored in it, and leave out the traces that binary sums and products add below them); that
// decimal is then rounded, so an amount that is exactly half a cent goes away from zero and every
// other amount to the nearest cent. Adding 0.005 to the double and cutting would lose the half cent
// of 1.125 (1.12999...), and 2.675 is 2.67499... in binary.
namespace Money {

// The largest amount whose cents Money holds exactly: 15 significant digits, two of them cents.
inline constexpr double kLargestExact = 9999999999999.99;

// Whether Money holds `value` exactly: a finite amount of at most kLargestExact, either sign. Typed
// figures never pass it: the reader refuses them far below, at what the columns hold.
bool holds(double value);

// Whole cents of `value`, held in 64 bits. An amount that Money does not hold gives the nearest whole
// cents it can (the largest of 64 bits, of its sign; 0 for one that is no number), never a figure that
// has wrapped round or lost its digits to nothing.
qint64 cents(double value);

// `value` rounded to cents.
double roundHalfAway(double value);

// `value` rounded to `decimals` places (0 to 9) by the same rule; -0 comes back as 0.
double round(double value, int decimals);

// Whole cents of `amount` × `rate`, taken on the two decimals themselves (a tax on its base).
qint64 productCents(double amount, double rate);

// Whole cents of `amount` / `divisor` (a net amount out of one that includes tax). A zero divisor
// gives 0.
qint64 quotientCents(double amount, double divisor);

} // namespace Money
