#pragma once
// The list of an object's dated notes: each row its date and time over its text. Notes are
// added (F2), edited (Enter, F3) and deleted (F4) on a working copy; DoModal returns 1
// when the caller is to take the copy (GetNotes) and 2 to drop it. Esc after a change asks
// "Save changes?".

#include "controls/MyStaticDisplay.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/lists/MySelectDlg.h"
#include "platform/base/CString.h"
#include "platform/base/WinTime.h"
#include "projects/NotesFile.h"

class MyDialogNotes : public MyDialog {
 public:
  static constexpr int kListId = 2;
  static constexpr int kListHeight = 150;
  static constexpr int kRowStep = 30;

  // The notes are copied; the date of new notes is "now" when zero.
  MyDialogNotes(const CString& caption, const CString& subtitle, const NotesList& notes, FILETIME date);
  ~MyDialogNotes() override;

  const NotesList& GetNotes() const { return notes_; }

  void AddNote();
  void EditSelectedNote();
  void DeleteNote();
  void FillList();
  // Edits one text in the note-text dialog; true (text replaced) when the user kept it.
  bool EditNote(std::string& text);

  bool OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  MySelectDlg& List() { return list_; }

 private:
  void SetKeys();
  void Close();

  CString caption_;
  CString subtitle_;
  FILETIME date_{};
  MyStaticDisplay captionLabel_;
  MyStaticDisplay subtitleLabel_;
  MySelectDlg list_;
  NotesList notes_;
  NotesList original_;
  bool changed_ = false;
  bool startedEmpty_ = false;
};
