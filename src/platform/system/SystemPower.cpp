#include "platform/system/SystemPower.h"

#include "platform/base/LastError.h"
#include "platform/system/LoginManager.h"

BOOL ExitWindowsEx(UINT flags, DWORD) {
  const std::shared_ptr<pm::LoginManager> manager = pm::GetLoginManager();
  const UINT action = flags & ~EWX_FORCE;
  if (action == EWX_LOGOFF) return manager->TerminateSession() ? TRUE : FALSE;
  if ((action & EWX_REBOOT) != 0) return manager->Reboot() ? TRUE : FALSE;
  if ((action & (EWX_SHUTDOWN | EWX_POWEROFF)) != 0) return manager->PowerOff() ? TRUE : FALSE;
  ::SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

namespace pm {

bool RequestSystemPowerOff(bool reboot) { return ExitWindowsEx(reboot ? EWX_REBOOT : EWX_POWEROFF, 0) != FALSE; }

}  // namespace pm
