#pragma once
// A window for the window-system tests: records what it receives into a shared log as short
// texts ("name:what"), fills its client area with its colour when painted, and lets a test hook
// key downs, private messages and PreTranslateMessage.

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndDc.h"

namespace pm::test {

using EventLog = std::vector<std::string>;

class ProbeWnd : public CWnd {
 public:
  ProbeWnd(std::string name, EventLog* log, COLORREF fill = RGB(255, 255, 255))
      : name_(std::move(name)), log_(log) {
    fill_ = fill;
  }
  ~ProbeWnd() override { DestroyWindow(); }

  // A child at rect (parent's client coordinates), visible.
  bool MakeChild(CWnd* parent, const RECT& rect, UINT id = 0, DWORD extraStyle = 0) {
    return Create(nullptr, L"", WS_CHILD | WS_VISIBLE | extraStyle, rect, parent, id) != FALSE;
  }
  bool MakeTop(const RECT& rect, DWORD extraStyle = 0) {
    return CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE | extraStyle, rect, nullptr, 0) != FALSE;
  }

  int paints = 0;
  std::vector<UINT> keyDowns;      // virtual keys, in order
  std::vector<UINT> keyDownFlags;  // nFlags of each
  std::vector<UINT> keyUpFlags;
  std::vector<UINT> sysKeyDowns;
  std::vector<wchar_t> chars;
  std::vector<CPoint> clicks;      // client coordinates of WM_LBUTTONDOWN
  std::vector<std::pair<UINT_PTR, std::uint64_t>> timers;  // id, steady ms when it fired
  std::function<LRESULT(UINT, WPARAM, LPARAM)> onApp;      // WM_APP and above
  std::function<BOOL(MSG*)> onPreTranslate;
  std::function<void(UINT)> onKey;
  std::function<void(UINT_PTR)> onTimer;
  COLORREF fill_;

  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN) Log("pre", static_cast<UINT>(msg->wParam));
    return onPreTranslate ? onPreTranslate(msg) : FALSE;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_APP && onApp) return onApp(message, wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
  int OnCreate(LPCREATESTRUCT cs) override {
    Log("create");
    return CWnd::OnCreate(cs);
  }
  void OnDestroy() override {
    Log("destroy");
    CWnd::OnDestroy();
  }
  void OnNcDestroy() override {
    Log("ncdestroy");
    CWnd::OnNcDestroy();
  }
  void OnSize(UINT, int cx, int cy) override { Log("size", static_cast<UINT>(cx), static_cast<UINT>(cy)); }
  void OnPaint() override {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, fill_);
    ++paints;
  }
  void OnTimer(UINT_PTR id) override {
    timers.emplace_back(id, pm::SteadyMs());
    if (onTimer) onTimer(id);
  }
  void OnKeyDown(UINT key, UINT, UINT flags) override {
    keyDowns.push_back(key);
    keyDownFlags.push_back(flags);
    if (onKey) onKey(key);
  }
  void OnKeyUp(UINT, UINT, UINT flags) override { keyUpFlags.push_back(flags); }
  void OnSysKeyDown(UINT key, UINT, UINT) override { sysKeyDowns.push_back(key); }
  void OnChar(UINT ch, UINT, UINT) override { chars.push_back(static_cast<wchar_t>(ch)); }
  void OnLButtonDown(UINT, CPoint pt) override {
    clicks.push_back(pt);
    Log("down", static_cast<UINT>(pt.x), static_cast<UINT>(pt.y));
  }
  void OnLButtonDblClk(UINT, CPoint) override { Log("dblclk"); }
  void OnSetFocus(CWnd*) override { Log("setfocus"); }
  void OnKillFocus(CWnd*) override { Log("killfocus"); }
  void OnEnable(BOOL enable) override { Log(enable ? "enable" : "disable"); }

 private:
  void Log(const std::string& what) {
    if (log_) log_->push_back(name_ + ":" + what);
  }
  void Log(const std::string& what, UINT a) { Log(what + " " + std::to_string(a)); }
  void Log(const std::string& what, UINT a, UINT b) { Log(what + " " + std::to_string(a) + "," + std::to_string(b)); }

  std::string name_;
  EventLog* log_;
};

// Filters a log down to the lines that contain the text.
inline EventLog Only(const EventLog& log, const std::string& part) {
  EventLog out;
  for (const auto& l : log) {
    if (l.find(part) != std::string::npos) out.push_back(l);
  }
  return out;
}

}  // namespace pm::test
