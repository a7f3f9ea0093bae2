/*
 * Converts old route items, measurement records and record headers by reading fields at fixed byte
 * offsets and writing them over current defaults. ConvertOldItem takes the identity and name, then
 * passes the node part to ConvertOldMeasPlace or ConvertOldMeasDef, depending on the node type.
 * For a measurement, the definition first loads the default settings of its type, and
 * OldMeasFields then visits them and overwrites what the old record kept. The byte readers check
 * no lengths, so callers must supply buffers of the full old sizes.
 */
#include "projects/OldRouteItem.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "projects/OldUnit.h"

namespace {

using m7100::Unit;

// The narrow text of a fixed field: the bytes before the first zero, at most maxChars.
void CopyOldText(const unsigned char* field, std::size_t maxChars, char* target) {
  // A field without a zero is cut at maxChars, so the target needs room for maxChars + 1 bytes.
  std::size_t n = 0;
  while (n < maxChars && field[n] != 0) ++n;
  std::memcpy(target, field, n);
  target[n] = '\0';
}

void ConvertAcBlock(const unsigned char* b, AcSensor& sensor) {
  sensor.leadingWord = OldU32At(b);
  sensor.icp = b[4];
  sensor.sensitivity = OldFloatAt(b + 5);
  sensor.unit = Unit(OldU32At(b + 9), OldU32At(b + 13));
}

// A DC block spans 48 bytes. The word at 8, between the unit's prefix and the sensitivity, is
// skipped, as are the last four bytes; the user name fills 20 to 39.
void ConvertDcBlock(const unsigned char* b, DcSensor& sensor) {
  sensor.unit = ConvertOldUnit(OldU32At(b), OldU32At(b + 4), b + 20);
  sensor.sensitivity = OldFloatAt(b + 12);
  sensor.offset = OldFloatAt(b + 16);
  sensor.position = OldFloatAt(b + 40);
}

// The fields each old type kept, written into the type's current record.
class OldMeasFields {
 public:
  // Keeps only the pointer, so the record must outlive the visit. Offsets below count from the
  // record's start, where bytes 0 and 1 are item flags and the type code begins at 2.
  explicit OldMeasFields(const unsigned char* record) : r_(record) {}

  void operator()(StatSettings& s) const {
    s.detection = MapOldDetection(U32(15));
    s.lowFrequency = F32(27);
    s.highFrequency = F32(31);
    s.channel = r_[35];
    s.sampleCount = I32(36);
    Common(s);
  }
  void operator()(TimeSettings& s) const {
    s.lowFrequency = F32(27);
    s.highFrequency = F32(31);
    s.channel = r_[35];
    s.sampleCount = I32(36);
    Common(s);
  }
  // The second channel at 36 pushes the sample count to 37, one byte further than in the
  // one-channel time record. The low frequency is not set and keeps its default.
  void operator()(OrbitSettings& s) const {
    s.highFrequency = F32(31);
    s.channel = r_[35];
    s.secondChannel = r_[36];
    s.sampleCount = I32(37);
    Common(s);
  }
  void operator()(SpectrumSettings& s) const {
    s.lowFrequency = F32(27);
    s.highFrequency = F32(31);
    s.channel = r_[35];
    s.lines = I32(36);
    s.overlap = r_[48];
    s.window = MapOldWindow(U32(49));
    Common(s);
  }
  void operator()(SpeedSettings& s) const {
    s.channel = r_[35];
    Common(s);
  }
  // Takes the unit alone instead of calling Common, so the averages keep their default.
  void operator()(KloxSettings& s) const {
    s.filterFrequency = F32(27);
    s.kloxSampleRate = F32(31);
    s.channel = r_[35];
    s.sampleCount = I32(36);
    s.unit = OldUnitField();
  }
  void operator()(OrdaSettings& s) const {
    s.channel = r_[27];
    s.orderRange.halfOrders = r_[28];
    s.orderRange.highestOrder = r_[41];
    Common(s);
  }
  void operator()(ApsSettings& s) const {
    s.channel = r_[27];
    Common(s);
  }
  // With no frequency pair at 27, the channels move up to that place. Only the averages are taken,
  // not the unit at 7.
  void operator()(FrfSettings& s) const {
    s.channel = r_[27];
    s.secondChannel = r_[28];
    s.highFrequency = F32(29);
    s.lines = I32(33);
    s.overlap = r_[37];
    s.estimator = U32(38);
    s.window = MapOldWindow(U32(42));
    s.secondWindow = MapOldWindow(U32(46));
    s.averages = Averages();
  }
  void operator()(EnvStatSettings& s) const {
    s.detection = MapOldDetection(U32(15));
    s.envelopeLowFrequency = F32(27);
    s.envelopeHighFrequency = F32(31);
    s.channel = r_[35];
    s.sampleCount = I32(36);
    Common(s);
  }
  // The envelope band comes first, so the spectrum's own band and all that follows lie eight bytes
  // later than in SpectrumSettings: the channel at 43 instead of 35, the window at 57 instead of
  // 49.
  void operator()(EnvSpectrumSettings& s) const {
    s.envelopeLowFrequency = F32(27);
    s.envelopeHighFrequency = F32(31);
    s.lowFrequency = F32(35);
    s.highFrequency = F32(39);
    s.channel = r_[43];
    s.lines = I32(44);
    s.window = MapOldWindow(U32(57));
    Common(s);
  }
  void operator()(EnvTimeSettings& s) const {
    s.envelopeLowFrequency = F32(27);
    s.envelopeHighFrequency = F32(31);
    s.channel = r_[35];
    s.sampleCount = I32(36);
    s.unit = OldUnitField();
  }
  void operator()(DcSettings& s) const {
    s.channel = r_[27];
    Common(s);
  }
  void operator()(CenterLineSettings& s) const {
    s.channel = r_[27];
    s.secondChannel = r_[28];
    Common(s);
  }
  // Records of types without an old layout are never visited (the type is refused first).
  template <class Record>
  void operator()(Record&) const {}

 private:
  std::uint32_t U32(std::size_t at) const { return OldU32At(r_ + at); }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  float F32(std::size_t at) const { return OldFloatAt(r_ + at); }
  // Stored in a single byte, so at most 255.
  std::uint32_t Averages() const { return r_[6]; }
  // The id and prefix stand near the front, but the 20-byte name closes the record, filling 159 to
  // 178.
  Unit OldUnitField() const { return ConvertOldUnit(U32(7), U32(11), r_ + 159); }
  template <class Record>
  void Common(Record& s) const {
    s.averages = Averages();
    s.unit = OldUnitField();
  }

  const unsigned char* r_;
};

// The old types 1 to 16 but the two-channel spectrum and KLOX, which have no conversion.
bool HasOldLayout(std::uint32_t code) {
  return code >= kMeasStat && code <= kMeasCenterLine && code != kMeasSpectrum2 && code != kMeasKlox2;
}

}  // namespace

std::uint32_t OldItemNodeType(const unsigned char* oldItem) { return OldU32At(oldItem + 58); }
std::uint32_t OldItemId(const unsigned char* oldItem) { return OldU32At(oldItem); }

// The item is reset and filled before the node type is judged, so after a false return it no
// longer holds its earlier content.
bool ConvertOldItem(const unsigned char* oldItem, ProjectItem& item) {
  const std::uint32_t nodeType = OldItemNodeType(oldItem);
  item = ProjectItem();
  // Done before the old fields are written, so that stored values replace whatever defaults these
  // calls set.
  if (nodeType == kNodeMeasPlace) item.MakeMeasPlace();
  if (nodeType == kNodeMeasurement) item.MakeMeasurement();
  item.id = OldItemId(oldItem);
  char name[ProjectItem::kNameSize] = {};
  CopyOldText(oldItem + 4, ProjectItem::kNameSize - 1, name);
  item.SetName(name, item.codePage);
  item.parentId = OldU32At(oldItem + 54);
  item.node.nodeType = nodeType;
  item.reserved1 = static_cast<std::int32_t>(OldU32At(oldItem + 62));
  item.onlineId = OldU32At(oldItem + 66);
  item.reserved2 = static_cast<std::int32_t>(OldU32At(oldItem + 70));
  const unsigned char* nodePart = oldItem + kOldNodePartOffset;
  switch (nodeType) {
    case kNodeRoot:
    case kNodeMachine:
      return true;
    case kNodeMeasPlace:
      return ConvertOldMeasPlace(nodePart, item.node.measPlace);
    case kNodeMeasurement:
      item.node.measurement.valid = nodePart[0];
      // Any nonzero byte becomes 1, so other bits of the old flag are dropped.
      item.node.measurement.stateFlags = nodePart[1] != 0 ? 1 : 0;
      return ConvertOldMeasDef(nodePart, item.node.measurement.definition);
    default:
      return false;
  }
}

// The AC blocks fill 0 to 83, with their angles apart from 142 on, and the DC blocks start at 158:
// AC channel 2 has its block at 42 and its angle at 150. No value is refused, so the result is
// always true.
bool ConvertOldMeasPlace(const unsigned char* p, MeasPlaceSetup& setup) {
  for (int i = 0; i < MeasPlaceSetup::kAcChannels; ++i) {
    ConvertAcBlock(p + 21 * i, setup.ac[i]);
    setup.ac[i].position = OldFloatAt(p + 142 + 4 * i);
  }
  setup.tacho.triggerLevel = static_cast<float>(OldDoubleAt(p + 84));
  MeasPlaceOptions& options = setup.options;
  options.triggerMode = OldU32At(p + 92);
  options.trigger = OldU32At(p + 96);
  options.preTrigger = static_cast<std::int32_t>(OldU32At(p + 100));
  options.thresholdLevel = OldFloatAt(p + 104);
  options.thresholdChannel = p[108];
  options.runUpMode = OldU32At(p + 109);
  options.runUpSpeed = OldFloatAt(p + 113);
  options.runUpTime = OldFloatAt(p + 117);
  for (int i = 0; i < MeasPlaceSetup::kDcChannels; ++i) ConvertDcBlock(p + 158 + 48 * i, setup.dc[i]);
  return true;
}

bool ConvertOldMeasDef(const unsigned char* record, MeasDef& def) {
  def = MeasDef::Default();
  const std::int32_t source = static_cast<std::int32_t>(OldU32At(record + 155));
  // A value entered by hand, or one of the old measured sources.
  const bool kept = source == static_cast<std::int32_t>(kManualEntrySource) || source < 16;
  // A source of 15 is kept, while 16 becomes 0 unless it is the code for manual entry. This is set
  // before the type check, so it also holds when the type is refused.
  def.source = kept ? static_cast<std::uint32_t>(source) : 0;
  const std::uint32_t code = OldU32At(record + 2);
  if (!HasOldLayout(code)) return false;
  def.type = code;
  // Must precede the visit: it would otherwise overwrite the converted fields with defaults.
  def.LoadDefaultSettings(code);
  return def.VisitSettings(OldMeasFields(record));
}

// Code 4 has no case of its own and gives 0, like 0 and 1.
std::uint32_t MapOldDetection(std::uint32_t oldCode) {
  switch (oldCode) {
    case 2: return 1;
    case 3: return 2;
    case 5: return 3;
    case 6: return 4;
    default: return 0;
  }
}

m7100::WindowSetting MapOldWindow(std::uint32_t oldCode) {
  m7100::WindowSetting window;
  switch (oldCode) {
    case 1:
      window.kind = m7100::WindowSetting::kRectangular;
      break;
    case 2:
    case 3:
      window.kind = oldCode == 2 ? m7100::WindowSetting::kTransient : m7100::WindowSetting::kExponential;
      window.shift = 0.0f;
      window.length = 0.0f;
      break;
    default:
      break;
  }
  return window;
}

// The detector is passed as 0 because ToUnit uses only the id and prefix. The name is added
// afterwards, since ToUnit leaves it empty.
Unit ConvertOldUnit(std::uint32_t id, std::uint32_t prefix, const unsigned char* userName20) {
  Unit unit = OldUnit{id, prefix, 0}.ToUnit();
  CopyOldText(userName20, m7100::kUnitNameSize - 1, unit.name);
  unit.codePage = 0;
  return unit;
}

MeasHeader CopyOldRecordHeader(const unsigned char* oldHeader) {
  MeasHeader::Bytes bytes{};
  std::copy(oldHeader, oldHeader + 25, bytes.begin());
  std::copy(oldHeader + 41, oldHeader + 53, bytes.begin() + 41);
  std::copy(oldHeader + 61, oldHeader + 65, bytes.begin() + 61);
  // Only the lowest byte of the 32-bit count is written; the zeroed array supplies the other
  // three. An old count of 10 thus gives 10, 0, 0, 0 from byte 87.
  bytes[87] = oldHeader[24];
  MeasHeader header;
  header.FromBytes(bytes);
  return header;
}
