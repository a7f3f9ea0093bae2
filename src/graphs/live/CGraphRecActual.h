#pragma once
// The live preview of the inputs being recorded, beside the recorder page's graphs: a speed
// box, a row of DC values and one waveform pane per AC input, each with its range, unit and
// alarm notices. The page redraws it on its refresh timer; it reads the recording buffer
// under the buffer's lock.

#include <memory>
#include <vector>

#include "controls/CWndDoubleBuffer.h"
#include "graphs/base/TextLabelList.h"
#include "graphs/plot/SignalWindowStatic.h"
#include "platform/base/CString.h"

class SignalWindowProporcional;
class ThemeColourSet;
namespace m7100 {
class DataBufferRecord;
}

class CGraphRecActual : public CWndDoubleBuffer {
 public:
  // Panes for the instrument's AC and DC input counts; created as a child of the parent.
  CGraphRecActual(m7100::DataBufferRecord* buffer, CWnd* parent, const RECT& rect, UINT id);
  ~CGraphRecActual() override;
  CGraphRecActual(const CGraphRecActual&) = delete;
  CGraphRecActual& operator=(const CGraphRecActual&) = delete;

  void OnResize(int width, int height) override;
  void Draw(CDC* dc) override;

  // ---- State for readers
  int GetAcPaneCount() const { return static_cast<int>(acPanes_.size()); }
  int GetDcColumnCount() const { return static_cast<int>(dcLabels_.size()); }
  const SignalWindowStatic& GetStatusPane() const { return statusPane_; }
  const SignalWindowStatic& GetDcPane() const { return dcPane_; }
  SignalWindowProporcional& GetAcPane(int k) { return *acPanes_[static_cast<std::size_t>(k)]; }
  const TextLabelList& GetSpeedLabels() const { return speedLabels_; }
  const TextLabelList& GetDcLabels(int k) const { return dcLabels_[static_cast<std::size_t>(k)]; }
  // What the last drawing wrote: the title of AC pane k, the notice above it (empty when
  // none), the text centred in it ("off", "No Data" or empty), and the DC overload notice.
  const CString& GetAcTitle(int k) const { return acTitles_[static_cast<std::size_t>(k)]; }
  const CString& GetAcNotice(int k) const { return acNotices_[static_cast<std::size_t>(k)]; }
  const CString& GetAcCentreText(int k) const { return acCentres_[static_cast<std::size_t>(k)]; }
  const CString& GetDcNotice() const { return dcNotice_; }
  const CString& GetSpeedCentreText() const { return speedCentre_; }
  bool ShowsHighSpeed() const { return highSpeedShown_; }

  // The colour set of input k (AC or DC); the theme has four, later inputs repeat them.
  static ThemeColourSet& InputColours(int k);

 private:
  void DrawNoData(CDC* dc);
  void DrawSpeed(CDC* dc);
  void DrawDcValues(CDC* dc);
  void DrawAcPane(CDC* dc, int k);
  // A notice above the plot at the right, in the error colour and the small font.
  void DrawNotice(CDC* dc, SignalWindow& pane, const CString& text);

  SignalWindowStatic statusPane_;
  SignalWindowStatic dcPane_;
  TextLabelList speedLabels_;
  CString work_;
  CString dcNotice_;
  int acCount_ = 0;
  int dcCount_ = 0;
  std::vector<std::unique_ptr<SignalWindowProporcional>> acPanes_;
  std::vector<TextLabelList> dcLabels_;
  std::vector<CString> acTitles_;
  std::vector<CString> acNotices_;
  std::vector<CString> acCentres_;
  CString speedCentre_;
  bool highSpeedShown_ = false;
  m7100::DataBufferRecord* buffer_ = nullptr;
};
