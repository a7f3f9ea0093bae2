#pragma once
// How one graph shows its measurement: views, scales and axis kinds, cursors, tables and
// marks, graph unit and a few evaluation choices, as rows that follow the measurement type,
// record or measurement mode and the values of other rows. Edits a copy of the buffer's
// evaluation settings and the graph's cursors; the graph takes them back after OK.

#include <cstdint>
#include <map>
#include <vector>

#include "controls/lists/ModalParamDlg.h"
#include "datamodel/sensors/IsoRecords.h"
#include "files/MeasurementSetup.h"
#include "graphs/axes/Axe.h"
#include "graphs/base/GraphPropertiesDialog.h"

class MeasDef;

class GraphPropertiesDlg : public ModalParamDlg, public GraphPropertiesDialog {
 public:
  enum Row : UINT {
    kCursor = 146,
    kSecondCursor = 147,
    kSpacing = 148,
    kFrfView = 149,
    kOrbitView = 150,
    kApsView = 151,
    kOrbitKind = 152,
    kPhaseShiftView = 153,
    kRecordSpectrumView = 155,
    kLiveSpectrumView = 156,
    kTimeView = 157,
    kScale = 158,
    kAxisX = 160,
    kAxisY = 161,
    kAxisZ = 162,
    kOrderZ = 163,
    kDbRange = 164,
    kOrdersTable = 165,
    kPrimaryCursor = 166,
    kCursorMode = 167,
    kCursorKind = 168,
    kBearingFaults = 169,
    kDetection = 170,
    kPeaksList = 171,
    kSynchTable = 172,
    kStatistics = 173,
    kSpeedPeriod = 175,  // to 179: speed, FTF, BSF2, BPFO, BPFI
    kDisplay = 180,
    kGraphLines = 181,
    kGraphLines3 = 182,
    kFftOutput = 183,
    kOrderMark = 184,
    kGraphUnit = 185,
    kXMin = 190,
    kXMax = 191,
    kFrfFormat = 192,
    kTimeAxisUnit = 193,
    kSpectrumScale = 727,
    kTable = 1000,  // + position index
  };
  // Keys of the per-order marks' taken values (not row ids).
  static constexpr UINT kOrderMarkShadow = 100000;

  GraphPropertiesDlg();
  ~GraphPropertiesDlg() override;

  void SetGraph(m7100::DataBuffer* buffer, bool statisticsPossible, const int* cursorIndex, int firstIndex,
                int lastIndex, int cursorWidth, int indexRangeLength, const wchar_t* indexUnitText,
                const Axe* signalAxis, const std::vector<double>* bandFrequencies,
                const std::vector<CString>* bandLabels, const int* secondCursorIndex, int secondFirstIndex,
                int secondLastIndex, const wchar_t* secondUnitText, const Axe* timeSignalAxis, bool recordMode,
                bool measuredCurve, bool runUp) override;
  using ModalParamDlg::DoModal;
  bool DoModal() override { return ModalParamDlg::DoModal(false); }
  int GetCursorIndex() const override { return cursor_; }
  int GetCursorWidth() const override { return spacing_ < 0 ? 0 : spacing_; }
  int GetSecondCursorIndex() const override { return secondCursor_; }
  const MeasEvalSettings& GetSettings() const override { return settings_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void CheckValue(const CString& text, UINT rowId) override;
  void OnChoice() override;
  bool UsesTextEditor(UINT) override { return true; }
  CString GetEditTitle() override;
  CString GetEditText() override;

 private:
  struct Choice {
    CString text;
    std::uint64_t value;
    bool enabled = true;
  };

  // ---- Rows (GraphPropertiesRows.cpp)
  void AddValueRow(UINT id, const CString& label, const CString& value, bool enabled = true,
                   const CString& extra = CString());
  void CursorStep(bool timeSignal);
  void ScaleStep(bool recordOnly, bool withDetection, bool withDbAxis, bool xRows);
  void TimeStep(bool withView);
  void PeriodStep(bool speed, bool bearing);
  void DisplayStep();
  // The Y axis type; in decibels it names the reference the value unit is measured against.
  void AxisYRow();
  void StatisticsStep();
  void SpectrumSequence();
  void FrfSequence();
  void ValueTypeRows(bool yAxis, bool displayAlways);
  void AddTypeRows();
  bool ChannelHasBearing() const;
  CString ScaleUnitText(bool density) const;
  CString ScaleValueText(UINT id, bool asUser = false) const;
  CString PositionText(const Axe* axis, double index) const;
  CString CursorText() const;
  CString LabelOf(UINT id) const;

  // ---- Fields through the named accessors (GraphPropertiesFields.cpp)
  std::uint64_t Get(UINT id) const;
  void Set(UINT id, std::uint64_t value);
  CString ValueText(UINT id) const;
  CString TextOf(UINT id, std::uint64_t value) const;
  std::vector<Choice> ChoicesOf(UINT id) const;
  bool HasUserChoice(UINT id) const;

  // ---- Typed values (GraphPropertiesDlg.cpp)
  int BandIndexOf(double value) const;
  bool IndexOfValue(double value, int& index) const;
  void TypeScale(UINT id, double value);
  bool ScaleInDb(UINT id) const;
  bool ScaleByDetection(UINT id) const;

  const MeasDef& Def() const;
  MeasType OwnType() const;
  MeasType EffectiveType() const;
  bool IsSpectrumAmplitudeView() const;
  bool IsTwoSided() const;

  m7100::DataBuffer* buffer_ = nullptr;
  MeasEvalSettings settings_;
  bool statisticsPossible_ = false;
  int cursor_ = 0;
  int first_ = 0;
  int last_ = 0;
  int spacing_ = 0;
  int rangeLength_ = 0;
  CString indexUnit_;
  const Axe* signalAxis_ = nullptr;
  const std::vector<double>* bands_ = nullptr;
  const std::vector<CString>* bandLabels_ = nullptr;
  int secondCursor_ = 0;
  int secondFirst_ = 0;
  int secondLast_ = 0;
  CString secondUnit_;
  const Axe* timeAxis_ = nullptr;
  bool recordMode_ = false;
  bool maxAllowed_ = true;
  bool continuous_ = false;
  // While the rows are built: whether the Scale rows read in the detection, and whether
  // the Y axis kind switches them to decibels.
  bool scaleDetection_ = false;
  bool scaleDb_ = false;
  // The same, per Scale row, as the rows were last built (typed values read by it).
  std::map<UINT, std::pair<bool, bool>> scaleReading_;
  Axe workingY_;
  // The value a row's choice is taken into, then stored through the row's accessor.
  std::map<UINT, std::uint64_t> shadow_;
  m7100::Unit graphUnit_;
  // The units a frequency response of a force and response pair can be shown in.
  FrfUnitSource frfUnits_;
};
