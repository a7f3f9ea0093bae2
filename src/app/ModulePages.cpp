/*
 * Ties module numbers to functions that make the pages, and export formats to functions that make
 * the converter jobs. InstallModulePages does the first and ends by calling
 * InstallAnalyserExporters for the second. The makers capture nothing: what a page or job needs
 * arrives as an argument or is set on the new object before it is handed out. Ownership passes to
 * the caller through unique_ptr, except for the stethoscope page of the settings menu, which is
 * returned as a raw pointer.
 */
#include "app/ModulePages.h"

#include <memory>

#include "modules/advbalancer/ScreenModulAdvBalancer.h"
#include "modules/analyser/AnalyserExporters.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "modules/balancer/ScreenModulBalancer.h"
#include "modules/bumptest/ScreenModulBumpTest.h"
#include "modules/calibration/ScreenModulCalib.h"
#include "modules/kovan/ScreenModulKovan.h"
#include "modules/gliss/ScreenModulGliss.h"
#include "modules/mca/ScreenModulMca.h"
#include "modules/recorder/ScreenModulRecorder.h"
#include "modules/servicetests/ScreenModulTests.h"
#include "modules/stethoscope/ScreenModulStethoscope.h"
#include "modules/ultrasound/ScreenModulUltrasound.h"
#include "modules/zep/ScreenModulZEP.h"
#include "modules/wavanimation/ScreenModulWavAnimation.h"
#include "records/CsvConvertor.h"
#include "records/UffConvertor.h"
#include "records/WavConvertor.h"
#include "shell/CKT9Dlg.h"

// For each format the page gets a test (can...) and a maker (make...). A maker answers null when
// its job refuses the input, so the caller has to test the result before running it.
void InstallAnalyserExporters() {
  AnalyserExporters exporters;
  exporters.canCsv = &CsvConvertor::CanConvert;
  exporters.makeCsv = [](bool currentView, const std::string& notes,
                         const std::vector<AnalyserExporters::CsvEntry>& entries) -> std::unique_ptr<Processor> {
    auto job = std::make_unique<CsvConvertor>(currentView, notes);
    // An empty list still gives a job, one without buffers, and not null.
    for (const auto& [buffer, path] : entries) {
      // One refusal drops the whole job: if the second of three buffers is refused, the third is
      // not tried and the job holding the first is destroyed.
      if (!job->AddBuffer(buffer, path)) return nullptr;
    }
    return job;
  };
  exporters.canUff = &UffConvertor::CanConvert;
  exporters.makeUff = [](m7100::DataBuffer* buffer, const std::wstring& target,
                         bool allRecords) -> std::unique_ptr<Processor> {
    auto job = std::make_unique<UffConvertor>();
    // Set before SetJob, so that the job is fully configured when it takes the buffer.
    job->allRecords = allRecords;
    if (!job->SetJob(buffer, target)) return nullptr;
    return job;
  };
  exporters.canWav = &WavConvertor::CanConvert;
  // Goes with the WAV pair: makeWav expects the full scale from its caller and does not work it
  // out here.
  exporters.absPeak = &DataBufferAbsPeak;
  exporters.makeWav = [](m7100::DataBuffer* buffer, const std::wstring& path, double fullScale,
                         std::int32_t encoding) -> std::unique_ptr<Processor> {
    auto job = std::make_unique<WavConvertor>();
    if (!job->SetJob(buffer, path, fullScale, encoding)) return nullptr;
    return job;
  };
  // exporters is a local, so every field has to be filled before this call.
  SetAnalyserExporters(exporters);
}

void InstallModulePages() {
  // One page serves the analyser, route, run-up and octave modules; it takes its mode from the
  // module number the window has set, and a project name handed over by the start.
  for (int module : {1, 2, 3, 9}) {
    // The maker does not capture the module number, so the window must have set it before the
    // maker runs.
    CKT9Dlg::RegisterModulePage(module, [](const CString& project) -> std::unique_ptr<Screen> {
      return std::make_unique<ScreenModulAnalyser>(project);
    });
  }
  // The one string an opener can pass means what the page takes it for: a job here, a record or a
  // project elsewhere. Makers with an unnamed parameter drop it.
  CKT9Dlg::RegisterModulePage(4, [](const CString& job) -> std::unique_ptr<Screen> {
    return std::make_unique<ScreenModulBalancer>(job);
  });
  CKT9Dlg::RegisterModulePage(5, [](const CString& record) -> std::unique_ptr<Screen> {
    return std::make_unique<ScreenModulRecorder>(record);
  });
  CKT9Dlg::RegisterModulePage(6, [](const CString&) -> std::unique_ptr<Screen> {
    return std::make_unique<ScreenModulStethoscope>();
  });
  CKT9Dlg::RegisterModulePage(7, [](const CString&) -> std::unique_ptr<Screen> {
    return std::make_unique<ScreenModulGliss>();
  });
  CKT9Dlg::RegisterModulePage(8, [](const CString&) -> std::unique_ptr<Screen> {
    return std::make_unique<ScreenModulKovan>();
  });
  // The calibration station: opened at start by the calibration start flag, no tile.
  CKT9Dlg::RegisterModulePage(10, [](const CString&) -> std::unique_ptr<Screen> {
    return std::make_unique<ScreenModulCalib>();
  });
  CKT9Dlg::RegisterModulePage(11, [](const CString&) -> std::unique_ptr<Screen> {
    return std::make_unique<ScreenModulBumpTest>();
  });
  // The service tests: no tile, opened through the module opener only.
  CKT9Dlg::RegisterModulePage(13, [](const CString&) -> std::unique_ptr<Screen> {
    return std::make_unique<ScreenModulTests>();
  });
  CKT9Dlg::RegisterModulePage(14, [](const CString&) -> std::unique_ptr<Screen> {
    return std::make_unique<ScreenModulUltrasound>();
  });
  // This number comes from the page's own constant, so it must stay apart from the literal numbers
  // used for the other pages. The constructor takes no project; it is set before the page leaves
  // the maker.
  CKT9Dlg::RegisterModulePage(ScreenModulAdvBalancer::kModuleNumber, [](const CString& project) -> std::unique_ptr<Screen> {
    auto page = std::make_unique<ScreenModulAdvBalancer>();
    page->SetStartProject(project);
    return page;
  });
  CKT9Dlg::RegisterModulePage(12, [](const CString& project) -> std::unique_ptr<Screen> {
    return std::make_unique<ScreenModulZEP>(project);
  });
  // The waveform animation: opened by its module number only, no tile.
  CKT9Dlg::RegisterModulePage(20, [](const CString&) -> std::unique_ptr<Screen> {
    return std::make_unique<ScreenModulWavAnimation>();
  });
  CKT9Dlg::RegisterModulePage(18, [](const CString&) -> std::unique_ptr<Screen> {
    return std::make_unique<ScreenModulMca>();
  });
  // The settings menu's command 30 runs the same page modally.
  GetSettingsDialogs().makeStethoscopePage = [] { return new ScreenModulStethoscope(); };
  // The converters are independent of the page registrations, but both must be in place before an
  // analyser page exports.
  InstallAnalyserExporters();
}
