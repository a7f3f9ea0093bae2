#pragma once
// A grid of needle meters, one per channel level, over a dark panel: the stethoscope
// (one meter per input channel, with the headphone delay warning) and the bump test (one
// meter). Not a measurement graph: the page feeds it copies of its engine's readings.

#include <memory>
#include <string>
#include <vector>

#include "controls/BitmapBuffer.h"
#include "controls/CWndDoubleBuffer.h"
#include "controls/widgets/ValueBar.h"
#include "platform/base/CString.h"

class CGraphValues : public CWndDoubleBuffer {
 public:
  CGraphValues();
  ~CGraphValues() override;

  // New meters in their reset state, meter i captioned for channel i; no layout.
  void SetBarCount(unsigned count);
  // Ignored for an index at or beyond the count.
  void SetBarNumber(unsigned index, int number);
  // Meters below both counts take the readings; the others keep theirs. Null does nothing.
  void SetValues(const ValueWithText* values, unsigned count);
  void ClearValues();

  void OnResize(int width, int height) override;
  void Draw(CDC* dc) override;

  unsigned GetBarCount() const { return static_cast<unsigned>(bars_.size()); }
  const ValueBar& GetBar(unsigned index) const { return bars_[index]; }
  // Where the layout put each meter's face (top left), in meter order.
  const std::vector<POINT>& GetPositions() const { return positions_; }
  // Whether the last drawing showed the delay warning.
  bool WarningShown() const { return warningShown_; }

  bool showDelayWarning = false;
  CString caption;
  // The folder of the program's pictures the face is read from ("stethoscope/stethoscope.bmp"
  // below it); empty: the layout's pictures folder.
  std::wstring pictureFolder;

 private:
  // The face picture, read once; a missing or damaged one is logged once and taken as 0 x 0.
  void LoadFace();

  std::vector<ValueBar> bars_;
  std::vector<POINT> positions_;
  BitmapBuffer face_;
  bool faceTried_ = false;
  bool faceLoaded_ = false;
  bool warningShown_ = false;
};
