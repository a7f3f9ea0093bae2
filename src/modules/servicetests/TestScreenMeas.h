#pragma once
// A service test page that runs an ordinary measurement of four data buffers, one per input
// of the first board, and draws the four results as centred text lines on its plain graph.

#include <array>
#include <memory>
#include <vector>

#include "buffers/DataBufferHolder.h"
#include "graphs/meters/CGraphPlain.h"
#include "modules/servicetests/TestScreen.h"

class MeasEngine;
class MeasDef;

class TestScreenMeas : public TestScreen {
 public:
  static constexpr int kInputs = 4;

  explicit TestScreenMeas(ScreenModul* module);
  ~TestScreenMeas() override;

  virtual void GetMeasurementBuffers(std::vector<m7100::DataBuffer*>& out);
  virtual void UpdateResults() = 0;
  virtual bool UsesIcp() { return false; }
  virtual int GetTrigMode() { return 1; }

  void ConfigureInstrument() override;
  bool IsMeasuring() override { return engine_ != nullptr; }
  void StartMeasurement() override;
  void StopMeasurement() override;
  void OnTimerUpdate() override;

  m7100::DataBuffer* GetBuffer(int input) { return buffers_[static_cast<std::size_t>(input)].Get(); }
  MeasEngine* GetEngine() const { return engine_.get(); }
  CGraphPlain& GetPlain() { return plain_; }
  // The colours of the four lines last drawn.
  COLORREF GetLineColour(int line) const { return lineColours_[static_cast<std::size_t>(line)]; }

 protected:
  int OnCreate(LPCREATESTRUCT create) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

  void SetDefinition(int input, const MeasDef& def);
  // Four centred lines one line height apart, in the largest ladder font (at most 29) in
  // which the longest fits; the corner text right-aligned at the bottom in the normal font.
  void DrawLines(const std::array<CString, kInputs>& lines, const std::array<COLORREF, kInputs>& colours,
                 const CString& corner = CString());
  // The value of a buffer with 6 significant digits; the no-value text without data.
  static CString ValueText(m7100::DataBuffer* buffer);
  // The buffer holds a value for which all averages were done.
  static bool IsComplete(m7100::DataBuffer* buffer, int averages);
  // The value of an overall or DC buffer (NaN without data).
  static double ValueOf(m7100::DataBuffer* buffer);
  // Empties the four buffers and redraws.
  void ResetBuffers();

  std::array<DataBufferHolder, kInputs> buffers_;

 private:
  std::unique_ptr<MeasEngine> engine_;
  CGraphPlain plain_{false};
  std::array<COLORREF, kInputs> lineColours_{};
};
