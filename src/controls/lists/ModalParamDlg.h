#pragma once
// The settings dialog: a list of parameter rows (bound to the fields of a working copy the
// subclass keeps) ending with a centred "Save" row, run modally over the page. Choosing a row
// opens a choice sub-menu beside it; a choice is taken into the row's field, the choice with id
// 1 opens the text editor. Left or F2 saves (true), Escape cancels (false). Every value change
// rebuilds the rows, keeping the current row by its id.

#include <memory>

#include "controls/lists/MyListBox.h"

class ModalParamDlg;
class MultiValueStates;
namespace m7100 {
struct Unit;
}

// The choices of one row, beside the dialog.
class ModalParamSubmenu : public MyListBox {
 public:
  static constexpr int kControlId = 2;
  enum Notice : WPARAM { kNoticeDelete = 6, kNoticeSave = 7, kNoticeHome = 0x8024 };

  explicit ModalParamSubmenu(ModalParamDlg* owner);
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  bool HandleKey(UINT code);
  ModalParamDlg* owner_;
};

class ModalParamDlg : public MyListBox {
 public:
  static constexpr int kControlId = 1;
  static constexpr UINT kSaveRowId = 0;
  static constexpr UINT kTypedChoiceId = 1;

  ModalParamDlg();
  ~ModalParamDlg() override;

  // Runs the dialog; true when it was closed with Save.
  bool DoModal(bool alignRight);
  void RefreshList(bool firstTime);
  void Rebuild();
  void OpenSubmenu();
  void CloseSubmenu(bool keepObject);
  void TakeChoiceValue();
  void SelectByValue(const m7100::Unit& unit);
  CString ValueTextOrBlank(int rowId, const CString& text) const;
  void ShowDeleteKey(int state);

  ModalParamSubmenu* GetSubmenu() const { return submenu_.get(); }
  bool IsChoosing() const { return submenu_ && submenu_->GetSafeHwnd(); }
  bool IsSingleRow() const { return singleRow_ != 0; }
  int GetOpenRow() const { return openRow_; }
  void SetViewOnly(bool on) { viewOnly_ = on ? 1 : 0; }
  void SetMultiValueStates(MultiValueStates* states) { states_ = states; }

  void OnKeyLeft() override;
  void OnKeyRight() override;
  void OnKeyEnter() override;
  void OnKeyEscape() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  virtual void FillRows() {}
  virtual void FillChoices(UINT /*rowId*/) {}
  virtual void CheckValue(const CString& /*text*/, UINT /*rowId*/) {}
  virtual void OnChoice() {}
  virtual bool CanClose() { return true; }
  virtual int GetChoicesHeight(UINT rowId);
  virtual CString GetEditTitle();
  virtual CString GetEditText();
  virtual int GetEditKeyboardMode() { return 1; }
  virtual int GetEditMaxLength(UINT /*rowId*/) { return 0; }
  virtual bool UsesTextEditor(UINT /*rowId*/) { return false; }
  virtual void EditInTextEditor();
  virtual void Hook112() {}
  virtual void Hook113() {}
  virtual void Hook114() {}
  virtual void SelectCurrentChoice(UINT rowId);
  virtual void Hook116() {}

 protected:
  void OnSetFocus(CWnd* oldWnd) override;
  void OnLButtonDown(UINT flags, CPoint point) override;

 private:
  friend class ModalParamSubmenu;
  void OnSubmenuNotice(WPARAM kind);
  void TakeChoice();
  void AfterValueChange();
  void End(int result);
  void SetRunKeys();

  std::unique_ptr<ModalParamSubmenu> submenu_;
  BYTE viewOnly_ = 0;
  BYTE singleRow_ = 0;
  MultiValueStates* states_ = nullptr;
  int openRow_ = 0;
};
