/*
 * Types the values of a test case into a peer program's input boxes, then reads the peer's results
 * back and rates the solver's against them. The constructor looks the boxes up once and keeps
 * three lists of window handles; with empty lists SendInput types nothing and RunCase compares
 * nothing. A case is one SendInput per box, in list order, followed by RunCase. Both work on
 * current_ and nextIndex_, which RunCase resets at its end. The counters and the worst cases
 * outlive a case, and the statistics text is made from them.
 */
#include "modules/advbalancer/BalanceCrossCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "analysis/PolarComplex.h"
#include "controls/draw/WindowHelpers.h"
#include "core/fs/AppPaths.h"
#include "core/fs/FileHelpers.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/log/Logger.h"
#include "platform/base/CodePage.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowFind.h"
#include "platform/ui/Wnd.h"

namespace {

constexpr int kReadLength = 32;
constexpr double kErrorLimits[3] = {1, 5, 10};
// Percent limits used with both signs: CountCase tests above +5 and at or below -5 with the same
// entry.
constexpr double kResidualLimits[4] = {0, 5, 10, 25};

std::vector<HWND> VisibleTextBoxes(CWnd* parent) {
  std::vector<HWND> boxes;
  for (CWnd* w : ListChildWindows(parent, BalanceCrossCheck::kTextBoxClass, nullptr, true)) boxes.push_back(w->m_hWnd);
  return boxes;
}

void AppendFormat(std::string& out, const wchar_t* format, double value) {
  CString text;
  text.Format(format, value);
  out += pm::WideToUtf8(text.str());
}

}  // namespace

BalanceCrossCheck::BalanceCrossCheck(int points, int planes, const std::wstring& dataDir)
    : points_(points), planes_(planes), dataDir_(dataDir) {
  FindInputWindows();
}

// Leaves the lists empty rather than half filled, so no partial set of boxes is typed into or
// compared.
void BalanceCrossCheck::GiveUp(const wchar_t* why) {
  MainLog.WriteLog(0, L"Cross-check: %s for %d planes and %d points; no case is compared", why, planes_, points_);
  inputWindows_.clear();
  massWindows_.clear();
  residualWindows_.clear();
}

void BalanceCrossCheck::FindInputWindows() {
  CWnd* main = CWnd::FromHandle(FindWindowW(nullptr, kPeerTitle));
  if (main == nullptr || points_ < 1 || planes_ < 1) return;
  CString caption;
  caption.Format(kPlaneFormCaption, planes_);
  CWnd* form = FindChildWindow(main, caption);
  // Without a form captioned for this number of planes, the general balancing form is tried, which
  // is laid out in group frames instead of tab pages.
  if (form == nullptr) {
    FindInputWindowsInForm(main);
    return;
  }
  if (form->GetWindow(GW_CHILD) == nullptr) return;
  const std::vector<CWnd*> pages = ListChildWindows(form, kTabPageClass, nullptr, true);
  const std::size_t runBoxes = 2 * static_cast<std::size_t>(points_);
  bool resultsTaken = false;
  // Pages and their boxes are walked from last to first, so inputWindows_ runs against the listing
  // order. The first 2 * points_ visible boxes belong to the initial run.
  for (auto page = pages.rbegin(); page != pages.rend(); ++page) {
    const std::vector<CWnd*> boxes = ListChildWindows(*page, kTextBoxClass, nullptr, false);
    const int n = static_cast<int>(boxes.size());
    for (auto box = boxes.rbegin(); box != boxes.rend(); ++box) {
      // Invisible boxes are no inputs, but they stay in boxes and still count for the result
      // positions below.
      if (!(*box)->IsWindowVisible()) continue;
      inputWindows_.push_back((*box)->m_hWnd);
      if (inputWindows_.size() != runBoxes || resultsTaken) continue;
      // The page of the initial run: its other boxes are results; the earlier pages
      // hold the trial runs' inputs.
      resultsTaken = true;
      // The result boxes sit at fixed places counted from the end of this page's boxes.
      if (n - 34 - 2 * (planes_ - 1) < 0 || n - 65 - 2 * (points_ - 1) < 0) {
        GiveUp(L"a tab page holds fewer boxes than the result positions need");
        return;
      }
      // With 2 planes the masses come from n - 33 to n - 36, and with 4 points the residuals come
      // from n - 65, n - 67, n - 69 and n - 71, so such a page needs at least 71 boxes. The check
      // above tests the lowest index of both groups.
      for (int k = 0; k < planes_; ++k) {
        massWindows_.push_back(boxes[static_cast<std::size_t>(n - 33 - 2 * k)]->m_hWnd);
        massWindows_.push_back(boxes[static_cast<std::size_t>(n - 34 - 2 * k)]->m_hWnd);
      }
      for (int k = 0; k < points_; ++k) residualWindows_.push_back(boxes[static_cast<std::size_t>(n - 65 - 2 * k)]->m_hWnd);
      // Ends only this page's loop. The outer loop goes on to the earlier pages, where
      // resultsTaken keeps the results from being taken twice.
      break;
    }
  }
  if (!resultsTaken) GiveUp(L"the tab pages hold fewer input boxes than the initial run needs");
}

void BalanceCrossCheck::FindInputWindowsInForm(CWnd* main) {
  // Pairs of planes and points, in that order. Another size leaves the lists empty without a log
  // entry.
  static constexpr int kSizes[][2] = {{1, 1}, {1, 2}, {1, 4}, {2, 2}, {2, 4}, {3, 3}, {3, 4}, {4, 4}};
  const bool served = std::any_of(std::begin(kSizes), std::end(kSizes),
                                  [&](const int* s) { return s[0] == planes_ && s[1] == points_; });
  if (!served) return;
  CWnd* form = FindChildWindow(main, kBalancingFormCaption);
  if (form == nullptr) return;
  const std::vector<CWnd*> frames = ListChildWindows(form, kGroupFrameClass, nullptr, true);
  if (frames.size() < 3) {
    GiveUp(L"the balancing form has fewer than three group frames");
    return;
  }
  std::vector<CWnd*> inputs = ListChildWindows(frames[0], kTextBoxClass, nullptr, true);
  // The typing order must follow the places on the form, because the blocks below are found by
  // index alone.
  std::stable_sort(inputs.begin(), inputs.end(), WindowPosLess);
  const std::size_t run = 2 * static_cast<std::size_t>(points_);
  const std::size_t block = 2 + run;
  if (inputs.size() < run + static_cast<std::size_t>(planes_) * block) {
    GiveUp(L"the input frame holds fewer boxes than the case needs");
    return;
  }
  // Per plane the trial mass and angle come first on the form and are typed last.
  for (int p = 0; p < planes_; ++p) {
    // For 2 planes and 4 points run is 8 and block is 10, so at least 28 boxes are needed. Plane 0
    // starts at box 8: boxes 8 and 9 move behind boxes 10 to 17. Plane 1 does the same from box
    // 18.
    const auto first = inputs.begin() + static_cast<std::ptrdiff_t>(run + p * block);
    std::rotate(first, first + 2, first + static_cast<std::ptrdiff_t>(block));
  }
  for (CWnd* w : inputs) inputWindows_.push_back(w->m_hWnd);
  massWindows_ = VisibleTextBoxes(frames[2]);
  const std::vector<HWND> residuals = VisibleTextBoxes(frames[1]);
  // Only every second box is kept, so residualWindows_ has one entry per residual, as RunCase
  // expects.
  for (std::size_t i = 0; i < residuals.size(); i += 2) residualWindows_.push_back(residuals[i]);
}

void BalanceCrossCheck::SendInput(const CString& text) {
  if (nextIndex_ < 0 || static_cast<std::size_t>(nextIndex_) >= inputWindows_.size()) return;
  std::string ansi;
  pm::EncodeCodePage(pm::kAnsiCodePage, text.str(), ansi);
  // The text is recorded even if the handle no longer gives a window, and nextIndex_ moves on as
  // well, so the values that follow still go to their own boxes.
  current_.inputs.push_back(ansi);
  if (CWnd* box = CWnd::FromHandle(inputWindows_[static_cast<std::size_t>(nextIndex_)]))
    box->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.GetString()));
  ++nextIndex_;
}

// Drops a partly typed case, so that the next SendInput starts again at the first box with an
// empty record.
void BalanceCrossCheck::Restart() {
  nextIndex_ = 0;
  current_ = Case();
}

double BalanceCrossCheck::ParseValue(const std::wstring& text) {
  std::string narrow = pm::WideToUtf8(text);
  std::replace(narrow.begin(), narrow.end(), ',', '.');
  const char* begin = narrow.c_str();
  char* end = nullptr;
  // Only spaces may follow the place where strtod stops: "12,5 " gives 12.5, while "1,234.5"
  // becomes "1.234.5", stops at the second point and gives NaN. An empty text gives NaN because
  // nothing was consumed.
  const double value = std::strtod(begin, &end);
  while (end && *end == ' ') ++end;
  if (end == begin || (end && *end != '\0') || !std::isfinite(value)) {
    MainLog.WriteLog(0, L"Cross-check: the peer's text \"%s\" is no number", text);
    return std::numeric_limits<double>::quiet_NaN();
  }
  return value;
}

double BalanceCrossCheck::ReadValue(HWND box) const {
  // Zero-filled, so a handle without a window leaves an empty text, which becomes NaN. The extra
  // element is for the terminator, which WM_GETTEXT includes in its size.
  wchar_t buffer[kReadLength + 1] = {};
  if (CWnd* wnd = CWnd::FromHandle(box)) wnd->SendMessage(WM_GETTEXT, kReadLength + 1, reinterpret_cast<LPARAM>(buffer));
  return ParseValue(buffer);
}

void BalanceCrossCheck::RunCase(const std::vector<AdvBalancerMass>& masses,
                                const std::vector<AdvBalancerVibration>& residuals) {
  if (!masses.empty() && massWindows_.size() == 2 * masses.size()) {
    ++tested_;
    nextIndex_ = 0;
    std::vector<AdvBalancerMass> peer;
    double peerLargest = 0;
    for (std::size_t i = 0; i < masses.size(); ++i) {
      const double mass = ReadValue(massWindows_[static_cast<std::size_t>(nextIndex_++)]);
      const double angle = ReadValue(massWindows_[static_cast<std::size_t>(nextIndex_++)]);
      peer.emplace_back(mass, angle);
      peerLargest = std::max(peerLargest, std::abs(ComplexFromPolar(mass, angle)));
    }
    // A second pass, since errorPercent2 needs the largest peer mass of all planes. The difference
    // is taken between vectors, so a wrong angle counts as well as a wrong mass. With peer masses
    // 10 and 2 and a difference of 1 in the second plane, errorPercent1 is 50 and errorPercent2 is
    // 10.
    for (std::size_t i = 0; i < masses.size(); ++i) {
      const std::complex<double> o = ComplexFromPolar(peer[i].magnitude, peer[i].angle);
      const std::complex<double> s = ComplexFromPolar(masses[i].magnitude, masses[i].angle);
      const double d = std::abs(s - o);
      current_.peerMasses.insert(current_.peerMasses.end(), {peer[i].magnitude, peer[i].angle});
      current_.solverMasses.insert(current_.solverMasses.end(), {masses[i].magnitude, masses[i].angle});
      current_.errorPercent1.push_back(d / std::abs(o) * 100);
      current_.errorPercent2.push_back(d / peerLargest * 100);
      // The running maximum must stay the first argument: std::max returns that one when the other
      // is NaN, so an unreadable peer value does not replace it.
      current_.maxError1 = std::max(current_.maxError1, current_.errorPercent1.back());
      current_.maxError2 = std::max(current_.maxError2, current_.errorPercent2.back());
    }
    current_.solverResiduals = residuals;
    if (residualWindows_.size() < residuals.size())
      MainLog.WriteLog(0, L"Cross-check: %d residual boxes for %d residuals", static_cast<int>(residualWindows_.size()),
                       static_cast<int>(residuals.size()));
    const std::size_t read = std::min(residuals.size(), residualWindows_.size());
    for (std::size_t i = 0; i < read; ++i) current_.peerResiduals.emplace_back(ReadValue(residualWindows_[i]), 0.0);
    double u = 0;
    double t = 0;
    for (const AdvBalancerVibration& v : current_.peerResiduals) u = std::max(u, v.magnitude);
    for (const AdvBalancerVibration& v : residuals) t = std::max(t, v.magnitude);
    // Compares the largest residual of each side, not point by point. Solver 1.2 against peer 1.0
    // gives +20, so a positive error means the solver leaves more vibration.
    current_.residualError = (t - u) / u * 100;
    // These three steps work on current_ and must come before the reset below; writing comes last
    // so that the file includes this case.
    CountCase();
    KeepWorstCase();
    WriteStatistics();
  }
  // Also reached by a skipped case, whose inputs would otherwise be recorded as part of the next
  // one.
  nextIndex_ = 0;
  current_ = Case();
}

// The counters are cumulative: a residual error of 12 raises the positive counters for 0, 5 and
// 10, but not the one for 25.
void BalanceCrossCheck::CountCase() {
  for (int i = 0; i < 3; ++i) {
    if (current_.maxError1 > kErrorLimits[i]) ++error1_[i];
    if (current_.maxError2 > kErrorLimits[i]) ++error2_[i];
  }
  for (int i = 0; i < 4; ++i) {
    if (current_.residualError > kResidualLimits[i]) ++positive_[i];
    if (current_.residualError <= -kResidualLimits[i]) ++negative_[i];
  }
}

// Keeps the list sorted from the largest residual error down by inserting before the first case
// that is not larger; on a tie the newer case comes first. A full list drops its last case, or
// refuses the new one if all kept cases are larger.
bool BalanceCrossCheck::KeepWorstCase() {
  const auto at = std::find_if(worstCases_.begin(), worstCases_.end(),
                               [&](const Case& kept) { return !(kept.residualError > current_.residualError); });
  if (at != worstCases_.end()) {
    worstCases_.insert(at, current_);
    if (worstCases_.size() > kKeptCases) worstCases_.resize(kKeptCases);
    return true;
  }
  if (worstCases_.size() >= kKeptCases) return false;
  worstCases_.push_back(current_);
  return true;
}

// The handles are not looked up again, so later cases are skipped. The counters keep their totals.
void BalanceCrossCheck::Clear() {
  worstCases_.clear();
  inputWindows_.clear();
  massWindows_.clear();
  residualWindows_.clear();
  current_ = Case();
  nextIndex_ = 0;
}

std::wstring BalanceCrossCheck::StatisticsPath() const {
  const std::wstring data = dataDir_.empty() ? AppPaths::Get().DataDir : dataDir_;
  CString name;
  name.Format(L"peer_%dx%d.txt", points_, planes_);
  return JoinPath(JoinPath(data, L"peer"), name.str());
}

std::string BalanceCrossCheck::FormatStatistics() const {
  CString head;
  head.Format(
      L"tested: %d, residual error >0%%: %4d, residual error >+5%%: %4d, residual error >+10%%: %4d, "
      L"residual error >+25%%: %4d\n"
      L"tested: %d, residual error <0%%: %4d, residual error <-5%%: %4d, residual error <-10%%: %4d, "
      L"residual error <-25%%: %4d\n"
      L"tested: %d, error1 >1%%: %d, error1 >5%%: %d, error1 >10%%: %d\n"
      L"tested: %d, error2 >1%%: %d, error2 >5%%: %d, error2 >10%%: %d\n",
      tested_, positive_[0], positive_[1], positive_[2], positive_[3], tested_, negative_[0], negative_[1],
      negative_[2], negative_[3], tested_, error1_[0], error1_[1], error1_[2], tested_, error2_[0], error2_[1],
      error2_[2]);
  std::string out = pm::WideToUtf8(head.str());
  const auto numbers = [&out](const char* label, const std::vector<double>& values) {
    out += label;
    for (double v : values) AppendFormat(out, L"%6.2f, ", v);
  };
  for (const Case& c : worstCases_) {
    out += "\nresidual error [%]: ";
    AppendFormat(out, L"%6.2f, ", c.residualError);
    out += "\ninput: ";
    for (const std::string& input : c.inputs) out += input + ", ";
    numbers("\noutputBrenk:  ", c.solverMasses);
    for (const AdvBalancerVibration& v : c.solverResiduals) AppendFormat(out, L"%6.2f, ", v.magnitude);
    numbers("\noutputPeer:  ", c.peerMasses);
    for (const AdvBalancerVibration& v : c.peerResiduals) AppendFormat(out, L"%6.2f, ", v.magnitude);
    numbers("\nerrorPercent1: ", c.errorPercent1);
    numbers("\nerrorPercent2: ", c.errorPercent2);
    out += "\n";
  }
  return out;
}

void BalanceCrossCheck::WriteStatistics() const {
  const std::wstring path = StatisticsPath();
  CreateDirOrThrow(CString(GetParentDir(path).c_str()), true);
  const std::string text = FormatStatistics();
  // A failed save is only logged and the run goes on; the next compared case writes the whole text
  // again.
  if (!SafeSaveFile(path, text)) MainLog.WriteLog(0, L"Cross-check statistics %s not saved", path);
}
