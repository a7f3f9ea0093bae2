// A rebuild of the measurement setup dialog and of the graph properties for a spectrum (rows,
// texts, layout and paint), as it happens after every taken value, against building and
// painting the same number of rows with fixed texts in a plain list of the same size.

#include <benchmark/benchmark.h>

#include <vector>

#include "KeyBarScene.h"
#include "controls/lists/MyListBox.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "dialogs/CGraphDialog.h"
#include "graphs/properties/GraphPropertiesDlg.h"
#include "platform/ui/UiHarness.h"

namespace {

// The dialogs in a 600 x 900 place.
struct SetupScene : pm::bench::MainWindowScene {
  void Open(MyListBox& list) { OpenList(list, 900); }
};

MeasurementSetup Spectrum() {
  MeasurementSetup setup;
  setup.definition.SetType(kMeasSpectrum);
  return setup;
}

void BM_SetupDialogRebuildSpectrum(benchmark::State& state) {
  SetupScene scene;
  CGraphDialog dialog;
  dialog.SetMeasurementSetup(Spectrum(), &g_MeasDefLimits, false, true, false, true);
  scene.Open(dialog);
  for (auto _ : state) {
    dialog.RefreshList(false);
    dialog.UpdateWindow();
  }
  state.counters["rows"] = static_cast<double>(dialog.GetCellCount());
}
BENCHMARK(BM_SetupDialogRebuildSpectrum)->Unit(benchmark::kMicrosecond);

// The reference: as many rows, fixed texts, the same list size.
void BM_PlainListRebuildSameRows(benchmark::State& state) {
  SetupScene scene;
  CGraphDialog probe;
  probe.SetMeasurementSetup(Spectrum(), &g_MeasDefLimits, false, true, false, true);
  scene.Open(probe);
  probe.RefreshList(false);
  std::vector<std::pair<CString, CString>> texts;
  for (UINT i = 0; i < probe.GetCellCount(); ++i) texts.emplace_back(probe.GetRow(i)->label, probe.GetRow(i)->valueText);
  probe.DestroyWindow();
  MyListBox list;
  scene.Open(list);
  for (auto _ : state) {
    list.RemoveAllCells();
    UINT id = 1;
    for (const auto& [label, value] : texts) list.AddItem(label, value, id++, nullptr, nullptr, 0);
    list.Invalidate();
    list.UpdateWindow();
  }
  state.counters["rows"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_PlainListRebuildSameRows)->Unit(benchmark::kMicrosecond);

// The graph properties of a spectrum in record mode, rebuilt as after every taken value.
void BM_GraphPropertiesRebuildSpectrum(benchmark::State& state) {
  SetupScene scene;
  MeasDef def;
  def.SetType(kMeasSpectrum);
  auto buffer = m7100::CreateDataBuffer(def.type, def.innerType, def);
  buffer->GetMeasDef() = def;
  const int cursor = 10;
  GraphPropertiesDlg dialog;
  dialog.SetGraph(buffer.get(), true, &cursor, 0, 1600, 2, 1600, L"Hz", nullptr, nullptr, nullptr, nullptr, 0, 0,
                  nullptr, nullptr, true, true, false);
  scene.Open(dialog);
  for (auto _ : state) {
    dialog.RefreshList(false);
    dialog.UpdateWindow();
  }
  state.counters["rows"] = static_cast<double>(dialog.GetCellCount());
}
BENCHMARK(BM_GraphPropertiesRebuildSpectrum)->Unit(benchmark::kMicrosecond);

}  // namespace
