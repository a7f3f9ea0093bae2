#pragma once
// Text files opened with the C run time: in text mode a line end is CR LF on disc and
// "\n" in memory.

#include <cstdio>
#include <string>

// The file opened for reading ("r"), or null when it cannot be opened.
std::FILE* OpenTextRead(const std::wstring& path);
// The file created or emptied for writing ("w"), or null when it cannot be opened.
std::FILE* OpenTextWrite(const std::wstring& path);
// Closes a file of OpenTextRead or OpenTextWrite; false when the last buffered text could
// not be written. A null file is nothing to close (true).
bool CloseFile(std::FILE* file);
