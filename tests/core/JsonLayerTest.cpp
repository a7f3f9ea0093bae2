/*
 * Exercises the JSON helpers from single values up to whole files. Typed getters report whether a
 * value had their type and otherwise leave the output alone, while setters replace what was there.
 * JsonCodedText binds a fixed character buffer, and optionally its code page, to a JSON string and
 * converts between them. Saving and loading return an m7100 code instead of throwing, with the
 * parser's message in a separate string. File tests work in a TempDir of their own, and system
 * failures are produced by naming the call that has to fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include <json/json.h>

#include "common/TempDir.h"
#include "core/io/JsonLayer.h"
#include "platform/base/CrtFile.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"

using namespace std::string_literals;
using pm::test::ReadFileBytes;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

namespace {

// A syntax error marks the test as failed but does not stop it, so the caller still gets a value,
// possibly an incomplete one. Use it only for text that is meant to parse.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  std::string errors;
  EXPECT_TRUE(JsonParseRange(text.data(), text.data() + text.size(), value, errors)) << text << ": " << errors;
  return value;
}

// 2020-01-02 03:04:05 as a count of 100 ns since 1601-01-01.
constexpr std::uint64_t kJan2nd2020 = 132224078450000000ull;

FILETIME MakeFileTime(std::uint64_t count) {
  FILETIME t;
  // The cast keeps the lower 32 bits; the shift below brings down the upper ones.
  t.dwLowDateTime = static_cast<DWORD>(count);
  t.dwHighDateTime = static_cast<DWORD>(count >> 32);
  return t;
}

// True when all bytes are below 0x80 and carriage returns and line feeds occur only as pairs in
// that order. Both directions are checked, so a lone "\r" fails as well as a lone "\n". Empty
// input passes.
bool IsAsciiWithCrLf(const std::string& bytes) {
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const auto c = static_cast<unsigned char>(bytes[k]);
    if (c >= 0x80) return false;
    if (c == '\n' && (k == 0 || bytes[k - 1] != '\r')) return false;
    if (c == '\r' && (k + 1 == bytes.size() || bytes[k + 1] != '\n')) return false;
  }
  return true;
}

}  // namespace

// Each getter against values of every JSON type: the output changes only when the value
// has the getter's type, and nothing throws for the others.
// A null or a text where a number belongs reads as NaN or an infinity (see the
// non-finite rule below).
TEST(JsonLayer, GettersTakeOnlyTheirType) {
  struct Case {
    const char* json;
    bool intOk;
    std::int32_t intValue;
    bool uintOk;
    std::uint32_t uintValue;
    bool doubleOk;
    double doubleValue;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A number's value decides, not its spelling: 3.0 is taken as an integer and 3.5 is not.
  // 4294967295 fits only the unsigned getter, and 4294967296 neither of the two. The special texts
  // must match in case too, so "NaN" is a number and "nan" is not.
  const Case cases[] = {
      {"3", true, 3, true, 3u, true, 3.0},
      {"3.0", true, 3, true, 3u, true, 3.0},
      {"3.5", false, 0, false, 0u, true, 3.5},
      {"-1", true, -1, false, 0u, true, -1.0},
      {"4294967295", false, 0, true, 4294967295u, true, 4294967295.0},
      {"4294967296", false, 0, false, 0u, true, 4294967296.0},
      {"2147483648", false, 0, true, 2147483648u, true, 2147483648.0},
      {"-2147483648", true, -2147483647 - 1, false, 0u, true, -2147483648.0},
      {"1e300", false, 0, false, 0u, true, 1e300},
      {"\"7\"", false, 0, false, 0u, false, 0.0},
      {"\"NaN\"", false, 0, false, 0u, true, nan},
      {"\"Infinity\"", false, 0, false, 0u, true, inf},
      {"\"-Infinity\"", false, 0, false, 0u, true, -inf},
      {"\"nan\"", false, 0, false, 0u, false, 0.0},
      {"\"inf\"", false, 0, false, 0u, false, 0.0},
      {"true", false, 0, false, 0u, false, 0.0},
      {"null", false, 0, false, 0u, true, nan},
      {"[1]", false, 0, false, 0u, false, 0.0},
      {"{\"a\":1}", false, 0, false, 0u, false, 0.0},
  };
  for (const auto& c : cases) {
    const Json::Value value = Parse(c.json);
    // The outputs start at zero, the value that the table lists for a refusal, so a refused getter
    // that wrote something else would show.
    std::int32_t i = 0;
    std::uint32_t u = 0;
    double d = 0.0;
    EXPECT_EQ(JsonGetInt(value, i), c.intOk) << c.json;
    EXPECT_EQ(i, c.intValue) << c.json;
    EXPECT_EQ(JsonGetUInt(value, u), c.uintOk) << c.json;
    EXPECT_EQ(u, c.uintValue) << c.json;
    EXPECT_EQ(JsonGetDouble(value, d), c.doubleOk) << c.json;
    // NaN is not equal even to itself, so a plain comparison would fail the rows that expect it.
    EXPECT_TRUE(d == c.doubleValue || (std::isnan(d) && std::isnan(c.doubleValue))) << c.json << ": " << d;
  }
}

TEST(JsonLayer, FloatStringAndBoolGetters) {
  // Constant on purpose: looking up "missing" in a constant value gives a null, whereas the
  // non-constant operator would add the member.
  const Json::Value doc = Parse(R"({"f": 7, "r": 0.1, "s": "\u0416x", "b": false, "n": null})");
  float f = -1.0f;
  EXPECT_TRUE(JsonGetFloat(doc["f"], f));
  // A whole number is accepted where a float is wanted.
  EXPECT_EQ(f, 7.0f);
  EXPECT_TRUE(JsonGetFloat(doc["r"], f));
  EXPECT_EQ(f, 0.1f);
  EXPECT_FALSE(JsonGetFloat(doc["s"], f));
  EXPECT_FALSE(JsonGetFloat(doc["b"], f));
  // Still the value read from "r": the two refusals in between left it alone.
  EXPECT_EQ(f, 0.1f);

  std::string s = "default";
  EXPECT_FALSE(JsonGetString(doc["f"], s));
  EXPECT_FALSE(JsonGetString(doc["missing"], s));
  EXPECT_EQ(s, "default");
  EXPECT_TRUE(JsonGetString(doc["s"], s));
  EXPECT_EQ(s, "\xD0\x96x");  // the UTF-8 bytes

  bool b = true;
  EXPECT_FALSE(JsonGetBool(doc["f"], b));
  EXPECT_FALSE(JsonGetBool(doc["n"], b));
  EXPECT_TRUE(b);
  EXPECT_TRUE(JsonGetBool(doc["b"], b));
  EXPECT_FALSE(b);
}

TEST(JsonLayer, SettersReplaceTheValue) {
  // Starts as an object so that the first setter has to discard a whole tree, not just change a
  // number.
  Json::Value value = Parse(R"({"a": [1, 2]})");
  JsonSetInt(value, -5);
  EXPECT_TRUE(value.isInt());
  EXPECT_EQ(value.asInt(), -5);
  JsonSetUInt(value, 4000000000u);
  EXPECT_EQ(value.asUInt(), 4000000000u);
  JsonSetFloat(value, 0.1f);
  EXPECT_TRUE(value.isDouble());
  // The float is widened, not rounded to a short decimal, so it differs from the double 0.1 that
  // is set next.
  EXPECT_EQ(value.asDouble(), 0.100000001490116119384765625);  // the float's exact value
  JsonSetDouble(value, 0.1);
  EXPECT_EQ(value.asDouble(), 0.1);
  JsonSetString(value, "\xC3\xA9\xFF");
  EXPECT_EQ(value.asString(), "\xC3\xA9\xFF");  // stored unchanged
  JsonSetBool(value, true);
  EXPECT_TRUE(value.isBool());
  EXPECT_TRUE(value.asBool());
}

// One rule for every JSON file: NaN and the infinities go as texts and come back as
// themselves; the largest double (the no-value marker) stays a number; a null stored by
// older writers reads as NaN while a missing member keeps the default.
TEST(JsonLayer, NonFiniteNumbersAreWrittenAsTextsAndReadBack) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double largest = std::numeric_limits<double>::max();
  struct Case {
    double value;
    const char* text;  // null: written as a number
  };
  const Case cases[] = {{nan, "NaN"}, {inf, "Infinity"}, {-inf, "-Infinity"}, {largest, nullptr}, {-largest, nullptr},
                        {1.5, nullptr}};
  TempDir dir;
  Json::Value doc(Json::objectValue);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    // Indexing a null value by a number turns it into an array and extends it as needed, so
    // neither "d" nor "f" has to be created first.
    JsonSetDouble(doc["d"][static_cast<int>(k)], c.value);
    JsonSetFloat(doc["f"][static_cast<int>(k)], static_cast<float>(c.value));
    // Only the doubles are checked for the form in which they are stored; the floats are checked
    // after the reload.
    const Json::Value& written = doc["d"][static_cast<int>(k)];
    if (c.text) {
      EXPECT_EQ(written, Json::Value(c.text)) << c.value;
    } else {
      EXPECT_TRUE(written.isDouble()) << c.value;
    }
  }
  ASSERT_EQ(JsonSaveFile(dir.WFile(L"n.json").c_str(), doc), m7100::NoError);
  Json::Value loaded;
  std::string errors;
  ASSERT_EQ(JsonLoadFile(dir.WFile(L"n.json").c_str(), loaded, errors, true), m7100::NoError) << errors;
  // Read through a constant reference so that a lookup cannot add members to the loaded document.
  const Json::Value& back = loaded;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    double d = 0.0;
    ASSERT_TRUE(JsonGetDouble(back["d"][static_cast<int>(k)], d)) << c.value;
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(d));
    } else {
      EXPECT_EQ(d, c.value);
    }
    float f = 0.0f;
    ASSERT_TRUE(JsonGetFloat(back["f"][static_cast<int>(k)], f)) << c.value;
    const float expected = static_cast<float>(c.value);
    EXPECT_TRUE(f == expected || (std::isnan(f) && std::isnan(expected))) << c.value << ": " << f;
  }

  // JsonCpp shows a stored null and an absent member both as null, yet the getters must tell them
  // apart: the stored one reads as NaN, the absent one changes nothing. The document has to be
  // constant here, because a non-constant lookup of "missing" would store a null there.
  const Json::Value old = Parse(R"({"n": null, "list": [null]})");
  double d = 5.0;
  float f = 5.0f;
  EXPECT_FALSE(JsonGetDouble(old["missing"], d));
  EXPECT_FALSE(JsonGetFloat(old["missing"], f));
  // The list has one element, so index 1 lies past its end and counts as absent, while index 0
  // below is a stored null.
  EXPECT_FALSE(JsonGetDouble(old["list"][1], d));
  EXPECT_FALSE(JsonGetDouble(JsonMemberByNumber(old, 3), d));
  EXPECT_EQ(d, 5.0);
  EXPECT_EQ(f, 5.0f);
  EXPECT_TRUE(JsonGetDouble(old["n"], d));
  EXPECT_TRUE(std::isnan(d));
  EXPECT_TRUE(JsonGetFloat(old["list"][0], f));
  EXPECT_TRUE(std::isnan(f));
}

TEST(JsonLayer, FileTimeIsWrittenWithItsTextAndReadFromItsHalves) {
  // Begins as a number to show that the setter makes an object of whatever it is given.
  Json::Value value = 12;
  JsonSetFileTime(value, MakeFileTime(kJan2nd2020));
  ASSERT_TRUE(value.isObject());
  EXPECT_EQ(value["text"].asString(), "2020-01-02 03:04:05");
  // The count splits into a high half of 30785817 and a low half of 1254359168, since 30785817 *
  // 2^32 + 1254359168 gives it back.
  EXPECT_EQ(value["low"].asUInt(), static_cast<DWORD>(kJan2nd2020));
  EXPECT_EQ(value["high"].asUInt(), static_cast<DWORD>(kJan2nd2020 >> 32));
  EXPECT_EQ(value.size(), 3u);

  FILETIME read;
  EXPECT_TRUE(JsonGetFileTime(value, read));
  EXPECT_EQ(read.dwLowDateTime, static_cast<DWORD>(kJan2nd2020));
  EXPECT_EQ(read.dwHighDateTime, static_cast<DWORD>(kJan2nd2020 >> 32));

  // The text is for people only: it is not read back.
  value["text"] = "1999-01-01 00:00:00";
  FILETIME again;
  EXPECT_TRUE(JsonGetFileTime(value, again));
  EXPECT_EQ(again.dwLowDateTime, read.dwLowDateTime);
}

TEST(JsonLayer, FileTimeHalvesAreTakenOneByOne) {
  struct Case {
    const char* json;
    DWORD low;
    DWORD high;
  };
  // The halves start as 1 and 2, so those numbers in a row mean that the half was not read. A
  // negative number or a text does not count as a half, and one bad half does not stop the other
  // from being read.
  const Case cases[] = {
      {R"({"low": 5})", 5, 2},
      {R"({"high": 9})", 1, 9},
      {R"({"low": -1, "high": "9"})", 1, 2},  // wrong member types keep both halves
      {R"({"low": 4294967295, "high": 0})", 4294967295u, 0},
      {R"([5, 9])", 1, 2},  // not an object: nothing read, still true
      {R"("2020-01-02")", 1, 2},
  };
  for (const auto& c : cases) {
    FILETIME t;
    t.dwLowDateTime = 1;
    t.dwHighDateTime = 2;
    // The result is true even when nothing was read, so a caller cannot learn from it whether the
    // time was present.
    EXPECT_TRUE(JsonGetFileTime(Parse(c.json), t)) << c.json;
    EXPECT_EQ(t.dwLowDateTime, c.low) << c.json;
    EXPECT_EQ(t.dwHighDateTime, c.high) << c.json;
  }
}

TEST(JsonLayer, CodedTextWritesItsCodePageAsUtf8) {
  struct Case {
    std::string bytes;
    UINT codePage;
    std::string utf8;
  };
  // The same bytes mean different letters in different pages: 0xE8 is a Cyrillic letter in 1251
  // and a Latin one with a caron in 1250. The row with page 0 expects the same text as 1252, so it
  // holds only where the system's ANSI page is 1252.
  const Case cases[] = {
      {"\xCF\xF0\xE8\xE2\xE5\xF2", 1251, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"\x8A\xE8", 1250, "\xC5\xA0\xC4\x8D"},
      {"\x80\xE9", 1252, "\xE2\x82\xAC\xC3\xA9"},
      {"\x80\xE9", 0, "\xE2\x82\xAC\xC3\xA9"},  // 0: the ANSI page
      {"\xC3\xA9", 65001, "\xC3\xA9"},           // already UTF-8: unchanged
  };
  for (const auto& c : cases) {
    char buffer[32] = {};
    // The buffer was zeroed first, so the text copied without its terminator is still terminated.
    std::memcpy(buffer, c.bytes.data(), c.bytes.size());
    UINT codePage = c.codePage;
    Json::Value value;
    JsonCodedText(buffer, sizeof buffer, &codePage).Write(value);
    EXPECT_EQ(value.asString(), c.utf8) << "code page " << c.codePage;
    EXPECT_EQ(codePage, c.codePage);  // writing leaves the record as it is
  }
  // Without a code-page field the bytes are stored as they are.
  char plain[8] = "\xE9t\xE9";
  Json::Value value;
  // The result is not valid UTF-8, since nothing says which page the bytes belong to.
  JsonCodedText(plain, sizeof plain).Write(value);
  EXPECT_EQ(value.asString(), "\xE9t\xE9");
}

TEST(JsonLayer, CodedTextRoundTripMarksUtf8) {
  char buffer[16] = "\xC6\xE0\xE1\xE0";  // Cyrillic in 1251
  UINT codePage = 1251;
  Json::Value value;
  JsonCodedText(buffer, sizeof buffer, &codePage).Write(value);

  char readBack[16];
  // Filled with a letter so that the terminator can only come from Read; zeros would hide a
  // missing one.
  std::memset(readBack, 'x', sizeof readBack);
  UINT readCodePage = 1251;
  EXPECT_TRUE(JsonCodedText(readBack, sizeof readBack, &readCodePage).Read(value));
  // Read stores UTF-8 and says so in the code page, whatever page was there before. Text and page
  // belong together from then on: keeping 1251 would make the next Write convert the text a second
  // time.
  EXPECT_EQ(readCodePage, 65001u);
  // The four one-byte letters now take eight bytes, so a buffer that was just large enough for the
  // old page may be too small after a reload.
  EXPECT_STREQ(readBack, "\xD0\x96\xD0\xB0\xD0\xB1\xD0\xB0");
}

TEST(JsonLayer, CodedTextReadCutsToTheBuffer) {
  // 40 ASCII bytes into 16: the first 15 and a terminator.
  const std::string forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
  // One byte longer than the size passed on, so the last "x" shows whether Read stayed within its
  // 16 bytes.
  char buffer[17];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_TRUE(JsonCodedText(buffer, 16, nullptr).Read(Json::Value(forty)));
  EXPECT_EQ(std::string(buffer, 17), "0123456789abcde\0x"s);

  // A character is not cut in two: eight two-byte letters into 16 bytes keep seven.
  char letters[16];
  EXPECT_TRUE(JsonCodedText(letters, sizeof letters).Read(Json::Value("\xD0\x96\xD0\x96\xD0\x96\xD0\x96"
                                                                       "\xD0\x96\xD0\x96\xD0\x96\xD0\x96")));
  // Of 16 bytes one is kept for the terminator. Seven letters fill 14, and the 15th could hold
  // only half of the eighth, so it stays unused.
  EXPECT_EQ(std::string(letters), "\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96");

  // A binding without room writes no byte, not even a terminator, past its buffer.
  char guard[2] = {'g', 'h'};
  EXPECT_TRUE(JsonCodedText(guard, 0).Read(Json::Value("text")));
  EXPECT_EQ(std::string(guard, 2), "gh");
}

TEST(JsonLayer, CodedTextReadOfOtherTypesChangesNothing) {
  for (const char* json : {"12", "null", "[\"a\"]", "{\"a\":\"b\"}", "true"}) {
    char buffer[8] = "kept";
    UINT codePage = 1250;
    EXPECT_FALSE(JsonCodedText(buffer, sizeof buffer, &codePage).Read(Parse(json))) << json;
    // A refusal leaves both the text and its page alone, so a default set beforehand remains a
    // matching pair.
    EXPECT_STREQ(buffer, "kept");
    EXPECT_EQ(codePage, 1250u);
  }
}

TEST(JsonLayer, CodedTextWriteStopsAtTheCapacity) {
  // There is no terminator here, so the capacity alone has to end the text.
  char unterminated[4] = {'a', 'b', 'c', 'd'};
  UINT codePage = 1252;
  Json::Value value;
  JsonCodedText(unterminated, sizeof unterminated, &codePage).Write(value);
  EXPECT_EQ(value.asString(), "abcd");
}

TEST(JsonLayer, ParsingReportsSyntaxErrorsWithoutThrowing) {
  const std::string bad[] = {
      "{",
      "",
      "{\"a\": }",
      "[1, 2,, 3]",
      std::string(5000, '['),  // deeper than the parser's nesting limit
  };
  for (const auto& text : bad) {
    Json::Value value;
    std::string errors;
    EXPECT_FALSE(JsonParseRange(text.data(), text.data() + text.size(), value, errors)) << text.substr(0, 20);
    EXPECT_FALSE(errors.empty()) << text.substr(0, 20);
    // This form returns no result and no message, so all that can be checked for bad text is that
    // no exception leaves it.
    EXPECT_NO_THROW(JsonParseString(text, value));
  }
  Json::Value value;
  JsonParseString(R"({"a": [1, "b"]})", value);
  EXPECT_EQ(value["a"][1].asString(), "b");
  // The default settings stop after the first complete value.
  std::string errors;
  // Because of this, a successful parse does not prove that the whole text was JSON.
  const std::string trailing = R"({"a": 1} trailing)";
  EXPECT_TRUE(JsonParseRange(trailing.data(), trailing.data() + trailing.size(), value, errors));
  EXPECT_EQ(value["a"].asInt(), 1);
}

TEST(JsonLayer, CompactStringHasNoIndentation) {
  std::string text;
  JsonToCompactString(Parse(R"({ "b" : [1, 2.5, "x"], "a" : { "c" : null } })"), text);
  // Members come out sorted by name, not in the order in which they were written, so "a" moves
  // ahead of "b".
  EXPECT_EQ(text, R"({"a":{"c":null},"b":[1,2.5,"x"]})");
}

TEST(JsonLayer, MemberByNumber) {
  Json::Value doc = Parse(R"({"12": "twelve", "-3": "minus three"})");
  const Json::Value& constDoc = doc;
  // The number is turned into its decimal text, sign included, and used as the member's name.
  EXPECT_EQ(JsonMemberByNumber(constDoc, 12).asString(), "twelve");
  EXPECT_EQ(JsonMemberByNumber(constDoc, -3).asString(), "minus three");
  EXPECT_TRUE(JsonMemberByNumber(constDoc, 4).isNull());
  EXPECT_FALSE(doc.isMember("4"));  // looking up does not create

  // The non-constant form returns a reference to a member that it creates when needed, so it can
  // be assigned to, but a mere look through it would change the document.
  JsonMemberByNumber(doc, 4) = 1;
  EXPECT_EQ(doc["4"].asInt(), 1);

  // Values that are not objects: the constant form finds nothing, the other makes an object.
  const Json::Value array = Parse("[1, 2]");
  // The array does have an element 0, but this lookup goes by name and never by index.
  EXPECT_TRUE(JsonMemberByNumber(array, 0).isNull());
  Json::Value number = 5;
  // The 5 is lost here: making room for the member replaces the number by an object.
  JsonMemberByNumber(number, 0) = "x";
  ASSERT_TRUE(number.isObject());
  EXPECT_EQ(number["0"].asString(), "x");
  Json::Value empty;
  JsonMemberByNumber(empty, 1) = 2;
  EXPECT_EQ(empty["1"].asInt(), 2);
}

TEST(JsonLayer, SaveWritesStyledTextWithCrLf) {
  TempDir dir;
  Json::Value doc;
  doc["name"] = "\xD0\x9F\xD1\x80\xD0\xB8";  // Cyrillic in UTF-8
  doc["list"][0] = 1;
  doc["list"][1] = true;
  EXPECT_EQ(JsonSaveFile(dir.WFile(L"doc.json").c_str(), doc), m7100::NoError);
  const std::string bytes = ReadFileBytes(dir.File("doc.json"));
  EXPECT_EQ(bytes,
            "{\r\n"
            "\t\"list\" : \r\n"
            "\t[\r\n"
            "\t\t1,\r\n"
            "\t\ttrue\r\n"
            "\t],\r\n"
            "\t\"name\" : \"\\u041f\\u0440\\u0438\"\r\n"
            "}\r\n");
  EXPECT_TRUE(IsAsciiWithCrLf(bytes));

  Json::Value back;
  std::string errors;
  EXPECT_EQ(JsonLoadFile(dir.WFile(L"doc.json").c_str(), back, errors, true), m7100::NoError);
  // The escapes are turned back into the same UTF-8 bytes, so the reloaded document equals the
  // saved one.
  EXPECT_EQ(back, doc);
}

TEST(JsonLayer, SafeSaveWritesTheSameBytesAndKeepsTheOldFileOnFailure) {
  TempDir dir;
  Json::Value doc;
  doc["list"][0] = 1;
  doc["name"] = "x";
  ASSERT_EQ(JsonSaveFile(dir.WFile(L"plain.json").c_str(), doc), m7100::NoError);
  ASSERT_EQ(JsonSafeSaveFile(dir.WFile(L"safe.json").c_str(), doc), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(dir.File("safe.json")), ReadFileBytes(dir.File("plain.json")));

  // A second save keeps the first as ".backup"; a full disc leaves the file as it was.
  Json::Value next(7);
  // Now there is an earlier file to keep: the backup must hold the first document, while safe.json
  // holds the 7.
  ASSERT_EQ(JsonSafeSaveFile(dir.WFile(L"safe.json").c_str(), next), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(dir.File("safe.json.backup")), ReadFileBytes(dir.File("plain.json")));
  {
    pm::FaultScope faults;
    // The first WriteFile call fails as if the disc were full, which reaches the safe save as a
    // write error.
    pm::FailCall("WriteFile", 1, ERROR_DISK_FULL);
    EXPECT_EQ(JsonSafeSaveFile(dir.WFile(L"safe.json").c_str(), doc), m7100::Write);
  }
  // Still the second document, complete: the failed save of the first one did not touch it.
  EXPECT_EQ(ReadFileBytes(dir.File("safe.json")), "7\r\n");
  EXPECT_EQ(JsonSafeSaveFile(nullptr, doc), m7100::FileDescriptor);
}

TEST(JsonLayer, SavedFilesAreValidUtf8WhateverTheStringsHold) {
  // A string holding bytes of a code page instead of UTF-8 must not make the file invalid.
  TempDir dir;
  Json::Value doc;
  doc["s"] = "a\xE9z";
  EXPECT_EQ(JsonSaveFile(dir.WFile(L"d.json").c_str(), doc), m7100::NoError);
  const std::string bytes = ReadFileBytes(dir.File("d.json"));
  EXPECT_TRUE(IsAsciiWithCrLf(bytes));
  Json::Value back;
  std::string errors;
  EXPECT_EQ(JsonLoadFile(dir.WFile(L"d.json").c_str(), back, errors, true), m7100::NoError);
  // The byte 0xE9 is not valid UTF-8 before a "z", so it became U+FFFD, whose bytes are EF BF BD.
  // The original letter cannot be recovered, so text of a code page should go through
  // JsonCodedText, with its page, before it is saved.
  EXPECT_EQ(back["s"].asString(), "a\xEF\xBF\xBDz");
}

// Text from a file that holds bytes of an old page instead of UTF-8 is made valid once,
// on reading, so that a save and a reload give the same text.
TEST(JsonLayer, TextsAreMadeValidUtf8OnReading) {
  TempDir dir;
  // The name holds one old-page byte, 0xB5. The list entry mixes a valid two-byte letter with a
  // lone 0xE9, so the repair has to work within a text and not only on whole ones.
  WriteFileBytes(dir.File("old.json"), "{\"name\": \"Probe \xB5m\", \"list\": [\"\xC3\xA9t\xE9\"]}");
  Json::Value loaded;
  std::string errors;
  ASSERT_EQ(JsonLoadFile(dir.WFile(L"old.json").c_str(), loaded, errors, true), m7100::NoError) << errors;
  const Json::Value& first = loaded;

  std::string text;
  ASSERT_TRUE(JsonGetString(first["name"], text));
  EXPECT_EQ(text, "Probe \xC2\xB5m");
  ASSERT_TRUE(JsonGetString(first["list"][0], text));
  // The valid pair C3 A9 is kept and only the lone E9 is converted to C3 A9. Converting the whole
  // text would have encoded the first letter twice.
  EXPECT_EQ(text, "\xC3\xA9t\xC3\xA9");
  char name[16];
  UINT codePage = 1250;
  ASSERT_TRUE(JsonCodedText(name, sizeof name, &codePage).Read(first["name"]));
  EXPECT_STREQ(name, "Probe \xC2\xB5m");
  EXPECT_EQ(codePage, 65001u);
  // The longer text is still cut to the buffer at a character boundary.
  char small[8];
  ASSERT_TRUE(JsonCodedText(small, sizeof small).Read(first["name"]));
  // Seven bytes are free besides the terminator. "Probe " takes six, and the next letter needs
  // two, so it is left out whole.
  EXPECT_STREQ(small, "Probe ");

  // Saved and read again, twice over: the same name every time.
  for (int round = 0; round < 2; ++round) {
    Json::Value doc(Json::objectValue);
    // The page is 65001 since the Read above, so the bytes are written without another conversion.
    JsonCodedText(name, sizeof name, &codePage).Write(doc["name"]);
    ASSERT_EQ(JsonSaveFile(dir.WFile(L"new.json").c_str(), doc), m7100::NoError);
    Json::Value again;
    ASSERT_EQ(JsonLoadFile(dir.WFile(L"new.json").c_str(), again, errors, true), m7100::NoError) << errors;
    char reread[16];
    ASSERT_TRUE(JsonCodedText(reread, sizeof reread, &codePage).Read(static_cast<const Json::Value&>(again)["name"]));
    EXPECT_STREQ(reread, "Probe \xC2\xB5m") << round;
    // The next round starts from what was just read, so a change that adds up from save to save
    // would show.
    std::memcpy(name, reread, sizeof name);
  }
}

TEST(JsonLayer, SaveEmptiesALongerFile) {
  TempDir dir;
  // Much longer than the new content, so anything left of the old file would follow the "3".
  WriteFileBytes(dir.File("d.json"), std::string(1000, 'x'));
  EXPECT_EQ(JsonSaveFile(dir.WFile(L"d.json").c_str(), Json::Value(3)), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(dir.File("d.json")), "3\r\n");
}

TEST(JsonLayer, LoadResults) {
  TempDir dir;
  WriteFileBytes(dir.File("good.json"), "{\r\n\t\"a\" : 1,\r\n\t\"s\" : \"\xD0\x96\"\r\n}\r\n");
  WriteFileBytes(dir.File("brace.json"), "{");
  WriteFileBytes(dir.File("empty.json"), "");
  WriteFileBytes(dir.File("deep.json"), std::string(100000, '['));
  WriteFileBytes(dir.File("wrongtype.json"), R"({"a": {"b": 1}})");

  struct Case {
    const wchar_t* name;
    bool mustExist;
    m7100::Ret result;
    bool untouched;  // the value keeps what it held
  };
  // A missing file is an error only when it must exist; otherwise the load succeeds and the value
  // keeps its defaults. An empty file is a different matter: it exists but holds no JSON, so it
  // gives CompatibilityError. A member of an unexpected type is no concern of the loader, only of
  // the getter that reads it.
  const Case cases[] = {
      {L"good.json", true, m7100::NoError, false},
      {L"good.json", false, m7100::NoError, false},
      {L"missing.json", true, m7100::FileDescriptor, true},
      {L"missing.json", false, m7100::NoError, true},
      {L"brace.json", true, m7100::CompatibilityError, false},
      {L"empty.json", true, m7100::CompatibilityError, false},
      {L"deep.json", true, m7100::CompatibilityError, false},
      {L"wrongtype.json", true, m7100::NoError, false},
  };
  for (const auto& c : cases) {
    Json::Value value = "before";
    std::string errors;
    // Starts as a code that no row expects, so a call that threw would fail the comparison as
    // well.
    m7100::Ret result = m7100::Unknown;
    EXPECT_NO_THROW(result = JsonLoadFile(dir.WFile(c.name).c_str(), value, errors, c.mustExist));
    EXPECT_EQ(result, c.result) << c.name;
    // A message is given for bad syntax only; a file that is missing or cannot be opened leaves
    // the string empty, so the code has to be checked too.
    EXPECT_EQ(errors.empty(), c.result != m7100::CompatibilityError) << c.name << ": " << errors;
    if (c.untouched) {
      EXPECT_EQ(value, Json::Value("before")) << c.name;
    }
  }

  Json::Value good;
  std::string errors;
  ASSERT_EQ(JsonLoadFile(dir.WFile(L"good.json").c_str(), good, errors, true), m7100::NoError);
  EXPECT_EQ(good["a"].asInt(), 1);
  EXPECT_EQ(good["s"].asString(), "\xD0\x96");  // raw UTF-8 in a file reads as it is

  // A member of the wrong type in a good file: the getter says so, no exception.
  Json::Value wrong;
  ASSERT_EQ(JsonLoadFile(dir.WFile(L"wrongtype.json").c_str(), wrong, errors, true), m7100::NoError);
  std::int32_t n = 7;
  EXPECT_FALSE(JsonGetInt(wrong["a"], n));
  // The document is not constant, so this lookup is the creating form and turns the 1 into an
  // object with a member "0". The getter refuses that new member as well and leaves n alone.
  EXPECT_FALSE(JsonGetInt(JsonMemberByNumber(wrong["a"]["b"], 0), n));
  EXPECT_EQ(n, 7);
}

TEST(JsonLayer, LoadStopsAtAByteFF) {
  TempDir dir;
  // The value is complete before the 0xFF, so what follows must neither fail the load nor change
  // the result.
  WriteFileBytes(dir.File("ff.json"), "{\"a\": 1}\xFF{{{ not json");
  Json::Value value;
  std::string errors;
  EXPECT_EQ(JsonLoadFile(dir.WFile(L"ff.json").c_str(), value, errors, true), m7100::NoError);
  EXPECT_EQ(value["a"].asInt(), 1);
}

TEST(JsonLayer, LoadOfAFolder) {
  TempDir dir;
  Json::Value value = 1;
  std::string errors;
  // Although the file need not exist, this is not treated like a missing one: the path is there
  // but cannot be opened, and the value is left alone.
  const m7100::Ret result = JsonLoadFile(dir.wpath().c_str(), value, errors, false);
  EXPECT_EQ(result, m7100::FileDescriptor);  // it exists, but is no file to open
  EXPECT_EQ(value, Json::Value(1));
}

TEST(JsonLayer, ReadAndWriteFailures) {
  TempDir dir;
  WriteFileBytes(dir.File("good.json"), "{}");
  pm::FaultScope faults;
  Json::Value value;
  std::string errors;

  pm::FailCall("fread", 1, ERROR_NOT_READY);
  EXPECT_EQ(JsonLoadFile(dir.WFile(L"good.json").c_str(), value, errors, true), m7100::Read);

  // Cleared before the next fault is set, so that each check sees only its own failure. Loading
  // gives Read when fread fails and FileDescriptor when the file cannot be opened.
  pm::ResetFaults();
  pm::FailCall("_wfsopen", 1, ERROR_ACCESS_DENIED);
  EXPECT_EQ(JsonLoadFile(dir.WFile(L"good.json").c_str(), value, errors, true), m7100::FileDescriptor);

  pm::ResetFaults();
  // A plain save writes through fwrite, unlike the safe save, whose test makes WriteFile fail.
  pm::FailCall("fwrite", 1, ERROR_DISK_FULL);
  EXPECT_EQ(JsonSaveFile(dir.WFile(L"out.json").c_str(), Json::Value("text")), m7100::Write);

  pm::ResetFaults();
  // From here on no fault is set: a missing folder and a null path are refused by the functions
  // themselves, and missing folders are not created.
  EXPECT_EQ(JsonSaveFile(dir.WFile(L"no/such/folder.json").c_str(), Json::Value(1)), m7100::FileDescriptor);
  EXPECT_EQ(JsonSaveFile(nullptr, Json::Value(1)), m7100::FileDescriptor);
  EXPECT_EQ(JsonLoadFile(nullptr, value, errors, true), m7100::FileDescriptor);
}

TEST(JsonLayer, FilesAreOpenedWithFullSharing) {
  TempDir dir;
  const std::wstring path = dir.WFile(L"shared.json");
  ASSERT_EQ(JsonSaveFile(path.c_str(), Json::Value(1)), m7100::NoError);

  // Another holder that shares reading and writing does not stop either operation.
  FILE* other = _wfsopen(path.c_str(), L"r", _SH_DENYNO);
  // The checks below mean something only while this handle is open, so the test stops if opening
  // failed.
  ASSERT_NE(other, nullptr);
  Json::Value value;
  std::string errors;
  EXPECT_EQ(JsonSaveFile(path.c_str(), Json::Value(2)), m7100::NoError);
  EXPECT_EQ(JsonLoadFile(path.c_str(), value, errors, true), m7100::NoError);
  EXPECT_EQ(value.asInt(), 2);
  std::fclose(other);

  // One that denies writing stops the save and lets the load through.
  other = _wfsopen(path.c_str(), L"r", _SH_DENYWR);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(JsonSaveFile(path.c_str(), Json::Value(3)), m7100::FileDescriptor);
  EXPECT_EQ(JsonLoadFile(path.c_str(), value, errors, true), m7100::NoError);
  // Still 2: the refused save neither emptied nor changed the file.
  EXPECT_EQ(value.asInt(), 2);
  std::fclose(other);
}
