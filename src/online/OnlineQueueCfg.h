#pragma once
// The on-line settings of the program: section "Queue" of "online.cfg". On-line mode is on
// only when "use queue" is above 1; the mere presence of the file changes nothing.
// Values outside their sound range fall back to the default with a log line: a packet
// limit of 0, for one, would open a new packet per block until all are used.
// "listen address" says where the TCP link listens: the on-line system runs on the same
// computer, so the loop-back address is the default; "0.0.0.0" opens the link to the
// network and is logged as a warning when the link starts.
// Regulator settings: the global ones from section "Regulator" of "online.cfg", and
// overrides per regulator id from the project's regulators file, whose section names are
// lists of ids ("[101,102,105]").

#include <string>
#include <vector>

#include "online/OnlineRegulatorCfg.h"
#include "platform/base/CString.h"

class OnlineQueueCfg {
 public:
  static constexpr int kDefaultUseQueue = 1;
  static constexpr int kDefaultPacketLimit = 50000000;
  static constexpr int kDefaultMemoryPackets = 10;
  static constexpr int kDefaultFilePackets = 200;
  static constexpr int kStatisticsIntervalS = 600;
  static constexpr const char* kDefaultListenAddress = "127.0.0.1";

  struct Section {
    std::vector<int> ids;
    OnlineRegulatorCfg settings;
  };

  // Resets to the defaults (the id sections stay), then reads sections "Queue" and
  // "Regulator" of the file (a missing file or key keeps the default).
  void load(const std::wstring& path);
  void setDefaults();
  bool isOnlineMode() const { return useQueue > 1; }

  void readQueueLimits(const std::wstring& path);
  bool writeQueueLimits(const std::wstring& path) const;
  // Every regulator key of the section into settings; missing or unreadable keys keep
  // the value settings hold.
  static void readSettings(const std::wstring& path, const std::wstring& section, OnlineRegulatorCfg& settings);
  void reloadSettings(const std::wstring& path) { readSettings(path, L"Regulator", regulator); }
  // The global regulator settings into "Regulator", without the keys only read.
  bool writeSettings(const std::wstring& path) const;
  bool save(const std::wstring& path) const { return writeSettings(path); }
  bool saveAll(const std::wstring& path) const { return writeQueueLimits(path) && writeSettings(path); }

  // Replaces the id sections by those of the regulators file.
  void loadIds(const std::wstring& path);
  // The settings of the first section listing the id, else the global ones.
  const OnlineRegulatorCfg& find(int id) const;

  int useQueue = kDefaultUseQueue;
  int packetLimit = kDefaultPacketLimit;
  int memoryPackets = kDefaultMemoryPackets;
  int filePackets = kDefaultFilePackets;
  int statisticsIntervalS = kStatisticsIntervalS;
  std::string listenAddress = kDefaultListenAddress;
  OnlineRegulatorCfg regulator;
  std::vector<Section> sections;
};

// The program's one record, reloaded at the end of every measurement's initialisation.
OnlineQueueCfg& GetOnlineQueueCfg();
