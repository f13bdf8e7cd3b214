#pragma once

#include <QLocale>
#include <QString>

// The one reading of a number a person typed: a quantity, an amount of money, a percentage or a rate,
// in every field, keypad and dialog. It reads by the program's number locale (the business services'
// `locale`, or the default locale without them):
// - the locale's decimal mark is the decimal mark;
// - the other mark (a point where the locale writes a comma, a comma where it writes a point) is the
//   decimal mark too when it can be nothing else: it is the only mark and is not followed by exactly
//   three digits, or what stands before it is no first group of a grouped number;
// - group marks count only in the locale's own groups, as Qt writes numbers there (groups of three;
//   en_IN's 1,50,000.00 groups of two above the last three), after a first group that does not start
//   with 0;
// - a single point or comma between one to three digits and exactly three, where the system's locale
//   and the program's write the decimal mark differently, is refused with both readings ("1.000" and
//   "1,000" alike); where they write it alike it is the decimal mark, or a group mark where both the
//   program's locale and the system's group with it (a system without a locale of its own, C or
//   POSIX, says nothing: the program's group mark is one), and asked about otherwise (a comma on a
//   de_CH system, which groups with ’);
// - where the marks differ so, zeros past the decimals the field keeps are no decimals ("1.2550" is
//   1.255, as the program writes it there);
// - anything else (letters, an exponent, a sign where the field takes none, more decimals than the
//   field keeps) is refused with a message that names the field and shows what it takes;
// - a figure larger than the kind's top (either sign) is refused with a message that names the top:
//   no figure reaches the program that its columns and Money cannot hold exactly.
// An empty text reads as 0 (ok): a field that needs a figure checks for empty text itself.
namespace TypedNumber {

enum class Kind { Quantity, Money, Percent, Rate };

struct Reading {
    bool ok = false;
    double value = 0.0;
    QString message;      // why it was refused
    int decimals = 0;     // how many decimals were typed: write(value, kind, decimals) shows it as typed
    bool pastTop = false; // refused as larger than the kind's top: a field with a lower top names its own
};

// Reads what a person typed into the field labelled `field`, by the program's number locale.
// `decimals` < 0 means the kind's own (3 for a quantity, 2 for money, 3 for a percentage, 4 for a
// rate); `allowSign` whether a sign is taken.
Reading read(const QString& text, Kind kind, const QString& field, bool allowSign = false, int decimals = -1);

// How the program writes `value` into a field of that kind: the number locale, no group marks, never
// E-notation, exactly the kind's decimals (or `decimals`). What it writes reads back as the figure:
// where the system writes the other decimal mark, a figure of one to three digits and three decimals
// drops its trailing zeros ("1", "2.5") or gains one ("1.2550"), since "1.000" would be asked about.
QString write(double value, Kind kind, int decimals = -1);

// `value` as write() writes it with no more decimals than it needs, up to the kind's own ("7.5", "5").
QString writeShort(double value, Kind kind);

// The decimals a field of that kind keeps.
int decimalsOf(Kind kind);

// The largest figures the columns hold: DECIMAL(10,2) money, DECIMAL(10,3) quantities, DECIMAL(10,4)
// rates. A percentage is held as money is at most (a commission); a field whose column is narrower
// checks its own.
inline constexpr double kTopMoney = 99999999.99;
inline constexpr double kTopQuantity = 9999999.999;
inline constexpr double kTopRate = 999999.9999;

// The largest figure, of either sign, that a field of that kind takes.
double topOf(Kind kind);

// The message for `value` in the field labelled `field` when it is larger than the kind's top (either
// sign), naming the largest figure; empty when it is not. For figures worked out from typed ones (a
// line's amount, a receipt's tender together).
QString overTop(double value, Kind kind, const QString& field);

// The message for `value` in `field` when it is smaller than `lowest`, naming it; empty when it is not.
// For figures worked out from typed ones that may go below zero only so far (a receipt's tender
// together paying out a credit).
QString underLowest(double value, double lowest, Kind kind, const QString& field);

// The program's number locale: the business services' `locale`, or the default locale.
QLocale numberLocale();

// The number locale for the language setting `name`: a locale name Qt knows ("de_DE") as it is; a
// language name ("English", "German") as the system's locale when the system speaks that language,
// else as the country Qt gives that language ("English" en_US, "German" de_DE); an empty or unknown
// name as the system's locale.
QLocale localeFor(const QString& name);

} // namespace TypedNumber
