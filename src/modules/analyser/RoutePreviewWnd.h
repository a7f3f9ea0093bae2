#pragma once
// The preview beside the item list of an open route: for the item in the list's current row,
// one block per static-value measurement (its name, the stored value, or the current and
// the reference value). It follows the list's current row and placement, and steps its
// fonts down until both text tables fit the window.

#include <cstdint>
#include <memory>

#include "analyser/RoutePreviewModel.h"
#include "controls/TableLayout.h"
#include "platform/ui/Wnd.h"

class CFont;
class MyCellBox;

namespace m7100 {
class ProjectAnalyser;
}

class RoutePreviewWnd : public CWnd {
 public:
  static constexpr COLORREF kTextColour = 0x13101B;
  static constexpr int kStartFontLevel = 4;

  // Creates the window over the list (a child of the list's parent) and shows the current
  // row. The project must outlive the window.
  RoutePreviewWnd(MyCellBox* list, m7100::ProjectAnalyser* project);
  ~RoutePreviewWnd() override;
  RoutePreviewWnd(const RoutePreviewWnd&) = delete;
  RoutePreviewWnd& operator=(const RoutePreviewWnd&) = delete;

  void Rebuild(const MyCellBox& list);
  // The note beside a stored value: the status of its record, then its deviations from
  // the reference and from the current value (" [L+5%, R-12%]").
  static CString FormatStoredNote(const RoutePreviewModel::Entry& entry);

  int GetFontLevel() const { return fontLevel_; }
  const Tools::Table& LeftTable() const { return left_; }
  const Tools::Table& RightTable() const { return right_; }
  // Blocks shown (one per entry).
  int GetBlockCount() const { return blocks_; }

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;

 private:
  void TakeFonts();
  void LayoutTables();
  bool TablesFit() const;
  void AddEntry(const RoutePreviewModel::Entry& entry);
  static RECT ViewRect(const MyCellBox& list);

  RoutePreviewModel model_;
  Tools::Table left_;
  Tools::Table right_;
  int fontLevel_ = kStartFontLevel;
  CFont* plainFont_ = nullptr;
  CFont* titleFont_ = nullptr;
  int blocks_ = 0;
  // The list's handlers hold this token weakly: a list that outlives the window (the page
  // replaced the preview) finds it expired instead of calling a deleted window.
  std::shared_ptr<RoutePreviewWnd*> alive_;
};
