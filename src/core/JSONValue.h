#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// One node of a JSON tree. Text is kept as bytes, never interpreted as UTF-8, and may hold NUL bytes.
//
// A node owns its children: deleting an array or object deletes its elements or member values,
// recursively. The constructors from a vector or a map take ownership of the nodes the container
// points to; the caller must neither delete them nor hand them to a second node, and the container
// must hold no null pointers. Nodes cannot be copied (two owners would free the same children).
class JSONValue
{
public:
    // Arrays and objects nested deeper than this are refused by the reader, so a hostile reply cannot
    // exhaust the stack: a document of exactly this many nested levels reads, one more fails.
    static constexpr int MaxNestingDepth = 512;

    JSONValue();
    explicit JSONValue(bool value);
    explicit JSONValue(double value);
    explicit JSONValue(int value);
    explicit JSONValue(unsigned int value);
    explicit JSONValue(long value);
    explicit JSONValue(unsigned long value);
    // A copy of the text; the pointer must not be null.
    explicit JSONValue(const char* text);
    explicit JSONValue(const std::string& text);
    explicit JSONValue(const std::vector<JSONValue*>& elements);
    explicit JSONValue(const std::map<std::string, JSONValue*>& members);
    ~JSONValue();

    JSONValue(const JSONValue&) = delete;
    JSONValue& operator=(const JSONValue&) = delete;

    bool IsNull() const { return m_kind == Kind::Null; }
    bool IsString() const { return m_kind == Kind::String; }
    bool IsBool() const { return m_kind == Kind::Bool; }
    bool IsNumber() const { return m_kind == Kind::Number; }
    bool IsArray() const { return m_kind == Kind::Array; }
    bool IsObject() const { return m_kind == Kind::Object; }

    // The field of the named kind whatever this node's kind is: empty text and containers, false and
    // 0 for the other kinds, so a reader that does not test kinds gets a harmless default.
    const std::string& AsString() const { return m_text; }
    bool AsBool() const { return m_truth; }
    double AsNumber() const { return m_number; }
    const std::vector<JSONValue*>& AsArray() const { return m_array; }
    const std::map<std::string, JSONValue*>& AsObject() const { return m_object; }

    // Element count of an array, member count of an object, 0 otherwise.
    std::size_t CountChildren() const;
    // Only an array has children by index.
    bool HasChild(std::size_t index) const;
    JSONValue* Child(std::size_t index);
    // Only an object has children by name; the name must not be null.
    bool HasChild(const char* name) const;
    JSONValue* Child(const char* name);

    // Reads one value at the cursor (no white space is skipped before it) and leaves the cursor just
    // past it. Null on malformed input, with the cursor where the fault was found and nothing leaked.
    static JSONValue* Parse(const char** cursor);

    // The text quoted and escaped as a JSON string; bytes outside 0x20..0x7F become escapes.
    static std::string StringifyString(const std::string& text);
    // This node and its subtree as compact JSON text.
    std::string Stringify() const;

private:
    enum class Kind { Null, String, Bool, Number, Array, Object };

    // `depth` counts the arrays and objects already open around the value being read.
    static JSONValue* ParseValue(const char** cursor, int depth);
    static JSONValue* ParseNumber(const char** cursor);
    static JSONValue* ParseArray(const char** cursor, int depth);
    static JSONValue* ParseObject(const char** cursor, int depth);
    void AppendTo(std::string& out) const;

    Kind m_kind;
    std::string m_text;
    bool m_truth = false;
    double m_number = 0.0;
    std::vector<JSONValue*> m_array;
    std::map<std::string, JSONValue*> m_object;
};
