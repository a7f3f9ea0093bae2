#pragma once
// Files opened with the C run time (through the platform's calls, which the fault hooks
// reach): in text mode a line end is CR LF on disc and "\n" in memory.

#include <cstdio>
#include <string>

// The file opened for reading ("r"), or null when it cannot be opened.
std::FILE* OpenTextRead(const std::wstring& path);
// The file created or emptied for writing ("w"), or null when it cannot be opened.
std::FILE* OpenTextWrite(const std::wstring& path);
// Closes a file of OpenTextRead or OpenTextWrite; false when the last buffered text could
// not be written. A null file is nothing to close (true).
bool CloseFile(std::FILE* file);

// Appends the stream's bytes to text; false when the stream failed.
bool ReadStream(std::FILE* file, std::string& text);
// The whole file's bytes, read binary, in place of what bytes held: 0 (m7100::NoError),
// 26 when the file cannot be opened, 25 when it cannot be read; on failure the last error
// is set and bytes stay as they were. Others may read and write the file meanwhile.
int ReadWholeFile(const std::wstring& path, std::string& bytes);
