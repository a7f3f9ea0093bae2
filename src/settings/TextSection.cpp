/*
 * Keeps one section's table of entries and moves texts between its members and the lines of a
 * language file. Add fills the table in binding order; ReadLines finds the entry for each key and
 * lets ApplyLine store the text, while WriteLines goes through the same table to produce the
 * lines. The reader is shared with TextCatalogue::LoadFile, so where ReadLines stops is where the
 * search for the next section goes on.
 */
#include "settings/TextSection.h"

#include "core/log/Logger.h"
#include "settings/LanguageFileReader.h"
#include "settings/LanguageFileText.h"

namespace {

bool IsMissing(const wchar_t* text) { return !text || !*text; }

}  // namespace

int TextSection::FindEntry(std::wstring_view key) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (key == entries_[i].key) return static_cast<int>(i);
  }
  return -1;
}

void TextSection::Add(CString& member, const wchar_t* key, const wchar_t* defaultText, const wchar_t* comment) {
  // The null tests must precede FindEntry, which takes a string view. For equal keys the first
  // binding stays.
  if (IsMissing(key) || IsMissing(defaultText) || FindEntry(key) >= 0) return;
  entries_.push_back(TextEntry{&member, key, defaultText, comment, true});
  member = defaultText;
}

void TextSection::ResetToDefaults() {
  for (TextEntry& entry : entries_) {
    *entry.target = entry.defaultText;
    entry.untranslated = true;
  }
}

bool TextSection::HasFlaggedTexts() const {
  for (const TextEntry& entry : entries_) {
    if (entry.untranslated) return true;
  }
  return false;
}

bool TextSection::ReadLines(LanguageFileReader& file) {
  const std::size_t count = entries_.size();
  // Index of the key due next in binding order. For keys A, B, C and lines A, A, B, C the second A
  // sets differs and puts the index back to 1; B and C then bring it to 3, but the result stays
  // true.
  std::size_t expected = 0;
  bool differs = false;
  bool anyLine = false;
  std::wstring_view line;
  while (file.NextLine(line)) {
    anyLine = true;
    if (line.empty()) break;
    std::wstring_view key;
    std::wstring_view textPart;
    if (!ParseEntryLine(line, key, textPart)) {
      std::wstring_view nextSection;
      if (ParseSectionLine(line, nextSection)) {
        // The next section begins without an empty line before it: it is read as such.
        file.UnreadLine();
        break;
      }
      MainLog.WriteLog(0, L"Language file %s, line %d: malformed line in section [%s], rest of the section skipped",
                       file.GetPath(), file.GetLineNumber(), name_);
      // The remaining lines are not consumed here; LoadFile passes over them until the next
      // section line.
      return true;
    }
    if (expected < count && key == entries_[expected].key) {
      ApplyLine(file, expected, textPart);
      ++expected;
      continue;
    }
    differs = true;
    const int found = FindEntry(key);
    if (found < 0) {
      MainLog.WriteLog(0, L"Language file %s, line %d: unknown key \"%s\" in section [%s] skipped", file.GetPath(),
                       file.GetLineNumber(), std::wstring(key), name_);
      // Nothing is expected now, so the next key is searched by name and sets the position again.
      expected = count;
      continue;
    }
    ApplyLine(file, static_cast<std::size_t>(found), textPart);
    expected = static_cast<std::size_t>(found) + 1;
  }
  if (!anyLine) return count > 0;
  return differs || expected != count;
}

void TextSection::ApplyLine(LanguageFileReader& file, std::size_t index, std::wstring_view textPart) {
  // A refused translation is logged but not reported to ReadLines, so it does not make the file
  // count as different.
  if (UnescapeLineBreaks(entries_[index], textPart)) return;
  MainLog.WriteLog(0,
                   L"Language file %s, line %d: placeholders of [%s] %s differ from those of the English text, "
                   L"which is kept",
                   file.GetPath(), file.GetLineNumber(), name_, entries_[index].key);
}

void TextSection::WriteLines(std::wstring& out) const {
  for (const TextEntry& entry : entries_) AppendEntryLine(out, entry);
}
