/*
 * Holds one open configuration and lets the registered section handlers copy values between it and
 * the program's records. Init picks the file to work on; Load and Save then walk the handlers in
 * order. Merge and profile calls swap another configuration in, run the same Load or Save and put
 * the own one back, so openFile_ and config_ have to change together. The typed writers change
 * memory only, and the file is written by Save or CommitSection.
 */
#include "settings/SettingsStore.h"

#include <algorithm>

#include "core/fs/PathText.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/fs/UtilsError.h"
#include "core/io/ConfigValueText.h"
#include "core/text/TextConversion.h"
#include "core/io/TextFile.h"
#include "core/log/Logger.h"
#include "platform/base/TextCodec.h"
#include "settings/IniValues.h"
#include "settings/texts/TextsMenus.h"

namespace {

const wchar_t kProfileSection[] = L"PROFILE";
const wchar_t kProfileKey[] = L"name";

// The sections of this layer that every settings file the program writes holds at least
// one of ([PROFILE] from the first start, [globals] from the first save).
const wchar_t* const kKnownSections[] = {
    kProfileSection, L"globals",        L"SPEC EVALUATION", L"INSTRUMENT",  L"LOG",       L"MULTIPLEXER",
    L"SPEC SETTINGS", L"RUNUP GLOBALS", L"SHORTCUTS",       L"BATTERY LEVELS", L"SPEED CHECK", L"BALANCER",
};

// Both brackets must be the outermost characters of the line, while spaces inside them are
// dropped: "[ LOG ]" gives "LOG" and matches.
bool IsKnownSectionLine(const CString& line) {
  const int length = line.GetLength();
  // The length test comes first, so that a lone "[" is not taken as both brackets and an empty
  // line is never indexed.
  if (length < 2 || line[0] != L'[' || line[length - 1] != L']') return false;
  CString name = line.Mid(1, length - 2);
  name.Trim();
  return std::any_of(std::begin(kKnownSections), std::end(kKnownSections),
                     [&name](const wchar_t* known) { return name == known; });
}

// Whether the file can be taken as a settings text. A UTF-16 file is the form the program
// writes; any other is converted to it, and only a text of settings may be: random bytes
// read as narrow text would be converted and saved over at the next start, taking the
// settings the file stood for with them. Such a text holds one of the known sections
// (or nothing at all).
bool HoldsSettingsText(const std::wstring& file) {
  TextFile in;
  if (!in.OpenRead(file.c_str(), 0)) return false;
  // The mark alone is enough here; the search for a known section below is for files without it.
  if (in.GetFirstChar() == TextFile::kLittleEndianMark) return true;
  std::vector<CString> lines;
  if (!in.ReadWholeLines(lines)) return false;
  bool blank = true;
  for (const CString& line : lines) {
    if (IsKnownSectionLine(line)) return true;
    if (!line.IsEmpty()) blank = false;
  }
  // An empty file or one of empty lines only is accepted, since converting it loses nothing.
  return blank;
}

// Makes the file a usable UTF-16 settings file: one that does not hold a settings text is
// damaged (kept as ".damaged", its ".backup" put back), and the rest is converted.
bool PrepareSettingsFile(const CString& path) {
  if (SafeLoadFile(path.str(), HoldsSettingsText) != SafeLoadResult::Failed) return EnsureUtf16File(path);
  // A file still at its path after the failure was not set aside, so it must not be written over.
  if (FileExists(path.str())) {
    MainLog.WriteLog(0, L"Settings: %s does not hold settings and cannot be set aside", path);
    return false;
  }
  // Neither the file (kept as ".damaged") nor its backup holds settings: the store starts
  // from an empty file rather than from what the backup holds.
  MainLog.WriteLog(0, L"Settings: %s and its backup do not hold settings; starting from the defaults", path);
  return SafeSaveUtf16Text(path.str(), L"");
}

}  // namespace

// The code is a parameter because formatting and logging may change the thread's last error;
// callers take it right after the failed call.
void TellSettingsNotSaved(const CString& path, DWORD code) {
  CString logText;
  logText.Format(L"Settings: %s could not be saved", path);
  utils::UtilsErrorWinError error(path, logText, code);
  error.AddMessage(g_TextsProfiles.SettingsNotSaved);
  error.Show();
}

// No configuration is open yet, so until Init the getters return their defaults and the writers do
// nothing.
SettingsStore::SettingsStore() { RegisterOwnSections(); }

// Three outcomes: the file is usable and becomes the own file, only its backup is readable and is
// used without saving, or no configuration is open. An empty path goes straight to the last.
void SettingsStore::Init(const CString& path, const CString& profilesFolder) {
  const CString backup = path + kSafeSaveBackupSuffix;
  if (!path.IsEmpty() && PrepareSettingsFile(path)) {
    ownFile_ = path;
    profilesFolder_ = profilesFolder;
    Open(ownFile_);
  } else if (!path.IsEmpty() && FileExists(backup.str()) && HoldsSettingsText(backup.str())) {
    // A damaged file that cannot be set aside (no right to write the folder) must not
    // cost the settings its backup holds: they are read, and nothing is written.
    MainLog.WriteLog(0, L"Settings: %s cannot be used; the settings of %s are read and nothing is saved", path,
                     backup);
    // The empty openFile_ is what stops writing: Save and CommitSection return before
    // WriteOpenFile although config_ is set. The empty profiles folder likewise leaves
    // GetProfilePath without a path.
    ownFile_.Empty();
    profilesFolder_.Empty();
    openFile_.Empty();
    config_ = std::make_shared<Tools::Config>(backup);
  } else {
    MainLog.WriteLog(0, L"Settings: %s cannot be used, settings stay at their defaults", path);
    ownFile_.Empty();
    profilesFolder_.Empty();
    Open(ownFile_);
  }
  profileName_ = GetString(kProfileSection, kProfileKey, L"");
  // Written back so that the key exists in the configuration even when it was missing; it reaches
  // the file with the next save.
  WriteString(kProfileSection, kProfileKey, profileName_);
}

// Replaces openFile_ and config_ without saving the previous configuration. Callers that want it
// back must copy both first.
bool SettingsStore::Open(const CString& path) {
  openFile_ = path;
  if (path.IsEmpty()) {
    config_.reset();
    return true;
  }
  const bool usable = PrepareSettingsFile(path);
  // Made even when preparing failed, so the result must be checked before anything is saved into
  // this file.
  config_ = std::make_shared<Tools::Config>(path);
  return usable;
}

// The pointers lead into handlers_, so a handler must not register or unregister sections while
// Load or Save walks the list.
std::vector<const SettingsSectionHandler*> SettingsStore::Ordered() const {
  std::vector<const SettingsSectionHandler*> ordered;
  for (const auto& handler : handlers_) ordered.push_back(&handler);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto* a, const auto* b) { return a->order < b->order; });
  return ordered;
}

void SettingsStore::Load(bool reset) {
  for (const SettingsSectionHandler* handler : Ordered()) {
    // Each record is reset just before its own section is read, so at that moment the records of
    // later sections still hold their old values.
    if (reset && handler->defaults) handler->defaults();
    if (handler->load) handler->load(*this, reset);
  }
}

bool SettingsStore::Save() {
  // Having no file to write counts as success, not as a failure to be told.
  if (openFile_.IsEmpty() || !config_) return true;
  const bool autosave = autosave_;
  // Section writers end with CommitSection, which would write the file once per section; with
  // autosave off it returns at once.
  autosave_ = false;
  for (const SettingsSectionHandler* handler : Ordered()) {
    if (handler->save) handler->save(*this);
  }
  // Restored before the return, which decides by it whether the file is written.
  autosave_ = autosave;
  return !autosave_ || WriteOpenFile();
}

bool SettingsStore::CommitSection() {
  if (!autosave_ || openFile_.IsEmpty() || !config_) return true;
  return WriteOpenFile();
}

// Callers have checked that config_ is set. The error code is fetched directly after the failed
// save.
bool SettingsStore::WriteOpenFile() {
  if (config_->Save()) return true;
  TellSettingsNotSaved(openFile_, ::GetLastError());
  return false;
}

void SettingsStore::MergeFile(const CString& path, bool reset) {
  if (path.IsEmpty() || !FileExists(path.str())) return;
  const CString openFile = openFile_;
  // The copied pointer keeps the own configuration alive, with any changes not yet saved, while
  // Open replaces config_.
  const std::shared_ptr<Tools::Config> config = config_;
  // An unusable file is skipped, but the own one is still put back below. Merged values sit in the
  // records and enter the own configuration at the next Save.
  if (Open(path)) Load(reset);
  openFile_ = openFile;
  config_ = config;
}

CString SettingsStore::GetProfilePath(const wchar_t* name) const {
  // The name is joined to the folder as it stands, so it must be plain: "pump" gives the folder,
  // "/" and "pump.cfg".
  if (!name || profilesFolder_.IsEmpty() || !IsPlainName(name)) return CString();
  return profilesFolder_ + L"/" + name + L".cfg";
}

bool SettingsStore::LoadProfile(const wchar_t* name) {
  const CString path = GetProfilePath(name);
  // A null name also has an empty path but is a valid request for the defaults, so only a given
  // name is refused here.
  if (name && path.IsEmpty()) {
    MainLog.WriteLog(0, L"Settings: profile \"%s\" cannot be loaded", name);
    return false;
  }
  profileName_ = name ? name : L"";
  const std::shared_ptr<Tools::Config> own = config_;
  if (own) own->SetValue(kProfileSection, kProfileKey, profileName_);
  // For a null name the path is empty and Open leaves no configuration, so the load with reset
  // finds no stored values and the built-in ones stay.
  Open(path);
  Load(name == nullptr);
  // The own file must be back before Save, or the loaded values would be written into the
  // profile's file.
  openFile_ = ownFile_;
  config_ = own;
  Save();
  // True does not promise that the own file was written; Save tells a failed write itself.
  return true;
}

// Leaves the current profile name as it is; SetProfileName changes that.
bool SettingsStore::SaveProfile(const wchar_t* name) {
  if (!name) return false;
  if (GetProfilePath(name).IsEmpty()) {
    MainLog.WriteLog(0, L"Settings: profile \"%s\" cannot be saved", name);
    // No path exists to show, so the name stands in its place, and the code is given outright
    // because no system call has failed.
    TellSettingsNotSaved(name, ERROR_INVALID_NAME);
    return false;
  }
  return SaveToProfile(name);
}

bool SettingsStore::SaveToProfile(const CString& name) {
  const std::shared_ptr<Tools::Config> own = config_;
  const CString path = GetProfilePath(name);
  bool saved = false;
  // While the profile's configuration is open, Save sends the handlers' values there instead of to
  // the own file.
  if (Open(path)) {
    saved = Save();
  } else {
    // Taken before the log call, which may change the last error.
    const DWORD code = ::GetLastError();
    MainLog.WriteLog(0, L"Settings: profile file of \"%s\" cannot be made", name);
    TellSettingsNotSaved(path, code);
  }
  openFile_ = ownFile_;
  config_ = own;
  return saved;
}

// Without a current profile this gives false and shows no box.
bool SettingsStore::SaveCurrentProfile() { return !profileName_.IsEmpty() && SaveProfile(profileName_); }

void SettingsStore::SetProfileName(const wchar_t* name) {
  profileName_ = name ? name : L"";
  WriteString(kProfileSection, kProfileKey, profileName_);
}

// A replacement goes to the end of the list, which matters among handlers of equal order. Names
// must differ, since a second handler with the same name, even an empty one, removes the first.
void SettingsStore::RegisterSection(SettingsSectionHandler handler) {
  UnregisterSection(handler.name);
  handlers_.push_back(std::move(handler));
}

void SettingsStore::UnregisterSection(const CString& name) {
  std::erase_if(handlers_, [&name](const SettingsSectionHandler& h) { return h.name == name; });
}

// The template is defined here, so code outside uses the typed getters below, which instantiate
// it.
template <class T>
T SettingsStore::Get(const CString& section, const CString& key, T defaultValue) const {
  return config_ ? config_->GetValue(section, key, defaultValue) : defaultValue;
}

void SettingsStore::Set(const CString& section, const CString& key, const CString& text) {
  if (config_) config_->SetValue(section, key, text);
}

bool SettingsStore::GetBool(const CString& section, const CString& key, bool defaultValue) const {
  return Get(section, key, defaultValue);
}

std::int32_t SettingsStore::GetInt(const CString& section, const CString& key, std::int32_t defaultValue) const {
  return Get(section, key, defaultValue);
}

std::uint32_t SettingsStore::GetUInt(const CString& section, const CString& key, std::uint32_t defaultValue) const {
  return Get(section, key, defaultValue);
}

std::int32_t SettingsStore::GetIndex(const CString& section, const CString& key, std::int32_t defaultValue,
                                     std::int32_t count) const {
  // The default passes the same range check: with count 3, a missing key and default 5 give 0.
  const std::int32_t value = GetInt(section, key, defaultValue);
  return value >= 0 && value < count ? value : 0;
}

float SettingsStore::GetFloat(const CString& section, const CString& key, float defaultValue) const {
  return Get(section, key, defaultValue);
}

double SettingsStore::GetDouble(const CString& section, const CString& key, double defaultValue) const {
  return Get(section, key, defaultValue);
}

Tools::ShortcutCode SettingsStore::GetShortcut(const CString& section, const CString& key,
                                               Tools::ShortcutCode defaultValue) const {
  return Get(section, key, defaultValue);
}

CString SettingsStore::GetString(const CString& section, const CString& key, const wchar_t* defaultText) const {
  // A null default counts as empty text; as a CString it also makes the configuration return text
  // of that type.
  const CString fallback = defaultText ? defaultText : L"";
  return config_ ? config_->GetValue(section, key, fallback) : fallback;
}

COLORREF SettingsStore::GetColor(const CString& section, const CString& key, COLORREF defaultValue) const {
  COLORREF colour = defaultValue;
  // When parsing fails the default is returned outright, whatever the parser left in colour.
  return ParseRgbText(GetString(section, key, L""), colour) ? colour : defaultValue;
}

void SettingsStore::GetUtf8(const CString& section, const CString& key, char* buffer, std::size_t bufferSize,
                            const char* defaultText) const {
  const CString text = GetString(section, key, L"");
  // An empty value takes the default just as a missing key does, unlike in GetString.
  const std::string utf8 = text.IsEmpty() ? std::string(defaultText ? defaultText : "") : pm::WideToUtf8(text.str());
  CopyUtf8ToBuffer(utf8, buffer, bufferSize);
}

void SettingsStore::WriteBool(const CString& section, const CString& key, bool value) {
  Set(section, key, value ? L"on" : L"off");
}

void SettingsStore::WriteInt(const CString& section, const CString& key, std::int32_t value) {
  Set(section, key, FormatConfigValue(value));
}

void SettingsStore::WriteUInt(const CString& section, const CString& key, std::uint32_t value) {
  Set(section, key, FormatConfigValue(value));
}

void SettingsStore::WriteFloat(const CString& section, const CString& key, float value) {
  Set(section, key, FormatConfigValue(value));
}

void SettingsStore::WriteDouble(const CString& section, const CString& key, double value) {
  Set(section, key, FormatConfigValue(value));
}

void SettingsStore::WriteString(const CString& section, const CString& key, const CString& text) {
  Set(section, key, text);
}

void SettingsStore::WriteColor(const CString& section, const CString& key, COLORREF value) {
  Set(section, key, FormatRgbText(value));
}

void SettingsStore::WriteUtf8(const CString& section, const CString& key, const char* utf8) {
  // Null is written as an empty text; the key is not removed.
  Set(section, key, CString(pm::Utf8ToWide(utf8 ? utf8 : "")));
}

void SettingsStore::RemoveSection(const CString& section) {
  if (config_) config_->RemoveSection(section);
}

// Built at the first call, the store can take registrations from start-up code in any order.
SettingsStore& GetSettingsStore() {
  static SettingsStore store;
  return store;
}
