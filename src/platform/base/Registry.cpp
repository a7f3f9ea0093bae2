/*
 * Answers registry reads and writes from one INI file, or from value maps held in memory. An open
 * handle carries either a key path or a shared map, never file content, so each lookup under a
 * path loads and parses the whole file again. A write loads a snapshot, changes one line in its
 * INI form, checks that the resulting bytes parse to the expected keys, and only then replaces the
 * file. The mutex in RegistryState covers the file name, the file work and the memory maps. It is
 * not recursive, so helpers that lock it must be called without it.
 */
#include "platform/base/Registry.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/base/CString.h"
#include "platform/base/CodePage.h"
#include "platform/base/IniFile.h"
#include "platform/base/KernelObject.h"
#include "platform/base/LastError.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinFile.h"

namespace pm {
namespace {

// Keys of the maps are stored in this folded form, so every lookup has to fold its path or name
// the same way or it misses. The fold goes character by character and keeps the length.
std::wstring Lower(std::wstring_view text) {
  std::wstring out(text);
  for (wchar_t& c : out) c = detail::ToLowerChar(c);
  return out;
}

// The result is a view into the caller's text and must not outlive it. Text that is all blanks
// gives an empty view.
std::wstring_view Trimmed(std::wstring_view text) {
  while (!text.empty() && detail::IsSpaceChar(text.front())) text.remove_prefix(1);
  while (!text.empty() && detail::IsSpaceChar(text.back())) text.remove_suffix(1);
  return text;
}

// The key path with its parts separated by one "\" and no empty part.
std::wstring NormalPath(std::wstring_view path) {
  // For "A\\B\" the parts found are "A", an empty one, "B" and an empty one; the empty ones are
  // skipped and "A\B" is left. The loop also runs with start equal to the size, and the step to
  // end + 1 then ends it.
  std::wstring out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(L'\\', start);
    if (end == std::wstring_view::npos) end = path.size();
    if (end > start) {
      if (!out.empty()) out += L'\\';
      out.append(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return out;
}

// Compares the handle value only and never looks behind it. Null means "not a predefined root",
// which callers take as the sign to look the handle up as an opened key.
const wchar_t* RootName(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return L"HKEY_CLASSES_ROOT";
  if (key == HKEY_CURRENT_USER) return L"HKEY_CURRENT_USER";
  if (key == HKEY_LOCAL_MACHINE) return L"HKEY_LOCAL_MACHINE";
  if (key == HKEY_USERS) return L"HKEY_USERS";
  return nullptr;
}

using ValueMap = std::map<std::wstring, RegValue>;  // by lower-case name

// What an open handle names: a key of the file by its path, or the values of a key in memory.
class RegKeyObject final : public KernelObject {
 public:
  explicit RegKeyObject(std::wstring path) : path_(std::move(path)) {}
  explicit RegKeyObject(std::shared_ptr<ValueMap> values) : values_(std::move(values)) {}

  const std::wstring& path() const { return path_; }
  // Null for a key of the file.
  const std::shared_ptr<ValueMap>& values() const { return values_; }

 private:
  // Normalized, but in the spelling used to open the key; it is folded at each lookup. Empty for a
  // key in memory.
  std::wstring path_;
  // Shared, not copied, when a memory key is opened again, so a write through one handle is seen
  // through the others and the map lives as long as the last of them.
  std::shared_ptr<ValueMap> values_;
};

// The returned pointer keeps the key object alive for the length of a call, even if another thread
// closes the handle meanwhile. Callers treat null as an invalid handle.
std::shared_ptr<RegKeyObject> KeyObject(HKEY key) {
  return FindHandleOf<RegKeyObject>(reinterpret_cast<HANDLE>(key));
}

// ---- value texts of the file ----

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

bool ParseHexNumber(std::wstring_view text, std::uint32_t& value) {
  // Eight digits fill 32 bits exactly, so the shifts below cannot push a digit out. Empty text is
  // refused here, which also makes "dword:" and "hex():" fail.
  if (text.empty() || text.size() > 8) return false;
  value = 0;
  for (wchar_t c : text) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    // "1f" goes from 0 to 1 and then to 1 * 16 + 15 = 31.
    value = (value << 4) | static_cast<std::uint32_t>(d);
  }
  return true;
}

// "aa,bb,..." (empty for no bytes).
bool ParseHexBytes(std::wstring_view text, std::vector<BYTE>& bytes) {
  bytes.clear();
  if (Trimmed(text).empty()) return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(L',', start);
    const std::wstring_view part = Trimmed(text.substr(start, comma == std::wstring_view::npos ? text.npos : comma - start));
    std::uint32_t value = 0;
    // At most two digits, so the cast to BYTE loses nothing. An empty part fails too: "01,,ff" and
    // "01," are both refused, while blanks around a part are allowed. On failure the bytes read so
    // far stay in the output.
    if (part.size() > 2 || !ParseHexNumber(part, value)) return false;
    bytes.push_back(static_cast<BYTE>(value));
    if (comma == std::wstring_view::npos) return true;
    start = comma + 1;
  }
}

bool ParseValueText(std::wstring_view text, RegValue& value) {
  // Everything after the prefix is text, taken without any escapes; that is why FormatValueText
  // uses this form only for text that passes FitsOnLine.
  if (text.starts_with(L"sz:")) {
    value = MakeRegText(std::wstring(text.substr(3)));
    return true;
  }
  if (text.starts_with(L"dword:")) {
    std::uint32_t number = 0;
    if (!ParseHexNumber(text.substr(6), number)) return false;
    value.type = REG_DWORD;
    // Lowest byte first, whatever the byte order of the machine: "dword:0000000a" gives
    // 0a,00,00,00.
    value.data = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
                  static_cast<BYTE>(number >> 24)};
    return true;
  }
  if (text.starts_with(L"hex:")) {
    value.type = REG_BINARY;
    return ParseHexBytes(text.substr(4), value.data);
  }
  if (text.starts_with(L"hex(")) {
    // For "hex(7):41,00" the mark is found at index 5, so the type is the one character from index
    // 4, and the bytes start at index 7.
    const std::size_t close = text.find(L"):");
    std::uint32_t type = 0;
    if (close == std::wstring_view::npos || !ParseHexNumber(text.substr(4, close - 4), type)) return false;
    value.type = type;
    return ParseHexBytes(text.substr(close + 2), value.data);
  }
  return false;
}

std::wstring HexBytes(const std::vector<BYTE>& data) {
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring out;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i > 0) out += L',';
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

// A text that reads back the same from its line: no zero, no line break, no blanks at its ends.
bool FitsOnLine(const std::wstring& text) {
  // The length 3 is given because the set itself contains a zero, at which a view built from the
  // bare literal would end.
  return text.find_first_of(std::wstring_view(L"\r\n\0", 3)) == std::wstring::npos && Trimmed(text) == text;
}

std::wstring FormatValueText(const RegValue& value) {
  if (value.type == REG_SZ) {
    std::wstring text;
    // The short form is used only if rebuilding the value from its text gives the same bytes. Data
    // with no closing zero, or with more after it, falls through to the raw form, as does text
    // with outer blanks: " a" becomes hex(1):20,00,61,00,00,00.
    if (RegValueText(value, text) && FitsOnLine(text) && MakeRegText(text).data == value.data) return L"sz:" + text;
  }
  // A REG_DWORD whose data is not four bytes long cannot be shown as one number and is written as
  // hex(4): with the bytes it has.
  if (value.type == REG_DWORD && value.data.size() == 4) {
    const std::uint32_t number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                                 (static_cast<std::uint32_t>(value.data[3]) << 24);
    CString text;
    text.Format(L"dword:%08x", number);
    return text.str();
  }
  if (value.type == REG_BINARY) return L"hex:" + HexBytes(value.data);
  CString head;
  head.Format(L"hex(%x):", value.type);
  return head.str() + HexBytes(value.data);
}

std::wstring ValueKeyName(const wchar_t* valueName) {
  // Null and the empty name both mean the unnamed value, and a caller that passes "@" reaches that
  // same value.
  return valueName == nullptr || *valueName == 0 ? std::wstring(L"@") : std::wstring(valueName);
}

// ---- the file ----

struct Snapshot {
  // Parsed from the same bytes as the two maps below. The maps answer lookups and show what a
  // write must preserve; this is the form that is edited and turned back into bytes.
  IniFile ini;
  std::map<std::wstring, ValueMap> keys;  // by lower-case path
  // The first section of each key as the file spells it ("A\\B\" for the key A\B), by
  // lower-case path: the one whose values the reader takes, so the one a write changes.
  std::map<std::wstring, std::wstring> sections;
};

bool DecodeFileText(std::string_view bytes, std::wstring& text) {
  bool ok = true;
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    text = Utf16LEBytesToWide(bytes.substr(2), &ok);
    // The mark is two bytes long, so an even total means that whole 16-bit units follow it; an odd
    // one means the file ends within a unit.
    return ok && bytes.size() % 2 == 0;
  }
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
    text = Utf16BEBytesToWide(bytes.substr(2), &ok);
    return ok && bytes.size() % 2 == 0;
  }
  DecodeCodePage(kAnsiCodePage, bytes, text);
  return text.find(L'\0') == std::wstring::npos;
}

// Reads every line into the key table; false at the first line that is no registry line.
bool ParseRegistryText(const std::wstring& text, std::map<std::wstring, ValueMap>& keys,
                       std::map<std::wstring, std::wstring>& sections) {
  // Points into the map of the section being read. Nodes of a std::map do not move on insertion,
  // so it stays valid while further keys are added. Null until the first section line, and a value
  // line before that fails.
  ValueMap* current = nullptr;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring_view line = Trimmed(std::wstring_view(text).substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == L';') continue;
    if (line[0] == L'[') {
      // A lone "[" fails here as well, since its last character is not "]". The line therefore has
      // at least two characters and the subtraction below cannot wrap.
      if (line.back() != L']') return false;
      const std::wstring_view name = line.substr(1, line.size() - 2);
      const std::wstring path = Lower(NormalPath(name));
      sections.try_emplace(path, Trimmed(name));
      // A section that repeats a path, in whatever case or with extra "\", continues the same map
      // instead of starting a new one.
      current = &keys.try_emplace(path).first->second;
      continue;
    }
    // Split at the first "=", so the value text may contain more of them but a name cannot.
    const std::size_t eq = line.find(L'=');
    RegValue value;
    if (current == nullptr || eq == std::wstring_view::npos || !ParseValueText(Trimmed(line.substr(eq + 1)), value))
      return false;
    // The first line of a name wins: after "a=dword:1", a line "A=dword:2" in the same key is
    // parsed but not stored. A later line must still be well formed, or the whole text is refused.
    current->try_emplace(Lower(Trimmed(line.substr(0, eq))), std::move(value));
  }
  return true;
}

bool SameValue(const RegValue& a, const RegValue& b) { return a.type == b.type && a.data == b.data; }

// The file's lines are written by the rules of INI files and read by those of the
// registry; where the two part (a section line "[A]]" that the INI rules take for "[A]"),
// a new line could land in another key. True when the bytes read back as the keys before
// with the one value set, and nothing else changed.
bool ReadsBackAs(const std::string& bytes, std::map<std::wstring, ValueMap> expected, const std::wstring& lowerPath,
                 const std::wstring& lowerName, const RegValue& value) {
  // The map came by value, so this changes a private copy. The index also adds the key when it had
  // no section of its own, as the write would.
  expected[lowerPath][lowerName] = value;
  std::wstring text;
  std::map<std::wstring, ValueMap> keys;
  std::map<std::wstring, std::wstring> sections;
  if (!DecodeFileText(bytes, text) || !ParseRegistryText(text, keys, sections) || keys.size() != expected.size())
    return false;
  // The number of keys was compared above and the number of values is compared per key, so finding
  // each expected entry also proves that nothing extra was read.
  for (const auto& [path, values] : expected) {
    const auto found = keys.find(path);
    if (found == keys.end() || found->second.size() != values.size()) return false;
    for (const auto& [name, stored] : values) {
      const auto read = found->second.find(name);
      if (read == found->second.end() || !SameValue(read->second, stored)) return false;
    }
  }
  return true;
}

bool ReadFileBytes(const std::wstring& path, std::string& bytes, DWORD& code) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    code = GetLastError();
    return false;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      // Taken before CloseHandle, which may set the last error itself. The code is written only on
      // failure.
      code = GetLastError();
      ok = false;
      break;
    }
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  CloseHandle(file);
  return ok;
}

// The registry of the file; a missing file is an empty one, a damaged one is set aside.
Snapshot LoadSnapshot(const std::wstring& path) {
  Snapshot snapshot;
  std::string bytes;
  DWORD code = 0;
  if (!ReadFileBytes(path, bytes, code)) {
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
      PlatformLogSink::Write(L"Registry: cannot read " + path + L": " + Win32ErrorMessage(code));
    return snapshot;
  }
  std::wstring text;
  if (DecodeFileText(bytes, text) && ParseRegistryText(text, snapshot.keys, snapshot.sections)) {
    // Done only after the registry rules have accepted the text, so the INI form is never filled
    // from a damaged file.
    snapshot.ini.Parse(bytes);
    return snapshot;
  }
  // Parsing fills the maps as it goes and may have stored good lines before it met the bad one;
  // those must not survive as half a registry.
  snapshot.keys.clear();
  snapshot.sections.clear();
  const std::wstring damaged = path + L".damaged";
  if (MoveFileExW(path.c_str(), damaged.c_str(), MOVEFILE_REPLACE_EXISTING))
    PlatformLogSink::Write(L"Registry: " + path + L" is damaged; set aside as " + damaged + L", starting empty");
  else
    PlatformLogSink::Write(L"Registry: " + path + L" is damaged and cannot be set aside: " +
                           Win32ErrorMessage(GetLastError()));
  return snapshot;
}

DWORD WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD written = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != FALSE;
  if (ok && written != bytes.size()) {
    // A short write can succeed without an error code, so one is set here for the common exit
    // below to pick up.
    SetLastError(ERROR_DISK_FULL);
    ok = false;
  }
  // The data must be on disk before the caller renames the file; otherwise a crash could leave the
  // new name with incomplete content.
  ok = ok && FlushFileBuffers(file);
  const DWORD code = ok ? ERROR_SUCCESS : GetLastError();
  CloseHandle(file);
  return code;
}

// The new content beside the file, synced, then renamed over it and the folder synced.
DWORD SaveRegistryBytes(const std::wstring& path, const std::string& bytes) {
  const std::wstring tmp = path + L".tmp";
  DWORD code = WriteWholeFile(tmp, bytes);
  // The rename is the moment the new content takes effect. Up to here a failure costs only the
  // temporary file, which is deleted below.
  if (code == ERROR_SUCCESS && !MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
    code = GetLastError();
  if (code != ERROR_SUCCESS) {
    DeleteFileW(tmp.c_str());
    PlatformLogSink::Write(L"Registry: cannot save " + path + L": " + Win32ErrorMessage(code));
    return code;
  }
  const std::size_t slash = path.find_last_of(L"/\\");
  // A path such as "work/registry.ini" gives "work"; a bare file name lies in the current folder.
  const std::wstring folder = slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
  FlushPath(folder.c_str());
  return ERROR_SUCCESS;
}

// The lock is held across load, change and save, so two threads writing different values cannot
// overwrite each other's result.
struct RegistryState {
  std::mutex lock;
  std::wstring file;
};

RegistryState& State() {
  // Built on the first call, which C++ makes thread-safe, so it is ready even for code that runs
  // during static initialization.
  static RegistryState state;
  return state;
}

bool KeyExists(const Snapshot& snapshot, const std::wstring& lowerPath) {
  const auto it = snapshot.keys.lower_bound(lowerPath);
  if (it == snapshot.keys.end()) return false;
  return it->first == lowerPath || it->first.starts_with(lowerPath + L'\\');
}

// The values of a key, from memory or from the file (empty for a key without a section).
ValueMap KeyValues(const RegKeyObject& key) {
  RegistryState& state = State();
  std::lock_guard<std::mutex> g(state.lock);
  // A copy made under the lock; the caller can read it freely while other threads write to the
  // key.
  if (key.values()) return *key.values();
  if (state.file.empty()) return {};
  Snapshot snapshot = LoadSnapshot(state.file);
  // The key may have vanished from the file since it was opened; it then reads as a key without
  // values, not as an error.
  const auto it = snapshot.keys.find(Lower(key.path()));
  return it == snapshot.keys.end() ? ValueMap() : std::move(it->second);
}

LSTATUS FindValue(const RegKeyObject& key, const wchar_t* valueName, RegValue& value) {
  const ValueMap values = KeyValues(key);
  const auto found = values.find(Lower(ValueKeyName(valueName)));
  if (found == values.end()) return ERROR_FILE_NOT_FOUND;
  value = found->second;
  return ERROR_SUCCESS;
}

}  // namespace

RegValue MakeRegText(const std::wstring& text) {
  RegValue value;
  value.type = REG_SZ;
  // "ab" becomes 61 00 62 00, and the two zeros added below make it six bytes. Empty text is
  // stored as just those two.
  const std::string bytes = WideToUtf16LEBytes(text);
  value.data.assign(bytes.begin(), bytes.end());
  value.data.push_back(0);
  value.data.push_back(0);
  return value;
}

bool RegValueText(const RegValue& value, std::wstring& text) {
  if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) return false;
  // Counts whole units up to the first zero one and stays within the data when no zero follows. 61
  // 00 62 00 63 gives two units, "ab", and the odd last byte is ignored.
  std::size_t units = 0;
  while (units * 2 + 1 < value.data.size() && (value.data[units * 2] != 0 || value.data[units * 2 + 1] != 0)) ++units;
  text = Utf16LEBytesToWide(std::string_view(reinterpret_cast<const char*>(value.data.data()), units * 2));
  return true;
}

// Handles that are already open hold only a path, so they refer to the new file from here on.
void SetRegistryFile(const std::wstring& path) {
  RegistryState& state = State();
  std::lock_guard<std::mutex> g(state.lock);
  state.file = path;
}

std::wstring GetRegistryFile() {
  RegistryState& state = State();
  std::lock_guard<std::mutex> g(state.lock);
  return state.file;
}

HKEY OpenVolatileRegKey(std::map<std::wstring, RegValue> values) {
  auto table = std::make_shared<ValueMap>();
  // Names that differ only in case fall together, and emplace keeps the first in map order: of "A"
  // and "a", the value of "A".
  for (auto& [name, value] : values) table->emplace(Lower(name.empty() ? std::wstring(L"@") : name), std::move(value));
  return reinterpret_cast<HKEY>(OpenHandle(std::make_shared<RegKeyObject>(std::move(table))));
}

bool ReadRegistryText(HKEY root, const wchar_t* subKey, const wchar_t* valueName, std::wstring& text) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  std::shared_ptr<RegKeyObject> object = KeyObject(key);
  RegValue value;
  // The steps run left to right and text is assigned by the last one, so it keeps its old content
  // whenever the result is false.
  const bool ok = object && FindValue(*object, valueName, value) == ERROR_SUCCESS && RegValueText(value, text);
  RegCloseKey(key);
  return ok;
}

bool ReadRegistryValues(HKEY root, const wchar_t* subKey, std::map<std::wstring, RegValue>& values) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  std::shared_ptr<RegKeyObject> object = KeyObject(key);
  // Replaces what the map held. A key that opens but has no section of its own gives an empty map
  // and true.
  if (object) values = KeyValues(*object);
  RegCloseKey(key);
  return object != nullptr;
}

}  // namespace pm

using pm::RegKeyObject;

LSTATUS RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD, REGSAM, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::wstring base;
  if (const wchar_t* root = pm::RootName(key)) {
    base = root;
  } else {
    std::shared_ptr<RegKeyObject> parent = pm::KeyObject(key);
    if (!parent) return ERROR_INVALID_HANDLE;
    // Reopening a memory key gives a second handle over the same map, and each handle has to be
    // closed by itself.
    if (parent->values()) {
      // A key in memory has no keys below it.
      if (subKey != nullptr && !pm::NormalPath(subKey).empty()) return ERROR_FILE_NOT_FOUND;
      *result = reinterpret_cast<HKEY>(pm::OpenHandle(std::make_shared<RegKeyObject>(parent->values())));
      return ERROR_SUCCESS;
    }
    base = parent->path();
  }
  // A null or empty subKey leaves only the separator, which NormalPath drops, so the call opens
  // the same key again. Leading or doubled "\" in subKey do no harm either.
  const std::wstring path = pm::NormalPath(base + L'\\' + (subKey ? subKey : L""));
  {
    pm::RegistryState& state = pm::State();
    std::lock_guard<std::mutex> g(state.lock);
    if (state.file.empty() || !pm::KeyExists(pm::LoadSnapshot(state.file), pm::Lower(path)))
      return ERROR_FILE_NOT_FOUND;
  }
  *result = reinterpret_cast<HKEY>(pm::OpenHandle(std::make_shared<RegKeyObject>(path)));
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
  if (pm::RootName(key) != nullptr) return ERROR_SUCCESS;
  // Checked before closing, so a handle of another kind is reported and left open.
  if (!pm::KeyObject(key)) return ERROR_INVALID_HANDLE;
  CloseHandle(reinterpret_cast<HANDLE>(key));
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* size) {
  if (reserved != nullptr || (data != nullptr && size == nullptr)) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<RegKeyObject> object = pm::KeyObject(key);
  if (!object) return ERROR_INVALID_HANDLE;
  pm::RegValue value;
  if (const LSTATUS code = pm::FindValue(*object, valueName, value); code != ERROR_SUCCESS) return code;
  if (type != nullptr) *type = value.type;
  if (size == nullptr) return ERROR_SUCCESS;
  const DWORD needed = static_cast<DWORD>(value.data.size());
  // Saved before *size is overwritten with the size needed. For a value of six bytes and room for
  // four, the caller gets 6 and ERROR_MORE_DATA, and its buffer is untouched; the type has been
  // delivered by then.
  const DWORD room = *size;
  *size = needed;
  if (data == nullptr) return ERROR_SUCCESS;
  if (room < needed) return ERROR_MORE_DATA;
  std::copy(value.data.begin(), value.data.end(), data);
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, const wchar_t* valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size) {
  // A null data pointer with size 0 is allowed and stores a value without bytes.
  if (reserved != 0 || (data == nullptr && size != 0)) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<RegKeyObject> object = pm::KeyObject(key);
  if (!object) return ERROR_INVALID_HANDLE;
  pm::RegValue value;
  value.type = type;
  if (size > 0) value.data.assign(data, data + size);
  // The checks that follow apply to memory keys too, though these have no lines, so both kinds
  // accept the same names here.
  const std::wstring name = pm::ValueKeyName(valueName);
  // The file's lines drop a name's outer blanks (" x" would be stored as, and replace, "x"),
  // and a line that starts with ";" or "[" reads back as a comment or a key, not a value.
  if (pm::Trimmed(name) != name || name.starts_with(L';') || name.starts_with(L'[')) return ERROR_INVALID_PARAMETER;
  pm::RegistryState& state = pm::State();
  std::lock_guard<std::mutex> g(state.lock);
  if (object->values()) {
    (*object->values())[pm::Lower(name)] = std::move(value);
    return ERROR_SUCCESS;
  }
  if (state.file.empty()) return ERROR_FILE_NOT_FOUND;
  pm::Snapshot snapshot = pm::LoadSnapshot(state.file);
  // Into the section the reader takes the key's values from, however the file spells it.
  const auto section = snapshot.sections.find(pm::Lower(object->path()));
  // A key that exists only through a section below it has none of its own yet; the handle's path
  // then names the new one.
  const std::wstring sectionName = section == snapshot.sections.end() ? object->path() : section->second;
  if (!snapshot.ini.Write(sectionName, name, pm::FormatValueText(value))) return ERROR_INVALID_PARAMETER;
  const std::string bytes = snapshot.ini.ToBytes();
  // A write that reports success reads back: one that would not leaves the file as it is.
  if (!pm::ReadsBackAs(bytes, snapshot.keys, pm::Lower(object->path()), pm::Lower(name), value)) {
    pm::PlatformLogSink::Write(L"Registry: " + name + L" of " + object->path() + L" refused: a damaged line of " +
                               state.file + L" would take it elsewhere");
    return ERROR_INVALID_DATA;
  }
  return static_cast<LSTATUS>(pm::SaveRegistryBytes(state.file, bytes));
}
