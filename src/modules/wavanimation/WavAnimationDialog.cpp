/*
 * Edits which model an animation uses, which channel measures each of its directions, and the
 * scale and speed of the playback. FillModelChoices takes copies of the current state and must run
 * before the rows are filled. The model is chosen by index into models_, with name_ standing in
 * when the index is out of range; LoadModel turns either into a mesh through cache_. Choosing
 * another model assigns the channels anew, while the preview follows shown_, which may differ from
 * chosen_ as long as the choice list is open.
 */
#include "modules/wavanimation/WavAnimationDialog.h"

#include <cmath>
#include <filesystem>
#include <sstream>

#include "boards/Instrument.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CheckedEntry.h"
#include "controls/layout/AppearanceSetup.h"
#include "dialogs/ParamChoices.h"
#include "core/fs/AppPaths.h"
#include "core/fs/Paths.h"
#include "core/fs/UtilsError.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "settings/texts/TextsModules.h"
#include "texts/ChannelTexts.h"
#include "texts/NumberTexts.h"
#include "zepview/AnimationWnd.h"

namespace {

constexpr const wchar_t* kModelExtension = L".model";

CString FormatPercent(double value) { return FormatNumber(value, 3, true, false, false, false); }

// "Channel for direction %d" with the number.
CString DirectionLabel(int number) {
  CString label;
  label.Format(g_TextsWavAnimation.ChannelForDirection.GetString(), number);
  return label;
}

// The model names of the folder, in the folder's order: files ending exactly in ".model".
std::vector<std::wstring> ListModelNames(const std::wstring& folder) {
  std::vector<std::wstring> names;
  std::error_code error;
  // The calls with an error code don't throw: a folder that is missing or can't be read ends the
  // loop, and the names found so far are returned.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::wstring file = it->path().filename().wstring();
    // The last dot decides: "a.b.model" gives "a.b", while "a.MODEL" is passed over because the
    // comparison heeds case.
    const std::size_t dot = file.rfind(L'.');
    if (dot == std::wstring::npos || file.compare(dot, std::wstring::npos, kModelExtension) != 0) continue;
    names.push_back(file.substr(0, dot));
  }
  return names;
}

}  // namespace

WavAnimationDialog::WavAnimationDialog() {
  CWnd* main = AfxGetMainWnd();
  // Without a main window there is no preview; the methods that use preview_ test it for that
  // reason.
  if (main == nullptr) return;
  const CRect area(PageArea);
  const CRect square(area.right - kPreviewSize, area.bottom - kPreviewSize, area.right, area.bottom);
  preview_ = std::make_unique<zep::AnimationWnd>(main, square, &previewAnimation_);
  preview_->ShowWindow(SW_HIDE);
  ResetWindowPos(preview_.get());
}

WavAnimationDialog::~WavAnimationDialog() {
  if (preview_ && preview_->GetSafeHwnd() != nullptr) preview_->DestroyWindow();
}

void WavAnimationDialog::FillModelChoices(const MeasurementSetup& setup, const std::wstring& name,
                                          const MeshModel& model, const AnimationParameters& parameters,
                                          bool /*pointHasData*/) {
  name_ = name;
  model_ = model;
  parameters_ = parameters;
  // The mesh handed in is cached under its name, so LoadModel returns this one and not the file of
  // the same name in the models folder.
  cache_[name] = model;
  chosen_ = -1;
  models_ = ListModelNames(AppPaths::Get().GetModelsPath());
  for (std::size_t i = 0; i < models_.size(); ++i)
    if (models_[i] == name) chosen_ = static_cast<int>(i);
  // True if the folder has no model of that name; FillChoices then offers the current model as an
  // extra entry.
  notListed_ = chosen_ < 0 || chosen_ >= static_cast<int>(models_.size());
  ShowModelPreview(chosen_);
  ResetChannelMap();
  // The dialog stays editable when the point has data: the window asks before deleting it.
  SetMeasurementSetup(setup, &g_MeasDefLimits, false, false, false, true);
  SetHideFlags(true, true);
}

std::wstring WavAnimationDialog::GetChosenModelName() const {
  return chosen_ >= 0 && chosen_ < static_cast<int>(models_.size()) ? models_[static_cast<std::size_t>(chosen_)]
                                                                     : name_;
}

// A file is read once at most: whatever comes of it is cached, even the empty model left by a
// failure, so an error isn't shown again each time the same model is previewed.
const MeshModel& WavAnimationDialog::LoadModel(int index) {
  const std::wstring name =
      index >= 0 && index < static_cast<int>(models_.size()) ? models_[static_cast<std::size_t>(index)] : name_;
  const auto found = cache_.find(name);
  if (found != cache_.end()) return found->second;
  MeshModel model;
  try {
    model = MeshModel::LoadFile(JoinPath(AppPaths::Get().GetModelsPath(), name + kModelExtension));
  } catch (const utils::UtilsError& error) {
    error.Show();
  } catch (...) {
    // Any other failure counts as an empty model, as a damaged file does.
  }
  return cache_[name] = model;
}

void WavAnimationDialog::ShowModelPreview(int index) {
  // Noted even if there is no preview window or the model is empty, so the hooks below don't load
  // and show the same index again.
  shown_ = index;
  const std::wstring name =
      index >= 0 && index < static_cast<int>(models_.size()) ? models_[static_cast<std::size_t>(index)] : name_;
  const MeshModel& model = LoadModel(index);
  previewAnimation_.SetModel(name, model, AnimationParameters{0.0, 10.0});
  if (!preview_) return;
  if (!model.vertices.empty()) {
    preview_->SetShowDirectionLabels(true);
    preview_->FitModel();
    preview_->ShowWindow(SW_SHOW);
    preview_->Invalidate(TRUE);
  } else {
    preview_->ShowWindow(SW_HIDE);
  }
}

// Gives the directions the inputs in order, keyed by the direction's id and not by its position. A
// model with three directions on an instrument with two inputs gets channels 0 and 1, and
// kNoChannel for the third.
void WavAnimationDialog::ResetChannelMap() {
  channels_.clear();
  const int inputs = GetInstrument().GetAcChannelCount();
  const MeshModel& model = LoadModel(chosen_);
  for (std::size_t i = 0; i < model.dirs.size(); ++i) {
    channels_[static_cast<std::uint32_t>(model.dirs[i].id)] = static_cast<int>(i) < inputs ? static_cast<int>(i) : kNoChannel;
  }
}

// ---- Rows

void WavAnimationDialog::FillRows() {
  const std::wstring chosenName = GetChosenModelName();
  AddItem(g_TextsWavAnimation.Model, CString(chosenName.c_str()), kModelRow, &chosen_, &chosen_, sizeof chosen_);
  const MeshModel& model = PreviewModel();
  // The direction rows edit one byte each, so the int channels are mirrored into bytes whose
  // addresses go to AddItem. Clearing the map makes the addresses of the previous fill invalid, so
  // it is only done where the rows are built anew.
  channelBytes_.clear();
  for (std::size_t i = 0; i < model.dirs.size(); ++i) {
    const auto number = static_cast<std::uint32_t>(model.dirs[i].id);
    int& channel = channels_[number];
    std::uint8_t& byte = channelBytes_[number];
    byte = static_cast<std::uint8_t>(channel & 0xFF);
    AddItem(DirectionLabel(model.dirs[i].id), FormatChannelNumber(&byte, 1), kFirstDirectionRow + static_cast<UINT>(i),
            &byte, &byte, 1);
  }
  CGraphDialog::FillRows();
  AddItem(g_TextsZEP.VibrationScale + L"[%]", FormatPercent(parameters_.vibrationScale), kScaleRow,
          &parameters_.vibrationScale, &parameters_.vibrationScale, sizeof(double));
  AddItem(g_TextsZEP.PlaybackSpeed + L"[%]", FormatPercent(parameters_.playbackSpeed), kSpeedRow,
          &parameters_.playbackSpeed, &parameters_.playbackSpeed, sizeof(double));
}

bool WavAnimationDialog::IsDirectionRow(UINT rowId) {
  // The first test keeps the unsigned subtraction from wrapping round. With three directions the
  // offsets 0 to 2 are direction rows, and offset 3 is not.
  return rowId >= kFirstDirectionRow && rowId - kFirstDirectionRow < PreviewModel().dirs.size();
}

void WavAnimationDialog::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  if (rowId == kModelRow) {
    // The index -1 stands for the model handed in, as LoadModel and GetChosenModelName fall back
    // to name_ for it. It is offered only if that model has vertices.
    if (notListed_ && !model_.vertices.empty()) {
      const int current = -1;
      AddChoice(menu, CString(name_.c_str()), &current, sizeof current);
    }
    for (std::size_t i = 0; i < models_.size(); ++i) {
      const int index = static_cast<int>(i);
      AddChoice(menu, CString(models_[i].c_str()), &index, sizeof index);
    }
  } else if (IsDirectionRow(rowId)) {
    // Direction rows have ids of their own but offer the base dialog's channel choices, hence the
    // fixed id.
    CGraphDialog::FillChoices(kMeasParamChannel);
  } else {
    CGraphDialog::FillChoices(rowId);
  }
}

bool WavAnimationDialog::UsesTextEditor(UINT rowId) {
  return rowId == kScaleRow || rowId == kSpeedRow || CGraphDialog::UsesTextEditor(rowId);
}

void WavAnimationDialog::CheckValue(const CString& text, UINT rowId) {
  if (rowId == kScaleRow) {
    const m7100::ConstraintList checkers{std::make_shared<m7100::WeakMin<double>>(0.0),
                                         std::make_shared<m7100::WeakMax<double>>(1000.0)};
    ParseRowValue(parameters_.vibrationScale, text, checkers, GetCurText());
  } else if (rowId == kSpeedRow) {
    // Negative speeds are accepted here, unlike the vibration scale above, which starts at 0.
    const m7100::ConstraintList checkers{std::make_shared<m7100::WeakMin<double>>(-1000.0),
                                         std::make_shared<m7100::WeakMax<double>>(1000.0)};
    ParseRowValue(parameters_.playbackSpeed, text, checkers, GetCurText());
  } else {
    CGraphDialog::CheckValue(text, rowId);
  }
}

// Writes value only after every check has passed; any refusal returns false and leaves the old
// number. Reading stops after the number, so "50 %" gives 50, while a text that starts with no
// number is refused.
bool WavAnimationDialog::ParseRowValue(double& value, const CString& text, const m7100::ConstraintList& checkers,
                                       const CString& fieldName) {
  double number = 0.0;
  try {
    std::wistringstream stream(text.GetString());
    // Makes a failed read throw, so it ends in the catch below.
    stream.exceptions(std::ios::failbit | std::ios::badbit);
    stream >> number;
  } catch (...) {
    return false;
  }
  // Beyond a double's range, or no number at all: refused like any text that is none.
  if (!std::isfinite(number)) return false;
  for (const auto& checker : checkers)
    if (checker && !CheckValueAndTell(number, *checker, fieldName)) return false;
  value = number;
  return true;
}

void WavAnimationDialog::OnChoice() {
  const UINT rowId = GetCurItemId();
  if (rowId == kModelRow) {
    const int before = chosen_;
    TakeChoiceValue();
    // Picking the same model again keeps the channels the user has assigned; only a real change
    // resets them.
    if (chosen_ != before) ResetChannelMap();
  } else if (IsDirectionRow(rowId)) {
    TakeChoiceValue();
    // The choice has changed a byte of the mirror; copying it back into channels_ keeps it,
    // because FillRows builds the bytes anew from there.
    for (const auto& [number, byte] : channelBytes_) channels_[number] = byte;
  } else {
    CGraphDialog::OnChoice();
  }
}

// On the model row, brings the preview back to the chosen model if another one was shown
// meanwhile.
void WavAnimationDialog::Hook113() {
  if (GetCurItemId() == kModelRow && chosen_ != shown_) ShowModelPreview(chosen_);
}

void WavAnimationDialog::Hook114() {
  if (GetCurItemId() != kModelRow || GetSubmenu() == nullptr) return;
  // Starts from the chosen model, so the preview has a valid target even if the submenu copies
  // nothing. Only the preview follows the submenu's current entry; chosen_ changes in OnChoice.
  int value = chosen_;
  GetSubmenu()->CopyCurrentValue(&value, sizeof value);
  if (value != shown_) ShowModelPreview(value);
}
