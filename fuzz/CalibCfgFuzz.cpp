// The calibration link's file "calib.cfg" read as the link reads it at start. What reads
// is saved again, and the saved file reads back to the same configuration: the text the
// second save writes equals the first.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "calibration/CalibCfgFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring folder = fuzz::WriteScratchFolder(L"calib", fuzz::AsText(data, size), {L"calib.cfg"});
  KpConfig config;
  KpPort port;
  if (!ReadCalibCfg(folder + L"/calib.cfg", config, port)) return 0;
  const std::wstring first = folder + L"/first.cfg", second = folder + L"/second.cfg";
  if (!WriteCalibCfg(first, config, port)) std::abort();
  KpConfig again;
  KpPort againPort;
  if (!ReadCalibCfg(first, again, againPort) || !WriteCalibCfg(second, again, againPort)) std::abort();
  if (fuzz::ReadWholeFile(first) != fuzz::ReadWholeFile(second)) std::abort();
  return 0;
}
