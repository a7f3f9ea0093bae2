#pragma once
// The program's settings file "KT9.cfg" and its named profiles.
//
// The store owns the open configuration and copies every persistent setting between it
// and the records of the running program, section by section in a fixed order
// (SettingsOrder). Sections of records in this layer are the store's own members;
// sections of higher layers come in as registered handlers. Outside MergeFile and the
// profile calls the open file is the own file.
//
// With autosave on (the default) a section writer called on its own saves the file at
// once through CommitSection; a whole Save writes the configuration once, at the end.
// Used from the user-interface thread only; no lock.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/io/Config.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "settings/SettingsSection.h"

struct AcSensor;
namespace m7100 {
struct Unit;
}

class SettingsStore {
 public:
  SettingsStore();

  // Makes the settings file UTF-16 (created when missing) and opens it; without a usable
  // file the store works on defaults and writes nothing. Reads and writes back the
  // current profile name ([PROFILE] "name").
  void Init(const CString& path, const CString& profilesFolder);
  // Opens the file's configuration (an empty path: none). False when the file cannot
  // be made a UTF-16 file.
  bool Open(const CString& path);
  std::shared_ptr<Tools::Config> GetConfig() const { return config_; }
  const CString& GetOpenFile() const { return openFile_; }
  const CString& GetOwnFile() const { return ownFile_; }
  bool IsOwnFileOpen() const { return !openFile_.IsEmpty() && openFile_ == ownFile_; }

  // Every section into the program, in order. With reset each record starts from its
  // built-in values, else from its current ones.
  void Load(bool reset);
  // Every section into the configuration, in order, then one save of the file when
  // autosave is on. A file that cannot be written is told (the box "Settings not saved"
  // with the file and the reason, through utils::UtilsError::Show) and gives false; the
  // values stay in memory and go with the next save.
  bool Save();
  // Reads another settings file's values into the program; the own file stays open and
  // is not written. A missing file is ignored.
  void MergeFile(const CString& path, bool reset);

  // The profile file of a plain name (no folder parts, not "." or ".."); empty when the
  // name is null or not plain, or when there is no profiles folder.
  CString GetProfilePath(const wchar_t* name) const;
  // Takes the profile's values over the current ones (null: every built-in default)
  // and saves them into the own file. False, nothing changed, for a name that is not plain.
  bool LoadProfile(const wchar_t* name);
  // Saves every section into the profile's file. False for a null name, and, told as a
  // failed save is, for a not plain name or a file that cannot be written.
  bool SaveProfile(const wchar_t* name);
  bool SaveCurrentProfile();
  void SetProfileName(const wchar_t* name);
  const CString& GetProfileName() const { return profileName_; }
  // The folder of the profile files; empty when none is configured.
  const CString& GetProfilesFolder() const { return profilesFolder_; }

  bool GetAutosave() const { return autosave_; }
  void SetAutosave(bool on) { autosave_ = on; }
  // Ends a section writer: saves the open file when autosave is on; a failure is told as
  // Save tells it, and gives false.
  bool CommitSection();

  // Adds a section handler, replacing an earlier one of the same name.
  void RegisterSection(SettingsSectionHandler handler);
  void UnregisterSection(const CString& name);

  // The sections of this layer's records. Each Save writer, called on its own, ends
  // with CommitSection.
  // [globals] (first group) and [SPEC EVALUATION]; the writer puts the window layout
  // after "screenshot on battery".
  void LoadSystemOptions(bool reset);
  void SaveSystemOptions();
  // [globals] (second group), then the rules: "dB refs" parsed into the user decibel
  // references, a negative cascade count 32, speed and frequency units of another
  // quantity 13.
  void LoadGlobals(bool reset);
  void SaveGlobals();
  void LoadInstrument();
  void SaveInstrument();
  void LoadLogLevel();
  void SaveLog();
  // [BALANCER]: the six units of the global balancer settings; with reset the record
  // starts from its defaults. The writer adds "amplitude detect type" (never read).
  void LoadBalancer(bool reset);
  void SaveBalancer();
  void LoadMultiplexer();
  void SaveMultiplexer();
  void LoadSpecSettings(bool reset);
  void SaveSpecSettings();
  void LoadRunupGlobals(bool reset);
  void SaveRunupGlobals();
  // [SPEED CHECK] into the program's speed-check parameters (GetSpeedCheckParams).
  void LoadSpeedCheck(bool reset);
  void SaveSpeedCheck();
  void LoadShortcuts(bool reset);
  void SaveShortcuts();
  // [globals] "record": the signal-source mode, "live" when missing.
  void LoadSourceMode();
  // Writes the name the installed source-name reader gives ("live" without one).
  void SaveSourceMode();
  // [BATTERY LEVELS] "critical" and "shutdown": read with the texts given as defaults
  // and written back at once, so that the keys appear at the next save.
  void LoadBatteryLevels(CString& critical, CString& shutdown);
  // [globals] "facelift" and "use right buttons" ("1"/"0"); never saves the file.
  void SaveLayoutStyle(std::int32_t facelift, bool useRightButtons);
  // The style and key column the next start takes; a missing key (or "facelift" -1) keeps
  // the value given.
  void LoadLayoutStyle(std::int32_t& facelift, bool& useRightButtons);

  // The four unit keys (prefix + "UnitId", "Prefix", "UserUnit Code Page", "UserUnit");
  // a non-empty "UserUnit" is converted into the unit's code page and cut to its field,
  // an empty one leaves the name as it is.
  void LoadUnit(const CString& section, const CString& prefix, m7100::Unit& unit);
  // Writes "UnitId", "Prefix", "UserUnit" (from the unit's code page), "UserUnit Code Page".
  void SaveUnit(const CString& section, const CString& prefix, const m7100::Unit& unit);
  // The keys of an AC sensor in one named section, each missing key keeping the field.
  void LoadSensorSection(const CString& section, AcSensor& sensor);
  void SaveSensorSection(const CString& section, const AcSensor& sensor);
  // The sections name + " " + 1 ... count ("MCA SENSOR 1") into / from an array of sensors.
  void LoadSensorList(const CString& name, AcSensor* sensors, int count);
  void SaveSensorList(const CString& name, const AcSensor* sensors, int count);

  // The window layout's reader and writer of [globals] (installed by the main window's
  // layer); SaveSystemOptions calls the writer.
  void SetWindowLayoutWriter(std::function<void(SettingsStore&)> writer) { windowLayoutWriter_ = std::move(writer); }
  // Gives the name of a replayed record, empty while the boards measure live.
  void SetSourceNameReader(std::function<CString()> reader) { sourceNameReader_ = std::move(reader); }

  // Typed values of the open configuration; with none open the getters give their
  // defaults and the writers do nothing. The writers never save the file.
  bool GetBool(const CString& section, const CString& key, bool defaultValue) const;
  std::int32_t GetInt(const CString& section, const CString& key, std::int32_t defaultValue) const;
  std::uint32_t GetUInt(const CString& section, const CString& key, std::uint32_t defaultValue) const;
  // The number when it lies in [0, count), else 0.
  std::int32_t GetIndex(const CString& section, const CString& key, std::int32_t defaultValue,
                        std::int32_t count) const;
  float GetFloat(const CString& section, const CString& key, float defaultValue) const;
  double GetDouble(const CString& section, const CString& key, double defaultValue) const;
  // A present key with an empty value gives the empty text.
  CString GetString(const CString& section, const CString& key, const wchar_t* defaultText) const;
  COLORREF GetColor(const CString& section, const CString& key, COLORREF defaultValue) const;
  // A non-empty value as UTF-8, else the default, cut at a character boundary to fit the
  // buffer with its terminator.
  void GetUtf8(const CString& section, const CString& key, char* buffer, std::size_t bufferSize,
               const char* defaultText) const;
  Tools::ShortcutCode GetShortcut(const CString& section, const CString& key, Tools::ShortcutCode defaultValue) const;

  void WriteBool(const CString& section, const CString& key, bool value);
  void WriteInt(const CString& section, const CString& key, std::int32_t value);
  void WriteUInt(const CString& section, const CString& key, std::uint32_t value);
  void WriteFloat(const CString& section, const CString& key, float value);
  void WriteDouble(const CString& section, const CString& key, double value);
  void WriteString(const CString& section, const CString& key, const CString& text);
  void WriteColor(const CString& section, const CString& key, COLORREF value);
  void WriteUtf8(const CString& section, const CString& key, const char* utf8);
  // Removes a whole section from the open configuration.
  void RemoveSection(const CString& section);

 private:
  template <class T>
  T Get(const CString& section, const CString& key, T defaultValue) const;
  void Set(const CString& section, const CString& key, const CString& text);
  // The handlers sorted by their order (stable: equal orders keep registration order).
  std::vector<const SettingsSectionHandler*> Ordered() const;
  bool SaveToProfile(const CString& name);
  // Writes the open configuration; a failure is told.
  bool WriteOpenFile();
  void RegisterOwnSections();

  CString profileName_;
  CString profilesFolder_;
  CString ownFile_;
  CString openFile_;
  std::shared_ptr<Tools::Config> config_;
  bool autosave_ = true;
  std::vector<SettingsSectionHandler> handlers_;
  std::function<void(SettingsStore&)> windowLayoutWriter_;
  std::function<CString()> sourceNameReader_;
};

struct McaParams;
// The speed-check parameters of the program ([SPEED CHECK]).
McaParams& GetSpeedCheckParams();

// Tells that settings the user changed stay only in memory: the box "Settings not saved"
// with the file and the system's text of the code (utils::UtilsError::Show); the log has
// the line.
void TellSettingsNotSaved(const CString& path, DWORD code);

// The program's one store, made at its first use.
SettingsStore& GetSettingsStore();
