/*
 * Keeps one data buffer for each shown measurement of a measuring place and carries edits, loading
 * and saving across them. Build fills the set from a project tree that the set borrows and never
 * deletes; the other methods then walk the same buffer list, whose order decides ties such as
 * which record time is taken. Adding, removing and swapping keep the list and the tree's items in
 * step. Save writes the tree first and the records after it, so a stored record does not precede
 * its item. LinkReference matches two sets by item id.
 */
#include "analyser/AnalyzerSet.h"

#include <cstring>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/fs/UtilsError.h"
#include "core/text/FileTexts.h"
#include "core/values/FileTimes.h"
#include "files/ProjectItem.h"
#include "projects/ProjectAnalyser.h"
#include "settings/SpecSettings.h"
#include "settings/texts/TextsMessages.h"

AnalyzerSet::AnalyzerSet() = default;

// AnalyzerCore declares each tree before its set, so reverse destruction runs this while the tree
// still exists.
AnalyzerSet::~AnalyzerSet() { Clear(); }

void AnalyzerSet::Clear() {
  tree_ = nullptr;
  point_ = nullptr;
  // Each buffer writes its pending output into the item before it goes.
  for (auto& buffer : buffers_) buffer->FinishOutput();
  buffers_.clear();
}

// Starts from an empty set, so a refused tree or place leaves tree_ and point_ null rather than
// the former ones. True means the place was accepted, not that a buffer exists: with single and an
// id that no child has, the set is valid but empty.
bool AnalyzerSet::Build(m7100::ProjectAnalyser* tree, ProjectItem* place, bool chosenOnly, bool single,
                        std::uint32_t id) {
  Clear();
  single_ = single;
  if (tree == nullptr || place == nullptr || place->node.nodeType != kNodeMeasPlace) return false;
  tree_ = tree;
  point_ = place;
  for (ProjectItem* child : tree->GetChildren(place->id)) {
    if (single && child->id != id) continue;
    if (chosenOnly && child->node.measurement.valid == 0) continue;
    // A child for which the factory makes no buffer is left out, so the set can hold fewer
    // measurements than the place.
    std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(child, tree);
    if (buffer) buffers_.push_back(std::move(buffer));
  }
  return true;
}

bool AnalyzerSet::OpenPoint(m7100::ProjectAnalyser* tree, ProjectItem* place, bool chosenOnly) {
  scriptSaved_ = false;
  return Build(tree, place, chosenOnly, false, 0);
}

bool AnalyzerSet::OpenMeasurement(m7100::ProjectAnalyser* tree, ProjectItem* place, std::uint32_t id) {
  return Build(tree, place, false, true, id);
}

// The item goes into the tree first because the buffer is created from it. The caller's setup is
// changed too: its evaluation settings are overwritten by eval or, without one, by the general
// settings.
m7100::DataBuffer* AnalyzerSet::AddMeasurement(MeasurementSetup& setup, std::uint32_t afterId, const char* name,
                                               std::uint32_t codePage, const MeasEvalSettings* eval) {
  if (!IsValid()) return nullptr;
  ProjectItem* item = nullptr;
  if (tree_->InsertItem(item, point_->id, afterId, name, false, codePage) != m7100::NoError || item == nullptr) {
    return nullptr;
  }
  if (eval != nullptr) {
    setup.evalSettings = *eval;
  } else {
    GetSpecSettings().ApplyTo(setup.evalSettings, false);
    setup.evalSettings.SetPrimaryCursor(0);
  }
  item->node.measurement.Assign(setup);
  // Build with chosenOnly passes over items whose valid is 0, as does continuous saving into runs.
  item->node.measurement.valid = 1;
  std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(item, tree_);
  if (!buffer) {
    // No buffer, no measurement: the new item would be a measurement the set cannot show.
    tree_->RemoveItemAt(tree_->IndexOf(item->id));
    return nullptr;
  }
  // The pointer stays good after the move and when the vector grows, until the buffer is removed
  // or the set cleared.
  m7100::DataBuffer* added = buffer.get();
  InsertAfter(afterId, std::move(buffer));
  return added;
}

// With three buffers, an afterId at index 1 inserts at 2. An afterId at index 2, or an unknown one
// (IndexOf gives 3), appends.
void AnalyzerSet::InsertAfter(std::uint32_t afterId, std::unique_ptr<m7100::DataBuffer> buffer) {
  const std::size_t i = IndexOf(afterId);
  if (i + 1 < buffers_.size()) {
    buffers_.insert(buffers_.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(buffer));
  } else {
    buffers_.push_back(std::move(buffer));
  }
}

// The buffer finishes its output and goes before its item is deleted from the tree.
void AnalyzerSet::RemoveMeasurement(std::uint32_t id) {
  if (!IsValid()) return;
  const std::size_t i = IndexOf(id);
  if (i >= buffers_.size()) return;
  buffers_[i]->FinishOutput();
  buffers_.erase(buffers_.begin() + static_cast<std::ptrdiff_t>(i));
  tree_->DeleteSubtree(point_->id, id);
}

// Without inTree only the list order changes, and the next Build brings back the order of the
// tree.
void AnalyzerSet::SwapMeasurements(std::uint32_t a, std::uint32_t b, bool inTree) {
  if (!IsValid()) return;
  const std::size_t i = IndexOf(a);
  const std::size_t j = IndexOf(b);
  if (i >= buffers_.size() || j >= buffers_.size()) return;
  std::swap(buffers_[i], buffers_[j]);
  if (inTree) tree_->SwapItems(point_->id, a, b);
}

// An unknown id gives the buffer count, which callers test as "not found".
std::size_t AnalyzerSet::IndexOf(std::uint32_t id) const {
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    if (buffers_[i]->GetItem().id == id) return i;
  }
  return buffers_.size();
}

m7100::DataBuffer* AnalyzerSet::FindBuffer(std::uint32_t id) const {
  const std::size_t i = IndexOf(id);
  return i < buffers_.size() ? buffers_[i].get() : nullptr;
}

bool AnalyzerSet::ValidateItems() {
  if (!IsValid()) return false;
  bool all = true;
  // The call stands before "&& all" so that a failure does not keep later buffers from storing
  // their items.
  for (auto& buffer : buffers_) all = buffer->StoreItemToProject() && all;
  return all;
}

void AnalyzerSet::MarkAllModified() {
  for (auto& buffer : buffers_) {
    buffer->MarkUnsaved();
  }
}

void AnalyzerSet::MarkModifiedAtTime(const FILETIME& time) {
  for (auto& buffer : buffers_) {
    if (buffer->HasData() && FileTimeEqual(buffer->GetLiveHeader().time, time)) buffer->MarkUnsaved();
  }
}

bool AnalyzerSet::IsModified() const {
  for (const auto& buffer : buffers_) {
    if (buffer->IsUnsaved()) return true;
  }
  return false;
}

bool AnalyzerSet::HasValues() const {
  for (const auto& buffer : buffers_) {
    if (buffer->HasData()) return true;
  }
  return false;
}

// Takes the first non-zero time in list order, not the earliest; on false the time is zero.
bool AnalyzerSet::GetRecordTime(FILETIME& time, bool modifiedOnly) const {
  time = FILETIME{};
  for (const auto& buffer : buffers_) {
    if (!buffer->HasData() || (modifiedOnly && !buffer->IsUnsaved())) continue;
    time = buffer->GetLiveHeader().time;
    if (time.dwLowDateTime != 0 || time.dwHighDateTime != 0) return true;
  }
  return false;
}

// The flags are cleared even when the set is invalid. An AC measurement with a second channel, on
// channels 0 and 2, sets ac and acPair to 1,0,1,0; one on channel 1 alone sets just ac[1].
bool AnalyzerSet::GetUsedChannels(std::uint8_t ac[4], std::uint8_t dc[4], std::uint8_t acPair[4],
                                  std::uint8_t dcPair[4]) const {
  for (int i = 0; i < 4; ++i) ac[i] = dc[i] = acPair[i] = dcPair[i] = 0;
  if (!IsValid()) return false;
  for (const auto& buffer : buffers_) {
    const MeasDef& def = buffer->GetMeasDef();
    if (!buffer->IsMarked() || def.IsManualEntry()) continue;
    std::uint8_t* flags = nullptr;
    std::uint8_t* pairs = nullptr;
    if (def.IsAcSignal()) {
      flags = ac;
      pairs = acPair;
    } else if (def.IsDc()) {
      flags = dc;
      pairs = dcPair;
    } else {
      continue;
    }
    for (const std::uint8_t* channel : {def.GetChannelPtrConst(), def.GetSecondChannelPtrConst()}) {
      if (channel == nullptr || *channel >= 4) continue;
      flags[*channel] = 1;
      if (def.HasSecondChannel()) pairs[*channel] = 1;
    }
  }
  return true;
}

// Counts up from 01: with "Vib01" taken, base "Vib" gives "Vib02". Each candidate is converted to
// the item's code page, as item names are stored as narrow text.
CString AnalyzerSet::MakeUniqueName(const CString& base) const {
  if (!IsValid()) return base;
  for (int n = 1;; ++n) {
    CString text;
    text.Format(L"%s%02d", base, n);
    bool used = false;
    for (const auto& buffer : buffers_) {
      const ProjectItem& item = buffer->GetItem();
      std::string narrow;
      WideToMultiByte(text.GetString(), item.codePage, narrow);
      if (std::strncmp(item.name, narrow.c_str(), ProjectItem::kNameSize) == 0) {
        used = true;
        break;
      }
    }
    if (!used) return text;
  }
}

// Empty while the tree has no folder or name, which makes LoadData and Save refuse.
std::wstring AnalyzerSet::GetProjectFolder() const {
  if (tree_ == nullptr || tree_->folder.empty() || tree_->name.empty()) return std::wstring();
  return JoinPath(tree_->folder, tree_->name);
}

// The results of OpenFile are not looked at: true says only that the set and its folder are known.
bool AnalyzerSet::LoadData() {
  const std::wstring folder = GetProjectFolder();
  if (!IsValid() || folder.empty()) return false;
  const std::wstring data = JoinPath(folder, L"data");
  for (auto& buffer : buffers_) buffer->OpenFile(data, std::wstring());
  return true;
}

void AnalyzerSet::ReleaseData() {
  // A buffer reads and writes its file through its one data stream.
  for (auto& buffer : buffers_) buffer->CloseOutputFile();
}

bool AnalyzerSet::LoadReferences(m7100::ProjectAnalyser* tree) {
  if (!IsValid() || tree == nullptr || tree->folder.empty() || tree->name.empty()) return false;
  const std::wstring ref = JoinPath3(tree->folder, tree->name, L"ref");
  for (auto& buffer : buffers_) buffer->LoadReference(ref);
  return true;
}

void AnalyzerSet::ResetBuffers() {
  for (auto& buffer : buffers_) buffer->Reset();
}

void AnalyzerSet::RefreshItems() {
  for (auto& buffer : buffers_) buffer->RefreshItemFromProject();
}

bool AnalyzerSet::Save() {
  const std::wstring folder = GetProjectFolder();
  if (!IsValid() || folder.empty()) return false;
  const std::wstring data = JoinPath(folder, L"data");
  if (!m7100::exists(data) && CreateDirTree(data) != m7100::NoError) return false;

  // One time for every record of this save: the first modified measured record's own.
  FILETIME time{};
  // If the first buffer is unmodified and the next two hold modified records of 10:05 and 10:07,
  // 10:05 is used for all.
  bool found = false;
  for (const auto& buffer : buffers_) {
    const FILETIME& t = buffer->GetLiveHeader().time;
    if (buffer->HasData() && buffer->IsUnsaved() && (t.dwLowDateTime != 0 || t.dwHighDateTime != 0)) {
      time = t;
      found = true;
      break;
    }
  }
  if (!found) time = GetLocalFileTime();

  // A failure here returns before any record is appended.
  if (tree_->IsItemsChanged()) {
    try {
      // An extension change waiting for the close goes with the tree: its entries are
      // bound to the items by id, so a kill must never find the new tree with the old ones.
      utils::ThrowIfError(tree_->SaveChanges());
      scriptSaved_ = true;
    } catch (const utils::UtilsError& e) {
      utils::UtilsError::Wrap(g_TextsMessages.ErrSavingProject, L"Error while saving project script", e);
      return false;
    }
  }
  bool all = true;
  // Each buffer is tried even after another has failed; one failure makes the result false.
  for (auto& buffer : buffers_) all = buffer->AppendToFile(data, time, std::wstring()) && all;
  return all;
}

// Takes over evaluation settings, limits and view from the buffers of the other set that have the
// same item id and a compatible definition.
void AnalyzerSet::LinkReference(AnalyzerSet* other) {
  if (!IsValid() || other == nullptr) return;
  // Both sets work on the same tree, so the items are read again before their settings are
  // compared.
  if (other->tree_ == tree_) RefreshItems();
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    m7100::DataBuffer& mine = *buffers_[i];
    // The search starts at the own index, which needs both sets in the same order and the other
    // one holding at least the same measurements. For ids 5,7 against 5,6,7, id 7 at index 1 is
    // found at index 2.
    for (std::size_t j = i; j < other->buffers_.size(); ++j) {
      m7100::DataBuffer& theirs = *other->buffers_[j];
      if (theirs.GetItem().id != mine.GetItem().id) continue;
      if (MeasDef::IsCompatible(mine.GetMeasDef(), theirs.GetMeasDef())) {
        const MeasEvalSettings& eval = theirs.GetItem().node.measurement.evalSettings;
        if (!(mine.GetItem().node.measurement.evalSettings == eval)) mine.SetMeasEvalSettings(eval);
        Json::Value alarms;
        if (other->tree_ != nullptr) alarms = other->tree_->GetAlarmLevels();
        mine.EvaluateLimits(theirs.GetItemExtension(), alarms);
        mine.CopyViewFrom(&theirs);
      }
      break;
    }
  }
}
