#include "core/io/Config.h"

#include <mutex>
#include <unordered_set>

#include "core/fs/SafeSave.h"
#include "core/io/ConfigValueText.h"
#include "core/io/TextFile.h"
#include "core/log/Logger.h"
#include "core/values/FileTimes.h"
#include "platform/base/IniFile.h"
#include "platform/base/LastError.h"

namespace {

// A line break would let a value write lines of its own into the file, and a zero
// would end the file's text when it is read.
bool HasLineBreakOrZero(const CString& text) {
  return text.str().find_first_of(std::wstring_view(L"\r\n\0", 3)) != std::wstring::npos;
}

bool FitsOnItsLine(const CString& section, const CString& key, const CString& text) {
  return !section.IsEmpty() && !key.IsEmpty() && !HasLineBreakOrZero(section) && !HasLineBreakOrZero(key) &&
         !HasLineBreakOrZero(text);
}

CString Trimmed(CString text) {
  text.Trim();
  return text;
}

// An empty, cut or unreadable file fails, so that it is kept aside and the backup taken:
// accepted, it would become the backup at the next save.
bool ReadLinesOf(const std::wstring& path, std::vector<CString>& lines) {
  TextFile file;
  std::vector<CString> read;
  if (!file.OpenRead(path.c_str(), 0) || !file.ReadWholeLines(read)) return false;
  lines.swap(read);
  return true;
}

}  // namespace

namespace Tools {

template <class V>
const V* Config::OrderedMap<V>::Find(const CString& key) const {
  const auto it = index.find(key.str());
  return it == index.end() ? nullptr : &items[it->second].second;
}

template <class V>
V& Config::OrderedMap<V>::Get(const CString& key, bool* added) {
  const auto [it, isNew] = index.try_emplace(key.str(), items.size());
  if (isNew) items.emplace_back(key, V());
  if (added) *added = isNew;
  return items[it->second].second;
}

Config::Config(const CString& path) : path_(path) { Load(); }

void Config::Load() {
  FILETIME stamp = modified_;
  if (!TryGetFileModifiedFileTime(path_, stamp)) return;
  std::vector<CString> lines;
  const SafeLoadResult result =
      SafeLoadFile(path_.str(), [&lines](const std::wstring& file) { return ReadLinesOf(file, lines); });
  // A repair put another file (or none) under the name.
  if (result == SafeLoadResult::LoadedFromBackup || result == SafeLoadResult::Failed)
    stamp = GetFileModifiedFileTime(path_);
  modified_ = stamp;
  changed_ = !ApplyLines(lines);
}

bool Config::ApplyLines(const std::vector<CString>& lines) {
  std::unordered_set<std::wstring> pairsRead;
  pairsRead.reserve(lines.size());
  Section* section = nullptr;
  CString sectionName;
  for (const CString& line : lines) {
    const int length = line.GetLength();
    if (length >= 2 && line[0] == L'[' && line[length - 1] == L']') {
      sectionName = Trimmed(line.Mid(1, length - 2));
      section = sectionName.IsEmpty() ? nullptr : &sections_.Get(sectionName);
      continue;
    }
    const int eq = line.Find(L'=');
    if (!section || eq < 0) continue;
    const CString key = Trimmed(line.Left(eq));
    if (key.IsEmpty()) continue;
    section->Get(key) = Trimmed(line.Mid(eq + 1));
    // The zero cannot occur in a name read from a line, so it keeps the pairs apart.
    pairsRead.insert(sectionName.str() + L'\0' + key.str());
  }
  std::size_t pairsHeld = 0;
  for (const auto& entry : sections_.items) pairsHeld += entry.second.items.size();
  return pairsHeld == pairsRead.size();
}

CString Config::BuildText() const {
  std::wstring text;
  for (const auto& [name, section] : sections_.items) {
    text.append(L"[").append(name.str()).append(L"]\r\n");
    for (const auto& [key, value] : section.items) text.append(key.str()).append(L"=").append(value.str()).append(L"\r\n");
  }
  return CString(std::move(text));
}

bool Config::Save() {
  if (!changed_) return true;
  if (!SafeSaveUtf16Text(path_.str(), BuildText().str())) return false;
  changed_ = false;
  // The file now holds what is in memory: only a later change from outside is a reason
  // to read it again (reading our own file back would undo values set since).
  modified_ = GetFileModifiedFileTime(path_);
  return true;
}

CString Config::GetValue(const CString& section, const CString& key, const CString& defaultText) const {
  const Section* found = sections_.Find(section);
  const CString* value = found ? found->Find(key) : nullptr;
  return value ? *value : defaultText;
}

bool Config::SetValue(const CString& section, const CString& key, const CString& text) {
  if (!FitsOnItsLine(section, key, text)) {
    MainLog.WriteLog(0, L"Settings %s: [%s] %s cannot be stored", path_, section, key);
    return false;
  }
  // A new key is a change even when its text is empty: otherwise it would not be saved.
  bool added = false;
  CString& value = sections_.Get(section).Get(key, &added);
  if (added || value != text) {
    value = text;
    changed_ = true;
  }
  return true;
}

bool Config::RemoveSection(const CString& section) {
  const auto it = sections_.index.find(section.str());
  if (it == sections_.index.end()) return false;
  sections_.items.erase(sections_.items.begin() + static_cast<std::ptrdiff_t>(it->second));
  sections_.index.clear();
  for (std::size_t i = 0; i < sections_.items.size(); ++i) sections_.index.emplace(sections_.items[i].first.str(), i);
  changed_ = true;
  return true;
}

bool Config::HasSection(const CString& section) const { return sections_.Find(section) != nullptr; }

template <ConfigValue T>
T Config::GetValue(const CString& section, const CString& key, T defaultValue) const {
  const Section* found = sections_.Find(section);
  const CString* text = found ? found->Find(key) : nullptr;
  T value = defaultValue;
  return text && ParseConfigValue(text->str(), value) ? value : defaultValue;
}

template <ConfigValue T>
bool Config::SetValue(const CString& section, const CString& key, T value) {
  return SetValue(section, key, FormatConfigValue(value));
}

#define PM_CONFIG_TYPED(T)                                                       \
  template T Config::GetValue<T>(const CString&, const CString&, T) const;      \
  template bool Config::SetValue<T>(const CString&, const CString&, T);
PM_CONFIG_TYPED(bool)
PM_CONFIG_TYPED(std::uint8_t)
PM_CONFIG_TYPED(std::uint16_t)
PM_CONFIG_TYPED(std::int32_t)
PM_CONFIG_TYPED(std::uint32_t)
PM_CONFIG_TYPED(float)
PM_CONFIG_TYPED(double)
PM_CONFIG_TYPED(ShortcutCode)
#undef PM_CONFIG_TYPED

}  // namespace Tools

namespace {

// The platform's profile functions serialise all access to INI files; so do these, so
// that two writers of one file cannot lose each other's value.
std::mutex& IniLock() {
  static std::mutex lock;
  return lock;
}

// The file's content, from its ".backup" when the file itself fails to load. False
// with the last error set when nothing could be read; a missing file is an empty one.
bool LoadIni(const std::wstring& path, pm::IniFile& ini) {
  DWORD error = ERROR_SUCCESS;
  const SafeLoadResult result = SafeLoadFile(path, [&](const std::wstring& file) {
    if (ini.Load(file)) return true;
    error = ::GetLastError();
    return false;
  });
  if (result != SafeLoadResult::Failed) return true;
  if (error != ERROR_SUCCESS) ::SetLastError(error);
  return false;
}

}  // namespace

CString IniRead(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText, const wchar_t* path) {
  const std::wstring_view fallback = defaultText ? defaultText : L"";
  pm::IniFile ini;
  if (section && key && path) {
    std::lock_guard<std::mutex> guard(IniLock());
    if (LoadIni(path, ini)) return CString(ini.Read(section, key, fallback));
  }
  return CString(pm::CutToUtf16Length(fallback, pm::IniFile::kMaxValueLength));
}

BOOL IniWrite(const wchar_t* section, const wchar_t* key, const wchar_t* value, const wchar_t* path) {
  if (!section || !key || !value || !path) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(IniLock());
  pm::IniFile ini;
  if (!LoadIni(path, ini) || !ini.Write(section, key, value)) return FALSE;
  return SafeSaveFile(path, ini.ToBytes()) ? TRUE : FALSE;
}
