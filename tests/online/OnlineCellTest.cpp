// Cells published into shared memory and read back by a second process of ours, which
// maps the blocks read-only and copies them under the cell mutex.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferOld.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/FakeItemOwnerProject.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/values/DataBufferStatic.h"
#include "common/TempDir.h"
#include "core/io/StreamMem.h"
#include "core/ipc/SharedMemoryBlock.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/records/ValueCondition.h"
#include "files/ProjectItem.h"
#include "online/OnlineCell.h"
#include "online/OnlineInterface.h"
#include "online/OnlineTestSupport.h"

// POSIX leaves it to the program to declare environ; the reader process inherits this environment.
extern char** environ;

namespace {

using m7100::DataBuffer;

// Names of shared objects are machine-wide: ids from the process id keep parallel runs apart.
std::uint32_t UniqueId(int k) { return 100000u + static_cast<std::uint32_t>(::getpid() % 50000) * 16u + k; }

struct Block {
  std::uint32_t inUse = 0;
  std::vector<BYTE> bytes;
  // Reads a little-endian word by taking the highest byte first: EB 03 00 00 becomes 0x3EB = 1003.
  // at() throws when the block is too short, so a missing field fails the test.
  std::uint32_t U32(std::size_t at) const {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes.at(at + i);
    return v;
  }
};

struct CellView {
  Block status, head, param, data;
};

// Runs the reader process; false when it failed.
bool ReadInOtherProcess(const std::string& opcname, CellView& view) {
  // A fresh folder for each call keeps the output of an earlier reader from being taken for the
  // new one.
  pm::test::TempDir dir;
  const std::string out = dir.File("cell.bin");
  std::vector<char*> argv = {const_cast<char*>(PM_ONLINE_CELL_READER), const_cast<char*>(opcname.c_str()),
                             const_cast<char*>(out.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawn returns an error number rather than -1, so any non-zero result is a failure.
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // The exit code means something only after a normal exit; a reader ended by a signal also counts
  // as failed.
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  std::ifstream in(out, std::ios::binary);
  std::vector<BYTE> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t at = 0;
  auto word = [&]() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(all.at(at++)) << (8 * i);
    return v;
  };
  // The blocks carry no names in the file, so this order has to match the order in which the
  // reader writes them: STATUS, HEAD, PARAM, DATA.
  for (Block* b : {&view.status, &view.head, &view.param, &view.data}) {
    b->inUse = word();
    const std::uint32_t n = word();
    // The length comes from the file and is checked before the bytes are copied, since the
    // iterators would otherwise run past the end.
    if (at + n > all.size()) return false;
    b->bytes.assign(all.begin() + static_cast<std::ptrdiff_t>(at), all.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  }
  // Bytes left over mean that reader and test disagree about the layout, so they count as a
  // failure too.
  return at == all.size();
}

struct Spectrum {
  explicit Spectrum(std::uint32_t id, std::int32_t lines = 400) {
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasSpectrum));
    EXPECT_TRUE(def.SetLines(&lines));
    buffer = m7100::CreateDataBufferForItem(&item, &project);
    EXPECT_NE(buffer, nullptr);
    char name[128];
    // The formatted name is also the middle part of the shared block names, so the test can find
    // the blocks of a cell made from this buffer.
    item.FormatName(name, sizeof name, true);
    opcname = name;
  }
  // Stores record k: values k + i/8, the given status and averages.
  void Store(int k, std::uint32_t status = 0, std::uint32_t averages = 4) {
    auto& spec = dynamic_cast<m7100::DataBufferSpec&>(*buffer);
    // The count comes from the definition and is one more than the lines: 400 lines give 401
    // values.
    const std::uint32_t n = static_cast<std::uint32_t>(item.node.measurement.definition.GetValueCount());
    buffer->GetLiveHeader().valueCount = n;
    ASSERT_TRUE(buffer->Allocate(static_cast<int>(n)));
    // Eighths are exact in binary, so the tests can compare the published doubles for equality.
    for (std::uint32_t i = 0; i < n; ++i) spec.GetArrayA()[i] = k + i / 8.0;
    MeasHeader header;
    header.itemId = item.id;
    // The time carries the record number: record 3 is stamped 1003, which shows in HEAD which
    // record was published last.
    header.time.dwLowDateTime = 1000u + static_cast<DWORD>(k);
    header.valueCount = n;
    header.status = status;
    header.averages = averages;
    buffer->NewData(header, true, false);
  }
  // The project and the item are handed to the factory by pointer; declared before the buffer,
  // they outlive it.
  pm::test::FakeItemOwnerProject project;
  ProjectItem item;
  std::unique_ptr<DataBuffer> buffer;
  std::string opcname;
};

std::vector<BYTE> DefinitionBytes(MeasDef def) {
  std::vector<BYTE> bytes(def.ChunkSize());
  m7100::StreamMem stream;
  EXPECT_TRUE(stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  EXPECT_TRUE(def.Write(stream));
  return bytes;
}

// Copying the bytes avoids reading a double through a pointer that may not be aligned for it.
double DoubleAt(const std::vector<BYTE>& bytes, std::size_t at) {
  double v;
  std::memcpy(&v, bytes.data() + at, sizeof v);
  return v;
}

}  // namespace

TEST(OnlineCell, ASecondProcessReadsThePublishedSpectrum) {
  Spectrum s(UniqueId(0));
  OnlineCell cell(s.buffer.get());
  ASSERT_TRUE(cell.hasSharedMemory());

  CellView before;
  ASSERT_TRUE(ReadInOtherProcess(s.opcname, before));
  // Before the first write the status is 0 and HEAD is empty, but PARAM already holds the
  // definition: the constructor publishes it.
  EXPECT_EQ(before.status.U32(0), 0u);
  EXPECT_EQ(before.param.bytes, DefinitionBytes(s.item.node.measurement.definition));
  EXPECT_TRUE(before.head.bytes.empty());

  s.Store(3);
  cell.write();
  CellView view;
  ASSERT_TRUE(ReadInOtherProcess(s.opcname, view));
  for (const Block* b : {&view.status, &view.head, &view.param, &view.data}) EXPECT_EQ(b->inUse, 1u);
  EXPECT_EQ(view.status.U32(0), 1u);
  ASSERT_EQ(view.head.bytes.size(), 131u);
  EXPECT_EQ(view.head.U32(0), s.item.id);
  EXPECT_EQ(view.head.U32(4), 1003u);
  // The length field must agree with DATA: 401 values of 8 bytes are 3208.
  EXPECT_EQ(view.head.U32(57), 3208u);  // 401 lines, doubles in the old layout
  EXPECT_EQ(view.head.bytes[81], 0);
  ASSERT_EQ(view.data.bytes.size(), 3208u);
  EXPECT_EQ(DoubleAt(view.data.bytes, 0), 3.0);
  // The last value has index 400 and is 3 + 400 / 8 = 53, which shows that the whole array arrived
  // and not just its start.
  EXPECT_EQ(DoubleAt(view.data.bytes, 8 * 400), 3.0 + 400 / 8.0);
  EXPECT_EQ(view.param.bytes, DefinitionBytes(s.item.node.measurement.definition));
}

TEST(OnlineCell, HeldBackRecordsAndErrorRecords) {
  Spectrum s(UniqueId(1));
  auto gate = m7100::CreateDataBufferForItem(
      [] {
        // The item is static because its address leaves the lambda and has to stay valid for the
        // gate buffer.
        static ProjectItem item;
        item.MakeMeasurement();
        item.id = UniqueId(2);
        EXPECT_TRUE(item.node.measurement.definition.SetType(kMeasStat));
        return &item;
      }(),
      nullptr);
  ASSERT_NE(gate, nullptr);
  // With this condition a gate value of 5.0 lets records of the spectrum through and 50.0 holds
  // them back.
  ValueCondition atMost(1, 10.0);
  ASSERT_TRUE(gate->SetCondition(&atMost));
  ASSERT_TRUE(s.buffer->SetConditionBuffer(gate.get()));
  auto setGate = [&](double value) {
    dynamic_cast<m7100::DataBufferStatic&>(*gate).SetValue(value);
    MeasHeader h;
    h.itemId = gate->GetItem().id;
    gate->NewData(h, true, false);
  };
  OnlineCell cell(s.buffer.get());
  CellView view;

  setGate(5.0);
  s.Store(1);
  cell.write();
  setGate(50.0);  // held back: nothing published
  s.Store(2);
  cell.write();
  ASSERT_TRUE(ReadInOtherProcess(s.opcname, view));
  // HEAD and DATA still show record 1, so the held-back write touched neither.
  EXPECT_EQ(view.head.U32(4), 1001u);
  EXPECT_EQ(DoubleAt(view.data.bytes, 0), 1.0);

  setGate(5.0);
  struct Step {
    int record;
    std::uint32_t status, averages;
    BYTE holdBack;
    std::uint32_t count, length;
  };
  // Byte 81 of HEAD marks a gap: it is 1 in the first record after a held-back one and 0 again in
  // the next. Status 0x400 alone does not suppress the data; record 6 has it too but brings 2
  // averages and is published in full.
  const Step steps[] = {
      {3, 0, 4, 1, 401, 3208},   // first after the held-back record
      {4, 0, 4, 0, 401, 3208},   // the one after it
      {5, 0x400, 0, 0, 0, 0},    // an error without averages goes out without data
      {6, 0x400, 2, 0, 401, 3208},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.record);
    s.Store(step.record, step.status, step.averages);
    cell.write();
    ASSERT_TRUE(ReadInOtherProcess(s.opcname, view));
    EXPECT_EQ(view.head.U32(4), 1000u + step.record);
    EXPECT_EQ(view.head.bytes[81], step.holdBack);
    EXPECT_EQ(view.head.U32(53), step.count);
    EXPECT_EQ(view.head.U32(57), step.length);
    // DATA untouched by the record without data: still the previous values.
    EXPECT_EQ(DoubleAt(view.data.bytes, 0), step.length ? step.record : 4.0);
  }
}

TEST(OnlineCell, SharingByNameAndRelease) {
  Spectrum s(UniqueId(3));
  auto first = std::make_unique<OnlineCell>(s.buffer.get());
  ASSERT_TRUE(first->hasSharedMemory());
  // Same name, same capacities: joins the blocks.
  OnlineCell same(s.buffer.get());
  EXPECT_TRUE(same.hasSharedMemory());
  s.Store(7);
  first->write();
  CellView view;
  ASSERT_TRUE(ReadInOtherProcess(s.opcname, view));
  EXPECT_EQ(view.head.U32(4), 1007u);
  EXPECT_EQ(view.data.bytes.size(), 3208u);

  // This block is opened before the release and keeps its own mapping, so the in-use mark can be
  // watched while it changes.
  SharedMemoryBlock reader("M5200_" + s.opcname + "_HEAD");
  ASSERT_TRUE(reader.Open(SharedMemoryBlock::kRead, false));
  EXPECT_EQ(reader.IsInUse(), 1u);
  first->release();
  // Releasing one cell clears the mark for the name as a whole, although `same` has joined the
  // blocks and still exists. A new reader process then fails.
  EXPECT_EQ(reader.IsInUse(), 0u);
  EXPECT_FALSE(ReadInOtherProcess(s.opcname, view));
}

TEST(OnlineCell, ACellThatCannotJoinStaysInertAndLeavesTheOtherCellsBlocksInUse) {
  Spectrum s(UniqueId(7));
  // Blocks of another cell of this name whose DATA has another capacity.
  const std::string prefix = "M5200_" + s.opcname;
  std::vector<std::unique_ptr<SharedMemoryBlock>> others;
  // The spectrum needs 3208 bytes of DATA, so 16 cannot fit and joining must fail although the
  // other blocks exist. HEAD comes third in this list and is others[2] below.
  for (auto [kind, capacity] : {std::pair<const char*, DWORD>{"STATUS", 4}, {"PARAM", 176}, {"HEAD", 131}, {"DATA", 16}}) {
    others.push_back(std::make_unique<SharedMemoryBlock>(prefix + "_" + kind));
    ASSERT_TRUE(others.back()->Create(capacity));
  }
  {
    OnlineCell inert(s.buffer.get());
    EXPECT_FALSE(inert.hasSharedMemory());
    s.Store(1);
    inert.write();
    EXPECT_EQ(inert.status(), 1u);  // in service, publishing nothing
    EXPECT_EQ(others[2]->GetDataLength(), 0u);
  }
  // The inert cell has been destroyed at this point. Its destructor must not clear the in-use mark
  // of blocks that belong to another cell.
  for (auto& block : others) EXPECT_EQ(block->IsInUse(), 1u);
}

TEST(OnlineCell, DefinitionChangesReachParamAtTheNextWrite) {
  Spectrum s(UniqueId(4));
  OnlineCell cell(s.buffer.get());
  MeasDef changed = s.item.node.measurement.definition;
  std::int32_t lines = 200;
  ASSERT_TRUE(changed.SetLines(&lines));
  // The new definition is only kept for later here: PARAM shows the old bytes until the next
  // write, so a reader does not see new parameters beside an old record.
  cell.updateParam(changed);
  CellView view;
  ASSERT_TRUE(ReadInOtherProcess(s.opcname, view));
  EXPECT_EQ(view.param.bytes, DefinitionBytes(s.item.node.measurement.definition));
  s.Store(1);
  cell.write();
  ASSERT_TRUE(ReadInOtherProcess(s.opcname, view));
  EXPECT_EQ(view.param.bytes, DefinitionBytes(changed));
}

TEST(OnlineCell, TheInterfaceMakesCellsAndLogsTheOnesItCannotMake) {
  // The constructor throws when it gets no buffer; createCell, in contrast, logs the error and
  // returns null for a buffer it cannot serve.
  EXPECT_THROW(OnlineCell(nullptr), std::runtime_error);
  pm::test::TempDir dir;
  online_test::LogCapture log(dir);
  OnlineQueueCfg cfg;
  OnlineInterface::Places places;
  places.queueFolder = dir.WFile(L"queue");
  places.portA = "0";
  places.portB = "0";
  OnlineInterface online(CString(L"plant"), false, cfg, places);

  Spectrum s(UniqueId(5));
  // The default name carries the unit: a "/" in shared object names.
  EXPECT_EQ(s.opcname, std::to_string(UniqueId(5)) + "_spec_ch:1_B:10-1000_L:400_mm/s");
  auto cell = online.createCell(*s.buffer);
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(cell->hasSharedMemory());
  // The switch is global, so it has to be turned off again. Two of the three writes fall inside
  // it, one good and one with error status 0x400, hence two saving lines, one ok and one corrupt.
  GetLogSwitches().logOpcSaves = true;
  s.Store(1);
  cell->write();
  s.Store(2, 0x400);
  cell->write();
  GetLogSwitches().logOpcSaves = false;
  s.Store(3);
  cell->write();

  // A type without an old record layout gets no cell; the measurement goes on.
  ProjectItem item;
  item.MakeMeasurement();
  item.id = UniqueId(6);
  ASSERT_TRUE(item.node.measurement.definition.SetType(kMeasBinary));
  auto binary = m7100::CreateDataBufferForItem(&item, nullptr);
  ASSERT_NE(binary, nullptr);
  // Whether binary measurements have an old layout is asked of the factory itself, so the
  // expectations below follow its answer instead of assuming one.
  const bool hasOldLayout = m7100::DataBufferOld::Create(kMeasBinary, kMeasStat) != nullptr;
  auto none = online.createCell(*binary);
  EXPECT_EQ(none != nullptr, hasOldLayout);
  const std::string text = log.text();
  const std::string saving = "OnlineCell " + std::to_string(UniqueId(5)) + " saving, ";
  EXPECT_EQ(log.count(saving), 2);
  // The two patterns cannot match the same line, so their sum counts each ok once whichever line
  // ending the log uses.
  EXPECT_EQ(log.count(" ok\n") + log.count(" ok\r\n"), 1);
  EXPECT_EQ(log.count(" corrupt"), 1);
  EXPECT_NE(text.find("OnlineInterface: cell " + std::to_string(UniqueId(5)) + " created"), std::string::npos);
  if (!hasOldLayout) {
    EXPECT_NE(text.find("OnlineInterface: cell " + std::to_string(UniqueId(6)) + " error: OnlineData: unknown data buffer"),
              std::string::npos);
  }
}
