#include "app/ProgramSeams.h"

#include "boards/Instrument.h"
#include "controls/dialogs/MessageBoxes.h"
#include "core/fs/UtilsError.h"
#include "core/log/Logger.h"
#include "platform/ui/Display.h"
#include "platform/ui/Wnd.h"
#include "settings/DiskCheck.h"
#include "settings/SettingsStore.h"

namespace {

// A box stands over the main window and runs a modal loop on the thread that shows it. A batch
// run, the on-line unit, a worker thread and the time before and after the main window have
// none: there the message stays the log line it was.
bool ThisThreadShowsWindows() { return pm::ThreadDisplay() != nullptr && AfxGetMainWnd() != nullptr; }

void ShowErrorBox(const CString& heading, const CString& body) {
  if (ThisThreadShowsWindows()) {
    ShowMessage(heading, body);
  } else {
    utils::LogShownBox(heading, body);
  }
}

// The disc check's messages stand in a box of their own with no caption.
void ShowDiskCheckMessage(const CString& message) {
  if (ThisThreadShowsWindows()) {
    ShowMessage(CString(), message);
  } else {
    MainLog.WriteLog(0, L"%s", message);
  }
}

// Empty while the boards measure live, so that the settings keep "live" for them.
CString ReplayedRecordName() {
  const Instrument& instrument = GetInstrument();
  return instrument.HasRecSource() ? instrument.GetSourceName() : CString();
}

}  // namespace

void InstallProgramSeams() {
  utils::SetShowSink(ShowErrorBox);
  pm::SetDiskCheckMessageSink(ShowDiskCheckMessage);
  InstallBoardCountsReader();
  GetSettingsStore().SetSourceNameReader(ReplayedRecordName);
}
