#pragma once
// The calibration link: a worker thread that answers the packets of a remote peer (a
// program on a PC behind a USB serial converter) and drives the calibration engine with
// them. A packet is a command or status character, ":" and a payload when one follows,
// and ";". Requests: "s" sets the configuration, "g" gets the results, "X" starts and
// "x" stops the measurement (and the link), "v" asks the protocol version, "n" the
// instrument's serial number; anything else is answered "?;". The instrument never
// speaks first; replies go out in the order of the requests.
//
// The first error (a failed read or write, "Unexpected cfg" when the engine holds a
// configuration the link did not set) ends the thread; the owner reads it with
// GetLastErrorText once the thread has ended.

#include <string>

#include "boards/CommThreadStreamed.h"
#include "calibration/KpConfig.h"
#include "calibration/KpResults.h"

class CommDevFtdi;
class KpEngine;

class KpThread : public CommThreadStreamed<char> {
 public:
  // The receive text of a peer that never ends its packet is dropped at this size.
  static constexpr std::size_t kMaxPacketBytes = 4096;
  // A file name the peer may set: no folder part, at most this long.
  static constexpr int kMaxFileNameLength = 128;

  // The engine may be null (a link made to open the port): its commands are answered "0;".
  KpThread(CommDev* device, KpEngine* engine);
  ~KpThread() override;

  // Stamps the configuration and fills it from the payload's "key=value" items (UTF-8).
  // A file name must be bare (it is resolved in the data folder); any other is refused
  // and logged, the rest of the payload applies. A payload with a line break or a zero,
  // which "calib.cfg" cannot hold in a value, is refused whole: false, nothing changed.
  static bool HandleSet(const std::string& payload, KpConfig& config);
  static std::string FormatResults(const KpResults& results);
  static std::string BuildPacket(char head, const std::string& payload);
  // The text after the first ":" up to the next ";" (empty without ":").
  static std::string ParsePacket(const std::string& packet);

  bool IsRunning() const { return worker_.IsRunning(); }

 protected:
  void Run() override;
  // A stop ends the read the thread waits in at once: the owner's close never waits for a
  // peer that stays silent, whatever the program's clock does.
  void OnStopRequest() override { CancelRead(); }

 private:
  void SendPacket(char head, const std::string& payload = std::string());
  // The next whole packet of the receive text; false when none is complete. A receive
  // text that reached kMaxPacketBytes without ";" gives the packet "" once its rest has
  // been dropped up to the next ";".
  bool TakePacket(std::string& packet);
  void Dispatch(const std::string& packet);
  void HandleGet();

  KpEngine* engine_;
  KpConfig config_;
  KpResults results_;
  bool dropping_ = false;
};

// A bare file name (no folder part) named in the calibration configuration, as in the data
// folder; any other name as it is.
std::wstring ResolveInDataFolder(const CString& name);

// Opens the converter by the port's descriptor and sets time-outs, 8N1 and the baud rate;
// the first failing step is recorded in the link ("Error open", "Error set timeouts",
// "Error set data characteristics", "Error set baud rate").
void KpOpenPort(CommDevFtdi& device, KpThread& link, const KpPort& port, DWORD readTimeoutMs, DWORD writeTimeoutMs);
// Closes the converter; a failure is recorded as "Error close".
void KpClosePort(CommDevFtdi& device, KpThread& link);
