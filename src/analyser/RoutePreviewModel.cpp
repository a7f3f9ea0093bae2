/*
 * Builds preview rows from the project's items and keeps them by id in a map. ListEntries turns an
 * item into measurement ids and asks GetEntry for each, which calls MakeEntry only for an id not
 * yet in the map. Unsuitable ids give an entry with valid false, which the list leaves out.
 */
#include "analyser/RoutePreviewModel.h"

#include <memory>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/values/DataBufferStatic.h"
#include "core/fs/Paths.h"
#include "core/values/ValueFunctions.h"
#include "files/ProjectItem.h"
#include "files/Reference.h"
#include "projects/ProjectAnalyser.h"

RoutePreviewModel::Entry::Entry() : reference(m7100::UndefinedValue()) {}

RoutePreviewModel::RoutePreviewModel(m7100::ProjectAnalyser* project) : project_(project) {}

RoutePreviewModel::Entry RoutePreviewModel::GetEntry(std::uint32_t id) {
  auto found = cache_.find(id);
  // Invalid entries are kept as well, so an unsuitable id is examined once. A later change to the
  // item does not show in a kept entry.
  if (found == cache_.end()) found = cache_.emplace(id, MakeEntry(id)).first;
  return found->second;
}

RoutePreviewModel::Entry RoutePreviewModel::MakeEntry(std::uint32_t id) const {
  Entry entry;
  const ProjectItem* item = project_ != nullptr ? project_->FindItem(id) : nullptr;
  if (item == nullptr || item->node.nodeType != kNodeMeasurement) return entry;
  const MeasurementSetup& setup = item->node.measurement;
  if (!setup.definition.IsStaticValueType()) return entry;
  std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(item, project_);
  // The cast also fails for a null pointer, so a buffer that could not be made ends here too.
  if (dynamic_cast<m7100::DataBufferStatic*>(buffer.get()) == nullptr) return entry;
  entry.valid = true;
  entry.id = item->id;
  entry.name = item->name;
  entry.codePage = item->codePage;
  entry.kind = static_cast<int>(setup.definition.type);
  entry.stored = setup.currentValue;
  entry.current = setup.GetShownValue();
  setup.definition.CopyUnitTo(entry.unit);
  buffer->LoadReference(JoinPath3(project_->folder, project_->name, L"ref"));
  // Without a loaded reference of this type the cast gives null and the undefined value from the
  // constructor stays.
  if (const auto* reference = dynamic_cast<const m7100::ReferenceValue*>(buffer->GetReference())) {
    entry.reference = reference->value;
  }
  return entry;
}

std::vector<RoutePreviewModel::Entry> RoutePreviewModel::ListEntries(std::uint32_t id) {
  std::vector<Entry> entries;
  const ProjectItem* item = project_ != nullptr ? project_->FindItem(id) : nullptr;
  if (item == nullptr) return entries;
  std::vector<std::uint32_t> ids;
  if (item->node.nodeType == kNodeMeasurement) {
    ids.push_back(id);
  } else {
    // A branch with five measurements, two of them static, puts five ids in the list but gives two
    // entries.
    for (const ProjectItem* below : project_->CollectSubtree(id)) {
      if (below->node.nodeType == kNodeMeasurement) ids.push_back(below->id);
    }
  }
  for (std::uint32_t measurement : ids) {
    Entry entry = GetEntry(measurement);
    if (entry.valid) entries.push_back(std::move(entry));
  }
  return entries;
}
