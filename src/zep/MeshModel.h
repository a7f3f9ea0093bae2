#pragma once
// The wire-frame model of a machine: named points (vertices), edges between them and
// measuring directions on the points, each carrying the number of the measurement point
// measured along it, with an optional saved view. Stored as JSON; lengths in metres and
// angles in radians in memory, with units ({"u": ..., "v": ...}) allowed in the file.
// Numbers and texts are read and written as the JSON layer does (non-finite numbers as
// its texts, texts made valid UTF-8), so that a written model reads back equal.
// The model checks nothing about its own consistency.

#include <string>
#include <vector>

namespace Json {
class Value;
}

struct MeshVertex {
  std::string id;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

struct MeshEdge {
  std::string a;
  std::string b;
};

struct MeshDirection {
  int id = 0;
  std::string vert_id;
  double azim = 0.0;
  double elev = 0.0;
};

class MeshModel {
 public:
  MeshModel() = default;
  // Throws std::exception (the JSON library's own among them) for a member of the wrong type.
  explicit MeshModel(const Json::Value& value);

  void ToJson(Json::Value& value) const;

  static double ReadLengthUnit(const Json::Value& value);
  static double ReadAngleUnit(const Json::Value& value);
  static Json::Value WriteLengthUnit(double metres);
  static Json::Value WriteAngleUnit(double radians);
  // A string as a decimal number (blanks and sign first, digits up to the first other
  // character, clamped to the int range, none gives 0); any other value as an integer.
  static int ReadId(const Json::Value& value);

  // The empty model when the file is missing, unreadable, not JSON or of wrong types.
  static MeshModel TryLoadFile(const std::wstring& path);
  // Throws utils::UtilsError "Error while loading model" with the cause among its texts.
  static MeshModel LoadFile(const std::wstring& path);

  bool EqualGeometry(const MeshModel& other) const;
  bool operator==(const MeshModel& other) const;
  bool operator!=(const MeshModel& other) const { return !(*this == other); }

  std::vector<MeshVertex> vertices;
  std::vector<MeshEdge> edges;
  std::vector<MeshDirection> dirs;
  bool hasCamera = false;
  double azimuth = 0.0;
  double elevation = 0.0;
  double scale = 0.0;
  double shift_x = 0.0;
  double shift_y = 0.0;
};
