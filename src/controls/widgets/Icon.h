#pragma once
// A module icon of the launcher: a child window that shows its piece of the launcher's
// background, a frame, the module's picture and its label, with another frame, picture and
// label colour while it has the focus. Single presses, releases and moves go on to the
// launcher (in the launcher's coordinates), which selects and drags the icons; a double
// click fires the icon's click event on the release that follows it.

#include "controls/Picture.h"
#include "platform/base/CString.h"
#include "platform/ui/Wnd.h"

class BitmapBuffer;

class Icon : public CWnd {
 public:
  // What a double click on the icon does (the launcher opens the module).
  class ClickEvent {
   public:
    virtual ~ClickEvent() = default;
    virtual void OnClick(Icon* icon) = 0;
  };

  Icon() = default;
  ~Icon() override;

  void SetClickEvent(ClickEvent* event) { clickEvent_ = event; }
  void SetLabelText(const CString* label) { label_ = label; }
  void SetResources(BitmapBuffer* background, Picture* focusedFrame, Picture* normalFrame);
  // The module's pictures from the skin; without a selected picture the normal one serves
  // for both.
  void LoadPictures(int module);
  // A child of the launcher page (hidden until placed) with the module's index as id.
  BOOL CreateInParent(CWnd* parent, UINT id);

  Picture& GetPicture() { return picture_; }
  Picture& GetFocusedPicture() { return focusedPicture_; }
  // The label as drawn: wrapped to the width the skin's label mode leaves (kept until the
  // label, that width or the DC's font changes).
  const CString& GetWrappedLabel(CDC* dc) const;
  // Where that label is drawn: at the skin's label place, raised as far as its lines need to
  // end inside the tile.
  CRect GetLabelRect(CDC* dc, const CString& wrapped) const;

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSetFocus(CWnd* oldWnd) override;
  void OnKillFocus(CWnd* newWnd) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;

 private:
  // The message to the parent with the point in the parent's client coordinates.
  void ForwardToParent(UINT message, UINT flags, CPoint point);
  void DrawLabel(CDC* dc, bool focused);

  ClickEvent* clickEvent_ = nullptr;
  BitmapBuffer* background_ = nullptr;
  Picture* normalFrame_ = nullptr;
  Picture* focusedFrame_ = nullptr;
  Picture picture_;
  Picture focusedPicture_;
  const CString* label_ = nullptr;
  BYTE doubleClick_ = 0;
  // The label last wrapped, for what.
  mutable CString wrapped_;
  mutable CString wrappedFrom_;
  mutable int wrappedWidth_ = -1;
  mutable HGDIOBJ wrappedFont_ = nullptr;
};
