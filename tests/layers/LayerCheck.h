#pragma once
// The check that keeps the folders of src/ a stack of layers: a file includes only files
// of its own folder and of folders lower in the table "src/layers.txt". It reads the
// table and every quoted include of src/ and tests/ (a test sits in the layer of the
// folder it tests).

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pm::test {

// Folder (relative to src/, such as "core" or "platform/base") -> layer number.
using LayerTable = std::map<std::string, int>;

struct LayerFinding {
  std::string file;  // relative to the root, with '/'
  int line = 0;      // 0 for a finding about the whole file
  std::string text;  // what is wrong, naming both folders and their layers
};

// Reads "folder number" lines; '#' starts a comment. A malformed line is a finding.
LayerTable ReadLayerTable(const std::filesystem::path& file, std::vector<LayerFinding>& findings);

// The table folder a path relative to src/ (or tests/) lies in: the longest matching
// prefix; empty when none.
std::string FolderOf(const LayerTable& table, const std::string& relativePath);

// Checks the trees src/ and tests/ under root against root/src/layers.txt. Files of
// tests/common and tests/layers (the test support) have no layer; any other file must lie
// in a folder of the table.
std::vector<LayerFinding> CheckLayers(const std::filesystem::path& root);

}  // namespace pm::test
