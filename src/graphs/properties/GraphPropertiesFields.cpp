// The settings a row edits, read and written through the named accessors of the evaluation
// settings, their value texts and their choices.

#include <cstring>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/units/Unit.h"
#include "graphs/properties/GraphPropertiesDlg.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SpecSettings.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "texts/EnumTexts.h"
#include "texts/NumberTexts.h"
#include "texts/SensorTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {
// Moves a row's value between the settings copy and the dialog as one 64-bit integer, whatever
// type the setting has. Get widens the setting to that form, Set narrows it back, and TextOf turns
// it into the shown text. ChoicesOf lists the values a row offers and asks TextOf for the texts it
// has not set itself. The methods are tied together only by the row id, so a new setting row needs
// its case in each of these switches.
const TextsGraphPropertiesDlg& GP = g_TextsGraphPropertiesDlg;

// The formatters want a pointer to int, so the value goes through a local. Narrowing by way of
// int32 brings back negative settings: 0xFFFFFFFF becomes -1.
CString IntText(CString (*format)(const int*), std::uint64_t value) {
  const int v = static_cast<int>(static_cast<std::int32_t>(value));
  return format(&v);
}

CString OnOffText(std::uint64_t value) {
  const bool on = value != 0;
  return FormatOnOff(&on);
}

// Copies the bit pattern, not the number, so that a double fits the 64-bit value the rows work
// with. A plain cast would turn 62.5 into 62.
std::uint64_t DoubleBits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Inverse of DoubleBits; it must only be given bits that came from a double, since the integer 80
// read this way is a number close to zero.
double BitsDouble(std::uint64_t bits) {
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A text of a fixed table, "???" outside it.
CString TableText(std::initializer_list<const CString*> texts, std::uint64_t value) {
  // The comparison is unsigned, so a negative code that was widened to 64 bits also ends here and
  // not before the start of the table.
  if (value >= texts.size()) return CString(L"???");
  return **(texts.begin() + value);
}

CString FrfViewText(std::uint64_t v) { return IntText(FormatFrfView, v); }

CString FftOutputText(std::uint64_t v) {
  return TableText({&GP.AmplitudeSpectrum, &GP.PowerSpectrum, &GP.AmplitudeSpectralDensity, &GP.PowerSpectralDensity,
                    &GP.EnergySpectralDensity},
                   v);
}

CString DetectionText(std::uint64_t v) {
  std::int32_t code = static_cast<std::int32_t>(v);
  if (code == 0) code = GetSpecSettings().detect;
  switch (code) {
    case 1: return g_TextsMeasDlg.Detect0P;
    case 2: return g_TextsMeasDlg.DetectPP;
    case 3: return g_TextsMeasDlg.DetectRMS;
    default: return CString(L"???");
  }
}
}  // namespace

// Ids without a case give 0. The cursor, spacing, graph unit and order mark rows are among them:
// they keep their values in members or in shadow entries of their own and do not go through here.
std::uint64_t GraphPropertiesDlg::Get(UINT id) const {
  const MeasEvalSettings& s = settings_;
  // The five ids are consecutive and the array follows their order, so 178 reads marks[3], the
  // BPFO marks. The cases in Set and the label array in LabelOf must keep the same order.
  if (id >= kSpeedPeriod && id <= kSpeedPeriod + 4) {
    const std::uint8_t marks[] = {s.GetSpeedMarks(), s.GetFtfMarks(), s.GetBsf2Marks(), s.GetBpfoMarks(), s.GetBpfiMarks()};
    return marks[id - kSpeedPeriod];
  }
  switch (id) {
    case kFrfView: return s.GetFrfView();
    case kOrbitView: return s.GetOrbitView();
    case kApsView: return s.GetApsView();
    case kOrbitKind: return s.GetOrbitKind();
    case kPhaseShiftView: return s.GetPhaseShiftView();
    case kRecordSpectrumView: return s.GetRecordSpectrumView();
    case kLiveSpectrumView: return s.GetLiveSpectrumView();
    case kTimeView: return s.GetTimeView();
    // Both scale rows edit one setting; they differ only in how the rows read and show a typed
    // value.
    case kScale:
    case kSpectrumScale: return s.GetScaleMode();
    case kXMin: return s.GetXMinMode();
    case kXMax: return s.GetXMaxMode();
    case kAxisX: return s.GetAxisKindX();
    case kAxisY: return s.GetAxisKindY();
    case kAxisZ: return s.GetDepthAxis();
    case kOrderZ: return s.GetDepthOrder();
    case kDbRange: return DoubleBits(s.GetDbRange());
    case kOrdersTable: return s.GetOrdersTable();
    case kPrimaryCursor: return s.GetPrimaryCursor();
    case kCursorMode: return s.GetSpectrumCursorMode();
    case kCursorKind: return s.GetTimeCursorKind();
    case kBearingFaults: return s.GetBearingFaults();
    // Reads the raw field, so 0 for "no own choice" stays visible to DetectionText and is not
    // replaced by the default here.
    case kDetection: return s.amplitudeMode;
    case kPeaksList: return s.GetPeaksList();
    case kSynchTable: return s.GetSynchTable();
    case kStatistics: return s.GetStatistics();
    case kDisplay: return s.GetDisplayKind();
    case kGraphLines: return s.GetGraphLines();
    case kGraphLines3: return s.GetThreeWayGraphLines();
    case kFftOutput: return s.GetFftOutput();
    case kFrfFormat: return s.GetFrfFormat();
    case kTimeAxisUnit: return s.GetTimeAxisUnit();
    default: return 0;
  }
}

// Writes only to the settings copy and ignores ids without a case. Most settings take the low 32
// bits and the on/off ones the low 8, so an on/off value has to be 0 or a small number: 256 would
// be stored as 0.
void GraphPropertiesDlg::Set(UINT id, std::uint64_t value) {
  MeasEvalSettings& s = settings_;
  const auto word = static_cast<std::uint32_t>(value);
  const auto flag = static_cast<std::uint8_t>(value);
  switch (id) {
    case kSpeedPeriod: s.SetSpeedMarks(flag); return;
    case kSpeedPeriod + 1: s.SetFtfMarks(flag); return;
    case kSpeedPeriod + 2: s.SetBsf2Marks(flag); return;
    case kSpeedPeriod + 3: s.SetBpfoMarks(flag); return;
    case kSpeedPeriod + 4: s.SetBpfiMarks(flag); return;
    case kFrfView: s.SetFrfView(word); return;
    case kOrbitView: s.SetOrbitView(word); return;
    case kApsView: s.SetApsView(word); return;
    case kOrbitKind: s.SetOrbitKind(word); return;
    case kPhaseShiftView: s.SetPhaseShiftView(word); return;
    case kRecordSpectrumView: s.SetRecordSpectrumView(word); return;
    case kLiveSpectrumView: s.SetLiveSpectrumView(word); return;
    case kTimeView: s.SetTimeView(word); return;
    case kScale:
    case kSpectrumScale: s.SetScaleMode(word); return;
    case kXMin: s.SetXMinMode(word); return;
    case kXMax: s.SetXMaxMode(word); return;
    case kAxisX: s.SetAxisKindX(word); return;
    case kAxisY: s.SetAxisKindY(word); return;
    case kAxisZ: s.SetDepthAxis(word); return;
    case kOrderZ: s.SetDepthOrder(word); return;
    // Needs all 64 bits, because they are the pattern of a double; the 32-bit word used by the
    // other cases would destroy it.
    case kDbRange: s.SetDbRange(BitsDouble(value)); return;
    case kOrdersTable: s.SetOrdersTable(flag); return;
    case kPrimaryCursor: s.SetPrimaryCursor(flag); return;
    case kCursorMode: s.SetSpectrumCursorMode(word); return;
    case kCursorKind: s.SetTimeCursorKind(word); return;
    case kBearingFaults: s.SetBearingFaults(flag); return;
    case kDetection: s.SetDetection(word); return;
    case kPeaksList: s.SetPeaksList(flag); return;
    case kSynchTable: s.SetSynchTable(flag); return;
    case kStatistics: s.SetStatistics(flag); return;
    case kDisplay: s.SetDisplayKind(word); return;
    case kGraphLines: s.SetGraphLines(word); return;
    case kGraphLines3: s.SetThreeWayGraphLines(word); return;
    case kFftOutput: s.SetFftOutput(word); return;
    case kFrfFormat: s.SetFrfFormat(word); return;
    case kTimeAxisUnit: s.SetTimeAxisUnit(word); return;
    default: return;
  }
}

CString GraphPropertiesDlg::ValueText(UINT id) const { return TextOf(id, Get(id)); }

// Takes the value as an argument so that the same code serves the current setting and each choice
// on offer. The scale rows have no case here: their texts come from ScaleValueText for the row and
// from FormatScaleMode for the choices.
CString GraphPropertiesDlg::TextOf(UINT id, std::uint64_t v) const {
  if (id >= kSpeedPeriod && id <= kSpeedPeriod + 4) return OnOffText(v);
  switch (id) {
    case kFrfView: return FrfViewText(v);
    // The axis names depend on the measurement type as well as on the value, so the plain IntText
    // route is not enough.
    case kOrbitView: {
      const int axes = static_cast<int>(v);
      return FormatOrbitAxes(OwnType(), &axes);
    }
    case kApsView: return IntText(FormatApsView, v);
    case kOrbitKind: return IntText(FormatOrbitKind, v);
    case kPhaseShiftView: return IntText(FormatPhaseShiftView, v);
    case kRecordSpectrumView: {
      const unsigned view = static_cast<unsigned>(v);
      return FormatSpecView(&view);
    }
    case kLiveSpectrumView: return IntText(FormatSpecView3, v);
    case kTimeView: return IntText(FormatLinearCircular, v);
    case kAxisX:
    case kAxisY: return IntText(FormatAxisScale, v);
    case kAxisZ: return TableText({&GP.AxeZTime, &GP.AxeZSpeed, &GP.AxeZRegular}, v);
    case kOrderZ: return TableText({&GP.OrderZFirstInFront, &GP.OrderZLastInFront}, v);
    case kDbRange: return FormatNumber(BitsDouble(v), GetInstrumentGlobals().precisionParams, true, true, true, false);
    case kOrdersTable:
    case kBearingFaults:
    case kPeaksList:
    case kSynchTable:
    case kStatistics: return OnOffText(v);
    case kCursorMode: {
      const unsigned mode = static_cast<unsigned>(v);
      return FormatCursorMode(&mode);
    }
    case kCursorKind: return IntText(FormatCursorKind, v);
    case kDetection: return DetectionText(v);
    case kDisplay: return IntText(FormatValueOrTrend, v);
    case kGraphLines: return IntText(FormatSpectrumDisplay, v);
    case kGraphLines3: return IntText(FormatSpectrumDisplay3, v);
    case kFftOutput: return FftOutputText(v);
    case kFrfFormat: {
      const int code = static_cast<int>(static_cast<std::int32_t>(v));
      // Reads frfUnits_, which FrfSequence has to fill before it adds the format row; otherwise
      // the texts would name the units of an earlier state.
      return FormatFrfFormat(&code, &frfUnits_);
    }
    case kTimeAxisUnit: return IntText(FormatTimeAxisUnit, v);
    // The names depend on the measurement type and the current view, so the text is looked up
    // among the choices. Those choices must bring their own texts: an empty one would make
    // ChoicesOf call TextOf again, and the two would call each other without end.
    case kPrimaryCursor: {
      for (const Choice& c : ChoicesOf(id)) {
        if (c.value == v) return c.text;
      }
      return CString(L"???");
    }
    default: return CString(L"???");
  }
}

// Rows that accept a typed number besides the listed choices. Every id from kTable up is a table
// position, so the test needs no upper limit for their number.
bool GraphPropertiesDlg::HasUserChoice(UINT id) const {
  return id == kScale || id == kSpectrumScale || id == kXMin || id == kXMax || id == kDbRange || id >= kTable;
}

// First collects the values in list order, then fills in the texts that were left empty. Ids
// without a case give an empty list.
std::vector<GraphPropertiesDlg::Choice> GraphPropertiesDlg::ChoicesOf(UINT id) const {
  std::vector<Choice> out;
  // Both ends are included: range(0, 7) adds eight choices, and right after it the index in the
  // list equals the value.
  auto range = [&](std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t v = from; v <= to; ++v) {
      Choice c{CString(), v, true};
      out.push_back(c);
    }
  };
  const MeasType own = OwnType();
  // The period marks are plain on/off rows, so they borrow that case. From here on id no longer
  // tells which mark was asked for.
  if (id >= kSpeedPeriod && id <= kSpeedPeriod + 4) id = kOrdersTable;
  switch (id) {
    case kFrfView:
      range(0, 7);
      // A stored record has no time signal and no single amplitudes.
      if (recordMode_) out[6].enabled = out[7].enabled = false;
      break;
    case kOrbitView: range(0, 2); break;
    case kApsView:
      range(0, 5);
      // With a single value, view 0 is dropped; the others keep their values, so the list then
      // starts at 1.
      if (Def().GetValueCount() == 1) out.erase(out.begin());
      break;
    case kOrbitKind:
    case kPhaseShiftView:
    case kTimeView:
    case kAxisX:
    case kDisplay:
    case kGraphLines:
    case kTimeAxisUnit:
    case kOrderZ: range(0, 1); break;
    case kRecordSpectrumView: range(0, 3); break;
    case kLiveSpectrumView:
      range(0, 2);
      // View 1 is the live time signal. It is taken out for two-sided and order spectra, except in
      // live mode while it is the current view, so that the current value stays in the list. After
      // the erase the values are 0 and 2, and index and value no longer agree.
      if ((IsTwoSided() || own == kMeasOrderSpectrum) && !(!recordMode_ && Get(id) == 1)) out.erase(out.begin() + 1);
      break;
    case kScale:
    case kSpectrumScale:
    case kXMin:
    case kXMax:
      // Mode 0 is offered only where maxAllowed_ permits it. Mode 2, the user value, is not
      // listed, as it comes from typing a number.
      if (maxAllowed_) out.push_back({CString(), 0, true});
      out.push_back({CString(), 1, true});
      break;
    case kAxisY:
    case kAxisZ:
    case kGraphLines3: range(0, 2); break;
    case kDbRange:
      // The choices carry the bits of the double, so a stored range matches one of them only if it
      // is exactly that number.
      for (double db : {120.0, 100.0, 80.0, 60.0, 40.0, 20.0}) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &db, sizeof bits);
        out.push_back({FormatNumber(db, 6, true, false, false, false), bits, true});
      }
      break;
    case kOrdersTable:
    case kBearingFaults:
    case kPeaksList:
    case kSynchTable:
    case kStatistics:
    case kOrderMark:
      out.push_back({g_TextsCommon.On, 1, true});
      out.push_back({g_TextsCommon.Off, 0, true});
      break;
    case kPrimaryCursor:
      if (own == kMeasFrf) {
        const bool realImag = settings_.GetFrfView() == 1;
        out.push_back({realImag ? GP.PrimaryCursorReal : GP.PrimaryCursorAmpl, 0, true});
        out.push_back({realImag ? GP.PrimaryCursorImag : GP.PrimaryCursorPhase, 1, true});
        out.push_back({GP.PrimaryCursorCoh, 2, true});
      } else if (own == kMeasOrbit) {
        const bool ab = settings_.GetOrbitView() == 1;
        out.push_back({ab ? GP.PrimaryCursorB : GP.PrimaryCursorY, 0, true});
        out.push_back({ab ? GP.PrimaryCursorA : GP.PrimaryCursorX, 1, true});
      }
      break;
    case kCursorMode:
      range(0, 3);
      // Removes mode 3, the delta cursor in CursorStep.
      if (IsTwoSided()) out.pop_back();
      break;
    case kCursorKind:
      range(0, 2);
      // Removes kind 2, the delta cursor of time signals; AddTypeRows turns a stored 2 into 1 for
      // this type.
      if (own == kMeasKlox) out.pop_back();
      break;
    case kDetection:
      // Lists RMS before 0-P and P-P, hence the order 3, 1, 2. Code 0 is not offered, so a choice
      // made here fixes the detection for this graph.
      for (std::uint64_t code : {3u, 1u, 2u}) out.push_back({CString(), code, true});
      break;
    // An order spectrum has only outputs 0 and 1; SpectrumSequence resets a larger stored value to
    // match.
    case kFftOutput: range(0, own == kMeasOrderSpectrum ? 1 : 4); break;
    case kFrfFormat: range(0, 6); break;
    default: break;
  }
  for (Choice& c : out) {
    if (c.text.IsEmpty()) {
      if (id == kScale || id == kSpectrumScale || id == kXMin || id == kXMax) {
        const int mode = static_cast<int>(c.value);
        c.text = FormatScaleMode(&mode);
      } else {
        c.text = TextOf(id, c.value);
      }
    }
  }
  return out;
}
