#pragma once
// How the device of a serial port is restarted when the port hangs. The program installs its
// device tool at start; until one is installed the platform restarts the port's device
// itself. A restart that fails throws (a utils::UtilsError, as the device tool does).

#include <functional>

using SerialDeviceRestart = std::function<void(int port)>;

// Installs the restart (an empty one puts the platform's back) and returns the one before.
// Installed before the ports are used: at program start, or in a test's set-up.
SerialDeviceRestart SetSerialDeviceRestart(SerialDeviceRestart restart);
// Restarts the device of COM <port> with the installed restart; throws when that fails.
void RestartSerialPortDevice(int port);
