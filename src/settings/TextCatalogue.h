#pragma once
// The text catalogue: the registered sections of user-interface texts (TextSection) and
// the language files that replace their English texts.
//
// Language file: UTF-16LE with the byte-order mark FF FE, CR LF line ends; per section
// the line "[" name "]", its entry lines (see settings/LanguageFileText.h) and an empty
// line, sections in registration order. A reader applies every known text whatever the
// order and logs what it skips; the section "Localization" sets the code page of narrow
// texts (CurrentCodePage) and the locale name. Numbers stay in the "C" form: no locale
// of the process is changed.
//
// The catalogue has no lock: it is used on the user-interface thread.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "platform/base/CString.h"

class TextSection;

class TextCatalogue {
 public:
  constexpr TextCatalogue() = default;
  TextCatalogue(const TextCatalogue&) = delete;
  TextCatalogue& operator=(const TextCatalogue&) = delete;

  // Appends the section; ignored (false) for a null section, a missing or empty name and
  // a name equal to that of a registered section.
  bool AddSection(TextSection* section);
  // Start-up: binds the texts of every section of the program, registers them in their
  // fixed order (the order of a written language file) and links the texts of the lower
  // layers (core/TranslatedTexts.h). "WavAnimation" is bound but not registered: it
  // stays English. A second call changes nothing.
  void RegisterAll();

  const std::vector<TextSection*>& GetSections() const { return sections_; }
  std::size_t GetRegisteredCount() const { return sections_.size(); }
  // The registered section of that name; null when none.
  TextSection* FindSection(std::wstring_view name) const;

  void ResetAll();
  bool HasFlaggedTexts() const;

  // Resets every section to its defaults, then loads first and, when second is given,
  // second as well unless first was opened and did not match the catalogue exactly.
  // Returns the result of the last load.
  bool LoadLanguage(const CString& first, const CString& second);
  // Applies the texts of a language file to the registered sections; false without any
  // change when the file cannot be opened or is no language file. Otherwise the result
  // tells whether the file differs from the catalogue (sections or keys unknown,
  // missing, repeated or out of order; malformed lines), and the code page and locale
  // name are taken from the section "Localization".
  bool LoadFile(const CString& path);
  // Writes every registered section with its current texts, flags and notes; false
  // (logged) when the file cannot be written.
  bool SaveFile(const CString& path) const;

  // The locale the last loaded language file asked for, or "English" when the platform
  // does not know that name; empty before any file was loaded.
  const CString& GetLocaleName() const { return localeName_; }

 private:
  // Position of the registered section of that name; -1 when none.
  int IndexOf(std::wstring_view name) const;
  void ApplyLocalization(const CString& path);

  std::vector<TextSection*> sections_;
  CString localeName_;
};

// The catalogue of the program.
extern TextCatalogue g_TextCatalogue;

// A parameter key or value of the parameter framework and the catalogue text that
// labels it, in binding order; a later entry for the same key replaces an earlier one.
struct ParamTextBinding {
  const char* key;
  const CString* text;
};
std::span<const ParamTextBinding> GetParamTextBindings();
