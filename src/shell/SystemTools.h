#pragma once
// Two helpers of the main window that reach outside the program: running the device
// tool with a log file, and looking for a user account.

#include "platform/base/CString.h"

// Runs the device tool {toolPath, "driverfiles", "*usb*"} with its standard output and
// error appended to the new file "<folder>/<name>_(usb).log" and waits for it. Everything
// goes to the main log only: "Devcon: devcon is NULL", "Devcon: devcon path not exists",
// "Devcon: Error while creating file" (also when the log file exists already: the tool is
// not started), "Devcon: Error while creating process", "Devcon: exit code = %d".
void RunDevcon(const CString& folder, const CString& name, const wchar_t* toolPath);

// Logs "Enumerating user accounts" and "User Account: %s" for each normal account until
// one equals the name (case-sensitive); answers whether it was found.
bool ListUserAccounts(const CString& name);
