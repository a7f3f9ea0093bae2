#pragma once
// Editing the text of one note: a multi-line field with multi-tap entry over a list of
// predefined texts (the user's from "user_notices.txt", else the factory list of the
// catalogue) that one key puts into the text as a new line. The dialog starts in list
// mode (the list has the keys); F3 (Edit Text) switches to editing the text, Esc back.
// DoModal returns 1 when the text is to be kept (GetText), 2 when it is dropped.

#include <vector>

#include "controls/MyStaticDisplay.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/MyDisplay.h"
#include "controls/lists/MySelectDlg.h"
#include "platform/base/CString.h"

class MyDialogNotices : public MyDialog {
 public:
  static constexpr int kListId = 2;
  // Which list is shown.
  static constexpr int kFactoryList = 0;
  static constexpr int kUserList = 1;

  MyDialogNotices(const CString& text, const CString& caption, const CString& subtitle, bool withUserList);
  ~MyDialogNotices() override;

  // The edited text without trailing white space.
  CString GetText() const;

  void StartTextEdit();
  void ShowList(bool restoreSelection);
  void ToggleList();
  // Reads the user list again (the list window is not refilled).
  void ReloadUserList();

  bool OnInitDialog() override;
  void OnOk() override;
  void OnGotFocus() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  bool IsListMode() const { return listMode_; }
  bool HasUserList() const { return userListAvailable_; }
  int ShownList() const { return shownList_; }
  MySelectDlg& List() { return list_; }
  MyDisplay& TextField() { return field_; }
  const MyStaticDisplay& ListTitle() const { return listTitle_; }

 private:
  void FillList();
  void SetListKeys();
  void SetEditKeys();
  void UpdateListTitle();
  void AppendSelected();
  void ReadField();
  // Esc in list mode: asks when the text was changed; ends or stays.
  void Close();
  BOOL ListModeKey(UINT code, MSG* msg);
  BOOL EditModeKey(UINT code, MSG* msg);

  std::vector<CString> userTexts_;
  bool userListAvailable_ = false;
  bool listMode_ = true;
  int selectedRow_ = 0;
  int shownList_ = kFactoryList;
  int filledList_ = -1;
  CString caption_;
  CString subtitle_;
  CString text_;
  CString startText_;
  MyStaticDisplay captionLabel_;
  MyStaticDisplay subtitleLabel_;
  MyStaticDisplay listTitle_;
  MyDisplay field_;
  MySelectDlg list_;
};
