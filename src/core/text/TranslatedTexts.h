#pragma once
// Texts of the lower layers that the user sees in the loaded language.
//
// The code that shows such a text keeps its table of keys and English defaults (for
// example m7100::kRetTexts). The text catalogue, a layer above the core, binds every
// entry of the table to a member of one of its sections when it registers them at
// start-up, and links the list of those members here. Until then, and in a program
// without the catalogue, each lookup gives the English default. The core thus reads the
// current language without depending on the catalogue.

#include <atomic>
#include <cstddef>

#include "platform/base/CString.h"

// One entry of such a table.
struct TranslatableText {
  const wchar_t* key;
  const wchar_t* defaultText;
};

class TranslatedTexts {
 public:
  constexpr explicit TranslatedTexts(std::size_t count) : count_(count) {}
  TranslatedTexts(const TranslatedTexts&) = delete;
  TranslatedTexts& operator=(const TranslatedTexts&) = delete;

  std::size_t GetCount() const { return count_; }

  // members: GetCount() pointers, one per table entry, null for an entry that no section
  // binds. The texts must live as long as the process (the catalogue's sections do).
  // Null unlinks.
  void Link(const CString* const* members) { members_.store(members, std::memory_order_release); }
  bool IsLinked() const { return members_.load(std::memory_order_acquire) != nullptr; }

  // The current text of the linked member; the fallback (normally the table's English
  // default) when nothing is linked, the index is outside the table or the entry is null.
  CString Get(std::size_t index, const wchar_t* fallback) const;

 private:
  std::size_t count_;
  std::atomic<const CString* const*> members_{nullptr};
};

// The long names of the unit table's 113 rows (English defaults: m7100::kUnitNameTexts)
// and of the 13 SI prefixes (English defaults: kPrefixNameTexts), as the unit display
// shows them. Rows 0, 1, 16 and 17 and prefix 4 (no prefix) are never translated.
inline constexpr std::size_t kTranslatedUnitNameCount = 113;
inline constexpr std::size_t kTranslatedPrefixNameCount = 13;
extern TranslatedTexts TranslatedUnitNames;
extern TranslatedTexts TranslatedPrefixNames;

// The prefix words by prefix index; the catalogue's key of each is the word itself.
inline constexpr const wchar_t* kPrefixNameTexts[kTranslatedPrefixNameCount] = {
    L"tera", L"giga", L"mega", L"kilo", L"", L"mili", L"micro", L"nano", L"pico", L"deci", L"centi", L"deka", L"hecto",
};
