#pragma once
// Display texts of coded settings looked up in small tables. A row pairs a setting value
// with a member of the text catalogue, whose current text is copied at the time of the
// call (so a loaded language shows at the next call), or with a fixed word that is never
// translated. "???" is the text of a missing setting (null pointer) and of a value that
// has no row; "-" the text of no value. Neither is translated.
//
// Text functions come in pairs: one prints into a given CString, its twin returns a new
// one; ReturnText makes the returning twin from the printing one.

#include <cstdint>
#include <span>
#include <utility>

#include "platform/base/CString.h"

inline constexpr wchar_t kMissingText[] = L"???";
inline constexpr wchar_t kNoValueText[] = L"-";

struct TextRow {
  constexpr TextRow(std::int64_t v, const CString& catalogueText) : value(v), text(&catalogueText) {}
  constexpr TextRow(std::int64_t v, const wchar_t* fixedWord) : value(v), fixed(fixedWord) {}

  std::int64_t value;
  const CString* text = nullptr;
  const wchar_t* fixed = nullptr;
};

// The text of the row holding value; "???" when none does.
void TableTextTo(CString& out, std::span<const TextRow> rows, std::int64_t value);

// The same for the setting a pointer shows; "???" for null.
template <class T>
void SettingTextTo(CString& out, const T* setting, std::span<const TextRow> rows) {
  if (!setting) {
    out = kMissingText;
    return;
  }
  TableTextTo(out, rows, static_cast<std::int64_t>(*setting));
}

template <class PrintInto, class... Args>
CString ReturnText(PrintInto&& printInto, Args&&... args) {
  CString out;
  printInto(out, std::forward<Args>(args)...);
  return out;
}
