/*
 * Gives the serial layer a callback that restarts a COM port through Devcon.
 */
#include "app/DeviceTool.h"

#include "online/SerialDeviceRestart.h"
#include "shell/Devcon.h"

void InstallDeviceTool() { SetSerialDeviceRestart([](int port) { Devcon::RestartCom(port); }); }
