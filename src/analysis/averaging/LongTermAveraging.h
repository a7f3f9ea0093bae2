#pragma once
// A long-term average of one static value: the last closed interval (an hour by
// default), the last day, week and four weeks, each with span, count, average, minimum
// and maximum; the live value; and a fast-change ratio of the last interval against the
// lowest interval of the day. The state is kept in a backup file across restarts.
//
// Levels: the interval accumulator sums the values of the running interval; a closed
// interval sits in slot 0 and is handed to block 1 one close later; each block keeps the
// averages that fall into its sliding window and hands the ones that slide out to the
// next block. Runs on the owning processor's thread; takes no lock.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "analysis/averaging/LongTermAverage.h"
#include "core/log/Logger.h"
#include "datamodel/records/StaticValues.h"

namespace Json {
class Value;
}
namespace m7100 {
class Stream;
}

namespace SignalAnalysis {

class LongTermAveragingLimits;

// What the settings give the averaging ("LONG TERM AVG"): the four spans in 100 ns and
// the diagnostic log level.
struct LongTermAveragingSetup {
  static constexpr std::int64_t kSecond = 10000000;
  std::int64_t intervalDuration = 3600 * kSecond;
  std::int64_t blockDurations[3] = {82800 * kSecond, 518400 * kSecond, 1814400 * kSecond};
  int report = 0;
};

class LongTermAveraging {
 public:
  static constexpr int kBlockCount = 3;
  // The fast-change ratio never exceeds this.
  static constexpr double kMaxRatio = 1000.0;

  struct Interval {
    std::int64_t duration = 0;
    std::int64_t begin = 0;
    std::int64_t end = 0;
    std::uint32_t count = 0;
    double sum = 0.0;
    double minimum;  // +infinity
    double maximum;  // -infinity
    std::uint8_t completed = 0;
    std::uint8_t started = 0;

    Interval();
    bool operator==(const Interval& other) const;
  };

  struct Block {
    std::int64_t duration = 0;
    std::int64_t begin = 0;
    std::int64_t end = 0;
    std::deque<std::shared_ptr<m7100::LongTermAverage>> samples;
    std::uint8_t completed = 0;

    // Window and samples (by value, in order) and the flag.
    bool operator==(const Block& other) const;
  };

  // Builds the empty state and loads the backup file at path (no file: empty state).
  // The limits are not owned and must outlive the object. With setup.report above 0 the
  // diagnostic log opens beside the backup (path + ".log"); logInitialState writes the
  // loaded state into it. A save period of 0 or 1 saves at every close.
  LongTermAveraging(const LongTermAveragingLimits* limits, const std::wstring& path, bool logInitialState,
                    int savePeriod, const LongTermAveragingSetup& setup);
  // Saves the state.
  ~LongTermAveraging();
  LongTermAveraging(const LongTermAveraging&) = delete;
  LongTermAveraging& operator=(const LongTermAveraging&) = delete;

  // One measured value over [begin, end] (FILETIME counts). Values that are not defined
  // and positive move the live part but are not averaged.
  void AddValue(std::int64_t begin, std::int64_t end, double value);
  void GetStatus(StaticValues& destination) const { destination = status_; }
  const StaticValues& GetStatus() const { return status_; }
  double GetBaseline() const { return baseline_; }
  const Interval& GetInterval() const { return interval_; }
  const Block& GetBlock(int k) const { return blocks_[k]; }
  const std::wstring& GetPath() const { return path_; }

  // The backup file through the one safe save: false when it could not be written (the
  // old backup stays then). Load reads the file, or its ".backup" when the file is
  // missing or damaged; a damaged file keeps what was read before the damage when no
  // backup loads. False when nothing could be read (the state is then as it was).
  bool Save() const;
  bool Load();
  // The binary form alone (the layout of the backup file).
  std::string SaveToBytes() const;
  bool WriteTo(m7100::Stream& stream) const;
  // Reads what the stream holds over the state; false at the first read error (what was
  // read before stays).
  bool ReadFrom(m7100::Stream& stream);
  static std::uint32_t BlockChunkSize(std::size_t samples) {
    return 25 + static_cast<std::uint32_t>(samples) * StaticValuesAverage::kChunkSize;
  }
  std::uint32_t ChunkSize() const;

  // The same state as a JSON tree ("trend", "blocks").
  void WriteTree(Json::Value& tree) const;
  void ReadTree(const Json::Value& tree);

  // Status records, accumulators and blocks equal (the durations are settings, not state).
  bool operator==(const LongTermAveraging& other) const;
  bool operator!=(const LongTermAveraging& other) const { return !(*this == other); }

 private:
  void StartInterval(std::int64_t t);
  void CloseInterval();
  void AddToBlock(int k, const std::shared_ptr<m7100::LongTermAverage>& average);
  void AdvanceBlock(int k, std::int64_t t);
  void UpdateBlockSlot(int k);
  void UpdateBaseline();
  void UpdateFastChange();
  void LogClose();
  // The loaded status record between two dash lines, headed "INIT STATE:".
  void LogInitialState();
  void AfterClose();

  const LongTermAveragingLimits* limits_;
  std::wstring path_;
  int savePeriod_;
  int closesSinceSave_ = 0;
  int report_;
  StaticValues status_;
  Interval interval_;
  Block blocks_[kBlockCount];
  std::string pendingLog_;
  Logger log_;
  double baseline_;
};

}  // namespace SignalAnalysis
