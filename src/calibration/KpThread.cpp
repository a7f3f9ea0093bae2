#include "calibration/KpThread.h"

#include <sstream>

#include "boards/CommDevFtdi.h"
#include "boards/Instrument.h"
#include "calibration/KpEngine.h"
#include "core/fs/AppPaths.h"
#include "core/fs/Paths.h"
#include "core/io/TextFile.h"
#include "core/log/Logger.h"
#include "core/text/TextConversion.h"
#include "platform/base/CodePage.h"

namespace {

// The keys that name files the instrument then reads or appends to.
constexpr const wchar_t* kFileKeys[] = {L"kt9.csvPath", L"meas.sensor.file"};

// A name without any folder part: a peer must not reach files outside the data folder.
bool IsBareFileName(const CString& name) {
  const std::wstring& s = name.str();
  return s.size() <= static_cast<std::size_t>(KpThread::kMaxFileNameLength) &&
         s.find_first_of(L"/\\:") == std::wstring::npos && s.find(L"..") == std::wstring::npos;
}

CString AnsiText(const std::string& bytes) { return MultiByteToText(bytes.c_str(), pm::kAnsiCodePage); }

}  // namespace

KpThread::KpThread(CommDev* device, KpEngine* engine) : CommThreadStreamed<char>(device), engine_(engine) {}

KpThread::~KpThread() {
  // Run uses this object's members: it ends before they go.
  RequestStop();
  Stop();
}

bool KpThread::HandleSet(const std::string& payload, KpConfig& config) {
  // "calib.cfg" holds one value a line: a line break would cut the value there and make
  // the rest lines of their own (a section, other keys).
  if (payload.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    MainLog.WriteLog(0, L"KpThread: set refused, a value holds a line break or a zero");
    return false;
  }
  config.stamp = NextStamp(config.stamp);
  const CString text = Utf8AToText(CStringA(payload));
  KeyValueMap map = SplitToKeyValueMap(SplitAtSeparator(text, L","), L"=");
  for (const wchar_t* key : kFileKeys) {
    const auto it = map.find(CString(key));
    if (it == map.end() || it->second.IsEmpty()) continue;
    if (!IsBareFileName(it->second)) {
      MainLog.WriteLog(0, L"KpThread: key %s refused", key);
      map.erase(it);
      continue;
    }
    it->second = CString(JoinPath(AppPaths::Get().DataDir, it->second.str()));
  }
  KpConfig::Read(map, CString(), config);
  return true;
}

std::string KpThread::FormatResults(const KpResults& results) {
  std::ostringstream out;
  WriteDoubleVectorText(out, results.amplitudes);
  WriteDoubleVectorText(out, results.frequencies);
  return out.str();
}

std::string KpThread::BuildPacket(char head, const std::string& payload) {
  std::string packet(1, head);
  if (!payload.empty()) packet += ":" + payload;
  return packet + ";";
}

std::string KpThread::ParsePacket(const std::string& packet) {
  const std::size_t colon = packet.find(':');
  if (colon == std::string::npos) return std::string();
  const std::size_t end = packet.find(';', colon + 1);
  return packet.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
}

void KpThread::Run() {
  MainLog.WriteLog(0, L"KpThread: begin");
  try {
    while (IsErrorOpen() && worker_.KeepRunning()) {
      ReadChunk(';', kMaxPacketBytes);
      MainLog.WriteLog(Logger::kDefaultLevel, L"KpThread: packet received");
      std::string packet;
      if (!TakePacket(packet)) continue;
      MainLog.WriteLog(Logger::kDefaultLevel, L"KpThread: packet dequed %s", AnsiText(packet));
      Dispatch(packet);
    }
  } catch (const std::exception& e) {
    MainLog.WriteLog(0, L"KpThread: exception %hs", e.what());
  }
  MainLog.WriteLog(0, L"KpThread: end");
}

bool KpThread::TakePacket(std::string& packet) {
  const std::size_t end = received_.find(';');
  if (dropping_) {
    if (end == std::string::npos) {
      received_.clear();
      return false;
    }
    // The overlong packet ends here; it is answered as an unknown one.
    received_.erase(0, end + 1);
    dropping_ = false;
    packet.clear();
    return true;
  }
  if (end == std::string::npos) {
    if (received_.size() >= kMaxPacketBytes) {
      MainLog.WriteLog(0, L"KpThread: packet longer than %d bytes dropped", static_cast<int>(kMaxPacketBytes));
      received_.clear();
      dropping_ = true;
    }
    return false;
  }
  packet = received_.substr(0, end + 1);
  received_.erase(0, end + 1);
  return true;
}

void KpThread::Dispatch(const std::string& packet) {
  const char head = packet.empty() ? '\0' : packet[0];
  // A link made only to open the port has no engine: what needs one is refused.
  if (engine_ == nullptr && (head == 's' || head == 'g' || head == 'X' || head == 'x')) {
    SendPacket('0');
    return;
  }
  switch (head) {
    case 's': {
      // A set must come out newer than what the engine holds, also within the tick in which
      // the page gave the engine its configuration (a peer's packet the converter held while
      // connecting): an equal stamp would be taken for the same version and ignored.
      KpConfig next = config_;
      const std::uint32_t engineStamp = engine_->GetConfigStamp();
      if (static_cast<std::int32_t>(engineStamp - next.stamp) > 0) next.stamp = engineStamp;
      if (!HandleSet(ParsePacket(packet), next)) {
        SendPacket('0');
        break;
      }
      config_ = next;
      engine_->SetConfig(config_);
      SendPacket('1');
      break;
    }
    case 'g':
      HandleGet();
      break;
    case 'X':
      if (!engine_->IsRunning()) engine_->Start();
      SendPacket('1');
      break;
    case 'x':
      engine_->Stop();
      RequestStop();
      SendPacket('1');
      break;
    case 'v':
      SendPacket('1', "3");
      break;
    case 'n':
      SendPacket('1', GetInstrument().serialNumber);
      break;
    default:
      SendPacket('?');
      break;
  }
}

void KpThread::HandleGet() {
  bool mismatch = false;
  bool newer = false;
  engine_->GetResults(config_, results_, mismatch, newer);
  if (mismatch) {
    SendPacket('0');
    SetError(L"Unexpected cfg");
  } else if (!engine_->IsRunning()) {
    SendPacket('0');
  } else {
    SendPacket('1', newer ? FormatResults(results_) : std::string());
  }
}

void KpThread::SendPacket(char head, const std::string& payload) {
  const std::string packet = BuildPacket(head, payload);
  MainLog.WriteLog(Logger::kDefaultLevel, L"KpThread: packet sent %s\n", AnsiText(packet));
  WriteWithTimeout(packet);
}

std::wstring ResolveInDataFolder(const CString& name) {
  if (name.IsEmpty() || !IsBareFileName(name)) return name.str();
  return JoinPath(AppPaths::Get().DataDir, name.str());
}

void KpOpenPort(CommDevFtdi& device, KpThread& link, const KpPort& port, DWORD readTimeoutMs, DWORD writeTimeoutMs) {
  if (!device.Open(std::string(port.descriptor.str()))) {
    link.RecordError(L"Error open");
  } else if (!device.SetTimeouts(readTimeoutMs, writeTimeoutMs)) {
    link.RecordError(L"Error set timeouts");
  } else if (!device.SetDataCharacteristics(FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE)) {
    link.RecordError(L"Error set data characteristics");
  } else if (!device.SetBaudRate(port.baud)) {
    link.RecordError(L"Error set baud rate");
  }
}

void KpClosePort(CommDevFtdi& device, KpThread& link) {
  if (!device.Close()) link.RecordError(L"Error close");
}
