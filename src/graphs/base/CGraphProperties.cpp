// The graph's side of the properties dialog: what it hands the dialog, what it takes back
// after OK and in which order the graph is rebuilt. The dialog runs without the buffer
// lock, so the measurement goes on while the user edits.

#include <algorithm>

#include "buffers/DataBuffer.h"
#include "core/log/Logger.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendView.h"
#include "files/MeasurementSetup.h"
#include "graphs/base/BufferLock.h"
#include "graphs/base/CGraph.h"
#include "graphs/base/GraphHost.h"
#include "graphs/base/GraphPropertiesDialog.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/plot/SignalWindow.h"

namespace {

// A function-local static is built on the first call, so a maker can be installed from another
// file's start-up code without relying on initialisation order.
CGraph::PropertiesDialogMaker& Maker() {
  static CGraph::PropertiesDialogMaker maker;
  return maker;
}

}  // namespace

void CGraph::SetPropertiesDialogMaker(PropertiesDialogMaker maker) { Maker() = std::move(maker); }

// False means the write-back was not reached: properties are not allowed, there is no buffer,
// maker or dialog, or the dialog did not end with OK.
bool CGraph::ShowProperties() {
  if (!CanShowProperties() || buffer_ == nullptr) return false;
  if (!Maker()) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"CGraph::ShowProperties: no properties dialog is installed");
    return false;
  }
  const bool statistics = ShowsStatistics();
  int* cursor = GetCursorIndexRef();
  const int first = GetIndexFirst();
  const int last = GetIndexLast();
  const CString& unit = GetIndexUnitText();
  SignalWindow* propertiesWindow = GetPropertiesSignalWindow();
  // A graph without this window passes a null axis, which SetGraph takes as none; the time axis
  // below follows the same rule.
  const Axe* axis = propertiesWindow != nullptr ? propertiesWindow->GetAbscissa() : nullptr;
  const std::vector<double>* bands = GetBandFrequencies();
  const std::vector<CString>* selection = GetBandSelection();
  int* secondCursor = GetSecondCursorIndexRef();
  const int secondFirst = GetSecondIndexFirst();
  const int secondLast = GetSecondIndexLast();
  const CString* secondUnit = GetSecondUnitText();
  SignalWindow* timeWindow = GetTimeSignalWindow();
  const Axe* timeAxis = timeWindow != nullptr ? timeWindow->GetAbscissa() : nullptr;

  std::unique_ptr<GraphPropertiesDialog> dialog = Maker()();
  if (dialog == nullptr) return false;
  {
    // view and def refer into the buffer, so they stay inside this block, whose end releases the
    // lock before DoModal.
    BufferLock lock(buffer_);
    const TrendView& view = buffer_->GetView();
    const MeasDef& def = buffer_->GetCurrentMeasDef();
    const bool recordMode = GetRecordBrowse().recordMode;
    const bool measuredCurve = !def.IsValueType() && !def.IsBinary();
    const GraphHost* host = GetGraphHost();
    const bool runUp = host != nullptr && host->IsRunUpTask();
    // A negative width counts as 0. The range length is last - first, so indexes 10 to 210 give
    // 200.
    dialog->SetGraph(buffer_, statistics, cursor, first, last, std::max(0, view.GetWidth()), last - first, unit.GetString(), axis,
                     bands, selection, secondCursor, secondFirst, secondLast,
                     secondUnit != nullptr ? secondUnit->GetString() : nullptr, timeAxis, recordMode, measuredCurve,
                     runUp);
  }
  if (!dialog->DoModal()) return false;
  {
    BufferLock lock(buffer_);
    TrendView& view = buffer_->GetView();
    // Cursor and width go in first, so KeepCursorInView works on the edited values and not on the
    // old ones.
    view.SetCursor(dialog->GetCursorIndex());
    view.SetWidth(dialog->GetCursorWidth());
    KeepCursorInView();
    // Asked for again after the dialog; null means there is no second cursor to write back.
    if (int* second = GetSecondCursorIndexRef()) {
      *second = dialog->GetSecondCursorIndex();
      KeepSecondCursorInView();
    }
    // Stored before BuildView and Recompute, so that both run with the edited settings in place.
    buffer_->SetMeasEvalSettings(dialog->GetSettings());
    BuildView();
    Recompute();
    // A graph not yet placed is not drawn, and the buffer's display-changed flag then stays as it
    // was.
    if (placed_) {
      Redraw();
      buffer_->SetDisplayChanged(false);
    }
  }
  SyncOverlayCursors();
  return true;
}
