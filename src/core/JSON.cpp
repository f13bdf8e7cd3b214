/*
 * Scans NUL-terminated text through a cursor (const char**) that each routine moves past what it
 * read. The terminating NUL is the only end the routines check. Parse skips white space and passes
 * the cursor, on the first character of a value, to JSONValue::Parse.
 */
#include "core/JSON.h"

namespace {

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The value of one hexadecimal digit, or -1. The terminating NUL is no digit, so a short escape
// stops here without looking past the end of the text.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

JSONValue* JSON::Parse(const char* text)
{
    if (!text)
        return nullptr;
    if (!SkipWhitespace(&text))
        return nullptr;
    return JSONValue::Parse(&text);
}

std::string JSON::Stringify(const JSONValue* value)
{
    return value ? value->Stringify() : std::string();
}

bool JSON::SkipWhitespace(const char** cursor)
{
    while (isWhitespace(**cursor))
        ++*cursor;
    return **cursor != '\0';
}

bool JSON::ExtractString(const char** cursor, std::string& out)
{
    out.clear();
    const char* p = *cursor;
    for (;;) {
        // Read as unsigned, so that bytes from 0x80 up compare as large values and not as negative
        // ones.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\0') {
            *cursor = p;
            return false;
        }
        if (c == '"') {
            *cursor = p + 1;
            return true;
        }
        // Inside the switch, p ends on the last character of the escape; the ++p after it moves
        // past the escape.
        if (c == '\\') {
            ++p;
            switch (*p) {
            case '"':
            case '\\':
            case '/':
                out += *p;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned value = 0;
                for (int i = 1; i <= 4; ++i) {
                    const int digit = hexValue(p[i]);
                    if (digit < 0) {
                        *cursor = p + i;
                        return false;
                    }
                    value = value * 16 + static_cast<unsigned>(digit);
                }
                // Text is bytes: the escape stands for the low byte of its value.
                out += static_cast<char>(value & 0xFF);
                // Moves p onto the last hex digit; the shared ++p below moves past it.
                p += 4;
                break;
            }
            default: // also the end of the text right after the backslash
                *cursor = p;
                return false;
            }
            ++p;
            continue;
        }
        // Raw control bytes other than tab, and every byte from 0x80 up, end the read with the
        // cursor on that byte.
        if ((c < 0x20 && c != '\t') || c >= 0x80) {
            *cursor = p;
            return false;
        }
        out += static_cast<char>(c);
        ++p;
    }
}

double JSON::ParseInt(const char** cursor)
{
    double value = 0.0;
    while (isDigit(**cursor)) {
        // "123" builds 1, then 12, then 123. A double does not overflow on long runs, but it is
        // exact only up to 2^53.
        value = value * 10.0 + (**cursor - '0');
        ++*cursor;
    }
    return value;
}

double JSON::ParseDecimal(const char** cursor)
{
    double value = 0.0;
    double factor = 0.1;
    while (isDigit(**cursor)) {
        // "25" gives 0.2 + 0.05 = 0.25. The factor is multiplied by 0.1 for each digit, so long
        // fractions can gather rounding error.
        value += (**cursor - '0') * factor;
        factor *= 0.1;
        ++*cursor;
    }
    return value;
}
