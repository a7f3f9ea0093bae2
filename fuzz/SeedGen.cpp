// Writes the starting corpus of every fuzz target with the program's own writers (or, for
// files only read, the shipped files or bytes built by hand): chunk records, definitions of
// every measurement type, data files of every buffer kind, old-layout records, project
// items, references, a cut-down language file, INI and settings files, a bearing database,
// sensors and speed sources, static values, pictures, colour schemes, a skin
// configuration, route projects old and new, recordings with their frames and speed
// changes, record files of the older instruments, the registry file, long-term backups,
// on-line scripts, balancer jobs, the settings file of a start, ZEP projects, calibration
// files, on-line frames, calculator inputs, icons, help pages, animation documents, mount
// tables, tolerance bands, demonstration profiles, the units file, linearisation files,
// report templates, user notices and notes.
// Usage: fuzz_seeds <corpus folder> <source folder>; each target's seeds go into
// <corpus folder>/<target>.

#include <json/json.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/ColourScheme.h"
#include "core/instrument/BearingDatabase.h"
#include "core/io/Chunk.h"
#include "core/io/Config.h"
#include "core/io/TextFile.h"
#include "core/fs/SafeSave.h"
#include "datamodel/sensors/SensorsList.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/DataBufferOld.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/sensors/SensorList.h"
#include "datamodel/sensors/Sensors.h"
#include "datamodel/sensors/SpeedSourceParam.h"
#include "datamodel/records/StaticValues.h"
#include "core/io/JsonLayer.h"
#include "files/ProjectItem.h"
#include "datamodel/sensors/RecordingSetup.h"
#include "files/Reference.h"
#include "files/ReferenceStore.h"
#include "core/io/StreamFile.h"
#include "fuzz/FuzzSupport.h"
#include "files/MeasPlaceSetup.h"
#include "zep/Binder.h"
#include "zep/Project.h"
#include "platform/base/IniFile.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinTime.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"
#include "settings/IniValues.h"
#include "settings/TextCatalogue.h"
#include "analysis/averaging/LongTermAveraging.h"
#include "analysis/averaging/LongTermAveragingLimits.h"
#include "app/SettingsSections.h"
#include "boards/Instrument.h"
#include "boards/RecordPreview.h"
#include "core/values/FrameChecksum.h"
#include "platform/base/Registry.h"
#include "projects/OldRouteItem.h"
#include "projects/OrnatScript.h"
#include "projects/ProjectAnalyser.h"
#include "projects/ProjectRecorder.h"
#include "balancing/AdvBalancerData.h"
#include "calculator/CalculatorEngine.h"
#include "calibration/CalibCfgFile.h"
#include "calibration/KpConfig.h"
#include "core/instrument/CalibChecker.h"
#include "modules/calculator/UnitsLayer.h"
#include "projects/NotesFile.h"
#include "online/OnlineFrame.h"
#include "online/OnlineQueue.h"
#include "online/OnlineQueueCfg.h"
#include "texts/MeasNames.h"
#include "settings/SettingsStore.h"
#include "tests/projects/OldRouteFixture.h"
#include "zep/MeshModel.h"
#include "zep/WavAnimation.h"

namespace {

namespace fs = std::filesystem;

// Set once in main, before the first seed function runs; Seed resolves each target's folder
// against it.
fs::path g_corpus;
// Counts the calls of Seed that had bytes to write. A name used twice within a target counts
// twice, although the later file replaces the earlier one.
int g_written = 0;

// Empty bytes are the sign that a writer gave nothing, and such a seed is left out, which lets
// callers pass the result of WrittenBytes straight on. A call that goes through WithSelector holds
// at least the selector, so it passes this test even when the writer failed: the seed is then the
// selector bytes alone.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  if (bytes.empty()) return;
  fs::create_directories(g_corpus / target);
  // Binary mode keeps line ends and zero bytes as the writer made them. Opening truncates, so a
  // second run over the same corpus folder replaces its own seeds and leaves files of other names
  // there.
  std::ofstream out(g_corpus / target / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ++g_written;
}

// Puts the bytes by which a target chooses its reader ahead of the data. They must match the
// target's own decoding: the project item target takes data[0] % 3, so {1} leads to the project
// information. Building the string from a range rather than from a C string keeps a selector byte
// of zero.
std::string WithSelector(std::initializer_list<std::uint8_t> selector, const std::string& bytes) {
  return std::string(selector.begin(), selector.end()) + bytes;
}

// Runs a writer on a scratch file and hands back the file's bytes.
template <class Writer>
std::string WrittenBytes(Writer write) {
  // One scratch file serves every call, so the bytes must be taken before the next call. The old
  // file is removed first, which keeps what an earlier writer left out of this result.
  const std::wstring path = fuzz::ScratchFolder() + L"/written.bin";
  std::error_code ignored;
  fs::remove(fs::path(path), ignored);
  m7100::StreamFile file;
  if (!file.Create(path.c_str())) return {};
  // The writer sees the stream as its base class, as the program's Write methods take it, and its
  // bool decides below whether the file counts. A writer that stops half way gives an empty
  // string, not the part it wrote.
  const bool ok = write(static_cast<m7100::Stream&>(file));
  // Closed before the file is read back by its path, so the read does not depend on what the open
  // stream may still hold.
  file.Close();
  return ok ? fuzz::ReadWholeFile(path) : std::string();
}

// Times for the records, one second apart: a FILETIME counts units of 100 ns, so 10 000 000 of
// them make a second and TimeOf(1) lies one second after TimeOf(0).
FILETIME TimeOf(int k) { return U64ToFileTime(0x01D9000000001000ULL + static_cast<std::uint64_t>(k) * 10000000ULL); }

// The two types that are also seeded with a second inner type. The loops over the types use inner
// 1 for all of them and inner 4 just for these.
bool IsWrapper(int type) { return type == kMeasDensity || type == kMeasMinMax; }

// Tries every type number from 0 to 46 and lets MakeMeasurementItem decide which ones exist, so a
// number it refuses gives no seed. The file holds the definition alone, without selector bytes,
// under a name such as "type7_1" (type, then inner type).
void MeasDefinitions() {
  for (int type = 0; type <= 46; ++type) {
    for (std::uint8_t inner : {1, 4}) {
      if (inner != 1 && !IsWrapper(type)) continue;
      const std::uint8_t selector[3] = {static_cast<std::uint8_t>(type), inner, 4};
      ProjectItem item;
      if (!fuzz::MakeMeasurementItem(selector, item)) continue;
      MeasDef& def = item.node.measurement.definition;
      Seed("meas_def", "type" + std::to_string(type) + "_" + std::to_string(inner),
           WrittenBytes([&](m7100::Stream& s) { return def.Write(s); }));
    }
  }
}

// Two records of every kind the factory makes, written by the buffer itself.
void DataFiles() {
  // Emptied again for each variant below, so the one data file read back cannot hold records of
  // the variant before it.
  const fs::path folder = fs::path(fuzz::ScratchFolder()) / "records";
  for (int type = 0; type <= 46; ++type) {
    for (std::uint8_t inner : {1, 4}) {
      for (std::uint8_t option : {std::uint8_t{4}, std::uint8_t{5}}) {
        // Leaves one variant for an ordinary type (inner 1, option 4), two for kMeasFrf (options 4
        // and 5) and two for a wrapper type (inner 1 and 4).
        if ((option == 5 && type != kMeasFrf) || (inner != 1 && !IsWrapper(type))) continue;
        const std::uint8_t selector[3] = {static_cast<std::uint8_t>(type), inner, option};
        ProjectItem item;
        if (!fuzz::MakeMeasurementItem(selector, item)) continue;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder);
        auto buffer = m7100::CreateDataBufferForItem(&item, nullptr);
        if (!buffer) continue;
        // The arrays are sized from the buffer's own live header before the first record, and the
        // same count goes into each record header below, so header and arrays agree on the number
        // of values.
        buffer->Allocate(static_cast<int>(buffer->GetLiveHeader().valueCount));
        if (!buffer->OpenOutputFile(folder.wstring())) continue;
        for (int k = 0; k < 2; ++k) {
          MeasHeader header;
          header.itemId = fuzz::kItemId;
          // Runs backwards: k = 0 gives TimeOf(1) and k = 1 gives TimeOf(0), so the later record
          // stands first in the file.
          header.time = header.measTime = TimeOf(1 - k);  // out of time order
          header.valueCount = buffer->GetLiveHeader().valueCount;
          header.speed = 12.5;
          buffer->NewData(header, true, false);
        }
        buffer->CloseOutputFile();
        wchar_t name[32];
        // Must give the name under which the buffer stored its file: the item id padded to five
        // digits, so that an id of 2 would give "Data_00002.bin".
        std::swprintf(name, 32, L"Data_%05u.bin", fuzz::kItemId);
        const std::string bytes = fuzz::ReadWholeFile((folder / name).wstring());
        // The three bytes that built the item go ahead of the records made from it, so the
        // definition and the data belong together. Two targets take the same input and differ in
        // what they do with it.
        const std::string seed = WithSelector({selector[0], selector[1], selector[2]}, bytes);
        const std::string id = std::to_string(type) + "_" + std::to_string(inner) + "_" + std::to_string(option);
        Seed("data_file", "kind" + id, seed);
        Seed("data_buffer", "kind" + id, seed);
      }
    }
  }
}

// Builds records in the old layout through DataBufferOld, which has a holder for some of the types
// only; the others are passed over. The holder is chosen by type and inner type, and the inner
// type is 1 throughout.
void OldFormats(const fs::path& source) {
  for (int type = 1; type <= 46; ++type) {
    const std::uint8_t selector[3] = {static_cast<std::uint8_t>(type), 1, 4};
    ProjectItem item;
    if (!fuzz::MakeMeasurementItem(selector, item)) continue;
    const MeasDef& def = item.node.measurement.definition;
    auto holder = m7100::DataBufferOld::Create(def.type, def.innerType);
    if (!holder) continue;
    const int count = def.GetValueCount();
    // A definition may report a negative count, which would turn into a huge number as an unsigned
    // size. It is taken as 0 here and in the record header below, so the two stay equal.
    holder->Allocate(static_cast<std::uint32_t>(count < 0 ? 0 : count));
    const std::string bytes = WrittenBytes([&](m7100::Stream& s) {
      for (int k = 0; k < 2; ++k) {
        MeasHeader header;
        header.itemId = fuzz::kItemId;
        header.time = TimeOf(k);
        header.valueCount = static_cast<std::uint32_t>(count < 0 ? 0 : count);
        // Read from the holder after Allocate, so that the size in the header speaks of the
        // payload as it is now sized.
        header.payloadSize = holder->GetDataSize();
        if (!header.Write(s) || !holder->WriteData(s)) return false;
      }
      return true;
    });
    Seed("old_format", "type" + std::to_string(type), WithSelector({selector[0], 1, 4}, bytes));
  }
  const fs::path fixture = source / "tests/data/datamodel/old_orbit_3.bin";
  // A fixture file instead of freshly written bytes; the orbit type in the selector has to fit the
  // records it holds.
  Seed("old_format", "old_orbit_3", WithSelector({kMeasOrbit, 1, 4}, fuzz::ReadWholeFile(fixture.wstring())));
}

// Three seeds, one for each reader of the project item target: selector 0 for a run of items, 1
// for the project information, 2 for the recording setup. The last two are written from
// default-made objects.
void ProjectItems() {
  // A chain of one item of each level: item 1 is the root, machine 2 lies under it, measuring
  // place 3 under the machine and measurement 4 under the place. Each parentId names an item that
  // stands earlier in the list.
  std::vector<ProjectItem> items(4);
  items[0].id = 1;
  items[1].id = 2;
  items[1].node.nodeType = kNodeMachine;
  items[1].parentId = 1;
  items[2].id = 3;
  items[2].MakeMeasPlace();
  items[2].parentId = 2;
  items[3].id = 4;
  items[3].MakeMeasurement();
  items[3].parentId = 3;
  items[3].node.measurement.definition.SetType(kMeasSpectrum);
  items[3].extensionFlag = 1;
  // The names come last, when every item has its node type and the measurement has its definition.
  for (ProjectItem& item : items) item.SetDefaultName(1252);
  // The items follow one another without a count in front: the target reads them until a read
  // fails. The first failed write ends the lambda with false, and then none of the items gets into
  // the seed.
  Seed("project_item", "tree", WithSelector({0}, WrittenBytes([&](m7100::Stream& s) {
         for (ProjectItem& item : items)
           if (!item.Write(s)) return false;
         return true;
       })));
  ProjectInfo info;
  Seed("project_item", "info", WithSelector({1}, WrittenBytes([&](m7100::Stream& s) { return info.Write(s); })));
  RecordingSetup setup;
  Seed("project_item", "recording", WithSelector({2}, WrittenBytes([&](m7100::Stream& s) { return setup.Write(s); })));
}

// The target splits its first byte: bit 0 set makes the fallback definition a spectrum and clear a
// single value, bit 1 hands that fallback to the reader, and the bits from 2 up choose the reader.
// The selectors below are put together from these parts.
void References() {
  MeasDef spectrum;
  spectrum.SetType(kMeasSpectrum);
  const std::int32_t lines = 100;
  spectrum.SetLines(&lines);
  const int n = spectrum.GetValueCount();
  // A negative value count is taken as 0. The doubles and the floats hold the same values, because
  // the numbered reference file stores float64 and the blocks of the "references" file store
  // float32.
  std::vector<double> doubles(static_cast<std::size_t>(n < 0 ? 0 : n), 0.25);
  std::vector<float> floats(doubles.begin(), doubles.end());
  // Selector 3 has bits 0 and 1 set: a spectrum as fallback, and 3 >> 2 = 0 for the spectrum
  // reader.
  Seed("reference", "spectrum", WithSelector({3}, WrittenBytes([&](m7100::Stream& s) {
         return WriteReferenceDoubles(s, doubles, TimeOf(0), 1.0, &spectrum);
       })));
  MeasDef value;
  value.SetType(kMeasStat);
  // Selector 6 has bit 0 clear and bit 1 set: a single value as fallback, and 6 >> 2 = 1 for the
  // value reader.
  Seed("reference", "value", WithSelector({4 | 2}, WrittenBytes([&](m7100::Stream& s) {
         return WriteReferenceValue(s, 3.5, TimeOf(0), 2.0, &value);
       })));
  const std::wstring path = fuzz::ScratchFolder() + L"/references";
  ReferenceStore store;
  if (store.Create(path.c_str())) {
    // Two blocks under ids that do not follow each other, so the index has more than one entry and
    // an id cannot pass for a position.
    for (std::uint32_t id : {7u, 9u}) {
      if (m7100::Stream* s = store.BeginBlock(id)) WriteReferenceFloats(*s, floats, TimeOf(1), 1.0, &spectrum);
    }
    // The index maps ids to the offsets of their blocks, so it is written after the last block,
    // and the file is read only when that succeeded. Selector 11 gives 11 >> 2 = 2, the store
    // reader, with a spectrum as fallback.
    if (store.WriteIndex()) Seed("reference", "store", WithSelector({8 | 3}, fuzz::ReadWholeFile(path)));
  }
}

// The saved language file cut after its first sections (the whole file is about 100 kB).
void LanguageFile() {
  // Fills the catalogue with the program's texts; the file saved below is made from it.
  g_TextCatalogue.RegisterAll();
  const std::wstring path = fuzz::ScratchFolder() + L"/ENG.txt";
  if (!g_TextCatalogue.SaveFile(CString(path.c_str()))) return;
  const std::string whole = fuzz::ReadWholeFile(path);
  // Two line ends in a row as UTF-16 little-endian, which end a section. The length of 8 is given
  // because the literal holds zero bytes, at the first of which a plain C string would stop.
  const std::string emptyLine("\r\0\n\0\r\0\n\0", 8);
  std::size_t cut = 0;
  // Moves the cut past one section after another, at most four. A section whose end lies beyond
  // byte 6000 is not taken, and the cut stays behind the section before it, so the text ends on a
  // section border.
  for (int sections = 0; sections < 4; ++sections) {
    const std::size_t next = whole.find(emptyLine, cut);
    if (next == std::string::npos || next > 6000) break;
    cut = next + emptyLine.size();
  }
  // The cut is still 0 when no section ends within the limit; then there is no seed of this kind.
  if (cut > 0) Seed("language_file", "first_sections", whole.substr(0, cut));
  // The header line "[Localization]" with its line end has 16 characters, which makes 32 bytes in
  // UTF-16.
  const std::string localization("[\0L\0o\0c\0a\0l\0i\0z\0a\0t\0i\0o\0n\0]\0\r\0\n\0", 32);
  // The first two bytes of the saved file, where a UTF-16 text has its byte-order mark, go in
  // front, so the hand-made line starts as a saved file does.
  Seed("language_file", "localization", whole.substr(0, 2) + localization);
}

// The first selector byte names the reader: 0 for the INI file class, 1 for the functions that
// read single values, 2 for the configuration class. Each form is made by the writer that belongs
// to it.
void IniFiles() {
  pm::IniFile narrow;
  narrow.Write(L"Graph", L"Colour6", L"0;0;0");
  narrow.Write(L"Graph", L"Colour7", L"255;255;255");
  narrow.Write(L"General", L"Name", L"\"quoted value\"");
  Seed("ini_settings", "narrow", WithSelector({0}, narrow.ToBytes()));
  // A copy of the first file with one line added. Its Greek letter has no place in a narrow
  // Western text, so the two seeds set the forms that ToBytes can give side by side.
  pm::IniFile wide = narrow;
  wide.Write(L"General", L"Greek", L"\u03a9mega");
  Seed("ini_settings", "utf16", WithSelector({0}, wide.ToBytes()));
  const std::wstring values = fuzz::ScratchFolder() + L"/values.ini";
  WriteIniRgb(L"MAIN", L"transparent color", RGB(150, 123, 21), values.c_str());
  IniWrite(L"ICON", L"top", L"12", values.c_str());
  // A switch written as the word "true", beside a number and a colour, so the seed has text for
  // more than one kind of value; the skin seed writes its switch as "on".
  IniWrite(L"MAIN", L"on", L"true", values.c_str());
  Seed("ini_settings", "values", WithSelector({1}, fuzz::ReadWholeFile(values)));
  const std::wstring settings = fuzz::ScratchFolder() + L"/settings.ini";
  Tools::Config config{CString(settings.c_str())};
  config.SetValue(L"General", L"Language", L"ENG");
  config.SetValue(L"Units", L"System", L"0");
  if (config.Save()) Seed("ini_settings", "config", WithSelector({2}, fuzz::ReadWholeFile(settings)));
}

// Two forms of bearing data: a database written here (selector 0) and a table in CSV form from the
// test data (selector 1). The three entries are named "6205-2RS", "6215-2RS" and "6225-2RS" and
// have 9, 10 and 11 balls.
void Bearings(const fs::path& source) {
  BearingDatabase database;
  for (int i = 0; i < 3; ++i) {
    BearingEntry entry;
    entry.identifier = i + 1;
    entry.name = CString((L"62" + std::to_wstring(i) + L"5-2RS").c_str());
    entry.ballCount = 9 + i;
    entry.ballDiameter = 7.9;
    entry.pitchDiameter = 38.5;
    database.Entries().push_back(entry);
  }
  const std::wstring path = fuzz::ScratchFolder() + L"/bearings.dtb";
  if (database.Write(path)) Seed("bearing", "database", WithSelector({0}, fuzz::ReadWholeFile(path)));
  const fs::path table = source / "tests/data/core/BearTable.csv";
  Seed("bearing", "table", WithSelector({1}, fuzz::ReadWholeFile(table.wstring())));
}

void Sensors() {
  SensorList list;
  Sensor probe;
  // The name is a fixed array, so snprintf cuts to its size and ends it with a zero. The two bytes
  // C2 B5 are the micro sign in UTF-8, which puts a character of more than one byte into the list.
  std::snprintf(probe.name, sizeof probe.name, "Probe \xC2\xB5m");
  probe.sensitivity = 100.0f;
  // The list is keyed by the sensor's name, so the key is taken from the name field and the two
  // cannot differ.
  list[probe.name] = probe;
  Sensor accel;
  std::snprintf(accel.name, sizeof accel.name, "Accelerometer");
  accel.icp = 1;
  list[accel.name] = accel;
  const std::wstring folder = fuzz::ScratchFolder() + L"/sensors";
  // Writing the list reports failure by an exception. Catching it here gives up this one seed and
  // lets the chunk seeds below and the later functions go on.
  try {
    WriteSensorsList(list, CString(folder.c_str()));
    Seed("sensors", "list", WithSelector({0}, fuzz::ReadWholeFile(folder + L"/" + kSensorsListFileName)));
  } catch (...) {
  }
  AcSensor ac;
  DcSensor dc;
  TachoSensor tacho;
  // Two chunks one behind the other, so the input also has a place where one chunk ends and the
  // next one starts.
  Seed("sensors", "ac",
       WithSelector({1}, WrittenBytes([&](m7100::Stream& s) { return ac.WriteChunk(s) && ac.WriteChunk(s); })));
  Seed("sensors", "dc", WithSelector({2}, WrittenBytes([&](m7100::Stream& s) { return dc.WriteChunk(s); })));
  Seed("sensors", "tacho", WithSelector({3}, WrittenBytes([&](m7100::Stream& s) { return tacho.WriteChunk(s); })));
  // Goes through the kinds by number and passes over those for which Create gives nothing. Each
  // remaining kind is seeded twice, as a chunk (selector 4) and as JSON text (selector 5).
  for (std::uint32_t kind = 0; kind < m7100::kSpeedSourceKindCount; ++kind) {
    auto param = m7100::SpeedSourceParam::Create(kind);
    if (!param) continue;
    Seed("sensors", "speed_chunk" + std::to_string(kind),
         WithSelector({4}, WrittenBytes([&](m7100::Stream& s) { return WriteSpeedSource(s, param.get()); })));
    Seed("sensors", "speed_json" + std::to_string(kind), WithSelector({5}, SerializeSpeedSourceParam(param.get())));
  }
}

// One default-made object in its three stored forms: a chunk (selector 0), compact JSON text (1)
// and the packed block of fixed size (2).
void StaticValuesRecords() {
  StaticValues values;
  Seed("static_values", "chunk",
       WithSelector({0}, WrittenBytes([&](m7100::Stream& s) { return values.WriteChunk(s); })));
  Json::Value object;
  values.WriteJson(object);
  std::string text;
  JsonToCompactString(object, text);
  Seed("static_values", "json", WithSelector({1}, text));
  // Pack writes through a bare pointer, so the string must have its full size of kPackedSize bytes
  // beforehand.
  std::string packed(StaticValues::kPackedSize, '\0');
  values.Pack(reinterpret_cast<std::uint8_t*>(packed.data()));
  Seed("static_values", "packed", WithSelector({2}, packed));
}

// A small picture whose colour changes with the position, so swapped rows, columns or channels
// would show. With alpha, the diagonal is half transparent (128 of 255) and the rest opaque. The
// mask keeps blue within a byte: x = 23, y = 15 gives 345, which becomes 89.
pm::Surface Sample(int w, int h, bool alpha) {
  pm::Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      s.SetPixelAt(x, y, alpha && x == y ? pm::PremultipliedArgb(RGB(x * 20, y * 30, 90), 128)
                                         : pm::OpaqueArgb(RGB(x * 20, y * 30, (x * y) & 0xFF)));
  return s;
}

void Pictures(const fs::path& source) {
  std::string bytes;
  if (pm::EncodePng(Sample(12, 7, true), bytes)) Seed("picture", "alpha.png", bytes);
  if (pm::EncodePng(Sample(9, 9, false), bytes)) Seed("picture", "opaque.png", bytes);
  if (pm::EncodeJpeg(Sample(24, 16, false), 80, bytes)) Seed("picture", "colour.jpg", bytes);
  // Five pixels of three bytes make rows of 15 bytes, which a BMP file pads to 16, so the reader
  // has to step over padding.
  if (pm::EncodeBmp24(Sample(5, 3, false), bytes)) {
    Seed("picture", "bottom_up.bmp", bytes);
    Seed("bitmap_buffer", "bottom_up.bmp", bytes);
    // The height is a 32-bit little-endian number at offset 22. Changing 3 into 0xFFFFFFFD makes
    // it -3; the pixel bytes stay as they are, so the same data now reads with its first row on
    // top.
    bytes[22] = static_cast<char>(0xFD);  // height -3: rows top-down
    bytes[23] = bytes[24] = bytes[25] = static_cast<char>(0xFF);
    Seed("bitmap_buffer", "top_down.bmp", bytes);
  }
  // GIF pictures have no writer of ours: the test fixtures written by giflib (a global and a
  // local colour table, transparency, interlace, a second frame).
  for (const char* name : {"palette.gif", "interlaced.gif"}) {
    Seed("picture", name, fuzz::ReadWholeFile((source / "tests/data/platform/ui" / name).wstring()));
  }
  // The shipped skin pictures that are small enough to mutate quickly.
  std::error_code ignored;
  // With an error code, a folder that cannot be opened gives the end iterator and the loop does
  // not run. Seeds are named by the file name alone, so of two skins with a picture of the same
  // name the later one stays.
  for (const auto& entry : fs::recursive_directory_iterator(source / "data/skins", ignored)) {
    if (entry.is_regular_file() && entry.file_size() < 8192)
      Seed("picture", entry.path().filename().string(), fuzz::ReadWholeFile(entry.path().wstring()));
  }
}

// The colour schemes are written by their own writer, one file per built-in number. The skin
// configuration is put together key by key with the INI functions and covers colours, numbers, a
// text and a switch.
void SchemesAndSkin() {
  for (int number : {0, 1}) {
    const std::wstring path = fuzz::ScratchFolder() + L"/scheme" + std::to_wstring(number) + L".ini";
    if (WriteColourSchemeFile(path, BuiltInColourScheme(number)))
      Seed("colour_scheme", "builtin" + std::to_string(number), fuzz::ReadWholeFile(path));
  }
  const std::wstring skin = fuzz::ScratchFolder() + L"/skin.cfg";
  WriteIniRgb(L"MAIN", L"transparent color", RGB(150, 123, 21), skin.c_str());
  WriteIniRgb(L"MAIN SCREEN", L"color", RGB(0, 0, 64), skin.c_str());
  IniWrite(L"ICON", L"top", L"40", skin.c_str());
  IniWrite(L"ICON", L"px", L"96", skin.c_str());
  IniWrite(L"ICON_TEXT", L"vertical alignment", L"2", skin.c_str());
  IniWrite(L"OTHER", L"sn prefix", L"KT9-", skin.c_str());
  IniWrite(L"OTHER", L"route modification enabled", L"on", skin.c_str());
  Seed("skin", "skin.cfg", fuzz::ReadWholeFile(skin));
}

// The files of a folder that exist, in the order of the names, as one input.
std::string FolderInput(const fs::path& folder, const std::vector<std::wstring>& names) {
  // An empty file keeps its part in the middle, because the target knows the files by their
  // position; only empty parts at the end are dropped. With the names script, info, scriptex and
  // references, a folder holding just script and scriptex gives three parts, the second one empty.
  std::vector<std::string> files;
  for (const std::wstring& name : names) files.push_back(fuzz::ReadWholeFile((folder / name).wstring()));
  while (!files.empty() && files.back().empty()) files.pop_back();
  return fuzz::JoinFiles(files);
}

// Makes one item of a route tree. The Make calls come first and set up places and measurements;
// the node type is then stored for every item, since a root or a machine has no such call here.
ProjectItem RouteItem(std::uint32_t id, std::uint32_t parentId, std::uint32_t nodeType, const char* name) {
  ProjectItem item;
  if (nodeType == kNodeMeasPlace) item.MakeMeasPlace();
  if (nodeType == kNodeMeasurement) item.MakeMeasurement();
  item.node.nodeType = nodeType;
  item.id = id;
  item.parentId = parentId;
  item.SetName(name, 0);
  return item;
}

void RouteFolders() {
  const fs::path parent = fs::path(fuzz::ScratchFolder()) / "route_seed";
  std::error_code ignored;
  fs::remove_all(parent, ignored);
  fs::create_directories(parent / "Route");
  m7100::ProjectAnalyser project;
  // Items are appended in tree order, each one after its parent and a whole subtree before the
  // next sibling: the machine "Fan" (6) follows everything below "Pump" (2). The root names itself
  // as its parent.
  project.InitEmpty();
  project.AppendItem(RouteItem(1, 1, kNodeRoot, "Plant"));
  project.AppendItem(RouteItem(2, 1, kNodeMachine, "Pump"));
  project.AppendItem(RouteItem(3, 2, kNodeMeasPlace, "Bearing"));
  // This measurement is changed before it is appended; the one called "Velocity" keeps the
  // definition that MakeMeasurement gave it.
  ProjectItem spectrum = RouteItem(4, 3, kNodeMeasurement, "Spectrum");
  spectrum.node.measurement.definition.SetType(kMeasSpectrum);
  spectrum.node.measurement.stateFlags = 1;
  project.AppendItem(spectrum);
  project.AppendItem(RouteItem(5, 3, kNodeMeasurement, "Velocity"));
  project.AppendItem(RouteItem(6, 1, kNodeMachine, "Fan"));
  if (project.SaveAs(parent.wstring(), L"Route") != m7100::NoError) return;
  Json::Value levels(Json::arrayValue);
  levels.append(2.5);
  // The alarm levels are set after SaveAs and stored by SaveScriptex. The folder is read after
  // that call, so the levels are in the first seed.
  project.SetAlarmLevels(levels);
  project.SaveScriptex();
  Seed("route_folder", "route", FolderInput(parent / "Route", fuzz::RouteFolderFiles()));
  // The script is the first of the route folder's names, so an input with this one part lands in
  // the right file and leaves the others empty.
  Seed("route_folder", "script_only", FolderInput(parent / "Route", {L"script"}));
}

// The speed change of a recording to 50 Hz and to 12.5 Hz, and of the same recording cut one
// byte past its last whole block (the frequency in the first two bytes, tenths of a hertz).
// The third byte's bit 0 replays it as a long record, for which a preview frame of each
// block is added (the recording's own frames repeated).
void SpeedChangeSeeds(const fs::path& folder, const std::string& suffix) {
  // Unlike FolderInput this keeps empty files at the end, because the code below reaches the data
  // and the preview by their fixed places, 1 and 2.
  std::vector<std::string> files;
  for (const std::wstring& name : fuzz::RecordingFiles()) files.push_back(fuzz::ReadWholeFile((folder / name).wstring()));
  const std::string whole = fuzz::JoinFiles(files);
  // The frequency stands low byte first: F4 01 is 500 tenths, so 50 Hz, and 7D 00 in the next seed
  // is 125 tenths, so 12.5 Hz.
  Seed("speed_change", "recording" + suffix + "_50Hz", WithSelector({0xF4, 0x01, 0}, whole));
  Seed("speed_change", "recording" + suffix + "_12.5Hz", WithSelector({0x7D, 0x00, 0}, whole));
  std::vector<std::string> longer = files;
  // The recording has two blocks with one preview frame each, so half of the preview file is one
  // frame.
  const std::size_t frame = files[2].size() / 2;
  longer[2].clear();
  // Runs kMaxPoints + 1 times, one frame more than that limit, taking the first and the second
  // frame in turn: k % 2 * frame is 0 for an even k and the length of one frame for an odd one.
  for (int k = 0; k <= RecordPreview::kMaxPoints; ++k) longer[2] += files[2].substr(k % 2 * frame, frame);
  Seed("speed_change", "long" + suffix, WithSelector({0xF4, 0x01, 1}, fuzz::JoinFiles(longer)));
  // Changes the files themselves, so it stands last: the seeds above and the copy in "longer" were
  // taken from the uncut recording.
  files[1] += '\0';
  Seed("speed_change", "cut" + suffix, WithSelector({0xF4, 0x01, 0}, fuzz::JoinFiles(files)));
}

// A recording of two blocks, heads first, one AC channel, the tacho and DC 2, with one
// preview frame per block; and its header and blocks as the frames of a replay.
void Recordings() {
  const fs::path parent = fs::path(fuzz::ScratchFolder()) / "recording_seed";
  std::error_code ignored;
  fs::remove_all(parent, ignored);
  fs::create_directories(parent);
  if (CreateRecorderProject(parent.wstring(), L"Rec") != m7100::NoError) return;
  m7100::ProjectRecorder recorder;
  if (recorder.Open(parent.wstring(), L"Rec") != m7100::NoError) return;
  // Two rounds over the same project folder, first with one AC channel and then with three. The
  // files must be read before the next round, which records into the same place; the suffix keeps
  // the seeds apart.
  for (std::int32_t channels : {1, 3}) {
    RecordingSetup setup;
    for (int i = 0; i < kAcChannelSlots; ++i) setup.channels.acOn[i] = i < channels ? 1 : 0;
    setup.channels.tachoOn = 1;
    setup.channels.dcOn[1] = 1;
    if (recorder.StartRecording(setup, TimeOf(0), 60) != m7100::NoError) return;
    // The sizes below come from the setup in the recorder's own header after StartRecording, not
    // from the local one, so the blocks fit what the recorder noted down.
    const RecordingSetup& stored = recorder.GetHeader().recordingSetup;
    std::string blocks;
    for (int b = 0; b < 2; ++b) {
      std::array<BYTE, kKt9HeaderSize> head{};
      InitKt9Header(head);
      head[3] = static_cast<BYTE>(b);
      // Byte 15 is the XOR of the 15 bytes before it, so it is computed after the block number has
      // gone into byte 3.
      head[15] = XorChecksum(head.data(), 15);
      std::string block(head.begin(), head.end());
      const std::int32_t groupBytes = stored.GroupBytes();
      // The last byte of a group is 1 in every third group (0, 3, 6 and so on) and 0 in the
      // others. The other bytes follow a pattern between 0 and 127 that is shifted by the block
      // number, so the two blocks differ.
      for (std::int64_t i = 0; i < stored.GroupsBytes(); ++i)
        block += static_cast<char>(i % groupBytes == groupBytes - 1 ? ((i / groupBytes) % 3 == 0 ? 1 : 0)
                                                                     : (i * 7 + b) & 0x7F);
      blocks += block;
      // Pairs of a lower and an upper value. The write takes two floats and two more for each AC
      // channel: 16 bytes, the first four floats, with one channel, and 32 bytes, the whole array,
      // with three.
      const float frame[] = {-1.0f, 2.5f + b, -3.0f, 3.0f, -2.0f, 2.0f, -1.0f, 1.0f};
      recorder.WriteData(block.data(), static_cast<std::uint32_t>(block.size()));
      recorder.WritePreview(frame, static_cast<std::uint32_t>(4 * (2 + 2 * channels)));
    }
    // Ends the recording and hands over its tail; the files are read after this, so the seeds hold
    // a finished recording.
    recorder.Finish(RecorderTail());
    const std::string suffix = std::to_string(channels);
    Seed("recorder", "recording" + suffix, FolderInput(parent / "Rec", fuzz::RecordingFiles()));
    Seed("record_converter", "recording" + suffix, FolderInput(parent / "Rec", fuzz::RecordingFiles()));
    SpeedChangeSeeds(parent / "Rec", suffix);
    // The replay input is the header file without its first four bytes, a separator, and the very
    // blocks that were written. The size test makes sure that something is left of the header.
    const std::string header = fuzz::ReadWholeFile((parent / "Rec" / "header").wstring());
    if (header.size() > 4)
      for (std::uint8_t options : {0, 1, 3})
        Seed("frames", "blocks" + suffix + "_" + std::to_string(options),
             WithSelector({options}, header.substr(4) + std::string(fuzz::kFileSeparator) + blocks));
    // Closed and opened anew, so the next round starts recording from a freshly opened project.
    recorder.Close();
    if (recorder.Open(parent.wstring(), L"Rec") != m7100::NoError) break;
  }
}

// Record files of the older instruments (versions 2 to 4), which no writer of the program
// makes: a header with AC 1 and 3 and the tacho on, two frames of 1 024 groups, some bytes
// of no whole frame. The record converters' input holds it as its first part.
void OldRecords() {
  // Where a version keeps its fields: the length of the whole header, then the offsets of the
  // first AC switch, the tacho switch, the first channel block and the first gain.
  struct Layout {
    std::uint32_t version;
    std::size_t bytes, acOn, tachoOn, acBlocks, gains;
  };
  // The versions differ in offsets, not in what is filled in, so one loop writes them all. In
  // version 2 the four channel blocks run from 62 to 62 + 4 * 21 = 146, which lies within its 183
  // bytes.
  for (const Layout& l : {Layout{2, 183, 40, 44, 62, 8}, Layout{3, 1024, 8, 12, 272, 480},
                          Layout{4, 2048, 8, 12, 272, 1080}}) {
    std::string file(l.bytes, '\0');
    // Copies byte by byte because the fields need not be aligned: in version 2 the first number of
    // channel 0 goes to 62 + 5 = 67.
    const auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(file.data() + at, &v, 4); };
    put32(0, l.version);
    file[l.acOn] = file[l.acOn + 2] = file[l.tachoOn] = 1;
    // All four channels get their block and gain, also the two that are off. A block is 21 bytes
    // long and a gain 4, so channel 2 of version 2 has its block at 104 and its gain at 16. Floats
    // are stored by their bit pattern.
    for (std::size_t c = 0; c < 4; ++c) {
      const std::size_t block = l.acBlocks + 21 * c;
      file[block + 4] = 1;
      put32(block + 5, std::bit_cast<std::uint32_t>(100.0f));
      put32(block + 9, 5);
      put32(block + 13, 5);
      put32(l.gains + 4 * c, std::bit_cast<std::uint32_t>(1.0f));
    }
    // Two channels of 24 bytes each and one closing byte make 49 bytes, so the 1 024 groups of a
    // frame take 50 176 bytes after its header.
    constexpr int kGroupBytes = 2 * 24 + 1;
    for (int b = 0; b < 2; ++b) {
      std::array<BYTE, kKt9HeaderSize> head{};
      InitKt9Header(head);
      head[3] = static_cast<BYTE>(b);
      head[8] = static_cast<BYTE>(100 + b);
      // Comes after bytes 3 and 8 have been set, since the check byte covers both.
      head[15] = XorChecksum(head.data(), 15);
      file.append(head.begin(), head.end());
      // The closing byte is 1 in every 64th group, 16 times in a frame, and 0 otherwise; the other
      // bytes stay between 0 and 127.
      for (int i = 0; i < 1024 * kGroupBytes; ++i)
        file += static_cast<char>(i % kGroupBytes == kGroupBytes - 1 ? (i / kGroupBytes) % 64 == 0 : (i * 13 + b) & 0x7F);
    }
    file += std::string(100, '\x07');
    Seed("record_converter", "old_version" + std::to_string(l.version), file);
  }
}

void RegistryFiles() {
  const fs::path folder = fs::path(fuzz::ScratchFolder()) / "registry_seed";
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  const std::wstring file = (folder / "registry.ini").wstring();
  const wchar_t* key = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";
  {
    // The key must stand in the file beforehand, because RegOpenKeyExW opens an existing key and
    // does not create one. The braces close the stream, so the line is on disk before the registry
    // is pointed at the file.
    std::ofstream out(fs::path(file), std::ios::binary);
    out << "[HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM]\r\n";
  }
  pm::SetRegistryFile(file);
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &handle) == ERROR_SUCCESS) {
    const pm::RegValue text = pm::MakeRegText(L"COM3");
    RegSetValueExW(handle, L"\\Device\\Serial0", 0, REG_SZ, text.data.data(), static_cast<DWORD>(text.data.size()));
    const DWORD number = 10;
    RegSetValueExW(handle, L"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    const BYTE bytes[] = {1, 0xFF, 0x80};
    RegSetValueExW(handle, L"Raw", 0, REG_BINARY, bytes, 3);
    // Holds "A", "BC" and the empty string that ends such a list: the literal's own terminator is
    // the last zero, and sizeof counts it, so 12 bytes are written. The null name stands for the
    // key's default value.
    const char16_t multi[] = u"A\0BC\0";
    RegSetValueExW(handle, nullptr, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi);
    RegCloseKey(handle);
  }
  pm::SetRegistryFile(L"");
  const std::string ini = fuzz::ReadWholeFile(file);
  const std::string path = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
  // The parts are in the target's order: key path, value name, value bytes, file. Five bytes are
  // an odd number, which the target writes as a REG_DWORD of the first four: 11 replaces the
  // stored 10. The length is given because of the zeros in the literal.
  Seed("registry", "count", fuzz::JoinFiles({path, "Count", std::string("\x0b\x00\x00\x00\x01", 5), ini}));
  // Two bytes are an even number and so go in as REG_BINARY. The name is in lower case while the
  // file has "Raw", so the lookup has to match without regard to case.
  Seed("registry", "raw", fuzz::JoinFiles({path, "raw", "\x02\x03", ini}));
  // Four bytes, an even number too, hence REG_BINARY, under a name that the key does not hold yet.
  Seed("registry", "new_value", fuzz::JoinFiles({path, "New", "\x01\x02\x03\x04", ini}));
}

void LongTermBackups() {
  const SignalAnalysis::LongTermAveragingLimits limits(nullptr, 1.0);
  for (int hours : {0, 3, 60}) {
    SignalAnalysis::LongTermAveragingSetup setup;
    // With 60 values at one interval each, the block of 12 intervals can fill five times, that of
    // 24 twice and that of 48 once. With 3 values none of them fills, and with 0 the backup holds
    // no value.
    setup.blockDurations[0] = 12 * setup.intervalDuration;  // blocks that fill within the hours
    setup.blockDurations[1] = 24 * setup.intervalDuration;
    setup.blockDurations[2] = 48 * setup.intervalDuration;
    SignalAnalysis::LongTermAveraging lta(&limits, L"", false, 0, setup);
    // The first number is a whole count of days in FILETIME units, and 1800 seconds are added, so
    // the values start half an hour into a day and not on its border.
    const std::int64_t start = 134168832000000000LL + 1800LL * 10000000LL;
    for (int h = 0; h < hours; ++h) lta.AddValue(start + h * setup.intervalDuration, start + h * setup.intervalDuration, 1.0 + h % 5);
    Seed("longterm_backup", "hours" + std::to_string(hours), lta.SaveToBytes());
  }
}

// An old project as the older program left it: a tree of eight items, a spectrum with two
// records, a speed with two, a KLOX2 record.
void OldRoutes() {
  using namespace pm::test;
  // The spectrum is the fourth item of the tree and is patched field by field inside its node.
  // This has to be done before the script is put together, which takes the bytes as they stand
  // then.
  OldBytes spectrum = OldMeasurement(4, 3, 4, "Spectrum", 5, 5);
  spectrum.F32(kNode + 27, 0.0f).F32(kNode + 31, 400.0f).U8(kNode + 35, 0).U32(kNode + 36, 100);
  const std::string script = OldScript(4, 0,
                                       {OldItem(1, 1, 0, "Plant"), OldItem(2, 1, 1, "Pump"), OldItem(3, 2, 2, "Bearing"),
                                        spectrum, OldMeasurement(5, 3, 6, "Speed", 14, 4),
                                        OldMeasurement(6, 3, 8, "Klox2"), OldItem(7, 7, 0, "Second root"),
                                        OldMeasurement(8, 3, 1, "Stat")});
  ProjectItem converted;
  // The old item is converted here just to learn its number of values, so that each spectrum
  // record gets a payload of the length that the converted definition asks for. Without that
  // number there is no seed.
  if (!ConvertOldItem(spectrum.data(), converted)) return;
  const int values = converted.node.measurement.definition.GetValueCount();
  if (values <= 0) return;
  const std::uint64_t time = 0x01D9000000001000ULL;
  std::string spectrumData;
  for (int r = 0; r < 2; ++r) {
    spectrumData += OldRecordHeader(4, time + r, static_cast<std::uint8_t>(3 + r)).str();
    // Eight bytes per value, filled with 0, 0.5, 1 and so on, and one higher in the second record.
    // The two records lie a single time unit of 100 ns apart.
    OldBytes payload(8 * static_cast<std::size_t>(values));
    for (int k = 0; k < values; ++k) payload.F64(8 * static_cast<std::size_t>(k), 0.5 * k + r);
    spectrumData += payload.str();
  }
  std::string speed;
  for (int r = 0; r < 2; ++r) {
    OldBytes header = OldRecordHeader(5, time + r, 1);
    // A speed record has no payload after it: its value goes into the header itself, 25 in the
    // first record and 26 in the second.
    header.F64(41, 25.0 + r).U32(49, 13).U32(53, 4);
    speed += header.str();
  }
  const std::string klox = OldRecordHeader(6, time, 1).str() + std::string(64, '\0');
  // The parts are known by their position, so the three empty ones are needed to bring the records
  // of the spectrum, the speed and the last type to their places.
  Seed("converter", "route", fuzz::JoinFiles({script, "", "", "", spectrumData, speed, klox}));
  Seed("converter", "script_only", script);
}

// A new job and one with runs, trial weights and results of both solutions.
void AdvBalancerJobs() {
  AdvBalancerData job;
  // Written before anything is set, so this seed is the job as its constructor leaves it.
  Seed("adv_balancer_job", "new", WrittenBytes([&](m7100::Stream& s) { return job.WriteTo(s); }));
  AdvBalancerSettings settings;
  settings.planes = 2;
  settings.points = 3;
  // Brings the lists of the settings in line with two planes and three points; the job is then
  // built from settings that agree with themselves.
  settings.NormalizeSizes();
  job.InitFromSettings(settings);
  for (int r = 0; r < 4; ++r)
    for (int j = 0; j < 3; ++j) job.SetRunValue(r, j, AdvBalancerRunValue{0, 1.0 + r + j, 30.0 * j, 25.0});
  job.SetTrialWeight(1, 5.0, 0.0);
  job.SetTrialWeight(2, 6.0, 90.0);
  AdvBalancerTolerance tolerance;
  tolerance.entries.push_back({0, 5.0f, {0.1, 0.2, 0.3}});
  // The shapes follow the settings: each set of masses has one for each of the two planes, and the
  // vibrations and the numbers of a tolerance are three, one for each point. Two sets of masses
  // and two tolerances stand for the two solutions.
  job.StoreRunResults(2, {{AdvBalancerMass(1, 2), AdvBalancerMass(3, 4)}, {AdvBalancerMass(1, 2), AdvBalancerMass(3, 4)}},
                      {{AdvBalancerVibration(0.1, 5), AdvBalancerVibration(0.2, 6), AdvBalancerVibration(0.3, 7)}},
                      {tolerance, tolerance});
  Seed("adv_balancer_job", "solved", WrittenBytes([&](m7100::Stream& s) { return job.WriteTo(s); }));
}

void OnlineScripts() {
  OrnatScript script;
  script.thirdWord = 9;
  // Copies the seven characters without the terminator; the rest of the label stays as the
  // constructor left it.
  std::memcpy(script.label, "plant A", 7);
  ExtensionEntry relay;
  relay.relay = 2;
  relay.name = L"Horn";
  script.extensions.push_back(relay);
  script.channels.emplace_back();
  script.channels.back().enabled = 1;
  script.channels.back().sourceId = 1234;
  script.scriptPoints.emplace_back();
  script.scriptPoints.back().item.id = 5;
  script.name = L"Route \u00e4";
  script.valueRanges.emplace_back();
  // Sizes the script for two points and one item. It has to come before points[1] and SetItem(0,
  // ...) below, which use the places it makes.
  script.SetCounts(2, 1);
  script.points[1].masks[8] = 1;
  ProjectItem item;
  item.MakeMeasurement();
  item.id = 17;
  item.SetName("Velocity", 0);
  script.SetItem(0, item);
  const fs::path folder = fs::path(fuzz::ScratchFolder()) / "online_seed";
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  const std::wstring path = (folder / "script.m52").wstring();
  // Only a script that passed the read-back check becomes a seed. The empty script below goes to
  // the same path, so the full one is read first.
  if (script.SaveVerified(path) == m7100::NoError) Seed("online_script", "full", fuzz::ReadWholeFile(path));
  OrnatScript empty;
  if (empty.SaveVerified(path) == m7100::NoError) Seed("online_script", "empty", fuzz::ReadWholeFile(path));
}

// The settings file of a first start (every section written with its built-in values)
// and the test fixture of an instrument's file.
void SettingsFiles(const fs::path& source) {
  // The text catalogue and the instrument are set up before the sections register themselves with
  // the store.
  g_TextCatalogue.RegisterAll();
  GetInstrument().InitCnt(1, 1);
  const fs::path folder = fs::path(fuzz::ScratchFolder()) / "settings_seed";
  std::error_code ignored;
  // The emptied folder is what makes this a first start: Load finds no settings file, and Save
  // then writes the values the sections have.
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  SettingsStore store;
  store.Init(CString((folder / "KT9.cfg").wstring().c_str()), CString((folder / "profiles").wstring().c_str()));
  RegisterAllSettingsSections(store);
  store.Load(true);
  store.Save();
  Seed("settings_file", "first_start", fuzz::ReadWholeFile((folder / "KT9.cfg").wstring()));
  Seed("settings_file", "instrument",
       fuzz::ReadWholeFile((source / "tests/data/settings/KT9.cfg").wstring()));
}

// ZEP projects of amplitude and phase and of frequency response, each with records of a
// few directions and a small model; the model alone for the model reader.
void ZepProjects() {
  // Gives one coordinate as an object with a unit (250 mm) and the others as plain numbers, so
  // both notations are in the seed. The direction has the id 2, the first direction that gets a
  // record below.
  const std::string model =
      R"({"vertices":[{"id":"a","x":{"u":"mm","v":250},"y":0,"z":1},{"id":"b","x":0,"y":1,"z":0}],)"
      R"("edges":[{"a":"a","b":"b"}],"dirs":[{"id":"2","vert_id":"a","azim":{"u":"deg","v":90},"elev":0}],)"
      R"("camera":{"azimuth":0.5,"elevation":0.2,"scale":1,"shift_x":0,"shift_y":0}})";
  Seed("mesh_model", "model", model);
  for (MeasType type : {kMeasAps, kMeasFrf}) {
    const fs::path folder = fs::path(fuzz::ScratchFolder()) / "zep_seed" / (type == kMeasAps ? "aps" : "frf");
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    try {
      zep::Project project;
      project.Create(folder.wstring());
      // A copy of the setup is changed and handed back. This must come before the binders are
      // made, because they are built from the project's measurement item and take their array
      // sizes from it.
      MeasurementSetup setup = project.GetMeasItem().node.measurement;
      setup.definition.SetType(type);
      project.SetMeasurementSetup(setup);
      for (std::uint32_t direction = 2; direction <= 4; ++direction) {
        std::unique_ptr<zep::Binder> binder;
        if (type == kMeasAps) {
          binder = std::make_unique<zep::BinderAps>(project.GetMeasItem());
        } else {
          binder = std::make_unique<zep::BinderFresp>(project.GetMeasItem());
        }
        MeasHeader& header = binder->GetHeader();
        header.itemId = zep::kMeasItemId;
        header.valueCount = binder->GetArrayLength();
        header.averages = direction;
        for (std::uint32_t j = 0; j < binder->GetArrayCount(); ++j)
          for (std::uint32_t i = 0; i < binder->GetArrayLength(); ++i) binder->GetArray(j)[i] = direction + 0.5 * i;
        // Not every binder has this array: a null pointer means there is nothing to fill.
        if (double* input = binder->GetDerivedValue())
          for (std::uint32_t i = 0; i < binder->GetArrayLength(); ++i) input[i] = 1.0 + i;
        project.AddRecord(direction, *binder, binder->GetFirstCharacteristic(), MeasPlaceSetup());
      }
    } catch (const std::exception&) {
      // A project that throws gives no seed, and the loop goes on with the other type.
      continue;
    }
    // The stream is a temporary, so it is closed at the end of this statement and the model is on
    // disk when FolderInput reads it.
    std::ofstream(folder / "mesh", std::ios::binary) << model;
    Seed("zep_folder", type == kMeasAps ? "aps" : "frf",
         FolderInput(folder, {L"zep", L"script", L"data/Data_00002.bin", L"mesh"}));
  }
}

// "calib.cfg" as the link saves it, and the same configuration as the peer's set command.
void Calibration() {
  KpConfig changed;
  changed.device.input.channel = 3;
  changed.device.sensor.unit = L"\u00b5m/s";
  changed.meas.value = 9.81;
  changed.output.csvPath = L"results.csv";
  KpPort port;
  port.baud = 9600;
  int n = 0;
  for (const KpConfig& config : {KpConfig(), changed}) {
    const std::wstring path = fuzz::ScratchFolder() + L"/calib.cfg";
    std::error_code ignored;
    // Both configurations use the same path, so the file of the first is removed before the second
    // is written.
    fs::remove(fs::path(path), ignored);
    if (WriteCalibCfg(path, config, port)) Seed("calib_cfg", "calib" + std::to_string(n), fuzz::ReadWholeFile(path));
    TextList items;
    KpConfig::WriteDevice(items, L"meas", L"=", config.device);
    KpConfig::WriteOutput(items, L"kt9", L"=", config.output);
    KpConfig::WriteMeas(items, L"output", L"=", config.meas);
    std::wstring payload;
    // Joins the items with commas and puts none before the first. The result then stands between
    // "s:" and ";" as one packet.
    for (const CString& item : items) payload += (payload.empty() ? L"" : L",") + item.str();
    Seed("calib_link", "set" + std::to_string(n), "s:" + pm::WideToUtf8(payload) + ";");
    ++n;
  }
  for (const char* packet : {"g;", "X;", "x;", "v;", "n;"}) Seed("calib_link", std::string("command_") + packet[0], packet);
}

// Request frames of every command as a client builds them, and a packet file the queue
// wrote.
void OnlineFrames() {
  std::string frames;
  // The send command comes twice, before and after the acknowledgement, so the same request meets
  // the server in two states. Six frames of 32 bytes make 192 bytes.
  for (std::uint8_t command : {OnlineFrame::CMD_PING, OnlineFrame::CMD_SIZE, OnlineFrame::CMD_SEND,
                               OnlineFrame::CMD_ACK, OnlineFrame::CMD_SEND, OnlineFrame::CMD_BUTTON}) {
    OnlineFrame::Bytes frame{};
    OnlineFrame::writeSignature(frame);
    frame[OnlineFrame::kCommand] = command;
    OnlineFrame::writeU32(frame, OnlineFrame::kArgument, 7);
    // Written last, when the signature, the command and the argument are in place, so that it is
    // the checksum of the finished frame.
    OnlineFrame::writeChecksum(frame);
    frames.append(frame.begin(), frame.end());
  }
  const fs::path folder = fs::path(fuzz::ScratchFolder()) / "online_seed";
  std::error_code ignored;
  // OnlineScripts leaves its script in this same folder. The loop below takes the first file it
  // meets, so without this step the script could be taken for the packet file.
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  {
    OnlineQueueCfg cfg;
    cfg.setDefaults();
    // The braces end the queue's life before the folder is searched, so its destructor has run by
    // then. The three packets are 20, 21 and 22 bytes long and filled with 0, 1 and 2.
    OnlineQueue queue(cfg, true, folder.wstring());
    for (int b = 0; b < 3; ++b) queue.push(std::vector<std::uint8_t>(static_cast<std::size_t>(20 + b), static_cast<std::uint8_t>(b)));
  }
  std::string packet;
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    if (entry.is_regular_file() && packet.empty()) packet = fuzz::ReadWholeFile(entry.path().wstring());
  Seed("online_frames", "commands", frames);
  Seed("online_frames", "commands_and_packet", fuzz::JoinFiles({frames, packet}));
}

// Expressions as the calculator's keys build them (the text after a zero byte) and key
// sequences (a non-zero byte first).
void CalculatorInputs() {
  CalculatorEngine engine;
  // Tokens come one key at a time, so the number 30 goes in as "3" and "0" and the closing bracket
  // as a token of its own.
  for (const char* token : {"2", "+", "3", "*"}) engine.AppendToken(token, true, false);
  engine.AppendFunction("sin");
  for (const char* token : {"3", "0", ")"}) engine.AppendToken(token, true, false);
  // The zero byte is made by count and character, since the literal "\0" taken as a C string would
  // be empty and the choice of reader would be lost.
  Seed("calculator", "expression", std::string(1, '\0') + engine.ApplyAngleMode(engine.GetExpression()));
  Seed("calculator", "roots", std::string(1, '\0') + "3@(27)+2>(3)-$PI*$EUL;x=2");
  std::string keys = "\x01";
  for (unsigned char key : {2, 11, 3, 13, 26, 5, 16, 33, 34, 28, 36, 1, 28, 29})
    keys += static_cast<char>(key);
  Seed("calculator", "keys", keys);
}

// "icons.json" as the JSON layer writes it, hiding some modules by their keywords.
void Icons() {
  Json::Value root(Json::objectValue);
  for (int module : {1, 4, 7}) root["hidden"][GetModulKeyword(module)] = true;
  root["hidden"][GetModulKeyword(2)] = false;
  // A number where the other entries have a boolean, so the reader also meets a value of another
  // type under a known keyword.
  root["hidden"][GetModulKeyword(3)] = 1;
  const std::wstring path = fuzz::ScratchFolder() + L"/icons.json";
  if (JsonSaveFile(path.c_str(), root) == m7100::NoError) Seed("icons", "hidden", fuzz::ReadWholeFile(path));
}

// The help pages the program ships.
void HelpPages(const fs::path& source) {
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(source / "data" / "help", ignored)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".htm" || ext == ".html"))
      Seed("html_view", entry.path().parent_path().filename().string() + "_" + entry.path().filename().string(),
           fuzz::ReadWholeFile(entry.path().wstring()));
  }
}

// The waveform-animation document the page stores: the shipped frame model, its parameters
// and each of its directions bound (to no buffer yet).
void WavAnimationDocuments(const fs::path& source) {
  WavAnimation animation;
  animation.SetModel(L"Frame", MeshModel::TryLoadFile((source / "data" / "work" / "models" / "Frame.model").wstring()),
                     AnimationParameters{75.0, -20.0});
  // The directions are taken from the loaded model, so each assignment names an id that the model
  // has.
  for (const MeshDirection& direction : animation.GetModel().dirs)
    animation.AssignWaveform(static_cast<std::uint32_t>(direction.id), nullptr);
  Json::Value document(Json::objectValue);
  animation.SaveAnimationFile(document);
  const std::wstring path = fuzz::ScratchFolder() + L"/wav animation.json";
  if (JsonSaveFile(path.c_str(), document) == m7100::NoError) Seed("wav_animation", "frame", fuzz::ReadWholeFile(path));
}

// The mount table of this machine and a table as a labelled data volume gives it, with udev's
// label links.
void VolumeTables() {
  // Each line has a label and the device its link leads to. Here \x20 is udev's way of writing a
  // space, while the mount table below uses octal, \040 for a space and \134 for a backslash. The
  // device of the last label is mounted nowhere in that table.
  const std::string labels = "KT9_DISC /dev/sdb1\nPX6\\x20DISC /dev/sdc1\nGONE ../../sdz9\n";
  Seed("volumes", "this_machine", fuzz::JoinFiles({fuzz::ReadWholeFile(L"/proc/self/mountinfo"), labels}));
  // The device 8:17 appears twice, once with its root folder and once with a subfolder bound
  // elsewhere, so one label leads to two lines of the table.
  Seed("volumes", "data_volume",
       fuzz::JoinFiles({"27 1 254:0 / / rw - ext4 /dev/vda rw\n"
                        "40 27 8:17 / /media/pm\\040test/KT9 rw shared:200 - vfat /dev/sdb1 rw\n"
                        "41 27 8:17 /KT9analyser /srv/bound rw - vfat /dev/sdb1 rw\n"
                        "42 27 8:33 / /media/a\\134b rw - exfat /dev/sdc1 rw\n",
                        labels}));
}

// A tolerance band of the form the buffers read: a header, then abscissa; lower; upper.
void ToleranceBands() {
  // The first byte is a string of its own because in one literal the "f" after \x13 would be read
  // as a further hexadecimal digit. The second row allows values from -0.5 to 0.5 at the abscissa
  // 2.5.
  Seed("tolerance_band", "band", std::string(1, '\x13') + "f;low;high\r\n0;-1;1\r\n2.5;-0.5;0.5\r\n5;-2;2\r\n");
}

// The demonstration profiles the program ships, at the rates the boards run.
void DemoProfiles(const fs::path& source) {
  const fs::path files[] = {source / "data" / "work" / "demo" / "KT9demo.txt", source / "data" / "work" / "demo1.txt",
                            source / "data" / "work" / "demo2.txt"};
  for (const fs::path& file : files) {
    const std::string text = fuzz::ReadWholeFile(file.wstring());
    // The rate is the first two bytes, low byte first: 00 08 is 2048 and FF FF is 65535. The
    // length is given because the first of these bytes is zero.
    Seed("demo_profile", file.filename().string() + "_2048", std::string("\x00\x08", 2) + text);
    Seed("demo_profile", file.filename().string() + "_65535", std::string("\xff\xff", 2) + text);
  }
}

// Chunk records with every field kind the chunk readers read, as ChunkWriter writes them:
// one without and one with the plain list and the raw bytes that the first field asks for.
bool WriteChunkRecord(m7100::Stream& s, std::uint8_t options) {
  const std::string narrow = "narrow";
  const std::wstring wide = L"wide \u00b5";
  const std::wstring names[3] = {L"a", L"", L"third"};
  const std::wstring entryName = L"entry";
  // The first 4 belongs to none of the fields written below and covers what Begin itself puts
  // down; then come the channel, the double and the string.
  const std::uint32_t entryBytes = 4 + 4 + 8 + ChunkSizeOfWString(entryName);
  const std::uint32_t words[] = {1, 2, 3};
  // Begin needs the length beforehand, so this sum must match the writes below term by term: a
  // field added there has to be added here as well. The part up to the 20 raw bytes comes to 68,
  // and the strings, the empty nested chunk, the entry count and the two entries follow.
  std::uint32_t length = 4 + 1 + 1 + 2 + 4 + 4 + 4 + 4 + 8 + 8 + 8 + 20 + ChunkSizeOfString(narrow) +
                         ChunkSizeOfWString(wide) + ChunkSizeOfWStrings(names, 3) + 4 + 4 + 2 * entryBytes;
  // Mirrors the optional writes further down: bit 0 adds a count and three words, 16 bytes, and
  // bit 1 adds six raw bytes. The options are the first field, so a reader knows what follows
  // before it gets there.
  if (options & 1) length += 4 + sizeof words;
  if (options & 2) length += 6;
  ChunkWriter chunk;
  const std::uint8_t run[20] = {1, 2, 3};
  // The chain stops at the first write that fails, and ok carries that result through the steps
  // below, so nothing more is written after a failure.
  bool ok = chunk.Begin(s, length) && s.WriteU8(options) && s.WriteBool(true) && s.WriteU16(0x1234) &&
            s.WriteU32(7) && s.WriteI32(-7) && s.WriteFloat(1.5f) && s.WriteI32(1) && s.WriteDouble(2.25) &&
            s.WriteI64(-1) && s.WriteU64(1ULL << 40) && chunk.WriteBytes(run, sizeof run) &&
            chunk.WriteString(narrow) && chunk.WriteWString(wide) && chunk.WriteWStrings(names, 3) &&
            chunk.WriteEmptyNested() && s.WriteU32(2);
  for (std::uint32_t channel : {4u, 5u}) {
    ChunkWriter entry;
    ok = ok && entry.Begin(s, entryBytes) && s.WriteU32(channel) && s.WriteDouble(0.5 * channel) &&
         entry.WriteWString(entryName) && entry.End();
  }
  if (options & 1) {
    ok = ok && s.WriteU32(3);
    for (std::uint32_t word : words) ok = ok && s.WriteU32(word);
  }
  if (options & 2) ok = ok && chunk.WriteBytes("raw...", 6);
  return ok && chunk.End();
}

void ChunkRecords() {
  Seed("chunk_reader", "record", WrittenBytes([](m7100::Stream& s) { return WriteChunkRecord(s, 0); }));
  // Two records in a row, the first with the list and the raw bytes (options 3), the second with
  // the list alone (options 1).
  Seed("chunk_reader", "records_with_lists",
       WrittenBytes([](m7100::Stream& s) { return WriteChunkRecord(s, 3) && WriteChunkRecord(s, 1); }));
}

// The units converter's file as it writes it when it goes: on a first start (the built-in
// table) and after a file with a type the converter does not offer.
void UnitsFiles() {
  const std::wstring path = fuzz::ScratchFolder() + L"/units";
  std::error_code ignored;
  // Removed so that the converter finds no file and starts from its built-in table.
  fs::remove(fs::path(path), ignored);
  { UnitsLayer layer(path); }
  Seed("units_file", "first_start", fuzz::ReadWholeFile(path));
  Json::Value extra;
  JsonParseString(fuzz::ReadWholeFile(path), extra);
  // Adds a type under the key "99" to the file just written, with a unit to convert from and an
  // empty list to convert to.
  m7100::Unit(10, m7100::kNoPrefix).WriteJson(extra["99"]["from"]);
  extra["99"]["to"] = Json::Value(Json::arrayValue);
  if (JsonSaveFile(path.c_str(), extra) != m7100::NoError) return;
  { UnitsLayer layer(path); }
  // The layer's short life between the braces has read the changed file and written it again, so
  // the seed is what the converter makes of the unknown type, not the JSON saved by hand.
  Seed("units_file", "unknown_type", fuzz::ReadWholeFile(path));
}

// "calibration.txt" as the service writes it for the instrument: valid until a day far ahead,
// out of date, and with a line end of two characters.
void CalibrationInfo() {
  // Month and day are written without a leading zero in the first seed and with two digits in the
  // others, so both widths occur.
  Seed("calib_info", "valid", "2024-3-15\n2099-3-15\n");
  Seed("calib_info", "out_of_date", "2019-12-31\n2020-12-31\n");
  Seed("calib_info", "crlf", "2024-02-29\r\n2025-02-28\r\n");
}

// The shipped filter coefficient files are linearisation files too (same syntax): each cut
// after its first sections, at the rates the boards run.
void LinearisationFiles(const fs::path& source) {
  for (const char* name : {"LP.txt", "HP.txt", "IHP.txt", "IIHP.txt"}) {
    const std::string whole = fuzz::ReadWholeFile((source / "data" / "KT9coef" / name).wstring());
    std::size_t cut = 0;
    // Moves from line end to line end, 4 + 3 * 10 = 34 times. A file with fewer lines ends in npos
    // and is passed over; for the others the cut keeps the last line end.
    for (int line = 0; line < 4 + 3 * 10 && cut != std::string::npos; ++line) cut = whole.find('\n', cut + 1);
    if (cut == std::string::npos) continue;
    const std::string part = whole.substr(0, cut + 1);
    Seed("sensor_lin", std::string(name) + "_2048", std::string("\x00\x08", 2) + part);
    Seed("sensor_lin", std::string(name) + "_0.5", std::string("\x00\x00", 2) + part);
  }
}

// The shipped report templates for one and for two planes, at two and at five runs, and
// fields whose indexes lie at the ends of an int.
void ReportTemplates(const fs::path& source) {
  // The selector holds the number of planes less one in bit 0 and the number of runs above it: one
  // plane and two runs give 4, two planes and five runs give 1 + 10 = 11.
  for (int planes : {1, 2}) {
    const std::string name = "bal" + std::to_string(planes) + "_templ.rtf";
    const std::string templ = fuzz::ReadWholeFile((source / "data" / "KT9template" / name).wstring());
    for (std::uint8_t runs : {2, 5})
      Seed("bal_template", name + "_" + std::to_string(runs),
           WithSelector({static_cast<std::uint8_t>((planes - 1) | runs << 1)}, templ));
  }
  // Indexes at 2147483647 and -2147483648, where adding or taking away one leaves the range of an
  // int, for the fields that take a point, a run, a mass or a vector.
  Seed("bal_template", "indexes_at_the_ends",
       WithSelector({static_cast<std::uint8_t>(1 | 5 << 1)},
                    "{\\rtf1 $&DF2 2147483647 0&&$&DF2 0 2147483647&&$&DF2_VAL 2147483647 0&&"
                    "$&DF2_VAL -2147483648 -2147483648&&$&TRIM_MASS 2147483647&&$&TRIM_RUN 2147483647&&"
                    "$&POINT 2147483647&&$&VECTOR -2147483648&&$&MASS 2147483647 2147483647&&"
                    "$&RUN -2147483648 2147483647&&$&QUALITY_VAL 2147483647 -2147483648&&}"));
  // Text without any field, with a zero byte, a byte above 127 and a lone carriage return in it.
  // The length of 18 is given because of the zero. Selector 1 means two planes and no runs.
  Seed("bal_template", "no_fields", WithSelector({1}, std::string("{\\rtf1\r\n\0\\par\xe9\r}\r\n", 18)));
}

// "user_notices.txt" as the notices editor saves it (UTF-16 after its mark), and the narrow
// text of an older instrument.
void UserNotices() {
  const std::wstring path = fuzz::ScratchFolder() + L"/user_notices.txt";
  if (SafeSaveUtf16Text(path, L"Bearing noise\r\nBelt loose \u00b5\r\n\r\nCheck again"))
    Seed("user_notices", "saved", fuzz::ReadWholeFile(path));
  Seed("user_notices", "narrow", "Oil leak\r\nGuard missing\r\n");
}

// Notes as the editor saves them, and the older UTF-16 form in which a line holding a date
// starts a note (no writer of the program makes it).
void Notices() {
  NotesList notes(2);
  notes[0].time = DateTime{2024, 3, 15, 9, 30, 5};
  // The line feed stays inside one note, so the saved form has to tell it from the border between
  // two notes.
  notes[0].text = "Belt changed\nbearing 2 warm";
  notes[1].time = DateTime{2024, 4, 1, 17, 0, 0};
  notes[1].text = "\xC2\xB5m readings high";
  const std::wstring path = fuzz::ScratchFolder() + L"/notices.txt";
  if (NotesFileWriter().Write(path, notes)) Seed("notices", "saved", fuzz::ReadWholeFile(path));
  std::string old("\xFF\xFE", 2);
  // Each ASCII character followed by a zero byte is UTF-16 little-endian, as the mark FF FE in
  // front announces. The two notes have the same times as those above, once with day first and 24
  // hours, once with month first and "p.m.".
  for (char c : std::string("15.3.2024 9:30:05\r\nBelt changed\r\n4/1/2024 5:00:00 p.m.\r\nWarm\r\n")) {
    old += c;
    old += '\0';
  }
  Seed("notices", "old_form", old);
}

// Folders of entries as copies from anywhere leave them: the user's files and folders
// named like the program's own, what the program marked, links and names of odd bytes.
void Trees() {
  using Entries = std::vector<std::pair<std::string, std::string>>;
  // The first letter of an entry gives its kind, f for a file, d for a folder and l for a link;
  // the path follows. The second text is the file's content or the link's target. Marker files are
  // empty, and some listings have a folder or a link in place of a marker, which must not pass for
  // one.
  const std::pair<const char*, Entries> listings[] = {
      {"users",
       {{"fLone.bck", "lone"}, {"fnotes.old", "notes"}, {"fPump", "pump"}, {"fPump.old", "pump old"},
        {"fKeep/photo", "p"}, {"fKeep/error.kt9/x", ""}, {"fLamp.old/f", "lamp"}, {"dLamp.old/setaside.kt9", ""},
        {"fPump.err", "the user's"}, {"fPump01.err", "also"}}},
      {"marked",
       {{"fR.old", "old"}, {"fR.old.setaside.kt9", ""}, {"fC/data", "new"}, {"fC.old", "old c"},
        {"fC.old.setaside.kt9", ""}, {"fF.bck/setaside.kt9", ""}, {"fF.bck/s", "old"}, {"fF.tmp/s", "new"},
        {"fB/error.kt9", ""}, {"fB/x", "x"}, {"fGone.old.setaside.kt9", ""}, {"fK.old/setaside.kt9", ""},
        {"fK.old/s", "kept"}, {"fK/s", "whole"}}},
      {"links",
       {{"lLink.bck", "outside/folder"}, {"fM/x", "m"}, {"lM/error.kt9", "outside/keep"},
        {"lN.old.setaside.kt9", "outside/keep"}, {"fN.old", "n"}, {"lR_back01", "nowhere"}, {"fR.old", "r"},
        {"fR.old.setaside.kt9", ""}, {"fR/data", "whole"}}},
      {"odd_names", {{"fodd\xff.old", "x"}, {"d\x01.tmp", ""}, {"fa\\b.err", "e"}, {"fodd\xff.old.setaside.kt9", ""}}},
  };
  for (const auto& [name, entries] : listings) Seed("listings", name, fuzz::JoinTree(entries));
  // The files that the project has already. Every set below is laid over them, so a set that holds
  // "header" or "data" has something to replace.
  const Entries old{{"fheader", "old"}, {"fdata", "old data"}};
  // States in which the set "speed" may be found. In "folders" the file "speed/notes" meets a
  // folder of that name in the project, so it cannot take its place, and "speed/error.kt9" is
  // itself a folder and so does not mark the set as a failed one.
  const std::pair<const char*, Entries> sets[] = {
      {"decided", {{"fspeed/header", "new"}, {"fspeed/data", "new data"}}},
      {"odd_names", {{"fspeed/header", "new"}, {"fspeed/odd\xff", "x"}, {"fspeed/a\\b", "y"}, {"fspeed/a\x01", "z"}}},
      {"plain_file", {{"fspeed", "junk"}}},
      {"undecided", {{"fspeed.tmp/header", "half"}, {"fspeed.tmp/odd\xff", "x"}, {"fspeed.err/error.kt9", ""},
                     {"fspeed.err/a\\b", "y"}}},
      {"marked", {{"fspeed/error.kt9", ""}, {"fspeed/header", "new"}, {"fspeed/odd\xff", "x"}}},
      {"links", {{"lspeed/data", "outside/keep"}, {"fspeed/header", "new"}, {"lspeed.tmp", "outside/folder"}}},
      {"folders", {{"fspeed/notes", "n"}, {"fnotes/x", "x"}, {"fspeed/sub/photo", "p"}, {"fspeed/error.kt9/y", ""}}},
      {"taken_names", {{"fspeed/odd\xff", "x"}, {"fspeed_back01", "the user's"}, {"lspeed_back02", "nowhere"},
                       {"lspeed.err", "outside/folder"}, {"fspeed01.err", "the user's"}}},
  };
  for (const auto& [name, entries] : sets) {
    Entries all = old;
    all.insert(all.end(), entries.begin(), entries.end());
    Seed("replace_sets", name, fuzz::JoinTree(all));
  }
  // The balancer's rename journals: whole, cut short, naming companions, over a folder with
  // jobs, their backups and names taken.
  const Entries jobs{{"fbal/J1", "job one"}, {"fbal/J1.backup", "job one before"}, {"fbal/J2", "job two"},
                     {"fbal/J3.backup", "stray"}, {"dbal/Dir", ""}};
  // A journal has the old name, the new name and a third line. In "moved_job" the old name is gone
  // and the new one is there, in "taken" both exist, and "cut" ends before the third line.
  const std::pair<const char*, std::string> journals[] = {
      {"whole", "J1\nJ4\n1\n"},          {"moved_job", "J0\nJ1\n0\n"}, {"taken", "J1\nJ2\n1\n"},
      {"companion", "J2\nJ2.backup\n1\n"}, {"cut", "J1\nJ4"},            {"odd", "J1\n\xff\n1\n"},
      {"folder", "Dir\nJ5\n0\n"},
  };
  for (const auto& [name, journal] : journals) {
    // The journal comes first and the tree after the separator, so the target can lay out the same
    // jobs and then meet a different journal.
    Seed("balancer_journal", name, journal + std::string(fuzz::kFileSeparator) + fuzz::JoinTree(jobs));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus folder> <source folder>\n");
    return 2;
  }
  fuzz::Quiet();
  // Has to be set before the calls below, since Seed builds its paths from it.
  g_corpus = argv[1];
  const fs::path source = argv[2];
  // Most functions stand alone, but they share the scratch folder and the program's global
  // objects. A new one should clear the files it uses, as OnlineFrames does with the folder that
  // OnlineScripts filled.
  MeasDefinitions();
  DataFiles();
  OldFormats(source);
  ProjectItems();
  References();
  LanguageFile();
  IniFiles();
  Bearings(source);
  Sensors();
  StaticValuesRecords();
  Pictures(source);
  SchemesAndSkin();
  RouteFolders();
  Recordings();
  OldRecords();
  RegistryFiles();
  LongTermBackups();
  OldRoutes();
  OnlineScripts();
  AdvBalancerJobs();
  SettingsFiles(source);
  ZepProjects();
  Calibration();
  OnlineFrames();
  CalculatorInputs();
  Icons();
  HelpPages(source);
  WavAnimationDocuments(source);
  VolumeTables();
  ToleranceBands();
  DemoProfiles(source);
  ChunkRecords();
  UnitsFiles();
  CalibrationInfo();
  LinearisationFiles(source);
  ReportTemplates(source);
  UserNotices();
  Notices();
  Trees();
  // The count is the only sign here that some seeds were left out: the exit code is 0 whenever the
  // run gets this far, whatever the writers gave.
  std::printf("fuzz_seeds: %d seeds in %s\n", g_written, argv[1]);
  return 0;
}
