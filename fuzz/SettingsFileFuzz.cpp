// The settings file ("KT9.cfg") taken by the settings store with every section the program
// registers, as at start-up: made a UTF-16 file when it is not one, loaded from the
// built-in values, saved, and its battery levels read. What one start saved, the next
// start loads and saves unchanged.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/SettingsSections.h"
#include "boards/Instrument.h"
#include "fuzz/FuzzSupport.h"
#include "settings/SettingsStore.h"
#include "settings/TextCatalogue.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  g_TextCatalogue.RegisterAll();
  GetInstrument().InitCnt(1, 1);
  return 0;
}

namespace {

// One start of the program on the file: its content afterwards.
std::string StartOn(const std::wstring& folder) {
  SettingsStore store;
  store.Init(CString((folder + L"/KT9.cfg").c_str()), CString((folder + L"/profiles").c_str()));
  RegisterAllSettingsSections(store);
  store.Load(true);
  CString critical = L"5";
  CString shutdown = L"2";
  store.LoadBatteryLevels(critical, shutdown);
  store.Save();
  return fuzz::ReadWholeFile(folder + L"/KT9.cfg");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring folder = fuzz::WriteScratchFolder(L"settings", fuzz::AsText(data, size), {L"KT9.cfg"});
  const std::string first = StartOn(folder);
  if (first.empty()) return 0;
  if (StartOn(folder) != first) std::abort();
  return 0;
}
