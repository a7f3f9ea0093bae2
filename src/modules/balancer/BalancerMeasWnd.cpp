#include "modules/balancer/BalancerMeasWnd.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "balancing/BalancerCore.h"
#include "balancing/MeasStatusCollector.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/TypedNumbers.h"
#include "core/log/Logger.h"
#include "core/values/AngleAmplitude.h"
#include "core/values/ValueFunctions.h"
#include "platform/ui/Dc.h"
#include "platform/ui/WndDc.h"
#include "settings/texts/TextsBalancing.h"
#include "settings/texts/TextsCommon.h"
#include "texts/SensorTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {

// The number typed into a row; false for anything that is not a finite number.
bool RowNumber(Display3& row, double& value) { return TryParseDouble(value, GetWindowTextOf(&row.Value())); }

bool Present(double x) { return PolarPlot::IsPresent(x); }

CString MassText(double mass) {
  if (!Present(mass)) return CString(L"-");
  CString text;
  text.Format(L"%.3f", mass);
  return text;
}

}  // namespace

COLORREF PickComparisonColour(double value, double limit) {
  const Theme& theme = GetTheme();
  const bool alarm = IsBalancerValue(value) && IsBalancerValue(limit) && value > limit;
  return theme.InterfaceColourOf(alarm ? Theme::kZoneAlarm : Theme::kTextColour);
}

BalancerMeasWnd::BalancerMeasWnd(BalancerCore& core) : core_(core) {}

BalancerMeasWnd::~BalancerMeasWnd() {
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

bool BalancerMeasWnd::Create(CWnd* parent, const RECT& area, int mode) {
  mode_ = mode;
  return CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, area, parent,
                      static_cast<UINT>(-1)) != FALSE;
}

int BalancerMeasWnd::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  panels_[0].Create(this, 0, nullptr);
  panels_[1].Create(this, 1, &panels_[0].GetGroup());
  Theme& theme = GetTheme();
  for (int i = 0; i < kResultRows; ++i) {
    Display3& row = resultRows_[static_cast<std::size_t>(i)];
    const bool limit = i == kUnbalanceMax || i == kQualityMax;
    row.Create(limit ? &maxGroup_ : &resultGroup_, this, &theme.Font(4), &theme.Font(4), theme.InterfaceColourOf(Theme::kTextColour),
               &theme.interfaceBrushes[Theme::kDialogBackgroundBrush],
               &theme.interfaceBrushes[Theme::kPageBackgroundBrush], CString());
    row.Show(SW_HIDE);
  }
  maxGroup_.SetLeftColumn({&GetResultRow(kUnbalance), &GetResultRow(kQuality)});
  resultGroup_.SetNext(&maxGroup_);
  for (int i = 0; i < kTrialRows; ++i) {
    GetTrialRow(i).Create(i == kTrialRecommended ? &recommendedGroup_ : &trialGroup_, this, &theme.Font(4),
                          &theme.Font(4), theme.InterfaceColourOf(Theme::kTextColour),
                          &theme.interfaceBrushes[Theme::kDialogBackgroundBrush],
                          &theme.interfaceBrushes[Theme::kPageBackgroundBrush], CString());
    GetTrialRow(i).Show(SW_HIDE);
  }
  recommendedGroup_.SetLeftColumn({&GetTrialRow(kTrialMass)});
  trialGroup_.SetNext(&recommendedGroup_);
  return 0;
}

int BalancerMeasWnd::PanelCount() const {
  return std::clamp(core_.GetProject().PlaneCount(), 1, kMaxPlanes);
}

void BalancerMeasWnd::SetMode(int mode) {
  mode_ = mode;
  UpdatePanels();
  if (viewChanged_) viewChanged_();
}

void BalancerMeasWnd::SetMeasuring(bool measuring) {
  measuring_ = measuring;
  loggedScale_ = 0;
  UpdatePanels();
}

CString BalancerMeasWnd::GetHeading() const {
  if (mode_ == 1) return g_TextsBalancer.Result;
  return FormatRunName(core_.GetCurrentRun(), core_.GetProject().PlaneCount());
}

void BalancerMeasWnd::ShowPlanePanels() {
  const int count = PanelCount();
  const int shared = core_.GetSharedChannelPlane();
  for (int p = 0; p < kMaxPlanes; ++p) {
    BalancerPlanePanel& panel = panels_[static_cast<std::size_t>(p)];
    panel.Show(p < count);
    // Two planes on one channel: only the measured one's values can change.
    panel.Enable(p < count && (mode_ == 1 || shared < 0 || shared == p));
  }
  CRect client;
  GetClientRect(&client);
  Layout(client.Width(), client.Height());
}

void BalancerMeasWnd::UpdatePanels() {
  if (GetSafeHwnd() == nullptr) return;
  statusText_.Empty();
  // The trial weight's rows take their place before their texts: texts set on rows of no
  // width would shrink the group's fonts for good.
  trialHeading_ = TrialHeading();
  ShowPlanePanels();
  UpdateTrialRows();
  for (int p = 0; p < PanelCount(); ++p) GetPanel(p).Update(core_, mode_, measuring_);
  // While measuring the scale only grows with the live values.
  if (mode_ == 0 && !measuring_) UpdatePolarScale();
  UpdateResultRows();
  Invalidate();
}

void BalancerMeasWnd::UpdateResultRows() {
  for (Display3& row : resultRows_) row.Show(mode_ == 1 ? SW_SHOW : SW_HIDE);
  if (mode_ != 1) return;
  const m7100::ProjectBalancer& project = core_.GetProject();
  const int run = core_.GetCurrentRun();
  double unbalance = m7100::UndefinedValue(), grade = m7100::UndefinedValue();
  project.GetResidualUnbalance(run, unbalance, grade);
  const double maxUnbalance = project.GetPermissibleUnbalanceInUnit(run, 0);
  const double maxGrade = project.GetBalanceGrade();
  // Before the first correction run the figures are those of the unbalance found.
  const bool initial = run >= 1 && run <= project.PlaneCount();
  const CString unit = FormatUnit(&project.settings.unbalanceUnit);
  const CString maxLabel = CString(L"    ") + g_TextsBalancer.MaxShortcut + L":";
  struct Line {
    int row;
    CString label;
    double value;
    double limit;
    CString unit;
  };
  const Line lines[] = {
      {kUnbalance, (initial ? g_TextsBalancer.InitUnbalance : g_TextsBalancer.ResUnbalance) + L":", unbalance,
       maxUnbalance, unit},
      {kUnbalanceMax, maxLabel, maxUnbalance, m7100::UndefinedValue(), unit},
      {kQuality, (initial ? g_TextsBalancer.InitQuality : g_TextsBalancer.ResQuality) + L":", grade, maxGrade,
       CString()},
      {kQualityMax, maxLabel, maxGrade, m7100::UndefinedValue(), CString()},
  };
  Theme& theme = GetTheme();
  for (const Line& line : lines) {
    Display3& row = GetResultRow(line.row);
    CBrush* brush = &theme.interfaceBrushes[Theme::kPageBackgroundBrush];
    row.SetColours(theme.InterfaceColourOf(Theme::kTextColour), brush);
    row.Value().SetColours(PickComparisonColour(line.value, line.limit), brush, brush);
    row.SetTexts(line.label, FormatDisplayValueSigned(line.value, false), line.unit);
  }
  // The maxima follow the units just written.
  resultGroup_.Layout();
  maxGroup_.Layout();
}

CString BalancerMeasWnd::TrialHeading() const {
  const int run = core_.GetCurrentRun();
  // The trial weight belongs to its plane's own trial run only: the initial run has none
  // yet, later runs were measured without it or with it as the instructions said.
  if (mode_ != 0 || run < 1 || run > PanelCount()) return CString();
  if (core_.GetProject().PlaneCount() == 1) return g_TextsBalancer.TrialWeight;
  CString heading;
  heading.Format(g_TextsBalancer.TrialWeightInPlane.GetString(), run);
  return heading;
}

void BalancerMeasWnd::UpdateTrialRows() {
  trialShown_.fill(false);
  const m7100::ProjectBalancer& project = core_.GetProject();
  if (!trialHeading_.IsEmpty()) {
    const int plane = core_.GetCurrentRun() - 1;
    const BalancerSettings& settings = project.settings;
    const CString massUnit = settings.massUnit.ToWString();
    double mass = NAN, angle = NAN;
    core_.GetInitialWeight(plane, mass, angle);
    if (!Present(mass)) angle = NAN;  // no weight yet: no place of it either
    GetTrialRow(kTrialMass).SetTexts(g_TextsCommon.Mass, MassText(mass), massUnit);
    const int positions = project.PositionCount(plane);
    if (positions > 2) {
      // On fixed positions the weight is typed as a position: it is shown as one.
      const int position = BalancerPlanePanel::TrialPosition(angle, positions);
      GetTrialRow(kTrialAngle).SetTexts(g_TextsBalancer.Component, position > 0 ? FormatInt(position) : CString(L"-"),
                                        CString());
    } else {
      GetTrialRow(kTrialAngle).SetTexts(g_TextsBalancer.Angle, Present(angle) ? FormatPhase(angle) : CString(L"-"),
                                        FormatPhaseSense(settings.angleCounting != 0));
    }
    trialShown_[kTrialMass] = trialShown_[kTrialAngle] = true;
    // The trial mass the rotor's permissible unbalance suggests; "-" where the rotor settings
    // give none.
    const double recommended = core_.GetTrialPlanePermissibleMass();
    GetTrialRow(kTrialRecommended)
        .SetTexts(CString(L"    ") + g_TextsBalancer.RecommendedTrial + L":",
                  Present(recommended) ? FormatDisplayValueSigned(recommended, false) : CString(L"-"), massUnit);
    trialShown_[kTrialRecommended] = true;
    // The recommended mass follows the units just written.
    trialGroup_.Layout();
    recommendedGroup_.Layout();
  }
  for (int i = 0; i < kTrialRows; ++i) GetTrialRow(i).Show(IsTrialRowShown(i) ? SW_SHOW : SW_HIDE);
}

void BalancerMeasWnd::StopAnimations() {
  for (BalancerPlanePanel& panel : panels_) panel.StopAnimation();
}

void BalancerMeasWnd::SetPictureRoot(const std::wstring& root) {
  for (BalancerPlanePanel& panel : panels_) panel.SetPictureRoot(root);
  UpdatePanels();
}

// One scale for every plane, over all runs of the job and the current run's trend: a new
// measurement starts where its vectors can be compared with the earlier ones.
void BalancerMeasWnd::UpdatePolarScale() {
  double largest = std::max(core_.GetProject().GetMaxRunAmplitude(), core_.GetMaxTrendAmplitude());
  if (!std::isfinite(largest) || largest < 0) largest = 0;
  for (int p = 0; p < PanelCount(); ++p) GetPanel(p).GetGraph().FitScale(largest);
  Invalidate();
}

void BalancerMeasWnd::OnTimerUpdate() {
  if (!measuring_) return;
  MeasStatusCollector status;
  bool changed = false;
  for (int p = 0; p < PanelCount(); ++p) {
    if (GetPanel(p).IsEnabled()) changed = GetPanel(p).UpdateLive(core_, status) || changed;
  }
  const CString text = status.flags != 0 ? status.FormatText() : CString();
  if (text != statusText_) {
    statusText_ = text;
    changed = true;
  }
  if (changed) {
    // Each graph grew to its own values: all take the largest scale, which never shrinks while
    // measuring. The scale is shared as it stands; grown from it, it would gain its own room
    // again at every refresh and run away from the values.
    double common = 0.0;
    for (int p = 0; p < PanelCount(); ++p) common = std::max(common, GetPanel(p).GetGraph().GetScale());
    for (int p = 0; p < PanelCount(); ++p) GetPanel(p).GetGraph().ShareScale(common);
    LogScaleChange();
    Invalidate();
  }
}

// A changed scale is logged with the largest value the graphs draw, so that a scale running
// away from its values can be seen after the fact.
void BalancerMeasWnd::LogScaleChange() {
  if (PanelCount() == 0) return;
  const double scale = GetPanel(0).GetGraph().GetScale();
  if (scale == loggedScale_) return;
  loggedScale_ = scale;
  double largest = 0;
  for (int p = 0; p < PanelCount(); ++p) largest = std::max(largest, GetPanel(p).GetGraph().LargestShown());
  MainLog.WriteLog(Logger::kDefaultLevel, L"Balancer live scale %g, largest value %g", scale, largest);
}

bool BalancerMeasWnd::StepForward() {
  const m7100::ProjectBalancer& project = core_.GetProject();
  const int run = core_.GetCurrentRun();
  if (!project.RunComplete(run)) return false;
  if (mode_ == 0 && project.RunHasCorrection(run)) {
    SetMode(1);
    return true;
  }
  if (!core_.NextRun()) return false;
  core_.UpdateSharedChannelPlane();
  SetMode(0);
  return true;
}

bool BalancerMeasWnd::StepBack() {
  if (mode_ == 1) {
    SetMode(0);
    return true;
  }
  if (!core_.PrevRun()) return false;
  SetMode(core_.GetProject().RunHasCorrection(core_.GetCurrentRun()) ? 1 : 0);
  return true;
}

bool BalancerMeasWnd::SetSharedPlane(int plane) {
  if (mode_ != 0 || core_.GetSharedChannelPlane() < 0 || core_.GetSharedChannelPlane() == plane) return false;
  core_.SetSharedChannelPlane(plane);
  UpdatePanels();
  return true;
}

bool BalancerMeasWnd::BeginMeasurement() { return SetSharedPlane(1); }
bool BalancerMeasWnd::EndMeasurement() { return SetSharedPlane(0); }

bool BalancerMeasWnd::StoreEnteredMass(bool positionEntered) {
  const int plane = core_.GetCurrentRun() - 1;
  if (plane < 0 || plane >= PanelCount()) return false;
  double mass = 0, angle = 0;
  if (!RowNumber(GetTrialRow(kTrialMass), mass)) return false;
  const bool typed = RowNumber(GetTrialRow(kTrialAngle), angle);
  if (!typed) angle = 0;
  // A fixed position is typed one-based; the job keeps the weight's angle. An entry that
  // names no position (no number, a fraction) puts the weight at angle 0.
  if (positionEntered) {
    const int count = core_.GetProject().PositionCount(plane);
    if (!typed || angle != std::trunc(angle)) {
      angle = 0;
    } else if (count > 0) {
      angle = 360.0 * (angle - 1) / count;
    }
  }
  const bool stored = core_.SetInitialValue(plane, mass, WrapAngle180(angle));
  UpdatePanels();
  return stored;
}

bool BalancerMeasWnd::StoreEnteredVectors(const FILETIME& time) {
  std::vector<BalancerTypedValues> vectors;
  bool read = true;
  for (int p = 0; p < PanelCount(); ++p) {
    BalancerPlanePanel& panel = GetPanel(p);
    BalancerTypedValues v;
    v.sensor = p;
    if (!RowNumber(panel.GetRow(BalancerPlanePanel::kAmplitude), v.value) ||
        !RowNumber(panel.GetRow(BalancerPlanePanel::kPhase), v.angle) ||
        !RowNumber(panel.GetRow(BalancerPlanePanel::kSpeed), v.speed)) {
      read = false;
      continue;
    }
    vectors.push_back(v);
  }
  const bool stored = core_.StoreRunVectors(vectors, time, 1) && read;
  UpdatePanels();
  return stored;
}

bool BalancerMeasWnd::StoreTrialWeights(const FILETIME& time) {
  core_.InvalidateAllRuns();
  std::vector<BalancerTypedValues> factors;
  for (int p = 0; p < PanelCount(); ++p) {
    BalancerPlanePanel& panel = GetPanel(p);
    BalancerTypedValues f;
    f.sensor = p;
    if (!RowNumber(panel.GetRow(BalancerPlanePanel::kDfa), f.value) ||
        !RowNumber(panel.GetRow(BalancerPlanePanel::kDfp), f.angle)) {
      continue;
    }
    f.angle = WrapAngle180(f.angle);
    factors.push_back(f);
  }
  const bool stored = core_.StoreTrialWeights(factors, time);
  UpdatePanels();
  return stored;
}

int BalancerMeasWnd::PlaceTopRows(int width) {
  const int rowHeight = std::max(12, GetTextSizeInFont(&GetTheme().Font(4), CString(L"Ag")).cy + 4);
  trialHeadingLine_ = RECT{};
  int top = 0;
  if (mode_ == 1) {
    // Two lines over the columns: each figure with its maximum right after its unit.
    top = 3;
    for (int line = 0; line < 2; ++line) {
      GetResultRow(2 * line).PlaceFromTop(3, width / 2 - 3, top, rowHeight);
      top = GetResultRow(2 * line + 1).PlaceFromTop(width / 2 + 3, width - 3, top, rowHeight) + 2;
    }
    resultGroup_.Layout();
    maxGroup_.Layout();
  } else if (!trialHeading_.IsEmpty()) {
    // The heading beside the status text's third, then the mass with the recommended mass
    // after its unit, then the angle: the columns below start level with each other.
    top = 3;
    trialHeadingLine_ = RECT{3, top, width - width / 3, top + rowHeight};
    top += rowHeight;
    GetTrialRow(kTrialMass).PlaceFromTop(3, width / 2 - 3, top, rowHeight);
    top = GetTrialRow(kTrialRecommended).PlaceFromTop(width / 2 + 3, width - 3, top, rowHeight) + 2;
    top = GetTrialRow(kTrialAngle).PlaceFromTop(3, width / 2 - 3, top, rowHeight) + 2;
    trialGroup_.Layout();
    recommendedGroup_.Layout();
  }
  return top;
}

void BalancerMeasWnd::Layout(int width, int height) {
  const int count = PanelCount();
  if (width <= 0 || height <= 0) return;
  const int top = PlaceTopRows(width);
  const int columnWidth = width / count;
  for (int p = 0; p < count; ++p) {
    GetPanel(p).Place(RECT{p * columnWidth, top, (p + 1) * columnWidth, height});
  }
}

void BalancerMeasWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Layout(cx, cy);
}

BOOL BalancerMeasWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void BalancerMeasWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  Theme& theme = GetTheme();
  dc.FillRect(&client, &theme.interfaceBrushes[Theme::kPageBackgroundBrush]);
  for (int p = 0; p < PanelCount(); ++p) GetPanel(p).Paint(&dc);
  dc.SetBkMode(TRANSPARENT);
  if (!trialHeading_.IsEmpty()) {
    CFont* old = dc.SelectObject(&theme.Font(4));
    dc.SetTextColor(theme.InterfaceColourOf(Theme::kTextColour));
    dc.DrawText(trialHeading_, &trialHeadingLine_, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    dc.SelectObject(old);
  }
  if (statusText_.IsEmpty()) return;
  CFont* old = dc.SelectObject(&theme.SmallFont());
  dc.SetTextColor(theme.InterfaceColourOf(Theme::kZoneAlarm));
  RECT line{client.right - client.Width() / 3, 3, client.right - 3, 3 + GetDCFontHeight(&dc)};
  dc.DrawText(statusText_, &line, DT_RIGHT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  dc.SelectObject(old);
}
