#pragma once
// The result of a KOVAN measurement: a header row of motor, bearing and ISO 10816 tiles
// and, below it, a pie of the four fault shares (unbalance, looseness, other,
// misalignment) between the four fault pictures, each with its level bars and a legend
// square in its sector's colour.

#include <array>
#include <vector>

#include "controls/tiles/DisplayIconBars.h"
#include "controls/tiles/DisplayIconIso.h"
#include "controls/tiles/PieChart.h"
#include "graphs/base/CGraph.h"
#include "graphs/tiles/KovanResult.h"

class KovanPictures;

class CGraphKovan : public CGraph {
 public:
  // Sector and legend order: unbalance, looseness, other, misalignment.
  static constexpr COLORREF kSectorColours[4] = {RGB(241, 143, 78), RGB(97, 86, 157), RGB(149, 149, 149),
                                                 RGB(234, 105, 160)};

  // The program's pictures unless others are given.
  explicit CGraphKovan(KovanPictures* pictures = nullptr);
  ~CGraphKovan() override;

  bool CanShowProperties() override { return false; }
  void LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) override;
  void Recompute() override;
  void BuildHeaderTexts() override;
  void DrawData() override;
  bool IsDataValid() override;
  bool HasValues() override;

  const KovanResult& GetResult() const { return result_; }
  const PieChart& GetPie() const { return pie_; }
  // Unbalance, looseness, other, misalignment.
  const std::array<CRect, 4>& GetLegendRects() const { return legends_; }
  DisplayIconBars& GetMotorTile() { return motor_; }
  DisplayIconBars& GetBearingTile() { return bearing_; }
  DisplayIconBars& GetUnbalanceTile() { return unbalance_; }
  DisplayIconBars& GetLoosenessTile() { return looseness_; }
  DisplayIconBars& GetMisalignmentTile() { return misalignment_; }
  DisplayIconBars& GetOtherTile() { return other_; }
  DisplayIconIso& GetIsoTile() { return iso_; }
  DisplayIconIso& GetSecondIsoTile() { return iso2_; }
  // What the last drawing's ISO tile drew (DisplayIconIso bits), and which tile drew it.
  int GetIsoDrawn() const { return isoDrawn_; }
  bool IsSecondIsoTileDrawn() const { return secondIsoDrawn_; }

 private:
  void LayoutFaultTiles(int a, int b, int d, int u, int o);

  KovanResult result_;
  DisplayIconBars motor_;
  DisplayIconBars bearing_;
  DisplayIconBars unbalance_;
  DisplayIconBars looseness_;
  DisplayIconBars misalignment_;
  DisplayIconBars other_;
  DisplayIconIso iso_;
  DisplayIconIso iso2_;
  PieChart pie_;
  std::array<CBrush, 4> brushes_;
  std::array<CRect, 4> legends_;
  KovanPictures* pictures_;
  std::vector<double> shares_;
  int isoDrawn_ = 0;
  bool secondIsoDrawn_ = false;
};
