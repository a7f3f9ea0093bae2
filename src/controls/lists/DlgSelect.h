#pragma once
// The select dialog: a title and a list of choices, moved with Up and Down and taken with
// Enter (result 1, the chosen row in selectedIndex) or left with Esc or Home (result 2). A list
// without rows (or without a current row) cannot be taken: Enter then ends with 2.

#include "controls/MyStaticDisplay.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/lists/MySelectDlg.h"

class BusyNotifier;

class DlgSelect : public MyDialog {
 public:
  static constexpr int kListId = 2;

  explicit DlgSelect(const CString& title);
  ~DlgSelect() override;

  bool OnInitDialog() override;
  CString LogName() const override { return L"List"; }
  void OnOk() override {}
  BOOL PreTranslateMessage(MSG* msg) override;

  // Hook run first in the initialisation.
  virtual void BeginFill() {}
  // Fills the list.
  virtual void FillList() = 0;

  // A busy notice to close (and delete) once the list is filled; owned from here on.
  void SetBusyNotice(BusyNotifier* busy);
  MySelectDlg& GetList() { return list_; }

  bool tall = false;
  int selectedIndex = 0;

 protected:
  // Takes the current row (OnOk and 1), or ends with 2 when there is none.
  void Take();

  CString title_;
  BusyNotifier* busy_ = nullptr;
  MyStaticDisplay titleLabel_;
  MySelectDlg list_;

 private:
  void SetKeys();
  void Place(int top0, int width, int height);
};

// A select dialog over a plain array of texts.
class DlgSelectText : public DlgSelect {
 public:
  DlgSelectText(const CString& title, const CString* texts, int count, int selected);
  void FillList() override;
  void OnOk() override;

 private:
  const CString* texts_;
  int count_;
};
