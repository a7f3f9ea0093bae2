#pragma once
// The configuration of one calibration measurement: the measuring chain (sensor, input,
// filter stages, processing), the presentation and export of the results, and the expected
// value with its limits. The stamp (a tick count of the moment it was set) orders versions of
// the configuration; copies are deep.

#include <cstdint>

#include "core/io/KeyValueText.h"
#include "platform/base/CString.h"

struct KpSensor {
  CString file;               // the sensitivities file
  double sensitivity = 1.0;
  CString unit = L"mV";       // unit of the sensitivity
};

struct KpInput {
  std::int32_t fsc = 32768;   // sampling frequency, Hz
  std::uint8_t channel = 0;   // counted over all boards
  bool icp = false;
  bool turnOffHipass = false;
};

struct KpFilters {
  bool useDcCanceler = false;
  bool useFir = false;
  double hp = 0.0;            // high-pass corner, Hz; 0 = no stage
  double lp = 0.0;            // low-pass corner, Hz; 0 = no stage
  bool useEnvelope = false;
};

struct KpProc {
  std::int32_t settlingLen = 65536;
  std::uint32_t measLen = 32768;
  std::uint32_t measCnt = 5;
  std::int32_t useSettlingHann = 0;  // 1 over the settling samples, 2 over half of them
  std::uint32_t viewPeriods = 4;
};

struct KpDevice {
  KpSensor sensor;
  KpInput input;
  KpFilters filters;
  KpProc proc;
};

struct KpOutput {
  std::int32_t view = 0;      // 0 amplitude, 1 frequency
  bool exportCsv = false;
  CString csvPath;
};

struct KpMeas {
  double value = 0.0;
  CString unit = L"mV";
  double tolerance = 10.0;
  double maxDvt = 0.1;
};

// The link's port settings, kept beside the configuration.
struct KpPort {
  CStringA descriptor = "USB Serial Converter";  // the converter's device description
  std::uint32_t baud = 115200;
};

struct KpConfig {
  explicit KpConfig(std::uint32_t stampTicks = 0) : stamp(stampTicks) {}

  // Copies every field of the source when the stamps differ; false (nothing copied) when
  // they are equal. The stamp is the only thing compared.
  static bool CopyIfNewer(const KpConfig& source, KpConfig& destination);

  // Readers fill the fields whose composed keys the map holds; the others keep their
  // values. Writers append one item per field, in the order of the record.
  static void Read(const KeyValueMap& map, const CString& prefix, KpConfig& config);
  static void ReadDevice(const KeyValueMap& map, const CString& prefix, KpDevice& part);
  static void ReadSensor(const KeyValueMap& map, const CString& prefix, KpSensor& part);
  static void ReadInput(const KeyValueMap& map, const CString& prefix, KpInput& part);
  static void ReadFilters(const KeyValueMap& map, const CString& prefix, KpFilters& part);
  static void ReadProc(const KeyValueMap& map, const CString& prefix, KpProc& part);
  static void ReadMeas(const KeyValueMap& map, const CString& prefix, KpMeas& part);
  static void ReadOutput(const KeyValueMap& map, const CString& prefix, KpOutput& part);
  static void ReadPort(const KeyValueMap& map, const CString& prefix, KpPort& part);
  static void WriteDevice(TextList& list, const CString& prefix, const wchar_t* separator, const KpDevice& part);
  static void WriteSensor(TextList& list, const CString& prefix, const wchar_t* separator, const KpSensor& part);
  static void WriteInput(TextList& list, const CString& prefix, const wchar_t* separator, const KpInput& part);
  static void WriteFilters(TextList& list, const CString& prefix, const wchar_t* separator, const KpFilters& part);
  static void WriteProc(TextList& list, const CString& prefix, const wchar_t* separator, const KpProc& part);
  static void WriteMeas(TextList& list, const CString& prefix, const wchar_t* separator, const KpMeas& part);
  static void WriteOutput(TextList& list, const CString& prefix, const wchar_t* separator, const KpOutput& part);
  static void WritePort(TextList& list, const CString& prefix, const wchar_t* separator, const KpPort& part);

  std::uint32_t stamp = 0;
  KpDevice device;
  KpOutput output;
  KpMeas meas;
};
