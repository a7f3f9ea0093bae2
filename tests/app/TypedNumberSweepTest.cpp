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
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "controls/entry/TypedNumbers.h"
#include "dialogs/BalancingDialogs.h"
#include "dialogs/CGlobalSettingsDialog.h"
#include "dialogs/CGraphDialog.h"
#include "dialogs/CMeasSettingsDialog.h"
#include "dialogs/ParamChoices.h"
#include "dialogs/SensorDcTachoDialogs.h"
#include "modules/advbalancer/AdvBalancerDlg.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "modules/balancer/ScreenModulBalancer.h"
#include "modules/bumptest/BumpTestDialog.h"
#include "modules/calibration/CalibDialog.h"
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
    {"src/controls/dialogs/SignalValueDlg.cpp", 1, "a signal component typed for the test generator: any finite number"},
    {"src/controls/entry/CTextEditDlg.cpp", 1, "GetDouble, the entry's accessor; no page reads it any more"},
    {"src/controls/entry/CheckedEntry.cpp", 2,
     "the constraint-list entry of the balancer pages' rows: the same whole-text reader, each bound told"},
    {"src/controls/entry/MyDisplay.cpp", 2, "the display's accessors for the calculators' fields"},
    {"src/controls/entry/smart/NumEntry.cpp", 2, "the calculators' smart entries"},
    {"src/controls/entry/smart/ValueEntry.cpp", 3, "the calculators' smart entries"},
    {"src/controls/keys/KeyCaption.cpp", 1, "a key caption's number from the skin file, not typed"},
    {"src/dialogs/BalancingDialogs.cpp", 1, "a typed 0 operating speed is the choice 'same as balancing speed'"},
    {"src/dialogs/CGraphDialogChanges.cpp", 3,
     "frequency and speed rows in the shown unit: the measurement limits table bounds them and its "
     "violation is told by the dialog"},
    {"src/dialogs/CMeasSettingsDialog.cpp", 8,
     "trigger rows bounded by the measurement limits table (pretrigger, run-up speeds) and the run-up "
     "steps the trigger's rule raises to their least value, shown at once"},
    {"src/dialogs/ParamChoices.cpp", 2, "ReadTypedNumber itself: a whole number or 'invalid value'"},
    {"src/dialogs/RecSettingsDlgHelper.cpp", 1, "recording rows bounded by the recording limits, told by the dialog"},
    {"src/dialogs/RunupGlobalsDlg.cpp", 1, "run-up rows bounded by the run-up limits, told with them"},
    {"src/dialogs/SensorDcTachoDialogs.cpp", 1, "DC sensitivity and offset: any finite float, 0 refused"},
    {"src/dialogs/SmallSettingsDialogs.cpp", 1, "a date field: the calendar's rule brings it within its month"},
    {"src/dialogs/SpeedCheckParamDlg.cpp", 2, "speed check rows, each bound told in place"},
    {"src/graphs/properties/GraphPropertiesDlg.cpp", 1, "axis rows: each axis's range told in place"},
    {"src/modules/advbalancer/AdvBalancerWndLayout.cpp", 3, "the table cells' reader; the cells' bounds told by AcceptsTyped"},
    {"src/modules/analyser/ManualValueEntry.cpp", 1, "a value entered by hand: any finite number of its unit"},
    {"src/modules/balancer/BalancerMeasWnd.cpp", 1, "reads back the rows the constraint-list entry took"},
    {"src/modules/balancer/ScreenModulBalancerRuns.cpp", 6, "constraint-list entries of the run rows"},
    {"src/modules/servicetests/TestScreenStrobo.cpp", 1,
     "the service stroboscope: its rule keeps the rate within 1 to 111 Hz and shows it at once"},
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
      R"(stod|stoi|stof|stol|TextToInt|TextToDouble|ParseSpeed|ParseSpeedInRange|ReadTypedNumber|)"
      R"(EditNumberEntry|EditNumberListEntry)\s*\(|\.GetDouble\(\))");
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

TEST(TypedNumberSweep, EachEntryTakesItsNumbersExactlyAndRefusesTheRestNamingTheLimit) {
  g_TextsMessages.BindTexts();  // the catalogue's words of the refusals, as the program binds them
  int fed = 0;
  for (const Entry& e : kEntries) {
    SCOPED_TRACE(e.name);
    const NumberLimits& l = e.limits;
    ASSERT_LT(l.lowest, l.highest);
    // The box prints each limit as a number the user can type back, and short enough for
    // the box and the row (no "1000000015047466219876688855040").
    for (double limit : {l.lowest, l.highest}) {
      const CString text = FormatNumberLimit(limit);
      EXPECT_LE(text.GetLength(), 12) << Narrow(text);
      double back = 0.0;
      EXPECT_TRUE(TryParseDouble(back, text)) << Narrow(text);
      EXPECT_NEAR(back, limit, std::fabs(limit) * 1e-9) << Narrow(text);
    }
    const std::string invalid = "Entry: invalid value";
    const std::string below = (l.aboveLowest ? "Entry: must be greater than " : "Entry: must be greater or equal to ") +
                              Narrow(FormatNumberLimit(l.lowest));
    const std::string above = "Entry: must be less or equal to " + Narrow(FormatNumberLimit(l.highest));
    // A number's expected answer from the limits alone.
    auto judged = [&](double v) {
      if (v < l.lowest || (l.aboveLowest && v == l.lowest)) return below;
      if (v > l.highest) return above;
      if (l.whole && v != std::trunc(v)) return invalid;
      return std::string();
    };
    struct Fed {
      CString text;
      std::string told;  // empty: taken as the number the text writes
    };
    std::vector<Fed> texts = {
        {L"", invalid},          {L"abc", invalid},       {L"50x", invalid},         {L"1-5", invalid},
        {L"nan", invalid},       {L"-1", judged(-1.0)},   {L"0", judged(0.0)},       {L"1e30", judged(1e30)},
        {Typed(l.lowest), judged(l.lowest)}, {Typed(l.highest), ""},  {Typed(l.lowest - Step(l, l.lowest)), below},
        {Typed(l.highest + Step(l, l.highest)), above},
    };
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
  }
  RecordProperty("entries", static_cast<int>(std::size(kEntries)));
  RecordProperty("texts", fed);
}

}  // namespace
