#pragma once
// A modal dialog that shows a picture drawn by its caller under a centred title. Use:
// SetRect, SetTitle, Layout, draw into the returned DC, BeforeShow, DoModal.

#include "controls/BitmapBuffer.h"
#include "controls/dialogs/MyDialog.h"
#include "platform/base/CString.h"

class DlgImage : public MyDialog {
 public:
  DlgImage();
  ~DlgImage() override;

  void SetTitle(const CString& title) { title_ = title; }
  // The window rectangle in the main window's client coordinates.
  void SetRect(int left, int top, int right, int bottom);
  // Lays out the title and picture rectangles for the window rectangle and makes the
  // picture buffer; its DC, or null when the window is too small for any picture.
  HDC Layout();
  // Called before the dialog runs; nothing here.
  virtual void BeforeShow() {}

  bool OnInitDialog() override;

  const CRect& TitleRect() const { return titleRect_; }
  const CRect& PictureRect() const { return pictureRect_; }
  BitmapBuffer& Picture() { return picture_; }

 protected:
  void OnPaint() override;

 private:
  CString title_;
  BitmapBuffer picture_;
  CRect windowRect_;
  CRect titleRect_;
  CRect pictureRect_;
  CFont* titleFont_ = nullptr;
};
