#pragma once
// Where everything of the program lives: the folder of the running program, the folder
// above it (the root folder) and the work folder, and every folder and fixed file name
// derived from them. The data, module, log, settings and colour paths lie below the work
// folder; the languages, coefficients, pictures and shipped templates below the program
// folder.
//
// The layout is a value: Build makes one from a program path and the work-folder flag,
// Init builds the program's own once at start-up and Get reads it afterwards (from any
// thread: it is never written again). Paths are joined with JoinPath and never
// normalised: a work folder given with a trailing separator doubles it in every derived
// path, which still names the same folders.

#include <string>
#include <vector>

#include "platform/base/CString.h"

class AppPaths {
 public:
  static constexpr int kKovanPictureCount = 7;
  static constexpr int kGlissPictureCount = 11;

  // The layout of a program file at modulePath. The work folder is workDir when it is not
  // empty (then "KT9.ini" is not read), else "workdir" of section "PATHS" of "KT9.ini" in
  // the root folder, else the root folder. Creates the work folder and its data folder
  // (with parents, failures ignored); nothing else touches the disc.
  static AppPaths Build(const std::wstring& modulePath, const CString& workDir);
  // Builds the program's layout from the path of the running program; once, before any
  // reader. A second call changes nothing. The registry lives in "registry.ini" of the
  // work folder.
  static void Init(const CString& workDir);
  // The program's layout; all texts empty before Init.
  static const AppPaths& Get();

  // Creates, one level each and ignoring failures, the data, log and module folders that
  // the start-up needs, then writes the version file into the data folder.
  void CreateStartFolders() const;

  std::wstring GetAveragingPath() const;
  std::wstring GetBrandFilePath() const;
  std::wstring GetCalibCfgPath() const;
  std::wstring GetDemoPath() const;
  std::wstring GetGeneratorPath() const;
  std::wstring GetGeneratorTemplatesPath() const;
  std::wstring GetModelsPath() const;
  std::wstring GetOnlineCfgPath() const;
  std::wstring GetRegulatorsCfgPath(const CString& name) const;  // "regulators_<name>.cfg"
  std::wstring GetScriptExCfgPath() const;
  std::wstring GetSensorsPath() const;
  std::wstring GetSensorsJsonPath() const;
  // The sensors folder joined with the UTF-8 name and ".lin"; empty for a null name.
  std::wstring GetSensorFilePath(const char* name) const;
  std::wstring GetWavPath() const;
  std::wstring GetTemplatesPath() const;
  std::wstring GetMeasTemplatesPath() const;
  std::wstring GetRegulatorsLogPath() const;
  std::wstring GetRegulatorPath() const;  // in the root folder
  // "help2" below the program folder for an interface style above 1, else "help".
  std::wstring GetHelpPath(int style) const;
  std::wstring GetMathFilePath() const;
  static std::wstring GetMeasTemplatesName();
  // The names of the ".lin" files of the sensors folder without their extension, in
  // the order the file system lists them.
  std::vector<std::wstring> ListSensorFiles() const;
  static std::wstring GetSettingsFileIn(const wchar_t* folder);
  // Creates or empties "kt9ver" in the folder and writes "2"; failures are silent.
  static void WriteVersionFile(const wchar_t* folder);

  // Starting points.
  std::wstring ModulePath;
  std::wstring ModuleDrive;  // always empty: paths have no drive here
  std::wstring ProgramDir;
  std::wstring RootDir;
  std::wstring WorkRoot;      // the work folder and one separator
  std::wstring FlashDiscDir;  // stands for the data volume when it is not looked up
  std::wstring DataDir;
  std::wstring StartTimeStamp;  // "%Y_%m_%d_%H_%M_%S" of the build, local time

  // Below the data folder.
  std::wstring AnalyserDir;
  std::wstring OctaveDir;
  std::wstring BalancerDir;
  std::wstring RecorderDir;
  std::wstring RouteDir;
  std::wstring RunupDir;
  std::wstring SettingsFile;
  std::wstring ColorsDir;
  std::wstring LogDir;
  std::wstring DataBmpDir;
  std::wstring TemplatesDir;
  std::wstring UserNoticesFile;
  std::wstring BalancerProtocolDir;
  std::wstring DtbDir;
  std::wstring BearingDbFile;
  std::wstring ProfilesDir;

  // Below the program folder.
  std::wstring BmpDir;
  std::wstring BalancerBmpDir;
  std::wstring KovanPictureFiles[kKovanPictureCount];
  std::wstring GlissPictureFiles[kGlissPictureCount];
  std::wstring LangDir;
  std::wstring LangBrandDir;
  std::wstring CoefDir;
  std::wstring FilterLpFile;
  std::wstring FilterHpFile;
  std::wstring FilterIhpFile;
  std::wstring FilterIihpFile;
  std::wstring ProgramTemplatesDir;
};

// One value of an INI file (empty when the file, section or key is missing). The fallback
// is what the system's reader gives when the value cannot be taken over, not the
// default of a missing key.
std::wstring ReadIniWString(const wchar_t* section, const wchar_t* key, const std::wstring& fallback,
                            const wchar_t* file);
