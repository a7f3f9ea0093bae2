/*
 * Paints a skinned tile with picture, frame and wrapped label, and passes mouse input on to its
 * parent. Focus selects the frame, the picture and the label colour, so both focus handlers ask
 * for a repaint. DrawLabel must select the label font before it wraps and measures, because both
 * steps work with the DC's current font. A double click is remembered in doubleClick_ and reported
 * when the button is released.
 */
#include "controls/widgets/Icon.h"

#include <algorithm>

#include "controls/BitmapBuffer.h"
#include "controls/DoubleBufPaintDC.h"
#include "controls/Skin.h"
#include "controls/SkinPicture.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/draw/WindowHelpers.h"

namespace {

constexpr int kLabelFont = 12;
constexpr int kLabelMargin = 10;

}  // namespace

Icon::~Icon() { DestroyWindow(); }

void Icon::SetResources(BitmapBuffer* background, Picture* focusedFrame, Picture* normalFrame) {
  background_ = background;
  focusedFrame_ = focusedFrame;
  normalFrame_ = normalFrame;
}

void Icon::LoadPictures(int module) {
  const Skin& skin = GetSkin();
  const SkinPicture& selected = skin.GetModulePicture(module, true);
  const SkinPicture& normal = skin.GetModulePicture(module, false);
  // Without a usable selected picture, the normal one also serves the focused state.
  focusedPicture_.Load(selected.GetKind() >= SkinPicture::kNotFound ? &normal : &selected);
  picture_.Load(&normal);
}

BOOL Icon::CreateInParent(CWnd* parent, UINT id) {
  // The window starts empty and invisible, so its owner has to size and show it.
  return Create(nullptr, L"", WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), parent, id);
}

const CString& Icon::GetWrappedLabel(CDC* dc) const {
  static const CString none;
  if (label_ == nullptr || dc == nullptr) return none;
  const Skin& skin = GetSkin();
  CRect client;
  GetClientRect(&client);
  int width = 0;
  // The room for the text depends on the side it grows to. In a tile 120 wide with margins of 10,
  // centred text gets 100, right-aligned text ending at x 110 gets 100, and left-aligned text
  // starting at x 20 gets 90.
  switch (skin.iconTextHAlign) {
    case 1: width = client.Width() - 2 * kLabelMargin; break;
    case 2: width = skin.iconTextX - client.left - kLabelMargin; break;
    default: width = client.right - kLabelMargin - skin.iconTextX; break;
  }
  CFont* font = dc->GetCurrentFont();
  const HGDIOBJ fontHandle = font != nullptr ? font->GetSafeHandle() : nullptr;
  // Wrapping is repeated only when the width, the font or the text changed. The text is compared
  // by content because label_ is a pointer whose string can change in place. The returned
  // reference shows the new text after the next wrap.
  if (width != wrappedWidth_ || fontHandle != wrappedFont_ || *label_ != wrappedFrom_) {
    wrappedFrom_ = *label_;
    wrappedWidth_ = width;
    wrappedFont_ = fontHandle;
    wrapped_ = *label_;
    WrapTextToWidth(dc, wrapped_, width, false);
  }
  return wrapped_;
}

CRect Icon::GetLabelRect(CDC* dc, const CString& wrapped) const {
  const Skin& skin = GetSkin();
  const CSize size = GetTextSizeInDC(dc, wrapped);
  const int h = skin.iconTextHAlign;
  const int v = skin.iconTextVAlign;
  // The skin's x is the centre, right or left edge of the text: at x 60, a text 40 wide starts at
  // 40, 20 or 60.
  const int left = h == 1 ? skin.iconTextX - size.cx / 2 : h == 2 ? skin.iconTextX - size.cx : skin.iconTextX;
  const int top = v == 1 ? skin.iconTextY - size.cy / 2 : v == 2 ? skin.iconTextY - size.cy : skin.iconTextY;
  CRect place(left, top, left + size.cx, top + size.cy);
  CRect client;
  GetClientRect(&client);
  // The skin leaves room for one line below the picture; a wrapped label moves up instead of
  // running out of the tile.
  const int overrun = place.bottom - client.bottom;
  // The shift is limited by the top edge: a label running over by 10 with its top at 4 moves up by
  // 4, so its first line stays visible.
  if (overrun > 0) place.OffsetRect(0, -std::min(overrun, place.top));
  return place;
}

void Icon::DrawLabel(CDC* dc, bool focused) {
  const Skin& skin = GetSkin();
  if (label_ == nullptr || label_->IsEmpty() || skin.iconTextFontHeight <= 0) return;
  CFont* previousFont = dc->SelectObject(&GetTheme().Font(kLabelFont));
  const int previousMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF previousColour = dc->SetTextColor(focused ? skin.iconTextSelColour : skin.iconTextColour);
  const CString& text = GetWrappedLabel(dc);
  CRect place = GetLabelRect(dc, text);
  const UINT align = skin.iconTextHAlign == 1 ? DT_CENTER : skin.iconTextHAlign == 2 ? DT_RIGHT : DT_LEFT;
  // The block is as wide as its longest line, so the alignment flag still matters for the shorter
  // lines.
  dc->DrawText(text, &place, align | DT_NOPREFIX);
  dc->SetTextColor(previousColour);
  dc->SetBkMode(previousMode);
  dc->SelectObject(previousFont);
}

void Icon::OnPaint() {
  DoubleBufPaintDC dc(this);
  const Skin& skin = GetSkin();
  CRect client;
  GetClientRect(&client);
  const bool focused = GetFocus() == this;
  if (background_ != nullptr) {
    // The background copy comes first and stays locked while it is read; frame, picture and label
    // are then drawn over it in that order.
    background_->Lock();
    background_->CopyRegionTo(&dc, GetWindowRectOf(this));
    background_->Unlock();
  }
  if (Picture* frame = focused ? focusedFrame_ : normalFrame_) frame->Draw(&dc, client, skin.transparentColour);
  const CRect pictureRect(skin.iconPictureLeft, skin.iconPictureTop, skin.iconPictureRight, skin.iconPictureBottom);
  (focused ? focusedPicture_ : picture_).Draw(&dc, pictureRect, skin.transparentColour);
  DrawLabel(&dc, focused);
}

BOOL Icon::OnEraseBkgnd(CDC* /*dc*/) { return TRUE; }

void Icon::OnSetFocus(CWnd* oldWnd) {
  CWnd::OnSetFocus(oldWnd);
  Invalidate(FALSE);
}

void Icon::OnKillFocus(CWnd* newWnd) {
  CWnd::OnKillFocus(newWnd);
  Invalidate(FALSE);
}

void Icon::ForwardToParent(UINT message, UINT flags, CPoint point) {
  CWnd* parent = GetParent();
  if (parent == nullptr) return;
  // The parent gets the point shifted by the icon's position: (5, 7) in an icon whose top left is
  // (100, 50) arrives as (105, 57).
  const CPoint topLeft = GetWindowTopLeft(this);
  point.Offset(topLeft.x, topLeft.y);
  parent->SendMessage(message, flags, MAKELPARAM(point.x, point.y));
}

void Icon::OnLButtonDown(UINT flags, CPoint point) {
  // Windows reports a double click as down, up, double click, up. Clearing the flag here lets the
  // first release go to the parent; the double click sets it for the second.
  doubleClick_ = 0;
  SetFocus();
  ForwardToParent(WM_LBUTTONDOWN, flags, point);
}

void Icon::OnLButtonDblClk(UINT /*flags*/, CPoint /*point*/) {
  doubleClick_ = 1;
  SetFocus();
}

void Icon::OnLButtonUp(UINT flags, CPoint point) {
  if (doubleClick_ != 0 && clickEvent_ != nullptr) {
    // The flag is cleared before the callback, and no member is touched after it, so the callback
    // meets a finished click.
    doubleClick_ = 0;
    clickEvent_->OnClick(this);
    return;
  }
  ForwardToParent(WM_LBUTTONUP, flags, point);
}

void Icon::OnMouseMove(UINT flags, CPoint point) { ForwardToParent(WM_MOUSEMOVE, flags, point); }
