#pragma once
// The file layer's failures a user meets, armed in the platform's one table of fault hooks
// (FaultHooks.h): a step of the file layer (writing content, copying, renaming, making a
// folder, deleting) fails from its nth call on with the code the platform gives for a
// read-only place, a full disc, or a file standing where a folder belongs.

#include <string_view>
#include <vector>

#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"

namespace pm::test {

enum class FileStep {
  Write,       // the content of a file through a handle or a descriptor: the safe save's ".tmp",
               // the file layer's streams (not the C streams, which the log writes through)
  Copy,        // every file copy (the platform's one copy of a file's data)
  Rename,      // every rename and move
  MakeFolder,  // every folder made
  Delete,      // every file and folder deleted
};

enum class FileFault {
  PermissionDenied,  // a read-only folder or file
  NoSpace,           // the disc is full
  FileWhereFolder,   // a file stands where the step needs a folder
};

// The platform calls a step goes through.
inline std::vector<std::string_view> CallsOf(FileStep step) {
  switch (step) {
    case FileStep::Write: return {"WriteFile", "_write"};
    case FileStep::Copy: return {"CopyFileData"};
    case FileStep::Rename: return {"MoveFileExW"};
    case FileStep::MakeFolder: return {"CreateDirectoryW"};
    case FileStep::Delete: return {"DeleteFileW", "RemoveDirectoryW"};
  }
  return {};
}

// The code the platform sets for that failure of that step: a folder made where a file
// stands finds the name taken; any other step finds no folder on its path.
inline DWORD CodeOf(FileStep step, FileFault fault) {
  switch (fault) {
    case FileFault::PermissionDenied: return ERROR_ACCESS_DENIED;
    case FileFault::NoSpace: return ERROR_DISK_FULL;
    case FileFault::FileWhereFolder:
      return step == FileStep::MakeFolder ? ERROR_ALREADY_EXISTS : ERROR_PATH_NOT_FOUND;
  }
  return ERROR_ACCESS_DENIED;
}

// Far more calls than a test makes, far from the counter's end.
inline constexpr unsigned kForEver = 1u << 30;

// Every call of the step fails from its nth call on (each of the step's platform calls
// counted on its own, from now), until the fault table is reset (FaultScope).
inline void FailFileStep(FileStep step, FileFault fault, unsigned nth = 1) {
  for (std::string_view call : CallsOf(step))
    pm::FailCall(call, nth, CodeOf(step, fault), kForEver);
}

}  // namespace pm::test
