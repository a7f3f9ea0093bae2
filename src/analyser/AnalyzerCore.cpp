/*
 * Keeps one analyser project open for the user interface: its tree, the node the user stands at,
 * the actual set of buffers for one measuring place, and an optional reference set that comes from
 * the same tree or from a stored run with a tree of its own. Opening a project ends in InitNode,
 * EnterItem and LeaveNode move the node, and the Load methods build the actual set. Moving or
 * loading drops the previous sets first. CloseProject saves modified trees before it lets go of
 * them, and changed_ gathers whether something was written on the way.
 */
#include "analyser/AnalyzerCore.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "analyser/AnalyzerSet.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "core/fs/FileOps.h"
#include "core/fs/PathText.h"
#include "core/fs/SafeSave.h"
#include "core/log/Logger.h"
#include "core/fs/Paths.h"
#include "core/fs/UtilsError.h"
#include "core/log/Ret.h"
#include "core/text/FileTexts.h"
#include "files/ProjectItem.h"
#include "projects/ProjectAnalyser.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SpecSettings.h"
#include "settings/texts/TextsMessages.h"
#include "texts/MeasDescription.h"
#include "texts/ValueFormatters.h"

namespace {

// One sink serves all AnalyzerCore objects. It is a local static, so it is built at the first use
// and stays empty until SetAskSink fills it; AskSaveActualSet then takes the answer as No.
AnalyzerCore::AskSink& AskSinkSlot() {
  static AnalyzerCore::AskSink sink;
  return sink;
}

AnalyzerCore::BusySink& BusySinkSlot() {
  static AnalyzerCore::BusySink sink;
  return sink;
}

// Shows the busy notice for its lifetime; a closing inside another (the reference while
// the project closes) keeps the one notice that is up.
class BusyNotice {
 public:
  // The depth counts nested notices. CloseProject goes from 0 to 1 and shows the notice,
  // CloseReference inside it goes to 2 and back to 1 without a call, and the outer end returns to
  // 0 and hides it.
  BusyNotice() {
    if (depth_++ == 0) Show(true);
  }
  ~BusyNotice() {
    if (--depth_ == 0) Show(false);
  }
  // A copy would count down in its destructor without having counted up, and the notice would be
  // hidden too early.
  BusyNotice(const BusyNotice&) = delete;
  BusyNotice& operator=(const BusyNotice&) = delete;

 private:
  // Without a sink the notice is counted but nothing is shown.
  static void Show(bool shown) {
    if (BusySinkSlot()) BusySinkSlot()(shown);
  }
  static inline int depth_ = 0;  // user-interface thread only
};

// Both tests are needed: a plain file with a time stamp for a name is not a run.
bool IsTimeStampFolder(const WIN32_FIND_DATAW& entry) {
  return IsDirAttribute(entry) && IsTimeStampName(entry.cFileName);
}

// A stored run is one folder of the project, named by its time stamp: any other name
// (".", "data", a path, a folder above) would delete what is no run.
bool IsStoredRunName(const CString& name) {
  const std::wstring& text = name.str();
  return !text.empty() && text.find_first_of(L"/\\") == std::wstring::npos && IsNameInsideFolder(name) &&
         IsTimeStampName(text.c_str());
}

}  // namespace

AnalyzerCore::AnalyzerCore() = default;

// CloseAll asks no tree to save itself; an owner who wants modified trees written calls
// CloseProject first.
AnalyzerCore::~AnalyzerCore() { CloseAll(); }

// The previous sink is handed back so that the caller can put it in place again later.
AnalyzerCore::AskSink AnalyzerCore::SetAskSink(AskSink sink) {
  AskSink old = std::move(AskSinkSlot());
  AskSinkSlot() = std::move(sink);
  return old;
}

AnalyzerCore::BusySink AnalyzerCore::SetBusySink(BusySink sink) {
  BusySink old = std::move(BusySinkSlot());
  BusySinkSlot() = std::move(sink);
  return old;
}

// ---- Project and node

bool AnalyzerCore::OpenProjectByPath(const wchar_t* folder, const wchar_t* name, int& code, MessageList& messages) {
  // The previous project is closed before the arguments are looked at, so even a call with a null
  // name leaves nothing open. code stays Unknown for null arguments, takes the tree's own code
  // when the open fails, and becomes 0 on success.
  CloseAll();
  code = m7100::Unknown;
  if (folder == nullptr || name == nullptr) return false;
  treeActual_ = std::make_unique<m7100::ProjectAnalyser>();
  const int ret = treeActual_->Open(folder, name, false);
  if (ret != m7100::NoError) {
    code = ret;
    const std::wstring& setAside = treeActual_->GetScriptSetAside();
    if (!setAside.empty()) {
      // Not only that the project cannot be opened: its "script" has moved.
      const std::wstring script = setAside.substr(0, setAside.size() - std::wcslen(kSafeSaveDamagedSuffix));
      // setAside is the path the damaged file was moved to. Cut by the length of the suffix, it
      // gives the path the script had before, so the message can name both.
      messages.push_back(DamagedKeptAsText(script, treeActual_->GetScriptDamage(), setAside));
    } else if (std::shared_ptr<utils::UtilsError> error = utils::MakeError(ret)) {
      messages.push_back(error->Join(L"\n"));
    }
  }
  // Changes are counted anew for each project opened by path.
  changed_ = false;
  InitNode();
  // InitNode closes everything when the tree has no root, so treeActual_ may be null again at this
  // point.
  if (treeActual_ && treeActual_->IsOpen()) {
    code = 0;
    // A script taken from its backup is still a successful open; the message just tells the user
    // about it.
    if (treeActual_->WasScriptFromBackup()) {
      CString text;
      text.Format(g_TextsMessages.DamagedBackupLoaded.GetString(), treeActual_->GetScriptPath());
      messages.push_back(text);
    }
    return true;
  }
  // No tree is kept after a failed open, nor a node into it.
  const bool changed = changed_;
  CloseAll();
  changed_ = changed;
  return false;
}

// The item must not belong to the tree this object holds, because CloseAll drops that tree before
// the item is read. A measurement is refused as a root. The tree is built from the item and not
// opened from a folder, so success is judged by its root and not by IsOpen.
bool AnalyzerCore::OpenFromItem(const ProjectItem* item) {
  CloseAll();
  if (item == nullptr || item->node.nodeType == kNodeMeasurement) return false;
  treeActual_ = std::make_unique<m7100::ProjectAnalyser>();
  treeActual_->InitWithRoot(item);
  InitNode();
  return treeActual_ != nullptr && treeActual_->GetRoot() != nullptr;
}

// Releases without saving. The set is asked whether it has written the script before it goes, as
// that answer is lost with it. Both sets are released before the trees they were opened from, and
// node_, which points into treeActual_, is cleared first. changed_ is kept, so that it can still
// be read after the close.
void AnalyzerCore::CloseAll() {
  node_ = nullptr;
  if (setActual_ && setActual_->IsScriptSaved()) changed_ = true;
  setReference_.reset();
  setActual_.reset();
  treeReference_.reset();
  treeRun_.reset();
  treeActual_.reset();
  runNames_.clear();
  speedEntered_ = speedRunup_ = speedDetected_ = 0.0;
}

// Looks up the machine the item belongs to and takes the run-up state from it: a machineOption
// other than 0 makes this a run-up set, for which GetSpeedSetting returns the run-up speed.
// Without a machine that speed is cleared; with one it is left as it is, so the callers decide
// whether to reset it.
void AnalyzerCore::TakeMachineOf(ProjectItem* item) {
  ProjectItem* machine = treeActual_ ? treeActual_->FindMachineOf(item->id) : nullptr;
  if (machine != nullptr) {
    setKind_ = machine->node.machineOption;
    runupSet_ = setKind_ != 0;
  } else {
    speedRunupValid_ = false;
    speedRunup_ = 0.0;
    runupSet_ = false;
  }
}

// Puts the node at the root of the tree. A tree without a root is of no use to the other methods,
// so everything is closed then, and callers have to test treeActual_ again afterwards.
void AnalyzerCore::InitNode() {
  node_ = nullptr;
  speedRunup_ = 0.0;
  if (!treeActual_) {
    speedRunupValid_ = runupSet_ = false;
    CloseAll();
    return;
  }
  // Cleared before the machine is looked up, because TakeMachineOf leaves speedRunupValid_ alone
  // when it finds one.
  speedRunupValid_ = runupSet_ = false;
  if (treeActual_->IsOpen() || treeActual_->GetRoot() != nullptr) {
    node_ = treeActual_->GetRoot();
    if (node_ != nullptr) TakeMachineOf(node_);
  }
  if (node_ != nullptr) {
    // A root that is itself a measuring place means a one-point project; titles then use the
    // project's name instead of an item's.
    multiPoint_ = node_->node.nodeType != kNodeMeasPlace;
    return;
  }
  CloseAll();
}

// The run-up speed survives a move as long as the new node still has a machine, and is dropped
// when it has none or the node is null.
void AnalyzerCore::SetNode(ProjectItem* item) {
  node_ = item;
  if (treeActual_ && item != nullptr && treeActual_->FindMachineOf(item->id) != nullptr) {
    TakeMachineOf(item);
  } else {
    speedRunupValid_ = runupSet_ = false;
    speedRunup_ = 0.0;
  }
}

// Common first step of moving and loading. The reference is closed while the actual set still
// exists, because CloseReference links the two once more, and the set's saved state is noted in
// changed_ before the set is released.
void AnalyzerCore::DropActualSet() {
  StopContinuousSaving();
  CloseReference();
  if (setActual_) {
    if (setActual_->IsScriptSaved()) changed_ = true;
    setActual_.reset();
  }
}

// Returns the node that is current afterwards, so an unchanged result means the move was refused.
// The actual set is dropped in either case. A measuring place cannot be entered further, and a
// child must lie directly under the node and not be a measurement.
ProjectItem* AnalyzerCore::EnterItem(std::uint32_t id) {
  DropActualSet();
  if (!treeActual_ || node_ == nullptr || node_->node.nodeType == kNodeMeasPlace) return node_;
  ProjectItem* child = treeActual_->FindChildOf(node_->id, id);
  if (child != nullptr && child->parentId == node_->id && child->node.nodeType != kNodeMeasurement) SetNode(child);
  return node_;
}

// The counterpart of EnterItem, with the same rules: the set is dropped even at the root, where
// the node then stays as it is.
ProjectItem* AnalyzerCore::LeaveNode() {
  DropActualSet();
  if (!treeActual_ || node_ == nullptr || IsAtRoot()) return node_;
  ProjectItem* parent = treeActual_->FindParent(node_->id);
  if (parent != nullptr && parent->id == node_->parentId && parent->node.nodeType != kNodeMeasurement) SetNode(parent);
  return node_;
}

// Compares node types, not items: a node of the same type as the root counts as the root.
// GetItemPathText ends its walk by the same rule.
bool AnalyzerCore::IsAtRoot() const {
  const ProjectItem* root = treeActual_ ? treeActual_->GetRoot() : nullptr;
  return root != nullptr && node_ != nullptr && root->node.nodeType == node_->node.nodeType;
}

// The search starts from the current node, so an id from another branch is not meant to be found
// here; LoadSetById asks the whole tree instead.
ProjectItem* AnalyzerCore::FindItem(std::uint32_t id) const {
  return treeActual_ && node_ ? treeActual_->FindChildOf(node_->id, id) : nullptr;
}

ProjectItem* AnalyzerCore::NextItemWithData(std::uint32_t id) const {
  return treeActual_ && node_ ? treeActual_->NextValidSibling(node_->id, id) : nullptr;
}

ProjectItem* AnalyzerCore::FindMachine() const {
  return treeActual_ && node_ ? treeActual_->FindMachineOf(node_->id) : nullptr;
}

void AnalyzerCore::GetChildren(std::vector<ProjectItem*>& out) const {
  out.clear();
  if (treeActual_ && node_) out = treeActual_->GetChildren(node_->id);
}

void AnalyzerCore::GetChildrenOf(std::vector<ProjectItem*>& out, std::uint32_t id) const {
  out.clear();
  if (treeActual_) out = treeActual_->GetChildren(id);
}

std::uint8_t AnalyzerCore::GetMeasureState(std::uint32_t id) const {
  return treeActual_ ? treeActual_->SubtreeMeasureState(id) : 0;
}

bool AnalyzerCore::SubtreeHasData(std::uint32_t id, bool withSubtree) const {
  return treeActual_ && treeActual_->SubtreeHasData(id, withSubtree);
}

// A whole-point set asks the tree about the point's subtree. A single-measurement set asks about
// its one item, so that data of the point's other measurements do not count.
bool AnalyzerCore::ActualPointHasData(bool withSubtree) const {
  if (!setActual_ || !treeActual_ || setActual_->GetPoint() == nullptr) return false;
  if (!setActual_->IsSingle()) return treeActual_->SubtreeHasData(setActual_->GetPoint()->id, withSubtree);
  const auto& buffers = setActual_->GetBuffers();
  return !buffers.empty() && treeActual_->ItemHasData(buffers.front()->GetItem().id, withSubtree);
}

// ---- Texts

CString AnalyzerCore::GetProjectName() const { return treeActual_ ? CString(treeActual_->name) : CString(); }

// Joined from the tree's present folder and name, so it follows SetProjectName at once, and the
// stored runs are looked for under it.
CString AnalyzerCore::GetProjectFolder() const {
  if (!treeActual_) return CString();
  return CString(JoinPath(treeActual_->folder, treeActual_->name));
}

// Changes the name held in memory; no folder is renamed here.
bool AnalyzerCore::SetProjectName(const CString& name) {
  if (!treeActual_) return false;
  treeActual_->name = name.str();
  return true;
}

CString AnalyzerCore::GetSetName() const {
  if (!setActual_) return CString();
  return multiPoint_ ? FormatItemName(setActual_->GetPoint()) : GetProjectName();
}

// A one-point project has a title as soon as it is open, while a multi-point project has an empty
// one until a set is loaded.
CString AnalyzerCore::GetTitle() const {
  if (!treeActual_) return CString();
  if (!multiPoint_) return GetProjectName();
  return setActual_ ? FormatItemName(setActual_->GetPoint()) : CString();
}

// Walks from the loaded point, or from the node when no point is loaded, up towards the root and
// puts each name in front. For item "B" under "A" in project "P" the path grows from "B" to "A/B"
// and ends as "P/A/B"; the root's own name is left out, as the project's name stands for it.
CString AnalyzerCore::GetItemPathText() const {
  if (!treeActual_) return CString();
  const ProjectItem* root = treeActual_->GetRoot();
  const ProjectItem* item = setActual_ && setActual_->GetPoint() ? setActual_->GetPoint() : node_;
  CString path;
  while (item != nullptr && root != nullptr && item->node.nodeType != root->node.nodeType) {
    path = path.IsEmpty() ? FormatItemName(item) : FormatItemName(item) + L"/" + path;
    item = treeActual_->FindParent(item->id);
  }
  return path.IsEmpty() ? GetProjectName() : GetProjectName() + L"/" + path;
}

// ---- Actual set

bool AnalyzerCore::LoadSetById(std::uint32_t pointId) {
  // The previous set is gone even when the new point is then refused, so after a false result no
  // set is loaded.
  DropActualSet();
  if (!treeActual_) return false;
  ProjectItem* place = treeActual_->FindItem(pointId);
  if (place == nullptr || place->node.nodeType != kNodeMeasPlace) return false;
  setActual_ = std::make_unique<AnalyzerSet>();
  setActual_->OpenPoint(treeActual_.get(), place, true);
  setActual_->LoadReferences(treeActual_.get());
  return true;
}

bool AnalyzerCore::LoadMeasurementById(std::uint32_t pointId, std::uint32_t measurementId) {
  DropActualSet();
  if (!treeActual_) return false;
  ProjectItem* place = treeActual_->FindItem(pointId);
  setActual_ = std::make_unique<AnalyzerSet>();
  // The place may be null here, unlike in LoadSetById: OpenMeasurement decides whether it can be
  // opened, and on failure the half-made set is dropped so that setActual_ does not look loaded.
  if (!setActual_->OpenMeasurement(treeActual_.get(), place, measurementId)) {
    setActual_.reset();
    return false;
  }
  setActual_->LoadReferences(treeActual_.get());
  return true;
}

void AnalyzerCore::CloseActualSet() { DropActualSet(); }

// The list belongs to the set and goes with it, so the pointer must not be kept across a move, a
// load or a close.
AnalyzerCore::BufferList* AnalyzerCore::GetActualSetItems() const {
  return setActual_ ? &setActual_->GetBuffers() : nullptr;
}

ProjectItem* AnalyzerCore::GetSetPointItem() const { return setActual_ ? setActual_->GetPoint() : nullptr; }

// Appends to out without clearing it, unlike GetChildren; a caller that reuses its vector has to
// empty it first.
void AnalyzerCore::GetActualBuffers(std::vector<m7100::DataBuffer*>& out) const {
  if (!setActual_) return;
  for (const auto& buffer : setActual_->GetBuffers()) {
    if (buffer->IsMarked()) out.push_back(buffer.get());
  }
}

// Items store narrow names together with their code page. Names are converted with the item's own
// code page before they are stored or compared, and with 0 for new items.
std::string AnalyzerCore::ToItemCodePage(const CString& name, std::uint32_t codePage) const {
  std::string narrow;
  WideToMultiByte(name.GetString(), codePage, narrow);
  return narrow;
}

// The name is converted with code page 0, and the same 0 is handed on to be stored with it, so
// that both agree.
m7100::DataBuffer* AnalyzerCore::AddActualMeasurement(MeasurementSetup& setup, std::uint32_t afterId,
                                                      const CString& name, const MeasEvalSettings* eval) {
  if (!setActual_) return nullptr;
  // An unnamed measurement is named after what it measures.
  const CString text = name.IsEmpty() ? FormatMeasDescriptionOf(setup.definition, true) : name;
  return setActual_->AddMeasurement(setup, afterId, ToItemCodePage(text, 0).c_str(), 0, eval);
}

// Works in one of two ways. A compatible definition is written into the existing buffer, which is
// returned. Otherwise a new measurement is added after the old one, takes over its name and
// evaluation settings, and the old one is removed. In that case earlier pointers to the old buffer
// are dead, so the caller has to go on with the returned one.
m7100::DataBuffer* AnalyzerCore::ChangeMeasurement(const MeasurementSetup& setup, std::uint32_t id, bool rename) {
  if (!setActual_) return nullptr;
  m7100::DataBuffer* old = setActual_->FindBuffer(id);
  if (old == nullptr) return nullptr;
  const CString description = FormatMeasDescriptionOf(setup.definition, true);
  if (MeasDef::IsCompatible(old->GetMeasDef(), setup.definition)) {
    old->UpdateMeasDef(setup.definition);
    if (rename) old->SetItemName(ToItemCodePage(description, old->GetItem().codePage).c_str(), old->GetItem().codePage);
    return old;
  }
  // Just the definition is carried over; the other fields of the setup start from their defaults.
  MeasurementSetup fresh;
  fresh.definition = setup.definition;
  // The name field may be full to its last character without a closing zero, hence the bounded
  // length when the name is copied.
  const ProjectItem& oldItem = old->GetItem();
  const std::string name = rename ? ToItemCodePage(description, oldItem.codePage)
                                  : std::string(oldItem.name, strnlen(oldItem.name, ProjectItem::kNameSize));
  // A copy, because it may be altered below for another type while the old buffer has to stay
  // untouched until its replacement exists.
  MeasEvalSettings oldEval = oldItem.node.measurement.evalSettings;
  const bool sameType = oldItem.node.measurement.definition.type == setup.definition.type;
  m7100::DataBuffer* added = setActual_->AddMeasurement(fresh, id, name.c_str(), oldItem.codePage, nullptr);
  // Without a new buffer the old measurement stays as it was: dropping it would lose the
  // measurement without a replacement.
  if (added == nullptr) return nullptr;
  if (!sameType) {
    // Another kind of measurement: the old cursor trace may not exist, and the global
    // spectrum settings stand in for the old view.
    GetSpecSettings().ApplyTo(oldEval, false);
    oldEval.SetPrimaryCursor(0);
  }
  added->SetMeasEvalSettings(oldEval);
  // The view is read from the old buffer, so this has to come before its removal.
  if (sameType) added->CopyViewFrom(old);
  setActual_->RemoveMeasurement(id);
  return added;
}

void AnalyzerCore::RemoveMeasurement(std::uint32_t id) {
  if (setActual_) setActual_->RemoveMeasurement(id);
}

void AnalyzerCore::RemoveAllMeasurements() {
  if (!setActual_ || !treeActual_) return;
  // A reference to the set's own list: each removal shortens it, and that is what ends the loop.
  // Taking the last buffer leaves the positions of the others alone.
  auto& buffers = setActual_->GetBuffers();
  while (!buffers.empty()) setActual_->RemoveMeasurement(buffers.back()->GetItem().id);
}

// Both sets are swapped so that their buffers stay in the same order. The last argument is true
// for the reference just when it has a tree of its own; a reference from treeActual_ shares the
// tree that the first call was already given.
void AnalyzerCore::SwapMeasurements(std::uint32_t a, std::uint32_t b) {
  if (setActual_) setActual_->SwapMeasurements(a, b, true);
  if (setReference_) setReference_->SwapMeasurements(a, b, treeReference_ != nullptr);
}

// Does nothing while a reference is open or when the set holds a single measurement.
void AnalyzerCore::ValidateActualSet(bool markModified) {
  if (!setActual_ || treeReference_ || setReference_ || setActual_->IsSingle()) return;
  setActual_->ValidateItems();
  if (markModified) setActual_->MarkAllModified();
}

void AnalyzerCore::MarkModifiedAtTime(const FILETIME& time) {
  if (setActual_) setActual_->MarkModifiedAtTime(time);
}

void AnalyzerCore::ResetActualBuffers() {
  if (setActual_) setActual_->ResetBuffers();
}

bool AnalyzerCore::ActualSetModified() const { return setActual_ && setActual_->IsModified(); }

bool AnalyzerCore::ActualSetHasValues() const { return setActual_ && setActual_->HasValues(); }

// No set, or a set without buffers, counts as measured: there is nothing left to measure.
bool AnalyzerCore::AllMeasured() const {
  if (!setActual_) return true;
  for (const auto& buffer : setActual_->GetBuffers()) {
    if (!buffer->HasData()) return false;
  }
  return true;
}

// Judged by the state flags of the items, where AllMeasured asks the buffers for values; one item
// with a flag is enough.
bool AnalyzerCore::ActualSetHasData() const {
  if (!setActual_) return false;
  for (const auto& buffer : setActual_->GetBuffers()) {
    if (buffer->GetItem().node.measurement.stateFlags != 0) return true;
  }
  return false;
}

bool AnalyzerCore::GetUsedChannels(std::uint8_t ac[4], std::uint8_t dc[4], std::uint8_t acPair[4],
                                   std::uint8_t dcPair[4]) const {
  return setActual_ && setActual_->GetUsedChannels(ac, dc, acPair, dcPair);
}

bool AnalyzerCore::GetSetRecordTime(FILETIME& time, bool modifiedOnly) const {
  // Zeroed first, so that the caller has a defined time even when the result is false.
  time = FILETIME{};
  return setActual_ && setActual_->GetRecordTime(time, modifiedOnly);
}

// The name is converted anew for each item, as code pages may differ within a set. At most
// kNameSize characters are compared, so a longer name that agrees up to there counts as taken.
bool AnalyzerCore::SetNameExists(const CString& name) const {
  if (!setActual_) return false;
  for (const auto& buffer : setActual_->GetBuffers()) {
    const ProjectItem& item = buffer->GetItem();
    if (std::strncmp(item.name, ToItemCodePage(name, item.codePage).c_str(), ProjectItem::kNameSize) == 0) {
      return true;
    }
  }
  return false;
}

void AnalyzerCore::GetSetUniqueName(CString& out, const CString& base) const {
  out = setActual_ ? setActual_->MakeUniqueName(base) : base;
}

bool AnalyzerCore::SaveActualSet() { return setActual_ && setActual_->Save(); }

// True means the caller may go on, false that the user cancelled. Nothing is asked when the
// setting is off or nothing is modified. Without a sink the answer is No, so the caller goes on
// and this call saves nothing.
bool AnalyzerCore::AskSaveActualSet(bool withCancel) {
  if (!GetInstrumentGlobals().askSaveData || !setActual_ || !setActual_->IsModified()) return true;
  const UINT buttons = kYes | kNo | (withCancel ? kCancel : 0);
  MainLog.WriteLog(Logger::kDefaultLevel, L"Save data?: asked");
  const UINT answer = AskSinkSlot() ? AskSinkSlot()(g_TextsMessages.SaveData, buttons) : kNo;
  MainLog.WriteLog(Logger::kDefaultLevel, L"Save data?: %s",
                   answer == kYes ? L"yes" : answer == kNo ? L"no" : L"cancel");
  if (answer == kYes) {
    setActual_->Save();
    return true;
  }
  return answer == kNo;
}

// Gives the loaded point a new setup but keeps its placeValue, which GetSpeedSetting uses as the
// point's speed. The change is made on a copy and put in through ReplaceItem, so that the tree
// takes part in it.
void AnalyzerCore::UpdatePointSetup(const MeasPlaceSetup& setup) {
  ProjectItem* point = GetSetPointItem();
  if (point == nullptr || !treeActual_ || point->node.measPlace == setup) return;
  // Points made by the desktop database keep the setup it gave them.
  if (point->onlineId != 0 || point->reserved1 != 0) return;
  ProjectItem copy = *point;
  const double speed = copy.node.measPlace.placeValue;
  copy.node.measPlace = setup;
  copy.node.measPlace.placeValue = speed;
  treeActual_->ReplaceItem(copy, 1);
}

// Module 3 is continuous in any case, module 2 depends on the loaded point and is not continuous
// without one, and other modules are not.
bool AnalyzerCore::IsContinuousMode() const {
  const std::int32_t module = GetCurrentModule();
  if (module == 3) return true;
  if (module != 2) return false;
  const ProjectItem* point = GetSetPointItem();
  return point != nullptr && point->node.measPlace.routeTriggerMode == 1;
}

bool AnalyzerCore::IsSingleMeasurementSet() const { return setActual_ && setActual_->IsSingle(); }

// ---- Reference

bool AnalyzerCore::OpenReferenceFromTree() {
  // Builds the reference from the same project as the actual set and in the same shape: the one
  // measurement for a single set, the whole point otherwise. A false result can also mean that the
  // set was opened but its data did not load; the reference then stays open.
  CloseReference();
  ProjectItem* point = GetSetPointItem();
  if (!treeActual_ || point == nullptr) return false;
  ProjectItem* place = treeActual_->FindItem(point->id);
  if (place == nullptr || place->node.nodeType != kNodeMeasPlace) return false;
  setReference_ = std::make_unique<AnalyzerSet>();
  bool built = false;
  if (setActual_->IsSingle()) {
    const auto& buffers = setActual_->GetBuffers();
    built = !buffers.empty() && setReference_->OpenMeasurement(treeActual_.get(), place, buffers.front()->GetItem().id);
  } else {
    built = setReference_->OpenPoint(treeActual_.get(), place, false);
  }
  if (!built) {
    setReference_.reset();
    return false;
  }
  const bool loaded = setReference_->LoadData();
  setReference_->LoadReferences(treeActual_.get());
  setReference_->LinkReference(setActual_.get());
  return loaded;
}

// Opens a stored run as a project of its own. Runs lie inside the project's folder, so that folder
// is passed as the parent and the run's name as the project name. The root of a run has to be a
// measuring place, else its tree is dropped again.
bool AnalyzerCore::OpenReferenceFromFile(const wchar_t* name) {
  CloseReference();
  if (!treeActual_ || !setActual_ || name == nullptr || name[0] == L'\0') return false;
  const CString folder = GetProjectFolder();
  if (folder.IsEmpty()) return false;
  treeReference_ = std::make_unique<m7100::ProjectAnalyser>();
  ProjectItem* root = nullptr;
  if (treeReference_->Open(folder.str(), name, false) == m7100::NoError) root = treeReference_->GetRoot();
  if (root == nullptr || root->node.nodeType != kNodeMeasPlace) {
    treeReference_.reset();
    return false;
  }
  setReference_ = std::make_unique<AnalyzerSet>();
  setReference_->OpenPoint(treeReference_.get(), root, false);
  const bool loaded = setReference_->LoadData();
  // The references are taken from the open project's tree, not from the run's own.
  setReference_->LoadReferences(treeActual_.get());
  setReference_->LinkReference(setActual_.get());
  return loaded;
}

// Saves what has changed and shows an error instead of passing it on, so that closing continues
// after a failure. ThrowIfError turns the return codes into exceptions, which lets one handler
// serve all the steps; step holds the text for the one that failed. changed_ is set after a save
// has succeeded, not before.
void AnalyzerCore::SaveTreeOnClose(m7100::ProjectAnalyser& tree, const wchar_t* scriptLog, const wchar_t* extrasLog) {
  const wchar_t* step = scriptLog;
  try {
    // The extension binds its entries to the items: when both changed they are saved
    // together, so that a kill never leaves new entries beside the old items.
    if (tree.IsModified() && tree.IsScriptexModified()) {
      utils::ThrowIfError(tree.SaveWithScriptex());
      changed_ = true;
      return;
    }
    if (tree.IsModified()) {
      utils::ThrowIfError(tree.Save());
      changed_ = true;
    }
    step = extrasLog;
    if (tree.IsScriptexModified()) {
      utils::ThrowIfError(tree.SaveScriptex());
      changed_ = true;
    }
  } catch (const utils::UtilsError& e) {
    utils::UtilsError::Wrap(g_TextsMessages.ErrSavingProject, step, e).Show();
  }
}

void AnalyzerCore::CloseReference() {
  // Done first, while both sets still exist.
  if (setActual_ && setReference_) setActual_->LinkReference(setReference_.get());
  // Every walk through the tree closes the reference: with none open there is nothing to
  // wait for, and the notice's flush would drop the keys of the walk.
  if (!setReference_ && !treeReference_) return;
  const BusyNotice busy;
  // A reference from the actual tree has no tree of its own, so nothing is saved for it here; its
  // changes go with treeActual_ in CloseProject.
  if (treeReference_ && treeReference_->IsOpen()) {
    SaveTreeOnClose(*treeReference_, L"Error while saving history project script",
                    L"Error while saving history project extras");
  }
  setReference_.reset();
  treeReference_.reset();
}

// The order matters: continuous saving stops, the reference is saved and released, then the actual
// set goes, and the project tree is saved last, when no set is at work on it. A tree that is not
// open is released without saving. The busy notice ends with the block, before CloseAll.
void AnalyzerCore::CloseProject() {
  if (treeActual_ && treeActual_->IsOpen()) {
    const BusyNotice busy;
    StopContinuousSaving();
    CloseReference();
    if (setActual_) {
      if (setActual_->IsScriptSaved()) changed_ = true;
      setActual_.reset();
    }
    SaveTreeOnClose(*treeActual_, L"Error while saving analyzer project script",
                    L"Error while saving analyzer project extras");
  }
  CloseAll();
}

bool AnalyzerCore::LoadReferenceData() { return setReference_ && setReference_->LoadData(); }

void AnalyzerCore::ReleaseReferenceData() {
  if (setReference_) setReference_->ReleaseData();
}

AnalyzerCore::BufferList* AnalyzerCore::GetReferenceSetItems() const {
  return setReference_ ? &setReference_->GetBuffers() : nullptr;
}

void AnalyzerCore::GetReferenceTimeRange(FILETIME& first, FILETIME& last) const {
  // The range starts inverted, with the greatest time as first and zero as last, so that any
  // record time can narrow it. Without a reference it stays that way, and first later than last
  // tells the caller that there is no range.
  first = FILETIME{0xFFFFFFFFu, 0xFFFFFFFFu};
  last = FILETIME{};
  if (!setReference_) return;
  for (const auto& buffer : setReference_->GetBuffers()) buffer->ExtendTimeRange(first, last);
}

// Selects in each buffer the last record not after time and raises out to the latest one found.
// out also takes part with the value it comes in with: starting from zero, finds at 10:00 and
// 10:05 give 10:05. A buffer without such a record keeps its selection.
void AnalyzerCore::SelectReferenceRecordsAt(const FILETIME& time, FILETIME& out) {
  if (!setReference_) return;
  for (const auto& buffer : setReference_->GetBuffers()) {
    FILETIME found{};
    if (!buffer->FindLastRecordNotAfter(time, found)) continue;
    buffer->Select(found);
    if (CompareFileTime(&found, &out) > 0) out = found;
  }
}

// The mirror of SelectReferenceRecordsAt: out is lowered to the earliest record found, so the
// caller has to start it from a late time. Starting from zero, it would stay zero.
void AnalyzerCore::SelectReferenceRecordsFrom(const FILETIME& time, FILETIME& out) {
  if (!setReference_) return;
  for (const auto& buffer : setReference_->GetBuffers()) {
    FILETIME found{};
    if (!buffer->FindFirstRecordNotBefore(time, found)) continue;
    buffer->Select(found);
    if (CompareFileTime(&found, &out) < 0) out = found;
  }
}

// A reference from the actual tree has no treeReference_ and is therefore not a shown run.
// DeleteStoredRun relies on this test to leave the run that is open alone.
bool AnalyzerCore::IsShownRun(const CString& name) const {
  return setReference_ && treeReference_ && treeReference_->name == name.str();
}

CString AnalyzerCore::GetShownRunName() const {
  return setReference_ && treeReference_ ? CString(treeReference_->name) : CString();
}

// ---- Stored runs

void AnalyzerCore::RefreshStoredRuns() {
  // Emptied first, so that the list of an earlier project does not remain when none is open.
  runNames_.clear();
  if (!treeActual_) return;
  const CString folder = GetProjectFolder();
  if (folder.IsEmpty()) return;
  std::vector<WIN32_FIND_DATAW> listing;
  ListFolder(listing, folder.str(), L"*");
  for (const WIN32_FIND_DATAW& entry : listing) {
    if (IsTimeStampFolder(entry)) runNames_.push_back(CString(entry.cFileName));
  }
  // Sorted by text in ascending order; GetLastStoredRunName depends on this, as it takes the last
  // entry.
  std::stable_sort(runNames_.begin(), runNames_.end(),
                   [](const CString& a, const CString& b) { return a.str() < b.str(); });
}

// Reads the folder itself instead of runNames_, so it needs no RefreshStoredRuns before it and
// leaves the list and its indices as they are.
bool AnalyzerCore::HasStoredRuns() const {
  const CString folder = GetProjectFolder();
  if (folder.IsEmpty()) return false;
  std::vector<WIN32_FIND_DATAW> listing;
  ListFolder(listing, folder.str(), L"*");
  return std::any_of(listing.begin(), listing.end(), IsTimeStampFolder);
}

CString AnalyzerCore::GetStoredRunName(std::size_t index) const {
  return index < runNames_.size() ? runNames_[index] : CString();
}

CString AnalyzerCore::GetLastStoredRunName() const { return runNames_.empty() ? CString() : runNames_.back(); }

// Refuses the shown run and any name that is not a stored run's before anything is deleted.
// runNames_ is not touched, so a caller that shows the list has to refresh it.
bool AnalyzerCore::DeleteStoredRun(const CString& name, MessageList& messages) {
  if (IsShownRun(name) || !treeActual_ || !IsStoredRunName(name)) return false;
  if (!ReportRet(DeleteDir(JoinPath(GetProjectFolder().str(), name.str())), messages)) return false;
  changed_ = true;
  return true;
}

// ---- Tree editing

bool AnalyzerCore::ReportRet(int code, MessageList& messages) const {
  // Turns the tree's return codes into the bool the editing methods give back; each failure adds
  // one message for the caller to show.
  if (code == m7100::NoError) return true;
  messages.push_back(GetRetText(code));
  return false;
}

ProjectItem* AnalyzerCore::AddItem(std::uint32_t afterId, const CString& name, const MeasurementSetup* setup,
                                   MessageList& messages) {
  if (!treeActual_ || node_ == nullptr) return nullptr;
  ProjectItem* item = nullptr;
  const int ret = treeActual_->InsertItem(item, node_->id, afterId, ToItemCodePage(name, 0).c_str(), true, 0);
  if (!ReportRet(ret, messages) || item == nullptr) return nullptr;
  if (item->node.nodeType == kNodeMeasPlace) {
    // A new place takes the settings the instrument gives for index 0; without any it keeps what
    // InsertItem gave it.
    if (const MeasPlaceSetup* board = GetInstrument().GetMeasSettings(0)) item->node.measPlace = *board;
  }
  if (item->node.nodeType == kNodeMeasurement && setup != nullptr) {
    // The valid mark is the item's own, so it is put back after Assign; otherwise the value in the
    // passed setup would replace it.
    const std::uint8_t valid = item->node.measurement.valid;
    item->node.measurement.Assign(*setup);
    item->node.measurement.valid = valid;
  }
  return item;
}

ProjectItem* AnalyzerCore::CopyItem(std::size_t position, const CString& name, const MeasurementSetup* setup,
                                    MessageList& messages) {
  if (!treeActual_ || node_ == nullptr) return nullptr;
  ProjectItem* item = nullptr;
  const int ret = treeActual_->InsertItem(item, node_->id, position, ToItemCodePage(name, 0).c_str());
  if (!ReportRet(ret, messages) || item == nullptr) return nullptr;
  if (item->node.nodeType == kNodeMeasurement && setup != nullptr) item->node.measurement.Assign(*setup);
  return item;
}

ProjectItem* AnalyzerCore::CopyItemWithSubtree(std::uint32_t id, const CString& name, const MeasurementSetup* setup,
                                               MessageList& messages) {
  if (!treeActual_ || node_ == nullptr) return nullptr;
  ProjectItem* item = nullptr;
  const int ret = treeActual_->CopySubtree(item, node_->id, id, ToItemCodePage(name, 0).c_str());
  if (!ReportRet(ret, messages) || item == nullptr) return nullptr;
  if (item->node.nodeType == kNodeMeasurement && setup != nullptr) {
    // As in AddItem, the copy keeps its own valid mark and not the one that comes with the setup.
    const std::uint8_t valid = item->node.measurement.valid;
    item->node.measurement.Assign(*setup);
    item->node.measurement.valid = valid;
  }
  return item;
}

bool AnalyzerCore::RenameItem(std::uint32_t id, const CString& name, MessageList& messages) {
  if (!treeActual_ || node_ == nullptr) return false;
  const ProjectItem* item = treeActual_->FindItem(id);
  // The new name has to be in the code page the item already has. For an unknown id, 0 is used and
  // the tree's return code settles the result.
  const std::uint32_t codePage = item != nullptr ? item->codePage : 0;
  return ReportRet(treeActual_->RenameItem(node_->id, id, ToItemCodePage(name, codePage).c_str(), true), messages);
}

bool AnalyzerCore::DeleteItem(std::uint32_t id, MessageList& messages) {
  if (!treeActual_ || node_ == nullptr) return false;
  return ReportRet(treeActual_->DeleteSubtreeAll(node_->id, id), messages);
}

bool AnalyzerCore::ClearItemData(std::uint32_t id, MessageList& messages) {
  if (!treeActual_ || node_ == nullptr) return false;
  // The last argument depends on whether an actual set is loaded; ClearAllData passes the same
  // condition.
  return ReportRet(treeActual_->ResetSubtreeData(node_->id, id, !setActual_), messages);
}

bool AnalyzerCore::ResetItem(std::uint32_t id, MessageList& messages) {
  if (!treeActual_ || node_ == nullptr) return false;
  return ReportRet(treeActual_->ResetSubtree(node_->id, id), messages);
}

bool AnalyzerCore::ClearAllData(bool markModified) {
  if (!treeActual_) return false;
  // The loaded buffers are marked modified after the tree has cleared its data without an error,
  // and just when the caller asks for it. The method's result tells whether a project was there,
  // not how the clearing went.
  if (treeActual_->ClearAllData(!setActual_, false) == m7100::NoError && markModified && setActual_) {
    setActual_->MarkAllModified();
  }
  return true;
}

// FindItem gives an item just when treeActual_ is set, so the tree needs no test of its own before
// ReplaceItem. The setup is assigned to a copy, which then takes the item's place.
void AnalyzerCore::ReplaceMeasurementSetup(std::uint32_t id, const MeasurementSetup& setup) {
  ProjectItem* item = FindItem(id);
  if (item == nullptr || item->node.nodeType != kNodeMeasurement) return;
  ProjectItem copy = *item;
  copy.node.measurement.Assign(setup);
  treeActual_->ReplaceItem(copy, 1);
}

bool AnalyzerCore::NameExistsIn(const CString& name, const std::vector<ProjectItem*>& items) {
  for (const ProjectItem* item : items) {
    std::string narrow;
    WideToMultiByte(name.GetString(), item->codePage, narrow);
    if (std::strncmp(item->name, narrow.c_str(), ProjectItem::kNameSize) == 0) return true;
  }
  return false;
}

bool AnalyzerCore::ChildNameExists(const CString& name) const {
  std::vector<ProjectItem*> children;
  GetChildren(children);
  return NameExistsIn(name, children);
}

// Appends a number of at least two digits, counting from 1, until no child of the node has the
// name. With "M01" and "M02" taken, base "M" gives "M03"; after "M99" comes "M100".
void AnalyzerCore::MakeUniqueName(CString& out, const CString& base) const {
  std::vector<ProjectItem*> children;
  GetChildren(children);
  for (int n = 1;; ++n) {
    out.Format(L"%s%02d", base, n);
    if (!NameExistsIn(out, children)) return;
  }
}

// ---- Extension and limits

Json::Value AnalyzerCore::GetProjectExtension(const char* key) const {
  return treeActual_ ? treeActual_->GetScriptexMember(key) : Json::Value();
}

void AnalyzerCore::ForwardToTree(const char* key, const Json::Value& value) {
  if (treeActual_) treeActual_->SetScriptexMember(key, value);
}

Json::Value AnalyzerCore::GetAlarmLevels() const {
  return treeActual_ ? treeActual_->GetAlarmLevels() : Json::Value();
}

// While a stored run is shown its own limits are read, otherwise those of the open project.
// StoreLimits chooses the tree in the same order, so that what was read is stored back to the same
// place.
void AnalyzerCore::GetItemLimits(Json::Value& out, std::uint32_t id) const {
  if (treeReference_) {
    out = treeReference_->GetItemLimits(id);
  } else if (treeActual_) {
    out = treeActual_->GetItemLimits(id);
  } else {
    out = Json::Value();
  }
}

void AnalyzerCore::StoreLimits(std::uint32_t id, const Json::Value& limits, const Json::Value& levels) {
  // EvaluateLimits is given a copy, so the caller's levels stay unchanged.
  Json::Value alarms = levels;
  if (treeReference_) {
    treeReference_->EvaluateLimits(id, limits, alarms);
  } else if (treeActual_) {
    treeActual_->EvaluateLimits(id, limits, alarms);
  }
}

// ---- Speeds

void AnalyzerCore::SetDetectedSpeed(double speed) {
  // The flag tells a detected speed of 0 from none at all. GetSpeedSetting looks at the value
  // alone and passes over a detected 0.
  speedDetected_ = speed;
  speedDetectedValid_ = true;
}

void AnalyzerCore::ClearDetectedSpeed() {
  speedDetected_ = 0.0;
  speedDetectedValid_ = false;
}

void AnalyzerCore::SetRunupDetectedSpeed(double speed) {
  speedRunup_ = speed;
  speedRunupValid_ = true;
}

void AnalyzerCore::ClearRunupDetectedSpeed() {
  speedRunup_ = 0.0;
  speedRunupValid_ = false;
}

// The first source that applies wins: the run-up speed for a run-up set, even when it is 0, then a
// detected speed above 0, then the point's own speed, then the entered one. With 25 entered, 50 at
// the point and none detected, the result is 50 and fromPoint is true if a valid measurement of
// the set is trigger controlled, else 25.
double AnalyzerCore::GetSpeedSetting(bool& fromPoint) const {
  fromPoint = false;
  if (runupSet_) return speedRunup_;
  if (speedDetected_ > 0.0) return speedDetected_;
  const ProjectItem* point = GetSetPointItem();
  // A point comes from the actual set, so setActual_ is not null inside this block.
  if (point != nullptr && point->node.measPlace.placeValue > 0.0) {
    for (const auto& buffer : setActual_->GetBuffers()) {
      const MeasurementSetup& m = buffer->GetItem().node.measurement;
      if (m.valid != 0 && m.definition.IsTriggerControlled()) {
        fromPoint = true;
        return point->node.measPlace.placeValue;
      }
    }
  }
  return speedEntered_;
}
