/*
 * Builds, reads and writes a tree of JSON nodes in which an array or object node owns the nodes it
 * points to. Parse hands the cursor to ParseValue, which picks a reader by the first byte. Strings
 * go to JSON::ExtractString, literals are matched here, numbers go to ParseNumber, and containers
 * go to ParseArray or ParseObject, which call ParseValue back with one more level of depth. Each
 * reader moves the caller's cursor past the value on success, or to the fault on failure, and
 * holds partial results in unique_ptr until they are attached. Stringify walks the tree through
 * AppendTo, quoting text with StringifyString.
 */
#include "core/JSONValue.h"

#include "core/JSON.h"

#include <cmath>
#include <locale>
#include <memory>
#include <sstream>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// True when the text starts with the literal, compared without regard to case. The literal is
// lower case; a mismatch (the terminating NUL included) ends the comparison.
bool startsWithLiteral(const char* text, const char* literal)
{
    // The loop stops at the literal's end, so a text longer than the literal still matches; a
    // shorter text fails at its NUL, which never equals a letter.
    for (; *literal; ++text, ++literal) {
        char c = *text;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != *literal)
            return false;
    }
    return true;
}

} // namespace

JSONValue::JSONValue()
    : m_kind(Kind::Null)
{
}

JSONValue::JSONValue(bool value)
    : m_kind(Kind::Bool)
    , m_truth(value)
{
}

JSONValue::JSONValue(double value)
    : m_kind(Kind::Number)
    , m_number(value)
{
}

JSONValue::JSONValue(int value)
    : JSONValue(static_cast<double>(value))
{
}

JSONValue::JSONValue(unsigned int value)
    : JSONValue(static_cast<double>(value))
{
}

JSONValue::JSONValue(long value)
    : JSONValue(static_cast<double>(value))
{
}

JSONValue::JSONValue(unsigned long value)
    : JSONValue(static_cast<double>(value))
{
}

JSONValue::JSONValue(const char* text)
    : m_kind(Kind::String)
    , m_text(text)
{
}

JSONValue::JSONValue(const std::string& text)
    : m_kind(Kind::String)
    , m_text(text)
{
}

JSONValue::JSONValue(const std::vector<JSONValue*>& elements)
    : m_kind(Kind::Array)
    , m_array(elements)
{
}

JSONValue::JSONValue(const std::map<std::string, JSONValue*>& members)
    : m_kind(Kind::Object)
    , m_object(members)
{
}

JSONValue::~JSONValue()
{
    // The shown constructors and readers fill only the container of the node's own kind, and
    // children are freed recursively through their own destructors.
    for (JSONValue* element : m_array)
        delete element;
    for (auto& member : m_object)
        delete member.second;
}

std::size_t JSONValue::CountChildren() const
{
    switch (m_kind) {
    case Kind::Array:
        return m_array.size();
    case Kind::Object:
        return m_object.size();
    default:
        return 0;
    }
}

bool JSONValue::HasChild(std::size_t index) const
{
    return IsArray() && index < m_array.size();
}

JSONValue* JSONValue::Child(std::size_t index)
{
    return HasChild(index) ? m_array[index] : nullptr;
}

bool JSONValue::HasChild(const char* name) const
{
    return IsObject() && m_object.find(name) != m_object.end();
}

JSONValue* JSONValue::Child(const char* name)
{
    if (!IsObject())
        return nullptr;
    const auto it = m_object.find(name);
    return it != m_object.end() ? it->second : nullptr;
}

JSONValue* JSONValue::Parse(const char** cursor)
{
    if (!cursor || !*cursor)
        return nullptr;
    return ParseValue(cursor, 0);
}

JSONValue* JSONValue::ParseValue(const char** cursor, int depth)
{
    const char* p = *cursor;

    if (*p == '"') {
        ++p;
        // The node exists before the string is read so that ExtractString can write straight into
        // its text; on failure the unique_ptr frees it, while the cursor still moves to where
        // reading stopped.
        std::unique_ptr<JSONValue> node(new JSONValue(std::string()));
        const bool ok = JSON::ExtractString(&p, node->m_text);
        *cursor = p;
        return ok ? node.release() : nullptr;
    }

    // Literals are matched as a prefix, case-insensitively; what follows is the caller's concern.
    std::size_t remaining = 0;
    // Counts at most five bytes before the terminating NUL, so "true" and "null" need four and
    // "false" needs five; "tru" gives 3, and no literal is tried.
    while (remaining < 5 && p[remaining] != '\0')
        ++remaining;
    if (remaining >= 4) {
        if (startsWithLiteral(p, "true")) {
            *cursor = p + 4;
            return new JSONValue(true);
        }
        if (remaining >= 5 && startsWithLiteral(p, "false")) {
            *cursor = p + 5;
            return new JSONValue(false);
        }
        if (startsWithLiteral(p, "null")) {
            *cursor = p + 4;
            return new JSONValue();
        }
    }

    // A leading '+' or '.' is not taken as a number and falls through to null.
    if (isDigit(*p) || *p == '-')
        return ParseNumber(cursor);
    if (*p == '{' || *p == '[') {
        // Each level costs stack; refuse input nested deeper than any genuine reply.
        if (depth >= MaxNestingDepth)
            return nullptr;
        return *p == '{' ? ParseObject(cursor, depth + 1) : ParseArray(cursor, depth + 1);
    }
    return nullptr;
}

JSONValue* JSONValue::ParseNumber(const char** cursor)
{
    const char* p = *cursor;
    // The lambda reads p when it is called, so a failure leaves the caller's cursor at the byte
    // that broke the number.
    const auto fail = [&]() -> JSONValue* {
        *cursor = p;
        return nullptr;
    };

    const bool negative = *p == '-';
    if (negative)
        ++p;

    // A leading zero is the whole integer part.
    double value = 0.0;
    // "0123" reads only the 0 and leaves the cursor before the 1 for the caller.
    if (*p == '0')
        ++p;
    else if (isDigit(*p))
        value = JSON::ParseInt(&p);
    else
        return fail();

    if (*p == '.') {
        ++p;
        if (!isDigit(*p))
            return fail();
        value += JSON::ParseDecimal(&p);
    }

    if (*p == 'e' || *p == 'E') {
        ++p;
        const bool down = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        if (!isDigit(*p))
            return fail();
        const double exponent = JSON::ParseInt(&p);
        // Zero and infinity no longer change, so a huge exponent ends there instead of counting on.
        for (double step = 0; step < exponent && value != 0.0 && !std::isinf(value); ++step)
            value = down ? value / 10.0 : value * 10.0;
    }

    *cursor = p;
    return new JSONValue(negative ? -value : value);
}

JSONValue* JSONValue::ParseArray(const char** cursor, int depth)
{
    const char* p = *cursor + 1; // past the "["
    const auto fail = [&]() -> JSONValue* {
        *cursor = p;
        return nullptr;
    };
    // An array cut off right after its bracket fails before any node is built.
    if (*p == '\0')
        return fail();

    // The node owns what has been read so far, so every early return frees it.
    std::unique_ptr<JSONValue> node(new JSONValue(std::vector<JSONValue*>()));
    for (;;) {
        if (!JSON::SkipWhitespace(&p))
            return fail();
        // A closing bracket ends the array only when nothing has been read yet, so "[]" is empty
        // but "[1,]" fails when ParseValue meets the bracket.
        if (node->m_array.empty() && *p == ']')
            break;

        std::unique_ptr<JSONValue> element(ParseValue(&p, depth));
        if (!element)
            return fail();
        // The element is pushed first and released after, so if push_back throws, its unique_ptr
        // still frees it.
        node->m_array.push_back(element.get());
        element.release();

        if (!JSON::SkipWhitespace(&p))
            return fail();
        if (*p == ']')
            break;
        if (*p != ',')
            return fail();
        ++p;
        // A text that ends right after a comma fails here rather than on the next pass.
        if (*p == '\0')
            return fail();
    }
    *cursor = p + 1;
    return node.release();
}

JSONValue* JSONValue::ParseObject(const char** cursor, int depth)
{
    const char* p = *cursor + 1; // past the "{"
    const auto fail = [&]() -> JSONValue* {
        *cursor = p;
        return nullptr;
    };
    if (*p == '\0')
        return fail();

    std::unique_ptr<JSONValue> node(new JSONValue(std::map<std::string, JSONValue*>()));
    std::string name;
    for (;;) {
        if (!JSON::SkipWhitespace(&p))
            return fail();
        if (node->m_object.empty() && *p == '}')
            break;

        // Member names must be quoted strings; ExtractString starts at the byte after the quote.
        if (*p != '"')
            return fail();
        ++p;
        if (!JSON::ExtractString(&p, name))
            return fail();

        if (!JSON::SkipWhitespace(&p) || *p != ':')
            return fail();
        ++p;
        if (!JSON::SkipWhitespace(&p))
            return fail();
        std::unique_ptr<JSONValue> value(ParseValue(&p, depth));
        if (!value)
            return fail();

        // The last of duplicate names wins.
        const auto it = node->m_object.find(name);
        // The earlier value is deleted before the new one takes its slot, so nothing leaks and the
        // map keeps one entry per name.
        if (it != node->m_object.end()) {
            delete it->second;
            it->second = value.release();
        } else {
            node->m_object.emplace(name, value.get());
            value.release();
        }

        if (!JSON::SkipWhitespace(&p))
            return fail();
        if (*p == '}')
            break;
        if (*p != ',')
            return fail();
        ++p;
        if (*p == '\0')
            return fail();
    }
    *cursor = p + 1;
    return node.release();
}

std::string JSONValue::StringifyString(const std::string& text)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
        case '\\':
        // The slash is escaped as well.
        case '/':
            out += '\\';
            out += ch;
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Control bytes other than the five named above, and every byte from 0x80 up, are
            // escaped one byte at a time; 0x7F passes through unchanged.
            if (c < 0x20 || c >= 0x80) {
                out += "\\u00";
                out += hexDigits[c >> 4];
                out += hexDigits[c & 0x0F];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

std::string JSONValue::Stringify() const
{
    std::string out;
    AppendTo(out);
    return out;
}

void JSONValue::AppendTo(std::string& out) const
{
    switch (m_kind) {
    case Kind::Null:
        out += "null";
        break;
    case Kind::String:
        out += StringifyString(m_text);
        break;
    case Kind::Bool:
        out += m_truth ? "true" : "false";
        break;
    case Kind::Number:
        // JSON has no form for infinity or NaN, so they are written as null.
        if (!std::isfinite(m_number)) {
            out += "null";
        } else {
            // Always "." as decimal point, whatever locale the program runs in.
            std::ostringstream stream;
            stream.imbue(std::locale::classic());
            // Fifteen significant digits in the stream's default notation, so 0.1 prints as 0.1
            // and 1e20 as 1e+20.
            stream.precision(15);
            stream << m_number;
            out += stream.str();
        }
        break;
    case Kind::Array: {
        out += '[';
        bool first = true;
        for (const JSONValue* element : m_array) {
            if (!first)
                out += ',';
            first = false;
            // A null element, which a parsed tree never holds, is still written as null.
            if (element)
                element->AppendTo(out);
            else
                out += "null";
        }
        out += ']';
        break;
    }
    case Kind::Object: {
        out += '{';
        bool first = true;
        // Members come out in the map's order, sorted by name, not in the order they were read.
        for (const auto& member : m_object) {
            if (!first)
                out += ',';
            first = false;
            out += StringifyString(member.first);
            out += ':';
            if (member.second)
                member.second->AppendTo(out);
            else
                out += "null";
        }
        out += '}';
        break;
    }
    }
}
