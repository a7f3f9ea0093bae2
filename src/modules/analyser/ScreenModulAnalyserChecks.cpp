// The analyser page's checks before a measurement: the text export folder and the sensors
// of the opened place.

#include <string>

#include "analyser/AnalyzerCore.h"
#include "controls/dialogs/MessageBoxes.h"
#include "core/fs/AppPaths.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "engine/MeasEngine.h"
#include "files/MeasPlaceSetup.h"
#include "files/ProjectItem.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "settings/InstrumentGlobals.h"

bool ScreenModulAnalyser::PrepareTxtExport() {
  const std::wstring folder = JoinPath(AppPaths::Get().DataDir, L"txt");
  // The files of the previous measurement never mix with this one's.
  DeletePathPlain(folder);
  if (!GetInstrumentGlobals().txtExport) return true;
  if (CreateDirTree(folder) == m7100::NoError && GetEngine()->ExportTxt(CString(folder.c_str()))) return true;
  ShowMessage(L"Txt Export Error", CString());
  return false;
}

void ScreenModulAnalyser::CheckSetSensors(bool& refused) {
  refused = false;
  if (sensorsChecked_) return;
  sensorsChecked_ = true;
  const ProjectItem* point = core_.GetSetPointItem();
  if (core_.GetActualSetItems() == nullptr || point == nullptr) return;
  const bool fromDatabase = point->onlineId != 0 || point->reserved1 != 0;
  const InstrumentGlobals& globals = GetInstrumentGlobals();
  if (!(fromDatabase ? globals.checkRouteSettings : globals.checkOffRouteSettings)) return;
  std::uint8_t ac[4] = {};
  std::uint8_t dc[4] = {};
  std::uint8_t acPair[4] = {};
  std::uint8_t dcPair[4] = {};
  if (!core_.GetUsedChannels(ac, dc, acPair, dcPair)) return;
  bool acUsed[4];
  bool dcUsed[4];
  for (int i = 0; i < 4; ++i) {
    acUsed[i] = ac[i] != 0 || acPair[i] != 0;
    dcUsed[i] = dc[i] != 0 || dcPair[i] != 0;
  }
  MeasPlaceSetup setup = point->node.measPlace;
  bool changed = false;
  // The report offers OK only: the boards take the place's sensors and nothing refuses.
  CheckChannelSensors(setup, acUsed, dcUsed, changed);
}
