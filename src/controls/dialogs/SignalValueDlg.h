#pragma once
// A strip-shaped dialog at the top of the screen with six labelled fields for one signal
// component: channel, index, amplitude, phase, frequency and step. It shows the channel
// and index (one-based) and the step; the numbers typed are read with ReadDoubleField.

#include <array>

#include "controls/dialogs/MyDialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Static.h"

class SignalValueDlg : public MyDialog {
 public:
  enum Field { kChannel, kIndex, kAmplitude, kPhase, kFrequency, kStep, kFieldCount };
  static constexpr int kWidth = 182;
  static constexpr int kHeight = 42;
  static constexpr int kTopGap = 5;

  SignalValueDlg() = default;
  ~SignalValueDlg() override;

  bool OnInitDialog() override;
  void ShowStep();
  // The channel and index edits one-based, and the step.
  void ShowValues();
  // The focus to the edit of the focus field (0 to 5; other values do nothing).
  void FocusField();

  void SetChannel(BYTE channel) { channel_ = channel; }
  void SetIndex(BYTE index) { index_ = index; }
  void SetStep(int step) { step_ = step; }
  void SetFocusField(int field) { focusField_ = field; }
  CEdit& Edit(int field) { return edits_[static_cast<std::size_t>(field)]; }
  CStatic& Caption(int field) { return captions_[static_cast<std::size_t>(field)]; }

 private:
  void SetKeys();
  void CreateFields();

  std::array<CEdit, kFieldCount> edits_;
  std::array<CStatic, kFieldCount> captions_;
  int focusField_ = 0;
  BYTE channel_ = 0;
  BYTE index_ = 0;
  int step_ = 1;
};

// The edit's text as a number (the first of the text, as "%lf" scans it); false when no
// number was read, or when it is not finite ("nan", "inf").
bool ReadDoubleField(CWnd* edit, double* out);
