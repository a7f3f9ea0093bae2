/*
 * Presents the parameters of a set-up as rows of a list dialog, with a submenu of choices for the
 * current row. FillRows fetches the parameters and numbers the rows, and the other methods use
 * ParamOf to get from a row id back to its parameter. FillChoices keeps the allowed values in
 * choices_ and stores a running index in the menu items, which OnChoice reads back to pick a value
 * or an action. So FillRows has to come first, and choices_ must still belong to the current row
 * when OnChoice runs.
 */
#include "controls/lists/ParamsDlg.h"

#include <exception>

#include "controls/dialogs/MessageBoxes.h"
#include "settings/params/ExParam.h"
#include "settings/params/LimitsSetup.h"
#include "settings/params/ParamJson.h"
#include "settings/texts/TextsMessages.h"

namespace {

// Runs the operation; a refusal of any kind is shown and the dialog goes on.
template <class Operation>
void Guarded(Operation operation) {
  // The first matching handler wins, so the specific types stand before std::exception and the
  // catch-all comes last.
  try {
    operation();
  } catch (const m7100::Ex::Warning& w) {
    ShowMessage(g_TextsMessages.Warning, CString(Utf8ToWide(w.what()).c_str()));
  } catch (const m7100::Ex::Error& e) {
    ShowMessage(g_TextsMessages.Error, CString(Utf8ToWide(e.what()).c_str()));
  } catch (const std::exception& e) {
    ShowMessage(CString(Utf8ToWide(e.what()).c_str()), CString());
  } catch (...) {
    ShowMessage(g_TextsMessages.Error, CString());
  }
}

}  // namespace

ParamsDlg::ParamsDlg(m7100::Ex::Setup* setup, int flag) : flag_(flag), setup_(setup) {}

ParamsDlg::~ParamsDlg() = default;

Json::Value* ParamsDlg::Target() const { return setup_ ? &setup_->GetSettings() : nullptr; }

m7100::Ex::Param* ParamsDlg::ParamOf(UINT rowId) const {
  // Row ids are one more than the index: id 3 gives params_[2].
  return rowId >= 1 && rowId <= params_.size() ? params_[rowId - 1].get() : nullptr;
}

void ParamsDlg::FillRows() {
  params_.clear();
  if (!setup_) return;
  params_ = setup_->GetParams(flag_ != 0);
  const Json::Value& target = *Target();
  for (std::size_t i = 0; i < params_.size(); ++i) {
    const m7100::Ex::Param& p = *params_[i];
    AddItem(p.GetLabel(), p.ToText(p.GetValue(target)), static_cast<UINT>(i + 1), nullptr, nullptr, 0);
  }
}

void ParamsDlg::FillChoices(UINT rowId) {
  choices_.clear();
  const m7100::Ex::Param* p = ParamOf(rowId);
  ModalParamSubmenu* menu = GetSubmenu();
  if (!p || !menu) return;
  choices_ = p->GetAllowedValues();
  // The index runs on from the values into the actions: with three values and two actions, the
  // actions get 3 and 4. The typed entry takes no index and is known by its id.
  std::uint32_t index = 0;
  for (const Json::Value& choice : choices_) {
    menu->AddItem(CString(), p->ToText(choice), 0, nullptr, &index, sizeof index, CString(), CString(), 0,
                  p->IsValid(choice));
    ++index;
  }
  // The typed entry is listed only when there is something else to choose beside it.
  if ((!choices_.empty() || !p->actions.empty()) && p->textEntry) {
    menu->AddItem(CString(), p->textEntryCaption, kTypedChoiceId, nullptr, nullptr, 0);
  }
  for (const m7100::Ex::ParamAction& entry : p->actions) {
    menu->AddItem(CString(), entry.text, 0, nullptr, &index, sizeof index);
    ++index;
  }
}

void ParamsDlg::SelectCurrentChoice(UINT rowId) {
  ModalParamSubmenu* menu = GetSubmenu();
  if (!menu || menu->GetCellCount() == 0) return;
  if (const m7100::Ex::Param* p = ParamOf(rowId)) {
    const Json::Value& present = p->GetValue(*Target());
    // The values were added first, so choice i is cell i, provided the menu was empty when
    // FillChoices ran.
    for (std::size_t i = 0; i < choices_.size(); ++i) {
      if (p->IsEqual(choices_[i], present) && menu->SelectCell(static_cast<UINT>(i), true)) return;
    }
  }
  // No value matched: the typed entry is next in line, then the first cell. The loop tests before
  // it decrements, so the unsigned index stops after 0.
  for (UINT i = menu->GetCellCount(); i-- > 0;) {
    if (menu->GetItemId(i) == kTypedChoiceId) {
      menu->SelectCell(i, true);
      return;
    }
  }
  menu->SelectCell(0, true);
}

void ParamsDlg::OnChoice() {
  const m7100::Ex::Param* p = ParamOf(GetCurItemId());
  ModalParamSubmenu* menu = GetSubmenu();
  if (!p || !menu || !menu->HasCurrent() || !menu->GetCell(menu->GetCurIndex())->canTakeFocus) return;
  // Unread bytes leave the index out of range: nothing is taken.
  std::uint32_t index = static_cast<std::uint32_t>(-1);
  menu->CopyCurrentValue(&index, sizeof index);
  Json::Value& target = *Target();
  Guarded([&] {
    if (index < choices_.size()) {
      p->SetValue(target, choices_[index]);
      return;
    }
    // With three values, index 4 gives entry 1.
    const std::size_t entry = index - choices_.size();
    if (index != static_cast<std::uint32_t>(-1) && entry < p->actions.size() && p->actions[entry].action) {
      p->actions[entry].action(target);
    }
  });
}

void ParamsDlg::CheckValue(const CString& text, UINT rowId) {
  const m7100::Ex::Param* p = ParamOf(rowId);
  if (!p) return;
  Json::Value& target = *Target();
  Guarded([&] { p->SetValueFromText(target, std::wstring(text.GetString())); });
}
