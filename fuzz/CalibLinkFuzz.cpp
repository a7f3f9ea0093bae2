// A packet of the calibration link's peer as the link reads it: its payload cut out and,
// for a set command, applied to the link's configuration. A set that is taken must be one
// "calib.cfg" can hold: saved, read back and saved again, the file is the same.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "calibration/CalibCfgFile.h"
#include "calibration/KpThread.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string packet(fuzz::AsText(data, size));
  const std::string payload = KpThread::ParsePacket(packet);
  (void)KpThread::BuildPacket(packet.empty() ? '?' : packet[0], payload);
  KpConfig config;
  if (!KpThread::HandleSet(payload, config)) return 0;
  const std::wstring folder = fuzz::WriteScratchFolder(L"link", "", {});
  const std::wstring first = folder + L"/first.cfg", second = folder + L"/second.cfg";
  const KpPort port;
  if (!WriteCalibCfg(first, config, port)) std::abort();
  KpConfig again;
  KpPort againPort;
  if (!ReadCalibCfg(first, again, againPort) || !WriteCalibCfg(second, again, againPort)) std::abort();
  if (fuzz::ReadWholeFile(first) != fuzz::ReadWholeFile(second)) std::abort();
  return 0;
}
