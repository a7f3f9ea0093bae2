/*
 * Runs the layer check on the real source tree, which must give no findings, and on prepared data
 * trees, where the findings must match exactly. Lines turns the findings into text, so a failure
 * shows the file, line and both layers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/LayerCheck.h"

namespace {

using pm::test::CheckLayers;
using pm::test::LayerFinding;

std::string Lines(const std::vector<LayerFinding>& findings) {
  std::string out;
  for (const LayerFinding& f : findings) out += f.file + ":" + std::to_string(f.line) + ": " + f.text + "\n";
  return out;
}

TEST(LayerCheck, NoIncludeOfTheTreeGoesUpOrSideways) {
  const std::vector<LayerFinding> findings = CheckLayers(PM_SOURCE_ROOT);
  EXPECT_TRUE(findings.empty()) << Lines(findings);
}

// A small tree with one planted fault of each kind; the test support of tests/common and
// includes of files beside the includer, of the same folder or of lower layers pass.
TEST(LayerCheck, FindsEachPlantedFaultWithFileLineAndBothLayers) {
  const std::vector<LayerFinding> findings = CheckLayers(std::string(PM_TEST_DATA_DIR) + "/planted");
  // One comparison of the whole text fixes the order too: src comes before tests, and files are
  // sorted within each tree. A missing or an extra finding fails it alike.
  EXPECT_EQ(Lines(findings),
            "src/low/Bad.cpp:3: low (layer 3) includes upward \"high/Top.h\" of high (layer 4)\n"
            "src/low/Side.h:2: low (layer 3) includes sideways \"side/S.h\" of side (layer 3)\n"
            "src/platform/base/P.h:2: platform/base (layer 1) includes upward \"platform/ui/U.h\" of "
            "platform/ui (layer 2)\n"
            "src/stray/X.h:0: its folder is not in the layer table\n"
            "tests/low/LowTest.cpp:2: low (layer 3) includes upward \"high/Top.h\" of high (layer 4)\n");
}

TEST(LayerCheck, AMissingOrMalformedTableIsAFinding) {
  std::vector<LayerFinding> findings;
  const auto table = pm::test::ReadLayerTable(std::string(PM_TEST_DATA_DIR) + "/bad-table.txt", findings);
  // The good line is kept while three others are reported, so reading goes on after a bad line.
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(findings.size(), 3u) << Lines(findings);
  // A root that does not exist gives the finding about the unreadable table, so a wrong path
  // cannot pass as a tree without faults.
  EXPECT_FALSE(CheckLayers(std::string(PM_TEST_DATA_DIR) + "/no-such-tree").empty());
}

}  // namespace
