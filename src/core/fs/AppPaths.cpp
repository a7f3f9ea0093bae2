/*
 * Derives the program's paths by joining names onto a few starting folders, and keeps one such
 * layout for the process. Build fills a fresh object in order of dependence, each folder before
 * the paths below it. Init stores that object and then points the registry at the work folder. The
 * path getters join their names at each call and do not check that the file exists, so before Init
 * they work on empty folders.
 */
#include "core/fs/AppPaths.h"

#include <cstdio>
#include <new>

#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/io/Config.h"
#include "platform/base/CrtFile.h"
#include "platform/base/Process.h"
#include "platform/base/Registry.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinTime.h"

namespace {

constexpr wchar_t kIniFileName[] = L"KT9.ini";
constexpr wchar_t kSensorExtension[] = L".lin";
constexpr wchar_t kMeasTemplatesName[] = L"meas_templates";

constexpr const wchar_t* kKovanPictureNames[AppPaths::kKovanPictureCount] = {
    L"unbalance.bmp", L"looseness.bmp", L"misalignment.bmp", L"other.bmp",
    L"bearing.bmp",   L"motor.bmp",     L"iso.bmp"};
constexpr const wchar_t* kGlissPictureNames[AppPaths::kGlissPictureCount] = {
    L"oiler_green1.emf",  L"oiler_yellow1.emf", L"oiler_yellow2.emf", L"oiler_yellow3.emf",
    L"oiler_yellow4.emf", L"oiler_yellow5.emf", L"oiler_red1.emf",    L"oiler_red2.emf",
    L"oiler_red3.emf",    L"oiler_red4.emf",    L"oiler_red5.emf"};

// The text before the last separator; a separator at the very start leaves the top
// folder "/", and a text without one stays whole.
std::wstring CutBeforeLastSeparator(const std::wstring& path) {
  // Both kinds of separator count. Build applies this twice: "/opt/app/bin/prog" gives
  // "/opt/app/bin" as the program folder and "/opt/app" as the root folder. For "/prog" both are
  // "/".
  const std::size_t last = path.find_last_of(L"/\\");
  if (last == std::wstring::npos) return path;
  if (last == 0) return path.substr(0, 1);
  return path.substr(0, last);
}

std::wstring FormatStartTimeStamp() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  CString text;
  // Fixed widths with leading zeros, so month 7 is "07" and stamps sorted as text are also in
  // order of time.
  text.Format(L"%04d_%02d_%02d_%02d_%02d_%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
              now.wSecond);
  return text.str();
}

AppPaths& TheLayout() {
  // A static inside a function is made on first use, so start-up code of other files can call this
  // whatever the order of initialisation.
  static AppPaths layout;
  return layout;
}

bool& TheLayoutBuilt() {
  static bool built = false;
  return built;
}

}  // namespace

std::wstring ReadIniWString(const wchar_t* section, const wchar_t* key, const std::wstring& fallback,
                            const wchar_t* file) {
  try {
    // A missing key is read as empty, not as the fallback, which is returned only when memory runs
    // out. Build relies on the empty result to go on to the root folder.
    const CString value = IniRead(section, key, L"", file);
    return value.str();
  } catch (const std::bad_alloc&) {
    return fallback;
  }
}

AppPaths AppPaths::Build(const std::wstring& modulePath, const CString& workDir) {
  AppPaths p;
  p.ModulePath = modulePath;
  p.ProgramDir = CutBeforeLastSeparator(p.ModulePath);
  p.RootDir = CutBeforeLastSeparator(p.ProgramDir);

  std::wstring work = workDir.str();
  // The INI file is looked for in the root folder because the work folder is what it is meant to
  // tell.
  if (work.empty()) {
    const std::wstring ini = JoinPath(p.RootDir, kIniFileName);
    work = ReadIniWString(L"PATHS", L"workdir", L"", ini.c_str());
  }
  if (work.empty()) work = p.RootDir;
  // Comes after all three sources have been tried, so it covers whichever folder was chosen.
  if (!m7100::exists(work)) CreateDirTree(work);

  p.DataDir = JoinPath(work, L"data");
  p.FlashDiscDir = JoinPath(work, L"PX6_DISC");
  if (!m7100::exists(p.DataDir)) CreateDirTree(p.DataDir);
  // Ends in a separator, unlike the other folders, so that a file name can be appended directly,
  // as Init does; JoinPath is not needed on it.
  p.WorkRoot = work + kPathSeparator;

  // These are references to fields of p, so both folders must have their final value by now.
  const std::wstring& data = p.DataDir;
  const std::wstring& program = p.ProgramDir;
  p.AnalyserDir = JoinPath(data, kAnalyserFolderName);
  p.OctaveDir = JoinPath(data, L"KT9octave");
  p.BalancerDir = JoinPath(data, kBalancerFolderName);
  p.RecorderDir = JoinPath(data, kRecorderFolderName);
  p.RouteDir = JoinPath(data, kRouteFolderName);
  p.RunupDir = JoinPath(data, kRunupFolderName);
  p.SettingsFile = GetSettingsFileIn(data.c_str());
  p.ColorsDir = JoinPath(data, L"KT9colors");
  p.LogDir = JoinPath(data, L"KT9log");
  p.DataBmpDir = JoinPath(data, L"Bmp");
  p.BmpDir = JoinPath(program, L"Bmp");
  p.LangDir = JoinPath(program, L"KT9lang");
  p.LangBrandDir = JoinPath(program, L"KT9langbrand");
  p.CoefDir = JoinPath(program, L"KT9coef");
  // Files are joined onto a folder field set just before; moving such a line above its folder
  // would build the path on an empty text. The same holds for the templates, database and picture
  // folders.
  p.FilterLpFile = JoinPath(p.CoefDir, L"LP.txt");
  p.FilterHpFile = JoinPath(p.CoefDir, L"HP.txt");
  p.FilterIhpFile = JoinPath(p.CoefDir, L"IHP.txt");
  p.FilterIihpFile = JoinPath(p.CoefDir, L"IIHP.txt");
  p.TemplatesDir = JoinPath(data, L"KT9template");
  p.ProgramTemplatesDir = JoinPath(program, L"KT9template");
  p.BalancerProtocolDir = JoinPath(data, L"KT9balancer_protocol");
  p.UserNoticesFile = JoinPath(p.TemplatesDir, L"user_notices.txt");
  p.DtbDir = JoinPath(data, L"Dtb");
  p.BearingDbFile = JoinPath(p.DtbDir, L"bdx01.kt9");
  p.ProfilesDir = JoinPath(data, L"Profiles");
  p.BalancerBmpDir = JoinPath(p.BmpDir, L"balancer");
  const std::wstring kovan = JoinPath(p.BmpDir, L"kovan");
  for (int i = 0; i < kKovanPictureCount; ++i) p.KovanPictureFiles[i] = JoinPath(kovan, kKovanPictureNames[i]);
  const std::wstring gliss = JoinPath(p.BmpDir, L"gliss");
  for (int i = 0; i < kGlissPictureCount; ++i) p.GlissPictureFiles[i] = JoinPath(gliss, kGlissPictureNames[i]);

  // Taken once per Build, so everything that uses the stamp during a run gets the same text.
  p.StartTimeStamp = FormatStartTimeStamp();
  return p;
}

void AppPaths::Init(const CString& workDir) {
  // Neither the flag nor the layout is locked, so the first call has to be finished before other
  // threads read the layout.
  if (TheLayoutBuilt()) return;
  TheLayout() = Build(pm::GetProgramPath(), workDir);
  // Set only after the layout is stored: if Build throws, the flag stays false and a later call
  // tries again.
  TheLayoutBuilt() = true;
  pm::SetRegistryFile(TheLayout().WorkRoot + L"registry.ini");
}

const AppPaths& AppPaths::Get() { return TheLayout(); }

void AppPaths::CreateStartFolders() const {
  // The data folder comes first because the others lie in it and each call makes one level only.
  for (const std::wstring* folder : {&DataDir, &LogDir, &AnalyserDir, &BalancerDir, &RouteDir, &RunupDir,
                                     &RecorderDir, &OctaveDir}) {
    m7100::create_dir(nullptr, *folder);
  }
  WriteVersionFile(DataDir.c_str());
}

std::wstring AppPaths::GetAveragingPath() const { return JoinPath(DataDir, L"Averaging"); }
std::wstring AppPaths::GetBrandFilePath() const { return JoinPath(DataDir, L"brand.txt"); }
std::wstring AppPaths::GetCalibCfgPath() const { return JoinPath(DataDir, L"calib.cfg"); }
std::wstring AppPaths::GetDemoPath() const { return JoinPath(DataDir, L"demo"); }
std::wstring AppPaths::GetGeneratorPath() const { return JoinPath(DataDir, L"Generator"); }
std::wstring AppPaths::GetGeneratorTemplatesPath() const { return JoinPath(DataDir, L"GeneratorTemplates"); }
std::wstring AppPaths::GetModelsPath() const { return JoinPath(DataDir, L"models"); }
std::wstring AppPaths::GetOnlineCfgPath() const { return JoinPath(DataDir, L"online.cfg"); }

std::wstring AppPaths::GetRegulatorsCfgPath(const CString& name) const {
  CString file;
  file.Format(L"regulators_%s.cfg", name);
  return JoinPath(DataDir, file.str());
}

std::wstring AppPaths::GetScriptExCfgPath() const { return JoinPath(DataDir, L"scriptEx.cfg"); }
std::wstring AppPaths::GetSensorsPath() const { return JoinPath(DataDir, L"Sensors"); }
std::wstring AppPaths::GetSensorsJsonPath() const { return JoinPath(GetSensorsPath(), L"sensors.json"); }

std::wstring AppPaths::GetSensorFilePath(const char* name) const {
  if (name == nullptr) return {};
  // The name is given without its extension, in the form ListSensorFiles returns but as UTF-8:
  // "abc" gives "abc.lin" in the sensors folder.
  return JoinPath(GetSensorsPath(), pm::Utf8ToWide(name) + kSensorExtension);
}

std::wstring AppPaths::GetWavPath() const { return JoinPath(DataDir, L"wav"); }
std::wstring AppPaths::GetTemplatesPath() const { return TemplatesDir; }
std::wstring AppPaths::GetMeasTemplatesPath() const { return JoinPath(TemplatesDir, kMeasTemplatesName); }
std::wstring AppPaths::GetRegulatorsLogPath() const { return JoinPath(LogDir, L"_regulators"); }
std::wstring AppPaths::GetRegulatorPath() const { return JoinPath(RootDir, L"regulator"); }
std::wstring AppPaths::GetHelpPath(int style) const { return JoinPath(ProgramDir, style > 1 ? L"help2" : L"help"); }
std::wstring AppPaths::GetMathFilePath() const { return JoinPath(DataDir, L"math.txt"); }
std::wstring AppPaths::GetMeasTemplatesName() { return kMeasTemplatesName; }

std::vector<std::wstring> AppPaths::ListSensorFiles() const {
  std::vector<std::wstring> names;
  for (const CString& name : ListFileBaseNames(GetSensorsPath(), kSensorExtension)) names.push_back(name.str());
  return names;
}

std::wstring AppPaths::GetSettingsFileIn(const wchar_t* folder) {
  // Null is replaced by an empty text because a std::wstring must not be made from a null pointer.
  return JoinPath(folder != nullptr ? folder : L"", L"KT9.cfg");
}

void AppPaths::WriteVersionFile(const wchar_t* folder) {
  const std::wstring path = JoinPath(folder != nullptr ? folder : L"", L"kt9ver");
  FILE* file = _wfopen(path.c_str(), L"wt");
  // A folder that is missing or cannot be written to leaves the file out, and start-up goes on.
  if (file == nullptr) return;
  std::fputs("2", file);
  std::fclose(file);
}
