#pragma once
// The boards' watchdogs reset a hung board through the reset supervisor on its serial
// port: InstallResetatorForBoards makes every watchdog's resetter a Resetator of the
// watchdog's name.

#include <memory>

#include "boards/KT9Device.h"
#include "online/Resetator.h"

class ResetatorBoardResetter : public BoardResetter {
 public:
  explicit ResetatorBoardResetter(const CString& name) : resetator_(name) {}

  bool CanReset(int board) override { return resetator_.CanReset(board); }
  bool ReservePort() override { return resetator_.ReservePort(true); }
  bool Reset(int board) override { return resetator_.Reset(board); }
  void ReturnPort() override { resetator_.ReturnPort(); }
  DWORD GetHoldMs() override { return static_cast<DWORD>(resetator_.GetHoldMs()); }
  void RegisterAddress(int board) override { Resetator::RegisterAddress(board); }

 private:
  Resetator resetator_;
};

// Installs the factory of the watchdogs' resetters (called once at start-up).
void InstallResetatorForBoards();
