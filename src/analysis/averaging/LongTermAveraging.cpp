/*
 * Turns a stream of measured values into interval averages, ages these through a chain of sliding
 * windows, and saves and restores that state. AddValue drives it: StartInterval places the running
 * interval and moves the windows, CloseInterval fills the status slots from the accumulators, and
 * AfterClose refreshes baseline, log and backup. The windows move when an interval starts and the
 * previous average enters them at the following close, so both steps depend on that order. State
 * leaves as nested chunks or as a JSON tree; the baseline is in neither form, so Load and ReadTree
 * derive it again.
 */
#include "analysis/averaging/LongTermAveraging.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <sstream>

#include <json/json.h>

#include "analysis/averaging/LongTermAveragingLimits.h"
#include "core/fs/SafeSave.h"
#include "core/io/Chunk.h"
#include "core/io/StreamFileBuffered.h"
#include "core/io/StreamMem.h"
#include "core/values/FileTimes.h"
#include "core/values/ValueFunctions.h"

namespace SignalAnalysis {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The length word, two times, the count, three doubles and two flag bytes: 4 + 16 + 4 + 24 + 2 =
// 50. It must change together with the fields that WriteTo puts into this chunk.
constexpr std::uint32_t kIntervalChunkSize = 50;
// Outer length word, status record, interval chunk and block count.
constexpr std::uint32_t kFixedChunkSize = 4 + StaticValues::kChunkSize + kIntervalChunkSize + 4;
constexpr int kLogLinesPerFile = 2000;
constexpr int kLogFiles = 2;

FILETIME ToFileTime(std::int64_t t) { return pm::MakeFileTime(static_cast<std::uint64_t>(t)); }
std::int64_t FromFileTime(const FILETIME& t) { return static_cast<std::int64_t>(pm::FileTimeValue(t)); }

// t rounded down to a whole multiple of the span (FILETIMEs are never negative here).
std::int64_t FloorTo(std::int64_t t, std::int64_t span) {
  // A span of 0 would divide by zero below; the time is then its own grid point.
  if (span <= 0) return t;
  std::int64_t q = t / span;
  // Integer division truncates towards zero, so a negative time needs one step more: -7 with a
  // span of 5 gives q = -1, and -5 is not -7, so q becomes -2 and the result -10.
  if (t < 0 && q * span != t) --q;
  return q * span;
}

std::ostream& WriteTime(std::ostream& out, std::int64_t t) { return WriteFileTime(out, ToFileTime(t)); }

}  // namespace

// Starting from the infinities, the first value replaces both extremes through min and max, and an
// interval without values cannot disturb the extremes of a block it later joins.
LongTermAveraging::Interval::Interval() : minimum(kInfinity), maximum(-kInfinity) {}

bool LongTermAveraging::Interval::operator==(const Interval& other) const {
  // A plain comparison would make a state holding a NaN differ from its own copy.
  return begin == other.begin && end == other.end && count == other.count && EqualOrBothNaN(sum, other.sum) &&
         EqualOrBothNaN(minimum, other.minimum) && EqualOrBothNaN(maximum, other.maximum) &&
         completed == other.completed && started == other.started;
}

bool LongTermAveraging::Block::operator==(const Block& other) const {
  if (begin != other.begin || end != other.end || completed != other.completed) return false;
  // The form with both end iterators is false for different lengths. The samples are compared
  // through the pointers, since two separately loaded states never share sample objects.
  return std::equal(samples.begin(), samples.end(), other.samples.begin(), other.samples.end(),
                    [](const auto& a, const auto& b) { return a->value == b->value; });
}

LongTermAveraging::LongTermAveraging(const LongTermAveragingLimits* limits, const std::wstring& path,
                                     bool logInitialState, int savePeriod, const LongTermAveragingSetup& setup)
    : limits_(limits), path_(path), savePeriod_(savePeriod), report_(setup.report), baseline_(m7100::UndefinedValue()) {
  status_.live.value = m7100::UndefinedValue();
  status_.fastChange.value = m7100::UndefinedValue();
  // The durations come from the settings and are not part of the backup, so they are set before
  // Load, which leaves them as they are.
  interval_.duration = setup.intervalDuration;
  for (int k = 0; k < kBlockCount; ++k) blocks_[k].duration = setup.blockDurations[k];
  Load();
  if (report_ > 0) {
    log_.Open(CString(path_ + L".log"), kLogLinesPerFile, kLogFiles);
    if (logInitialState) LogInitialState();
  }
}

// Keeps the running interval and the closes since the last periodic save, which would otherwise be
// lost on a normal shutdown.
LongTermAveraging::~LongTermAveraging() {
  Save();
  log_.CloseFile();
}

// ---- Averaging

void LongTermAveraging::StartInterval(std::int64_t t) {
  // CloseInterval leaves begin and end in place, so the closed interval can still be seen here and
  // the next one can join it without a gap.
  const bool hadInterval = interval_.end > interval_.begin;
  if (hadInterval) {
    interval_.begin = interval_.end;
    interval_.end = interval_.begin + interval_.duration;
  }
  // The adjoining interval is used if it contains t; otherwise the grid decides. After 10:00 to
  // 11:00, a value at 11:00:05 gets 11:00 to 12:00, while one at 14:20 skips ahead to 14:00 to
  // 15:00.
  if (!hadInterval || t < interval_.begin || t >= interval_.end) {
    interval_.begin = FloorTo(t, interval_.duration);
    interval_.end = interval_.begin + interval_.duration;
  }
  // Block 0 has to end where the running interval begins: the average in slot 0 lies just before
  // that point and is handed to the block at the next close.
  AdvanceBlock(0, interval_.begin);
  interval_.started = 1;
}

// A value is never split at a boundary. With an interval from 10:00 to 11:00, a value from
// 10:59:50 to 11:00:10 counts whole for it and then closes it. One call can close two intervals:
// the running one because the value lies outside it, and the new one because the value reaches its
// end.
void LongTermAveraging::AddValue(std::int64_t begin, std::int64_t end, double value) {
  if (report_ >= 2) {
    std::ostringstream line;
    WriteTime(line, begin) << " - ";
    WriteTime(line, end) << ": " << value << "\n";
    pendingLog_ += line.str();
  }
  // A reversed span counts as a single point at begin.
  if (end < begin) end = begin;
  bool closed = false;
  // After a close no interval runs until the next value arrives, so a pause in the data creates no
  // empty intervals.
  if (!interval_.started) {
    StartInterval(begin);
  } else if (end < interval_.begin || begin >= interval_.end) {
    // The value lies wholly before or after the running interval, which is closed with what it
    // has, even if its time is not full.
    CloseInterval();
    closed = true;
    StartInterval(begin);
  }
  if (m7100::IsPositiveValue(value)) {
    interval_.sum += value;
    interval_.minimum = std::min(interval_.minimum, value);
    interval_.maximum = std::max(interval_.maximum, value);
    ++interval_.count;
  }
  // Reaching the end closes at once, without waiting for a later value to show that the interval
  // is over.
  if (end >= interval_.end) {
    CloseInterval();
    closed = true;
  }
  status_.live.time = ToFileTime(begin);
  status_.live.value = value;
  status_.live.minimum = interval_.minimum;
  status_.live.maximum = interval_.maximum;
  // Runs after the live fields are set, so that log and backup include this value, and before
  // UpdateFastChange, which divides by the baseline refreshed here. Two closes in one call count
  // as one towards the save period.
  if (closed) AfterClose();
  UpdateFastChange();
}

void LongTermAveraging::AfterClose() {
  UpdateBaseline();
  LogClose();
  if (++closesSinceSave_ >= savePeriod_) {
    Save();
    closesSinceSave_ = 0;
  }
}

void LongTermAveraging::CloseInterval() {
  StaticValuesAverage& slot = status_.averages[0];
  // The average leaving slot 0 is copied into a sample of its own, because the slot is overwritten
  // below. Before the first close the slot is not completed, and its empty record must not enter a
  // block.
  if (slot.completed) AddToBlock(0, std::make_shared<m7100::LongTermAverage>(m7100::LongTermAverage{slot}));
  slot.completed = 1;
  slot.begin = ToFileTime(interval_.begin);
  slot.end = ToFileTime(interval_.end);
  slot.count = interval_.count;
  // An interval without usable values gets the average 0 rather than 0 / 0.
  slot.average = interval_.count ? interval_.sum / interval_.count : 0.0;
  slot.minimum = interval_.minimum;
  slot.maximum = interval_.maximum;
  interval_.count = 0;
  interval_.sum = 0.0;
  interval_.minimum = kInfinity;
  interval_.maximum = -kInfinity;
  interval_.completed = 0;
  interval_.started = 0;
  // Comes last, since the hand-over above may have added a sample to any of the blocks.
  for (int k = 0; k < kBlockCount; ++k) UpdateBlockSlot(k);
}

// Stores the average in the first block, from k on, whose window it touches and whose newest
// sample it does not overlap. If no block takes it, it is dropped.
void LongTermAveraging::AddToBlock(int k, const std::shared_ptr<m7100::LongTermAverage>& average) {
  Block& block = blocks_[k];
  const std::int64_t begin = FromFileTime(average->value.begin);
  const std::int64_t end = FromFileTime(average->value.end);
  // Samples are appended at the back, so the overlap test against the last one keeps them in time
  // order; AdvanceBlock relies on this when it trims from both ends.
  bool stored = false;
  // An average that overlaps what the block holds already came by another way.
  const bool overlapsLast = !block.samples.empty() && begin < FromFileTime(block.samples.back()->value.end);
  if (!overlapsLast && end > block.begin && begin < block.end) {
    block.samples.push_back(average);
    stored = true;
  }
  if (!stored && k + 1 < kBlockCount) AddToBlock(k + 1, average);
}

// Moves the window of block k so that it reaches up to t, then moves the next block up to the new
// begin. With the default spans of 23 hours, 6 days and 21 days, the filled windows lie end to end
// behind slot 0, and slot and blocks together span one day, one week and four weeks.
void LongTermAveraging::AdvanceBlock(int k, std::int64_t t) {
  Block& block = blocks_[k];
  if (block.end <= block.begin || t < block.begin) {
    // A new window, or one that lies after t because time went back, starts at t and fills
    // forwards; it is not completed until t reaches its end.
    block.begin = t;
    block.end = t + block.duration;
    block.completed = 0;
  } else if (t > block.end) {
    // A filled window slides with its length unchanged: with a length of 23 hours, a t one hour
    // past the end moves begin on by one hour.
    block.end = t;
    block.begin = t - block.duration;
    block.completed = 1;
  } else {
    // While t is still inside, the window stays put. Its begin is then unchanged, so the later
    // blocks need no move either.
    if (t == block.end) block.completed = 1;
    return;
  }
  // The next window must move before the samples do: AddToBlock refuses a sample that begins at or
  // after the window's end, and the one sliding out here may begin exactly there.
  if (k + 1 < kBlockCount) AdvanceBlock(k + 1, block.begin);
  while (!block.samples.empty() && FromFileTime(block.samples.front()->value.end) <= block.begin) {
    if (k + 1 < kBlockCount) AddToBlock(k + 1, block.samples.front());
    block.samples.pop_front();
  }
  // After a step back in time, samples beyond the new window have no place in it and are
  // discarded, not passed on.
  while (!block.samples.empty() && FromFileTime(block.samples.back()->value.begin) >= block.end)
    block.samples.pop_back();
}

// Rebuilds slot k + 1 from the samples of block k; slot 0 belongs to the last closed interval.
void LongTermAveraging::UpdateBlockSlot(int k) {
  const Block& block = blocks_[k];
  StaticValuesAverage& slot = status_.averages[k + 1];
  slot.begin = ToFileTime(block.begin);
  slot.end = ToFileTime(block.end);
  slot.completed = block.completed;
  std::uint64_t count = 0;
  double weighted = 0.0;
  slot.minimum = kInfinity;
  slot.maximum = -kInfinity;
  for (const auto& sample : block.samples) {
    count += sample->value.count;
    // Weighted by count, so that sparse intervals do not pull the result: averages 2 from 10
    // values and 5 from 20 give (20 + 100) / 30 = 4, not 3.5.
    weighted += sample->value.count * sample->value.average;
    slot.minimum = std::min(slot.minimum, sample->value.minimum);
    slot.maximum = std::max(slot.maximum, sample->value.maximum);
  }
  slot.count = static_cast<std::uint32_t>(count);
  slot.average = count ? weighted / static_cast<double>(count) : 0.0;
}

// Takes the lowest interval average held by block 0. The interval in slot 0 is not among them yet,
// so the ratio compares it with earlier ones.
void LongTermAveraging::UpdateBaseline() {
  const Block& day = blocks_[0];
  if (day.samples.empty()) {
    baseline_ = m7100::UndefinedValue();
    return;
  }
  std::optional<double> lowest;
  for (const auto& sample : day.samples)
    if (m7100::IsDefined(sample->value.average) && (!lowest || sample->value.average < *lowest))
      lowest = sample->value.average;
  // With samples present but no defined average among them the baseline is 0, whereas a block
  // without samples leaves it undefined.
  baseline_ = lowest.value_or(0.0);
}

// Gives a ratio if the last interval's average is positive and above the limit and a baseline
// exists; without a limits object the limit is 0. A baseline of 0 makes the quotient infinite,
// which the cap turns into kMaxRatio.
void LongTermAveraging::UpdateFastChange() {
  const double limit = limits_ ? limits_->GetLimitPercent() : 0.0;
  const double a = status_.averages[0].average;
  if (m7100::IsDefined(baseline_) && m7100::IsPositiveValue(a) && m7100::IsDefined(limit) && a > limit)
    status_.fastChange.value = std::min(a / baseline_, kMaxRatio);
  else
    status_.fastChange.value = m7100::UndefinedValue();
}

// ---- Diagnostic log

void LongTermAveraging::LogInitialState() {
  const std::string dashes(71, '-');
  std::ostringstream text;
  text << dashes << "\nINIT STATE:\n";
  status_.ToText(text);
  text << dashes;
  log_.WriteRaw(text.str());
  log_.CloseFile();
}

// From report level 1 the status is written at a close; from level 2 the values collected by
// AddValue come first, and the slots with their samples follow.
void LongTermAveraging::LogClose() {
  if (report_ <= 0) return;
  std::ostringstream text;
  text << pendingLog_;
  pendingLog_.clear();
  // Marks an interval whose average rests on a single value.
  if (status_.averages[0].count == 1) text << "!!!\n";
  status_.ToText(text);
  if (report_ >= 2) {
    status_.averages[0].ToText(text);
    text << "\n";
    for (int k = 0; k < kBlockCount; ++k) {
      status_.averages[k + 1].ToText(text);
      text << " {";
      for (const auto& sample : blocks_[k].samples) {
        text << "{";
        sample->value.ToText(text);
        text << "}, ";
      }
      text << "}\n";
    }
  }
  text << "\n";
  log_.WriteRaw(text.str());
  log_.CloseFile();
}

// ---- Backup file

std::uint32_t LongTermAveraging::ChunkSize() const {
  std::uint32_t size = kFixedChunkSize;
  for (const Block& block : blocks_) size += BlockChunkSize(block.samples.size());
  return size;
}

// The order of the fields is the file format and must match ReadFrom and ReadBlock. The durations
// are not written.
bool LongTermAveraging::WriteTo(m7100::Stream& stream) const {
  ChunkWriter outer;
  if (!outer.Begin(stream, ChunkSize()) || !status_.WriteChunk(stream)) return false;
  ChunkWriter interval;
  if (!interval.Begin(stream, kIntervalChunkSize) || !stream.WriteI64(interval_.begin) ||
      !stream.WriteI64(interval_.end) || !stream.WriteU32(interval_.count) || !stream.WriteDouble(interval_.sum) ||
      !stream.WriteDouble(interval_.minimum) || !stream.WriteDouble(interval_.maximum) ||
      !stream.WriteU8(interval_.completed) || !stream.WriteU8(interval_.started) || !interval.End())
    return false;
  if (!stream.WriteU32(kBlockCount)) return false;
  for (const Block& block : blocks_) {
    ChunkWriter writer;
    if (!writer.Begin(stream, BlockChunkSize(block.samples.size())) || !stream.WriteI64(block.begin) ||
        !stream.WriteI64(block.end) || !stream.WriteU32(static_cast<std::uint32_t>(block.samples.size())))
      return false;
    for (const auto& sample : block.samples)
      if (!sample->value.WriteChunk(stream)) return false;
    if (!stream.WriteU8(block.completed) || !writer.End()) return false;
  }
  return outer.End();
}

namespace {

// A flag byte of a damaged file other than 0 counts as set, and is held as 1: the tree form
// carries flags as true and false only.
bool ReadFlag(ChunkReader& reader, std::uint8_t& flag) {
  if (!reader.ReadU8(flag)) return false;
  flag = flag != 0 ? 1 : 0;
  return true;
}

bool ReadBlock(m7100::Stream& stream, LongTermAveraging::Block& block) {
  // Taken before the reader starts, because the chunk length is measured from the length word on.
  const std::int64_t start = stream.Tell();
  ChunkReader reader;
  std::uint32_t count = 0;
  if (!reader.Begin(stream) || !reader.ReadI64(block.begin) || !reader.ReadI64(block.end) || !reader.ReadU32(count))
    return false;
  // A damaged count must not allocate or invent samples: no more than the bytes of the
  // chunk that the stream really holds have room for. The declared length alone is not
  // enough: a sample whose length runs past the end of the data leaves every later one
  // "beyond the chunk", where it would be appended with its defaults.
  const std::int64_t size = stream.Size();
  // Without position and size the sample count cannot be checked, so this counts as a read error.
  if (start < 0 || size < 0) {
    stream.SetError(m7100::Read);
    return false;
  }
  const std::int64_t present = std::min<std::int64_t>(reader.Length(), size - start);
  // The 25 bytes are the part of a block without samples: length word, two times, count and flag.
  // If the bytes present are 25 plus two and a half samples, room is 2, and a stored count of 1000
  // is cut to 2.
  const std::int64_t room = present > 25 ? (present - 25) / StaticValuesAverage::kChunkSize : 0;
  count = static_cast<std::uint32_t>(std::min<std::int64_t>(count, room));
  block.samples.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    auto sample = std::make_shared<m7100::LongTermAverage>();
    bool inside = false;
    if (!reader.IsInside(inside)) return false;
    if (inside && !sample->value.ReadChunk(stream)) return false;
    block.samples.push_back(std::move(sample));
  }
  return ReadFlag(reader, block.completed) && reader.End();
}

}  // namespace

// Overwrites the members as it goes, so a failure leaves a mix of old and new state; Load keeps a
// copy for that case. Where the outer chunk ends early, the status, interval or blocks that are
// not inside keep their values.
bool LongTermAveraging::ReadFrom(m7100::Stream& stream) {
  ChunkReader outer;
  if (!outer.Begin(stream)) return false;
  bool inside = false;
  if (!outer.IsInside(inside)) return false;
  if (inside && !status_.ReadChunk(stream)) return false;
  if (!outer.IsInside(inside)) return false;
  if (inside) {
    ChunkReader interval;
    if (!interval.Begin(stream) || !interval.ReadI64(interval_.begin) || !interval.ReadI64(interval_.end) ||
        !interval.ReadU32(interval_.count) || !interval.ReadDouble(interval_.sum) ||
        !interval.ReadDouble(interval_.minimum) || !interval.ReadDouble(interval_.maximum) ||
        !ReadFlag(interval, interval_.completed) || !ReadFlag(interval, interval_.started) || !interval.End())
      return false;
  }
  std::uint32_t blocks = 0;
  if (!outer.ReadU32(blocks)) return false;
  // Blocks beyond kBlockCount are not read, so a larger stored number cannot run past the array.
  for (std::uint32_t i = 0; i < std::min<std::uint32_t>(blocks, kBlockCount); ++i) {
    if (!outer.IsInside(inside)) return false;
    if (!inside) break;
    if (!ReadBlock(stream, blocks_[i])) return false;
  }
  return outer.End();
}

// An empty string means failure; a written state is never empty, as it has at least the fixed
// part.
std::string LongTermAveraging::SaveToBytes() const {
  std::string bytes(ChunkSize(), '\0');
  m7100::StreamMem stream;
  if (!stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())) || !WriteTo(stream)) return {};
  return bytes;
}

bool LongTermAveraging::Save() const {
  if (path_.empty()) return false;
  const std::string bytes = SaveToBytes();
  return !bytes.empty() && SafeSaveFile(path_, bytes);
}

bool LongTermAveraging::Load() {
  if (path_.empty()) return false;
  // The object itself cannot be copied, so the loadable members are gathered here. Copied blocks
  // share their samples, which is enough because reading creates new samples and does not alter
  // old ones.
  struct Persisted {
    StaticValues status;
    Interval interval;
    Block blocks[kBlockCount];
  };
  auto take = [this] {
    Persisted p{status_, interval_, {}};
    std::copy(std::begin(blocks_), std::end(blocks_), std::begin(p.blocks));
    return p;
  };
  auto put = [this](const Persisted& p) {
    status_ = p.status;
    interval_ = p.interval;
    std::copy(std::begin(p.blocks), std::end(p.blocks), std::begin(blocks_));
  };
  // The state on entry to Load, whatever it holds, and not necessarily a freshly built one.
  const Persisted constructed = take();
  std::optional<Persisted> partial;  // what the file itself gave before its damage
  const SafeLoadResult result = SafeLoadFile(path_, [&](const std::wstring& file) {
    m7100::StreamFileBuffered stream;
    bool read = stream.OpenRead(file.c_str()) && ReadFrom(stream);
    if (read) return true;
    // Kept for the file at path_ itself and not for a fallback, whose own partial content is
    // dropped.
    if (file == path_ && !partial) partial = take();
    // Each attempt must start from the entry state, or a fallback that holds less would be mixed
    // with remains of the damaged file.
    put(constructed);
    return false;
  });
  // The partial content is used as a last resort, when no candidate could be read in full.
  if (result == SafeLoadResult::Failed && partial) put(*partial);
  UpdateBaseline();
  return SafeLoadSucceeded(result);
}

// ---- Parameter tree

void LongTermAveraging::WriteTree(Json::Value& tree) const {
  Json::Value trend(Json::objectValue);
  status_.WriteJson(trend);
  tree["trend"] = trend;
  Json::Value blocks(Json::arrayValue);
  Json::Value interval(Json::objectValue);
  JsonWriteMemberFileTime(interval, "begin", ToFileTime(interval_.begin));
  JsonWriteMemberFileTime(interval, "end", ToFileTime(interval_.end));
  JsonWriteMemberBool(interval, "completed", interval_.completed != 0);
  // Without it a tree taken in the middle of an hour would start that hour again.
  JsonWriteMemberBool(interval, "started", interval_.started != 0);
  JsonWriteMemberUInt(interval, "cnt", interval_.count);
  JsonWriteMemberDouble(interval, "sum", interval_.sum);
  JsonWriteMemberDouble(interval, "minimum", interval_.minimum);
  JsonWriteMemberDouble(interval, "maximum", interval_.maximum);
  // Element 0 of "blocks" is the running interval, so block k stands at index k + 1; ReadTree
  // counts the same way.
  blocks.append(interval);
  for (const Block& block : blocks_) {
    Json::Value node(Json::objectValue);
    JsonWriteMemberFileTime(node, "begin", ToFileTime(block.begin));
    JsonWriteMemberFileTime(node, "end", ToFileTime(block.end));
    Json::Value samples(Json::arrayValue);
    for (const auto& sample : block.samples) {
      Json::Value entry(Json::objectValue);
      sample->value.WriteJson(entry);
      samples.append(entry);
    }
    node["samples"] = samples;
    JsonWriteMemberBool(node, "completed", block.completed != 0);
    blocks.append(node);
  }
  tree["blocks"] = blocks;
}

// Merges the tree into the present state: a member that is absent keeps its value, which is why
// the time and flag variables are loaded with the current one before each read. There is no way
// back to the earlier state as in Load.
void LongTermAveraging::ReadTree(const Json::Value& tree) {
  if (!tree.isObject()) return;
  if (tree.isMember("trend")) status_.ReadJson(tree["trend"]);
  const Json::Value& blocks = tree["blocks"];
  if (!blocks.isArray() || blocks.empty()) return;
  const Json::Value& interval = blocks[0u];
  FILETIME t = ToFileTime(interval_.begin);
  if (JsonReadMemberFileTime(interval, "begin", t)) interval_.begin = FromFileTime(t);
  t = ToFileTime(interval_.end);
  if (JsonReadMemberFileTime(interval, "end", t)) interval_.end = FromFileTime(t);
  bool flag = interval_.completed != 0;
  if (JsonReadMemberBool(interval, "completed", flag)) interval_.completed = flag ? 1 : 0;
  flag = interval_.started != 0;
  if (JsonReadMemberBool(interval, "started", flag)) interval_.started = flag ? 1 : 0;
  JsonReadMemberUInt(interval, "cnt", interval_.count);
  JsonReadMemberDouble(interval, "sum", interval_.sum);
  JsonReadMemberDouble(interval, "minimum", interval_.minimum);
  JsonReadMemberDouble(interval, "maximum", interval_.maximum);
  // Stops at whichever is shorter, the tree or the block array, so blocks not in the tree stay as
  // they are.
  for (Json::ArrayIndex i = 1; i < blocks.size() && i <= kBlockCount; ++i) {
    const Json::Value& node = blocks[i];
    Block& block = blocks_[i - 1];
    t = ToFileTime(block.begin);
    if (JsonReadMemberFileTime(node, "begin", t)) block.begin = FromFileTime(t);
    t = ToFileTime(block.end);
    if (JsonReadMemberFileTime(node, "end", t)) block.end = FromFileTime(t);
    const Json::Value& samples = node["samples"];
    if (samples.isArray()) {
      // A sample list replaces the old one as a whole, since merging could break the time order;
      // without a list the old samples stay.
      block.samples.clear();
      for (const Json::Value& entry : samples) {
        auto sample = std::make_shared<m7100::LongTermAverage>();
        sample->value.ReadJson(entry);
        block.samples.push_back(std::move(sample));
      }
    }
    flag = block.completed != 0;
    if (JsonReadMemberBool(node, "completed", flag)) block.completed = flag ? 1 : 0;
  }
  UpdateBaseline();
}

// The baseline is not compared, being derived from the blocks; path, limits and log settings do
// not count either.
bool LongTermAveraging::operator==(const LongTermAveraging& other) const {
  if (status_ != other.status_ || !(interval_ == other.interval_)) return false;
  for (int k = 0; k < kBlockCount; ++k)
    if (!(blocks_[k] == other.blocks_[k])) return false;
  return true;
}

}  // namespace SignalAnalysis
