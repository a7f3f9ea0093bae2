// Buffers deleted through the base, as processor set-ups and pages own them: appended
// records still hand the item the kind's value.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "FakeItemOwnerProject.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferAps.h"
#include "buffers/signals/DataBufferPhaseShift.h"
#include "buffers/values/DataBufferBinary.h"
#include "buffers/values/DataBufferGaps.h"
#include "buffers/values/DataBufferStatic.h"
#include "buffers/values/DataBufferUltrasound.h"
#include "common/TempDir.h"
#include "files/MeasurementSetup.h"
#include "files/ProjectItem.h"

namespace {

using m7100::DataBuffer;

// One kind of buffer with a setter for its values and the two numbers the project must receive. A
// minimum of 0.0 means that the second number is not compared.
struct DeleteCase {
  MeasType type;
  std::function<void(DataBuffer&)> setValues;
  double value;
  double minimum;
};

// Runs the whole path for each kind: item, buffer from the factory, output file, one record,
// deletion. The project fake records what it is handed, and the stored value is read from there
// because the buffer is gone by then.
TEST(DataBufferAudit, DeletingThroughTheBaseHandsTheKindsValueToTheProject) {
  const std::vector<DeleteCase> cases = {
      {kMeasStat, [](DataBuffer& b) { dynamic_cast<m7100::DataBufferStatic&>(b).SetValue(4.5); }, 4.5, 0.0},
      // A subclass of the static kind.
      {kMeasLongTermAvg, [](DataBuffer& b) { dynamic_cast<m7100::DataBufferStatic&>(b).SetValue(7.25); }, 7.25,
       0.0},
      {kMeasAps, [](DataBuffer& b) { dynamic_cast<m7100::DataBufferAps&>(b).SetAmplitudePhase(2.5, 30.0); }, 2.5,
       30.0},
      {kMeasComplexSmax,
       [](DataBuffer& b) { dynamic_cast<m7100::DataBufferAps&>(b).SetAmplitudePhase(1.5, -45.0); }, 1.5, -45.0},
      {kMeasCenterLine, [](DataBuffer& b) { dynamic_cast<m7100::DataBufferGaps&>(b).SetGaps(0.75, -0.25); }, 0.75,
       -0.25},
      {kMeasBinary, [](DataBuffer& b) { dynamic_cast<m7100::DataBufferBinary&>(b).SetByteValue(1); }, 1.0, 0.0},
      {kMeasPhaseShift,
       [](DataBuffer& b) {
         // The first number becomes the value and the second the minimum; the third is not
         // compared.
         dynamic_cast<m7100::DataBufferPhaseShift&>(b).GetValues3() = {12.0, 3.0, 4.0};
       },
       12.0, 3.0},
      {kMeasUltrasound,
       [](DataBuffer& b) {
         dynamic_cast<m7100::DataBufferUltrasound&>(b).GetValues2() = {8.0, 2.0};
       },
       8.0, 2.0},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.type);
    pm::test::TempDir dir;
    pm::test::FakeItemOwnerProject project;
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 21;
    // The factory learns the kind from the item, so the type has to be set before the buffer is
    // made.
    ASSERT_TRUE(item.node.measurement.definition.SetType(c.type));
    std::unique_ptr<DataBuffer> buffer = m7100::CreateDataBufferForItem(&item, &project);
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(buffer->OpenOutputFile(dir.wpath()));
    // NewData receives a header and no values, so they must be in the buffer beforehand.
    c.setValues(*buffer);
    MeasHeader header;
    header.itemId = 21;
    header.time = FILETIME{500, 30000001};
    ASSERT_TRUE(buffer->NewData(header, true, false));

    // Deletes through the base pointer. The project and the folder were declared earlier and so
    // outlive the buffer, also when an ASSERT leaves the loop body early.
    buffer.reset();
    ASSERT_EQ(project.replacements.size(), 1u);
    const ItemValue& stored = project.replacements[0].item.node.measurement.currentValue;
    EXPECT_TRUE(stored.HasValidFlags());
    EXPECT_EQ(stored.value, c.value);
    if (c.minimum != 0.0) {
      EXPECT_EQ(stored.minimum, c.minimum);
    }
    EXPECT_EQ(stored.time.dwHighDateTime, 30000001u);
  }
}

}  // namespace
