#pragma once
// The data buffers of one measuring place of an analyser project, one per measurement
// child of the place, in tree order. The analyser core keeps two: the actual set, which
// the next measurement fills, and the reference set of stored data. Used on the
// user-interface thread; while a measurement runs the buffers are written under their
// own locks and the list is left alone.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTime.h"

class ProjectItem;
class MeasurementSetup;
struct MeasEvalSettings;

namespace m7100 {
class DataBuffer;
class ProjectAnalyser;
}  // namespace m7100

class AnalyzerSet {
 public:
  using BufferList = std::vector<std::unique_ptr<m7100::DataBuffer>>;

  AnalyzerSet();
  ~AnalyzerSet();
  AnalyzerSet(const AnalyzerSet&) = delete;
  AnalyzerSet& operator=(const AnalyzerSet&) = delete;

  // Forgets tree and place and deletes every buffer.
  void Clear();
  // One buffer per measurement of the place (only the chosen ones when asked); false for
  // a null tree or an item that is not a measuring place.
  bool OpenPoint(m7100::ProjectAnalyser* tree, ProjectItem* place, bool chosenOnly);
  // The buffer of one measurement of the place; an id that is not a child gives an empty
  // set (true).
  bool OpenMeasurement(m7100::ProjectAnalyser* tree, ProjectItem* place, std::uint32_t id);
  // A new measurement item under the place behind the child afterId (at the end when it
  // is not a child), with a copy of the setup, and its buffer. The setup's evaluation
  // settings are replaced by the given block or the defaults first. Null when no buffer
  // can be made; the item is then removed again.
  m7100::DataBuffer* AddMeasurement(MeasurementSetup& setup, std::uint32_t afterId, const char* name,
                                    std::uint32_t codePage, const MeasEvalSettings* eval);
  void InsertAfter(std::uint32_t afterId, std::unique_ptr<m7100::DataBuffer> buffer);
  // Deletes the buffer and the item (an item with data is kept, only its data cleared).
  void RemoveMeasurement(std::uint32_t id);
  void SwapMeasurements(std::uint32_t a, std::uint32_t b, bool inTree);
  // The buffer count when absent.
  std::size_t IndexOf(std::uint32_t id) const;
  m7100::DataBuffer* FindBuffer(std::uint32_t id) const;
  bool ValidateItems();
  void MarkAllModified();
  void MarkModifiedAtTime(const FILETIME& time);
  bool IsModified() const;
  bool HasValues() const;
  bool GetRecordTime(FILETIME& time, bool modifiedOnly) const;
  // Four flags each (channels 0 to 3) for AC, DC, AC pair and DC pair.
  bool GetUsedChannels(std::uint8_t ac[4], std::uint8_t dc[4], std::uint8_t acPair[4], std::uint8_t dcPair[4]) const;
  // "%s%02d" of base and the first number from 1 up that no buffer item is named.
  CString MakeUniqueName(const CString& base) const;
  // The stored data of every buffer from the project's "data" folder.
  bool LoadData();
  // Closes the buffers' data files (LoadData opens them again).
  void ReleaseData();
  // Reference values from the given tree's "ref" folder (the actual tree, even for a run).
  bool LoadReferences(m7100::ProjectAnalyser* tree);
  void ResetBuffers();
  void RefreshItems();
  // The modified current records into the project's "data" folder, all with one time.
  bool Save();
  // This set takes over the settings of the matching measurements of the other set.
  void LinkReference(AnalyzerSet* other);

  bool IsValid() const { return tree_ != nullptr && point_ != nullptr; }
  bool IsScriptSaved() const { return scriptSaved_; }
  bool IsSingle() const { return single_; }
  m7100::ProjectAnalyser* GetTree() const { return tree_; }
  ProjectItem* GetPoint() const { return point_; }
  const BufferList& GetBuffers() const { return buffers_; }
  BufferList& GetBuffers() { return buffers_; }
  std::wstring GetProjectFolder() const;

 private:
  bool Build(m7100::ProjectAnalyser* tree, ProjectItem* place, bool chosenOnly, bool single, std::uint32_t id);

  m7100::ProjectAnalyser* tree_ = nullptr;  // not owned
  ProjectItem* point_ = nullptr;            // not owned
  BufferList buffers_;
  bool scriptSaved_ = false;
  bool single_ = false;
};
