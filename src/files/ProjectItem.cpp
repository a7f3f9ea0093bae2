/*
 * Stores, reads back and compares project items as nested chunks that carry their length in front,
 * and does the same for a small project info record. An item writes its own fields and leaves the
 * middle part to its node, which picks the payload by node type. Sizes are worked out before
 * anything is written, so the size functions and the writers must change together. Reading starts
 * from defaults, which remain where a chunk ends before an optional part. Item equality goes field
 * by field first and falls back on the stored bytes.
 */
#include "files/ProjectItem.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/io/Chunk.h"
#include "core/io/Stream.h"
#include "core/io/StreamMem.h"
#include "core/log/Ret.h"
#include "core/values/FileTimes.h"

namespace {

// Length, id, name, parent id, three words, node chunk head (length and type), code
// page and extension flag.
constexpr std::uint32_t kItemFixedBytes = 4 + 4 + ProjectItem::kNameSize + 4 * 4 + 8 + 4 + 1;
constexpr std::uint32_t kNodeHead = 8;
constexpr std::uint32_t kEmptyChunk = 4;
// Length word (4) plus the option byte (1); with the node head a machine node takes 8 + 5 = 13
// bytes.
constexpr std::uint32_t kMachinePayload = 5;

// False both at the end of the chunk and when the check itself fails; callers skip the optional
// part in either case.
bool Inside(ChunkReader& reader) {
  bool inside = false;
  return reader.IsInside(inside) && inside;
}

bool Fail(m7100::Stream& stream, int code) {
  stream.SetError(code);
  return false;
}

// The item chunk as it would be stored, written from a copy (writing fills the definition's legacy fields);
// empty when the item cannot be written.
std::vector<unsigned char> StoredBytes(const ProjectItem& item) {
  ProjectItem copy(item);
  const std::uint32_t size = copy.NodeDataSize();
  std::vector<unsigned char> bytes(size);
  m7100::StreamMem stream;
  // The end position must match the computed size, otherwise the buffer could end in bytes that no
  // writer filled.
  if (size == 0 || !stream.Attach(bytes.data(), size) || !copy.Write(stream) || stream.Tell() != size) {
    return {};
  }
  return bytes;
}

}  // namespace

// ---- ItemPlaceData

std::uint32_t ItemPlaceData::PayloadSize() const {
  // Has to match what Write puts out for the same type, because the chunk length goes out ahead of
  // the payload.
  switch (nodeType) {
    case kNodeRoot: return kEmptyChunk;
    case kNodeMachine: return kMachinePayload;
    case kNodeMeasPlace: return measPlace.ChunkSize();
    case kNodeMeasurement: return measurement.ChunkSize();
    default: return 0;
  }
}

bool ItemPlaceData::Write(m7100::Stream& s) {
  // Checked before the first byte goes out, because the default branch below takes any type not
  // listed for a measurement.
  if (nodeType > kNodeMeasurement) return Fail(s, m7100::UnknownLevel);
  ChunkWriter writer(s);
  if (!writer.Begin(kNodeHead + PayloadSize()) || !s.WriteU32(nodeType)) return false;
  bool payload = false;
  switch (nodeType) {
    case kNodeRoot: payload = writer.WriteEmptyNested(); break;
    case kNodeMachine: {
      ChunkWriter machine(s);
      payload = machine.Begin(kMachinePayload) && s.WriteU8(machineOption) && machine.End();
      break;
    }
    case kNodeMeasPlace: payload = measPlace.Write(s); break;
    default: payload = measurement.Write(s); break;
  }
  return payload && writer.End();
}

bool ItemPlaceData::Read(m7100::Stream& s) {
  nodeType = kNodeRoot;
  machineOption = 0;
  // Both setups are reset whichever type follows, so a reused object keeps nothing from an earlier
  // read.
  measPlace.Assign(MeasPlaceSetup());
  measurement.Assign(MeasurementSetup());
  ChunkReader r(s);
  if (!r.Begin() || !r.ReadU32(nodeType)) return false;
  // The refused number stays in nodeType, so a later Write of this object fails with the same
  // error.
  if (nodeType > kNodeMeasurement) return Fail(s, m7100::UnknownLevel);
  if (Inside(r)) {
    bool payload = false;
    switch (nodeType) {
      case kNodeRoot: payload = r.SkipNested(); break;
      case kNodeMachine: {
        ChunkReader machine(s);
        payload = machine.Begin() && machine.ReadU8(machineOption) && machine.End();
        break;
      }
      case kNodeMeasPlace: payload = measPlace.Read(s); break;
      default: payload = measurement.Read(s); break;
    }
    if (!payload) return false;
  }
  return r.End();
}

// Only the payload chosen by the type counts; two roots are equal whatever their other members
// hold.
bool ItemPlaceData::operator==(const ItemPlaceData& o) const {
  if (nodeType != o.nodeType) return false;
  switch (nodeType) {
    case kNodeMachine: return machineOption == o.machineOption;
    case kNodeMeasPlace: return measPlace == o.measPlace;
    case kNodeMeasurement: return measurement == o.measurement;
    default: return true;
  }
}

// ---- ProjectItem

void ProjectItem::SetName(const char* text, std::uint32_t page) {
  // The whole buffer is cleared because all kNameSize bytes are stored, and the tail of a longer
  // earlier name would make StoredBytes differ. The text must not point into name itself, which is
  // already wiped when the copy starts.
  std::memset(name, 0, sizeof(name));
  if (text != nullptr) {
    // Stops one byte short of the buffer, so the last zero stays as terminator and longer text is
    // cut.
    const std::size_t length = strnlen(text, kNameSize - 1);
    std::memcpy(name, text, length);
  }
  codePage = page;
}

void ProjectItem::SetDefaultName(std::uint32_t page) {
  FormatName(name, kNameSize, true);
  name[kNameSize - 1] = '\0';
  codePage = page;
}

void ProjectItem::GetDefaultName(char* buffer, int size) const { FormatName(buffer, size, true); }

// Starts over from a default item: id, name and parent set earlier are lost, so set them after
// this call. MakeMeasurement does the same.
void ProjectItem::MakeMeasPlace() {
  *this = ProjectItem();
  node.nodeType = kNodeMeasPlace;
}

void ProjectItem::MakeMeasurement() {
  *this = ProjectItem();
  node.nodeType = kNodeMeasurement;
  node.measurement.definition = MeasDef::Default();
  node.measurement.evalSettings = MeasEvalSettings();
  node.measurement.valid = 1;
}

std::uint32_t ProjectItem::NodeDataSize() const {
  // The node's 8-byte head is already in the fixed part, so only its payload is added. The
  // extension counts only for flag 1, the same condition Write and Read use.
  return kItemFixedBytes + node.PayloadSize() + (extensionFlag == 1 ? extension.ChunkSize() : 0);
}

bool ProjectItem::Write(m7100::Stream& s) {
  // An unknown type has payload size 0, so without this check the item's head would be written
  // before the node refused.
  if (node.nodeType > kNodeMeasurement) return Fail(s, m7100::UnknownLevel);
  name[kNameSize - 1] = '\0';
  ChunkWriter writer(s);
  if (!writer.Begin(NodeDataSize()) || !s.WriteU32(id) || !writer.WriteBytes(name, kNameSize) ||
      !s.WriteU32(parentId) || !s.WriteI32(reserved1) || !s.WriteU32(onlineId) || !s.WriteI32(reserved2) ||
      !node.Write(s) || !s.WriteU32(codePage) || !s.WriteU8(extensionFlag)) {
    return false;
  }
  if (extensionFlag == 1 && !extension.WriteChunk(s)) return false;
  return writer.End();
}

bool ProjectItem::Read(m7100::Stream& s) {
  *this = ProjectItem();
  ChunkReader r(s);
  if (!r.Begin() || !r.ReadU32(id) || !r.ReadByteRun(reinterpret_cast<std::uint8_t*>(name), kNameSize)) {
    return false;
  }
  // The stored bytes may fill the whole field; the terminator keeps later string calls inside the
  // buffer.
  name[kNameSize - 1] = '\0';
  if (!r.ReadU32(parentId) || !r.ReadI32(reserved1) || !r.ReadU32(onlineId) || !r.ReadI32(reserved2)) return false;
  if (Inside(r) && !node.Read(s)) return false;
  if (!r.ReadU32(codePage) || !r.ReadU8(extensionFlag)) return false;
  // Any flag other than 1 is kept as read but has no extension chunk behind it.
  if (extensionFlag == 1 && Inside(r) && !extension.ReadChunk(s)) return false;
  return r.End();
}

namespace {

// Names count only up to their terminator here, while the stored bytes cover the whole name
// buffer. Extensions are compared only when the flag, already known to be equal, is 1.
bool FieldsEqual(const ProjectItem& a, const ProjectItem& b) {
  if (a.id != b.id || std::strncmp(a.name, b.name, ProjectItem::kNameSize) != 0 || a.parentId != b.parentId ||
      a.reserved1 != b.reserved1 || a.onlineId != b.onlineId || a.reserved2 != b.reserved2) {
    return false;
  }
  if (!(a.node == b.node) || a.codePage != b.codePage || a.extensionFlag != b.extensionFlag) return false;
  return a.extensionFlag != 1 || a.extension == b.extension;
}

}  // namespace

bool ProjectItem::operator==(const ProjectItem& o) const {
  if (FieldsEqual(*this, o)) return true;
  // Field by field a 4-byte float that holds a NaN equals nothing, so an item read back from its own file would
  // always look changed. Items whose stored bytes are the same are the same item; the one compared field that
  // the stored form leaves out (the delay of a measurement whose delay flag is clear) must agree as well.
  if (node.nodeType == kNodeMeasurement && o.node.nodeType == kNodeMeasurement &&
      node.measurement.delayAfterMinimum != o.node.measurement.delayAfterMinimum) {
    return false;
  }
  const std::vector<unsigned char> mine = StoredBytes(*this);
  // An empty result means the item could not be written; without this test two such items would
  // pass as equal.
  return !mine.empty() && mine == StoredBytes(o);
}

// ---- ProjectInfo

bool ProjectInfo::Write(m7100::Stream& s) {
  // Stamps the object itself, so after writing it no longer equals a copy taken earlier with
  // another time.
  timeWritten = GetLocalFileTime();
  ChunkWriter writer(s);
  return writer.Begin(kChunkSize) && s.WriteU8(summaryFlags) && s.WriteU32(rootNodeType) &&
         s.WriteU32(timeWritten.dwLowDateTime) && s.WriteU32(timeWritten.dwHighDateTime) && writer.End();
}

bool ProjectInfo::Read(m7100::Stream& s) {
  *this = ProjectInfo();
  ChunkReader r(s);
  return r.Begin() && r.ReadU8(summaryFlags) && r.ReadU32(rootNodeType) && r.ReadU32(timeWritten.dwLowDateTime) &&
         r.ReadU32(timeWritten.dwHighDateTime) && r.End();
}

// The write time counts too, so infos with the same flags and root type differ when written at
// different times.
bool ProjectInfo::operator==(const ProjectInfo& o) const {
  return summaryFlags == o.summaryFlags && rootNodeType == o.rootNodeType &&
         CompareFileTime(&timeWritten, &o.timeWritten) == 0;
}
