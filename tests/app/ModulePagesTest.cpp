/*
 * Checks that the two install functions fill registries which outlive a single test: the
 * analyser's exporters and the launcher dialog's module pages. Each test therefore starts from an
 * empty registry, installs, and looks at what can then be reached.
 */
#include "app/ModulePages.h"

#include <gtest/gtest.h>

#include <memory>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "datamodel/measdef/MeasDef.h"
#include "files/ProjectItem.h"
#include "modules/analyser/AnalyserExporters.h"
#include "projects/Processor.h"
#include "shell/CKT9Dlg.h"

namespace {

class ModulePages : public ::testing::Test {
 protected:
  // Replaces the installed exporters with an empty set, so that they do not carry over into a
  // later test in the same process.
  void TearDown() override { SetAnalyserExporters(AnalyserExporters()); }
};

TEST_F(ModulePages, TheAnalyserExportsRunTheProgramsConverters) {
  EXPECT_EQ(GetAnalyserExporters(), nullptr);
  InstallAnalyserExporters();
  const AnalyserExporters* exporters = GetAnalyserExporters();
  ASSERT_NE(exporters, nullptr);

  ProjectItem item;
  item.MakeMeasurement();
  item.node.nodeType = kNodeMeasurement;
  ASSERT_TRUE(item.node.measurement.definition.SetType(kMeasTime));
  std::unique_ptr<m7100::DataBuffer> time = m7100::CreateDataBufferForItem(&item, nullptr);
  ASSERT_NE(time, nullptr);
  // Without measured data nothing can be written, whatever the kind.
  EXPECT_FALSE(exporters->canCsv(time.get(), true));
  // The WAV converter refuses a full scale that would divide by nothing.
  EXPECT_EQ(exporters->makeWav(time.get(), L"out.wav", 0.0, 0), nullptr);
  EXPECT_NE(exporters->makeWav(time.get(), L"out.wav", 2.5, 0), nullptr);
  // Making the converter needs no measured data, though canCsv refuses the same buffer.
  EXPECT_NE(exporters->makeCsv(true, "notes", {{time.get(), L"out"}}), nullptr);
}

TEST_F(ModulePages, TheWaveformAnimationIsRegisteredByItsNumberOnly) {
  // Clearing first makes the check for page 20 independent of pages registered earlier.
  CKT9Dlg::ClearModulePages();
  EXPECT_FALSE(CKT9Dlg::HasModulePage(20));
  InstallModulePages();
  EXPECT_TRUE(CKT9Dlg::HasModulePage(20));
  CKT9Dlg::ClearModulePages();
}

}  // namespace
