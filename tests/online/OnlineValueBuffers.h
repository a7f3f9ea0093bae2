#pragma once
// Buffers of measured values for the tests of the output boards: a one-value measurement
// whose current record the test sets, optionally with an on-line relay setup, and a binary
// input of a channel.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "datamodel/measdef/MeasDef.h"
#include "files/ItemExtension.h"
#include "files/ProjectItem.h"

namespace online_test {

inline constexpr double kUnsetThreshold = std::numeric_limits<double>::max();

inline AlarmThresholds Thresholds(double t1, double t2, double t3, double t4) {
  AlarmThresholds t;
  t.limits[0] = t1;
  t.limits[1] = t2;
  t.limits[2] = t3;
  t.limits[3] = t4;
  return t;
}

inline RelayAssignment Assign(std::uint32_t relay, std::vector<std::uint8_t> zones) {
  RelayAssignment a;
  a.relay = relay;
  for (std::size_t i = 0; i < 5; ++i) a.zoneFlags[i] = zones[i];
  return a;
}

struct ValueBuffer {
  explicit ValueBuffer(std::uint32_t id, const AlarmThresholds* thresholds = nullptr,
                       std::vector<RelayAssignment> relays = {}) {
    item.MakeMeasurement();
    item.id = id;
    EXPECT_TRUE(item.node.measurement.definition.SetType(kMeasStat));
    if (thresholds != nullptr) {
      item.extensionFlag = 1;
      item.extension.thresholds = *thresholds;
      item.extension.relays = std::move(relays);
    }
    buffer = m7100::CreateDataBufferForItem(&item, nullptr);
  }
  // A new current record of the value with the status word.
  void Set(double value, std::uint32_t status = 0) {
    buffer->Lock();
    buffer->GetOnlineValues().assign(1, {value, 0.0});
    MeasHeader header;
    header.itemId = item.id;
    header.status = status;
    buffer->NewData(header, true, false);
    buffer->Unlock();
  }
  ProjectItem item;
  std::unique_ptr<m7100::DataBuffer> buffer;
};

inline std::unique_ptr<m7100::DataBuffer> BinaryInput(std::uint32_t id, std::uint8_t channel) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  MeasDef& def = item.node.measurement.definition;
  EXPECT_TRUE(def.SetType(kMeasBinary));
  EXPECT_TRUE(def.SetChannel(&channel));
  return m7100::CreateDataBufferForItem(&item, nullptr);
}

}  // namespace online_test
