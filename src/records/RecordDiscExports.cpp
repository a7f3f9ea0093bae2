#include "records/RecordDiscExports.h"

#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Ret.h"
#include "platform/ui/Messages.h"
#include "projects/Conversion.h"
#include "records/RecordConverter.h"
#include "records/tools/RecordConverter.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"

namespace {

// root/sub made when missing; empty, after the code's box, when it cannot be made, and
// without a volume.
std::wstring TargetFolder(const std::wstring& sub) {
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) return std::wstring();
  const std::wstring folder = JoinPath(root, sub);
  if (PathExists(folder.c_str())) return folder;
  const m7100::Ret code = CreateDirTree(folder);
  if (code == m7100::NoError) return folder;
  ShowMessage(GetRetText(code), CString());
  return std::wstring();
}

// The dialog asks on its own thread; the worker's question waits for the answer there.
void InstallOverwriteQuestion(GuiLongProcessDlg& dialog) {
  dialog.SetMessageHandler(kOverwriteQuestionMessage, [&dialog](WPARAM wParam, LPARAM) -> LRESULT {
    if (dialog.WasCancelled()) return 0;
    CString question;
    question.Format(g_TextsMessages.OverwriteQuestion.GetString(), *reinterpret_cast<const std::wstring*>(wParam));
    return ShowYesNoMessage(question, CString()) == CMsgDlg::kYes && !dialog.WasCancelled() ? 1 : 0;
  });
}

std::function<bool(const std::wstring&)> AskThrough(GuiLongProcessDlg& dialog) {
  return [&dialog](const std::wstring& name) {
    if (dialog.WasCancelled()) return false;
    // A window that is gone drops the message: the answer is then No.
    return ::SendMessage(dialog.GetSafeHwnd(), kOverwriteQuestionMessage, reinterpret_cast<WPARAM>(&name), 0) == 1;
  };
}

CString ExportTitle() { return ReplaceKT9WithPX6(g_TextsMessages.SavingToHWb); }

}  // namespace

void ExportRecordsAsWavToFlashDisc(const std::wstring& sourceFolder, const std::vector<std::wstring>& names) {
  const std::wstring target = TargetFolder(L"wav");
  if (target.empty()) return;
  GuiLongProcessDlg dialog;
  RecordConverter job(sourceFolder, target, names, &dialog);
  InstallOverwriteQuestion(dialog);
  job.SetOverwriteQuestion(AskThrough(dialog));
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
  InstallOverwriteQuestion(dialog);
  creator->SetOverwriteQuestion(AskThrough(dialog));
  // The elaborated name: m7100 has a result code of the same name.
  class m7100::Conversion job(sourceFolder, target, names, creator, &dialog);
  dialog.SetProcess(ExportTitle(), &job);
  MyDialog::DoModal(dialog);
  creator->SetOverwriteQuestion(nullptr);
}
