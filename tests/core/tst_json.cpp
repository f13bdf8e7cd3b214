/*
 * Tests the JSON reader and writer by reading byte strings into JSONValue trees and checking what
 * each tree's root is, how it is written back, and when reading fails. Each input is first copied
 * by ExactText into a heap block with no slack. `parse` hands that block to JSON::Parse and wraps
 * the result in a unique_ptr, so every tree a test builds is deleted at the end of its scope.
 * `kindOf`, `written` and `sameTree` turn trees into labels, text and a recursive comparison. The
 * `_data` slots feed rows to the slot of the same name, and the rest check the writer, the
 * accessors, the low-level scanning routines, the nesting limit and the freeing of partly built
 * trees.
 */
#include "TestMain.h"

#include "core/JSON.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

using Tree = std::unique_ptr<JSONValue>;

// The text in a heap block of exactly its length plus the NUL, so that the sanitizer build reports
// any read past the end of the input.
class ExactText
{
public:
    // m_size is declared before m_data, so it is initialised first and the allocation below sees
    // the real size; swapping the two declarations would allocate with an indeterminate count.
    explicit ExactText(const QByteArray& bytes)
        : m_size(static_cast<std::size_t>(bytes.size()))
        , m_data(new char[m_size + 1])
    {
        std::memcpy(m_data.get(), bytes.constData(), m_size);
        // JSON::Parse gets only a start pointer, so this NUL is the only marker of where the text
        // ends. It is also the single byte past the text that may legally be read.
        m_data[m_size] = '\0';
    }
    const char* begin() const { return m_data.get(); }
    // Points at the NUL, not past it; `malformed` accepts a cursor left exactly here.
    const char* end() const { return m_data.get() + m_size; }

private:
    std::size_t m_size;
    std::unique_ptr<char[]> m_data;
};

// The copy dies when this returns, so only the caller's Tree survives the call. A null result
// stays a null Tree.
Tree parse(const QByteArray& text)
{
    const ExactText exact(text);
    return Tree(JSON::Parse(exact.begin()));
}

// The first matching test wins. A null pointer gives "fail", which the `documents` rows use for a
// failed read, and "?" marks a node that answers none of the tests.
QByteArray kindOf(const JSONValue* value)
{
    if (!value)
        return "fail";
    if (value->IsNull())
        return "null";
    if (value->IsString())
        return "string";
    if (value->IsBool())
        return "bool";
    if (value->IsNumber())
        return "number";
    if (value->IsArray())
        return "array";
    if (value->IsObject())
        return "object";
    return "?";
}

QByteArray written(const JSONValue* value)
{
    // JSON::Stringify(nullptr) yields an empty string, so every "fail" row expects "" as its text.
    return QByteArray::fromStdString(JSON::Stringify(value));
}

// Same kinds, bytes and truth everywhere; numbers equal to the 15 digits the writer keeps.
bool sameTree(const JSONValue* a, const JSONValue* b)
{
    // AsString and AsBool can be compared on nodes of any kind because they yield empty text and
    // false for the other kinds, as `accessors` checks.
    if (kindOf(a) != kindOf(b) || a->AsString() != b->AsString() || a->AsBool() != b->AsBool())
        return false;
    const double x = a->AsNumber();
    const double y = b->AsNumber();
    // Infinity is written as "null", so it can never come back as the same number. The sign test
    // is needed because -0 == 0 would pass the value test below.
    if (std::isinf(x) || std::isinf(y) || std::signbit(x) != std::signbit(y))
        return false;
    // Relative tolerance: 123456789.123456789 against the written 123456789.123457 differ by about
    // 2.1e-7, under 1e-14 × 1.23e8 ≈ 1.2e-6, so they count as equal.
    if (x != y && std::abs(x - y) > 1e-14 * std::max(std::abs(x), std::abs(y)))
        return false;
    // Sizes are checked first so the paired walks below never step past the end of b's containers.
    if (a->AsArray().size() != b->AsArray().size() || a->AsObject().size() != b->AsObject().size())
        return false;
    for (std::size_t i = 0; i < a->AsArray().size(); ++i) {
        if (!sameTree(a->AsArray()[i], b->AsArray()[i]))
            return false;
    }
    // Both objects are walked in step in their own iteration order. Equal sizes plus equal names
    // at each step make the members line up.
    for (auto ia = a->AsObject().begin(), ib = b->AsObject().begin(); ia != a->AsObject().end(); ++ia, ++ib) {
        if (ia->first != ib->first || !sameTree(ia->second, ib->second))
            return false;
    }
    return true;
}

QByteArray nestedArrays(int levels)
{
    // nestedArrays(3) is "[[[]]]", three arrays, each but the innermost holding one child.
    return QByteArray("[").repeated(levels) + QByteArray("]").repeated(levels);
}

} // namespace

// The JSON reader and writer: what documents read as, how trees are written, malformed and deeply
// nested input, and who frees what.
class TestJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void documents_data();
    void documents();
    void roundTrip_data();
    void roundTrip();
    void everyByteSurvivesWritingAndReading();
    void malformed_data();
    void malformed();
    void writer();
    void accessors();
    void cursorAndScanningRoutines();
    void nestingDepthIsBounded();
    void treesFreeTheirChildren();
};

// What a document reads as: the kind of the root ("fail" for a null result) and the root written back.
void TestJson::documents_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QByteArray>("text");

    // One row per call, so the table below reads as name, input, kind, written text.
    const auto row = [](const char* name, const char* input, const char* kind, const char* text) {
        QTest::newRow(name) << QByteArray(input) << QByteArray(kind) << QByteArray(text);
    };

    row("empty", "", "fail", "");
    row("white space only", " \t\r\n", "fail", "");
    row("blank then 7", " 7", "number", "7");
    // The top-level reader stops after one value and ignores anything left over.
    row("only the first value", "7 8", "number", "7");

    row("null", "null", "null", "null");
    // "Null", "nullify", "nullx", "True", "falsey" and "fALSE" all read at the top level, whatever
    // the letter case and whatever follows the word. "nul" and "fals" are too short to be read.
    row("Null", "Null", "null", "null");
    row("nullify", "nullify", "null", "null");
    row("nullx", "nullx", "null", "null");
    row("nul", "nul", "fail", "");
    row("True", "True", "bool", "true");
    row("falsey", "falsey", "bool", "false");
    row("fALSE", "fALSE", "bool", "false");
    row("fals", "fals", "fail", "");
    // Inside an array the byte after a value must be a comma or a closing bracket, so the trailing
    // letter fails the read.
    row("[truex]", "[truex]", "fail", "");

    row("-", "-", "fail", "");
    row("-a", "-a", "fail", "");
    row("-0 is negative zero", "-0", "number", "-0");
    // At the top level, reading stops after the leading 0. Inside an array the following "12" is
    // neither a comma nor a bracket, so "[012]" fails.
    row("012 at the top", "012", "number", "0");
    row("[012]", "[012]", "fail", "");
    row("1.", "1.", "fail", "");
    row(".5", ".5", "fail", "");
    row("1e", "1e", "fail", "");
    row("1e+", "1e+", "fail", "");
    row("1e+2", "1e+2", "number", "100");
    row("2.5E-1", "2.5E-1", "number", "0.25");
    row("-12.75e1", "-12.75e1", "number", "-127.5");
    // The writer keeps 15 significant digits, so the tail is rounded.
    row("15 digits kept", "123456789.123456789", "number", "123456789.123457");
    // An overflow stays a number but is written as "null".
    row("1e400 is infinity", "1e400", "number", "null");
    row("-1e400", "-1e400", "number", "null");
    row("1e-400 is zero", "1e-400", "number", "0");
    // An exponent this long would count for ages; it must end as soon as the value stops changing.
    row("huge exponent", "1e99999999999999999999999", "number", "null");
    // Underflow ends at zero, and a zero mantissa stays zero whatever the exponent.
    row("huge negative exponent", "1e-99999999999999999999999", "number", "0");
    row("zero, huge exponent", "0e99999999999999999999999", "number", "0");

    row("string", R"("abc")", "string", R"("abc")");
    row("\\u00e9 is one byte", R"("\u00e9")", "string", R"("\u00E9")");
    row("\\u20AC keeps the low byte", R"("\u20AC")", "string", R"("\u00AC")");
    row("surrogate keeps the low byte", R"("\uD83D")", "string", R"("=")");
    row("\\u0000 is a NUL byte", R"("a\u0000b")", "string", R"("a\u0000b")");
    row("escapes", R"("\"\\\/\b\f\n\r\t")", "string", R"("\"\\\/\b\f\n\r\t")");
    // A raw tab inside a string is copied into it and escaped on output. A raw byte from 0x80 up
    // makes the whole read fail.
    row("raw tab copied", "\"a\tb\"", "string", R"("a\tb")");
    row("raw 0xC3", "\"\xC3\xA9\"", "fail", "");
    row("\\x", R"("\x41")", "fail", "");

    // A repeated name replaces the earlier member.
    row("duplicate name, last wins", R"({"a":1,"a":2})", "object", R"({"a":2})");
    // Names are ordered by byte value, so "B" (0x42) comes before "a" (0x61). The solidus is
    // written escaped.
    row("members in name order", R"({"b":1,"a":"x/y","B":null})", "object", R"({"B":null,"a":"x\/y","b":1})");
    row("trailing comma in object", R"({"a":1,})", "fail", "");
    row("[1,]", "[1,]", "fail", "");
    row("{ }", "{ }", "object", "{}");
    row("[ ]", "[ ]", "array", "[]");
    row("{", "{", "fail", "");
    row("[1", "[1", "fail", "");
    row("name in apostrophes", "{'a':1}", "fail", "");
    row("nested", " { \"list\" : [ 1 , true , null , \"x\" , { } ] , \"n\" : -2 } ", "object",
        R"({"list":[1,true,null,"x",{}],"n":-2})");
}

void TestJson::documents()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, kind);
    QFETCH(QByteArray, text);

    const Tree root = parse(input);
    QCOMPARE(kindOf(root.get()), kind);
    QCOMPARE(written(root.get()), text);
}

// Writing a tree and reading the text back gives the same tree and the same text.
void TestJson::roundTrip_data()
{
    QTest::addColumn<QByteArray>("input");

    // -0 and the long decimal exercise the sign and tolerance checks in sameTree.
    QTest::newRow("scalars") << QByteArray(R"([null,true,false,0,-0,1,-1,0.1,2.5e-7,1e20,123456789.123456789])");
    QTest::newRow("strings") << QByteArray(R"(["","a\"b","\\\/","\b\f\n\r\t","\u0001\u001f\u007f\u0080\u00ff"])");
    QTest::newRow("nested") << QByteArray(
        R"({"z":{"y":[[],{},[{"x":[1,[2,[3]]]}]]},"":"empty name","a\u0000b":false,"dup":1,"dup":[2]})");
    QTest::newRow("reply") << QByteArray(
        R"({"status":"approved","amount":12.5,"reference":"A-0042","messages":["ok"],"fee":0})");
}

// A round trip must settle after one pass: the text of the second tree must equal the text of the
// first.
void TestJson::roundTrip()
{
    QFETCH(QByteArray, input);

    const Tree first = parse(input);
    QVERIFY(first);
    const QByteArray text = written(first.get());
    const Tree second = parse(text);
    // The written text is the failure message, so a failing row shows what the writer produced.
    QVERIFY2(second, text.constData());
    QVERIFY2(sameTree(first.get(), second.get()), text.constData());
    QCOMPARE(written(second.get()), text);
}

void TestJson::everyByteSurvivesWritingAndReading()
{
    std::string bytes;
    for (int c = 0; c < 256; ++c)
        bytes += static_cast<char>(c);
    bytes += bytes; // and each byte after every other kind of escape

    // The string holds a NUL and every other byte, so Stringify has to escape whatever is not
    // printable seven-bit text.
    const JSONValue node(bytes);
    const std::string text = node.Stringify();
    // Only printable seven-bit characters in the text.
    for (const char c : text)
        QVERIFY(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x80);

    const Tree back = parse(QByteArray::fromStdString(text));
    QVERIFY(back && back->IsString());
    // Compared as std::string, so the embedded NULs and the full length count.
    QVERIFY(back->AsString() == bytes);
}

// Each fails with a null result, without reading past the end of the text (the sanitizer build
// checks that) and with the cursor of the one-value reader left inside the text.
void TestJson::malformed_data()
{
    QTest::addColumn<QByteArray>("input");

    const char* const inputs[] = {
        // strings
        R"(")", R"("abc)", R"("abc\)", R"("\)", R"("\u)", R"("\u12)", R"("\u123)", R"("\u12G4")", R"("\uZZZZ")",
        R"("\U0041")", R"("\a")", "\"a\nb\"", "\"a\x01\"", "\"\x7F\x80\"", "\"\xFF\"",
        // numbers
        "--1", "-.5", "+1", "1.e5", "1.5e", "1e-", "1E+x", "-e1", "[-]", "[1.]", "[1e]",
        // arrays
        "[", "[ ", "[1", "[1,", "[1, ", "[1 2]", "[,1]", "[1,,2]", "[1;2]", "[[]",
        "[\"a]", "[tru]",
        // objects
        "{ ", R"({"a")", R"({"a":)", R"({"a":1)", R"({"a":1,)", R"({"a" 1})", R"({"a":1 "b":2})", "{1:2}",
        R"({"a":})", R"({,"a":1})", R"({"a":1,,"b":2})", R"({"a:1})", R"({"a":[1,{"b":)",
        // anything else
        "@", "'a'", "}", "]", ",", ":", "\x80",
    };
    // The input itself names the row, "%s" keeping any percent signs in it literal.
    for (const char* input : inputs)
        QTest::addRow("%s", input) << QByteArray(input);
}

void TestJson::malformed()
{
    QFETCH(QByteArray, input);

    QVERIFY(!parse(input));
    // JSON::Parse skips leading white space (see "blank then 7"), so the same failures must hold
    // after it.
    QVERIFY(!parse(" \n" + input));

    const ExactText exact(input);
    const char* cursor = exact.begin();
    // JSONValue::Parse reads one value with no skip. Whatever fails, the cursor must end between
    // the first byte and the NUL.
    QVERIFY(!JSONValue::Parse(&cursor));
    QVERIFY(cursor >= exact.begin() && cursor <= exact.end());
}

void TestJson::writer()
{
    // Members in byte-wise name order; the solidus always escaped.
    std::map<std::string, JSONValue*> members;
    // The object below is given these pointers and no separate delete follows; freeing them is
    // left to the object, as treesFreeTheirChildren relies on.
    members["b"] = new JSONValue(1);
    members["a"] = new JSONValue("x/y");
    const JSONValue object(members);
    QCOMPARE(object.Stringify(), std::string(R"({"a":"x\/y","b":1})"));

    QCOMPARE(JSONValue(std::vector<JSONValue*>()).Stringify(), std::string("[]"));
    QCOMPARE(JSONValue(std::map<std::string, JSONValue*>()).Stringify(), std::string("{}"));
    QCOMPARE(JSON::Stringify(nullptr), std::string());
    QCOMPARE(JSONValue().Stringify(), std::string("null"));
    QCOMPARE(JSONValue(false).Stringify(), std::string("false"));

    // Numbers: 15 significant digits, general notation, "null" for what JSON cannot express.
    const std::pair<JSONValue*, const char*> numbers[] = {
        {new JSONValue(2.5), "2.5"},
        {new JSONValue(100), "100"},
        {new JSONValue(0.1), "0.1"},
        {new JSONValue(1e20), "1e+20"},
        {new JSONValue(1.5e-7), "1.5e-07"},
        {new JSONValue(123456789.123456789), "123456789.123457"},
        {new JSONValue(-3), "-3"},
        {new JSONValue(4294967295u), "4294967295"},
        {new JSONValue(-2147483648L), "-2147483648"},
        {new JSONValue(std::numeric_limits<unsigned long>::max()), "1.84467440737096e+19"},
        {new JSONValue(std::numeric_limits<double>::quiet_NaN()), "null"},
        {new JSONValue(-std::numeric_limits<double>::infinity()), "null"},
    };
    // Each node is owned by a Tree for the length of its check only. The texts follow %g-style
    // general notation with 15 digits: unsigned long max prints as 1.84467440737096e+19.
    for (const auto& [node, text] : numbers) {
        const Tree owned(node);
        QCOMPARE(node->Stringify(), std::string(text));
        QVERIFY(node->IsNumber());
    }

    QCOMPARE(JSONValue::StringifyString(std::string("q\"b\\s/\b\f\n\r\t\x01\x1F\x7F\x80\xE9", 16)),
             std::string(R"("q\"b\\s\/\b\f\n\r\t\u0001\u001F)"
                         "\x7F"
                         R"(\u0080\u00E9")"));
    // The length of 1 keeps the NUL in the string, which would otherwise be empty.
    QCOMPARE(JSONValue::StringifyString(std::string("\0", 1)), std::string(R"("\u0000")"));
}

void TestJson::accessors()
{
    // Arrays answer to indexes and objects to names; asking with the wrong kind of key gives false
    // or null.
    const Tree array = parse("[10,\"x\",{\"a\":true}]");
    QVERIFY(array);
    QCOMPARE(array->CountChildren(), std::size_t(3));
    QVERIFY(array->HasChild(std::size_t(2)));
    QVERIFY(!array->HasChild(std::size_t(3)));
    QCOMPARE(array->Child(std::size_t(0))->AsNumber(), 10.0);
    // An index past the end gives null.
    QVERIFY(!array->Child(std::size_t(5)));
    QVERIFY(!array->HasChild("x"));
    QVERIFY(!array->Child("x"));

    JSONValue* object = array->Child(std::size_t(2));
    QCOMPARE(object->CountChildren(), std::size_t(1));
    QVERIFY(object->HasChild("a"));
    QVERIFY(!object->HasChild("b"));
    QVERIFY(object->Child("a")->AsBool());
    QVERIFY(!object->Child("b"));
    QVERIFY(!object->HasChild(std::size_t(0)));
    QVERIFY(!object->Child(std::size_t(0)));

    // A reader that does not test kinds gets empty text, zero and false from the other kinds.
    JSONValue* text = array->Child(std::size_t(1));
    QCOMPARE(text->CountChildren(), std::size_t(0));
    QCOMPARE(text->AsNumber(), 0.0);
    QVERIFY(!text->AsBool());
    JSONValue* number = array->Child(std::size_t(0));
    QVERIFY(!number->Child(std::size_t(0)));
    QVERIFY(number->AsString().empty());
    QVERIFY(!number->AsBool());
    QVERIFY(number->AsArray().empty() && number->AsObject().empty());
    // No conversion between kinds: true is not 1 and 7 is not true.
    QCOMPARE(JSONValue(true).AsNumber(), 0.0);
    QCOMPARE(JSONValue(7).AsBool(), false);
}

void TestJson::cursorAndScanningRoutines()
{
    // The one-value reader skips nothing before the value and stops right after it.
    const char* text = "[1, 2] tail";
    const char* cursor = text;
    Tree value(JSONValue::Parse(&cursor));
    QVERIFY(value && value->IsArray());
    // text + 6 is the blank before "tail": the reader stops right after the closing bracket.
    QCOMPARE(cursor, text + 6);
    cursor = " 1";
    // The one-value reader does not skip the leading blank, so it fails.
    QVERIFY(!JSONValue::Parse(&cursor));

    cursor = " \t\r\n\v";
    // Returns true while a non-space byte remains. Vertical tab is not skipped, so the cursor
    // stops on it.
    QVERIFY(JSON::SkipWhitespace(&cursor));
    QCOMPARE(*cursor, '\v');
    cursor = " \n ";
    // Only white space up to the NUL gives false, with the cursor left on the NUL.
    QVERIFY(!JSON::SkipWhitespace(&cursor));
    QCOMPARE(*cursor, '\0');

    std::string out = "old";
    text = "a\\u0041\"rest";
    cursor = text;
    // The cursor starts after the opening quote. Escapes are decoded, `out` is overwritten ("old"
    // is gone), and the cursor ends at text + 8, just past the closing quote.
    QVERIFY(JSON::ExtractString(&cursor, out));
    QCOMPARE(out, std::string("aA"));
    QCOMPARE(cursor, text + 8);
    cursor = "\"";
    QVERIFY(JSON::ExtractString(&cursor, out));
    QVERIFY(out.empty());

    text = "1234x";
    cursor = text;
    // Reads the digits and stops on "x". A second call finds no digit and returns 0 without
    // moving.
    QCOMPARE(JSON::ParseInt(&cursor), 1234.0);
    QCOMPARE(cursor, text + 4);
    QCOMPARE(JSON::ParseInt(&cursor), 0.0);
    QCOMPARE(cursor, text + 4);

    text = "25e";
    cursor = text;
    // Reads the digits as a fraction, so "25" becomes 0.25, and stops on "e". With no digit it
    // returns 0 and stays put.
    QCOMPARE(JSON::ParseDecimal(&cursor), 0.25);
    QCOMPARE(cursor, text + 2);
    QCOMPARE(JSON::ParseDecimal(&cursor), 0.0);
    QCOMPARE(cursor, text + 2);

    QVERIFY(!JSON::Parse(nullptr));
}

void TestJson::nestingDepthIsBounded()
{
    // The limit counts containers: nestedArrays(limit) holds exactly `limit` arrays.
    const int limit = JSONValue::MaxNestingDepth;
    QVERIFY(limit >= 256);

    // Exactly at the limit the document reads, whole.
    const Tree deepest = parse(nestedArrays(limit));
    QVERIFY(deepest);
    int levels = 0;
    // Walks down first children until the innermost empty array, whose Child(0) is null.
    for (JSONValue* node = deepest.get(); node; node = node->Child(std::size_t(0)))
        ++levels;
    QCOMPARE(levels, limit);
    QCOMPARE(written(deepest.get()), nestedArrays(limit));

    // limit − 1 objects plus one array make `limit` containers. The number inside is not counted
    // as a level, so this still reads.
    const QByteArray objects = QByteArray("{\"a\":").repeated(limit - 1) + "[1]" + QByteArray("}").repeated(limit - 1);
    QVERIFY(parse(objects));

    // One level more fails, also with siblings already read at every level (all freed again).
    QVERIFY(!parse(nestedArrays(limit + 1)));
    // Each repetition adds an array and an object, so the depth passes the limit about halfway in,
    // after a number has been read at each level.
    QVERIFY(!parse(QByteArray("[1,{\"a\":").repeated(limit) + "2" + QByteArray("}]").repeated(limit)));

    // Hostile depth: no crash, just a failure.
    QVERIFY(!parse(QByteArray(100000, '[')));
    QVERIFY(!parse(nestedArrays(100000)));
    QVERIFY(!parse(QByteArray("{\"a\":").repeated(100000)));
}

// Deleting a root frees the whole tree; a failed or replaced read frees what it had built. Under the
// sanitizer build the leak checker reports anything left behind.
void TestJson::treesFreeTheirChildren()
{
    {
        // The inner vector, the list and the members map all hand raw pointers to their new nodes,
        // leaving the root as the only thing to delete.
        std::vector<JSONValue*> list{new JSONValue(1), new JSONValue("x"), new JSONValue(),
                                     new JSONValue(std::vector<JSONValue*>{new JSONValue(false)})};
        std::map<std::string, JSONValue*> members{{"list", new JSONValue(list)},
                                                  {"inner", new JSONValue(std::map<std::string, JSONValue*>{
                                                                {"n", new JSONValue(2.5)}})}};
        Tree root(new JSONValue(members));
        // "inner" sorts before "list", so it is written first.
        QCOMPARE(root->Stringify(), std::string(R"({"inner":{"n":2.5},"list":[1,"x",null,[false]]})"));
    }

    // The first two "a" subtrees are replaced by later members and so must be freed while reading
    // goes on. Only the last one is written.
    Tree replaced = parse(R"({"a":[1,{"b":"x"},[2]],"a":{"c":[3]},"a":4})");
    QVERIFY(replaced);
    QCOMPARE(written(replaced.get()), QByteArray(R"({"a":4})"));

    // Each text fails only after several nodes have been built at more than one level, and all of
    // them must be freed.
    for (const char* partial : {R"([[1,2],{"a":["x"]},[3)", R"({"a":{"b":[1,"two"]},"c":[true,)",
                                R"({"a":[1],"a":{"b":2},"c":bad})", R"(["ok","\u00e9",{"k":"v"},"\x"])"})
        QVERIFY2(!parse(partial), partial);
}

KELVARIN_TEST_MAIN(TestJson)
#include "tst_json.moc"
