// Exact rounding of money: decimals held as a whole number and a power of ten.
#include "core/Money.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

using Wide = __int128;

// A decimal `digits` × 10^`exponent`.
struct Decimal
{
    Wide digits = 0;
    int exponent = 0;
};

// The largest power of ten that Wide holds comfortably.
constexpr int kMaxPower = 36;

Wide power(int n)
{
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// The decimal that a double stands for: its first 15 significant digits, trailing zeros dropped.
Decimal decimalOf(double value)
{
    if (value == 0 || !std::isfinite(value))
        return {};
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
    // d.dddddddddddddde±x
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    Wide digits = 0;
    for (; p < written.ptr && *p != 'e'; ++p)
        if (*p != '.')
            digits = digits * 10 + (*p - '0');
    // The exponent after "e", with its sign; from_chars takes no "+".
    ++p;
    if (p < written.ptr && *p == '+')
        ++p;
    int exponent = 0;
    std::from_chars(p, written.ptr, exponent);
    Decimal d{negative ? -digits : digits, exponent - 14};
    while (d.digits % 10 == 0) {
        d.digits /= 10;
        ++d.exponent;
    }
    return d;
}

// numerator / denominator to the nearest whole number, half away from zero. denominator > 0.
Wide divideHalfAway(Wide numerator, Wide denominator)
{
    Wide quotient = numerator / denominator;
    const Wide remainder = numerator % denominator;
    const Wide twice = remainder < 0 ? -2 * remainder : 2 * remainder;
    if (twice >= denominator)
        quotient += numerator < 0 ? -1 : 1;
    return quotient;
}

// `value` held in 64 bits: the largest of its sign where it is larger.
qint64 saturated(Wide value)
{
    constexpr Wide most = std::numeric_limits<qint64>::max();
    constexpr Wide least = std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value > most ? most : value < least ? least : value);
}

// d × 10^shift to the nearest whole number, half away from zero; the largest of its sign past 64 bits.
qint64 scaled(const Decimal& d, int shift)
{
    const int e = d.exponent + shift;
    if (e >= 0) {
        // Told by the count of digits before it is multiplied, so that the product never wraps Wide.
        int length = 0;
        for (Wide m = d.digits; m != 0; m /= 10)
            ++length;
        if (length + e > 19)
            return saturated(d.digits < 0 ? -power(20) : power(20));
        return saturated(d.digits * power(e));
    }
    if (-e > kMaxPower)
        return 0; // far below the last place
    return saturated(divideHalfAway(d.digits, power(-e)));
}

} // namespace

namespace Money {

bool holds(double value)
{
    return std::isfinite(value) && std::fabs(value) <= kLargestExact;
}

qint64 cents(double value)
{
    return scaled(decimalOf(value), 2);
}

double roundHalfAway(double value)
{
    return round(value, 2);
}

double round(double value, int decimals)
{
    // A figure this large has no places below the fifteen digits that are read: it stays as it is.
    if (decimals < 0 || decimals > 9 || !std::isfinite(value) || std::fabs(value) >= 1e15)
        return value;
    return static_cast<double>(scaled(decimalOf(value), decimals)) / static_cast<double>(power(decimals));
}

qint64 productCents(double amount, double rate)
{
    const Decimal a = decimalOf(amount);
    const Decimal r = decimalOf(rate);
    return scaled(Decimal{a.digits * r.digits, a.exponent + r.exponent}, 2);
}

qint64 quotientCents(double amount, double divisor)
{
    const Decimal a = decimalOf(amount);
    const Decimal d = decimalOf(divisor);
    if (d.digits == 0 || a.digits == 0)
        return 0;
    // amount / divisor × 100 = a × 10^k / d
    const int k = a.exponent - d.exponent + 2;
    Wide numerator = a.digits;
    Wide denominator = d.digits < 0 ? -d.digits : d.digits;
    if (d.digits < 0)
        numerator = -numerator;
    if (k >= 0) {
        if (k > 20)
            return 0;
        numerator *= power(k);
    } else {
        if (-k > 20)
            return 0;
        denominator *= power(-k);
    }
    return saturated(divideHalfAway(numerator, denominator));
}

} // namespace Money
