#pragma once
// The share modes of the files this process holds open, so that an open, delete or
// rename that one of our own handles forbids is refused as Windows refuses it. Files
// are told apart by device and inode; handles of other processes are not seen.

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/WinTypes.h"

namespace pm {

class FileShareTable {
 public:
  struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator<(const FileId& o) const { return std::pair(device, inode) < std::pair(o.device, o.inode); }
  };

  static FileShareTable& Instance();

  // Enters an open with its desired access and share mode. False when it conflicts with
  // an open entered before: the new access is not shared by an earlier open, or the new
  // share mode does not allow an earlier open's access. An open without read, write or
  // delete access (attributes only) takes no part.
  bool TryEnter(const FileId& id, DWORD access, DWORD share);
  // Removes one open entered with these values.
  void Leave(const FileId& id, DWORD access, DWORD share);
  // True when an open of the file does not share delete access (a delete or a rename of
  // the file is refused then).
  bool DeleteRefused(const FileId& id) const;

 private:
  struct Open {
    DWORD access;
    DWORD share;
  };
  mutable std::mutex lock_;
  std::map<FileId, std::vector<Open>> opens_;
};

}  // namespace pm
