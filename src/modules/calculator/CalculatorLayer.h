#pragma once
// The base of the calculator's tools: a child window filling the calculator dialog that keeps
// its children at places in percent of its size, shows all its value displays in one common
// font size, takes the Escape key over while it is shown and paints the tools' background.

#include "controls/entry/smart/ImageBox.h"
#include "controls/entry/smart/ValueEntry.h"
#include "controls/keys/Ftion.h"
#include "controls/layout/ChildLayout.h"
#include "core/values/GridLayout.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

class FileImage;
class SoftKeyBar;

class CalculatorLayer : public CWnd {
 public:
  CalculatorLayer();
  ~CalculatorLayer() override;

  // Keeps the callback the bar had for the Escape code and binds soft key 10 to the layer's
  // Escape.
  virtual void SetupSoftKeys(SoftKeyBar& bar);
  // Runs the kept Escape callback (the dialog's cancel in soft-key mode).
  virtual void OnEscape();

  // Every shown display of the layer takes the largest font in which all their texts fit.
  void AlignDisplays();

  // Creates the row's value and unit entries, names it, wires its callbacks and sets its
  // unit; false when a window cannot be made.
  template <class T>
  bool AddEntryRow(smart::ValueEntry<T>& row, CWnd* parent, const GridCell& valueCell, const GridCell& unitCell,
                   const smart::Style& valueStyle, const smart::Style& unitStyle, const m7100::Unit& unit,
                   const CString& name, Ftion* onChange, Ftion* onUnitChange);

  // Offers the speed units RPM, Hz, CPM and CPS on the row, listed by the names the unit entry
  // shows: their long names are partly those very abbreviations, so "long [short]" labels
  // would list two forms.
  static void OfferSpeedUnits(smart::ValueEntry<double>& row);

  ChildLayout& GetLayout() { return layout_; }
  Ftion* GetSavedEscape() const { return savedEscape_.Get(); }

  // The looks of the tools: a display line of the standard calculators, a label, a value
  // entry and a unit entry.
  static smart::Style DisplayStyle();
  static smart::Style LabelStyle();
  static smart::Style EntryStyle();
  static smart::Style UnitStyle();

 protected:
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnDestroy() override;

  // Registers the child at the cell (all four edges follow the size).
  void Place(CWnd* child, const GridCell& cell);
  // Creates a label display at the cell; false when its window cannot be made.
  bool AddLabel(smart::Display& label, const GridCell& cell, const CString& text, UINT format = DT_LEFT | DT_VCENTER);
  // Loads the picture of the program's picture folder (a missing one leaves the box empty
  // and writes one log line) and shows it in the image box at the cell.
  bool AddPicture(smart::ImageBox& box, FileImage& picture, const wchar_t* name, const GridCell& cell, int mode);
  // Fills the client area with the tools' background.
  void PaintBackground(CDC& dc);

 private:
  void CallEscape() { OnEscape(); }

  FtionRef savedEscape_;
  ChildLayout layout_;
  FtionVoid<CalculatorLayer> ftEscape_;
};

extern template bool CalculatorLayer::AddEntryRow<int>(smart::ValueEntry<int>&, CWnd*, const GridCell&,
                                                       const GridCell&, const smart::Style&, const smart::Style&,
                                                       const m7100::Unit&, const CString&, Ftion*, Ftion*);
extern template bool CalculatorLayer::AddEntryRow<double>(smart::ValueEntry<double>&, CWnd*, const GridCell&,
                                                          const GridCell&, const smart::Style&, const smart::Style&,
                                                          const m7100::Unit&, const CString&, Ftion*, Ftion*);
