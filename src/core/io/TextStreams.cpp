#include "core/io/TextStreams.h"

#include "platform/base/CrtFile.h"

std::FILE* OpenTextRead(const std::wstring& path) { return _wfopen(path.c_str(), L"r"); }

std::FILE* OpenTextWrite(const std::wstring& path) { return _wfopen(path.c_str(), L"w"); }

bool CloseFile(std::FILE* file) { return !file || std::fclose(file) == 0; }
