#pragma once
// The three-phase phasor diagram of the motor-current graph: three arrows from the centre at
// the phase angles, each labelled I1 to I3, and between them the angle they enclose with an
// arrow arc. The labels keep their places while they move by 5 pixels or less, so that they
// do not tremble with the measured angles.

#include <array>

#include "controls/tiles/Display.h"
#include "platform/base/CString.h"

class DisplayPhasorDiagram : public Display {
 public:
  static constexpr int kPhaseCount = 3;

  DisplayPhasorDiagram();
  ~DisplayPhasorDiagram() override = default;

  void SetPhaseColour(int index, COLORREF colour);
  COLORREF GetPhaseColour(int index) const { return colours_[static_cast<std::size_t>(index)]; }
  void SetValueFont(CFont* font) { valueFont_ = font; }
  void SetLabelFont(CFont* font) { labelFont_ = font; }
  CFont* GetValueFont() const { return valueFont_; }
  CFont* GetLabelFont() const { return labelFont_; }

  // Where the labels were drawn last (the remembered, snapped points).
  POINT& LabelPosition(int index) { return labels_[static_cast<std::size_t>(index)]; }
  POINT& ValuePosition(int index) { return values_[static_cast<std::size_t>(index)]; }

 private:
  CFont* valueFont_ = nullptr;
  CFont* labelFont_ = nullptr;
  std::array<COLORREF, kPhaseCount> colours_{};
  std::array<POINT, kPhaseCount> labels_{};
  std::array<POINT, kPhaseCount> values_{};
};

// The diagram for the angles between the phases in degrees; against rotation marks the
// angle texts "AR", else "WR".
void PaintPhasorDiagram(DisplayPhasorDiagram& tile, CDC* dc, double angle12, double angle23, double angle31,
                        bool againstRotation);
