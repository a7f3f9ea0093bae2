#pragma once
// The settings dialog of the waveform animation: in one list the machine model (a model
// file of the models folder), the input channel of each of its directions, the waveform
// settings (the measurement setup rows without type and channel) and the two animation
// parameters. A still preview of the chosen model, or of the one highlighted while the
// model choices are open, stands at the lower right corner of the page area. The window
// reads the results after OK.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/CGraphDialog.h"
#include "zep/MeshModel.h"
#include "zep/WavAnimation.h"

namespace zep {
class AnimationWnd;
}

class WavAnimationDialog : public CGraphDialog {
 public:
  enum Row : UINT { kModelRow = 198, kFirstDirectionRow = 199, kScaleRow = 196, kSpeedRow = 197 };
  static constexpr int kNoChannel = 255;
  static constexpr int kPreviewSize = 200;

  WavAnimationDialog();
  ~WavAnimationDialog() override;

  void FillModelChoices(const MeasurementSetup& setup, const std::wstring& name, const MeshModel& model,
                        const AnimationParameters& parameters, bool pointHasData);

  std::wstring GetChosenModelName() const;
  const MeshModel& GetPreviewModel() { return LoadModel(chosen_); }
  const std::map<std::uint32_t, int>& GetChannelMap() const { return channels_; }
  AnimationParameters GetParameters() const { return parameters_; }

  // The model of a list index (the current one outside the list), read once per name.
  const MeshModel& LoadModel(int index);
  void ShowModelPreview(int index);
  void ResetChannelMap();
  // The number at the start of the text into value when every checker passes; false (value
  // unchanged) otherwise. Refusals by a checker are told, text that is no number is not.
  bool ParseRowValue(double& value, const CString& text, const m7100::ConstraintList& checkers,
                     const CString& fieldName);

  const std::vector<std::wstring>& GetModelList() const { return models_; }
  int GetChosenIndex() const { return chosen_; }
  int GetShownIndex() const { return shown_; }
  zep::AnimationWnd* GetPreviewWindow() const { return preview_.get(); }
  const WavAnimation& GetPreviewAnimation() const { return previewAnimation_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void CheckValue(const CString& text, UINT rowId) override;
  void OnChoice() override;
  bool UsesTextEditor(UINT rowId) override;
  void Hook113() override;
  void Hook114() override;

 private:
  const MeshModel& PreviewModel() { return LoadModel(shown_); }
  bool IsDirectionRow(UINT rowId);

  std::wstring name_;
  MeshModel model_;
  std::vector<std::wstring> models_;
  WavAnimation previewAnimation_;
  std::unique_ptr<zep::AnimationWnd> preview_;
  int chosen_ = -1;
  int shown_ = -1;
  bool notListed_ = true;
  std::map<std::uint32_t, int> channels_;
  // The rows' one-byte channel fields, copied into the channel map after a choice.
  std::map<std::uint32_t, std::uint8_t> channelBytes_;
  std::map<std::wstring, MeshModel> cache_;
  AnimationParameters parameters_;
};
