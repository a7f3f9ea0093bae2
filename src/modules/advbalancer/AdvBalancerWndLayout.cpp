// The displays of the advanced balancer window: the run view and the result view on a
// percentage grid, and their filling from the job.

#include <cmath>

#include "balancing/AdvBalancerTexts.h"
#include "boards/Instrument.h"
#include "controls/Theme.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/entry/CheckedEntry.h"
#include "controls/layout/ChildLayout.h"
#include "core/text/TextHelpers.h"
#include "core/text/WideNumber.h"
#include "core/values/AngleAmplitude.h"
#include "core/values/GridLayout.h"
#include "modules/advbalancer/AdvBalancerWnd.h"
#include "settings/texts/TextsBalancing.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "shell/ScreenModulProject2.h"
#include "texts/ChannelTexts.h"
#include "texts/FrequencyTexts.h"
#include "texts/NumberTexts.h"
#include "texts/SensorTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {

// 17 weights: the label column, then eight gaps of 0.1 and value columns of 1.
GridLines MakeColumns() {
  // Index 0 is the label column, the odd indexes are the gaps, and value column n (from 0) has
  // index 2 + 2 * n, so the eighth has index 16. Both view builders compute their columns with
  // this formula; a change to the weights here has to be followed there.
  std::vector<float> weights{3.0f};
  for (int i = 0; i < 8; ++i) {
    weights.push_back(0.1f);
    weights.push_back(1.0f);
  }
  return GridLines::MakeWeighted(100, 1, 1, weights);
}

CString InBrackets(const CString& text) { return L"[" + text + L"]"; }

CString ShownPhase(double phase) { return FormatPhase(WrapAngle180(phase)); }

CString ShownMagnitude(double value) { return FormatDisplayValueSigned(value, false); }

}  // namespace

double AdvBalancerWnd::ReadTypedNumber(const CString& text) {
  double value = 0.0;
  return TryParseDouble(value, text) ? value : m7100::UndefinedValue();
}

// Creates the child window, enters it in the percentage layout and takes ownership. The returned
// pointer is only borrowed: it is valid until the next ClearLayout. On a failed creation the
// display is deleted on return and null comes back, so a caller has to drop a pointer it took
// before the call.
smart::Display* AdvBalancerWnd::AddDisplay(std::unique_ptr<smart::Display> display, Style kind, const CString& text,
                                           const GridCell& cell) {
  Theme& theme = GetTheme();
  smart::Style style;
  style.styleFlag = kind == Style::kValue ? 0 : 1;
  style.textColour = theme.InterfaceColourOf(kind == Style::kValue ? Theme::kTextColour : Theme::kCellText1);
  style.backgroundColour =
      theme.InterfaceColourOf(kind == Style::kValue ? Theme::kPaperColour : Theme::kCellBackground1);
  // Headers are centred over their columns, labels stand left and values right.
  style.textFormat = (kind == Style::kHeader ? DT_CENTER : kind == Style::kLabel ? DT_LEFT : DT_RIGHT) | DT_VCENTER |
                     DT_SINGLELINE;
  style.contentMargin = kind == Style::kValue ? 10.0f : 10.0f;
  if (kind == Style::kValue) {
    style.frameWidth = 2;
    style.frameColour = theme.InterfaceColourOf(Theme::kCellLine1);
    style.pressedColour = theme.InterfaceColourOf(Theme::kCellSelected1);
  }
  smart::Display* raw = display.get();
  // The 1 by 1 pixel rectangle is only a start; the place comes from the percentages entered in
  // the child layout below.
  if (!raw->Create(this, CRect(0, 0, 1, 1), style, text)) return nullptr;
  GetChildLayout().SetEntry(raw, cell.left, cell.top, cell.right, cell.bottom, PercentLayout::kAll);
  placed_.push_back(Placed{raw, cell.left, cell.top, cell.right, cell.bottom});
  // Ownership moves only after the creation succeeded. The display itself stays where it is on the
  // heap, so the raw pointers remain good while this vector grows.
  displays_.push_back(std::move(display));
  return raw;
}

smart::Display* AdvBalancerWnd::AddLabel(const CString& text, const GridCell& cell, Style style) {
  return AddDisplay(std::make_unique<smart::Display>(), style, text, cell);
}

// Builds on AddDisplay and, for an editable cell, installs the check before editing and the dialog
// that reads the number. What happens with an accepted number is left to the caller, who sets it
// with SetAfterEdit.
smart::NumEntry<double>* AdvBalancerWnd::AddNumber(const GridCell& cell, const CString& title, bool editable,
                                                   const m7100::ConstraintList& bounds) {
  auto entry = std::make_unique<smart::NumEntry<double>>();
  // The pointer is taken before the move, because the unique_ptr is empty afterwards. If
  // AddDisplay fails, it points to a deleted entry, hence the null return instead of raw.
  smart::NumEntry<double>* raw = entry.get();
  if (AddDisplay(std::move(entry), Style::kValue, CString(), cell) == nullptr) return nullptr;
  raw->SetTitle(title);
  // The cells of the result view stop here: they show text but get neither a pressable style nor
  // an edit action.
  if (!editable) return raw;
  raw->GetStyle().pressable = true;
  raw->EnableEdit(true);
  raw->SetCanEdit([this] { return ConfirmDiscardNextRuns(); });
  // A refusal names the field as its entry is titled, on one line.
  CString name = title;
  name.Replace(L"\n", L" / ");
  raw->SetEditAction([this, bounds, name](smart::NumEntry<double>& e, smart::Display*) {
    // The cells may be rebuilt while a dialog runs (the solver ends): this action and its entry are
    // gone then, so what the loop needs is copied first and the entry is left alone after a rebuild.
    AdvBalancerWnd* const window = this;
    const m7100::ConstraintList limits = bounds;
    const CString fieldName = name;
    // ClearLayout raises the count on every rebuild, so a different count after a dialog means
    // that the entry e and this closure no longer exist.
    const unsigned layout = window->layoutCount_;
    CTextEditDlg dialog(e.GetTitle(), e.GetText(), 32, CString(), true, CString());
    // A refused text runs the same dialog again. Any other end than OK leaves the loop and returns
    // false with the value and the text of the entry unchanged.
    while (MyDialog::DoModal(dialog) == MyDialog::kOk) {
      if (layout != window->layoutCount_) return false;
      const CString text = dialog.GetText();
      const double value = ReadTypedNumber(text);
      const bool accepted = AcceptsTyped(text, value, limits, fieldName);
      // Telling a refusal can take time in which the cells are rebuilt, so the count is compared a
      // second time before the entry is touched.
      if (layout != window->layoutCount_) return false;
      if (!accepted) continue;
      // For an empty text the value is the undefined one, which is how a cell gets cleared. The
      // text is shown as typed, not reformatted; FillRunDisplays later writes the formatted one.
      e.SetValue(value);
      e.SetText(text, true);
      // One font fits every text: a longer text may need a smaller one before the next entry opens.
      window->LayoutDisplays();
      return true;
    }
    return false;
  });
  return raw;
}

bool AdvBalancerWnd::AcceptsTyped(const CString& text, double value, const m7100::ConstraintList& bounds,
                                  const CString& field) {
  CString trimmed = text;
  trimmed.Trim();
  // This has to come before the test for an undefined value: an empty text is read as undefined as
  // well and would otherwise be refused. A text of blanks only counts as empty too.
  if (trimmed.IsEmpty()) return true;
  if (m7100::IsUndefined(value)) {
    ShowInvalidValue(field, text);
    return false;
  }
  // Empty places in the list are skipped. The first broken bound ends the check, so one entry
  // brings at most one refusal.
  for (const auto& bound : bounds) {
    if (bound && !CheckValueAndTell(value, *bound, field)) return false;
  }
  return true;
}

// Takes the view down in an order that leaves no dangling pointer: first the layout and the
// borrowed pointers, then the windows, then the objects that own them. The fill methods cope with
// the state in between, since they test the pointers and loop over the vectors' sizes.
void AdvBalancerWnd::ClearLayout() {
  ++layoutCount_;
  GetChildLayout().Clear();
  trialMassEntry_ = trialAngleEntry_ = speedEntry_ = nullptr;
  removeTrialChoice_ = nullptr;
  channelEntries_.clear();
  amplitudeEntries_.clear();
  phaseEntries_.clear();
  pointHeaders_.clear();
  activation_.clear();
  massEntries_.clear();
  angleEntries_.clear();
  residualEntries_.clear();
  toleranceEntries_.clear();
  placed_.clear();
  for (auto& display : displays_) {
    // The window is destroyed while its object is still complete; the object itself is deleted by
    // the clear below.
    if (display->GetSafeHwnd()) display->DestroyWindow();
  }
  displays_.clear();
  if (busyNotice_) {
    if (busyNotice_->GetSafeHwnd()) busyNotice_->DestroyWindow();
    busyNotice_.reset();
  }
}

// Rebuilds the whole view from the run, the view flag and the job. It is the way to bring in
// changed units or counts, as labels, bounds and the number of cells are fixed when the cells are
// made.
void AdvBalancerWnd::BuildLayout() {
  ClearLayout();
  if (resultView_) {
    // While the solver works on the shown run there are no results to lay out, so the notice
    // stands alone. If it works on another run, the results of this one are still shown.
    if (busy_ && solver_.GetTargetRun() == run_) {
      ShowBusyNotice();
      Invalidate();
      return;
    }
    BuildResultView();
  } else {
    BuildRunView();
  }
  LayoutDisplays();
  Invalidate();
  if (ScreenModulProject2* page = Page()) page->UpdateHeader();
  ShowTrialWeightAdvice();
}

// Cell ranges are given as left, top, right, bottom with the right and bottom index excluded; each
// text takes two grid rows. The cells are made empty, and FillResultDisplays writes the numbers at
// the end.
void AdvBalancerWnd::BuildResultView() {
  GridLayout grid(MakeColumns(), GridLines::MakeEven(100, 1, 5, 38));
  const int planes = job_.GetPlaneCount();
  const int points = job_.GetPointCount();
  const int solutions = job_.GetSolutionCount(run_);
  const CString massUnit = InBrackets(FormatUnit(&job_.GetSettings().massUnit));
  // One empty row per solution is made first, since the loops below index by solution before they
  // append.
  massEntries_.assign(static_cast<std::size_t>(solutions), {});
  angleEntries_.assign(static_cast<std::size_t>(solutions), {});
  AddLabel(g_TextsBalancer.Plane, grid.GetCellRange(0, 2, 1, 4));
  for (int k = 0; k < planes; ++k) {
    CString name;
    name.Format(L"%s %d", g_TextsBalancer.Plane.GetString(), k + 1);
    AddLabel(name, grid.GetCellRange(2 + 2 * k, 2, 3 + 2 * k, 4), Style::kHeader);
  }
  for (int s = 0; s < solutions; ++s) {
    // Each solution takes two rows for the mass, two for the angle and one spare row. The second
    // one (s = 1) starts at row 9, with its mass in 9 and 10 and its angle in 11 and 12.
    const int b = 4 + 5 * s;
    AddLabel(JoinWords3(g_TextsCommon.Mass, GetSolutionName(s), massUnit), grid.GetCellRange(0, b, 1, b + 2));
    AddLabel(JoinWords3(g_TextsCommon.Angle, GetSolutionName(s), GetPhaseUnitText()),
             grid.GetCellRange(0, b + 2, 1, b + 4));
    for (int k = 0; k < planes; ++k) {
      massEntries_[static_cast<std::size_t>(s)].push_back(
          AddNumber(grid.GetCellRange(2 + 2 * k, b, 3 + 2 * k, b + 2), CString(), false));
      angleEntries_[static_cast<std::size_t>(s)].push_back(
          AddNumber(grid.GetCellRange(2 + 2 * k, b + 2, 3 + 2 * k, b + 4), CString(), false));
    }
  }
  // Starts below the last solution block with some space: with two solutions the blocks end before
  // row 13 and r is 16.
  int r = 6 + 5 * solutions;
  AddLabel(JoinWords(g_TextsBalancer.ResidualVibrations, GetAmplitudeUnitText()), grid.GetCellRange(0, r, 17, r + 2));
  AddLabel(g_TextsBalancer.Point, grid.GetCellRange(0, r + 2, 1, r + 4));
  for (int j = 0; j < points; ++j) {
    CString letter;
    letter.Format(L"%c", static_cast<wchar_t>(L'A' + j));
    AddLabel(letter, grid.GetCellRange(2 + 2 * j, r + 2, 3 + 2 * j, r + 4), Style::kHeader);
  }
  // Passes the title and the row of point letters, two grid rows each.
  r += 4;
  residualEntries_.assign(static_cast<std::size_t>(solutions), {});
  toleranceEntries_.assign(static_cast<std::size_t>(solutions), {});
  for (int s = 0; s < solutions; ++s) {
    // Without this row the solution's vector in residualEntries_ stays empty, and
    // FillResultDisplays then has nothing to write for it.
    if (job_.IsOverdetermined()) {
      AddLabel(GetSolutionName(s), grid.GetCellRange(0, r, 1, r + 2));
      for (int j = 0; j < points; ++j) {
        residualEntries_[static_cast<std::size_t>(s)].push_back(
            AddNumber(grid.GetCellRange(2 + 2 * j, r, 3 + 2 * j, r + 2), CString(), false));
      }
      r += 2;
    }
    // Only the number of entries and their percentages are used here. With two entries and a
    // residual row starting at r = 20, the tolerance rows start at 22 and 24, and the next
    // solution at 27.
    const AdvBalancerTolerance tolerance = job_.GetTolerance(run_, s, GlobalAmplitudeMode());
    for (const AdvBalancerToleranceEntry& e : tolerance.entries) {
      AddLabel(JoinWords(GetSolutionName(s), FormatHalfStep(e.percent) + L"%"), grid.GetCellRange(0, r, 1, r + 2));
      std::vector<smart::NumEntry<double>*> row;
      for (int j = 0; j < points; ++j) row.push_back(AddNumber(grid.GetCellRange(2 + 2 * j, r, 3 + 2 * j, r + 2), CString(), false));
      toleranceEntries_[static_cast<std::size_t>(s)].push_back(std::move(row));
      r += 2;
    }
    r += 1;
  }
  FillResultDisplays();
}

// Builds the part special to the run first (trial weight or speed), then the points in blocks of
// eight. ClearLayout must have run before, because the vectors are appended to and positions are
// counted from an empty activation_.
void AdvBalancerWnd::BuildRunView() {
  GridLayout grid(MakeColumns(), GridLines::MakeEven(100, 1, 5, 19));
  // The channel entries are handed the address of this vector's data. It is therefore filled
  // completely before the first entry is made; a later push_back could move the storage.
  channelChoices_.clear();
  const int channels = GetInstrument().GetAcChannelCount();
  for (int c = 0; c < channels; ++c) channelChoices_.push_back(c);
  // The negative number is the choice of no channel; UpdateRunTexts marks only points whose
  // channel is 0 or higher.
  channelChoices_.push_back(-1);
  const int planes = job_.GetPlaneCount();
  if (job_.IsTrialRun(run_)) {
    CString title = g_TextsBalancer.TrialWeight;
    // Trial run n is titled with plane n. With a single plane the number would tell nothing, so
    // the plain title stays.
    if (planes > 1) title.Format(g_TextsBalancer.TrialWeightInPlane.GetString(), run_);
    AddLabel(title, grid.GetCellRange(0, 0, 17, 1));
    const CString massLabel = JoinWords(g_TextsCommon.Mass, InBrackets(FormatUnit(&job_.GetSettings().massUnit)));
    AddLabel(massLabel, grid.GetCell(0, 1));
    // The bounds depend on the mass unit and are copied into the entry's edit action, so they stay
    // as they are until the layout is built again.
    m7100::ConstraintList massBounds;
    MakeMassConstraints(massBounds, &job_.GetSettings().massUnit);
    trialMassEntry_ = AddNumber(grid.GetCell(2, 1), title + L"\n" + massLabel, true, massBounds);
    if (trialMassEntry_) trialMassEntry_->SetAfterEdit([this] {
      OnTrialMassEdited();
      return true;
    });
    const CString angleLabel = JoinWords(g_TextsBalancer.Angle, GetPhaseUnitText());
    AddLabel(angleLabel, grid.GetCell(0, 2));
    trialAngleEntry_ = AddNumber(grid.GetCell(2, 2), title + L"\n" + angleLabel, true);
    if (trialAngleEntry_) trialAngleEntry_->SetAfterEdit([this] {
      StoreTrialWeight();
      return true;
    });
    AddLabel(g_TextsBalancerBasicDlg.RemoveTrial, grid.GetCell(0, 3));
    auto choice = std::make_unique<smart::SelectEntry<bool>>(
        false, false, [](const bool& v) { return FormatOptionalYesNo(&v); }, nullptr);
    // Taken before the move, as in AddNumber, but into a member.
    removeTrialChoice_ = choice.get();
    if (AddDisplay(std::move(choice), Style::kValue, CString(), grid.GetCell(2, 3)) != nullptr) {
      removeTrialChoice_->SetTitle(title + L"\n" + g_TextsBalancerBasicDlg.RemoveTrial);
      removeTrialChoice_->SetValues(kBoolChoices, 2);
      removeTrialChoice_->GetStyle().pressable = true;
      removeTrialChoice_->EnableEdit(true);
      removeTrialChoice_->SetCanEdit([this] { return ConfirmDiscardNextRuns(); });
      removeTrialChoice_->SetAfterEdit([this] {
        OnRemoveTrialChanged();
        return true;
      });
    } else {
      // The entry was deleted in AddDisplay. ShowRemoveTrialChoice tests this pointer, so it must
      // not keep the old address.
      removeTrialChoice_ = nullptr;
    }
  } else if (run_ == 0) {
    const CString label = JoinWords(g_TextsCommon.Speed, InBrackets(FormatUnit(&job_.GetSettings().speedUnit)));
    AddLabel(label, grid.GetCell(0, 1));
    speedEntry_ = AddNumber(grid.GetCell(2, 1), label, true);
    if (speedEntry_) {
      // The speed is the first to enter activation_, which makes its index 0, the position its
      // after-edit action passes on.
      activation_.push_back(speedEntry_);
      speedEntry_->SetAfterEdit([this] {
        EditNextEntries(0);
        return true;
      });
    }
  }
  const int points = job_.GetPointCount();
  for (int j = 0; j < points; ++j) {
    // Point 9 (letter J) gets column 4 and f = 12: its letter stands in row 10, channel in 11,
    // amplitude in 12 and phase in 13. Blocks are five rows apart, so one row stays free between
    // them.
    const int c = 2 + 2 * (j % 8);
    const int f = 7 + 5 * (j / 8);
    // The row labels are needed once per block, so the first point of each block adds them.
    if (j % 8 == 0) {
      AddLabel(g_TextsBalancer.Point, grid.GetCell(0, f - 2));
      AddLabel(g_TextsMeasDlg.Channel, grid.GetCell(0, f - 1));
      AddLabel(JoinWords(g_TextsCommon.Amplitude, GetAmplitudeUnitText()), grid.GetCell(0, f));
      AddLabel(JoinWords(g_TextsCommon.Phase, GetPhaseUnitText()), grid.GetCell(0, f + 1));
    }
    CString name;
    name.Format(L"%s %c", g_TextsBalancer.Point.GetString(), static_cast<wchar_t>(L'A' + j));
    CString letter;
    letter.Format(L"%c", static_cast<wchar_t>(L'A' + j));
    pointHeaders_.push_back(AddLabel(letter, grid.GetCell(c, f - 2), Style::kHeader));
    auto channel = std::make_unique<smart::SelectEntry<int>>(
        false, false, [](const int& v) { return FormatOptionalChannel(v); }, nullptr);
    smart::SelectEntry<int>* channelEntry = channel.get();
    if (AddDisplay(std::move(channel), Style::kValue, CString(), grid.GetCell(c, f - 1)) != nullptr) {
      channelEntry->SetTitle(name + L" - " + g_TextsMeasDlg.Channel);
      channelEntry->SetValues(channelChoices_.data(), static_cast<int>(channelChoices_.size()));
      channelEntry->GetStyle().pressable = true;
      channelEntry->EnableEdit(true);
      // Unlike the numbers, a channel can be changed without the question about the following
      // runs; only a working solver prevents it.
      channelEntry->SetCanEdit([this] { return !CheckBusy(); });
      // The index is captured by value, because the action runs long after this loop has ended.
      channelEntry->SetAfterEdit([this, j] {
        OnPointChannelChanged(j);
        return true;
      });
      channelEntries_.push_back(channelEntry);
    }
    const CString ampLabel = JoinWords(g_TextsCommon.Amplitude, GetAmplitudeUnitText());
    smart::NumEntry<double>* amplitude = AddNumber(grid.GetCell(c, f), name + L" - " + ampLabel, true);
    const CString phaseLabel = JoinWords(g_TextsCommon.Phase, GetPhaseUnitText());
    smart::NumEntry<double>* phase = AddNumber(grid.GetCell(c, f + 1), name + L" - " + phaseLabel, true);
    // The two vectors grow only together, so one index finds the amplitude and the phase of the
    // same point. FillRunDisplays relies on that.
    if (amplitude == nullptr || phase == nullptr) continue;
    amplitudeEntries_.push_back(amplitude);
    phaseEntries_.push_back(phase);
    for (smart::NumEntry<double>* entry : {amplitude, phase}) {
      // The entry's own index in activation_, read before it is appended. In run 0 the speed holds
      // 0, so point A has 1 for the amplitude and 2 for the phase; in a trial run, whose weight
      // entries do not join, it has 0 and 1.
      const int position = static_cast<int>(activation_.size());
      activation_.push_back(entry);
      entry->SetAfterEdit([this, position] {
        EditNextEntries(position);
        return true;
      });
    }
  }
  FillRunDisplays();
  UpdateRunTexts();
  ShowRemoveTrialChoice();
}

// Copies the job's values into the cells of the run view. Every entry gets both the number, which
// editing works with, and a text formatted for display.
void AdvBalancerWnd::FillRunDisplays() {
  if (resultView_) return;
  const int mode = GlobalAmplitudeMode();
  for (std::size_t j = 0; j < amplitudeEntries_.size(); ++j) {
    const AdvBalancerRunValue v = job_.GetRunValueInMode(run_, static_cast<int>(j), mode);
    amplitudeEntries_[j]->SetValue(v.amplitude);
    amplitudeEntries_[j]->SetText(ShownMagnitude(v.amplitude), true);
    phaseEntries_[j]->SetValue(v.phase);
    // Only the text is wrapped; the entry's value keeps the phase as the job delivers it.
    phaseEntries_[j]->SetText(ShownPhase(v.phase), true);
    if (j < channelEntries_.size()) {
      channelEntries_[j]->SetValue(job_.GetPointChannel(static_cast<int>(j)));
      channelEntries_[j]->SetText(FormatOptionalChannel(channelEntries_[j]->GetValue()), true);
    }
  }
  if (speedEntry_) {
    const double speed = job_.GetReferenceSpeed();
    speedEntry_->SetValue(speed);
    // An undefined speed leaves the cell empty.
    speedEntry_->SetText(m7100::IsUndefined(speed) ? CString() : FormatValueByUnit(speed, job_.GetSettings().speedUnit),
                         true);
  }
  if (trialMassEntry_) {
    const AdvBalancerMass trial = job_.GetTrialWeightOfRun(run_);
    trialMassEntry_->SetValue(trial.magnitude);
    trialMassEntry_->SetText(FormatDisplayValue(trial.magnitude), true);
    if (trialAngleEntry_) {
      trialAngleEntry_->SetValue(trial.angle);
      // Without a mass there is no weight whose angle could be shown.
      trialAngleEntry_->SetText(m7100::IsUndefined(trial.magnitude) ? FormatPhase(trial.magnitude) : ShownPhase(trial.angle),
                                true);
    }
  }
}

// Writes texts only, since these cells cannot be edited. The sizes of the entry vectors drive the
// loops, so a part that was not laid out is passed over.
void AdvBalancerWnd::FillResultDisplays() {
  if (!resultView_) return;
  for (std::size_t s = 0; s < massEntries_.size(); ++s) {
    for (std::size_t k = 0; k < massEntries_[s].size(); ++k) {
      const AdvBalancerMass mass = job_.GetCorrectionMass(run_, static_cast<int>(s), static_cast<int>(k));
      massEntries_[s][k]->SetText(ShownMagnitude(mass.magnitude), true);
      angleEntries_[s][k]->SetText(ShownPhase(mass.angle), true);
    }
  }
  for (std::size_t s = 0; s < residualEntries_.size(); ++s) {
    for (std::size_t j = 0; j < residualEntries_[s].size(); ++j) {
      const AdvBalancerVibration residual =
          job_.GetResidual(run_, static_cast<int>(s), static_cast<int>(j), GlobalAmplitudeMode());
      residualEntries_[s][j]->SetText(ShownMagnitude(residual.magnitude), true);
    }
  }
  for (std::size_t s = 0; s < toleranceEntries_.size(); ++s) {
    const AdvBalancerTolerance tolerance = job_.GetTolerance(run_, static_cast<int>(s), GlobalAmplitudeMode());
    // The tolerance is computed anew here and may differ in length from the one the rows were
    // built for, so both lengths limit the loops.
    for (std::size_t e = 0; e < toleranceEntries_[s].size() && e < tolerance.entries.size(); ++e) {
      const std::vector<double>& values = tolerance.entries[e].values;
      for (std::size_t j = 0; j < toleranceEntries_[s][e].size() && j < values.size(); ++j) {
        toleranceEntries_[s][e][j]->SetText(ShownMagnitude(values[j]), true);
      }
    }
  }
}

// Refreshes the channels and the point letters without touching the measured values, so a change
// of the group or of a channel needs no new layout.
void AdvBalancerWnd::UpdateRunTexts() {
  if (resultView_) return;
  for (std::size_t j = 0; j < pointHeaders_.size(); ++j) {
    const int channel = job_.GetPointChannel(static_cast<int>(j));
    if (j < channelEntries_.size()) {
      channelEntries_[j]->SetValue(channel);
      channelEntries_[j]->SetText(FormatOptionalChannel(channel), true);
    }
    CString text;
    text.Format(L"%c", static_cast<wchar_t>(L'A' + j));
    const int point = static_cast<int>(j);
    // The group's end is excluded: with groupFirst_ 0 and groupEnd_ 2, points A and B get the star
    // if they have a channel, and C does not.
    if (point >= groupFirst_ && point < groupEnd_ && channel >= 0) text += L"*";
    // The header list takes the result of AddLabel unchecked, so it can hold a null.
    if (pointHeaders_[j]) pointHeaders_[j]->SetText(text, true);
  }
}

void AdvBalancerWnd::ShowRemoveTrialChoice() {
  // The entry exists only in the view of a trial run; elsewhere there is nothing to show.
  if (!removeTrialChoice_) return;
  const bool removed = job_.IsTrialWeightRemovedBefore(run_);
  removeTrialChoice_->SetValue(removed);
  removeTrialChoice_->SetText(FormatOptionalYesNo(&removed), true);
}

CString AdvBalancerWnd::GetAmplitudeUnitText() const {
  const int mode = AdvBalancerAmplitudeMode(job_, GlobalAmplitudeMode());
  return InBrackets(FormatValueUnit(&job_.GetSettings().vibrationUnit, &mode, nullptr, false, false, false, nullptr));
}

CString AdvBalancerWnd::GetPhaseUnitText() const {
  return InBrackets(FormatPhaseSense(job_.GetSettings().angleCounting != 0));
}

CString AdvBalancerWnd::GetSolutionName(int solution) const {
  // A single solution needs no name to tell it from others, so the labels built with it go without
  // one.
  if (job_.GetSolutionCount(run_) < 2) return CString();
  return FormatNormNameOf(solution);
}

void AdvBalancerWnd::ShowBusyNotice() {
  // A notice that is still on screen is kept. One whose window is gone is replaced, and
  // ClearLayout removes it with the rest of the view.
  if (busyNotice_ && busyNotice_->GetSafeHwnd()) return;
  busyNotice_ = std::make_unique<CNotifyWnd>(g_TextsCommon.Wait, false, false);
}
