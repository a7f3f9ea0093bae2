#pragma once
// The instrument's edit field. The keypad has no letter keys, so ten keys of the key strip
// (the soft-key bar or the function button panel) type like a telephone: each key stands for
// a group of characters, tapping it again within a second steps to the next one, holding it
// steps on its own every half second after two, and a pause or another key accepts the
// character. The character not yet accepted is shown selected. The field tells its parent
// when it gains (lParam 0) or loses (1) the focus with kFocusMessage (wParam: its window).

#include <memory>

#include "platform/ui/Edit.h"

class KeyCaption;

class MyDisplay : public CEdit {
 public:
  // What the field needs of the key strip that types into it.
  class KeyboardInterface {
   public:
    virtual ~KeyboardInterface() = default;
    virtual void NextPage() = 0;
    virtual int GetLastPage() = 0;
    virtual int GetPage() = 0;
    // The ten letter-key captions of a page (null when the page has none).
    virtual const KeyCaption* GetKeyTable(int page) = 0;
    // 0-9 for a letter key, any other value for another key.
    virtual int GetKeyIndex(UINT vk) = 0;
    virtual UINT GetPageKey() = 0;
    virtual bool IsKeyActive(UINT vk) = 0;
    // A page of cursor keys, which types nothing.
    virtual bool IsControlPage(int page) = 0;
    virtual UINT TranslateKey(int page, UINT vk) = 0;
  };
  class KeyboardInterfaceOld;
  class KeyboardInterfaceNew;

  static constexpr UINT kFocusMessage = 0x800B;
  static constexpr UINT_PTR kAcceptTimer = 0;
  static constexpr UINT_PTR kHeldTimer = 1;
  static constexpr UINT kAcceptMs = 1000;
  static constexpr UINT kFirstStepMs = 2000;
  static constexpr UINT kNextStepMs = 500;

  MyDisplay();
  ~MyDisplay() override;

  // A field of control id 1 at (x, y) in the parent; the keyboard interface follows the key
  // mode in use (the soft-key bar when SoftKeyMode is set). A negative limit is the default.
  BOOL Create(CWnd* parent, CFont* font, COLORREF textColour, CBrush* focusBrush, CBrush* normalBrush,
              DWORD extraStyle, int textLimit, int x, int y, int width, int height, bool multiLine,
              bool selectOnFocus);
  // For tests and owners with a key strip of their own; the field owns it.
  void SetKeyboardInterface(std::unique_ptr<KeyboardInterface> keyboard);

  // The text read as a number; DBL_MAX when none (or not a finite one) could be read.
  double GetDouble();
  // The text read as an int; false (out unchanged) when none in the int range could be read.
  bool GetInt(int* out);
  // Sets the text only when it differs, so caret and selection stay otherwise.
  void SetTextIfChanged(const wchar_t* text);
  void SelectAll();
  // Multi-line fields only: the text as a new last line.
  void AppendLine(const CString& text);
  // Multi-line fields only: a line break at the caret.
  void NewLine();

  // Text colour and the backgrounds with and without the focus; the field is repainted.
  void SetColours(COLORREF textColour, CBrush* focusBrush, CBrush* normalBrush);

  // Characters the field never takes, however they are typed (the on-screen keys leave them
  // out too): a name cannot hold a character its file name may not.
  void SetExcludedChars(const CString& excluded) { excluded_ = excluded; }
  bool IsTyped() const { return typed_; }
  void SetClickThrough(bool on) { clickThrough_ = on; }
  int GetPendingKey() const { return pendingKey_; }
  bool IsMultiLineField() const { return multiLine_; }

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void OnTimer(UINT_PTR id) override;
  void OnSetFocus(CWnd* oldWnd) override;
  void OnKillFocus(CWnd* newWnd) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnChar(UINT ch, UINT repeatCount, UINT flags) override;
  HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;

 private:
  bool OnKeyDownMessage(MSG& msg);
  bool OnKeyUpMessage(const MSG& msg);
  void TapKey(int k, int page);
  // The pending character is accepted: the selection collapses to its end.
  void AcceptPending();
  void ResetPending();
  void PostFocusChange(LPARAM gained);

  std::unique_ptr<KeyboardInterface> keyboard_;
  COLORREF textColour_ = 0;
  CBrush* focusBrush_ = nullptr;
  CBrush* normalBrush_ = nullptr;
  CFont* font_ = nullptr;
  int textLimit_ = 0;
  bool multiLine_ = false;
  bool selectOnFocus_ = false;
  bool clickThrough_ = false;
  bool typed_ = false;
  CString excluded_;
  int pendingKey_ = -1;
  int cyclePos_ = 0;
  bool held_ = false;
};
