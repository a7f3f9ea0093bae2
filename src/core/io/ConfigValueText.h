#pragma once
// The text forms of typed settings values, one rule per type, shared by every reader and
// writer of the settings file.
//
// Reading a number is a wide-stream extraction in the "C" locale: white space before the
// number is skipped, an optional sign and decimal digits (for float and double also a
// point and an exponent) are taken, and the rest of the text is ignored; no number at
// the start, or one outside the type's range, fails. An 8-bit value is read as a 32-bit
// signed number and keeps its low 8 bits (300 gives 44); a shortcut code above 30
// becomes 30. A flag is "1", "on" or "true" / "0", "off" or "false" in any case; the
// whole text must match. Written: integers in decimal, float and double as "%f", flags
// as "1"/"0".

#include <map>
#include <string>
#include <string_view>

#include "core/io/Config.h"

// Reads the text as T by the rule above; false (value untouched) when it does not read.
template <Tools::ConfigValue T>
bool ParseConfigValue(std::wstring_view text, T& value);
// The text form of the value.
template <Tools::ConfigValue T>
CString FormatConfigValue(T value);

// Fills the map from "name:value" items separated by itemSeparator, names and values
// trimmed of white space. Empty items are skipped; an item with an empty name or value
// ends the parse; an item whose value is no number is skipped. A name given twice keeps
// the later value. The map is not emptied first.
void ParseNamedValues(const CString& text, std::map<std::wstring, double>& values, wchar_t itemSeparator = L';',
                      wchar_t pairSeparator = L':');
// The 32-bit number the text starts with (rule above), or the default.
int ParseIntOrDefault(const CString& text, int defaultValue);
