#pragma once
// One node of a project tree: root, machine, measuring place or measurement. The same
// record travels with measured data (a data buffer keeps a copy of its item). Stored as
// one chunk; copies are deep.

#include <cstdint>

#include "files/ItemExtension.h"
#include "files/MeasPlaceSetup.h"
#include "files/MeasurementSetup.h"
#include "platform/base/WinTime.h"

namespace m7100 {
class Stream;
}

enum ItemNodeType : std::uint32_t {
  kNodeRoot = 0,
  kNodeMachine = 1,
  kNodeMeasPlace = 2,
  kNodeMeasurement = 3,
};

// The node type and the node-specific data. Both setups are always held; only the one
// of the node type is stored and compared.
struct ItemPlaceData {
  std::uint32_t nodeType = kNodeRoot;
  std::uint8_t machineOption = 0;
  MeasPlaceSetup measPlace;
  MeasurementSetup measurement;

  // The node payload chunk's length; 0 for an unknown node type.
  std::uint32_t PayloadSize() const;
  // 6 (unknown level) for a node type other than 0 to 3.
  bool Write(m7100::Stream& stream);
  bool Read(m7100::Stream& stream);
  bool operator==(const ItemPlaceData& other) const;
};

class ProjectItem {
 public:
  static constexpr int kNameSize = 50;

  ProjectItem() = default;
  ProjectItem(const ProjectItem& other) = default;
  ProjectItem& operator=(const ProjectItem& other) = default;
  ~ProjectItem() = default;

  // Cut to 49 characters and always terminated.
  void SetName(const char* text, std::uint32_t codePage);
  void SetDefaultName(std::uint32_t codePage);
  void GetDefaultName(char* buffer, int size) const;
  // Writes the default name into buffer (always terminated when size > 0) and returns
  // the number of bytes walked while replacing the micro and degree signs.
  int FormatName(char* buffer, int size, bool withNumber) const;

  void MakeMeasPlace();
  void MakeMeasurement();

  // The whole item chunk: 87 + the node payload + the extension.
  std::uint32_t NodeDataSize() const;
  // Fills the definition's legacy fields of a measurement (as its writer does).
  bool Write(m7100::Stream& stream);
  // Starts from the default item. False with the stream's code: 6 for an unknown node
  // type, 20 for a damaged length or count.
  bool Read(m7100::Stream& stream);

  bool operator==(const ProjectItem& other) const;
  bool operator!=(const ProjectItem& other) const { return !(*this == other); }

  std::uint32_t id = 0;
  char name[kNameSize] = {};
  std::uint32_t parentId = 0;
  std::int32_t reserved1 = 0;
  std::uint32_t onlineId = 0;
  std::int32_t reserved2 = 0;
  ItemPlaceData node;
  std::uint32_t codePage = 0;  // 0: the system's ANSI code page
  std::uint8_t extensionFlag = 0;
  ItemExtension extension;
  // In memory only (neither stored nor compared): the item was changed since the project
  // last took it.
  bool changed = false;

 private:
  // The measurement part of the default name; inner is the call for the wrapped type
  // of a density or min/max definition.
  void FormatMeasurementName(char* buffer, int size, bool inner) const;
};

// The summary a route project folder keeps in its information file.
struct ProjectInfo {
  static constexpr std::uint32_t kChunkSize = 17;

  std::uint8_t summaryFlags = 0;  // bit 0 all measured, bit 1 second state flag, bit 2 measured in part
  std::uint32_t rootNodeType = 0;
  FILETIME timeWritten{};  // local time

  // Stamps the current local time first.
  bool Write(m7100::Stream& stream);
  bool Read(m7100::Stream& stream);
  bool operator==(const ProjectInfo& other) const;
};
