/*
 * Converts settings values between typed form and text. ParseConfigValue chooses a branch by type
 * at compile time: flags go through ParseFlag, and numbers through Extract, which reads them with
 * a wide stream. FormatConfigValue is the way back, and the named-value and integer helpers at the
 * end parse their numbers through ParseConfigValue too. No state is kept between calls.
 */
#include "core/io/ConfigValueText.h"

#include <algorithm>
#include <cwctype>
#include <locale>
#include <sstream>

namespace {

template <class N>
bool Extract(std::wstring_view text, N& value) {
  std::wistringstream stream{std::wstring(text)};
  stream.imbue(std::locale::classic());
  // A failed extraction can still overwrite its target, so the number goes into a local first and
  // the caller's value keeps its default.
  N read{};
  stream >> read;
  if (stream.fail()) return false;
  value = read;
  return true;
}

std::wstring Lowered(std::wstring_view text) {
  std::wstring lower(text);
  for (wchar_t& c : lower) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return lower;
}

// Nothing is trimmed here: " 1" is no flag, though it reads as a number.
bool ParseFlag(std::wstring_view text, bool& value) {
  const std::wstring lower = Lowered(text);
  if (lower == L"1" || lower == L"on" || lower == L"true") {
    value = true;
    return true;
  }
  if (lower == L"0" || lower == L"off" || lower == L"false") {
    value = false;
    return true;
  }
  return false;
}

std::wstring Trimmed(std::wstring_view text) {
  const auto isSpace = [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return std::wstring(text);
}

}  // namespace

template <Tools::ConfigValue T>
bool ParseConfigValue(std::wstring_view text, T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return ParseFlag(text, value);
  } else if constexpr (std::is_same_v<T, std::uint8_t>) {
    // A wide stream extracts no number into an 8-bit type, hence the detour through 32 bits; -1
    // gives 255.
    std::int32_t wide = 0;
    if (!Extract(text, wide)) return false;
    value = static_cast<std::uint8_t>(wide & 0xFF);
    return true;
  } else if constexpr (std::is_same_v<T, std::uint16_t>) {
    unsigned short read = 0;
    if (!Extract(text, read)) return false;
    value = read;
    return true;
  } else if constexpr (std::is_same_v<T, Tools::ShortcutCode>) {
    unsigned int read = 0;
    if (!Extract(text, read)) return false;
    // The limit applies after the range check: 31 gives 30, but 5000000000 does not fit 32 bits
    // and fails.
    value.code = std::min(read, 30u);
    return true;
  } else {
    return Extract(text, value);
  }
}

template <Tools::ConfigValue T>
CString FormatConfigValue(T value) {
  CString text;
  if constexpr (std::is_same_v<T, bool>) {
    text = value ? L"1" : L"0";
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    // Six digits follow the point, so 0.1234567 is stored as 0.123457.
    text.Format(L"%f", static_cast<double>(value));
  } else if constexpr (std::is_same_v<T, Tools::ShortcutCode>) {
    text.Format(L"%u", value.code);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    text.Format(L"%d", value);
  } else {
    text.Format(L"%u", static_cast<std::uint32_t>(value));
  }
  return text;
}

// The template bodies are visible only here, so a type added to ConfigValue needs a line below or
// its callers fail to link.
#define PM_CONFIG_VALUE_TEXT(T)                                   \
  template bool ParseConfigValue<T>(std::wstring_view, T&);      \
  template CString FormatConfigValue<T>(T);
PM_CONFIG_VALUE_TEXT(bool)
PM_CONFIG_VALUE_TEXT(std::uint8_t)
PM_CONFIG_VALUE_TEXT(std::uint16_t)
PM_CONFIG_VALUE_TEXT(std::int32_t)
PM_CONFIG_VALUE_TEXT(std::uint32_t)
PM_CONFIG_VALUE_TEXT(float)
PM_CONFIG_VALUE_TEXT(double)
PM_CONFIG_VALUE_TEXT(Tools::ShortcutCode)
#undef PM_CONFIG_VALUE_TEXT

void ParseNamedValues(const CString& text, std::map<std::wstring, double>& values, wchar_t itemSeparator,
                      wchar_t pairSeparator) {
  const std::wstring& all = text.str();
  std::size_t begin = 0;
  // After the last item begin is size + 1, which ends the loop; begin equal to size is the empty
  // item behind a trailing separator.
  while (begin <= all.size()) {
    std::size_t end = all.find(itemSeparator, begin);
    if (end == std::wstring::npos) end = all.size();
    const std::wstring_view item(all.data() + begin, end - begin);
    begin = end + 1;
    if (item.empty()) continue;
    const std::size_t split = item.find(pairSeparator);
    const std::wstring name = Trimmed(item.substr(0, split));
    std::wstring_view rest = split == std::wstring_view::npos ? std::wstring_view() : item.substr(split + 1);
    rest = rest.substr(0, rest.find(pairSeparator));  // further pieces are ignored
    const std::wstring number = Trimmed(rest);
    // Pairs stored so far stay: "a:1;b;c:3" leaves only a, while "a:1;b:x;c:3" gives a and c. An
    // item of blanks alone also stops here.
    if (name.empty() || number.empty()) return;
    double value = 0.0;
    if (ParseConfigValue(number, value)) values[name] = value;
  }
}

int ParseIntOrDefault(const CString& text, int defaultValue) {
  std::int32_t value = defaultValue;
  return ParseConfigValue(text.str(), value) ? value : defaultValue;
}
