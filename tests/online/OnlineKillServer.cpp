// A small server of the on-line link for the kill-and-restart test: it runs an on-line
// interface whose packets are all files and pushes numbered blocks until it is killed.
// Arguments: queue folder, port A, port B, progress file, block count.
// Before each push it writes the block's number into the progress file and resumes from
// there when started again, so a kill during a push repeats that one block.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "online/OnlineInterface.h"
#include "online/OnlineQueue.h"
#include "online/OnlineTestBlocks.h"
#include "platform/base/TextCodec.h"

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  const std::string progress = argv[4];
  const std::uint32_t count = static_cast<std::uint32_t>(std::stoul(argv[5]));
  std::uint32_t next = 0;
  {
    std::ifstream in(progress);
    in >> next;
  }
  OnlineQueueCfg cfg;
  cfg.memoryPackets = 0;
  cfg.packetLimit = 300000;
  cfg.filePackets = 2000;
  OnlineInterface::Places places;
  places.queueFolder = pm::Utf8ToWide(argv[1]);
  places.portA = argv[2];
  places.portB = argv[3];
  OnlineInterface online(CString(L"kill"), false, cfg, places);
  for (std::uint32_t n = next; n < count; ++n) {
    {
      std::ofstream out(progress + ".new", std::ios::trunc);
      out << n;
    }
    std::rename((progress + ".new").c_str(), progress.c_str());  // a kill leaves the old or the new number
    GetOnlineQueue()->push(online_test::NumberedBlock(n, online_test::NumberedBlockSize(n)));
    if (n % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
