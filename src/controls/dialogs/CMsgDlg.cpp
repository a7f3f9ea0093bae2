/*
 * Shows a caption and a text and returns the chosen answer's bit as the dialog result. The answers
 * are a bit set; each row of kRows ties one bit to a label, a soft key and a panel button.
 * OnInitDialog walks that table to label the keys of the current mode and to fill answerMap_ from
 * key code to bit, then Layout wraps the texts and sizes the box. From then on PreTranslateMessage
 * looks a pressed key up in the map and ends the dialog with what it finds.
 */
#include "controls/dialogs/CMsgDlg.h"

#include <algorithm>

#include "controls/Theme.h"
#include "controls/ThemeText.h"
#include "controls/keys/BtnWindows.h"
#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/layout/AppearanceSetup.h"
#include "platform/base/InputWatch.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"

namespace {

enum class Pic { kNone, kStart, kStop };
// Answers whose label the caller gives.
enum class Own { kNone, kRewrite, kExtraA, kExtraB, kExtraC };

}  // namespace

// One answer: its bit, its label, its soft key and its function button with picture.
struct CMsgDlg::AnswerRow {
  int bit;
  const CString* label;
  Own own;
  int softKey;
  int button;
  Pic picture;
};

namespace {

MemBitmap* PictureOf(Pic pic) {
  switch (pic) {
    case Pic::kStart: return GetButtonPicture(ButtonPicture::kStart);
    case Pic::kStop: return GetButtonPicture(ButtonPicture::kStop);
    default: return nullptr;
  }
}

constexpr int kSoftEsc = 10;
constexpr int kSoftEnter = 15;
constexpr int kSoftHome = 18;

// In the order the rows are processed: a later answer on the same key wins.
const CMsgDlg::AnswerRow kRows[] = {
    {CMsgDlg::kOk, &g_TextsButtons.Ok, Own::kNone, 0, 12, Pic::kStart},
    {CMsgDlg::kContinue, &g_TextsButtons.Continue, Own::kNone, 0, 12, Pic::kStart},
    {CMsgDlg::kYes, &g_TextsButtons.Yes, Own::kNone, 0, 12, Pic::kStart},
    {CMsgDlg::kRunMeas, &g_TextsButtons.RunMeas, Own::kNone, 0, 12, Pic::kStart},
    {CMsgDlg::kSkip, &g_TextsButtons.Skip, Own::kNone, 0, 12, Pic::kNone},
    {CMsgDlg::kExportAll, &g_TextsMessages.ExportAllBtn, Own::kNone, 0, 12, Pic::kNone},
    {CMsgDlg::kMeasureEmpty, &g_TextsMessages.MeasureEmptyBtn, Own::kNone, 0, 12, Pic::kNone},
    {CMsgDlg::kCancel, &g_TextsButtons.Cancel, Own::kNone, 1, 2, Pic::kStop},
    {CMsgDlg::kNo, &g_TextsButtons.No, Own::kNone, 1, 2, Pic::kStop},
    {CMsgDlg::kBack, &g_TextsButtons.Back, Own::kNone, 1, 2, Pic::kStop},
    {CMsgDlg::kStopMeas, &g_TextsButtons.StopMeas, Own::kNone, 1, 2, Pic::kStop},
    {CMsgDlg::kMeasureAll, &g_TextsMessages.MeasureAllBtn, Own::kNone, 1, 2, Pic::kNone},
    {CMsgDlg::kAlwaysContinue, &g_TextsButtons.AlwaysContinue, Own::kNone, 2, 11, Pic::kNone},
    {CMsgDlg::kStandBy, &g_TextsButtons.StandBy, Own::kNone, 2, 11, Pic::kNone},
    {CMsgDlg::kRewrite, &g_TextsButtons.Rewrite, Own::kRewrite, 2, 11, Pic::kNone},
    {CMsgDlg::kExportOne, &g_TextsMessages.ExportOneBtn, Own::kNone, 2, 11, Pic::kNone},
    {CMsgDlg::kExtraB, nullptr, Own::kExtraB, 2, 11, Pic::kNone},
    {CMsgDlg::kCancelF4, &g_TextsButtons.Cancel, Own::kNone, 2, 3, Pic::kNone},
    {CMsgDlg::kRename, &g_TextsButtons.Rename, Own::kNone, 3, 10, Pic::kNone},
    {CMsgDlg::kExtraA, nullptr, Own::kExtraA, 3, 10, Pic::kNone},
    {CMsgDlg::kExtraC, nullptr, Own::kExtraC, 4, 12, Pic::kNone},
};

}  // namespace

// The label of a row: the caller's where it gives one, else the catalogue's.
const CString* CMsgDlg::LabelOf(const AnswerRow& row) const {
  switch (row.own) {
    case Own::kRewrite: return rewriteLabel_ ? rewriteLabel_ : row.label;
    // The extra answers have no catalogue label in the table, so there is no fallback as there is
    // for kRewrite.
    case Own::kExtraA: return extraA_;
    case Own::kExtraB: return extraB_;
    case Own::kExtraC: return extraC_;
    default: return row.label;
  }
}

CMsgDlg::CMsgDlg() : keyCallback_(this, &CMsgDlg::NoOperation, false) {}

CMsgDlg::CMsgDlg(const CString& caption, int answers, int top, const CString& text)
    : answers_(answers), top_(top), caption_(caption), text_(text),
      keyCallback_(this, &CMsgDlg::NoOperation, false) {}

CMsgDlg::~CMsgDlg() {
  captionLabel_.DestroyWindow();
  textLabel_.DestroyWindow();
  DestroyWindow();
}

CString CMsgDlg::LogName() const {
  constexpr int kMostShown = 60;
  CString shown = caption_.IsEmpty() ? text_ : caption_;
  // The pairs have to go before the single new lines, or a carriage return would stay behind in
  // the log name.
  shown.Replace(L"\r\n", L" ");
  shown.Replace(L'\n', L' ');
  shown.Trim();
  if (shown.IsEmpty()) return L"Box";
  if (shown.GetLength() > kMostShown) shown = shown.Left(kMostShown) + L"...";
  return L"Box \"" + shown + L"\"";
}

void CMsgDlg::SetTexts(const CString& caption, int answers, int top, const CString& text) {
  caption_ = caption;
  answers_ = answers;
  top_ = top;
  text_ = text;
}

void CMsgDlg::SetTextLines(const std::vector<CString>& lines) {
  // An empty list keeps the text the box already has.
  if (lines.empty()) return;
  CString joined = lines.front();
  for (std::size_t i = 1; i < lines.size(); ++i) joined += L"\n" + lines[i];
  text_ = joined;
}

void CMsgDlg::ShowText(const CString& text) {
  // Only the text changes; the box keeps the size that Layout gave it.
  text_ = text;
  textLabel_.SetText(text_);
}

void CMsgDlg::AddSoftKeyButton(int key, const CString* textRef, int bit, MemBitmap* picture) {
  // An answer the box does not offer leaves the key as it is, so callers can run through the whole
  // table.
  if (!(answers_ & bit) || key < 0 || key >= SoftKeyBar::kKeyCount) return;
  // A later row on the same key overwrites the earlier one: with kOk and kContinue both set, soft
  // key 0 answers kContinue.
  answerMap_[SoftKeyBar::kKeyCodes[static_cast<std::size_t>(key)]] = bit;
  GetSoftKeyBar().SetKey(key, textRef, true, picture, &keyCallback_);
}

void CMsgDlg::AddPanelButton(int button, MemBitmap* picture, const CString* textRef, int bit) {
  if (!(answers_ & bit) || button < 0 || button >= BtnWindows::kButtonCount) return;
  answerMap_[BtnWindows::kKeys[static_cast<std::size_t>(button)]] = bit;
  GetKeyboardPanel().SetButton(button, picture, textRef, 1, 0);
}

// Gives an answer a further key; false when the box does not offer that answer. OnInitDialog
// clears the map, so a key added before it is lost.
bool CMsgDlg::AddKeyAnswer(UINT code, int bit) {
  if (!(answers_ & bit)) return false;
  answerMap_[code] = bit;
  return true;
}

void CMsgDlg::SetSoftKeys() {
  // The rows come first, because the keys below copy their answers from the map. With kYes and
  // kNo, F2 and Enter answer yes, F3 and Esc no.
  for (const AnswerRow& row : kRows) AddSoftKeyButton(row.softKey, LabelOf(row), row.bit, nullptr);
  SoftKeyBar& bar = GetSoftKeyBar();
  auto answerOf = [this](UINT code) {
    const auto it = answerMap_.find(code);
    // Zero can stand for no answer, since each answer is a bit of its own.
    return it == answerMap_.end() ? 0 : it->second;
  };
  auto mapKey = [&](int softKey, UINT fromCode) {
    const int bit = answerOf(fromCode);
    if (bit) answerMap_[SoftKeyBar::kKeyCodes[static_cast<std::size_t>(softKey)]] = bit;
    bar.SetKey(softKey, nullptr, true, nullptr, &keyCallback_);
  };
  if (bar.IsKeyIndexEnabled(0)) mapKey(kSoftEnter, VK_F2);
  if (bar.IsKeyIndexEnabled(1)) mapKey(kSoftEsc, VK_F3);
  // Without an answer on soft key 1, Esc takes over Enter's, so a box with just kOk closes with
  // either key. This has to follow the Enter mapping, whose entry it reads.
  if (!bar.IsKeyIndexEnabled(kSoftEsc) && bar.IsKeyIndexEnabled(kSoftEnter)) mapKey(kSoftEsc, VK_RETURN);
  if (bar.IsKeyIndexEnabled(kSoftEsc)) mapKey(kSoftHome, VK_ESCAPE);
}

void CMsgDlg::SetPanelButtons() {
  GetKeyboardPanel().Reset(1);
  // Button numbers do not run parallel to the soft keys: kCancelF4 shares soft key 2 with kRewrite
  // but has button 3 to itself. Check both columns when adding a row.
  for (const AnswerRow& row : kRows) AddPanelButton(row.button, PictureOf(row.picture), LabelOf(row), row.bit);
}

void CMsgDlg::Layout() {
  Theme& theme = GetTheme();
  CFont* captionFont = &theme.Font(1);
  CFont* textFont = &theme.Font(3);
  const CRect page(PageArea);
  const int w = std::max(0, static_cast<int>(page.Width()));
  const int maxWidth = std::max(1, w - 40);
  // Wrapping writes new lines into the string, so it works on copies and leaves caption_ and text_
  // as the caller gave them.
  CString caption = caption_;
  CString text = text_;
  const CSize captionSize = WrapTextToWidthInFont(captionFont, caption, maxWidth, true);
  const CSize textSize = text.IsEmpty() ? CSize(0, 0) : WrapTextToWidthInFont(textFont, text, maxWidth, true);
  const int captionWidth = captionSize.cx + 5;
  const int textWidth = textSize.cx + 3;
  // A caption 200 wide and a text 300 wide give max(205, 303) + 16 = 319, limited to the page
  // width.
  const int boxWidth = std::min(std::max(captionWidth, textWidth) + 16, w);
  // The caption starts at 8 and the text 3 below it, with 11 left at the bottom: a caption 20 high
  // gives 39 alone and 82 with a text 40 high.
  const int boxHeight =
      textSize.cy <= 0 ? captionSize.cy + 19 : captionSize.cy + textSize.cy + 22;
  const int left = page.left + w / 2 - boxWidth / 2;
  // A top of 0 means centred on the page's height, so it cannot be used to ask for the upper edge.
  const int top = top_ != 0 ? top_ : page.top + page.Height() / 2 - boxHeight / 2;
  SetWindowPos(nullptr, left, top, boxWidth, boxHeight, SWP_NOZORDER);
  captionLabel_.CreateAt(caption, this, captionFont, textColour_, background_, 8, 8, boxWidth - 16, captionSize.cy,
                         SS_LEFT, true);
  textLabel_.CreateAt(text, this, textFont, textColour_, background_, 8, captionSize.cy + 11, boxWidth - 16,
                      textSize.cy, textStyle_, true);
}

bool CMsgDlg::OnInitDialog() {
  MyDialog::OnInitDialog();
  pm::NoteUserTold();
  // Has to come before the keys are set. Zero would also pass the single-answer test below and tie
  // Enter to the result 0.
  if (answers_ == 0) answers_ = kOk;
  // A box opened again with other answers must not keep the keys of the last time.
  answerMap_.clear();
  if (SoftKeyMode) {
    SetSoftKeys();
  } else {
    SetPanelButtons();
  }
  // A box of one answer (a notice whose only button is "Stop\nMeas") closes with Enter too.
  if ((answers_ & (answers_ - 1)) == 0 && answerMap_.count(VK_RETURN) == 0) answerMap_[VK_RETURN] = answers_;
  Layout();
  return true;
}

BOOL CMsgDlg::PreTranslateMessage(MSG* msg) {
  if (!IsKeyDown(*msg)) return CWnd::PreTranslateMessage(msg);
  const UINT code = static_cast<UINT>(msg->wParam);
  if (IsKeypadKey(code)) return CWnd::PreTranslateMessage(msg);
  const auto it = answerMap_.find(code);
  if (it != answerMap_.end()) EndIfModal(it->second);
  // Keys without an answer are swallowed too, so they do not reach the controls.
  return TRUE;
}

bool AskRunOn(const CString& caption, const std::vector<CString>& lines) {
  CMsgDlg box(caption, CMsgDlg::kRunMeas | CMsgDlg::kStopMeas, 0, CString());
  box.SetTextLines(lines);
  // Anything but an explicit stop counts as running on, including a dialog result that is neither
  // of the two answers.
  return MyDialog::DoModal(box) != CMsgDlg::kStopMeas;
}
