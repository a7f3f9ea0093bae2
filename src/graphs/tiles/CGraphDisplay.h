#pragma once
// A text tile: one text on a filled background, optionally framed, in a fixed font or in
// the largest theme font that fits. A renewed value can blank the text for a moment.

#include "controls/CWndDoubleBuffer.h"
#include "platform/base/CString.h"

class CBrush;
class CFont;

class CGraphDisplay : public CWndDoubleBuffer {
 public:
  static constexpr UINT_PTR kFlashTimer = 0;
  static constexpr UINT kFlashMilliseconds = 200;

  CGraphDisplay();
  ~CGraphDisplay() override;

  void SetText(const CString& text);
  // Redraws only when the text differs (case-sensitive).
  void SetTextIfChanged(const CString& text);
  // The background alone for a moment, then the new text.
  void SetTextFlash(const CString& text);
  // Stores the text (none gives the empty text) without redrawing.
  void SetRawText(const wchar_t* text);
  void Refresh() { Redraw(); }
  int GetHeightForLines(int n);

  const CString& GetText() const { return text_; }
  bool IsBlanked() const { return blanked_; }
  // The text the last drawing showed ("-" when it fitted no font; empty while blanked).
  const CString& GetDrawnText() const { return drawnText_; }
  int GetDrawCount() const { return drawCount_; }

  bool fitFont = false;
  bool framed = true;
  COLORREF textColour;
  CFont* font;
  CBrush* background = nullptr;
  UINT format = 4;  // DT_VCENTER
  // Pixels at the right edge the text keeps clear of (another window's tile stands there).
  int textRightInset = 0;

  void OnResize(int width, int height) override;
  void Draw(CDC* dc) override;

 protected:
  void OnTimer(UINT_PTR id) override;

 private:
  CString text_;
  CString drawnText_;
  bool blanked_ = false;
  int drawCount_ = 0;
};
