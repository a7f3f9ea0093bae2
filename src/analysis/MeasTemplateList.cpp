/*
 * Builds, edits, stores and compares an ordered list of measurement templates. CreateDefaults
 * turns a table of rows into templates. Storage is layered: SaveFile and LoadFile deal with whole
 * files, Save and Load walk a stream, and WriteTemplate and ReadTemplate handle one chunk of it. A
 * chunk's size is needed before its content is written, so the size sums must match what is
 * written. LoadFile reads into temporary lists and moves one into place at the end.
 */
#include "analysis/MeasTemplateList.h"

#include <optional>

#include "core/fs/SafeSave.h"
#include "core/io/Chunk.h"
#include "core/io/StreamFileBuffered.h"
#include "core/io/StreamMem.h"
#include "core/log/Logger.h"
#include "datamodel/units/Unit.h"

namespace {

constexpr std::uint32_t kHeaderChunkSize = 4;

// One row of the built-in list; a negative number leaves the type's default.
struct BuiltIn {
  const char* name;
  MeasType type;
  int detection;
  float lowFrequency;
  float highFrequency;
  int samples;
  m7100::Unit unit;
  // Unsigned, so it has no "leave the default" value and is set for every row.
  std::uint32_t averages;
  int lines;
};

constexpr m7100::Unit kHz(13, m7100::kNoPrefix);
constexpr m7100::Unit kMmPerS(5, 5);  // m/s with the prefix m
constexpr m7100::Unit kG(8, m7100::kNoPrefix);

// Subtypes 1 to 15 in order.
const BuiltIn kBuiltIns[] = {
    {"SPEED", kMeasSpeed, -1, -1, -1, -1, kHz, 1, -1},
    {"ISO RMS", kMeasStat, 0, 10.0f, 1000.0f, 4096, kMmPerS, 1, -1},
    {"BEARING RMS", kMeasStat, 0, 5000.0f, 25600.0f, 65536, kG, 1, -1},
    {"LBEARING RMS", kMeasStat, 0, 500.0f, 25600.0f, 65536, kG, 1, -1},
    {"OVERALL RMS", kMeasStat, 0, 0.0f, 25600.0f, 65536, kG, 1, -1},
    {"ISO 0P", kMeasStat, 1, 10.0f, 1000.0f, 4096, kMmPerS, 1, -1},
    {"BEARING 0P", kMeasStat, 1, 5000.0f, 25600.0f, 65536, kG, 1, -1},
    {"LBEARING 0P", kMeasStat, 1, 500.0f, 25600.0f, 65536, kG, 1, -1},
    {"OVERALL 0P", kMeasStat, 1, 0.0f, 25600.0f, 65536, kG, 1, -1},
    {"SUBTYPE_ISO_TIME", kMeasTime, -1, 10.0f, 1000.0f, 4096, kMmPerS, 1, -1},
    {"BEARING TIME", kMeasTime, -1, 5000.0f, 25600.0f, 32768, kG, 1, -1},
    {"LBEARING TIME", kMeasTime, -1, 500.0f, 25600.0f, 32768, kG, 1, -1},
    {"OVERALL TIME", kMeasTime, -1, 0.0f, 25600.0f, 65536, kG, 1, -1},
    {"ISO SPEC", kMeasSpectrum, -1, 10.0f, 1600.0f, -1, kMmPerS, 4, 1600},
    {"OVERALL SPEC", kMeasSpectrum, -1, 0.0f, 25600.0f, -1, kG, 16, 1600},
};

MeasTemplate MakeBuiltIn(const BuiltIn& row, std::uint32_t subtype) {
  MeasTemplate t;
  t.name = row.name;
  t.def = MeasDef::Default();
  t.def.type = row.type;
  // The type's defaults come first, because the row's own settings below must overwrite them.
  t.def.LoadDefaultSettings(row.type);
  // The subtype lives inside def, so it can only be set after def has been replaced by Default().
  t.SetSubtype(subtype);
  if (row.detection >= 0) {
    const std::uint32_t detection = static_cast<std::uint32_t>(row.detection);
    t.def.SetDetectionType(&detection);
  }
  if (row.lowFrequency >= 0) t.def.SetLowFrequency(&row.lowFrequency);
  if (row.highFrequency >= 0) t.def.SetHighFrequency(&row.highFrequency);
  if (row.samples >= 0) {
    const std::int32_t samples = row.samples;
    t.def.SetSampleCount(&samples);
  }
  t.def.SetUnit(&row.unit);
  t.def.SetAverageCount(&row.averages);
  if (row.lines >= 0) {
    const std::int32_t lines = row.lines;
    t.def.SetLines(&lines);
  }
  // Writing fills the definition's legacy fields (the average byte) from the settings;
  // done once here, a built-in equals what the file gives back.
  std::string scratch(t.def.ChunkSize(), '\0');
  m7100::StreamMem stream;
  if (stream.Attach(scratch.data(), static_cast<std::uint32_t>(scratch.size()))) t.def.Write(stream);
  return t;
}

// One template chunk: the name, then (while the chunk has room) the definition.
bool ReadTemplate(m7100::Stream& stream, MeasTemplate& t) {
  ChunkReader chunk;
  if (!chunk.Begin(stream) || !chunk.ReadString(t.name)) return false;
  bool inside = false;
  // A chunk that ends after the name is accepted, and def then stays as the caller passed it.
  if (!chunk.IsInside(inside)) return false;
  if (inside && !t.def.Read(stream)) return false;
  return chunk.End();
}

bool WriteTemplate(m7100::Stream& stream, const MeasTemplate& t) {
  MeasDef def = t.def;  // writing fills the definition's legacy fields
  const std::uint32_t defSize = def.ChunkSize();
  // Refused before Begin, so no byte of a chunk without a definition reaches the stream.
  if (defSize == 0) {
    stream.SetError(m7100::UnknownDatacell);
    return false;
  }
  ChunkWriter chunk;
  // The leading 4 is the chunk's length word, which counts itself: a name taking 9 bytes and a
  // definition of 100 give 113.
  return chunk.Begin(stream, 4 + ChunkSizeOfString(t.name) + defSize) && chunk.WriteString(t.name) &&
         def.Write(stream) && chunk.End();
}

// Has to add the same terms as WriteTemplate, because SaveFile allocates exactly this many bytes.
// An empty list gives 4, the header alone.
std::uint32_t ListFileSize(const std::vector<MeasTemplate>& templates) {
  std::uint32_t size = kHeaderChunkSize;
  for (const MeasTemplate& t : templates) size += 4 + ChunkSizeOfString(t.name) + t.def.ChunkSize();
  return size;
}

}  // namespace

void MeasTemplateList::InsertAt(const MeasTemplate& measTemplate, int index) {
  // A negative index appends as well, and so does index 0 on an empty list.
  if (index < 0 || index >= GetCount())
    templates_.push_back(measTemplate);
  else
    templates_.insert(templates_.begin() + index, measTemplate);
}

bool MeasTemplateList::RemoveAt(int index) {
  if (index < 0 || index >= GetCount()) return false;
  templates_.erase(templates_.begin() + index);
  return true;
}

MeasTemplateList MeasTemplateList::CreateDefaults() {
  MeasTemplateList list;
  std::uint32_t subtype = 1;
  // A row's place in the table becomes its subtype, which is stored with the definition; moving or
  // inserting rows would therefore give saved subtypes another meaning.
  for (const BuiltIn& row : kBuiltIns) list.templates_.push_back(MakeBuiltIn(row, subtype++));
  return list;
}

bool MeasTemplateList::Load(m7100::Stream& stream) {
  ChunkReader header;
  if (!header.Begin(stream) || !header.End()) {
    MainLog.WriteLog(0, L"MeasTemplateList: no template header (error %d)", stream.GetError());
    return false;
  }
  // With no count in the file, reaching the stream's size is the only normal end; extra bytes are
  // read as one more template.
  while (stream.Tell() != stream.Size()) {
    MeasTemplate t;
    if (!ReadTemplate(stream, t)) {
      // The number is 1-based and counts what the list already holds: with 3 templates in it, the
      // log names template 4. The half-read one is dropped.
      MainLog.WriteLog(0, L"MeasTemplateList: loading stopped at template %d (error %d)", GetCount() + 1,
                       stream.GetError());
      return false;
    }
    templates_.push_back(std::move(t));
  }
  return true;
}

bool MeasTemplateList::Save(m7100::Stream& stream) const {
  ChunkWriter header;
  if (!header.Begin(stream, kHeaderChunkSize) || !header.End()) return false;
  for (const MeasTemplate& t : templates_)
    if (!WriteTemplate(stream, t)) return false;
  return true;
}

bool MeasTemplateList::SaveFile(const std::wstring& path) const {
  // The whole file is built in memory first, so a template that cannot be written fails here,
  // before SafeSaveFile is called.
  std::string bytes(ListFileSize(templates_), '\0');
  m7100::StreamMem stream;
  if (!stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())) || !Save(stream)) return false;
  return SafeSaveFile(path, bytes);
}

bool MeasTemplateList::LoadFile(const std::wstring& path, bool* fromBackup) {
  std::optional<MeasTemplateList> partial;  // what the file itself gave before its damage
  MeasTemplateList loaded;
  const SafeLoadResult result = SafeLoadFile(path, [&](const std::wstring& file) {
    // A fresh list for each attempt keeps templates of a failed file from mixing with those of the
    // next one.
    MeasTemplateList list;
    m7100::StreamFileBuffered stream;
    if (stream.OpenRead(file.c_str()) && list.Load(stream)) {
      loaded = std::move(list);
      return true;
    }
    // Only the result for path itself is kept, not that of another file. If path cannot be opened,
    // the list kept is empty.
    if (file == path && !partial) partial = std::move(list);
    return false;
  });
  // Set before the result is examined, so the caller gets a value on failure too.
  if (fromBackup != nullptr) *fromBackup = result == SafeLoadResult::LoadedFromBackup;
  if (SafeLoadSucceeded(result)) {
    *this = std::move(loaded);
    return true;
  }
  // The contents can change although the result is false. They stay as they were only if no
  // attempt on path failed.
  if (partial) *this = std::move(*partial);
  return false;
}

bool MeasTemplateList::operator==(const MeasTemplateList& other) const {
  if (templates_.size() != other.templates_.size()) return false;
  for (std::size_t i = 0; i < templates_.size(); ++i) {
    const MeasTemplate& a = templates_[i];
    const MeasTemplate& b = other.templates_[i];
    // The number counts here although it is not stored: a loaded list has only zeros there, so it
    // equals the saved one only if those numbers were 0 too.
    if (a.number != b.number || a.name != b.name || !(a.def == b.def)) return false;
  }
  return true;
}
