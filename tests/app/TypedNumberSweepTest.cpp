// Every number a user types goes through one reader with the entry's limits. The sweep feeds
// each entry's limits the same texts (no number, a number with something after it, a range,
// a sign, 0, a huge number, "nan", each limit and one step beyond it) and checks that each is
// taken exactly as typed or refused with the box's text that names the broken limit.
//
// The table of entries is checked against the sources: every named limits of an entry in
// src/ must be a row here, and every place in the page-side code that still reads a typed
// number by itself must be a row of the second table with the reason it needs no limits of
// its own there. A new entry, or a new reader call, fails until it is added.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "controls/entry/CheckedEntry.h"
#include "controls/entry/TypedNumbers.h"
#include "datamodel/measdef/LimitValue.h"
#include "datamodel/units/Unit.h"
#include "dialogs/BalancingDialogs.h"
#include "dialogs/CGlobalSettingsDialog.h"
#include "dialogs/CGraphDialog.h"
#include "dialogs/CMeasSettingsDialog.h"
#include "dialogs/ParamChoices.h"
#include "dialogs/RunupGlobalsDlg.h"
#include "dialogs/SmallSettingsDialogs.h"
#include "dialogs/SpeedCheckParamDlg.h"
#include "dialogs/SensorDcTachoDialogs.h"
#include "modules/advbalancer/AdvBalancerDlg.h"
#include "modules/analyser/ManualValueEntry.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "modules/balancer/ScreenModulBalancer.h"
#include "modules/bumptest/BumpTestDialog.h"
#include "modules/calibration/CalibDialog.h"
#include "modules/servicetests/TestScreenStrobo.h"
#include "modules/stethoscope/StethoscopeDialog.h"
#include "modules/ultrasound/UltrasoundDlg.h"
#include "modules/zep/ZepDialog.h"
#include "platform/base/TextCodec.h"
#include "records/WavExportDlg.h"
#include "settings/texts/TextsMessages.h"
#include "shell/Screen.h"
#include "shell/SpeedDetectionSetup.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
  const char* file;  // where the limits are declared, from the source folder
  const char* name;  // qualified as the code names them
  NumberLimits limits;
};

#define PM_ENTRY(file, limits) Entry{file, #limits, limits}

// Every entry's limits. Entries whose limits move with the state (the other end of a scale,
// the plane count, the model's directions, a count of weight positions, the shown unit) are
// built from these by the code named beside them; their module tests feed the moved limits.
const Entry kEntries[] = {
    PM_ENTRY("src/modules/advbalancer/AdvBalancerDlg.h", AdvBalancerDlg::kResolutionLimits),
    PM_ENTRY("src/modules/advbalancer/AdvBalancerDlg.h", AdvBalancerDlg::kAveragingLimits),
    PM_ENTRY("src/modules/advbalancer/AdvBalancerDlg.h", AdvBalancerDlg::kPlanesLimits),
    PM_ENTRY("src/modules/advbalancer/AdvBalancerDlg.h", AdvBalancerDlg::kPointsLimits),  // lowest: the planes
    PM_ENTRY("src/modules/zep/ZepDialog.h", zep::ZepDialog::kReferenceLimits),
    PM_ENTRY("src/modules/zep/ZepDialog.h", zep::ZepDialog::kAnimationFrequencyLimits),  // in the shown unit
    PM_ENTRY("src/modules/zep/ZepDialog.h", zep::ZepDialog::kVibrationScaleLimits),
    PM_ENTRY("src/modules/ultrasound/UltrasoundDlg.h", UltrasoundDlg::kScaleLimits),  // and below/above the other end
    PM_ENTRY("src/modules/calibration/CalibDialog.h", CalibDialog::kSensitivityLimits),
    PM_ENTRY("src/modules/calibration/CalibDialog.h", CalibDialog::kMeasCountLimits),
    PM_ENTRY("src/modules/calibration/CalibDialog.h", CalibDialog::kMeasLengthLimits),
    PM_ENTRY("src/modules/calibration/CalibDialog.h", CalibDialog::kSettlingLengthLimits),
    PM_ENTRY("src/modules/calibration/CalibDialog.h", CalibDialog::kFilterLimits),
    PM_ENTRY("src/modules/analyser/ScreenModulAnalyser.h", ScreenModulAnalyser::kWavFullScaleLimits),
    PM_ENTRY("src/modules/balancer/ScreenModulBalancer.h", kSplitAngleLimits),
    PM_ENTRY("src/modules/bumptest/BumpTestDialog.h", BumpTestDialog::kHitsLimits),
    PM_ENTRY("src/modules/stethoscope/StethoscopeDialog.h", StethoscopeDialog::kPlaybackSpeedLimits),
    PM_ENTRY("src/records/WavExportDlg.h", WavExportDlg::kRangeLimits),
    PM_ENTRY("src/records/WavExportDlg.h", WavExportDlg::kFactorLimits),
    PM_ENTRY("src/shell/SpeedDetectionSetup.h", kTypedSpeedLimitsHz),  // in the shown speed unit
    PM_ENTRY("src/shell/Screen.h", kSoundCardIdLimits),
    PM_ENTRY("src/shell/Screen.h", kHwCfgNumberLimits),
    PM_ENTRY("src/dialogs/CGlobalSettingsDialog.h", CGlobalSettingsDialog::kPowerLineLimits),
    PM_ENTRY("src/dialogs/ParamChoices.h", kSensorPositionLimits),
    PM_ENTRY("src/dialogs/ParamChoices.h", kSensorSensitivityLimits),
    PM_ENTRY("src/dialogs/ParamChoices.h", kContactAngleLimits),
    PM_ENTRY("src/dialogs/ParamChoices.h", kBallCountLimits),
    PM_ENTRY("src/dialogs/ParamChoices.h", kBearingDiameterLimits),  // in the shown length unit
    PM_ENTRY("src/dialogs/CGraphDialog.h", CGraphDialog::kKovanMultiplierLimits),
    PM_ENTRY("src/dialogs/CGraphDialog.h", CGraphDialog::kAveragesLimits),
    PM_ENTRY("src/dialogs/CGraphDialog.h", CGraphDialog::kLeqSecondsLimits),
    PM_ENTRY("src/dialogs/CGraphDialog.h", CGraphDialog::kSamplesLimits),
    PM_ENTRY("src/dialogs/CGraphDialog.h", CGraphDialog::kCountLimits),
    PM_ENTRY("src/dialogs/CGraphDialog.h", CGraphDialog::kRotorBarsLimits),
    PM_ENTRY("src/dialogs/CGraphDialog.h", CGraphDialog::kFloatLimits),
    PM_ENTRY("src/dialogs/CMeasSettingsDialog.h", CMeasSettingsDialog::kThresholdLevelLimits),
    PM_ENTRY("src/dialogs/SensorDcTachoDialogs.h", CSensorTachoDlg::kLevelLimits),
    PM_ENTRY("src/dialogs/SensorDcTachoDialogs.h", CSensorTachoDlg::kPulsesLimits),
    PM_ENTRY("src/dialogs/SensorDcTachoDialogs.h", CSensorTachoDlg::kMinSpeedLimits),  // in the shown unit
    PM_ENTRY("src/dialogs/BalancingDialogs.h", BalBasicDialog::kComponentsLimits),
    PM_ENTRY("src/dialogs/BalancingDialogs.h", BalBasicDialog::kAveragingLimits),
    PM_ENTRY("src/dialogs/BalancingDialogs.h", BalRotorDialog::kMassLimits),  // in the shown units
    PM_ENTRY("src/dialogs/BalancingDialogs.h", BalRotorDialog::kRadiusLimits),
    PM_ENTRY("src/dialogs/BalancingDialogs.h", BalRotorDialog::kSpeedLimits),
    PM_ENTRY("src/dialogs/BalancingDialogs.h", BalRotorDialog::kGradeLimits),
    PM_ENTRY("src/dialogs/RunupGlobalsDlg.h", RunupGlobalsDlg::kMaxMemoryLimits),  // beyond: the row's clamp
    PM_ENTRY("src/dialogs/RunupGlobalsDlg.h", RunupGlobalsDlg::kLengthLimits),
    PM_ENTRY("src/dialogs/RunupGlobalsDlg.h", RunupGlobalsDlg::kTrendLengthLimits),
    PM_ENTRY("src/dialogs/SpeedCheckParamDlg.h", SpeedCheckParamDlg::kExpectedSpeedLimitsHz),  // in the shown unit
    PM_ENTRY("src/dialogs/SpeedCheckParamDlg.h", SpeedCheckParamDlg::kToleranceLimits),
    PM_ENTRY("src/dialogs/SmallSettingsDialogs.h", CDateTimeDialog::kFieldLimits),  // then the calendar's rule
    PM_ENTRY("src/dialogs/SensorDcTachoDialogs.h", CSensorDCDialog::kSensitivityLimits),  // and 0 refused
    PM_ENTRY("src/dialogs/SensorDcTachoDialogs.h", CSensorDCDialog::kOffsetLimits),
    PM_ENTRY("src/modules/servicetests/TestScreenStrobo.h", TestScreenStrobo::kRateLimitsHz),  // beyond: clamped
    PM_ENTRY("src/modules/analyser/ManualValueEntry.h", kManualValueLimits),
    PM_ENTRY("src/dialogs/CMeasSettingsDialog.h", CMeasSettingsDialog::kRunUpSpeedLimitsHz),  // in the shown unit
    PM_ENTRY("src/dialogs/CMeasSettingsDialog.h", CMeasSettingsDialog::kRunUpStepLimits),  // then the trigger's rule
    PM_ENTRY("src/dialogs/CMeasSettingsDialog.h", CMeasSettingsDialog::kHysteresisLimits),
};

// The rows typed through the checked entry (the balancer pages' run rows and cells) take the
// limits their bound lists set. The mass and frequency lists are given in grams and hertz
// here; the pages convert them into the job's units. A trial weight's position on a fixed
// set moves with the set's count (its page test feeds it).
struct BoundsEntry {
  const char* name;
  std::function<void(m7100::ConstraintList&)> make;
};
const BoundsEntry kBoundsEntries[] = {
    {"MakePositiveConstraints", MakePositiveConstraints},
    {"MakeAngleConstraints", MakeAngleConstraints},
    {"MakeFrequencyConstraints", [](m7100::ConstraintList& l) { MakeFrequencyConstraints(l, &m7100::kUnitHz); }},
    {"MakeMassConstraints", [](m7100::ConstraintList& l) { MakeMassConstraints(l, &m7100::kUnitGram); }},
    {"MakeSymmetricConstraints", MakeSymmetricConstraints},
    {"MakeBoundedNonNegativeConstraints", MakeBoundedNonNegativeConstraints},
};

#undef PM_ENTRY

// The places in the page-side code that read a typed number without the one reader's
// limits, with the count of reader calls in the file and why. The calculators read
// expressions and are not here.
struct OwnReader {
  const char* file;
  int calls;
  const char* reason;
};
const OwnReader kOwnReaders[] = {
    {"src/controls/dialogs/SignalValueDlg.cpp", 1,
     "ReadDoubleField, the signal value dialog's field reader (whole text, finite); no page reads it yet"},
    {"src/controls/entry/MyDisplay.cpp", 2, "the display's accessors for the calculators' fields"},
    {"src/controls/entry/smart/NumEntry.cpp", 2, "the calculators' smart entries"},
    {"src/controls/entry/smart/ValueEntry.cpp", 3, "the calculators' smart entries"},
    {"src/controls/keys/KeyCaption.cpp", 1, "a key caption's number from the skin file, not typed"},
    {"src/dialogs/CGraphDialogChanges.cpp", 3,
     "frequency and speed rows in the shown unit: the measurement limits table bounds them and its "
     "violation is told by the dialog"},
    {"src/dialogs/RecSettingsDlgHelper.cpp", 1,
     "recording rows: the recording rules check the whole set-up and list every violation in one "
     "'Record Error' box"},
    {"src/graphs/properties/GraphPropertiesDlg.cpp", 1,
     "axis and cursor rows: the limits move with the axis shown, a cursor snaps to its nearest line"},
    {"src/modules/balancer/BalancerMeasWnd.cpp", 1, "reads back the rows the checked entry took"},
};

std::string SourceDir() { return PM_SOURCE_DIR; }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each line without what follows "//".
std::string WithoutComments(const std::string& text) {
  std::string out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t comment = line.find("//");
    out += line.substr(0, comment) + "\n";
  }
  return out;
}

std::string Narrow(const CString& text) { return pm::WideToUtf8(text.str()); }

CString Typed(double value) {
  CString text;
  text.Format(L"%.17g", value);
  return text;
}

// One step beyond a limit: 1 for a whole entry, a thousandth of the limit (at least of 1)
// for a real one.
double Step(const NumberLimits& limits, double limit) {
  return limits.whole ? 1.0 : std::max(std::fabs(limit), 1.0) * 1e-3;
}

TEST(TypedNumberSweep, EveryNamedLimitsOfAnEntryIsARowOfTheSweep) {
  const std::regex declaration(R"(NumberLimits\s+(k\w+)\s*\{)");
  std::vector<std::string> missing;
  int found = 0;
  for (const auto& item : fs::recursive_directory_iterator(SourceDir() + "/src")) {
    const std::string ext = item.path().extension().string();
    if (!item.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string file = fs::relative(item.path(), SourceDir()).generic_string();
    const std::string text = WithoutComments(ReadFile(item.path()));
    for (std::sregex_iterator m(text.begin(), text.end(), declaration), end; m != end; ++m) {
      ++found;
      const std::string name = (*m)[1];
      bool listed = false;
      for (const Entry& e : kEntries) {
        const std::string qualified = e.name;
        const std::string tail = "::" + name;
        const bool same = qualified == name || (qualified.size() > tail.size() &&
                                                qualified.compare(qualified.size() - tail.size(), tail.size(), tail) == 0);
        listed = listed || (same && file == e.file);
      }
      if (!listed) missing.push_back(file + ": " + name);
    }
  }
  EXPECT_EQ(found, static_cast<int>(std::size(kEntries))) << "a row of the sweep names limits no source declares";
  EXPECT_TRUE(missing.empty()) << "limits of a typed entry that the sweep does not feed:\n"
                               << ::testing::PrintToString(missing);
}

TEST(TypedNumberSweep, EveryOtherReaderOfATypedNumberIsListedWithItsReason) {
  const std::regex reader(
      R"(\b(TryParseInt|TryParseDouble|TryParseFloatText|TryParseScaledFloatText|TryParseScaledDoubleText|)"
      R"(TryParseShortText|ParseWideNumber|wcstod|wcstof|wcstol|wcstoll|wcstoul|wcstoull|swscanf|_wtoi|_wtof|)"
      R"(stod|stoi|stof|stol|TextToInt|TextToDouble|ParseSpeed|ParseSpeedInRange|ReadTypedNumber)\s*\(|)"
      R"(\.GetDouble\(\))");
  std::map<std::string, int> counts;
  for (const char* top : {"modules", "dialogs", "records", "graphs", "shell", "controls", "zepview"}) {
    for (const auto& item : fs::recursive_directory_iterator(SourceDir() + "/src/" + top)) {
      if (!item.is_regular_file() || item.path().extension() != ".cpp") continue;
      const std::string file = fs::relative(item.path(), SourceDir()).generic_string();
      if (file.rfind("src/modules/calculator/", 0) == 0 || file == "src/controls/entry/TypedNumbers.cpp") continue;
      const std::string text = WithoutComments(ReadFile(item.path()));
      const int calls = static_cast<int>(
          std::distance(std::sregex_iterator(text.begin(), text.end(), reader), std::sregex_iterator()));
      if (calls > 0) counts[file] = calls;
    }
  }
  std::map<std::string, int> listed;
  for (const OwnReader& r : kOwnReaders) listed[r.file] = r.calls;
  EXPECT_EQ(counts, listed) << "a typed number read outside the one reader with limits (TakeTypedNumber): "
                               "give the entry its limits, or list the place with its reason";
}

// Feeds one entry's limits every text of the sweep; answers the count of texts fed. An open
// end (a bound list without a maximum) has no limit to print or to step beyond.
int FeedEntry(const NumberLimits& l) {
  int fed = 0;
  EXPECT_LT(l.lowest, l.highest);
  // The box prints each limit as a number the user can type back, and short enough for the
  // box and the row (no "1000000015047466219876688855040").
  for (double limit : {l.lowest, l.highest}) {
    if (std::isinf(limit)) continue;
    const CString text = FormatNumberLimit(limit);
    EXPECT_LE(text.GetLength(), 12) << Narrow(text);
    double back = 0.0;
    EXPECT_TRUE(TryParseDouble(back, text)) << Narrow(text);
    EXPECT_NEAR(back, limit, std::fabs(limit) * 1e-9) << Narrow(text);
  }
  const std::string invalid = "Entry: invalid value";
  const std::string below = (l.aboveLowest ? "Entry: must be greater than " : "Entry: must be greater or equal to ") +
                            Narrow(FormatNumberLimit(l.lowest));
  const std::string above = (l.belowHighest ? "Entry: must be less than " : "Entry: must be less or equal to ") +
                            Narrow(FormatNumberLimit(l.highest));
  // A number's expected answer from the limits alone.
  auto judged = [&](double v) {
    if (v < l.lowest || (l.aboveLowest && v == l.lowest)) return below;
    if (v > l.highest || (l.belowHighest && v == l.highest)) return above;
    if (l.whole && v != std::trunc(v)) return invalid;
    return std::string();
  };
  struct Fed {
    CString text;
    std::string told;  // empty: taken as the number the text writes
  };
  std::vector<Fed> texts = {
      {L"", invalid},        {L"abc", invalid},     {L"50x", invalid},     {L"1-5", invalid},
      {L"nan", invalid},     {L"-1", judged(-1.0)}, {L"0", judged(0.0)},   {L"1e30", judged(1e30)},
  };
  for (double limit : {l.lowest, l.highest}) {
    if (std::isinf(limit)) continue;
    const double beyond = limit == l.lowest ? limit - Step(l, limit) : limit + Step(l, limit);
    texts.push_back({Typed(limit), judged(limit)});
    texts.push_back({Typed(beyond), limit == l.lowest ? below : above});
  }
  for (const Fed& f : texts) {
    ++fed;
    double value = 12345.0;
    const TypedNumberVerdict verdict = JudgeTypedNumber(f.text, l, value);
    const std::string told = Narrow(TypedNumberRefusal(verdict, L"Entry", l));
    EXPECT_EQ(told, f.told) << Narrow(f.text);
    if (f.told.empty()) {
      EXPECT_EQ(value, std::wcstod(f.text.GetString(), nullptr)) << Narrow(f.text);
    } else {
      EXPECT_EQ(value, 12345.0) << Narrow(f.text);
    }
  }
  return fed;
}

TEST(TypedNumberSweep, EachEntryTakesItsNumbersExactlyAndRefusesTheRestNamingTheLimit) {
  g_TextsMessages.BindTexts();  // the catalogue's words of the refusals, as the program binds them
  int fed = 0;
  for (const Entry& e : kEntries) {
    SCOPED_TRACE(e.name);
    fed += FeedEntry(e.limits);
  }
  for (const BoundsEntry& b : kBoundsEntries) {
    SCOPED_TRACE(b.name);
    m7100::ConstraintList bounds;
    b.make(bounds);
    ASSERT_FALSE(bounds.empty());
    fed += FeedEntry(LimitsOfConstraints(bounds));
  }
  RecordProperty("entries", static_cast<int>(std::size(kEntries) + std::size(kBoundsEntries)));
  RecordProperty("texts", fed);
}

// Every builder of a bound list that the checked entry is given is a row of the sweep.
TEST(TypedNumberSweep, EveryBoundListBuilderIsARowOfTheSweep) {
  const std::string header = ReadFile(SourceDir() + "/src/datamodel/measdef/LimitValue.h");
  const std::regex builder(R"(void\s+(Make\w+Constraints)\s*\()");
  std::set<std::string> declared;
  for (std::sregex_iterator m(header.begin(), header.end(), builder), end; m != end; ++m) declared.insert((*m)[1]);
  std::set<std::string> rows;
  for (const BoundsEntry& b : kBoundsEntries) rows.insert(b.name);
  EXPECT_EQ(rows, declared);
}

}  // namespace
