/*
 * Turns configuration text into key/value maps and typed fields back into text items. All
 * splitting runs through Pieces, and the resulting map is then read one field at a time:
 * GetKeyValue finds the key with Find and converts its text, numbers by way of ScanNumber. Writing
 * goes the other way, with PutKeyValue formatting the value and Append joining it to its key. No
 * state is kept between calls; the caller owns the maps and lists.
 */
#include "core/io/KeyValueText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <limits>
#include <string>

#include "core/io/TextFile.h"

namespace {

// A null separator set counts as an empty one, so nothing separates and the text stays in one
// piece.
bool IsSeparator(wchar_t c, const wchar_t* separators) {
  for (const wchar_t* s = separators; s != nullptr && *s != 0; ++s)
    if (*s == c) return true;
  return false;
}

// Scans the text like the splitting operations: the pieces between separators, at most
// `limit` of them.
TextList Pieces(const CString& text, const wchar_t* separators, std::size_t limit) {
  TextList pieces;
  const std::wstring& s = text.str();
  std::size_t i = 0;
  while (pieces.size() < limit) {
    while (i < s.size() && IsSeparator(s[i], separators)) ++i;
    // Reached when only separators were left, so a trailing one adds no empty piece: ",a,,b," with
    // "," gives just "a" and "b".
    if (i == s.size()) break;
    const std::size_t begin = i;
    while (i < s.size() && !IsSeparator(s[i], separators)) ++i;
    pieces.emplace_back(s.substr(begin, i - begin));
  }
  return pieces;
}

enum class Scan { kBlank, kNoNumber, kNumber };

// The number at the start of the value (after blanks), as ASCII; kBlank for a value of
// blanks only.
Scan ScanNumber(const CString& value, bool fraction, std::string& number) {
  const std::wstring& s = value.str();
  std::size_t i = 0;
  while (i < s.size() && std::iswspace(static_cast<wint_t>(s[i]))) ++i;
  if (i == s.size()) return Scan::kBlank;
  // Only ASCII digits pass, which keeps the casts to char below lossless; other Unicode digits end
  // the number.
  auto digitAt = [&](std::size_t k) { return k < s.size() && s[k] >= L'0' && s[k] <= L'9'; };
  number.clear();
  if (s[i] == L'+' || s[i] == L'-') number.push_back(static_cast<char>(s[i++]));
  // Counts digits on both sides of the point, so ".5" and "5." are numbers while "-" and "." are
  // not.
  std::size_t digits = 0;
  while (digitAt(i)) number.push_back(static_cast<char>(s[i++])), ++digits;
  if (fraction && i < s.size() && s[i] == L'.') {
    number.push_back('.');
    ++i;
    while (digitAt(i)) number.push_back(static_cast<char>(s[i++])), ++digits;
  }
  if (digits == 0) return Scan::kNoNumber;
  if (fraction && i < s.size() && (s[i] == L'e' || s[i] == L'E')) {
    // Looks ahead without moving i: an exponent is taken only if a digit follows it, so "2e" and
    // "2e+x" both leave just "2".
    std::size_t k = i + 1;
    if (k < s.size() && (s[k] == L'+' || s[k] == L'-')) ++k;
    if (digitAt(k)) {
      number.push_back('e');
      for (std::size_t j = i + 1; j < k; ++j) number.push_back(static_cast<char>(s[j]));
      while (digitAt(k)) number.push_back(static_cast<char>(s[k++]));
    }
  }
  return Scan::kNumber;
}

// The integer at the start of the value within [low, high]; false for blank text.
template <class T>
bool ReadInteger(const CString& value, long long low, long long high, T& target) {
  std::string number;
  const Scan scan = ScanNumber(value, false, number);
  if (scan == Scan::kBlank) return false;
  long long parsed = 0;
  // std::from_chars rejects a leading '+', so it is stepped over. With no number the string may be
  // empty; number[0] is then its terminating null character, which is still valid to read.
  const char* first = number.data() + (number[0] == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(first, number.data() + number.size(), parsed);
  (void)end;
  // The range is checked in long long before the cast, so "-1" for a uint32_t target stores 0
  // instead of wrapping to 4294967295.
  const bool ok = scan == Scan::kNumber && ec == std::errc() && parsed >= low && parsed <= high;
  target = ok ? static_cast<T>(parsed) : T(0);
  return true;
}

// Null means the key is absent, as distinct from present with an empty value. The pointer refers
// into the map and holds only while that entry exists.
const CString* Find(const KeyValueMap& map, const CString& key) {
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

void Append(TextList& list, const CString& key, const wchar_t* separator, const CString& text) {
  CString item = key;
  item += separator;
  item += text;
  list.push_back(std::move(item));
}

}  // namespace

TextList SplitAtSeparator(const CString& text, const wchar_t* separators) {
  return Pieces(text, separators, std::numeric_limits<std::size_t>::max());
}

std::pair<CString, CString> SplitKeyValue(const CString& item, const wchar_t* separators) {
  TextList pieces = Pieces(item, separators, 2);
  // Pads with empty texts, so that "key" or "key=" yields an empty value and an empty item yields
  // two empty texts; the indexing below relies on it.
  pieces.resize(2);
  return {pieces[0], pieces[1]};
}

KeyValueMap SplitToKeyValueMap(const TextList& items, const wchar_t* separators) {
  KeyValueMap map;
  for (const CString& item : items) {
    auto [key, value] = SplitKeyValue(item, separators);
    map[key] = value;
  }
  return map;
}

KeyValueMap ParseKpConfigText(const TextList& lines) { return SplitToKeyValueMap(lines, L"="); }

SectionMap ParseSectionedLines(const TextList& lines) {
  SectionMap sections;
  CString current;
  for (const CString& line : lines) {
    const int n = line.GetLength();
    if (n >= 3 && line[0] == L'[' && line[n - 1] == L']') {
      current = line;
      // The lookup alone creates the entry, so a header without lines still shows up in the
      // result. A repeated header finds its earlier list, and further lines are added to that.
      sections[current];
      continue;
    }
    sections[current].push_back(line);
  }
  return sections;
}

CString ComposeKey(const CString& prefix, const wchar_t* name) {
  if (prefix.IsEmpty()) return CString(name);
  CString key = prefix;
  key += L".";
  key += name;
  return key;
}

void GetKeyValue(const KeyValueMap& map, const CString& key, std::int32_t& target) {
  if (const CString* v = Find(map, key))
    ReadInteger(*v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), target);
}

void GetKeyValue(const KeyValueMap& map, const CString& key, std::uint32_t& target) {
  if (const CString* v = Find(map, key)) ReadInteger(*v, 0, std::numeric_limits<std::uint32_t>::max(), target);
}

void GetKeyValue(const KeyValueMap& map, const CString& key, std::uint8_t& target) {
  const CString* v = Find(map, key);
  if (v == nullptr) return;
  std::string number;
  // The scan only tells whether the value is blank; its number is not used, as ParseByteValue does
  // the conversion.
  if (ScanNumber(*v, false, number) == Scan::kBlank) return;
  target = ParseByteValue(*v);
}

void GetKeyValue(const KeyValueMap& map, const CString& key, double& target) {
  const CString* v = Find(map, key);
  if (v == nullptr) return;
  std::string number;
  const Scan scan = ScanNumber(*v, true, number);
  if (scan == Scan::kBlank) return;
  double parsed = 0.0;
  const char* first = number.data() + (number[0] == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(first, number.data() + number.size(), parsed);
  (void)end;
  // "1e999" fails in std::from_chars as out of range and stores 0. "inf" and "nan" never get that
  // far, since ScanNumber finds no digits in them.
  target = scan == Scan::kNumber && ec == std::errc() && std::isfinite(parsed) ? parsed : 0.0;
}

void GetKeyValue(const KeyValueMap& map, const CString& key, bool& target) {
  const CString* v = Find(map, key);
  if (v == nullptr) return;
  long long number = 0;
  // Read over the full long long range, so any nonzero number such as "2" or "-1" is true, while a
  // word like "true" holds no number and gives false.
  if (ReadInteger(*v, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), number))
    target = number != 0;
}

void GetKeyValue(const KeyValueMap& map, const CString& key, CString& target) {
  // Assigned even for a blank value, unlike the numeric fields, which a blank leaves alone.
  if (const CString* v = Find(map, key)) target = CopyTextValue(*v);
}

void GetKeyValue(const KeyValueMap& map, const CString& key, CStringA& target) {
  if (const CString* v = Find(map, key)) target = TextToNarrow(*v);
}

void PutKeyValue(TextList& list, const CString& key, const wchar_t* separator, std::int32_t value) {
  Append(list, key, separator, CString(std::to_wstring(value)));
}

void PutKeyValue(TextList& list, const CString& key, const wchar_t* separator, std::uint32_t value) {
  Append(list, key, separator, CString(std::to_wstring(value)));
}

void PutKeyValue(TextList& list, const CString& key, const wchar_t* separator, std::uint8_t value) {
  Append(list, key, separator, ByteValueToText(value));
}

void PutKeyValue(TextList& list, const CString& key, const wchar_t* separator, double value) {
  Append(list, key, separator, DoubleValueToText(value));
}

void PutKeyValue(TextList& list, const CString& key, const wchar_t* separator, bool value) {
  // Written as a digit because the bool reader accepts numbers, not words.
  Append(list, key, separator, CString(value ? L"1" : L"0"));
}

void PutKeyValue(TextList& list, const CString& key, const wchar_t* separator, const CString& value) {
  Append(list, key, separator, CopyTextValue2(value));
}

void PutKeyValue(TextList& list, const CString& key, const wchar_t* separator, const CStringA& value) {
  Append(list, key, separator, NarrowToText(value));
}

// Precision beyond six digits is lost on a round trip: 1234567 becomes "1.23457e+06", which reads
// back as 1234570. The longest results, such as "-1.23457e+308", fit the buffer easily.
CString DoubleValueToText(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return CString(std::wstring(buffer, buffer + std::char_traits<char>::length(buffer)));
}
