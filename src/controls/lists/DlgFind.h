#pragma once
// The find dialog: a title, a search field, the list of entries and a hint shown while the
// typed text begins no entry. Typing selects the first entry that begins with the text (case
// ignored; all entries stay listed); Enter or a click in the list takes the current entry
// (result 1, its text in GetResultText), Esc leaves (2). Enter with a text that begins no entry
// shows the hint in a message box and the dialog stays.

#include "controls/MyStaticDisplay.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/MyDisplay.h"
#include "controls/lists/MyListBox.h"

class BusyNotifier;

class DlgFind : public MyDialog {
 public:
  static constexpr int kSearchFieldId = 50;
  static constexpr int kListId = 51;

  DlgFind();
  ~DlgFind() override;

  bool OnInitDialog() override;
  void OnOk() override {}
  void OnGotFocus() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // Hook run first in the initialisation.
  virtual void BeginSearch() {}
  virtual void FillResults() = 0;
  // Selects the entry that is current for the caller.
  virtual void SelectCurrent() = 0;

  const CString& GetResultText() const { return resultText_; }
  bool IsFound() const { return found_; }
  MyListBox& GetResults() { return results_; }
  MyDisplay& GetSearchField() { return searchField_; }
  bool IsHintShown() const;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // Shows the hint exactly when the last search found nothing.
  void ShowHint();

  CString title_;
  BusyNotifier* busy_ = nullptr;
  MyStaticDisplay titleLabel_;
  MyStaticDisplay hintLabel_;
  MyDisplay searchField_;
  MyListBox results_;
  bool found_ = true;
  CString resultText_;

 private:
  void SetKeys();
  void SearchTextChanged();
  // Enter: false when the text begins no entry (the message shown); else the result taken.
  bool TakeOnEnter();
};

// Finds a row of an existing list; the source list's current row is preselected.
class DlgFindFromSelect : public DlgFind {
 public:
  explicit DlgFindFromSelect(MyListBox* source) : source_(source) {}
  void FillResults() override;
  void SelectCurrent() override;

 private:
  MyListBox* source_;
};
