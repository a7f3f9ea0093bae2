// The binary inputs of an output board: bits of the input word become records of their
// measurements, published through real cells of a real interface.

#include "online/OnlineBinaryInputs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <limits>
#include <memory>
#include <vector>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/values/DataBufferBinary.h"
#include "common/TempDir.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/records/ValueCondition.h"
#include "files/ProjectItem.h"
#include "online/OnlineCell.h"
#include "online/OnlineInterface.h"
#include "online/OnlineTestSupport.h"

namespace {

using m7100::DataBuffer;

// Each process takes a block of 16 ids, so k has to stay below 16 or it runs into the block of the
// next process id. Process 1234 gets 300000 + 1234 * 16 = 319744 for k = 0.
std::uint32_t UniqueId(int k) { return 300000u + static_cast<std::uint32_t>(::getpid() % 50000) * 16u + k; }

std::unique_ptr<DataBuffer> Binary(std::uint32_t id, std::uint8_t channel) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  MeasDef& def = item.node.measurement.definition;
  EXPECT_TRUE(def.SetType(kMeasBinary));
  EXPECT_TRUE(def.SetChannel(&channel));
  return m7100::CreateDataBufferForItem(&item, nullptr);
}

// Only the low word is set, and a different k gives a different time, which lets a test tell which
// store call last wrote a header.
FILETIME Time(int k) {
  FILETIME t{};
  t.dwLowDateTime = 5000u + static_cast<DWORD>(k);
  return t;
}

// The cast to a reference throws std::bad_cast for a buffer of another type, so a wrong buffer
// fails the test instead of yielding a meaningless byte.
BYTE Bit(const DataBuffer& buffer) { return dynamic_cast<const m7100::DataBufferBinary&>(buffer).GetByteValue(); }

class OnlineBinaryInputsTest : public ::testing::Test {
 protected:
  OnlineBinaryInputsTest() {
    OnlineInterface::Places places;
    places.queueFolder = dir_.WFile(L"queue");
    places.portA = "0";
    places.portB = "0";
    online_ = std::make_unique<OnlineInterface>(CString(L"plant"), false, OnlineQueueCfg(), places);
  }

  // Members are destroyed in reverse order: the interface goes first, while the log capture and
  // the folder given for its queue still exist.
  pm::test::TempDir dir_;
  online_test::LogCapture log_{dir_};
  MeasDefLimits limits_ = g_MeasDefLimits;
  std::unique_ptr<OnlineInterface> online_;
};

TEST_F(OnlineBinaryInputsTest, AnInputReactsToItsOwnBitOnlyAndPublishesTheMarkerValue) {
  auto buffer = Binary(UniqueId(0), 5);
  OnlineBinaryInputs inputs(limits_);
  int code = -1;
  std::vector<CString> errors;
  ASSERT_TRUE(inputs.add(buffer.get(), code, errors));
  EXPECT_EQ(code, 0);
  inputs.bindCells(online_.get());
  ASSERT_NE(inputs.entries()[0].cell, nullptr);
  EXPECT_EQ(inputs.entries()[0].state, OnlineBinaryInputs::kNotStored);
  struct Case {
    std::uint32_t word;
    BYTE bit;
  };
  // The buffer sits on channel 5, so its bit is 1 << 5 = 0x20. The neighbouring bits 4 and 6 and
  // the word with everything but bit 5 must give 0, which rules out a shifted mask as well as a
  // mere test for a non-zero word.
  const Case cases[] = {{1u << 5, 1}, {1u << 4, 0}, {0xFFFFFFFFu, 1}, {1u << 6, 0}, {~(1u << 5), 0}, {0x20, 1}};
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // The flag true forces a store even when the bit repeats. The fourth and fifth words both give
    // 0, yet the header must carry the new time after each.
    inputs.store(c.word, true, Time(++k), 77);
    EXPECT_EQ(Bit(*buffer), c.bit);
    EXPECT_EQ(inputs.entries()[0].state, c.bit);
    const MeasHeader& header = buffer->GetHeader();
    EXPECT_EQ(header.time.dwLowDateTime, Time(k).dwLowDateTime);
    EXPECT_EQ(header.itemId, UniqueId(0));
    EXPECT_EQ(header.proc49, 13u);
    EXPECT_EQ(header.valueCount, 1u);
    EXPECT_EQ(header.proc95, 77u);
    ASSERT_EQ(buffer->GetOnlineValues().size(), 1u);
    // A set bit is published as the largest double, not as 1.0; a clear bit is published as 0.0.
    EXPECT_EQ(buffer->GetOnlineValues()[0].first, c.bit ? std::numeric_limits<double>::max() : 0.0);
    EXPECT_EQ(buffer->GetOnlineValues()[0].second, 0.0);
  }
  EXPECT_EQ(inputs.entries()[0].cell->status(), 1u);
}

TEST_F(OnlineBinaryInputsTest, ConditionInputsAreStoredOnEveryReadOthersOnlyWhenForced) {
  auto alarm = Binary(UniqueId(1), 0);
  ValueCondition on(2, 0.0);
  // The condition is what sets this input apart from `plain`: it gets no cell and is stored on an
  // unforced read too.
  ASSERT_TRUE(alarm->SetCondition(&on));
  auto plain = Binary(UniqueId(2), 1);
  OnlineBinaryInputs inputs(limits_);
  int code = -1;
  std::vector<CString> errors;
  ASSERT_TRUE(inputs.add(alarm.get(), code, errors));
  ASSERT_TRUE(inputs.add(plain.get(), code, errors));
  inputs.bindCells(online_.get());
  EXPECT_EQ(inputs.entries()[0].cell, nullptr);
  EXPECT_NE(inputs.entries()[1].cell, nullptr);

  inputs.store(0x3, false, Time(1), 0);
  EXPECT_EQ(alarm->GetHeader().time.dwLowDateTime, Time(1).dwLowDateTime);
  EXPECT_EQ(Bit(*alarm), 1);
  EXPECT_NE(plain->GetHeader().time.dwLowDateTime, Time(1).dwLowDateTime);
  EXPECT_EQ(inputs.entries()[1].state, OnlineBinaryInputs::kNotStored);

  // Word 0x2 clears bit 0 and sets bit 1, so `alarm` falls from 1 to 0 while `plain`, forced this
  // time, gets its first record.
  inputs.store(0x2, true, Time(2), 0);
  EXPECT_EQ(alarm->GetHeader().time.dwLowDateTime, Time(2).dwLowDateTime);
  EXPECT_EQ(Bit(*alarm), 0);
  EXPECT_EQ(plain->GetHeader().time.dwLowDateTime, Time(2).dwLowDateTime);
  EXPECT_EQ(inputs.entries()[1].state, 1);

  // Without an interface nothing gets a cell, and the states start again.
  inputs.bindCells(nullptr);
  for (const auto& entry : inputs.entries()) {
    EXPECT_EQ(entry.cell, nullptr);
    EXPECT_EQ(entry.state, OnlineBinaryInputs::kNotStored);
  }
}

TEST_F(OnlineBinaryInputsTest, ANullBufferOrAnInvalidDefinitionIsNotAdded) {
  OnlineBinaryInputs inputs(limits_);
  int code = -1;
  std::vector<CString> errors;
  EXPECT_FALSE(inputs.add(nullptr, code, errors));
  auto buffer = Binary(UniqueId(3), 2);
  MeasDefLimits none = limits_;
  none.binaryInputCount = 2;  // inputs 0 and 1
  OnlineBinaryInputs strict(none);
  // Channel 2 is the first one outside a count of 2. The refusal must set a code, add an error
  // text and leave the entries empty.
  EXPECT_FALSE(strict.add(buffer.get(), code, errors));
  EXPECT_EQ(code, 2);
  EXPECT_FALSE(errors.empty());
  EXPECT_TRUE(strict.entries().empty());
  EXPECT_TRUE(inputs.entries().empty());
}

}  // namespace
