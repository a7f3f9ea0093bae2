#pragma once
// The list of the instrument's interface: a cell grid of rows (MyListBoxCell) with labels and
// values, used for settings lists, choice sub-menus, page lists with check marks and the select
// and find dialogs. It places its own window inside eight limits, so that it can pop up beside
// another list.

#include <cstdint>
#include <string>
#include <vector>

#include "controls/lists/MyCellBox.h"
#include "controls/lists/MyListBoxCell.h"

class MyListBox : public MyCellBox {
 public:
  MyListBox();
  ~MyListBox() override;

  // Window.
  int CreateIn(int leftLimit, int rightLimit, int topLimit, int bottomLimit, int preferredLeft, int rightAnchor,
               int preferredTop, int bottomAnchor, CWnd* parent, CWnd* noticeWindow, int id, BYTE flag);
  void SetMargins(int leftLimit, int rightLimit, int topLimit, int bottomLimit, int preferredLeft, int rightAnchor,
                  int preferredTop, int bottomAnchor);
  void UpdateScroll(bool keepContentHeight);
  void SetFonts(CFont* mainFont, CFont* emphasisFont = nullptr);
  void SetFixedWidth(int width) { context_.fixedRowWidth = width; }
  const ListRowContext& GetRowContext() const {
    EnsureLayout();
    return context_;
  }

  // Rows.
  void AddItem(const CString& label, const CString& valueText, UINT id, void* boundValue, const void* initialBytes,
               unsigned size, const CString& prefix = CString(), const CString& secondText = CString(), int kind = 0,
               bool enabled = true, const CString& rightText = CString(), const CString& labelSuffix = CString(),
               const std::uint64_t* tag = nullptr);
  void AddCommandItem(const CString& label, UINT id, bool enabled = true);
  void SetItemRightText(const CString& label, const CString& text);
  // The note of the row with that label (beside the label).
  void SetItemSecondText(const CString& label, const CString& text);
  MyListBoxCell* GetRow(UINT index) const;

  // Values of row i (the Current forms: the current row); out of range: null, 0 or empty.
  void* GetItemValuePtr(UINT i) const;
  void* GetCurrentValuePtr() const { return GetItemValuePtr(GetCurIndex()); }
  unsigned GetItemValueSize(UINT i) const;
  unsigned GetCurrentValueSize() const { return GetItemValueSize(GetCurIndex()); }
  const BYTE* GetItemEditBuffer(UINT i) const;
  const BYTE* GetCurrentEditBuffer() const { return GetItemEditBuffer(GetCurIndex()); }
  void CopyCurrentValue(void* destination, unsigned length) const;
  CString GetItemValueText(UINT i) const;
  CString GetCurrentValueText() const { return GetItemValueText(GetCurIndex()); }
  std::uint64_t GetItemTag(UINT i) const;

  // Texts, ids and selection; labels compare exactly unless said otherwise.
  CString GetCurText() const;
  void GetRowText(UINT i, CString& out) const;
  int FindRowByText(const CString& text) const;
  bool SelectById(UINT id);
  void SelectByText(const CString& text);
  void SelectByKey(const CString& text) { SelectByText(text); }
  bool SelectByTextAndId(const CString& text, UINT id);
  // The first row whose label begins with the text, regardless of case.
  bool FindText(const CString& text);
  void SelectLast();
  void SelectFirstEnabled();
  void SelectNextAfterId(UINT id);

  // Check marks.
  void GetCheckedIds(std::vector<UINT>& out, int& first) const;
  void GetCheckedTexts(std::vector<std::wstring>& out, int& first) const;
  void UncheckId(UINT id);

 protected:
  void UpdateLayout() override;
  int OnCreate(LPCREATESTRUCT create) override;

  ListRowContext context_;

 private:
  void RefreshRangeWidth();
  int WholeRowsHeight(int height, int border) const;
  void SetRowText(const CString& label, CString MyListBoxCell::*field, const CString& text);
  template <class Take>
  void CollectChecked(Take take, int& first) const;
};
