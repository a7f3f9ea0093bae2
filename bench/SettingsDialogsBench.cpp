// The settings lists in the new look: the global options list opened to its first paint (and
// closed), and an AC point list rebuilt and painted after a taken value against a plain list of
// the same number of rows with fixed texts, rebuilt and painted the same way.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "KeyBarScene.h"
#include "boards/Instrument.h"
#include "controls/lists/ModalParamDlg.h"
#include "controls/lists/MyListBox.h"
#include "dialogs/AcPointDialog.h"
#include "dialogs/CGlobalSettingsDialog.h"

namespace {

void OpenLikeTheRun(MyListBox& list, CWnd& main) {
  const CRect page(PageArea);
  list.CreateIn(page.left, page.right, page.top, page.bottom, page.left, page.left, page.top, page.top, &main, &main, 1,
                0);
  list.ShowWindow(SW_SHOW);
}

void BM_GlobalSettingsOpenToFirstPaint(benchmark::State& state) {
  pm::bench::KeyBarScene scene(Theme::kPageBackgroundBrush, true);
  const InstrumentGlobals globals = GetInstrumentGlobals();
  for (auto _ : state) {
    CGlobalSettingsDialog dialog(std::wstring(L"/nonexistent"));
    dialog.SetGlobals(globals);
    // The run paints the list once it is idle; Escape then ends it.
    scene.ui.ScriptKey(VK_ESCAPE);
    benchmark::DoNotOptimize(dialog.DoModal(false));
  }
}
BENCHMARK(BM_GlobalSettingsOpenToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_AcPointRebuildAfterAValue(benchmark::State& state) {
  pm::bench::KeyBarScene scene(Theme::kPageBackgroundBrush, true);
  GetInstrument().InitCnt(1, 1);
  GetInstrument().InitChannelsCnt(4, 4);
  AcSensor sensor;
  Bearing bearing;
  const BearingEntry geometry = Bearing::DefaultEntry();
  bearing.SetGeometry(&geometry);
  AcPointDialog dialog;
  dialog.SetAll(sensor, bearing, ChannelOptions{});
  OpenLikeTheRun(dialog, scene.main);
  dialog.RefreshList(true);
  dialog.UpdateWindow();
  state.counters["rows"] = static_cast<double>(dialog.GetCellCount());
  for (auto _ : state) {
    dialog.RefreshList(false);
    dialog.UpdateWindow();
  }
  dialog.DestroyWindow();
}
BENCHMARK(BM_AcPointRebuildAfterAValue)->Unit(benchmark::kMicrosecond);

// The reference: a settings list of the same number of rows with fixed texts, rebuilt and
// painted the same way.
class FixedRowsDlg : public ModalParamDlg {
 public:
  explicit FixedRowsDlg(int rows) {
    for (int i = 0; i < rows; ++i) {
      labels_.push_back(L"Row label " + CString(std::to_wstring(i).c_str()));
      values_.push_back(L"value " + CString(std::to_wstring(i).c_str()));
    }
  }
  void FillRows() override {
    for (std::size_t i = 0; i < labels_.size(); ++i) {
      AddItem(labels_[i], values_[i], static_cast<UINT>(i + 10), nullptr, nullptr, 0);
    }
  }

 private:
  std::vector<CString> labels_;
  std::vector<CString> values_;
};

void BM_FixedRowsRebuild(benchmark::State& state) {
  pm::bench::KeyBarScene scene(Theme::kPageBackgroundBrush, true);
  FixedRowsDlg list(static_cast<int>(state.range(0)));
  OpenLikeTheRun(list, scene.main);
  list.RefreshList(true);
  list.UpdateWindow();
  for (auto _ : state) {
    list.RefreshList(false);
    list.UpdateWindow();
  }
  list.DestroyWindow();
}
BENCHMARK(BM_FixedRowsRebuild)->Arg(13)->Unit(benchmark::kMicrosecond);

}  // namespace
