#pragma once
// The calibration page's result window: eight labelled values (count, distortion,
// frequency and amplitude with their deviations), a line with the last values, and the
// time signal, spectrum and orders of the latest results in three graphs. It holds no
// results of its own: the page hands it a copy whenever it has a newer one, and the window
// copies what it shows into three data buffers of its own. A record without a spectrum
// (the engine's) is shown with the spectrum of its time signal.
//
// The configuration's view chooses the quantity shown large: the amplitude (0) or the
// frequency (1). User-interface thread only.

#include <array>
#include <memory>

#include "buffers/DataBufferHolder.h"
#include "calibration/KpBlockSpectrum.h"
#include "graphs/tiles/CGraphDisplay.h"
#include "graphs/tiles/CGraphDisplayTriple.h"
#include "platform/ui/Wnd.h"

class CGraph;
struct MeasHeader;
struct KpConfig;
struct KpResults;

class KpWnd : public CWnd {
 public:
  static constexpr int kRows = 8;
  static constexpr int kShownValues = 10;
  static constexpr int kMaxOrders = 11;
  enum Row { kCountRow, kThdRow, kFreqRow, kFreqDvtRow, kFreqPctRow, kAmplRow, kAmplDvtRow, kAmplPctRow };
  enum GraphIndex { kTimeGraph, kSpectrumGraph, kOrderGraph, kGraphs };

  // The configuration must outlive the window.
  explicit KpWnd(const KpConfig* config);
  ~KpWnd() override;

  void ShowResults(const KpResults& results);

  // ---- State for the tests ----
  CGraphDisplayTriple& GetRow(int row) { return rows_[static_cast<std::size_t>(row)]; }
  CGraphDisplay& GetTextLine() { return textLine_; }
  CGraph* GetGraph(int index) const { return graphs_[static_cast<std::size_t>(index)].get(); }
  m7100::DataBuffer* GetBuffer(int index) { return buffers_[static_cast<std::size_t>(index)].Get(); }
  // The row shown large (kAmplRow or kFreqRow).
  int GetPrimaryRow() const;

 protected:
  int OnCreate(LPCREATESTRUCT create) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void Layout(int width, int height);
  void ClearValues();
  void FillTime(const KpResults& results, const MeasHeader& header);
  void FillSpectrum(const KpResults& results, const MeasHeader& header);
  void FillOrders(const KpResults& results, const MeasHeader& header);
  // The band of the spectrum buffer for lines computed from a block of that many samples.
  void SetSpectrumBand(m7100::DataBuffer& buffer, std::size_t samples);

  const KpConfig* config_;
  std::array<DataBufferHolder, kGraphs> buffers_;
  std::array<CGraphDisplayTriple, kRows> rows_;
  CGraphDisplay textLine_;
  std::array<std::unique_ptr<CGraph>, kGraphs> graphs_;
  KpBlockSpectrum blockSpectrum_;
  std::vector<double> blockLines_;
};
