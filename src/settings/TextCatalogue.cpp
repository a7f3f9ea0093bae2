/*
 * Loads language files into the registered sections, saves the current texts and picks the code
 * page and locale. LoadLanguage resets the sections and runs LoadFile on one or two paths.
 * LoadFile looks for section lines and hands its reader to TextSection::ReadLines, which consumes
 * the entries; ApplyLocalization then works from the texts just stored. The sections are borrowed
 * pointers in registration order, and that order decides both the layout of a saved file and
 * whether a loaded one counts as matching. Registration has to come before a load, because section
 * names not in the list are skipped.
 */
#include "settings/TextCatalogue.h"

#include <cstdio>
#include <memory>
#include <string>

#include "core/log/Logger.h"
#include "core/text/TextConversion.h"
#include "platform/base/CodePage.h"
#include "platform/base/CrtFile.h"
#include "platform/base/TextCodec.h"
#include "settings/LanguageFileReader.h"
#include "settings/LanguageFileText.h"
#include "settings/TextSection.h"

TextCatalogue g_TextCatalogue;

namespace {

constexpr wchar_t kLocalizationSection[] = L"Localization";
constexpr wchar_t kFallbackLocale[] = L"English";
constexpr UINT kDefaultCodePage = 1252;

// Languages whose names (and two-letter tags) the platform's run time takes as locales.
struct LocaleLanguage {
  const wchar_t* name;
  const wchar_t* tag;
};
constexpr LocaleLanguage kLocaleLanguages[] = {
    {L"Arabic", L"ar"},     {L"Bulgarian", L"bg"}, {L"Chinese", L"zh"},    {L"Croatian", L"hr"},
    {L"Czech", L"cs"},      {L"Danish", L"da"},    {L"Dutch", L"nl"},      {L"English", L"en"},
    {L"Estonian", L"et"},   {L"Finnish", L"fi"},   {L"French", L"fr"},     {L"German", L"de"},
    {L"Greek", L"el"},      {L"Hebrew", L"he"},    {L"Hindi", L"hi"},      {L"Hungarian", L"hu"},
    {L"Indonesian", L"id"}, {L"Italian", L"it"},   {L"Japanese", L"ja"},   {L"Korean", L"ko"},
    {L"Latvian", L"lv"},    {L"Lithuanian", L"lt"}, {L"Norwegian", L"no"}, {L"Polish", L"pl"},
    {L"Portuguese", L"pt"}, {L"Romanian", L"ro"},  {L"Russian", L"ru"},    {L"Serbian", L"sr"},
    {L"Slovak", L"sk"},     {L"Slovenian", L"sl"}, {L"Spanish", L"es"},    {L"Swedish", L"sv"},
    {L"Thai", L"th"},       {L"Turkish", L"tr"},   {L"Ukrainian", L"uk"},  {L"Vietnamese", L"vi"},
};

// True for an empty text as well, so the caller checks the length first.
bool IsAsciiLetters(std::wstring_view text) {
  for (const wchar_t c : text) {
    if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'))) return false;
  }
  return true;
}

// "language", "language_region", "language_region.codepage", "language.codepage" (the
// language by name in any case, the region any text), a tag "ll" or "ll-RR", "C", or the
// empty text (the user's default).
bool IsKnownLocaleName(std::wstring_view name) {
  if (name.empty() || name == L"C") return true;
  // A dash selects the tag form, where full language names are not compared: "en-US" splits into
  // "en" and "US" and passes, "English-US" fails.
  const std::size_t dash = name.find(L'-');
  if (dash != std::wstring_view::npos) {
    const std::wstring_view region = name.substr(dash + 1);
    if (region.size() != 2 || !IsAsciiLetters(region)) return false;
    name = name.substr(0, dash);
    for (const LocaleLanguage& language : kLocaleLanguages) {
      if (name == language.tag) return true;
    }
    return false;
  }
  // The code page is cut off before the region is examined: "German_Germany.1252" becomes
  // "German_Germany" and then "German". In this order "German_.1252" is left as "German_" and is
  // refused below for its empty region.
  const std::size_t dot = name.find(L'.');
  if (dot != std::wstring_view::npos) {
    const std::wstring_view codePage = name.substr(dot + 1);
    if (codePage.empty()) return false;
    name = name.substr(0, dot);
  }
  const std::size_t underscore = name.find(L'_');
  if (underscore != std::wstring_view::npos) {
    if (underscore + 1 == name.size()) return false;
    name = name.substr(0, underscore);
  }
  for (const LocaleLanguage& language : kLocaleLanguages) {
    // Tags must match in lower case, names in any case: "english" passes, "EN" does not.
    if (name == language.tag || pm::detail::CompareNoCase(name, language.name) == 0) return true;
  }
  return false;
}

// Accepts leading white space and one plus sign before the first digit, and ignores what follows
// that digit: " +1250" and "1250x" pass, "-1" and "cp1250" do not.
bool StartsWithNumber(const CString& text) {
  int i = 0;
  while (i < text.GetLength() && pm::detail::IsSpaceChar(text[i])) ++i;
  if (i < text.GetLength() && text[i] == L'+') ++i;
  return i < text.GetLength() && text[i] >= L'0' && text[i] <= L'9';
}

bool IsUsableCodePage(UINT codePage) {
  std::wstring probe;
  return pm::DecodeCodePage(codePage, "", probe);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool TextCatalogue::AddSection(TextSection* section) {
  // The name is tested before FindSection because a string view cannot be built from a null
  // pointer. The section is stored by address, so it must outlive its use through the catalogue.
  if (!section || !section->GetName() || !*section->GetName()) return false;
  if (FindSection(section->GetName())) return false;
  sections_.push_back(section);
  return true;
}

int TextCatalogue::IndexOf(std::wstring_view name) const {
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (name == sections_[i]->GetName()) return static_cast<int>(i);
  }
  return -1;
}

TextSection* TextCatalogue::FindSection(std::wstring_view name) const {
  const int index = IndexOf(name);
  return index < 0 ? nullptr : sections_[static_cast<std::size_t>(index)];
}

void TextCatalogue::ResetAll() {
  for (TextSection* section : sections_) section->ResetToDefaults();
}

bool TextCatalogue::HasFlaggedTexts() const {
  for (const TextSection* section : sections_) {
    if (section->HasFlaggedTexts()) return true;
  }
  return false;
}

bool TextCatalogue::LoadLanguage(const CString& first, const CString& second) {
  ResetAll();
  // A false result means either an exact match or a file that was not opened; both lead on to
  // second. Its texts are laid over those of first without another reset.
  const bool differs = LoadFile(first);
  if (second.IsEmpty() || differs) return differs;
  return LoadFile(second);
}

bool TextCatalogue::LoadFile(const CString& path) {
  std::optional<LanguageFileReader> file = LanguageFileReader::Open(path);
  if (!file) return false;
  const std::size_t count = sections_.size();
  // Index of the section that a file in registration order would name next. With A, B, C
  // registered and a file holding A and C, A moves it to 1; C is not B, so differs is set, C is
  // found at 2 and the index becomes 3.
  std::size_t expected = 0;
  bool differs = false;
  std::wstring_view line;
  std::wstring_view name;
  while (file->NextLine(line)) {
    // Also passes over the entry lines left behind by an unknown section or by a section that
    // ReadLines gave up on.
    if (!ParseSectionLine(line, name)) continue;
    if (expected < count && name == sections_[expected]->GetName()) {
      if (sections_[expected]->ReadLines(*file)) differs = true;
      ++expected;
      continue;
    }
    differs = true;
    const int found = IndexOf(name);
    if (found < 0) {
      MainLog.WriteLog(0, L"Language file %s, line %d: unknown section [%s] skipped", path, file->GetLineNumber(),
                       std::wstring(name));
      // No section is expected now, so the next known name goes through IndexOf, which sets the
      // position again.
      expected = count;
      continue;
    }
    // The result can be dropped because differs is already true here.
    sections_[static_cast<std::size_t>(found)]->ReadLines(*file);
    expected = static_cast<std::size_t>(found) + 1;
  }
  // Catches sections missing at the end: a file that stops after two of three sections leaves
  // expected at 2.
  if (!differs) differs = expected != count;
  // Runs after all sections are read, since it takes its values from the entries' current texts. A
  // file without that section therefore leaves the values already held there in force.
  ApplyLocalization(path);
  return differs;
}

void TextCatalogue::ApplyLocalization(const CString& path) {
  const TextSection* section = FindSection(kLocalizationSection);
  CString codePageText;
  CString localeText;
  if (section) {
    for (const TextEntry& entry : section->GetEntries()) {
      if (std::wstring_view(entry.key) == L"CodePageNum") codePageText = *entry.target;
      if (std::wstring_view(entry.key) == L"Locale") localeText = *entry.target;
    }
  }

  SetCurrentCodePageFromText(codePageText);
  // A text that is no number is just logged, and the code page left by the call above stays.
  // Otherwise the code page is tried out and replaced by 1252 when decoding fails.
  if (section && !StartsWithNumber(codePageText)) {
    MainLog.WriteLog(0, L"Language file %s: CodePageNum \"%s\" is no number, code page %d used", path, codePageText,
                     CurrentCodePage());
  } else if (!IsUsableCodePage(CurrentCodePage())) {
    MainLog.WriteLog(0, L"Language file %s: unknown code page %d, code page %d used", path, CurrentCodePage(),
                     kDefaultCodePage);
    SetCurrentCodePage(kDefaultCodePage);
  }

  // An empty locale counts as known and is stored empty; the fallback name is for unknown ones.
  if (IsKnownLocaleName(localeText.str())) {
    localeName_ = localeText;
  } else {
    MainLog.WriteLog(0, L"Language file %s: unknown locale \"%s\", \"%s\" used", path, localeText, kFallbackLocale);
    localeName_ = kFallbackLocale;
  }
}

bool TextCatalogue::SaveFile(const CString& path) const {
  std::wstring text;
  for (const TextSection* section : sections_) {
    text += L'[';
    text += section->GetName();
    text += L"]\r\n";
    section->WriteLines(text);
    text += L"\r\n";
  }
  const std::string bytes = "\xFF\xFE" + pm::WideToUtf16LEBytes(text);

  // Binary mode keeps the bytes as built; text mode would expand each LF byte and break the UTF-16
  // pairs.
  std::unique_ptr<std::FILE, FileCloser> file(_wfopen(path, L"wb"));
  bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // The release comes first so that the deleter does not close the file a second time. Closing can
  // still fail while flushing buffered bytes, so its result counts, and it stands left of && to
  // run even after a failed write.
  if (file) written = std::fclose(file.release()) == 0 && written;
  if (!written) MainLog.WriteLog(0, L"Language file %s: cannot be written", path);
  return written;
}
