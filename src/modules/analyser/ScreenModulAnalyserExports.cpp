// The analyser page's exports of the shown graphs to the data volume: CSV of the selected
// graph or of every marked graph, UFF and WAV of the selected graph. The page asks the
// names and makes the folders; the converter jobs come from the installed exporters.

#include <algorithm>
#include <cmath>

#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/entry/TypedNumbers.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/progress/ProcessorsDlg.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/text/NiceNumbers.h"
#include "core/text/TextConversion.h"
#include "core/values/FileTimes.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "files/ItemNames.h"
#include "graphs/base/CGraph.h"
#include "graphs/window/CGraphWnd.h"
#include "modules/analyser/AnalyserExporters.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "platform/base/CodePage.h"
#include "projects/NotesFile.h"
#include "projects/Processor.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMessages.h"
#include "shell/FlashDiscTransfers.h"
#include "texts/MeasNames.h"
#include "texts/SensorTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {

// The limit also goes to the number entry of the WAV full scale in AskWavFullScale, so a change
// here reaches that prompt too.
constexpr int kMaxExportNameLength = 49;
// The dot is missing from this set on purpose, because a file name may carry its extension. Path
// separators are refused, so the typed text stays one path component.
constexpr wchar_t kFileNameExcluded[] = L"/\\|?*<>:\"";
constexpr wchar_t kBaseNameExcluded[] = L"./\\|?*<>:\"";

// The kind decides two things in AskExportName that must stay in step: which characters the entry
// refuses and which validator checks the result. kBase adds the dot to the refused characters and
// is used for the UFF export of all records; the other exports ask for kFile.
enum class NameKind { kFile, kBase };

// Asks a name until a valid one is typed (the refused text comes back into the prompt);
// false on Cancel. A name entry: the page stays in sight under it, the key strip types.
bool AskExportName(const CString& title, const CString& proposal, NameKind kind, bool caretBeforeDot,
                   std::wstring& name) {
  CTextEditDlg entry = CTextEditDlg::NameEntry(title, proposal, kMaxExportNameLength,
                                               kind == NameKind::kBase ? kBaseNameExcluded : kFileNameExcluded);
  for (;;) {
    // The caret is set anew on each round, also after a refused name. With "a.b.uff" the last dot
    // is at 3, so typing goes in front of the extension; a text without a dot gets the caret at
    // its end.
    if (caretBeforeDot) {
      const int dot = entry.GetText().ReverseFind(L'.');
      entry.SetCaretPosition(dot >= 0 ? dot : entry.GetText().GetLength());
    }
    if (MyDialog::DoModal(entry) != MyDialog::kOk) return false;
    // Written on every OK, before the check, so a caller may use it only when the result is true.
    name = entry.GetText().str();
    if (kind == NameKind::kBase ? IsValidBaseName(name) : IsValidFileName(name)) return true;
    ShowMessage(g_TextsMessages.InvalidName, CString());
  }
}

// The folder on the data volume, made when missing; empty without a volume or when it
// could not be made (told by CreateDirectoryOrTell).
std::wstring VolumeFolder(const wchar_t* sub) {
  // An empty root means there is no volume to write to; callers take the empty result as the end
  // of the export and show nothing more.
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) return std::wstring();
  const std::wstring folder = JoinPath(root, sub);
  return CreateDirectoryOrTell(folder) ? folder : std::wstring();
}

// Takes over the job and runs it under the modal progress dialog. The dialog gets only a raw
// pointer, which holds because the parameter outlives the local dialog. A null job is skipped
// without a message.
void RunSaving(std::unique_ptr<Processor> job) {
  if (!job) return;
  ProcessorsDlg dialog(g_TextsMessages.Saving, job.get());
  MyDialog::DoModal(dialog);
}

FILETIME DataTime(const m7100::DataBuffer& buffer) { return buffer.GetHeader().time; }

}  // namespace

// False without a graph window as well, so callers that only test this must check the window or
// the buffer themselves.
bool ScreenModulAnalyser::IsTrendView() const { return graphWnd_ && GetTrendDisplayMode() == 1; }

// Joins the notes made for the time of the shown data into one line in the ANSI code page, ready
// for the CSV job. The item and the time come from SetNotesItem, which EditSetNotices uses too;
// that shared source is what makes a note and its export meet.
std::string ScreenModulAnalyser::CollectExportNotes() const {
  FILETIME time{};
  const ProjectItem* item = SetNotesItem(time);
  // Notes are matched by a single time, so the trend view gives none, and neither does a missing
  // item or a time of zero.
  if (IsTrendView() || item == nullptr || FileTimeToU64(time) == 0) return std::string();
  const DateTime shown = FileTimeToDateTime(time);
  const std::wstring folder = MakeNoticesFolderPath(core_.GetProjectFolder().str());
  NotesList notes;
  NotesFile().Read(MakeNoticesFilePath(folder, item->id), notes);
  std::string result;
  for (const Note& note : notes) {
    if (!DateTimeEqual(note.time, shown)) continue;
    // The stored text is UTF-8 and goes through wide text to the ANSI code page, so a character
    // that page lacks does not come through unchanged. Trailing blanks are cut next, to keep the
    // joint between two notes at one blank: "Fan on " and "ok" give "Fan on ok".
    std::string text = TextToMultiByte(Utf8ToText(note.text.c_str()), CP_ACP).str();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!result.empty()) result += ' ';
    result += text;
  }
  // Every line break ("\r\n" or "\n") becomes one blank.
  std::string oneLine;
  // Characters are only dropped or replaced below, so the length of the input is enough.
  oneLine.reserve(result.size());
  for (std::size_t i = 0; i < result.size(); ++i) {
    // Only the '\r' of a pair is dropped here and its '\n' turns into the blank on the next round:
    // "a\r\nb" becomes "a b". A lone '\r' is kept.
    if (result[i] == '\r' && i + 1 < result.size() && result[i + 1] == '\n') continue;
    oneLine += result[i] == '\n' ? ' ' : result[i];
  }
  return oneLine;
}

// Exports one graph in the view that is shown. All checks on the graph come before the name
// prompt, and the name comes before the folder, so a Cancel leaves the volume untouched.
void ScreenModulAnalyser::ExportCsvCurrent() {
  const AnalyserExporters* exporters = GetAnalyserExporters();
  m7100::DataBuffer* buffer = graphWnd_ ? graphWnd_->GetSelectedBufferAndRemember() : nullptr;
  const bool currentView = !IsTrendView();
  if (exporters == nullptr || buffer == nullptr || !exporters->canCsv(buffer, currentView)) return;
  const std::uint32_t type = buffer->GetMeasDef().type;
  // The index counts from 0, the number in the name from 1.
  const int number = graphWnd_->GetSelectedIndex() + 1;
  // The current view is one record, so its time goes into the name; a trend is named by type and
  // number alone.
  const CString proposal =
      currentView ? FormatExportFileName(type, number, DataTime(*buffer)) : FormatNumberedName(type, number);
  std::wstring name;
  if (!AskExportName(g_TextsMessages.EnterCsvName, proposal, NameKind::kFile, false, name)) return;
  const std::wstring folder = VolumeFolder(L"csv");
  if (folder.empty()) return;
  RunSaving(exporters->makeCsv(currentView, CollectExportNotes(), {{buffer, JoinPath(folder, name)}}));
}

// Exports each marked graph that has a CSV form into a folder of its own under "csv". The typed
// name is the name of that folder; the file names are built from the computer name, the channels,
// the measurement type and the position among the marked graphs.
void ScreenModulAnalyser::ExportCsv() {
  const AnalyserExporters* exporters = GetAnalyserExporters();
  if (exporters == nullptr || !graphWnd_) return;
  std::vector<CGraph*> marked;
  graphWnd_->CollectMarkedGraphs(marked);
  if (marked.empty()) return;
  std::wstring name;
  if (!AskExportName(g_TextsMessages.EnterName, core_.GetSetName(), NameKind::kFile, false, name)) return;
  const std::wstring root = WaitForFlashDisc();
  if (root.empty()) return;
  const std::wstring csvFolder = JoinPath(root, L"csv");
  const std::wstring exportFolder = JoinPath(csvFolder, name);
  const bool currentView = !IsTrendView();
  // This text and the channel text become parts of a file name, so characters a name cannot hold
  // are removed from both.
  const std::wstring computer = StripNameForbidden(Instrument::GetComputerNameText().str());
  std::vector<AnalyserExporters::CsvEntry> entries;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    m7100::DataBuffer* buffer = marked[i]->GetBuffer();
    if (buffer == nullptr || !exporters->canCsv(buffer, currentView)) continue;
    const MeasDef& def = buffer->GetMeasDef();
    // The number is the position in the marked list, counted before any graph is skipped: if the
    // second of three has no CSV form, the files carry 1 and 3. It also keeps apart graphs of the
    // same type on the same channels.
    const std::wstring file = computer + L"_" + StripNameForbidden(FormatMeasDefChannels(def, 3, L"and").str()) +
                              L"_" + FormatNumberedName(def.type, static_cast<int>(i) + 1).str();
    entries.emplace_back(buffer, JoinPath(exportFolder, file));
  }
  // Nothing on the disc has been changed up to here. Testing for entries first means that an
  // export with nothing to write does not delete the folder of an earlier one. The parent folder
  // is made before the folder inside it.
  if (entries.empty() || !CreateDirectoryOrTell(csvFolder)) return;
  // A second export under the same name replaces the first one whole.
  if (PathExists(exportFolder.c_str()) && DeletePath(exportFolder) != m7100::NoError) {
    ShowMessage(GetRetText(m7100::DirNotDeleted), CString(exportFolder));
    return;
  }
  if (!CreateDirectoryOrTell(exportFolder)) return;
  RunSaving(exporters->makeCsv(currentView, CollectExportNotes(), entries));
}

// Exports the selected graph as one record or, from the trend view, as all records if the user
// chooses so. That choice decides the proposal, the kind of name asked and what the job is told to
// write.
void ScreenModulAnalyser::ExportUff() {
  const AnalyserExporters* exporters = GetAnalyserExporters();
  m7100::DataBuffer* buffer = graphWnd_ ? graphWnd_->GetSelectedBufferAndRemember() : nullptr;
  if (exporters == nullptr || buffer == nullptr || !exporters->canUff(buffer)) return;
  bool allRecords = false;
  if (IsTrendView()) {
    CMsgDlg question(g_TextsMessages.ExportAllOneQuestion, CMsgDlg::kExportAll | CMsgDlg::kExportOne | CMsgDlg::kCancel,
                     0, CString());
    const int answer = MyDialog::DoModal(question);
    // Anything but the two export buttons ends the export, not just Cancel.
    if (answer != CMsgDlg::kExportAll && answer != CMsgDlg::kExportOne) return;
    allRecords = answer == CMsgDlg::kExportAll;
    // The test follows the answer: all records need entries in the buffer's index, a single one
    // needs data held in the buffer itself.
    const bool nothing = allRecords ? buffer->GetIndex().Entries().empty() : !buffer->HasData();
    if (nothing) {
      ShowMessage(g_TextsMessages.Error, g_TextsError.NoData);
      return;
    }
  }
  const std::uint32_t type = buffer->GetMeasDef().type;
  const int number = graphWnd_->GetSelectedIndex() + 1;
  // For all records the name is a base without extension and without a time, as no single record
  // stands for the export. One record gets its time and ".uff".
  const CString proposal = allRecords ? FormatNumberedName(type, number)
                                      : FormatExportFileName(type, number, DataTime(*buffer)) + L".uff";
  std::wstring name;
  if (!AskExportName(g_TextsMessages.EnterUffName, proposal, allRecords ? NameKind::kBase : NameKind::kFile, true,
                     name)) {
    return;
  }
  const std::wstring folder = VolumeFolder(L"uff");
  if (folder.empty()) return;
  RunSaving(exporters->makeUff(buffer, JoinPath(folder, name), allRecords));
}

// Exports the selected graph as WAV. It differs from the other exports by a second prompt, for the
// full scale, which comes after the folder is made; Cancel there writes no file but leaves the
// folder.
void ScreenModulAnalyser::ExportWav() {
  const AnalyserExporters* exporters = GetAnalyserExporters();
  m7100::DataBuffer* buffer = graphWnd_ ? graphWnd_->GetSelectedBufferAndRemember() : nullptr;
  if (exporters == nullptr || buffer == nullptr || !exporters->canWav(buffer)) return;
  const MeasDef& def = buffer->GetMeasDef();
  const CString proposal =
      FormatExportFileName(def.type, graphWnd_->GetSelectedIndex() + 1, DataTime(*buffer)) + L".wav";
  std::wstring name;
  if (!AskExportName(g_TextsMessages.EnterWavName, proposal, NameKind::kFile, true, name)) return;
  const std::wstring folder = VolumeFolder(L"wav");
  if (folder.empty()) return;
  double fullScale = 0.0;
  if (!AskWavFullScale(*buffer, exporters->absPeak(buffer), fullScale)) return;
  // The encoding is taken from the instrument's settings and is not asked here.
  RunSaving(exporters->makeWav(buffer, JoinPath(folder, name), fullScale,
                               static_cast<std::int32_t>(GetInstrumentGlobals().wavEncoding)));
}

// Asks the value that corresponds to full scale, in the unit of the measurement, and proposes the
// peak rounded up. Returns true only with a value above 0 in fullScale; after a false the caller
// must not use it.
bool ScreenModulAnalyser::AskWavFullScale(const m7100::DataBuffer& buffer, double peak, double& fullScale) {
  CString title;
  const m7100::Unit unit = buffer.GetMeasDef().GetUnitOrDefault();
  title.Format(L"%s [%s]", g_TextsMessages.EnterWavFullscaleValue, FormatUnit(&unit));
  // A peak that is not finite gives the proposal 0, which is not accepted as it stands, so the
  // user has to type a value.
  double proposal = std::isfinite(peak) ? CeilToNiceNumber(std::fabs(peak)) : 0.0;
  // Rounding up a huge finite peak can leave the range of a double, hence the second test.
  if (!std::isfinite(proposal)) proposal = 0.0;
  CTextEditDlg entry(title, FormatGraphValueTrim(proposal), kMaxExportNameLength, CString(), true);
  for (;;) {
    if (MyDialog::DoModal(entry) != MyDialog::kOk) return false;
    // A negative full scale counts as its absolute value; 0 would leave the signal no scale.
    const CString& name = g_TextsMessages.EnterWavFullscaleValue;
    double typed = 0.0;
    // A text that is refused here brings the same prompt back.
    if (!TakeTypedNumber(name, entry.GetText(), kWavFullScaleLimits, typed)) continue;
    fullScale = std::fabs(typed);
    // Typing -5 returns 5; typing 0 ends up at the message below and asks again.
    if (fullScale > 0.0) return true;
    ShowMustBeGreaterThan(name, entry.GetText(), L"0");
  }
}
