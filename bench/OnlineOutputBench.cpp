// The regulator's evaluation of a 4096-line spectrum record with its packet build, against
// a memcpy of the same packet bytes; and one step of 128 relays with 4 alarms each that
// change nothing, against a loop that reads the same 512 values under their locks.

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchTempFolder.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "datamodel/measdef/MeasDef.h"
#include "files/ProjectItem.h"
#include "online/OnlineCell.h"
#include "online/OnlineRegulator.h"
#include "online/OnlineRelayAlarms.h"
#include "online/SerialComClient.h"
#include "online/SerialComRegistry.h"
#include "platform/base/Registry.h"
#include "platform/base/TextCodec.h"
#include "platform/serial/PseudoTerminal.h"

namespace {

constexpr std::int32_t kLines = 4096;

// Builds a measurement item and a buffer holding one record for it. The item is declared first and
// so outlives the buffer created from its address.
struct SpectrumRecord {
  SpectrumRecord() {
    item.MakeMeasurement();
    item.id = 9001;
    // SetLines takes a pointer, so the constant is copied to a variable. The value count is then
    // read back from the definition and used for both header and allocation.
    std::int32_t lines = kLines;
    item.node.measurement.definition.SetType(kMeasSpectrum);
    item.node.measurement.definition.SetLines(&lines);
    buffer = m7100::CreateDataBufferForItem(&item, nullptr);
    const int n = item.node.measurement.definition.GetValueCount();
    buffer->GetLiveHeader().valueCount = static_cast<std::uint32_t>(n);
    buffer->Allocate(n);
    // A rising ramp, for example 1.0 at index 0 and 2.0 at index 1000, in place before NewData is
    // called for the record.
    for (int i = 0; i < n; ++i) buffer->GetMainArrays()[0][i] = 1.0 + i * 0.001;
    buffer->GetOnlineValues().assign(1, {10.0, 0.0});
    MeasHeader header;
    header.itemId = item.id;
    header.valueCount = static_cast<std::uint32_t>(n);
    header.averages = 4;
    buffer->NewData(header, true, false);
  }
  ProjectItem item;
  std::unique_ptr<m7100::DataBuffer> buffer;
};

// Evaluations that change nothing: each takes its snapshot with the packet.
void BM_RegulatorStep4096Lines(benchmark::State& state) {
  SpectrumRecord record;
  OnlineData data(record.buffer.get());
  data.prepare();
  OnlineRegulator regulator(data);
  regulator.step();  // the first record
  for (auto _ : state) benchmark::DoNotOptimize(regulator.step());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(regulator.packetSize()));
  state.counters["packet"] = static_cast<double>(regulator.packetSize());
}
BENCHMARK(BM_RegulatorStep4096Lines)->Unit(benchmark::kMicrosecond);

// The regulator is set up and stepped once just to learn the packet size. The copy runs on a plain
// vector of that size, so both benchmarks report their rate over the same number of bytes.
void BM_MemcpyOfTheRegulatorPacket(benchmark::State& state) {
  SpectrumRecord record;
  OnlineData data(record.buffer.get());
  data.prepare();
  OnlineRegulator regulator(data);
  regulator.step();
  std::vector<std::uint8_t> from(regulator.packetSize(), 0x5A);
  std::vector<std::uint8_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(from.size()));
}
BENCHMARK(BM_MemcpyOfTheRegulatorPacket)->Unit(benchmark::kMicrosecond);

constexpr int kRelays = 128;
constexpr int kAlarmsPerRelay = 4;

// 512 one-value buffers, four per relay, each naming its relay with an alarm zone.
struct RelayScene {
  RelayScene() {
    AlarmThresholds thresholds;
    // With the other limits at the largest double, only limits[1] = 7.0 is near the data. Every
    // buffer holds 3.0, which stays below it, so repeated steps find nothing new.
    for (double& t : thresholds.limits) t = std::numeric_limits<double>::max();
    thresholds.limits[1] = 7.0;
    for (int r = 0; r < kRelays; ++r) {
      ExtensionEntry relay;
      relay.relay = static_cast<std::uint32_t>(r);
      relay.mode = 1;
      relays.addRelays(relay);
      for (int a = 0; a < kAlarmsPerRelay; ++a) {
        ProjectItem item;
        item.MakeMeasurement();
        // The ids run without a gap from 100 to 611: relay 127 with alarm 3 gives 100 + 508 + 3.
        item.id = static_cast<std::uint32_t>(100 + r * kAlarmsPerRelay + a);
        item.node.measurement.definition.SetType(kMeasStat);
        item.extensionFlag = 1;
        item.extension.thresholds = thresholds;
        RelayAssignment assignment;
        assignment.relay = static_cast<std::uint32_t>(r);
        assignment.zoneFlags[2] = 1;
        item.extension.relays = {assignment};
        buffers.push_back(m7100::CreateDataBufferForItem(&item, nullptr));
        // The reference is to the buffer itself, not to the vector's slot, so the pointer given to
        // addBuffer stays valid when the vector grows.
        m7100::DataBuffer& buffer = *buffers.back();
        buffer.GetOnlineValues().assign(1, {3.0, 0.0});
        MeasHeader header;
        header.itemId = item.id;
        buffer.NewData(header, true, false);
        relays.addBuffer(&buffer);
      }
    }
  }
  OnlineRelayAlarms relays;
  std::vector<std::unique_ptr<m7100::DataBuffer>> buffers;
};

// A board on a pseudo-terminal that acknowledges every command, as COM 40 of the registry.
struct AckingBoard {
  // The order matters: the registry file names the pseudo-terminal as COM40 before
  // SerialComRegistry is created, and the responder is started before the client reserves the
  // port, so that an early command gets its answer.
  AckingBoard() : folder(MakeBenchFolder()) {
    const std::string ini = folder + "/registry.ini";
    FILE* f = std::fopen(ini.c_str(), "w");
    if (f != nullptr) {
      std::fprintf(f, "[HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM]\nCOM40=sz:%s\n", pty.SlavePath().c_str());
      std::fclose(f);
    }
    pm::SetRegistryFile(pm::Utf8ToWide(ini));
    SerialComRegistry::Create();
    responder = std::thread([this] {
      while (!stop) {
        std::string command;
        // The limited wait brings the loop back to stop even when no command comes, so that the
        // destructor's join can finish.
        if (pty.ReceiveUntil(';', command, 20)) pty.Send("ACK;");
      }
    });
    SerialComSettings settings;
    settings.port = 40;
    client.SetPort(L"BENCH", settings);
    client.ReservePort(false, true, false);
  }
  // The port is returned while the responder can still acknowledge. The thread is then joined
  // before the members it uses are destroyed, and the registry file is taken out of use before its
  // folder is deleted.
  ~AckingBoard() {
    client.ReturnPort(false);
    stop = true;
    responder.join();
    SerialComRegistry::Destroy();
    pm::SetRegistryFile(L"");
    std::filesystem::remove_all(folder);
  }
  std::string folder;
  pm::PseudoTerminal pty;
  std::atomic<bool> stop{false};
  std::thread responder;
  SerialComClient client;
};

void BM_RelayStep128x4NoChange(benchmark::State& state) {
  RelayScene scene;
  AckingBoard board;
  OnlineRelayStatus slot;
  for (const auto& relay : scene.relays.relays()) relay->step(board.client, slot);  // each sent once
  for (auto _ : state) {
    for (const auto& relay : scene.relays.relays()) relay->step(board.client, slot);
    benchmark::DoNotOptimize(slot);
  }
  // Counted in relays, 128 a round. The locked read below uses the same count for its 512 values,
  // so the two item rates compare directly.
  state.SetItemsProcessed(state.iterations() * kRelays);
}
BENCHMARK(BM_RelayStep128x4NoChange)->Unit(benchmark::kMicrosecond);

void BM_ReadThe512ValuesUnderTheirLocks(benchmark::State& state) {
  RelayScene scene;
  for (auto _ : state) {
    double sum = 0.0;
    for (const auto& buffer : scene.buffers) {
      buffer->Lock();
      // Each value is read under its own buffer's lock. When all buffers pass the test, the sum is
      // 512 * 3.0 = 1536.
      if (buffer->HasData() && buffer->GetHeader().status == 0) sum += buffer->GetOnlineValues()[0].first;
      buffer->Unlock();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRelays);
}
BENCHMARK(BM_ReadThe512ValuesUnderTheirLocks)->Unit(benchmark::kMicrosecond);

}  // namespace
