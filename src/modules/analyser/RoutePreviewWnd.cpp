/*
 * Draws a text preview of the measurements behind the list's current row, in the space beside the
 * list. The constructor hooks two handlers into the list: one rebuilds the tables for the row, the
 * other moves the window to the space that is left. A rebuild asks the model for the entries of
 * the row's id, adds a block for each to the left and right tables, and shrinks the fonts until
 * both fit. Both tables are drawn over the same client area, so their rows must stay in step.
 */
#include "modules/analyser/RoutePreviewWnd.h"

#include "controls/Theme.h"
#include "controls/ThemeText.h"
#include "controls/draw/GdiplusDrawing.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/lists/MyCellBox.h"
#include "core/text/FileTexts.h"
#include "core/text/TextHelpers.h"
#include "core/values/ValueFunctions.h"
#include "platform/ui/WndDc.h"
#include "texts/SettingStatusTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {

constexpr DWORD kStyle = 0x54000000;  // child, visible, clip siblings
constexpr UINT kLeftFormat = 0x24;    // one line, vertically centred
constexpr UINT kRightFormat = 0x26;   // the same, right-aligned
constexpr int kTitleSpan = 20;

CString ValueWithUnit(double value, const m7100::Unit& unit) {
  return FormatValueDefault(value) + L" " + FormatUnit(&unit);
}

}  // namespace

RoutePreviewWnd::RoutePreviewWnd(MyCellBox* list, m7100::ProjectAnalyser* project)
    : model_(project), alive_(std::make_shared<RoutePreviewWnd*>(this)) {
  TakeFonts();
  // Without a list window no window is made and no handler hooked; the object then just holds
  // empty tables.
  if (list == nullptr || list->GetSafeHwnd() == nullptr) return;
  CreateEx(0, nullptr, L"preview", kStyle, CRect(ViewRect(*list)), list->GetParent(), 0);
  SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  std::weak_ptr<RoutePreviewWnd*> token = alive_;
  list->AddHandler3([token](const MyCellBox& box) {
    if (auto self = token.lock()) (*self)->Rebuild(box);
  });
  list->AddHandler2([token](const MyCellBox& box) {
    if (auto self = token.lock()) {
      const RECT rect = ViewRect(box);
      (*self)->MoveWindow(&rect, TRUE);
    }
  });
  Rebuild(*list);
}

RoutePreviewWnd::~RoutePreviewWnd() {
  // The token goes first, so a list event during the destruction no longer reaches this window.
  alive_.reset();
  DestroyWindow();
}

RECT RoutePreviewWnd::ViewRect(const MyCellBox& list) {
  // The part of the list's area beside its rows, over the whole height the list may take.
  const MyCellBox::ViewState view = list.GetViewState();
  WINDOWPLACEMENT placement{};
  list.GetWindowPlacement(&placement);
  return RECT{placement.rcNormalPosition.right, view.topLimit, view.rightLimit, view.bottomLimit};
}

void RoutePreviewWnd::TakeFonts() {
  plainFont_ = GetThemeObjectClamped(NormalFontTable(), fontLevel_);
  titleFont_ = GetThemeObjectClamped(BoldFontTable(), fontLevel_);
}

void RoutePreviewWnd::Rebuild(const MyCellBox& list) {
  left_.Clear();
  right_.Clear();
  blocks_ = 0;
  const UINT row = list.GetCurIndex();
  const MyCell* cell = row < list.GetCellCount() ? list.GetCell(row) : nullptr;
  // An index outside the list gives the id 0xFFFFFFFF instead of reading a cell that is not there.
  const std::uint32_t id = cell != nullptr ? cell->id : static_cast<std::uint32_t>(-1);
  for (const RoutePreviewModel::Entry& entry : model_.ListEntries(id)) AddEntry(entry);
  LayoutTables();
  // The cells hold the addresses of plainFont_ and titleFont_, not the fonts, so changing the two
  // pointers and laying out again is enough and no cell is rebuilt. The level is not raised again,
  // so a row with many entries leaves smaller fonts for the rows chosen after it. At level 0 the
  // tables stay even if they do not fit.
  while (fontLevel_ > 0 && !TablesFit()) {
    --fontLevel_;
    TakeFonts();
    LayoutTables();
  }
  if (GetSafeHwnd() != nullptr) Invalidate();
}

void RoutePreviewWnd::LayoutTables() {
  left_.Layout();
  right_.Layout();
}

bool RoutePreviewWnd::TablesFit() const {
  // Each table is held against the whole window, not half of it, because the two overlap.
  const CRect area = GetWindowRectOf(const_cast<RoutePreviewWnd*>(this));
  SIZE leftSize{}, rightSize{};
  left_.GetSize(leftSize);
  right_.GetSize(rightSize);
  return leftSize.cx <= area.Width() && leftSize.cy <= area.Height() && rightSize.cx <= area.Width() &&
         rightSize.cy <= area.Height();
}

CString RoutePreviewWnd::FormatStoredNote(const RoutePreviewModel::Entry& entry) {
  // A current value without valid flags counts as undefined, so the number it happens to hold is
  // not compared.
  const double current = entry.current.HasValidFlags() ? entry.current.value : m7100::UndefinedValue();
  // The deviations start with their own blank; the status gets one before it.
  const CString deviations = FormatPercentDeviations(entry.stored.value, entry.reference, current);
  if (entry.stored.status == 0) return deviations;
  return CString(L" ") + FormatSpeedStatus(entry.stored.status) + deviations;
}

void RoutePreviewWnd::AddEntry(const RoutePreviewModel::Entry& entry) {
  using Tools::TableSpaceCell;
  using Tools::TableStrCell;
  const auto text = [](const CString& t, CFont* const* font, UINT format) {
    return std::make_shared<TableStrCell>(t, font, format, kTextColour);
  };
  const auto space = [this](const wchar_t* t, int percentage) {
    return std::make_shared<TableSpaceCell>(t, &plainFont_, percentage);
  };
  // A block adds three rows to both tables: separator, title and value. The first block has the
  // separator too, at percentage 0. A table with nothing to show in a row gets a space cell
  // instead; a missing row would shift its later blocks against the other table's.
  ++blocks_;
  // Separator, none before the first block; the same in both tables, which share the area.
  const int separator = left_.GetRowCount() > 0 ? 20 : 0;
  left_.AddCell(space(L"888", separator));
  right_.AddCell(space(L"888", separator));
  left_.NextRow();
  right_.NextRow();
  // Title.
  left_.AddCell(text(CString(), &titleFont_, kLeftFormat));
  // The name starts in the second column, behind an empty cell like the stored value below it.
  left_.AddCellSpan(text(FormatStoredText(CodedText{entry.name, entry.codePage}), &titleFont_, kLeftFormat),
                    kTitleSpan, 1);
  right_.AddCell(space(L" ", 100));
  left_.NextRow();
  right_.NextRow();
  // Values.
  const double current = entry.current.HasValidFlags() ? entry.current.value : m7100::UndefinedValue();
  // A valid stored value goes left with its note. Otherwise the right table shows the current
  // value, even an undefined one, and the reference if it is defined.
  if (entry.stored.HasValidFlags()) {
    left_.AddCell(text(CString(), &plainFont_, kLeftFormat));
    left_.AddCell(text(ValueWithUnit(entry.stored.value, entry.unit), &plainFont_, kRightFormat));
    left_.AddCell(text(FormatStoredNote(entry), &plainFont_, kLeftFormat));
    right_.AddCell(space(L" ", 100));
  } else {
    right_.AddCell(text(CString(), &plainFont_, kLeftFormat));
    right_.AddCell(text(L"C: ", &plainFont_, kLeftFormat));
    right_.AddCell(text(ValueWithUnit(current, entry.unit), &plainFont_, kRightFormat));
    if (m7100::IsDefined(entry.reference)) {
      right_.AddCell(text(L" ", &plainFont_, kLeftFormat));
      right_.AddCell(text(L"R: ", &plainFont_, kLeftFormat));
      right_.AddCell(text(ValueWithUnit(entry.reference, entry.unit), &plainFont_, kRightFormat));
    }
    left_.AddCell(space(L" ", 100));
  }
  left_.NextRow();
  right_.NextRow();
}

void RoutePreviewWnd::OnPaint() {
  CPaintDC dc(this);
  // A repaint asked without erasing (a closing menu repaints the page so) must not draw the
  // texts over those already shown: the paint lays its own paper first.
  FillClipBox(&dc, &GetTheme().interfaceBrushes[Theme::kPaperBrush]);
  CRect client;
  GetClientRect(&client);
  left_.Draw(&dc, client);
  right_.Draw(&dc, client);
}

// The paint covers the whole window itself.
BOOL RoutePreviewWnd::OnEraseBkgnd(CDC* /*dc*/) { return TRUE; }
