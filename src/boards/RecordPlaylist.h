#pragma once
// The stored recordings that the analyser measures one after another: every recording
// of the record folder that opens and holds data, sorted by name. Next makes the next
// one the instrument's record source until the list ends or Stop is called.

#include <string>
#include <vector>

class RecordPlaylist {
 public:
  // Loads the list of the folder (the instrument's record folder by default).
  RecordPlaylist();
  explicit RecordPlaylist(const std::wstring& folder);

  // Lists the folder again from the start of the list.
  void Load();
  // True when a next recording was left and is now the record source; false at the end
  // of the list or after Stop (which the false result clears).
  bool Next();
  // The next Next gives false.
  void Stop() { stop_ = true; }

  const std::vector<std::wstring>& GetFiles() const { return files_; }

 private:
  std::wstring folder_;
  std::vector<std::wstring> files_;
  std::size_t next_ = 0;
  bool stop_ = false;
};
