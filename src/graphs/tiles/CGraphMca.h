#pragma once
// The result of a motor current analysis: four condition tiles (rotor, stator,
// eccentricity, power quality) with level bars, a table of supply frequency, speeds, slip
// and distortion, the phasor diagram of the three phase currents, a value tile per phase
// and a box with the condition messages.

#include <array>

#include "controls/tiles/DisplayIconBars.h"
#include "controls/tiles/DisplayPhasorDiagram.h"
#include "controls/tiles/DisplayText.h"
#include "controls/tiles/McaPhaseTiles.h"
#include "graphs/base/CGraph.h"

namespace m7100 {
class DataBufferMca;
}

class CGraphMca : public CGraph {
 public:
  static constexpr int kPhases = 3;
  static constexpr int kTableLines = 6;

  CGraphMca();
  ~CGraphMca() override;

  bool CanShowProperties() override { return false; }
  void LayoutSignalWindows(int left, int right, int top, int bottom, int lineHeight) override;
  void Recompute() override;
  void BuildHeaderTexts() override;
  void BuildView() override;
  void DrawData() override;
  bool IsDataValid() override;
  bool HasValues() override;

  // Below this height the graph has no message box.
  int GetHeaderHeight() const;

  // The messages of the four condition bytes (rotor, stator, eccentricity, power quality),
  // one a line. When none, "MotorOk" only when all four were evaluated (none is 0) and the
  // record's status puts none of them in doubt; else no verdict (empty).
  static CString BuildMessage(const std::array<BYTE, 4>& conditions, std::uint32_t status);

  int GetPhaseCount() const { return phaseCount_; }
  bool ShowsMessages() const { return showMessages_; }
  // What the last drawing put into the table (values) and the message box.
  const std::array<CString, kTableLines>& GetTableValues() const { return tableValues_; }
  const CString& GetMessage() const { return message_; }
  // The table's label of a line and where its label, value and unit are drawn.
  static const wchar_t* GetTableLabel(int line);
  CRect GetTableLabelRect(int line) const;
  CRect GetTableValueRect(int line) const;
  CRect GetTableUnitRect(int line) const;
  CFont* GetTableFont() const { return tableFont_; }
  CFont* GetTableValueFont() const { return tableValueFont_; }
  bool IsPhasorDrawn() const { return phasorDrawn_; }
  DisplayIconBars& GetConditionTile(int i) { return conditions_[static_cast<std::size_t>(i)]; }
  McaPhaseTiles& GetPhaseTile(int i) { return phases_[static_cast<std::size_t>(i)]; }
  DisplayPhasorDiagram& GetPhasor() { return phasor_; }
  DisplayText& GetMessageBox() { return messageBox_; }

 private:
  m7100::DataBufferMca* Mca() const;
  bool HasResult() const;
  void LayoutTable(int left, int right, int top, int bottom);
  void DrawTable(const m7100::DataBufferMca& mca);

  // Rotor, stator, eccentricity, power quality.
  std::array<DisplayIconBars, 4> conditions_;
  DisplayPhasorDiagram phasor_;
  std::array<McaPhaseTiles, kPhases> phases_;
  DisplayText messageBox_;
  int tableLeft_ = 0;
  int tableTop_ = 0;
  int labelWidth_ = 0;
  int columnWidth_ = 0;
  int lineHeight_ = 0;
  int blankWidth_ = 0;
  int blankHeight_ = 0;
  CFont* tableFont_ = nullptr;
  CFont* tableValueFont_ = nullptr;
  bool showMessages_ = false;
  int phaseCount_ = kPhases;
  std::array<CString, kTableLines> tableValues_;
  CString message_;
  bool phasorDrawn_ = false;
};
