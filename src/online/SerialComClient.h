#pragma once
// One named user of a shared COM port: reservation through the registry, a command and
// its answer, the test of the answer and the status of the last exchange.
//
// A command is single-byte text that carries its own ";"; the device answers with text up
// to and including ";" (at most kMaxAnswer characters): "ACK;" when it took the command,
// "ERR:<hex code>;" when it refused it. An exchange that fails on the line, and an
// unexpected answer (other than code 4), give the port back closed, so that the next
// reservation opens it again. Calling order: ReservePort, commands, ReturnPort.

#include "online/SerialComSettings.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class SerialCom;

class SerialComClient {
 public:
  static constexpr int kMaxAnswer = 15;

  enum Status { kNotUsed = 0, kOk = 1, kConnectionError = 2, kUnexpectedAnswer = 3 };

  // Verbose when the main log's level is above 0 now.
  SerialComClient();
  // Gives a still reserved open port back, without closing it.
  ~SerialComClient();
  SerialComClient(const SerialComClient&) = delete;
  SerialComClient& operator=(const SerialComClient&) = delete;

  // Names the client "<device name> (COM<port>)" and takes the settings.
  void SetPort(const CString& deviceName, const SerialComSettings& settings);
  bool ReservePort(bool verbose, bool logErrors, bool settleAfterOpen);
  // Gives an open reserved port back without closing it.
  void ReturnPort(bool verbose);

  // Writes the command and reads the answer; false on a line failure (status 2) or when
  // kMaxAnswer characters came without ";" (an unexpected answer, status 3).
  bool SendCommand(const char* command, int length, bool verbose);
  // The command must be answered "ACK;" exactly.
  bool SendCommandAck(const char* command, int length, bool logUnexpected, bool verbose, bool acceptErr1);
  // With acceptAckPrefix any answer beginning with "ACK" acknowledges.
  bool SendCommandExpectAck(bool acceptAckPrefix, const char* command, int length, bool logUnexpected, bool verbose,
                            bool acceptErr1);
  // The answer test of the two above on the last answer; true when the status is 1 after it.
  bool CheckAck(bool acceptAckPrefix, const char* command, bool logUnexpected, bool acceptErr1);
  // Reads the error code of an "ERR:" answer; "ERR:1" with acceptErr1 counts as taken,
  // anything else makes status 3 and gives the port back closed (kept for code 4).
  void OnUnexpectedAnswer(const char* command, bool log, bool acceptErr1);
  void OnReadError(const char* command);
  void OnWriteError(const char* command);

  int GetStatus() const { return status_; }
  int GetErrorCode() const { return errorCode_; }
  const char* GetAnswer() const { return answer_; }
  const CString& GetName() const { return name_; }
  const SerialComSettings& GetSettings() const { return settings_; }
  // A port is reserved and open.
  bool HoldsOpenPort() const;
  // "not used", "ok", "connection error", "unexpected answer <code>".
  static CString StatusText(int status, int errorCode);

 private:
  void LogLineError(const wchar_t* what, const char* command, const wchar_t* timeoutText, DWORD code);

  SerialCom* port_ = nullptr;
  CString name_;
  SerialComSettings settings_;
  char answer_[kMaxAnswer + 1] = {};
  bool verbose_;
  int status_ = kNotUsed;
  int errorCode_ = 0;
};
