#pragma once
// The dialog for typing one text or number: a title, an optional explanation and one
// multi-tap edit field, sized to its texts and centred on the main window. It sets up the
// key strip for letters or digits (without the characters the caller excludes) and, after
// OK, holds the text without trailing blanks (numbers with a decimal point, never a comma).
// A name entry keeps the name as typed and refuses one that ends with a blank or a dot.

#include "controls/MyStaticDisplay.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/MyDisplay.h"
#include "platform/base/CString.h"

class CTextEditDlg : public MyDialog {
 public:
  // Keyboard modes.
  static constexpr int kTextMode = 0;
  static constexpr int kNumberMode = 1;
  static constexpr int kTimeMode = 2;  // numbers with ":" for times

  // excluded: characters the entry keys leave out. numeric gives mode 1, else mode 0.
  CTextEditDlg(const CString& title, const CString& text, int maxLength, const CString& excluded, bool numeric,
               const CString& label = CString());
  // The same with a keyboard mode 0, 1 or 2.
  static CTextEditDlg CTextEditDlgMode(const CString& title, const CString& text, int maxLength,
                                       const CString& excluded, int mode, const CString& label = CString());
  // The entry of a name that becomes a file or folder name: text mode, the excluded
  // characters left out however they are typed, and no on-screen keyboard over the page
  // (the letter keys of the key strip or the button panel type the name).
  static CTextEditDlg NameEntry(const CString& title, const CString& text, int maxLength, const CString& excluded);
  ~CTextEditDlg() override;

  void SetText(const CString& text) { text_ = text; }
  CString GetText() const { return text_; }
  void FocusEdit();
  // -1 (the default, or beyond the text) selects the whole text; else the caret stands there.
  void SetCaretPosition(int position) { caretPosition_ = position; }
  int GetMode() const { return mode_; }
  // The characters the entry keys leave out.
  const CString& GetExcluded() const { return excluded_; }
  MyDisplay& Edit() { return edit_; }
  // The excluded characters are left out however they are typed (from the PC keyboard too),
  // not only from the on-screen keys.
  void LeaveOutTypedExcluded() { leaveOutTyped_ = true; }

  bool OnInitDialog() override;
  CString LogName() const override { return L"Text entry"; }
  bool AcceptsOk() override;
  void OnOk() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Whether the dialog shows the on-screen keyboard (where the touch screen is used).
  bool ShowsOnScreenKeyboard() const { return onScreenKeyboard_; }
  // The line under the field that says the text is as long as it can be (shown once reached).
  const MyStaticDisplay& LimitLine() const { return limitLine_; }

 private:
  struct ModeTag {};
  CTextEditDlg(ModeTag, const CString& title, const CString& text, int maxLength, const CString& excluded, int mode,
               const CString& label, bool nameEntry = false);
  void PrepareKeys();
  void ShowLimitLine();

  MyStaticDisplay titleLabel_;
  MyStaticDisplay label_;
  MyStaticDisplay limitLine_;
  CString title_;
  CString labelText_;
  CString text_;
  MyDisplay edit_;
  bool leaveOutTyped_ = false;
  bool nameEntry_ = false;
  bool onScreenKeyboard_ = true;
  CString excluded_;
  int mode_ = kTextMode;
  int maxLength_ = 0;
  int caretPosition_ = -1;
  int fieldWidth_ = 0;
  int fieldBottom_ = 0;  // the edit field's bottom edge in the dialog
};
