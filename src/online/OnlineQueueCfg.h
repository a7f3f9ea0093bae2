#pragma once
// The on-line settings of the program: section "Queue" of "online.cfg". On-line mode is on
// only when "use queue" is above 1; the mere presence of the file changes nothing.
// Values outside their sound range fall back to the default with a log line: a packet
// limit of 0, for one, would open a new packet per block until all are used.
// "listen address" says where the TCP link listens: the on-line system runs on the same
// computer, so the loop-back address is the default; "0.0.0.0" opens the link to the
// network and is logged as a warning when the link starts.

#include <string>

#include "platform/base/CString.h"

class OnlineQueueCfg {
 public:
  static constexpr int kDefaultUseQueue = 1;
  static constexpr int kDefaultPacketLimit = 50000000;
  static constexpr int kDefaultMemoryPackets = 10;
  static constexpr int kDefaultFilePackets = 200;
  static constexpr int kStatisticsIntervalS = 600;
  static constexpr const char* kDefaultListenAddress = "127.0.0.1";

  // Resets to the defaults, then reads section "Queue" of the file (a missing file or key
  // keeps the default).
  void load(const std::wstring& path);
  void setDefaults();
  bool isOnlineMode() const { return useQueue > 1; }

  int useQueue = kDefaultUseQueue;
  int packetLimit = kDefaultPacketLimit;
  int memoryPackets = kDefaultMemoryPackets;
  int filePackets = kDefaultFilePackets;
  int statisticsIntervalS = kStatisticsIntervalS;
  std::string listenAddress = kDefaultListenAddress;
};

// The program's one record, reloaded at the end of every measurement's initialisation.
OnlineQueueCfg& GetOnlineQueueCfg();
