#pragma once
// The instrument's message box: a framed box centred in the page area with a caption, an
// optional text and the answers on the soft keys (soft-key mode) or the function buttons.
// The user answers with the key; DoModal returns the answer's bit (2 when the box could not
// be made).

#include <map>
#include <vector>

#include "controls/MyStaticDisplay.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/keys/Ftion.h"

class MemBitmap;

class CMsgDlg : public MyDialog {
 public:
  // Answer bits.
  static constexpr int kCancel = 0x1;
  static constexpr int kBack = 0x2;
  static constexpr int kNo = 0x4;
  static constexpr int kYes = 0x8;
  static constexpr int kContinue = 0x10;
  static constexpr int kOk = 0x20;
  static constexpr int kRunMeas = 0x80;
  static constexpr int kStopMeas = 0x100;
  static constexpr int kAlwaysContinue = 0x200;
  static constexpr int kStandBy = 0x400;
  static constexpr int kSkip = 0x800;
  static constexpr int kRewrite = 0x1000;
  static constexpr int kRename = 0x2000;
  static constexpr int kMeasureAll = 0x4000;
  static constexpr int kMeasureEmpty = 0x8000;
  static constexpr int kExportAll = 0x10000;
  static constexpr int kExportOne = 0x20000;
  static constexpr int kExtraA = 0x40000;
  static constexpr int kExtraB = 0x80000;
  static constexpr int kExtraC = 0x100000;
  static constexpr int kCancelF4 = 0x200000;

  // One row of the answer table: bit, label, soft key, function button and picture.
  struct AnswerRow;

  CMsgDlg();
  CMsgDlg(const CString& caption, int answers, int top, const CString& text);
  // "Box" and the first words it shows, on one line.
  CString LogName() const override;
  ~CMsgDlg() override;

  void SetTexts(const CString& caption, int answers, int top, const CString& text);
  void SetText(const CString& text) { text_ = text; }
  // The lines joined by line feeds; an empty list keeps the text.
  void SetTextLines(const std::vector<CString>& lines);
  // Stores the text and shows it at once, without a new layout.
  void ShowText(const CString& text);
  void SetTextStyle(DWORD style) { textStyle_ = style; }
  // The labels of the answers whose text the caller gives (catalogue texts, not owned).
  void SetRewriteLabel(const CString* label) { rewriteLabel_ = label; }
  void SetExtraLabelA(const CString* label) { extraA_ = label; }
  void SetExtraLabelB(const CString* label) { extraB_ = label; }
  void SetExtraLabelC(const CString* label) { extraC_ = label; }

  // When the bit is an answer: its key gives it and the soft key shows it.
  void AddSoftKeyButton(int key, const CString* textRef, int bit, MemBitmap* picture);
  // When the bit is an answer: its button's key gives it and the button shows it.
  void AddPanelButton(int button, MemBitmap* picture, const CString* textRef, int bit);
  // When the bit is an answer: the key gives it.
  bool AddKeyAnswer(UINT code, int bit);

  bool OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  int GetAnswers() const { return answers_; }
  const std::map<UINT, int>& AnswerMap() const { return answerMap_; }
  MyStaticDisplay& CaptionLabel() { return captionLabel_; }
  MyStaticDisplay& TextLabel() { return textLabel_; }

 private:
  const CString* LabelOf(const AnswerRow& row) const;
  void SetSoftKeys();
  void SetPanelButtons();
  void Layout();
  void NoOperation() {}

  const CString* rewriteLabel_ = nullptr;
  const CString* extraA_ = nullptr;
  const CString* extraB_ = nullptr;
  const CString* extraC_ = nullptr;
  int answers_ = 0;
  int top_ = 0;
  DWORD textStyle_ = 0;
  MyStaticDisplay captionLabel_;
  CString caption_;
  MyStaticDisplay textLabel_;
  CString text_;
  std::map<UINT, int> answerMap_;
  FtionVoid<CMsgDlg> keyCallback_;
};

// The "Run Meas" / "Stop Meas" box of a refused measurement buffer or of its warnings, the
// lines as its text; false when the user chose Stop Meas.
bool AskRunOn(const CString& caption, const std::vector<CString>& lines);
