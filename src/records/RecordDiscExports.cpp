#include "records/RecordDiscExports.h"

#include <functional>
#include <memory>
#include <set>

#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Ret.h"
#include "projects/Conversion.h"
#include "records/RecordConverter.h"
#include "records/tools/RecordConverter.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "shell/FlashDiscTransfers.h"

namespace {

// root/sub made when missing; empty, after the code's box, when it cannot be made, and
// without a volume.
std::wstring TargetFolder(const std::wstring& sub) {
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) return std::wstring();
  const std::wstring folder = JoinPath(root, sub);
  return CreateDirectoryOrTell(folder) ? folder : std::wstring();
}

// The questions come before the progress box shows (a box over it would hide its title):
// "Overwrite <name>?" for each target that exists, in the list's order. The job then takes
// the answers; a target that was not there when asked is kept when it turns up.
class OverwriteAnswers {
 public:
  void Ask(const std::wstring& name, const std::wstring& target) {
    if (!FileExists(target)) return;
    CString question;
    question.Format(g_TextsMessages.OverwriteQuestion.GetString(), name.c_str());
    if (ShowYesNoMessage(question, CString()) == CMsgDlg::kYes) yes_->insert(name);
  }
  // Read by the job's worker only after every question was asked.
  std::function<bool(const std::wstring&)> Question() const {
    return [yes = yes_](const std::wstring& name) { return yes->count(name) != 0; };
  }

 private:
  std::shared_ptr<std::set<std::wstring>> yes_ = std::make_shared<std::set<std::wstring>>();
};

CString ExportTitle() { return ReplaceKT9WithPX6(g_TextsMessages.SavingToHWb); }

}  // namespace

void ExportRecordsAsWavToFlashDisc(const std::wstring& sourceFolder, const std::vector<std::wstring>& names) {
  const std::wstring target = TargetFolder(L"wav");
  if (target.empty()) return;
  GuiLongProcessDlg dialog;
  RecordConverter job(sourceFolder, target, names, &dialog);
  OverwriteAnswers answers;
  for (const std::wstring& name : names) answers.Ask(name, job.TargetOf(name));
  job.SetOverwriteQuestion(answers.Question());
  dialog.SetProcess(ExportTitle(), &job);
  MyDialog::DoModal(dialog);
  if (job.IsClipped()) ShowMessage(g_TextsMessages.Warning, g_TextsRecorder.WavOverload);
}

void ExportRecordsAsCsvToFlashDisc(const std::wstring& sourceFolder, const std::wstring& sub,
                                   const std::vector<std::wstring>& names,
                                   const std::shared_ptr<Tools::RecordConverterCreator>& creator) {
  const std::wstring target = TargetFolder(sub);
  if (target.empty() || creator == nullptr) return;
  GuiLongProcessDlg dialog;
  OverwriteAnswers answers;
  creator->SetOverwriteQuestion(answers.Question());
  // The elaborated name: m7100 has a result code of the same name.
  class m7100::Conversion job(sourceFolder, target, names, creator, &dialog);
  creator->SetOverwriteQuestion(nullptr);
  for (const auto& converter : job.GetConverters())
    answers.Ask(Tools::OverwriteName(converter->GetTarget()), converter->GetTarget());
  dialog.SetProcess(ExportTitle(), &job);
  MyDialog::DoModal(dialog);
}
