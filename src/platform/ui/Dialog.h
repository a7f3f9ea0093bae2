#pragma once
// CDialog: a window run modally by DoModal (or created modeless by Create). There are no
// resource templates: a subclass describes its window in m_template (style, rectangle,
// centring, caption) in its constructor. Enter calls OnOK and Escape OnCancel (both end the
// dialog by default), Tab moves the focus through the tab order; WM_CLOSE cancels.

#include "platform/ui/Wnd.h"

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The colour dialogs fill their background with (the system's button face).
inline constexpr COLORREF kDialogFaceColor = RGB(240, 240, 240);

namespace pm {
// What a dialog template would tell: the window's style, its rectangle (pixels, in the parent's
// client coordinates, or the screen's for a dialog without parent), whether it is centred over
// its parent (or the screen), and the caption.
struct DialogTemplate {
  DWORD style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS;
  RECT rect{0, 0, 320, 200};
  bool centred = true;
  CString caption;
};
}  // namespace pm

class CDialog : public CWnd {
 public:
  CDialog() = default;
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);

  // Disables the owner (the parent, else the main window unless this is the main window), makes
  // the window, sends WM_INITDIALOG (OnInitDialog; TRUE = focus to the first tab stop), runs the
  // modal loop, then enables the owner again, destroys the window and returns the result
  // (-1 when the window could not be made).
  virtual INT_PTR DoModal();
  // Modeless: makes the window and runs OnInitDialog.
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  using CWnd::Create;

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  // Ends the modal loop with the result (a modeless dialog is hidden).
  void EndDialog(int result);

  BOOL PreTranslateMessage(MSG* msg) override;

  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnClose() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  pm::DialogTemplate m_template;

 private:
  BOOL MakeWindow(CWnd* parent);
  bool modal_ = false;
};
