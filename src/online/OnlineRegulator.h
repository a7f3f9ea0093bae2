#pragma once
// Decides which records of an on-line cell become packets of the on-line queue. Every
// record the cell publishes is evaluated once; it is stored (packed and pushed) when a
// rule fires, and the rule's letter is left in the cell's reason:
//   S the first record (or, with "always save first", the first after records held back)
//   A all readings        H a new error status     T a record time before the last store
//   N/F the minimum just reached (the record before, then this one)
//   C a significant change   M the minimum just left   I the save interval elapsed
//   X evaluated, not stored.
// Parameters: the measurement's own from the on-line script when it carries them, else
// the regulator settings of its regulator id ("online.cfg" and the regulators file).
//
// Packet (little-endian): u32 length - 4, the cell's name in 128 bytes, u32 131, the
// record header (its word at 57 = the data length), u32 data length, data: n 32-bit
// floats per double array, n bytes per byte array, each 79-byte and 56-byte result block
// and the buffer's extra data. The length counts the result blocks n times while each is
// written once; the rest of the data is zero, never bytes of an older record.

#include <complex>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/log/Logger.h"
#include "datamodel/units/Unit.h"
#include "online/OnlineCell.h"
#include "platform/base/CString.h"

class OnlineRegulatorCfg;
struct OnlineRegulatorParams;

class OnlineRegulator {
 public:
  static constexpr std::uint64_t kSecond = 10000000;  // FILETIME units

  struct Params {
    bool allReadings = false;
    bool checkChanges = false;
    bool checkInterval = true;
    bool alwaysSaveFirst = false;
    std::uint64_t saveInterval = 0;  // FILETIME units
    std::uint64_t minInterval = 0;
    std::uint64_t delayAfterMin = 0;
    int logLevel = 0;
    std::vector<double> rel, abs, min;
    bool fromScript = false;
  };

  explicit OnlineRegulator(OnlineData& data);
  ~OnlineRegulator();
  OnlineRegulator(const OnlineRegulator&) = delete;
  OnlineRegulator& operator=(const OnlineRegulator&) = delete;

  // One published record: step and log line.
  void onCellWrite();
  // True when the record was stored.
  bool step();

  // |c - l| at least a and, relative to the smaller magnitude, at least r.
  static bool isChanged(std::complex<double> c, std::complex<double> l, double a, double r);
  // The threshold of the unit in a list "unit,number;unit,number;..." (an empty unit text
  // is "$"): the listed number, else the first table unit that is listed and converts into
  // the unit, times the factor; 0 when none.
  static double thresholdForUnit(const m7100::Unit& unit, const CString& list);
  // The first number of a "rel" list; 0 when there is none.
  static double firstNumber(const CString& list);

  const Params& params() const { return params_; }
  int regulatorId() const { return id_; }
  std::uint32_t writes() const { return writes_; }
  std::uint32_t stores() const { return stores_; }
  // Bytes of the packet of the last evaluated record.
  std::size_t packetSize() const { return snapshot_.packet.size(); }
  // The cell's logger: the regulator log from level 3 on, else none.
  OnlineLogger* getLogger();

 private:
  struct Snapshot {
    std::uint64_t time = 0;
    std::vector<std::complex<double>> values;
    std::uint32_t head = 0;
    bool error = false;
    std::uint32_t averages = 0;
    std::vector<std::uint8_t> packet;
  };
  class RegulatorLog;

  void loadParams();
  void writeRelFile(double rel) const;
  void openLog();
  void showCounts();
  void takeSnapshot();
  void allocate(Snapshot& snapshot);
  bool storeValue(Snapshot& snapshot, char letter);
  bool snapAndStore(char letter);
  bool updateMinimum();
  bool checkChanges();

  OnlineData& data_;
  m7100::DataBuffer& buffer_;
  int id_ = 0;
  Params params_;
  // State of the current record and of the stores.
  bool started_ = false;
  bool minReached_ = false;
  std::uint64_t lastBelowMin_ = 0;
  std::uint64_t time_ = 0;
  std::uint64_t lastStore_ = 0;
  std::uint32_t lastHead_ = 0;
  std::uint32_t head_ = 0;
  bool error_ = false;
  std::uint32_t averages_ = 0;
  std::vector<std::complex<double>> values_;
  std::vector<std::complex<double>> lastValues_;
  Snapshot snapshot_;
  std::uint32_t writes_ = 0;
  std::uint32_t stores_ = 0;
  std::uint32_t errorStores_ = 0;
  std::uint32_t perReason_[26] = {};
  std::unique_ptr<RegulatorLog> log_;
  CString line_;
};
