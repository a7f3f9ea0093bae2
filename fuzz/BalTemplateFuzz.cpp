// The balancing report written from a template "bal1_templ.rtf" (one plane) or
// "bal2_templ.rtf" (two planes) for a job measured through the first runs, as the balancer
// page writes it. The first input byte chooses the planes (bit 0) and how many runs were
// measured (bits 1 to 3); the rest is the template. A template that loads gives the report
// file, and one without a placeholder is copied byte for byte.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "balancing/BalReport.h"
#include "fuzz/FuzzSupport.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"
#include "projects/ProjectBalancer.h"
#include "settings/TextCatalogue.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  g_TextCatalogue.RegisterAll();
  return 0;
}

namespace {

// Run vectors of 25 Hz that differ from run to run; trial weights after the first run.
void MakeJob(m7100::ProjectBalancer& job, bool twoPlanes, int runs) {
  job.settings.mode = twoPlanes ? 2 : 4;
  job.settings.amplitudeMode = 3;
  const int planes = twoPlanes ? 2 : 1;
  job.ResizeChannelTable(planes);
  if (!job.AppendRun()) return;
  for (int run = 0; run < runs; ++run) {
    if (run == 1)
      for (int plane = 0; plane < planes; ++plane) job.SetTrialWeight(plane, 10.0 + plane, 90.0 * plane);
    FILETIME time{};
    time.dwLowDateTime = static_cast<DWORD>(run);
    time.dwHighDateTime = 0x01D00000u;
    for (int sensor = 0; sensor < planes; ++sensor)
      job.StoreRunVector(run, sensor, time, 0, 4.0 / (1 + run) + sensor, 30.0 * run - 45.0 * sensor, 1500.0);
  }
}

std::string Picture() {
  static const std::string png = [] {
    pm::Surface surface(6, 4);
    std::string bytes;
    pm::EncodePng(surface, bytes);
    return bytes;
  }();
  return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool twoPlanes = data[0] & 1;
  const std::wstring name = twoPlanes ? L"bal2_templ.rtf" : L"bal1_templ.rtf";
  const std::string templ(fuzz::AsText(data + 1, size - 1));
  const std::wstring templates = fuzz::WriteScratchFolder(L"report/templates", templ, {name});
  const std::wstring reports = fuzz::ScratchFolder() + L"/report/out";
  m7100::ProjectBalancer job;
  job.name = L"Rotor";
  MakeJob(job, twoPlanes, (data[0] >> 1) & 7);
  BalReport report;
  report.SetTemplateFolders(templates, std::wstring());
  report.SetPictureSource([](int plane) { return plane == 0 ? Picture() : std::string(); });
  if (!report.Write(reports, job)) std::abort();
  const std::string written = fuzz::ReadWholeFile(reports + L"/Rotor.rtf");
  if (templ.find('$') == std::string::npos && written != templ) std::abort();
  return 0;
}
