#pragma once
// The key-value texts of configurations: items "key=value" in a line separated by ",",
// or lines grouped under "[section]" headers; maps from key to value text; typed reading
// and writing of one field at a time. Keys compare exactly (no trimming, case-sensitive).
//
// Reading a number takes the longest prefix that forms one after leading blanks ("12ab"
// is 12, "1.5" into an integer 1). A blank value text leaves the field as it was; a text
// that holds no number, or a number outside the field type's range, is a failed
// conversion and stores 0 (false). Nothing here reports or throws on bad content.

#include <cstdint>
#include <map>
#include <vector>

#include "platform/base/CString.h"

using TextList = std::vector<CString>;
using KeyValueMap = std::map<CString, CString>;
using SectionMap = std::map<CString, TextList>;

// The non-empty pieces between separators (any character of the set separates).
TextList SplitAtSeparator(const CString& text, const wchar_t* separators);
// The first piece is the key, the second the value; anything later is dropped.
std::pair<CString, CString> SplitKeyValue(const CString& item, const wchar_t* separators);
// Every item split into key and value; a later key replaces an earlier one.
KeyValueMap SplitToKeyValueMap(const TextList& items, const wchar_t* separators);
// The lines of one file section at "=".
KeyValueMap ParseKpConfigText(const TextList& lines);
// A line of at least three characters in "[" and "]" starts a section (its name includes
// the brackets); every other line belongs to the current one ("" before the first header).
SectionMap ParseSectionedLines(const TextList& lines);

// The key of a field: the name alone for an empty prefix, else prefix "." name.
CString ComposeKey(const CString& prefix, const wchar_t* name);

// An absent key leaves the target untouched.
void GetKeyValue(const KeyValueMap& map, const CString& key, std::int32_t& target);
void GetKeyValue(const KeyValueMap& map, const CString& key, std::uint32_t& target);
void GetKeyValue(const KeyValueMap& map, const CString& key, std::uint8_t& target);
void GetKeyValue(const KeyValueMap& map, const CString& key, double& target);
void GetKeyValue(const KeyValueMap& map, const CString& key, bool& target);
void GetKeyValue(const KeyValueMap& map, const CString& key, CString& target);
void GetKeyValue(const KeyValueMap& map, const CString& key, CStringA& target);

// Appends key + separator + value text.
void PutKeyValue(TextList& list, const CString& key, const wchar_t* separator, std::int32_t value);
void PutKeyValue(TextList& list, const CString& key, const wchar_t* separator, std::uint32_t value);
void PutKeyValue(TextList& list, const CString& key, const wchar_t* separator, std::uint8_t value);
void PutKeyValue(TextList& list, const CString& key, const wchar_t* separator, double value);
void PutKeyValue(TextList& list, const CString& key, const wchar_t* separator, bool value);
void PutKeyValue(TextList& list, const CString& key, const wchar_t* separator, const CString& value);
void PutKeyValue(TextList& list, const CString& key, const wchar_t* separator, const CStringA& value);

// A double as the C format %g writes it (6 significant digits).
CString DoubleValueToText(double value);
