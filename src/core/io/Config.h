#pragma once
// INI-style settings files.
//
// Tools::Config holds a whole file in memory, sections and keys in the order in which
// they were first met or added, and writes it back as UTF-16 little-endian text with FF
// FE and CR LF. Names and keys compare exactly (case-sensitive). Reading rules: lines
// are trimmed; "[name]" starts a section (name trimmed; an empty name makes the lines
// that follow belong to nobody); other lines in a section are "key=value" (both
// trimmed, the value may hold further "="); lines before the first section, lines
// without "=" and lines with an empty key are skipped. There is no comment syntax. A
// save writes only sections and pairs, so whatever was skipped is gone afterwards.
//
// IniRead and IniWrite read and write single values of any INI file directly, by the
// private-profile rules (section and key names without regard to case, values read up
// to 1023 characters; see platform/base/IniFile.h).

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

namespace Tools {

// A shortcut code: a 32-bit unsigned number of at most 30. A type of its own, so that
// the configuration reads it by its own rule (above 30 becomes 30).
struct ShortcutCode {
  std::uint32_t code = 0;
  friend bool operator==(ShortcutCode, ShortcutCode) = default;
};

// The value types with a fixed text form in the configuration. Kept to exact types, so
// that a text default ("x", a wide literal) never binds to a number or a flag.
template <class T>
concept ConfigValue = std::same_as<T, bool> || std::same_as<T, std::uint8_t> || std::same_as<T, std::uint16_t> ||
                      std::same_as<T, std::int32_t> || std::same_as<T, std::uint32_t> || std::same_as<T, float> ||
                      std::same_as<T, double> || std::same_as<T, ShortcutCode>;

class Config {
 public:
  // Remembers the path and loads the file.
  explicit Config(const CString& path);

  // Reads the file when its modification time (local time, to the second) differs from
  // the one last loaded; values read replace those held, sections and keys held stay.
  // A file that fails to load (one without a byte, a UTF-16 unit cut short or a zero
  // character included: what a cut write leaves) is renamed ".damaged" and its ".backup"
  // loaded; a missing or unreadable file with no backup loads as empty. Afterwards the configuration
  // counts as changed only when it holds keys that the file lacks.
  void Load();
  // Writes every section when the configuration changed since it was loaded or saved,
  // through the safe save (the old file becomes the ".backup"), and remembers the new
  // file's modification time. True when nothing had to be written or the file was
  // written; false leaves the changed flag set, so the next save tries again.
  bool Save();

  // The stored value, or the default when the section or the key does not exist.
  CString GetValue(const CString& section, const CString& key, const CString& defaultText) const;
  // Creates the section and the key when missing, then stores the text; the
  // configuration counts as changed when the key was new or its text differed. What
  // the file cannot hold on its line is refused (false, logged, nothing stored): an
  // empty section name or key, a line break or a zero character in any of the three.
  bool SetValue(const CString& section, const CString& key, const CString& text);
  // Removes the section with all its keys; the configuration counts as changed when it
  // existed. False when there was no such section.
  bool RemoveSection(const CString& section);
  bool HasSection(const CString& section) const;

  // Typed values. A missing value, or one that does not read as the type, gives the
  // default (see ConfigValueText.h for the rules of each type); never an error.
  template <ConfigValue T>
  T GetValue(const CString& section, const CString& key, T defaultValue) const;
  // Stores the value's text form (32-bit numbers, float, double).
  template <ConfigValue T>
  bool SetValue(const CString& section, const CString& key, T value);
  // The same on the selected section: ReadValue leaves the value (the default on entry)
  // unchanged when the key is missing or unreadable.
  template <ConfigValue T>
  void ReadValue(const CString& key, T& value) const {
    value = GetValue(currentSection_, key, value);
  }
  void ReadValue(const CString& key, CString& value) const { value = GetValue(currentSection_, key, value); }
  template <ConfigValue T>
  bool WriteValue(const CString& key, T value) {
    return SetValue(currentSection_, key, value);
  }
  bool WriteValue(const CString& key, const CString& value) { return SetValue(currentSection_, key, value); }

  // The section that accessors taking only a key work on (empty at first).
  void SelectSection(const CString& name) { currentSection_ = name; }
  const CString& GetSelectedSection() const { return currentSection_; }

  bool IsChanged() const { return changed_; }
  const CString& GetPath() const { return path_; }

 private:
  // Pairs in order plus an index by key, for sections and for the list of sections.
  template <class V>
  struct OrderedMap {
    std::vector<std::pair<CString, V>> items;
    std::unordered_map<std::wstring, std::size_t> index;

    const V* Find(const CString& key) const;
    // The value of the key, appended with a default value when missing.
    V& Get(const CString& key, bool* added = nullptr);
  };
  using Section = OrderedMap<CString>;

  // Applies the reading rules to the lines; true when every key held was among them.
  bool ApplyLines(const std::vector<CString>& lines);
  CString BuildText() const;

  OrderedMap<Section> sections_;
  CString path_;
  CString currentSection_;
  FILETIME modified_;
  bool changed_ = false;
};

}  // namespace Tools

// The value of the key, at most 1023 characters, or the default (cut alike) when the
// file, the section or the key is missing. A file that fails to load is renamed
// ".damaged" and its ".backup" read.
CString IniRead(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText, const wchar_t* path);
// Writes the value into the file (created when missing) through the safe save. FALSE
// with the last error set when the file cannot be read or written, or when the names
// or the value cannot be stored (ERROR_INVALID_PARAMETER, also for null arguments).
BOOL IniWrite(const wchar_t* section, const wchar_t* key, const wchar_t* value, const wchar_t* path);
