#pragma once
// The base of the instrument's dialogs: a framed child of the main window drawn over the
// page, run in its own modal loop by DoModal, taking its commands from the soft keys or the
// function buttons. DoModal saves the page's keys and gives them back, disables the other
// windows of the owner meanwhile and greys the main window's Close.

#include <functional>

#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

class MyDialog : public CWnd {
 public:
  // Results of DoModal.
  static constexpr int kOk = 1;
  static constexpr int kCancel = 2;
  static constexpr UINT kBlinkTimer = 0;
  static constexpr UINT kReasonTimer = 1;
  static constexpr UINT kReasonPollMs = 100;

  MyDialog();
  ~MyDialog() override;

  // Runs the dialog; the result that ended its loop, or 2 when its window could not be made
  // or the loop ended without a result (a quit, the window destroyed from outside).
  static int DoModal(MyDialog& dialog);
  int DoModal() { return DoModal(*this); }
  // Ends the modal loop with the result while the dialog runs modally; else nothing.
  void EndIfModal(int result);
  // What Enter does: OnOk and the end with 1, unless AcceptsOk keeps the dialog open.
  void EndWithOk();
  bool IsModal() const { return modal_; }

  // Lays the dialog out and sets its keys; true gives it the focus.
  virtual bool OnInitDialog();
  // Before Enter ends the dialog: false keeps it open (the dialog has told why).
  virtual bool AcceptsOk() { return true; }
  // Before Enter ends the dialog with 1.
  virtual void OnOk() {}
  // After the dialog got the focus.
  virtual void OnGotFocus() {}
  // What the log calls the dialog when it opens and closes (what a user would call it).
  virtual CString LogName() const { return L"Dialog"; }

  // The frame rectangle along the rect, no fill; nothing without a frame pen.
  void DrawBorder(CDC& dc, const RECT& rect);

  // Shown and hidden intervals (ms) of blinking; both above 0 make the dialog blink.
  void SetBlinking(UINT shownMs, UINT hiddenMs);
  // A box that tells why something cannot be done now stands only while its reason holds:
  // run modally, it ends with kCancel once the reason is gone, and it is hidden and ends as
  // soon as another dialog opens, so that two boxes never lie one over the other.
  void SetStandsWhile(std::function<bool()> reason) { reason_ = std::move(reason); }

  BOOL PreTranslateMessage(MSG* msg) override;
  void EndModalLoop(int result) override;

 protected:
  int OnCreate(LPCREATESTRUCT create) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSetFocus(CWnd* oldWnd) override;
  void OnTimer(UINT_PTR id) override;

  // Keys 124 to 135 (F13 to F24): the instrument keypad, handled by the main window.
  static bool IsKeypadKey(UINT code);
  static bool IsKeyDown(const MSG& msg);

  bool modal_ = false;
  UINT shownMs_ = 0;
  UINT hiddenMs_ = 0;
  CBrush* background_ = nullptr;
  CPen* framePen_ = nullptr;
  COLORREF textColour_ = 0;
  CFont* font_ = nullptr;

 private:
  // Ends the dialog standing on a reason (hidden at once) when another one opens; that
  // dialog, or null.
  static MyDialog* GiveWayTo(const MyDialog& opening);

  bool endedByCall_ = false;
  bool gaveWay_ = false;
  std::function<bool()> reason_;
};
