/*
 * Turns a measurement script into bytes and back, as a version word, one header chunk, then one
 * chunk per point and per item. Sizes are worked out before anything is written, because each
 * chunk states its length ahead of its content; the size functions therefore have to change
 * together with the writers and readers. Read builds a separate script and moves it over the
 * object at the end, while Write takes the counts from the lists. SaveVerified joins both
 * directions: it writes to memory, saves, and reads the result back.
 */
#include "projects/OrnatScript.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/io/Chunk.h"
#include "core/io/StreamFile.h"
#include "core/io/StreamMem.h"

namespace {

// The stream's own error says more than the fallback, which serves when a chunk was refused
// without the stream failing.
int CodeOf(const m7100::Stream& stream, int fallback) { return stream.GetError() != 0 ? stream.GetError() : fallback; }

// A nested record, read only when it starts inside the outer chunk.
template <class Record>
bool ReadNestedIfInside(ChunkReader& reader, m7100::Stream& stream, Record& record) {
  bool inside = false;
  // A failed check ends the reading, while a chunk that merely stops before the record counts as
  // success and leaves the record's defaults.
  if (!reader.IsInside(inside)) return false;
  return !inside || record.Read(stream);
}

template <class List>
std::uint32_t ChunksSize(const List& list) {
  std::uint32_t size = 0;
  for (const auto& element : list) size += element.ChunkSize();
  return size;
}

// A stored list: its count word and its elements.
template <class List>
std::uint32_t ListSize(const List& list) {
  return 4 + ChunksSize(list);
}

template <class List, class WriteElement>
bool WriteList(m7100::Stream& stream, List& list, WriteElement write) {
  if (!stream.WriteU32(static_cast<std::uint32_t>(list.size()))) return false;
  for (auto& element : list)
    if (!write(element)) return false;
  return true;
}

}  // namespace

// Reads the bytes into a fresh script, writes that script into a buffer of its own computed size
// and compares. The position check catches a size computed larger than what was written, which
// would leave zero bytes at the end.
bool OrnatScript::ReadsBackTo(std::string& stored, const std::string& expected) {
  m7100::StreamMem in;
  OrnatScript back;
  if (!in.Attach(stored.data(), static_cast<std::uint32_t>(stored.size())) || back.Read(in) != m7100::NoError)
    return false;
  std::string again(back.FileSize(), '\0');
  m7100::StreamMem out;
  return out.Attach(again.data(), static_cast<std::uint32_t>(again.size())) && back.Write(out) == m7100::NoError &&
         out.Tell() == static_cast<std::int64_t>(again.size()) && again == expected;
}

bool OrnatPoint::Write(m7100::Stream& stream) {
  ChunkWriter writer(stream);
  // The 45 bytes that ChunkSize adds to the setup are the length word (4), the masks (9) and the
  // field (32).
  return writer.Begin(ChunkSize()) && setup.Write(stream) && writer.WriteBytes(masks, kMaskBytes) &&
         writer.WriteBytes(field, kFieldBytes) && writer.End();
}

bool OrnatPoint::Read(m7100::Stream& stream) {
  *this = OrnatPoint();
  ChunkReader reader(stream);
  return reader.Begin() && ReadNestedIfInside(reader, stream, setup) && reader.ReadByteRun(masks, kMaskBytes) &&
         reader.ReadByteRun(field, kFieldBytes) && reader.End();
}

bool OrnatPoint::operator==(const OrnatPoint& other) const {
  return setup == other.setup && std::memcmp(masks, other.masks, kMaskBytes) == 0 &&
         std::memcmp(field, other.field, kFieldBytes) == 0;
}

bool OrnatItemEntry::Write(m7100::Stream& stream) {
  ChunkWriter writer(stream);
  // The 4 bytes that ChunkSize adds to the item are this outer chunk's length word. The word
  // member is not written, so it is 0 after a Read.
  return writer.Begin(ChunkSize()) && item.Write(stream) && writer.End();
}

bool OrnatItemEntry::Read(m7100::Stream& stream) {
  *this = OrnatItemEntry();
  ChunkReader reader(stream);
  return reader.Begin() && ReadNestedIfInside(reader, stream, item) && reader.End();
}

OrnatScript::OrnatScript() = default;

void OrnatScript::Clear() {
  pointCount = 0;
  itemCount = 0;
  points.clear();
  items.clear();
}

void OrnatScript::SetCounts(std::uint32_t newPointCount, std::uint32_t newItemCount) {
  // Clearing first makes every element a fresh default; resize alone would keep the old ones at
  // the front.
  Clear();
  points.resize(newPointCount);
  items.resize(newItemCount);
  pointCount = newPointCount;
  itemCount = newItemCount;
}

void OrnatScript::SetPoint(std::size_t index, const OrnatPoint& point) {
  if (index < points.size()) points[index] = point;
}

void OrnatScript::SetPointSetup(std::size_t index, const MeasPlaceSetup& setup) {
  // Masks and field of the point stay as they are, unlike with SetPoint, which replaces all three.
  if (index < points.size()) points[index].setup = setup;
}

void OrnatScript::SetItem(std::size_t index, const ProjectItem& item) {
  if (index < items.size()) items[index].item = item;
}

std::uint32_t OrnatScript::HeaderChunkSize() const {
  // 54 = length word 4 + three numbers 12 + options 4 + label 32 + two flags 2. Each ListSize
  // brings its own count word, so an empty list still takes 4 bytes.
  return 54 + ListSize(extensions) + ListSize(channels) + ListSize(scriptPoints) + ListSize(valueRanges) +
         ChunkSizeOfWString(name) + settings.ChunkSize();
}

// The leading 4 is the version word, which stands before the header chunk and outside its length.
std::uint32_t OrnatScript::FileSize() const { return 4 + HeaderChunkSize() + ChunksSize(points) + ChunksSize(items); }

bool OrnatScript::WriteHeader(m7100::Stream& stream) {
  ChunkWriter writer(stream);
  return writer.Begin(HeaderChunkSize()) && stream.WriteU32(pointCount) && stream.WriteU32(itemCount) &&
         stream.WriteU32(thirdWord) && writer.WriteBytes(options, kOptionBytes) &&
         writer.WriteBytes(label, kLabelBytes) && settings.Write(stream) &&
         WriteList(stream, extensions, [&](ExtensionEntry& e) { return e.WriteChunk(stream); }) &&
         WriteList(stream, channels, [&](OrnatChannelEntry& e) { return e.Write(stream); }) &&
         WriteList(stream, scriptPoints, [&](ScriptPoint& e) { return e.Write(stream); }) && stream.WriteU8(flag) &&
         writer.WriteWString(name) && stream.WriteU8(secondFlag) &&
         WriteList(stream, valueRanges, [&](ValueRange& e) { return e.Write(stream); }) && writer.End();
}

bool OrnatScript::ReadHeader(m7100::Stream& stream) {
  ChunkReader reader(stream);
  return reader.Begin() && reader.ReadU32(pointCount) && reader.ReadU32(itemCount) && reader.ReadU32(thirdWord) &&
         reader.ReadByteRun(options, kOptionBytes) && reader.ReadByteRun(label, kLabelBytes) &&
         ReadNestedIfInside(reader, stream, settings) &&
         reader.ReadList(extensions, [](m7100::Stream& s, ExtensionEntry& e) { return e.ReadChunk(s); }) &&
         reader.ReadList(channels, [](m7100::Stream& s, OrnatChannelEntry& e) { return e.Read(s); }) &&
         reader.ReadList(scriptPoints, [](m7100::Stream& s, ScriptPoint& e) { return e.Read(s); }) &&
         reader.ReadU8(flag) && reader.ReadWString(name) && reader.ReadU8(secondFlag) &&
         reader.ReadList(valueRanges, [](m7100::Stream& s, ValueRange& e) { return e.Read(s); }) && reader.End();
}

int OrnatScript::Read(m7100::Stream& stream) {
  std::uint32_t version = 0;
  if (!stream.ReadU32(version)) return CodeOf(stream, m7100::Read);
  if (version != kVersion) return m7100::BadVersion;
  OrnatScript read;
  if (!read.ReadHeader(stream)) return CodeOf(stream, m7100::Read);
  // Each point and item takes at least its length word: counts beyond the file are
  // damage, found before anything is made for them.
  const std::int64_t left = stream.Size() - stream.Tell();
  // Widening to 64 bits before adding keeps two large 32-bit counts from wrapping past the check.
  // With 10 points and 5 items at least 15 * 4 = 60 bytes must be left.
  if (left < 0 || (static_cast<std::int64_t>(read.pointCount) + read.itemCount) * 4 > left)
    return m7100::StructSizeError;
  for (std::uint32_t i = 0; i < read.pointCount; ++i) {
    read.points.emplace_back();
    if (!read.points.back().Read(stream)) return CodeOf(stream, m7100::Read);
  }
  for (std::uint32_t i = 0; i < read.itemCount; ++i) {
    read.items.emplace_back();
    if (!read.items.back().Read(stream)) return CodeOf(stream, m7100::Read);
  }
  *this = std::move(read);
  return m7100::NoError;
}

int OrnatScript::Write(m7100::Stream& stream) {
  pointCount = static_cast<std::uint32_t>(points.size());
  itemCount = static_cast<std::uint32_t>(items.size());
  if (!stream.WriteU32(kVersion) || !WriteHeader(stream)) return CodeOf(stream, m7100::Write);
  for (OrnatPoint& point : points)
    if (!point.Write(stream)) return CodeOf(stream, m7100::Write);
  for (OrnatItemEntry& entry : items)
    if (!entry.Write(stream)) return CodeOf(stream, m7100::Write);
  return m7100::NoError;
}

int OrnatScript::Load(const std::wstring& path) {
  *this = OrnatScript();
  m7100::StreamFile file;
  if (!file.OpenRead(path.c_str())) return CodeOf(file, m7100::FileDescriptor);
  const int result = Read(file);
  file.Close();
  if (result != m7100::NoError) *this = OrnatScript();
  return result;
}

int OrnatScript::LoadFromFolder(const std::wstring& folder) { return Load(JoinPath(folder, kOrnatScriptFileName)); }

int OrnatScript::SaveVerified(const std::wstring& path) {
  pointCount = static_cast<std::uint32_t>(points.size());
  itemCount = static_cast<std::uint32_t>(items.size());
  std::string bytes(FileSize(), '\0');
  m7100::StreamMem memory;
  memory.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  const int written = Write(memory);
  if (written != m7100::NoError) return written;
  // A position short of the end means that a size function promises more than its writer puts out;
  // the save stops here, before anything on the disc is touched.
  if (memory.Tell() != static_cast<std::int64_t>(bytes.size())) return m7100::StructSizeError;

  // The check is on bytes, not on values: a stored NaN equals nothing, so a script holding
  // one would never compare equal to itself although the file is exact. The disc must hold
  // the bytes written, and the reader's view of them, written again, must give them back.
  bool verified = false;
  SafeSaveOptions options;
  // Runs on the temporary file before it takes the final name. It returns nothing, so a failed
  // comparison does not hold up the replacement and reaches the caller through verified alone.
  options.beforeReplace = [&](const std::wstring& tmp) {
    std::string onDisc(bytes.size(), '\0');
    m7100::StreamFile file;
    verified = file.OpenRead(tmp.c_str()) && file.Size() == static_cast<std::int64_t>(bytes.size()) &&
               file.Read(onDisc.data(), static_cast<std::uint32_t>(onDisc.size())) && onDisc == bytes;
    file.Close();
    if (verified) verified = ReadsBackTo(onDisc, bytes);
  };
  if (SafeSaveFileWith(path, bytes.data(), bytes.size(), options) != SafeSaveResult::Saved)
    return RetFromLastError(m7100::Write);
  return verified ? m7100::NoError : m7100::ValidityError;
}

std::uint32_t OrnatScript::MergeFrom(const OrnatScript& other) {
  const std::size_t common = std::min(points.size(), other.points.size());
  // Masks of points present in both are united bit by bit, so 0x01 and 0x04 give 0x05; setup and
  // field stay those of this script.
  for (std::size_t i = 0; i < common; ++i)
    for (int m = 0; m < OrnatPoint::kMaskBytes; ++m) points[i].masks[m] |= other.points[i].masks[m];
  // With 3 points here and 5 in the other, its points 3 and 4 are copied whole.
  for (std::size_t i = points.size(); i < other.points.size(); ++i) points.push_back(other.points[i]);
  pointCount = static_cast<std::uint32_t>(points.size());
  scriptPoints.insert(scriptPoints.end(), other.scriptPoints.begin(), other.scriptPoints.end());
  valueRanges.insert(valueRanges.end(), other.valueRanges.begin(), other.valueRanges.end());
  // Points, script points and value ranges are merged by now, so a 0 does not mean that nothing
  // changed.
  if (other.items.empty()) return 0;
  items.insert(items.end(), other.items.begin(), other.items.end());
  itemCount = static_cast<std::uint32_t>(items.size());
  return itemCount;
}

bool OrnatScript::operator==(const OrnatScript& other) const {
  // The counts are compared as well as the lists, so a script whose lists were changed directly
  // can differ until Write or SaveVerified has set its counts.
  return pointCount == other.pointCount && itemCount == other.itemCount && thirdWord == other.thirdWord &&
         std::memcmp(options, other.options, kOptionBytes) == 0 && std::memcmp(label, other.label, kLabelBytes) == 0 &&
         settings == other.settings && extensions == other.extensions && channels == other.channels &&
         scriptPoints == other.scriptPoints && valueRanges == other.valueRanges && flag == other.flag &&
         name == other.name && secondFlag == other.secondFlag && points == other.points && items == other.items;
}
