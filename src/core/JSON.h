#pragma once

#include "core/JSONValue.h"

#include <string>

// Entry points of the JSON reader and writer, and the scanning routines the reader is built from.
// No state: any number of documents may be read and written at once, each tree by one thread.
class JSON
{
public:
    JSON() = default;

    // Reads the first value of a NUL-terminated text, after leading white space. Whatever follows
    // that value is not examined ("7 8" reads as 7). Returns a new tree the caller owns, or null for
    // an empty or malformed text (or a null pointer).
    static JSONValue* Parse(const char* text);
    // The node's compact text; empty for a null pointer.
    static std::string Stringify(const JSONValue* value);

    // Moves the cursor past blanks, tabs, line feeds and carriage returns. False when the text ends
    // there (cursor on the terminating NUL).
    static bool SkipWhitespace(const char** cursor);
    // Reads a string body; the cursor starts just after the opening quotation mark and ends just
    // past the closing one. False on an unterminated string, a bad escape or a raw byte that must be
    // escaped (control characters other than tab, and every byte from 0x80 up). A "\u" escape gives
    // one byte, the low eight bits of its value.
    static bool ExtractString(const char** cursor, std::string& out);
    // The run of decimal digits at the cursor as an integer; 0 with the cursor unmoved when the
    // cursor is not on a digit.
    static double ParseInt(const char** cursor);
    // The run of decimal digits at the cursor read as the fraction after a decimal point; 0 with
    // the cursor unmoved when the cursor is not on a digit.
    static double ParseDecimal(const char** cursor);
};
