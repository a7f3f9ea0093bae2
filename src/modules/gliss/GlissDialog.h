#pragma once
// The Gliss page's settings list: the AC channel of the greasing measurement.

#include <cstdint>

#include "controls/lists/ModalParamDlg.h"

class GlissDialog : public ModalParamDlg {
 public:
  static constexpr UINT kChannelRow = 1;

  void SetSettings(std::uint8_t channel) { channel_ = channel; }
  std::uint8_t GetChannel() const { return channel_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override { TakeChoiceValue(); }

 private:
  std::uint8_t channel_ = 0;
};
