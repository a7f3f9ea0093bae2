/*
 * Gives the calculator's tools their common ground: creating children, placing them in percent,
 * fitting their fonts, painting and Escape. The Add helpers create a child with an empty rectangle
 * and hand its cell to layout_; OnSize then moves the children to their real places and lets
 * AlignDisplays settle one font size. Escape runs from the soft key through ftEscape_ and
 * CallEscape to the virtual OnEscape, which here falls back on the callback kept by SetupSoftKeys.
 */
#include "modules/calculator/CalculatorLayer.h"

#include <iterator>
#include <vector>

#include "controls/ChildWindowIterator.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/draw/FileImage.h"
#include "core/fs/AppPaths.h"
#include "core/fs/Paths.h"
#include "controls/keys/SoftKeyBar.h"
#include "platform/ui/WndDc.h"
#include "texts/UnitTexts.h"

namespace {
constexpr int kEscapeSoftKey = 10;
constexpr UINT kEscapeCode = 27;

// The cell is in percent and is not used here: a child starts with an empty rectangle and gets its
// pixels from layout_.ApplyAll() in OnSize.
RECT ToRect(const GridCell&) { return RECT{0, 0, 0, 0}; }
}  // namespace

CalculatorLayer::CalculatorLayer() : ftEscape_(this, &CalculatorLayer::CallEscape, false) {}

// The members of a derived tool, its child controls among them, are already destroyed here, so the
// layout's entries for them are dropped before the window goes.
CalculatorLayer::~CalculatorLayer() {
  layout_.Clear();
  DestroyWindow();
}

void CalculatorLayer::OnDestroy() {
  layout_.Clear();
  CWnd::OnDestroy();
}

void CalculatorLayer::SetupSoftKeys(SoftKeyBar& bar) {
  // The old callback is read before the new one is bound; the other way round the layer could keep
  // its own Escape and OnEscape would call itself.
  savedEscape_ = bar.GetCallback(kEscapeCode);
  bar.BindKeyCallback(kEscapeSoftKey, true, &ftEscape_);
}

void CalculatorLayer::OnEscape() {
  if (Ftion* escape = savedEscape_.Get()) escape->Invoke();
}

// EntryStyle builds on this look and UnitStyle on EntryStyle, so a change here reaches both unless
// they set the same field again.
smart::Style CalculatorLayer::DisplayStyle() {
  Theme& theme = GetTheme();
  smart::Style style;
  style.textFormat = DT_RIGHT | DT_VCENTER;
  style.textColour = theme.InterfaceColourOf(Theme::kTextColour);
  style.contentMargin = 10;
  style.backgroundColour = theme.InterfaceColourOf(Theme::kPaperColour);
  return style;
}

smart::Style CalculatorLayer::LabelStyle() {
  Theme& theme = GetTheme();
  smart::Style style;
  style.textFormat = DT_LEFT | DT_VCENTER;
  style.textColour = theme.InterfaceColourOf(Theme::kCellText1);
  style.contentMargin = 8;
  style.backgroundColour = theme.InterfaceColourOf(Theme::kCellBackground1);
  return style;
}

smart::Style CalculatorLayer::EntryStyle() {
  smart::Style style = DisplayStyle();
  style.contentMargin = 12;
  style.frameWidth = 4;
  style.frameColour = GetTheme().InterfaceColourOf(Theme::kCellLine1);
  style.pressable = true;
  style.pressedColour = GetTheme().InterfaceColourOf(Theme::kCellSelected1);
  return style;
}

smart::Style CalculatorLayer::UnitStyle() {
  smart::Style style = EntryStyle();
  style.textFormat = DT_LEFT | DT_VCENTER;
  style.styleFlag = 1;
  return style;
}

void CalculatorLayer::Place(CWnd* child, const GridCell& cell) {
  layout_.SetEntry(child, cell.left, cell.top, cell.right, cell.bottom, PercentLayout::kAll);
}

bool CalculatorLayer::AddLabel(smart::Display& label, const GridCell& cell, const CString& text, UINT format) {
  smart::Style style = LabelStyle();
  style.textFormat = format;
  if (!label.Create(this, ToRect(cell), style, text)) return false;
  Place(&label, cell);
  return true;
}

bool CalculatorLayer::AddPicture(smart::ImageBox& box, FileImage& picture, const wchar_t* name, const GridCell& cell,
                                 int mode) {
  picture.Load(CString(JoinPath(AppPaths::Get().BmpDir, name).c_str()));
  if (!box.Create(this, ToRect(cell), picture.GetBitmap(), mode)) return false;
  Place(&box, cell);
  return true;
}

template <class T>
bool CalculatorLayer::AddEntryRow(smart::ValueEntry<T>& row, CWnd* parent, const GridCell& valueCell,
                                  const GridCell& unitCell, const smart::Style& valueStyle,
                                  const smart::Style& unitStyle, const m7100::Unit& unit, const CString& name,
                                  Ftion* onChange, Ftion* onUnitChange) {
  // Both windows are made before either is placed, so a false return leaves no entry of this row
  // in the layout.
  if (!row.Value().Create(parent, ToRect(valueCell), valueStyle, CString())) return false;
  if (!row.UnitBox().Create(parent, ToRect(unitCell), unitStyle, CString())) return false;
  Place(&row.Value(), valueCell);
  Place(&row.UnitBox(), unitCell);
  row.SetName(name);
  row.SetOnUnitChange(onUnitChange);
  row.SetOnChange(onChange);
  row.Connect();
  row.SetUnit(unit);
  return true;
}

// The template's body is in this source file alone, so each value type a tool uses needs its line
// here and the matching extern line in the header, or the tool does not link.
template bool CalculatorLayer::AddEntryRow<int>(smart::ValueEntry<int>&, CWnd*, const GridCell&, const GridCell&,
                                                const smart::Style&, const smart::Style&, const m7100::Unit&,
                                                const CString&, Ftion*, Ftion*);
template bool CalculatorLayer::AddEntryRow<double>(smart::ValueEntry<double>&, CWnd*, const GridCell&,
                                                   const GridCell&, const smart::Style&, const smart::Style&,
                                                   const m7100::Unit&, const CString&, Ftion*, Ftion*);

void CalculatorLayer::OfferSpeedUnits(smart::ValueEntry<double>& row) {
  // The array is static, so the pointer handed to the row stays valid after this call returns.
  static const m7100::Unit kSpeedUnits[] = {m7100::kUnitRpm, m7100::kUnitHz, m7100::kUnitCpm, m7100::kUnitCps};
  row.SetUnitChoices(kSpeedUnits, static_cast<int>(std::size(kSpeedUnits)));
  row.UnitBox().SetLabelFunction([](const m7100::Unit& unit) { return FormatUnit(&unit); });
}

void CalculatorLayer::AlignDisplays() {
  if (!GetSafeHwnd()) return;
  std::vector<smart::Display*> displays;
  ChildWindowIterator walk(this);
  for (CWnd* w = walk.Next(); w; w = walk.Next()) {
    auto* display = dynamic_cast<smart::Display*>(w);
    if (display && !display->GetStyle().hidden) displays.push_back(display);
  }
  // One index runs through all the shown displays, starting at the last entry of the font table.
  // It is measured with the bold fonts even for displays that end up with a normal one.
  int index = kFontTableSize - 1;
  {
    CClientDC dc(this);
    for (smart::Display* display : displays) display->FitCommonFont(&dc, BoldFontTable(), index);
  }
  for (smart::Display* display : displays) {
    // Only displays with styleFlag set, such as the unit entries, are drawn bold; the size index
    // is the same for both tables.
    const ThemeFontTable& table = display->GetStyle().styleFlag ? BoldFontTable() : NormalFontTable();
    display->GetStyle().font = GetThemeObjectClamped(table, index);
    display->Invalidate();
  }
}

void CalculatorLayer::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // The children must have their new sizes first, because AlignDisplays fits the texts to them.
  layout_.ApplyAll();
  AlignDisplays();
}

void CalculatorLayer::PaintBackground(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  dc.FillRect(&client, &GetTheme().cellBrushes[0][0]);
}

// Reports the background as erased without drawing, which avoids flicker. OnPaint therefore has to
// fill it, and a tool with its own OnPaint must call PaintBackground itself.
BOOL CalculatorLayer::OnEraseBkgnd(CDC*) { return TRUE; }

void CalculatorLayer::OnPaint() {
  CPaintDC dc(this);
  PaintBackground(dc);
}
