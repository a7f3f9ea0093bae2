#pragma once
// An entry holding one value chosen from the owner's array: pressed, it lists the values (by
// their label texts) and takes the row chosen, showing the value's name. Its owner may put its
// own edit action in place of the list. With the arrow on and values to choose from, a
// drop-down mark stands after the text.

#include <functional>
#include <vector>

#include "controls/entry/smart/Entry.h"

namespace smart {

// Runs the choice dialog over the rows with the preselected row (-1: none); the row chosen,
// or -1 when the dialog was left or ended without a row of the list.
int RunChoiceList(const CString& title, const std::vector<CString>& rows, int preselected);

// The width the drop-down mark takes at the right of a content rectangle h pixels high.
inline int DropDownMarkWidth(int h) { return h / 2 + h / 4; }
// Draws the drop-down mark after the text drawn in the content rectangle.
void PaintDropDownMark(CDC* dc, const CRect& content, const CString& text);
// Draws the check mark at the left of a content rectangle.
void PaintLeadingCheckMark(CDC* dc, const CRect& content);

template <class T>
class SelectEntry : public smart::Entry {
 public:
  using TextFunction = std::function<CString(const T&)>;
  using EditAction = std::function<bool(SelectEntry&, Display*)>;

  SelectEntry() = default;
  SelectEntry(bool hasValue, bool showArrow, TextFunction name, TextFunction label)
      : hasValue_(hasValue), showArrow_(showArrow), name_(std::move(name)), label_(std::move(label)) {}

  void SetValues(const T* values, int count) {
    values_ = values;
    count_ = values ? count : 0;
  }
  void SetValue(const T& value) {
    value_ = value;
    hasValue_ = true;
  }
  const T& GetValue() const { return value_; }
  bool HasValue() const { return hasValue_; }
  void ClearValue() { hasValue_ = false; }
  void SetShowArrow(bool show) { showArrow_ = show; }
  // With a value held, a check mark stands at the left of the content and the text after it.
  void SetCheckMark(bool on) {
    checkMark_ = on;
    if (GetSafeHwnd()) Invalidate();
  }
  void SetNameFunction(TextFunction name) { name_ = std::move(name); }
  void SetLabelFunction(TextFunction label) { label_ = std::move(label); }
  void SetEditAction(EditAction action) { action_ = std::move(action); }

  bool Edit(Display* clicked) override { return action_ ? action_(*this, clicked) : ChooseFromList(); }

  // The choice list; false without values or when left.
  bool ChooseFromList() {
    if (count_ <= 0) return false;
    std::vector<CString> rows;
    int preselected = -1;
    for (int i = 0; i < count_; ++i) {
      rows.push_back(label_ ? label_(values_[i]) : NameOf(values_[i]));
      if (hasValue_ && preselected < 0 && values_[i] == value_) preselected = i;
    }
    const int chosen = RunChoiceList(GetTitle(), rows, preselected);
    if (chosen < 0 || chosen >= count_) return false;
    SetValue(values_[chosen]);
    SetText(NameOf(value_), true);
    return true;
  }

  void GetContentRect(CRect& rect) override {
    Display::GetContentRect(rect);
    if (HasMark()) rect.right -= DropDownMarkWidth(rect.Height());
    if (HasCheckMark()) rect.left += DropDownMarkWidth(rect.Height());
  }
  void PaintContent(CDC* dc) override {
    CRect content;
    Display::GetContentRect(content);
    if (HasCheckMark()) PaintLeadingCheckMark(dc, content);
    if (!HasMark()) return;
    if (HasCheckMark()) content.left += DropDownMarkWidth(content.Height());
    PaintDropDownMark(dc, content, GetText());
  }

 private:
  bool HasMark() const { return showArrow_ && count_ > 0; }
  bool HasCheckMark() const { return checkMark_ && hasValue_; }
  CString NameOf(const T& v) const { return name_ ? name_(v) : CString(); }

  T value_{};
  bool hasValue_ = false;
  bool showArrow_ = false;
  bool checkMark_ = false;
  const T* values_ = nullptr;
  int count_ = 0;
  TextFunction name_;
  TextFunction label_;
  EditAction action_;
};

}  // namespace smart
