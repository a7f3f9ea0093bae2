// Writes the starting corpus of every fuzz target with the program's own writers:
// definitions of every measurement type, data files of every buffer kind, old-layout
// records, project items, references, a cut-down language file, INI and settings files,
// a bearing database, sensors and speed sources, static values, pictures, colour schemes
// and a skin configuration. Usage: fuzz_seeds <corpus folder> <source folder>; each
// target's seeds go into <corpus folder>/<target>.

#include <json/json.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/ColourScheme.h"
#include "core/instrument/BearingDatabase.h"
#include "core/io/Config.h"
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
#include "platform/base/IniFile.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinTime.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"
#include "settings/IniValues.h"
#include "settings/TextCatalogue.h"

namespace {

namespace fs = std::filesystem;

fs::path g_corpus;
int g_written = 0;

void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  if (bytes.empty()) return;
  fs::create_directories(g_corpus / target);
  std::ofstream out(g_corpus / target / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ++g_written;
}

std::string WithSelector(std::initializer_list<std::uint8_t> selector, const std::string& bytes) {
  return std::string(selector.begin(), selector.end()) + bytes;
}

// Runs a writer on a scratch file and hands back the file's bytes.
template <class Writer>
std::string WrittenBytes(Writer write) {
  const std::wstring path = fuzz::ScratchFolder() + L"/written.bin";
  std::error_code ignored;
  fs::remove(fs::path(path), ignored);
  m7100::StreamFile file;
  if (!file.Create(path.c_str())) return {};
  const bool ok = write(static_cast<m7100::Stream&>(file));
  file.Close();
  return ok ? fuzz::ReadWholeFile(path) : std::string();
}

FILETIME TimeOf(int k) { return U64ToFileTime(0x01D9000000001000ULL + static_cast<std::uint64_t>(k) * 10000000ULL); }

bool IsWrapper(int type) { return type == kMeasDensity || type == kMeasMinMax; }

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
  const fs::path folder = fs::path(fuzz::ScratchFolder()) / "records";
  for (int type = 0; type <= 46; ++type) {
    for (std::uint8_t inner : {1, 4}) {
      for (std::uint8_t option : {std::uint8_t{4}, std::uint8_t{5}}) {
        if ((option == 5 && type != kMeasFrf) || (inner != 1 && !IsWrapper(type))) continue;
        const std::uint8_t selector[3] = {static_cast<std::uint8_t>(type), inner, option};
        ProjectItem item;
        if (!fuzz::MakeMeasurementItem(selector, item)) continue;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder);
        auto buffer = m7100::CreateDataBufferForItem(&item, nullptr);
        if (!buffer) continue;
        buffer->Allocate(static_cast<int>(buffer->GetLiveHeader().valueCount));
        if (!buffer->OpenOutputFile(folder.wstring())) continue;
        for (int k = 0; k < 2; ++k) {
          MeasHeader header;
          header.itemId = fuzz::kItemId;
          header.time = header.measTime = TimeOf(1 - k);  // out of time order
          header.valueCount = buffer->GetLiveHeader().valueCount;
          header.speed = 12.5;
          buffer->NewData(header, true, false);
        }
        buffer->CloseOutputFile();
        wchar_t name[32];
        std::swprintf(name, 32, L"Data_%05u.bin", fuzz::kItemId);
        const std::string bytes = fuzz::ReadWholeFile((folder / name).wstring());
        const std::string seed = WithSelector({selector[0], selector[1], selector[2]}, bytes);
        const std::string id = std::to_string(type) + "_" + std::to_string(inner) + "_" + std::to_string(option);
        Seed("data_file", "kind" + id, seed);
        Seed("data_buffer", "kind" + id, seed);
      }
    }
  }
}

void OldFormats(const fs::path& source) {
  for (int type = 1; type <= 46; ++type) {
    const std::uint8_t selector[3] = {static_cast<std::uint8_t>(type), 1, 4};
    ProjectItem item;
    if (!fuzz::MakeMeasurementItem(selector, item)) continue;
    const MeasDef& def = item.node.measurement.definition;
    auto holder = m7100::DataBufferOld::Create(def.type, def.innerType);
    if (!holder) continue;
    const int count = def.GetValueCount();
    holder->Allocate(static_cast<std::uint32_t>(count < 0 ? 0 : count));
    const std::string bytes = WrittenBytes([&](m7100::Stream& s) {
      for (int k = 0; k < 2; ++k) {
        MeasHeader header;
        header.itemId = fuzz::kItemId;
        header.time = TimeOf(k);
        header.valueCount = static_cast<std::uint32_t>(count < 0 ? 0 : count);
        header.payloadSize = holder->GetDataSize();
        if (!header.Write(s) || !holder->WriteData(s)) return false;
      }
      return true;
    });
    Seed("old_format", "type" + std::to_string(type), WithSelector({selector[0], 1, 4}, bytes));
  }
  const fs::path fixture = source / "tests/data/datamodel/old_orbit_3.bin";
  Seed("old_format", "old_orbit_3", WithSelector({kMeasOrbit, 1, 4}, fuzz::ReadWholeFile(fixture.wstring())));
}

void ProjectItems() {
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
  for (ProjectItem& item : items) item.SetDefaultName(1252);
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

void References() {
  MeasDef spectrum;
  spectrum.SetType(kMeasSpectrum);
  const std::int32_t lines = 100;
  spectrum.SetLines(&lines);
  const int n = spectrum.GetValueCount();
  std::vector<double> doubles(static_cast<std::size_t>(n < 0 ? 0 : n), 0.25);
  std::vector<float> floats(doubles.begin(), doubles.end());
  Seed("reference", "spectrum", WithSelector({3}, WrittenBytes([&](m7100::Stream& s) {
         return WriteReferenceDoubles(s, doubles, TimeOf(0), 1.0, &spectrum);
       })));
  MeasDef value;
  value.SetType(kMeasStat);
  Seed("reference", "value", WithSelector({4 | 2}, WrittenBytes([&](m7100::Stream& s) {
         return WriteReferenceValue(s, 3.5, TimeOf(0), 2.0, &value);
       })));
  const std::wstring path = fuzz::ScratchFolder() + L"/references";
  ReferenceStore store;
  if (store.Create(path.c_str())) {
    for (std::uint32_t id : {7u, 9u}) {
      if (m7100::Stream* s = store.BeginBlock(id)) WriteReferenceFloats(*s, floats, TimeOf(1), 1.0, &spectrum);
    }
    if (store.WriteIndex()) Seed("reference", "store", WithSelector({8 | 3}, fuzz::ReadWholeFile(path)));
  }
}

// The saved language file cut after its first sections (the whole file is about 100 kB).
void LanguageFile() {
  g_TextCatalogue.RegisterAll();
  const std::wstring path = fuzz::ScratchFolder() + L"/ENG.txt";
  if (!g_TextCatalogue.SaveFile(CString(path.c_str()))) return;
  const std::string whole = fuzz::ReadWholeFile(path);
  const std::string emptyLine("\r\0\n\0\r\0\n\0", 8);
  std::size_t cut = 0;
  for (int sections = 0; sections < 4; ++sections) {
    const std::size_t next = whole.find(emptyLine, cut);
    if (next == std::string::npos || next > 6000) break;
    cut = next + emptyLine.size();
  }
  if (cut > 0) Seed("language_file", "first_sections", whole.substr(0, cut));
  const std::string localization("[\0L\0o\0c\0a\0l\0i\0z\0a\0t\0i\0o\0n\0]\0\r\0\n\0", 32);
  Seed("language_file", "localization", whole.substr(0, 2) + localization);
}

void IniFiles() {
  pm::IniFile narrow;
  narrow.Write(L"Graph", L"Colour6", L"0;0;0");
  narrow.Write(L"Graph", L"Colour7", L"255;255;255");
  narrow.Write(L"General", L"Name", L"\"quoted value\"");
  Seed("ini_settings", "narrow", WithSelector({0}, narrow.ToBytes()));
  pm::IniFile wide = narrow;
  wide.Write(L"General", L"Greek", L"\u03a9mega");
  Seed("ini_settings", "utf16", WithSelector({0}, wide.ToBytes()));
  const std::wstring values = fuzz::ScratchFolder() + L"/values.ini";
  WriteIniRgb(L"MAIN", L"transparent color", RGB(150, 123, 21), values.c_str());
  IniWrite(L"ICON", L"top", L"12", values.c_str());
  IniWrite(L"MAIN", L"on", L"true", values.c_str());
  Seed("ini_settings", "values", WithSelector({1}, fuzz::ReadWholeFile(values)));
  const std::wstring settings = fuzz::ScratchFolder() + L"/settings.ini";
  Tools::Config config{CString(settings.c_str())};
  config.SetValue(L"General", L"Language", L"ENG");
  config.SetValue(L"Units", L"System", L"0");
  if (config.Save()) Seed("ini_settings", "config", WithSelector({2}, fuzz::ReadWholeFile(settings)));
}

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
  std::snprintf(probe.name, sizeof probe.name, "Probe \xC2\xB5m");
  probe.sensitivity = 100.0f;
  list[probe.name] = probe;
  Sensor accel;
  std::snprintf(accel.name, sizeof accel.name, "Accelerometer");
  accel.icp = 1;
  list[accel.name] = accel;
  const std::wstring folder = fuzz::ScratchFolder() + L"/sensors";
  try {
    WriteSensorsList(list, CString(folder.c_str()));
    Seed("sensors", "list", WithSelector({0}, fuzz::ReadWholeFile(folder + L"/" + kSensorsListFileName)));
  } catch (...) {
  }
  AcSensor ac;
  DcSensor dc;
  TachoSensor tacho;
  Seed("sensors", "ac",
       WithSelector({1}, WrittenBytes([&](m7100::Stream& s) { return ac.WriteChunk(s) && ac.WriteChunk(s); })));
  Seed("sensors", "dc", WithSelector({2}, WrittenBytes([&](m7100::Stream& s) { return dc.WriteChunk(s); })));
  Seed("sensors", "tacho", WithSelector({3}, WrittenBytes([&](m7100::Stream& s) { return tacho.WriteChunk(s); })));
  for (std::uint32_t kind = 0; kind < m7100::kSpeedSourceKindCount; ++kind) {
    auto param = m7100::SpeedSourceParam::Create(kind);
    if (!param) continue;
    Seed("sensors", "speed_chunk" + std::to_string(kind),
         WithSelector({4}, WrittenBytes([&](m7100::Stream& s) { return WriteSpeedSource(s, param.get()); })));
    Seed("sensors", "speed_json" + std::to_string(kind), WithSelector({5}, SerializeSpeedSourceParam(param.get())));
  }
}

void StaticValuesRecords() {
  StaticValues values;
  Seed("static_values", "chunk",
       WithSelector({0}, WrittenBytes([&](m7100::Stream& s) { return values.WriteChunk(s); })));
  Json::Value object;
  values.WriteJson(object);
  std::string text;
  JsonToCompactString(object, text);
  Seed("static_values", "json", WithSelector({1}, text));
  std::string packed(StaticValues::kPackedSize, '\0');
  values.Pack(reinterpret_cast<std::uint8_t*>(packed.data()));
  Seed("static_values", "packed", WithSelector({2}, packed));
}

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
  if (pm::EncodeBmp24(Sample(5, 3, false), bytes)) {
    Seed("picture", "bottom_up.bmp", bytes);
    Seed("bitmap_buffer", "bottom_up.bmp", bytes);
    bytes[22] = static_cast<char>(0xFD);  // height -3: rows top-down
    bytes[23] = bytes[24] = bytes[25] = static_cast<char>(0xFF);
    Seed("bitmap_buffer", "top_down.bmp", bytes);
  }
  // The shipped skin pictures that are small enough to mutate quickly.
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(source / "data/skins", ignored)) {
    if (entry.is_regular_file() && entry.file_size() < 8192)
      Seed("picture", entry.path().filename().string(), fuzz::ReadWholeFile(entry.path().wstring()));
  }
}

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus folder> <source folder>\n");
    return 2;
  }
  fuzz::Quiet();
  g_corpus = argv[1];
  const fs::path source = argv[2];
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
  std::printf("fuzz_seeds: %d seeds in %s\n", g_written, argv[1]);
  return 0;
}
