/*
 * Converts a wire-frame model between JSON and memory, and compares models. Both loaders parse the
 * file and pass the value to the constructor, which walks the lists and brings lengths to metres
 * and angles to radians; they differ in how a failure ends, in an empty model or in an exception.
 * ToJson goes the other way with one fixed length unit, and with degrees for angles where they can
 * be represented.
 */
#include "zep/MeshModel.h"

#include <json/json.h>

#include <climits>
#include <cmath>
#include <cwctype>
#include <stdexcept>

#include "core/fs/UtilsError.h"
#include "core/io/JsonLayer.h"
#include "core/log/Ret.h"
#include "platform/base/TextCodec.h"
#include "settings/texts/TextsModules.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A number in the named unit times the factor gives metres or radians, so 25.4 with "mm" becomes
// 0.0254.
struct UnitFactor {
  const char* name;
  double factor;
};

constexpr UnitFactor kLengthUnits[] = {{"m", 1.0},       {"mm", 0.001},  {"um", 0.000001}, {"yd", 0.9144},
                                       {"ft", 0.3048},   {"in", 0.0254}, {"mils", 0.0000254}};
constexpr UnitFactor kAngleUnits[] = {{"rad", 1.0}, {"deg", kPi / 180.0}, {"grad", kPi / 200.0}};

// A number as the JSON layer stores it (the texts of the non-finite values, a stored null
// as NaN), else what the library makes of the value: 0 for a missing member, its own
// error for a member of the wrong type.
double ReadNumber(const Json::Value& value) {
  double number = 0.0;
  return JsonGetDouble(value, number) ? number : value.asDouble();
}

// A text as the JSON layer reads it (valid UTF-8, so that a save writes what was read),
// else the library's text of the value (a number's decimal text).
std::string ReadText(const Json::Value& value) {
  std::string text;
  return JsonGetString(value, text) ? text : value.asString();
}

Json::Value WriteNumber(double number) {
  Json::Value value;
  JsonSetDouble(value, number);
  return value;
}

// A value that is no object is taken as already in metres or radians. In an object a missing "v"
// counts as 0, and a missing or unknown unit leaves the number unscaled; names match by exact
// case. {"u": "mm", "v": 250} gives 250 * 0.001 = 0.25.
template <std::size_t N>
double ReadWithUnit(const Json::Value& value, const UnitFactor (&units)[N]) {
  if (!value.isObject()) return ReadNumber(value);
  const std::string unit = value.get("u", "").asString();
  const double number = ReadNumber(value.get("v", 0.0));
  for (const UnitFactor& u : units)
    if (unit == u.name) return number * u.factor;
  return number;
}

// Member gives null for anything that is no object, so without this check a stray number or text
// in a list would pass as an element with nothing set.
void RequireObjectOrNull(const Json::Value& value, const char* what) {
  if (!value.isObject() && !value.isNull()) throw std::runtime_error(std::string(what) + " is not an object");
}

// Calls read(element) for each element of the array member; a missing or null member is
// an empty list.
template <class Read>
void ForEachElement(const Json::Value& value, const char* key, Read read) {
  const Json::Value& list = value.isObject() ? value[key] : Json::Value::nullSingleton();
  if (list.isNull()) return;
  if (!list.isArray()) throw std::runtime_error(std::string(key) + " is not an array");
  for (const Json::Value& element : list) {
    // A null element passes the check and is still handed to read, so it adds an entry rather than
    // being skipped.
    RequireObjectOrNull(element, key);
    read(element);
  }
}

// Looks up without inserting. The reference points into the object or to the library's shared
// null, so it must not outlive the object.
const Json::Value& Member(const Json::Value& object, const char* key) {
  return object.isObject() ? object[key] : Json::Value::nullSingleton();
}

}  // namespace

MeshModel::MeshModel(const Json::Value& value) {
  RequireObjectOrNull(value, "model");
  ForEachElement(value, "vertices", [&](const Json::Value& e) {
    // The braces fill the struct by position: the order here has to follow the field order of
    // MeshVertex, not that of the JSON keys. The edges and directions below depend on it likewise.
    vertices.push_back({ReadText(Member(e, "id")), ReadLengthUnit(Member(e, "x")), ReadLengthUnit(Member(e, "y")),
                        ReadLengthUnit(Member(e, "z"))});
  });
  ForEachElement(value, "edges",
                 [&](const Json::Value& e) { edges.push_back({ReadText(Member(e, "a")), ReadText(Member(e, "b"))}); });
  ForEachElement(value, "dirs", [&](const Json::Value& e) {
    dirs.push_back({ReadId(Member(e, "id")), ReadText(Member(e, "vert_id")), ReadAngleUnit(Member(e, "azim")),
                    ReadAngleUnit(Member(e, "elev"))});
  });
  const Json::Value& camera = Member(value, "camera");
  // Without a camera the view fields keep their 0.0 defaults, which operator== relies on, since it
  // compares them even when hasCamera is false.
  if (!camera.isNull()) {
    RequireObjectOrNull(camera, "camera");
    hasCamera = true;
    azimuth = ReadNumber(Member(camera, "azimuth"));
    elevation = ReadNumber(Member(camera, "elevation"));
    scale = ReadNumber(Member(camera, "scale"));
    shift_x = ReadNumber(Member(camera, "shift_x"));
    shift_y = ReadNumber(Member(camera, "shift_y"));
  }
}

void MeshModel::ToJson(Json::Value& value) const {
  // Drops whatever the caller's value held. A list's key appears with its first append, so an
  // empty list writes no key, which ForEachElement reads back as empty.
  value = Json::Value(Json::objectValue);
  for (const MeshVertex& v : vertices) {
    Json::Value e(Json::objectValue);
    e["id"] = v.id;
    e["x"] = WriteLengthUnit(v.x);
    e["y"] = WriteLengthUnit(v.y);
    e["z"] = WriteLengthUnit(v.z);
    value["vertices"].append(e);
  }
  for (const MeshEdge& edge : edges) {
    Json::Value e(Json::objectValue);
    e["a"] = edge.a;
    e["b"] = edge.b;
    value["edges"].append(e);
  }
  for (const MeshDirection& d : dirs) {
    Json::Value e(Json::objectValue);
    e["azim"] = WriteAngleUnit(d.azim);
    e["elev"] = WriteAngleUnit(d.elev);
    e["id"] = d.id;
    e["vert_id"] = d.vert_id;
    value["dirs"].append(e);
  }
  if (hasCamera) {
    // The lookup adds a null member, which the first assignment below turns into an object.
    Json::Value& camera = value["camera"];
    camera["azimuth"] = WriteNumber(azimuth);
    camera["elevation"] = WriteNumber(elevation);
    camera["scale"] = WriteNumber(scale);
    camera["shift_x"] = WriteNumber(shift_x);
    camera["shift_y"] = WriteNumber(shift_y);
  }
}

double MeshModel::ReadLengthUnit(const Json::Value& value) { return ReadWithUnit(value, kLengthUnits); }

double MeshModel::ReadAngleUnit(const Json::Value& value) { return ReadWithUnit(value, kAngleUnits); }

Json::Value MeshModel::WriteLengthUnit(double metres) {
  Json::Value value(Json::objectValue);
  value["u"] = "m";
  value["v"] = WriteNumber(metres);
  return value;
}

Json::Value MeshModel::WriteAngleUnit(double radians) {
  Json::Value value(Json::objectValue);
  // Divides by the same factor that kAngleUnits multiplies by on reading; pi / 2 radians become
  // about 90.
  const double degrees = radians / (kPi / 180.0);
  // An angle beyond the range of degrees (a finite one that the conversion turns
  // infinite) stays in radians.
  const bool inDegrees = std::isfinite(degrees) || !std::isfinite(radians);
  // 1e308 radians would be about 5.7e309 degrees, past the range of a double, so "rad" is written.
  // NaN and infinity gain nothing from that and go out as "deg".
  value["u"] = inDegrees ? "deg" : "rad";
  value["v"] = WriteNumber(inDegrees ? degrees : radians);
  return value;
}

int MeshModel::ReadId(const Json::Value& value) {
  // Null gives 0 here, while a number outside the int range makes the library throw; the clamping
  // below is for strings.
  if (!value.isString()) return value.asInt();
  const std::string text = value.asString();
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  // Takes one sign at most and steps past it either way: "-12x" gives -12, but "--5" stops at the
  // second sign and gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Capped after each digit at INT_MAX + 1, so that a digit run of any length cannot overflow it.
  // The cap is one above INT_MAX because its negation is INT_MIN.
  long long number = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    number = number * 10 + (text[i] - '0');
    // Beyond the int range the number stays at the nearest end of it.
    if (number > static_cast<long long>(INT_MAX) + 1) number = static_cast<long long>(INT_MAX) + 1;
  }
  // With a 32-bit int, "-3000000000" is capped to 2147483648 and returns -2147483648; without the
  // sign the last line lowers it to 2147483647.
  if (negative) return static_cast<int>(-number);
  return static_cast<int>(number > INT_MAX ? INT_MAX : number);
}

MeshModel MeshModel::TryLoadFile(const std::wstring& path) {
  Json::Value value;
  std::string errors;
  // A failed load and a file holding an empty model look the same to the caller; LoadFile is the
  // one that tells them apart.
  if (JsonLoadFile(path.c_str(), value, errors, true) != 0) return MeshModel();
  try {
    return MeshModel(value);
  } catch (const std::exception&) {
    return MeshModel();
  }
}

MeshModel MeshModel::LoadFile(const std::wstring& path) {
  try {
    Json::Value value;
    std::string errors;
    const int result = JsonLoadFile(path.c_str(), value, errors, true);
    // This code gets its own branch to carry the text from errors into the exception; ThrowIfError
    // receives the code alone.
    if (result == m7100::CompatibilityError) throw utils::UtilsError(CString(pm::Utf8ToWide(errors)), L"");
    utils::ThrowIfError(result);
    try {
      return MeshModel(value);
    } catch (const std::exception& e) {
      // Rethrown as UtilsError so that the outer handler wraps wrong types in the same way as read
      // failures.
      throw utils::UtilsError(CString(pm::Utf8ToWide(e.what())), L"");
    }
  } catch (const utils::UtilsErrorUserAbort&) {
    // Passes on unwrapped, so callers can still tell an abort from a failure. It has to stand
    // before the UtilsError handler, as handlers are tried in order.
    throw;
  } catch (const utils::UtilsError& e) {
    CString logText;
    logText.Format(L"Error while loading model %s", path);
    throw utils::UtilsError::Wrap(g_TextsWavAnimation.ErrLoadingModel, logText, e);
  }
}

bool MeshModel::EqualGeometry(const MeshModel& other) const {
  // Equal sizes are what allow the loops below to index both models with one counter.
  if (vertices.size() != other.vertices.size() || edges.size() != other.edges.size() ||
      dirs.size() != other.dirs.size()) {
    return false;
  }
  // Elements are compared by position, so the same points in another order count as different.
  // Coordinates must match exactly, and a NaN makes a model unequal even to itself.
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const MeshVertex& a = vertices[i];
    const MeshVertex& b = other.vertices[i];
    if (a.id != b.id || a.x != b.x || a.y != b.y || a.z != b.z) return false;
  }
  for (std::size_t i = 0; i < edges.size(); ++i)
    if (edges[i].a != other.edges[i].a || edges[i].b != other.edges[i].b) return false;
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    const MeshDirection& a = dirs[i];
    const MeshDirection& b = other.dirs[i];
    if (a.id != b.id || a.vert_id != b.vert_id || a.azim != b.azim || a.elev != b.elev) return false;
  }
  return true;
}

bool MeshModel::operator==(const MeshModel& other) const {
  return EqualGeometry(other) && hasCamera == other.hasCamera && azimuth == other.azimuth &&
         elevation == other.elevation && scale == other.scale && shift_x == other.shift_x && shift_y == other.shift_y;
}
