/*
 * Decides at a cell write whether the measurement's current record goes to the on-line queue, and
 * builds the packet to push. The constructor settles the thresholds; onCellWrite then runs step,
 * which reads time, status and averages from the record's header and tries the reasons for a store
 * in a fixed order. A record that passes all tests unstored is kept as the snapshot, so the next
 * write can still send it as the last one before the minimum was reached. Changes and intervals
 * are measured against the time, values and status remembered from earlier stores.
 */
#include "online/OnlineRegulator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <exception>
#include <functional>
#include <limits>
#include <new>

#include "buffers/DataBuffer.h"
#include "core/fs/AppPaths.h"
#include "core/fs/FileHelpers.h"
#include "core/fs/SafeSave.h"
#include "core/io/StreamMem.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/RecordStatus.h"
#include "datamodel/records/TrendRing.h"
#include "files/MeasurementSetup.h"
#include "files/ProjectItem.h"
#include "online/OnlineQueue.h"
#include "online/OnlineQueueCfg.h"
#include "texts/TimeTexts.h"

namespace {

constexpr std::size_t kNameBytes = 128;
// This offset and the four after it count from the start of the record's header, not of the
// packet.
constexpr std::size_t kValueCountAt = 53;
constexpr std::size_t kDataLengthAt = 57;
constexpr std::size_t kStatusAt = 61;
constexpr std::size_t kHoldBackAt = 81;
constexpr std::size_t kAveragesAt = 87;
// A packet is a length word, the name, a header size word, the header, a data length word and the
// data, so the header starts at 4 + 128 + 4 = 136.
constexpr std::size_t kHeadAt = 4 + kNameBytes + 4;
constexpr std::size_t kDataAt = kHeadAt + MeasHeader::kSize + 4;
constexpr std::uint32_t kResultBlockSize = 79;
constexpr std::uint32_t kExtraResultBlockSize = 56;
constexpr int kRawType = 23;
constexpr std::uint64_t kMaxPacket = 0x7FFFFFFFull;

std::uint32_t GetU32(const BYTE* bytes) {
  // Puts the bytes together lowest first, whatever the machine's byte order or the address's
  // alignment. The top byte is cast before its shift because a plain int could run into the sign
  // bit.
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void PutU32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The values as little-endian 32-bit floats.
void PutFloats(std::uint8_t* at, const double* values, std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i) {
    const float f = static_cast<float>(values[i]);
    // On a little-endian machine the float's bytes already have the packet's order and can be
    // copied as they are.
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(at + 4 * i, &f, 4);
    } else {
      PutU32(at + 4 * i, std::bit_cast<std::uint32_t>(f));
    }
  }
}

// Negative seconds count as 0; cast to unsigned they would become an interval that practically
// never ends.
std::uint64_t Seconds(std::int64_t seconds) { return static_cast<std::uint64_t>(std::max<std::int64_t>(0, seconds)) * OnlineRegulator::kSecond; }

// One pair "unit,number"; false for a pair without a readable finite number.
bool ParsePair(const std::wstring& pair, std::wstring& unit, double& value) {
  const std::size_t comma = pair.find(L',');
  if (comma == std::wstring::npos) return false;
  unit = pair.substr(0, comma);
  // A value without a unit is listed as "$" or with nothing before the comma; thresholdForUnit
  // looks up an empty unit text under the same "$".
  if (unit.empty()) unit = L"$";
  const std::wstring number = pair.substr(comma + 1);
  wchar_t* end = nullptr;
  value = std::wcstod(number.c_str(), &end);
  // The number must fill the rest of the pair: "mV,5" is read, while "mV,", "mV,5x" and "mV,inf"
  // are refused.
  return end != number.c_str() && *end == 0 && std::isfinite(value);
}

// The listed value of the unit text; false when the list does not name it.
bool Listed(const CString& list, const std::wstring& unit, double& value) {
  const std::wstring text = list.GetString();
  std::size_t start = 0;
  // Entries are parted by semicolons, as in "V,0.1;mA,2". An unreadable entry is skipped and the
  // first readable one for the unit wins. The last entry needs no semicolon: its end is the text's
  // end, and the next start lies beyond it.
  while (start <= text.size()) {
    std::size_t end = text.find(L';', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring name;
    double number = 0.0;
    if (ParsePair(text.substr(start, end - start), name, number) && name == unit) {
      value = number;
      return true;
    }
    start = end + 1;
  }
  return false;
}

// The list's thresholds, extended up to count from the fallback; a non-finite entry takes
// the fallback's value.
void Extend(std::vector<double>& values, std::size_t count, const std::function<double(std::size_t)>& fallback) {
  // Entries keep their places: a list of one threshold for three values keeps entry 0 and takes 1
  // and 2 from the fallback.
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!std::isfinite(values[i])) values[i] = fallback(i);
  for (std::size_t i = values.size(); i < count; ++i) values.push_back(fallback(i));
}

}  // namespace

class OnlineRegulator::RegulatorLog final : public OnlineLogger {
 public:
  RegulatorLog(const CString& path, int lines) { logger_.Open(path, std::max(1, lines), 2); }
  void Log(const CString& text) override { logger_.WriteLog(0, L"%s", text); }

 private:
  Logger logger_;
};

OnlineRegulator::OnlineRegulator(OnlineData& data) : data_(data), buffer_(data.buffer()) {
  // The parameters must be loaded before the log is opened, which needs the level, the id and the
  // thresholds.
  loadParams();
  if (params_.logLevel != 0) openLog();
  TrendRing* ring = buffer_.GetLiveTrend();
  if (ring != nullptr && ring->HasArrays()) ring->AllocateMarks();
}

OnlineRegulator::~OnlineRegulator() = default;

// Takes the leading number and ignores what follows, so "0.05;x" gives 0.05; text that does not
// start with a finite number gives 0.
double OnlineRegulator::firstNumber(const CString& list) {
  const std::wstring text = list.GetString();
  wchar_t* end = nullptr;
  const double value = std::wcstod(text.c_str(), &end);
  return end != text.c_str() && std::isfinite(value) ? value : 0.0;
}

// An entry for the very unit wins; otherwise the unit table is searched for a listed unit that
// converts to it. With a factor of 1000 from V to mV, the entry "V,0.1" gives 100 for a value in
// mV. When several entries convert, the table's order decides, not the list's. Without a match the
// threshold is 0, which as an absolute limit or a minimum holds nothing back.
double OnlineRegulator::thresholdForUnit(const m7100::Unit& unit, const CString& list) {
  double value = 0.0;
  std::wstring text = unit.ToWString().GetString();
  if (text.empty()) text = L"$";
  if (Listed(list, text, value)) return value;
  for (std::uint32_t id = 2; id <= m7100::kMaxUnitId; ++id) {
    const m7100::UnitTableEntry& entry = m7100::GetUnitTableEntry(id);
    const std::string prefixes = entry.prefixes != nullptr ? entry.prefixes : " ";
    // A blank among the prefixes stands for the bare unit, and a unit without a prefix list is
    // tried only bare.
    for (char p : prefixes) {
      m7100::Unit candidate(id, p == ' ' ? m7100::kNoPrefix : m7100::GetPrefixIndex(p));
      double factor = 0.0;
      if (Listed(list, candidate.ToWString().GetString(), value) && m7100::GetUnitFactor(candidate, unit, factor))
        return value * factor;
    }
  }
  return 0.0;
}

// Both limits must be met. From l = 9 to c = 10 the distance is 1 and the relative change 1/9 =
// 0.11, so a = 0.5 and r = 0.05 report a change and a = 2 does not. The distance is taken between
// complex values, so a turn of phase at equal magnitude counts as well.
bool OnlineRegulator::isChanged(std::complex<double> c, std::complex<double> l, double a, double r) {
  const double d = std::abs(c - l);
  if (d < a) return false;
  // Against a zero value the quotient is infinite and any distance above 0 passes; for two zeros
  // it is not a number, the comparison fails and no change is reported.
  const double rel = d / std::min(std::abs(c), std::abs(l));
  return rel >= r;
}

void OnlineRegulator::loadParams() {
  const ProjectItem& item = buffer_.GetItem();
  // Without an on-line id of its own, the item is looked up under its item id.
  id_ = static_cast<int>(item.onlineId != 0 ? item.onlineId : item.id);
  const OnlineRegulatorCfg& cfg = GetOnlineQueueCfg().find(id_);
  const MeasurementSetup& setup = item.node.measurement;
  const MeasDef& def = buffer_.GetMeasDef();
  const std::size_t count = buffer_.GetOnlineValues().size();
  params_.logLevel = cfg.log;
  params_.delayAfterMin = setup.delayAfterMinimumFlag != 0 ? Seconds(setup.delayAfterMinimum) : Seconds(cfg.delayAfterMin);
  // A density duration forces all readings, whatever the script or the settings say.
  const bool density = def.GetDensityDuration() != 0;
  const double cfgRel = firstNumber(cfg.rel);
  const auto cfgAbs = [&](std::size_t i) { return thresholdForUnit(buffer_.GetUnit(static_cast<int>(i)), cfg.abs); };
  const auto cfgMin = [&](std::size_t i) { return thresholdForUnit(buffer_.GetUnit(static_cast<int>(i)), cfg.min); };
  if (setup.regulatorFlag != 0) {
    const OnlineRegulatorParams& script = setup.regulator;
    params_.fromScript = true;
    params_.allReadings = density || script.allReadings != 0;
    // Without on-line values there is nothing to compare, so the change check is off, here and in
    // the branch below.
    params_.checkChanges = count > 0 && script.checkChanges != 0;
    params_.alwaysSaveFirst = script.optionByte != 0;
    params_.saveInterval = Seconds(script.saveInterval);
    params_.minInterval = Seconds(script.secondInterval);
    params_.rel = script.relativeThresholds;
    params_.abs = script.absoluteThresholds;
    params_.min = script.minimumThresholds;
  } else {
    params_.allReadings = density || cfg.allReadings;
    params_.checkChanges = count > 0 && cfg.adaptive;
    params_.alwaysSaveFirst = cfg.alwaysSaveFirstAfterCondition;
    params_.minInterval = Seconds(cfg.minInterval);
    // The save interval depends on the kind of measurement: value, binary and raw types take the
    // statics interval, and the others the long or the short one by their value count. A count
    // equal to the maximum is still short.
    if (def.IsValueType() || def.IsBinary() || static_cast<int>(def.type) == kRawType) {
      params_.saveInterval = Seconds(cfg.staticsIntervalSave);
    } else if (def.GetValueCount() > cfg.shortDynamicMaxSamples) {
      params_.saveInterval = Seconds(cfg.longDynamicsIntervalSave);
    } else {
      params_.saveInterval = Seconds(cfg.shortDynamicsIntervalSave);
    }
    writeRelFile(cfgRel);
  }
  // Runs after both branches so that the three lists cover all on-line values; what a script
  // leaves out comes from the settings.
  Extend(params_.rel, count, [&](std::size_t) { return cfgRel; });
  Extend(params_.abs, count, cfgAbs);
  Extend(params_.min, count, cfgMin);
}

// Keeps the relative threshold as the eight bytes of a double, lowest first, in a file named by
// the id, such as "00042". A failure is logged and the regulator goes on without the file.
void OnlineRegulator::writeRelFile(double rel) const {
  const std::wstring folder = AppPaths::Get().GetRegulatorPath();
  if (AppPaths::Get().RootDir.empty()) return;
  wchar_t name[16];
  std::swprintf(name, 16, L"%05d", id_);
  std::uint8_t bytes[8];
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(rel);
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  try {
    CreateDirThrowing(CString(folder.c_str()));
    if (!SafeSaveFile(folder + L"/" + name, bytes, sizeof bytes))
      MainLog.WriteLog(0, L"OnlineRegulator %d: cannot write %s", id_, folder + L"/" + name);
  } catch (const std::exception& e) {
    MainLog.WriteLog(0, L"OnlineRegulator %d: %hs", id_, e.what());
  }
}

// Without a root directory or a log folder log_ stays null, which onCellWrite tests before it
// writes.
void OnlineRegulator::openLog() {
  if (AppPaths::Get().RootDir.empty()) return;
  const std::wstring folder = AppPaths::Get().GetRegulatorsLogPath();
  try {
    CreateDirThrowing(CString(folder.c_str()));
  } catch (const std::exception& e) {
    MainLog.WriteLog(0, L"OnlineRegulator %d: %hs", id_, e.what());
    return;
  }
  CString path;
  path.Format(L"%s/regulator.%05d.%05d.log", folder, static_cast<int>(buffer_.GetItem().id), id_);
  log_ = std::make_unique<RegulatorLog>(path, GetOnlineQueueCfg().find(id_).logLines);
  CString text;
  log_->Log(L"****************************************");
  char name[128];
  buffer_.GetItem().FormatName(name, sizeof name, true);
  text.Format(L"%hs", name);
  log_->Log(text);
  log_->Log(params_.fromScript ? L"params from script" : L"params from cfg");
  text.Format(L"all readings: %d, check changes: %d, check interval: %d, save interval: %I64u, delay after min: %I64u",
              params_.allReadings ? 1 : 0, params_.checkChanges ? 1 : 0, params_.checkInterval ? 1 : 0,
              params_.saveInterval / kSecond, params_.delayAfterMin / kSecond);
  log_->Log(text);
  const wchar_t* prefix = params_.fromScript ? L"script " : L"";
  for (std::size_t i = 0; i < params_.rel.size(); ++i) {
    text.Format(L"%srel[%d] = %g, %sabs[%d] = %g, %smin[%d] = %g", prefix, static_cast<int>(i), params_.rel[i], prefix,
                static_cast<int>(i), params_.abs[i], prefix, static_cast<int>(i), params_.min[i]);
    log_->Log(text);
  }
  log_->Log(L"****************************************");
}

// Null unless the level is above 2 and the log could be opened, so callers must test the result.
OnlineLogger* OnlineRegulator::getLogger() { return params_.logLevel > 2 ? log_.get() : nullptr; }

void OnlineRegulator::allocate(Snapshot& snapshot) {
  // A copy, because the data length is patched into it below and the record's own header must stay
  // as it is.
  MeasHeader::Bytes header = data_.header();
  const std::uint64_t count = GetU32(header.data() + kValueCountAt);
  const std::uint64_t leading = static_cast<std::uint64_t>(std::max(0, buffer_.GetLeadingValueCount()));
  // Leading values are added only when the header counts any values; with a count of 0 the packet
  // ends after the data length word.
  const std::uint64_t n = count == 0 ? 0 : count + leading;
  // The arrays hold the kind's own count: a header that claims more gets zeros, never
  // bytes read beyond an array.
  const std::uint64_t readable =
      buffer_.GetValueCount() > 0 ? std::min(n, static_cast<std::uint64_t>(buffer_.GetValueCount()) + leading) : n;
  // With a header claiming 100 values, 2 leading ones and arrays of 80 + 2, n is 102 and readable
  // is 82; the last 20 places of an array are filled with zeros.
  std::vector<const double*> doubles(buffer_.GetMainArrays().begin(), buffer_.GetMainArrays().end());
  doubles.insert(doubles.end(), buffer_.GetDerivedArrays().begin(), buffer_.GetDerivedArrays().end());
  const auto& bytes = buffer_.GetByteArrays();
  const auto& blocks = buffer_.GetResultBlocks();
  const auto& extraBlocks = buffer_.GetExtraResultBlocks();
  const std::uint64_t extra = n == 0 ? 0 : buffer_.GetExtraDataSize();
  // For 10 values in two double arrays and one byte array, without blocks or extra data, this
  // gives 10 * (4 * 2 + 1) = 90 bytes.
  const std::uint64_t length =
      n == 0 ? 0
             : n * (4 * doubles.size() + bytes.size() + kResultBlockSize * blocks.size() +
                    kExtraResultBlockSize * extraBlocks.size()) +
                   extra;
  std::vector<std::uint8_t>& packet = snapshot.packet;
  try {
    // Tested before the resize: the length words are 32 bits wide. A packet that is too large
    // takes the same way out as one for which memory is lacking.
    if (kDataAt + length > kMaxPacket) throw std::bad_alloc();
    // Reused between records: every byte below is written or zeroed, so nothing of an
    // older record stays.
    packet.resize(kDataAt + length);
  } catch (const std::bad_alloc&) {
    MainLog.WriteLog(0, L"OnlineRegulator %u: alloc error", buffer_.GetItem().id);
    // The empty packet marks the failure; storeValue refuses it, so nothing is pushed.
    packet.clear();
    return;
  }
  // The queue's length word does not count its own four bytes.
  PutU32(packet.data(), static_cast<std::uint32_t>(packet.size() - 4));
  std::memset(packet.data() + 4, 0, kNameBytes);
  // At most 127 bytes are copied into the zeroed field, so the name always ends with a zero.
  std::memcpy(packet.data() + 4, data_.opcname(), strnlen(data_.opcname(), kNameBytes - 1));
  PutU32(packet.data() + 4 + kNameBytes, MeasHeader::kSize);
  // Must be patched before the header is copied into the packet on the next line.
  PutU32(header.data() + kDataLengthAt, static_cast<std::uint32_t>(length));
  std::memcpy(packet.data() + kHeadAt, header.data(), header.size());
  PutU32(packet.data() + kHeadAt + MeasHeader::kSize, static_cast<std::uint32_t>(length));
  if (n == 0) return;
  std::uint8_t* at = packet.data() + kDataAt;
  for (const double* array : doubles) {
    PutFloats(at, array, readable);
    std::memset(at + 4 * readable, 0, 4 * (n - readable));
    at += 4 * n;
  }
  for (const BYTE* array : bytes) {
    std::memcpy(at, array, readable);
    std::memset(at + readable, 0, n - readable);
    at += n;
  }
  for (const BYTE* block : blocks) {
    std::memcpy(at, block, kResultBlockSize);
    at += kResultBlockSize;
  }
  for (const BYTE* block : extraBlocks) {
    std::memcpy(at, block, kExtraResultBlockSize);
    at += kExtraResultBlockSize;
  }
  std::uint8_t* const end = packet.data() + packet.size();
  // The length counts the blocks once per value, so room can remain after the copies. The packet's
  // memory is reused, and zeroing clears what an older record left there.
  std::memset(at, 0, static_cast<std::size_t>(end - at));
  if (extra != 0) {
    m7100::StreamMem stream;
    // The extra data starts right behind the last copied block; if the stream cannot be attached,
    // the zeros stay.
    if (stream.Attach(at, static_cast<std::uint32_t>(extra))) buffer_.WriteExtraData(stream);
  }
}

// Keeps the values of step together with the packet, so that a snapshot stored one write later
// still carries its own time, values and status and not those of the current record.
void OnlineRegulator::takeSnapshot() {
  snapshot_.time = time_;
  snapshot_.values = values_;
  snapshot_.head = head_;
  snapshot_.error = error_;
  snapshot_.averages = averages_;
  allocate(snapshot_);
}

bool OnlineRegulator::storeValue(Snapshot& snapshot, char letter) {
  // Refuses a record no newer than the last stored one, so a snapshot already sent does not go out
  // twice. Callers that must store whatever the last time was set lastStore_ to 0 first.
  if (snapshot.time <= lastStore_ || snapshot.packet.empty()) return false;
  data_.reason.store(letter);
  ++stores_;
  if (snapshot.error) ++errorStores_;
  if (letter >= 'A' && letter <= 'Z') ++perReason_[letter - 'A'];
  if (OnlineQueue* queue = GetOnlineQueue()) queue->push(snapshot.packet);
  // Only a record with averages becomes the reference for later changes. One without them sets
  // just the time, and only when none is held, so that lastValues_ never comes from an empty
  // reading.
  if (snapshot.averages != 0) {
    lastStore_ = snapshot.time;
    lastValues_ = snapshot.values;
  } else if (lastStore_ == 0) {
    lastStore_ = snapshot.time;
  }
  lastHead_ = snapshot.head;
  if (TrendRing* ring = buffer_.GetLiveTrend()) {
    // The ring is changed under the buffer's lock here and in showCounts.
    buffer_.Lock();
    ring->MarkAtTime(U64ToFileTime(snapshot.time));
    buffer_.Unlock();
  }
  CString part;
  part.Format(L"stores: %u/%u, %c; ", stores_, writes_, static_cast<wchar_t>(letter));
  line_ += part;
  return true;
}

bool OnlineRegulator::snapAndStore(char letter) {
  takeSnapshot();
  return storeValue(snapshot_, letter);
}

// Returns the state before this record, from which step sees the minimum being reached or lost.
// One value at its threshold is enough, and a value without a threshold counts as reached; with no
// values at all the minimum is not reached.
bool OnlineRegulator::updateMinimum() {
  const bool before = minReached_;
  bool reached = false;
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (i >= params_.min.size() || std::abs(values_[i]) >= params_.min[i]) {
      reached = true;
      break;
    }
  }
  if (!reached) {
    // The delay runs from the last record below the minimum. With a delay of 5 s and that record
    // at 100 s, one at 103 s still counts as not reached and one at 105 s does. Once reached, the
    // state is not delayed again.
    lastBelowMin_ = time_;
  } else if (!before && time_ - lastBelowMin_ < params_.delayAfterMin) {
    reached = false;
    line_ += L"min ok with delay: 0; ";
  }
  minReached_ = reached;
  return before;
}

bool OnlineRegulator::checkChanges() {
  // Compared with the last stored values, not the last written ones, so a slow drift adds up: with
  // an absolute limit of 0.5, a relative one of 0 and 1.0 stored, 1.2 and 1.4 pass by and 1.6 is
  // stored. The count is the shortest list's, so nothing is compared before a first reference
  // exists.
  const std::size_t count = std::min({values_.size(), lastValues_.size(), params_.abs.size(), params_.rel.size()});
  for (std::size_t i = 0; i < count; ++i) {
    if (params_.minInterval != 0 && time_ - lastStore_ < params_.minInterval) continue;
    if (isChanged(values_[i], lastValues_[i], params_.abs[i], params_.rel[i])) {
      CString part;
      part.Format(L"abs change: %g; rel change: %g; ", std::abs(values_[i] - lastValues_[i]),
                  std::abs(values_[i] - lastValues_[i]) / std::min(std::abs(values_[i]), std::abs(lastValues_[i])));
      line_ += part;
      return snapAndStore('C');
    }
  }
  return false;
}

bool OnlineRegulator::step() {
  ++writes_;
  // This letter remains when the record is not stored; storeValue replaces it with the reason.
  data_.reason.store('X');
  const MeasHeader::Bytes& header = data_.header();
  // The 64-bit time lies in the header as two words, the low one at 4 and the high one at 8.
  time_ = static_cast<std::uint64_t>(GetU32(header.data() + 8)) << 32 | GetU32(header.data() + 4);
  head_ = GetU32(header.data() + kStatusAt);
  error_ = m7100::HasOtherStatus(true, true, head_);
  averages_ = GetU32(header.data() + kAveragesAt);
  values_.clear();
  for (const auto& [re, im] : buffer_.GetOnlineValues()) values_.emplace_back(re, im);
  bool wasReached = minReached_;
  // With an error or with all readings the minimum is not judged and its state stays, so
  // wasReached equals minReached_ and no crossing is seen.
  if (!error_ && !params_.allReadings) wasReached = updateMinimum();

  if (!started_ || (params_.alwaysSaveFirst && header[kHoldBackAt] == 1)) {
    // With 0 here storeValue's time test cannot refuse the record on account of an earlier store.
    lastStore_ = 0;
    started_ = true;
    return snapAndStore('S');
  }
  if (params_.allReadings) {
    lastStore_ = 0;
    return snapAndStore('A');
  }
  // storeValue remembers the status, so an error that lasts unchanged is stored once and not at
  // each write.
  if (error_ && head_ != lastHead_) return snapAndStore('H');
  // Leaves without a new snapshot, so the one kept is still the last record that had something to
  // show.
  if (averages_ == 0) return false;
  // The clock has gone back. Without the reset storeValue would refuse records until the time
  // passed the old store again. The test also keeps the unsigned differences below from wrapping.
  if (time_ < lastStore_) {
    lastStore_ = 0;
    return snapAndStore('T');
  }
  if (params_.checkChanges && minReached_) {
    if (!wasReached && !snapshot_.error) {
      // The kept record, the last before the minimum was reached, must go out first, as
      // snapAndStore overwrites it. Its result stands last in the return so that the current
      // record is stored in either case.
      const bool stored = storeValue(snapshot_, 'N');
      return snapAndStore('F') || stored;
    }
    if (checkChanges()) return true;
  }
  // The first record below the minimum after it had been reached is stored too, so the end of the
  // signal is sent.
  if (params_.checkChanges && !minReached_ && wasReached) return snapAndStore('M');
  if (params_.checkInterval && minReached_ && time_ - lastStore_ >= params_.saveInterval) return snapAndStore('I');
  // Kept for the next write, which may need it as the record before the minimum.
  takeSnapshot();
  return false;
}

void OnlineRegulator::onCellWrite() {
  // Emptied first, because the steps below append their notes to it for the log line.
  line_.Empty();
  const bool stored = step();
  showCounts();
  // Level 1 logs only the writes that led to a store, higher levels the others as well.
  if (!log_ || params_.logLevel == 0 || (params_.logLevel == 1 && !stored)) return;
  CString text;
  text.Format(L"%hs; head: 0x%08X; error: %d; ", FormatSystemTimeOf(U64ToFileTime(time_)), head_, error_ ? 1 : 0);
  for (std::size_t i = 0; i < values_.size(); ++i) {
    CString part;
    // The four numbers are the real part, the imaginary part, the magnitude and the phase in
    // degrees.
    part.Format(L"val%d: %g, %g, %g, %g; ", static_cast<int>(i), values_[i].real(), values_[i].imag(),
                std::abs(values_[i]), std::arg(values_[i]) * 180.0 / 3.14159265358979323846);
    text += part;
  }
  CString tail;
  tail.Format(L"avgs: %u; min ok: %d; ", averages_, minReached_ ? 1 : 0);
  log_->Log(text + tail + line_);
}

// The trend graph draws the text beside its marked points: the stores out of the writes.
void OnlineRegulator::showCounts() {
  TrendRing* ring = buffer_.GetLiveTrend();
  if (ring == nullptr) return;
  // Called after step, so the current write is counted: 3 stores out of 10 writes read "3/10".
  const std::wstring counts = L"  " + std::to_wstring(stores_) + L"/" + std::to_wstring(writes_);
  buffer_.Lock();
  ring->SetLabel(counts);
  buffer_.Unlock();
}
