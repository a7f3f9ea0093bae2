#pragma once
// One section of the text catalogue. A section class derives from TextSection, adds one
// CString member per text and binds each member, under a key, to its English default
// text (BindTexts). The program reads the members directly; a language file replaces
// their texts (TextCatalogue::LoadFile).
//
// Sections are global objects constructed empty at compile time; their texts are bound
// when the catalogue registers them at start-up. They are used on the user-interface
// thread only.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/CString.h"

class LanguageFileReader;

// One bound text. The entry owns none of the texts it points to.
struct TextEntry {
  CString* target = nullptr;             // the member that shows the text
  const wchar_t* key = nullptr;          // unique within the section
  const wchar_t* defaultText = nullptr;  // English
  const wchar_t* comment = nullptr;      // note for translators; null when none
  bool untranslated = true;              // set on binding and reset; set or cleared by a language file
};

class TextSection {
 public:
  constexpr explicit TextSection(const wchar_t* name) : name_(name) {}
  virtual ~TextSection() = default;
  TextSection(const TextSection&) = delete;
  TextSection& operator=(const TextSection&) = delete;

  // Binds the section's texts in the order of its table; a second call changes nothing.
  virtual void BindTexts() {}

  const wchar_t* GetName() const { return name_; }
  const std::vector<TextEntry>& GetEntries() const { return entries_; }
  // Position of the entry with that key (exact comparison); -1 when there is none.
  int FindEntry(std::wstring_view key) const;

  // Binds one member: appends the entry and sets the member to the default text.
  // Ignored, leaving the member as it is, when the key or the default text is null or
  // empty, or when the section has an entry with an equal key already.
  void Add(CString& member, const wchar_t* key, const wchar_t* defaultText, const wchar_t* comment = nullptr);

  // Every member back to its default text, every entry flagged untranslated.
  void ResetToDefaults();
  bool HasFlaggedTexts() const;

  // Reads the entry lines that follow the section's line in a language file, up to an
  // empty line, the next section line or the end of the file. A malformed line ends the
  // section; it is logged, as are unknown keys and translations whose printf placeholders
  // differ from those of the English text (which is then kept). True when the lines did
  // not name all keys, each once, in binding order.
  bool ReadLines(LanguageFileReader& file);
  // Appends the entry lines of the current texts, flags and notes (CR LF line ends).
  void WriteLines(std::wstring& out) const;

 private:
  void ApplyLine(LanguageFileReader& file, std::size_t index, std::wstring_view textPart);

  const wchar_t* name_;
  std::vector<TextEntry> entries_;
};
