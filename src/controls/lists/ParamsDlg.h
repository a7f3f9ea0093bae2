#pragma once
// A settings list over the typed parameters of a set-up: one row per parameter, its allowed
// values (and named entries such as "add a limit") as choices, a typed value parsed by the
// parameter. The parameters write into the set-up's value object; a value they refuse is shown
// in a message box and leaves the object as it was.

#include <cstdint>
#include <memory>
#include <vector>

#include <json/value.h>

#include "controls/lists/ModalParamDlg.h"

namespace m7100::Ex {
class Setup;
class Param;
}  // namespace m7100::Ex

class ParamsDlg : public ModalParamDlg {
 public:
  ParamsDlg(m7100::Ex::Setup* setup, int flag);
  ~ParamsDlg() override;

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void CheckValue(const CString& text, UINT rowId) override;
  void OnChoice() override;
  bool UsesTextEditor(UINT) override { return true; }
  void SelectCurrentChoice(UINT rowId) override;

 private:
  // The parameter of a row id; null for 0 or an id past the list.
  m7100::Ex::Param* ParamOf(UINT rowId) const;
  Json::Value* Target() const;

  std::int32_t flag_;
  m7100::Ex::Setup* setup_;
  std::vector<std::shared_ptr<m7100::Ex::Param>> params_;
  std::vector<Json::Value> choices_;
};
