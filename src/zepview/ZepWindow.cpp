/*
 * Supplies the shared model view with a loaded model and animates it from the record components.
 * Each animation tick advances time_ and repaints; the drawn deflection then combines
 * GetDirectionValue, a sum of sines at time_, with GetDeflectionFactor, which scales amplitudes to
 * the model radius. A second timer flips blink_ independently of the animation.
 */
#include "zepview/ZepWindow.h"

#include <algorithm>
#include <cmath>

#include "controls/Theme.h"
#include "core/fs/Paths.h"

namespace zep {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxMargin = 0.2;
// Ticks per period at the geometric mean frequency of the data.
constexpr double kTicksPerPeriodFactor = 2.5;
constexpr double kTicksPerSecond = 20.0;

bool IsUsableFrequency(double f) { return f > 0.0 && std::isfinite(f); }

}  // namespace

ZepWindow::ZepWindow(CWnd* parent, const RECT& rect) : ModelView(2.0, 2.1, false) {
  CreateView(parent, rect, WS_CHILD | WS_VISIBLE);
  if (m_hWnd != nullptr) blinkTimer_ = SetTimer(kBlinkTimer, kBlinkPeriodMs);
}

// Destroyed here, while the overrides and members of this class still exist for messages sent
// during destruction.
ZepWindow::~ZepWindow() { DestroyWindow(); }

bool ZepWindow::LoadModel(const std::wstring& path, utils::UtilsError* failure) {
  bool loaded = true;
  // Emptied first, so a missing or unreadable file cannot leave the previous model showing.
  model_ = MeshModel();
  if (FileExists(path)) {
    try {
      model_ = MeshModel::LoadFile(path);
    } catch (const utils::UtilsError& e) {
      loaded = false;
      if (failure != nullptr) *failure = e;
    }
  }
  if (model_.dirs.empty()) {
    ResetSelection(0, std::string());
  } else {
    ResetSelection(model_.dirs.front().id, model_.dirs.front().vert_id);
  }
  TakeCamera(model_);
  Repaint();
  return loaded;
}

bool ZepWindow::HasDirection(int id) const {
  return std::any_of(model_.dirs.begin(), model_.dirs.end(), [id](const MeshDirection& d) { return d.id == id; });
}

void ZepWindow::FitModel() {
  if (model_.vertices.empty()) return;
  const double r = GetRadius(GetCentroid());
  if (r > 0.0) {
    CRect client;
    GetClientRect(&client);
    const double side = std::min(client.Width(), client.Height());
    // With the margin at its cap of 0.2, side 400 and radius 2 the scale is 0.8 · 400 / 4 = 80.
    // Centring follows because the shift depends on the scale.
    SetFitScale((1.0 - std::min(scaleFraction_, kMaxMargin)) * side / (2.0 * r));
    Centre();
  }
  Repaint();
}

void ZepWindow::SetScaleFraction(double x) {
  scaleFraction_ = std::isfinite(x) ? 0.2 * std::clamp(x, 0.0, 1.0) : 0.0;
}

void ZepWindow::SetRecordIndex(const RecordMap& map) {
  time_ = 0.0;
  records_ = map;
  Repaint();
}

void ZepWindow::StartAnimation() { StartAnimationTimer(kAnimationTimer, kAnimationPeriodMs); }

// Time 0 is the undeflected model, whereas StopAnimationTimer keeps time_ and so freezes the
// current pose.
void ZepWindow::StopAnimation() {
  KillAnimationTimer();
  time_ = 0.0;
  Repaint();
}

void ZepWindow::StopAnimationTimer() {
  KillAnimationTimer();
  // The still view draws the selection again, where the time left the model.
  Repaint();
}

double ZepWindow::GetTimeStep() const {
  // Components whose frequency has no logarithm (0, below 0, not finite) are left out.
  int n = 0;
  double sumLog = 0.0;
  for (const MeshDirection& d : model_.dirs) {
    for (const RecordComponent& c : records_.FindRecords(static_cast<std::uint32_t>(d.id))) {
      if (!IsUsableFrequency(c.frequency)) continue;
      sumLog += std::log(c.frequency);
      ++n;
    }
  }
  if (n == 0) return 1.0;
  // The mean of the logarithms gives the geometric mean: 10 and 40 Hz give 20, so the step is 1 /
  // 50 = 0.02 and OnTimer adds 0.001 s per tick.
  return 1.0 / (kTicksPerPeriodFactor * std::exp(sumLog / n));
}

double ZepWindow::GetDeflectionFactor() {
  double maxAmp = 0.0;
  for (const MeshDirection& d : model_.dirs) {
    for (const RecordComponent& c : records_.FindRecords(static_cast<std::uint32_t>(d.id))) {
      if (std::isfinite(c.amplitude)) maxAmp = std::max(maxAmp, c.amplitude);
    }
  }
  if (maxAmp == 0.0) return 0.0;
  // Maps the largest single amplitude to scaleFraction_ of the radius: fraction 0.1, radius 3 and
  // amplitude 0.05 give 6.
  return scaleFraction_ * GetRadius(GetCentroid()) / maxAmp;
}

double ZepWindow::GetDirectionValue(const MeshDirection& direction) {
  // Without this the phases alone would deflect the resting model, since sin(phase) is rarely 0.
  if (time_ == 0.0) return 0.0;
  double s = 0.0;
  for (const RecordComponent& c : records_.FindRecords(static_cast<std::uint32_t>(direction.id))) {
    const double term = c.amplitude * std::sin(2.0 * kPi * c.frequency * time_ + c.phase);
    if (std::isfinite(term)) s += term;
  }
  return s;
}

CFont* ZepWindow::TextFont() const { return &GetTheme().Font(0); }

POINT ZepWindow::AxesOrigin(CDC* /*dc*/, const CRect& client) const {
  return POINT{client.right - 50, client.top + 50};
}

// Keeps the selected point at the same fraction of the window: at x = 100 of 400 it moves to 200
// of 800. It must be projected before and after the base call, which changes the stored size. A
// stored size of 0 makes the fractions non-finite, and the shift is then skipped.
void ZepWindow::ApplyStoredSize(int width, int height) {
  const std::array<double, 4> p = GetSelectedPosition();
  const Point3 selected{p[0], p[1], p[2]};
  const ViewPoint before = Project(selected);
  const double fx = before.x / width_;
  const double fy = before.y / height_;
  ModelView::ApplyStoredSize(width, height);
  const ViewPoint after = Project(selected);
  const double dx = width * fx - after.x;
  const double dy = height * fy - after.y;
  if (std::isfinite(dx) && std::isfinite(dy)) AddShift(dx, dy);
}

void ZepWindow::OnTimer(UINT_PTR id) {
  // A timer message can still be queued after its timer is killed, so the id must also match the
  // stored one.
  if (id == kAnimationTimer && id == animationTimer_) {
    time_ += GetTimeStep() / kTicksPerSecond;
    Repaint();
  } else if (id == kBlinkTimer && id == blinkTimer_) {
    blink_ = blink_ == 0 ? 1 : 0;
    Repaint();
  }
}

}  // namespace zep
