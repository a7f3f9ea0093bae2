#pragma once
// What the two progress dialogs of background jobs share: a small box centred in the page
// area with the job's title over a percentage bar, Esc or Home (Cancel on the function
// buttons) asking "Cancel?" in a box right below it, and every other key swallowed. The
// percentage is drawn on the user-interface thread only, and only when it changed.

#include "controls/MyStaticDisplay.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/draw/ProgresBar.h"
#include "platform/base/CString.h"

class JobProgressDlg : public MyDialog {
 public:
  // Space the title may take less than the page width.
  static constexpr int kTitleMargin = 40;

  JobProgressDlg() = default;
  ~JobProgressDlg() override;

  void SetTitle(const CString& title) { title_ = title; }
  const CString& GetTitle() const { return title_; }

  ProgresBar& Bar() { return bar_; }
  const MyStaticDisplay& TitleLabel() const { return titleLabel_; }
  // The percentage drawn last; kNothingShown before the first.
  int ShownPercent() const { return shownPercent_; }
  static constexpr int kNothingShown = 101;

  bool OnInitDialog() override;
  CString LogName() const override { return L"Progress"; }
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  // Draws the percentage with its text when it differs from the one drawn last.
  void ShowPercent(int percent);
  // The top of a box that stands right below the dialog.
  int BoxTop();
  // Ends the cancel question as No when it is open.
  void CloseCancelQuestion();
  // The user confirmed the cancel question.
  virtual void OnCancelConfirmed() = 0;

 private:
  void SetKeys();
  void Layout();
  void AskCancel();

  CString title_;
  MyStaticDisplay titleLabel_;
  ProgresBar bar_;
  CMsgDlg question_;
  int shownPercent_ = kNothingShown;
};
