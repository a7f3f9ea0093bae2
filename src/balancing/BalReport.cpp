/*
 * Builds a balancing report by streaming a template through a small state machine that copies
 * plain bytes and swaps each complete marker for a text or picture of the project. Write checks
 * the name, makes the folder, finds and reads the template, calls Render and saves the result
 * whole. Render feeds ScanTemplate byte by byte; a finished marker goes to FillPlaceholders, which
 * picks one of the Format methods or WritePicture. These share project_, lastCompleteRun_ and
 * output_, which Render sets up first, so they must run only from within Render. The static Write
 * functions keep no state and turn images and bytes into RTF groups.
 */
#include "balancing/BalReport.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <exception>
#include <limits>

#include "balancing/ReportFolder.h"
#include "core/fs/AppPaths.h"
#include "core/fs/FileHelpers.h"
#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/log/Logger.h"
#include "core/values/FileTimes.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/units/UnitConverter.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"
#include "projects/ProjectBalancer.h"
#include "settings/texts/TextsBalancing.h"
#include "settings/texts/TextsMenus.h"
#include "texts/DateTexts.h"
#include "texts/NumberTexts.h"
#include "texts/SensorTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {

bool IsPresent(double x) { return m7100::IsDefined(x); }

// Optional sign and digits from position pos (after blanks); false when no digit comes
// or the number does not fit an int.
bool ReadInt(const std::string& text, std::size_t& pos, int& value) {
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  // The sign must touch the digits, as blanks are skipped only before it: "- 5" is unreadable. On
  // failure value keeps its old content, though pos may have moved.
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  const std::size_t first = pos;
  long long magnitude = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    magnitude = magnitude * 10 + (text[pos++] - '0');
    // Checked after each digit, so the 64-bit sum cannot overflow however long the number is. One
    // more than INT_MAX is let through because it is the magnitude of INT_MIN; the signed test
    // below then rejects +2147483648 and accepts -2147483648.
    if (magnitude > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (pos == first) return false;
  const long long signedValue = negative ? -magnitude : magnitude;
  if (signedValue > INT_MAX || signedValue < INT_MIN) return false;
  value = static_cast<int>(signedValue);
  return true;
}

// Skips the leading word, as "%s" does.
std::size_t AfterWord(const std::string& text) {
  // For "RUN 2 0" the result is 3, the blank after the word, and ReadInt then skips that blank. A
  // name without arguments gives its own length, so the next ReadInt finds no digit and fails.
  std::size_t pos = 0;
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  return pos;
}

// Compares only the beginning, so arguments after the keyword do not matter, but a longer keyword
// also matches its shorter forms: "QUALITY_VAL 1 0" starts with "QUALITY" too. Callers have to
// test the longer one first.
bool NameStartsWith(const std::string& name, const char* keyword) {
  const std::size_t n = std::strlen(keyword);
  return name.size() >= n && name.compare(0, n, keyword) == 0;
}

CString Number(int n) {
  CString text;
  text.Format(L"%d", n);
  return text;
}

}  // namespace

bool ParseOneArg(const std::string& name, int& first) {
  // Text after the first number is ignored, and first is left alone when no number can be read.
  std::size_t pos = AfterWord(name);
  return ReadInt(name, pos, first);
}

bool ParseTwoArgs(const std::string& name, int& first, int& second) {
  std::size_t pos = AfterWord(name);
  // Read into locals so that first and second change together or not at all: "RUN 2" leaves both
  // as they were.
  int a = 0;
  int b = 0;
  if (!ReadInt(name, pos, a) || !ReadInt(name, pos, b)) return false;
  first = a;
  second = b;
  return true;
}

void DuplicateMarkedBlock(std::string& text, const std::string& block, const std::string& newBlock,
                          const std::string& oldText, const std::string& newText, const std::string& end,
                          bool before) {
  const std::size_t start = text.find("$&" + block + "&&");
  if (start == std::string::npos) return;
  // The search starts at the block's own marker, so an end marker earlier in the text is not
  // taken. The copy includes the block marker and stops just short of the end marker.
  const std::size_t stop = text.find("$&" + end + "&&", start);
  if (stop == std::string::npos) return;
  std::string copy = text.substr(start, stop - start);
  const auto replaceAll = [&copy](const std::string& from, const std::string& to) {
    // An empty search text would match at every position and the loop would not end.
    if (from.empty()) return;
    // Going on behind the inserted text keeps a replacement that contains the searched text from
    // being replaced again: "1" to "11" ends after one pass.
    for (std::size_t at = copy.find(from); at != std::string::npos; at = copy.find(from, at + to.size()))
      copy.replace(at, from.size(), to);
  };
  // The order matters: the second replacement also works on the block names just inserted, so
  // oldText found inside newBlock is changed as well.
  replaceAll(block, newBlock);
  replaceAll(oldText, newText);
  // The offsets were taken from the unchanged text and are still valid, because only the copy was
  // edited. Inserting at stop puts the copy between the original block and the end marker.
  text.insert(before ? start : stop, copy);
}

BalReport::BalReport() {
  const AppPaths& paths = AppPaths::Get();
  templateFolders_[0] = paths.TemplatesDir;
  templateFolders_[1] = paths.ProgramTemplatesDir;
}

BalReport::~BalReport() = default;

void BalReport::SetTemplateFolders(const std::wstring& first, const std::wstring& second) {
  templateFolders_[0] = first;
  templateFolders_[1] = second;
}

// ---- Writing

namespace {

// Why the report is not written, into error when given.
void TellWhy(utils::UtilsError* error, m7100::Ret code, const std::wstring& path, m7100::Ret cause) {
  // The reason is built even when the caller passes no error object; only handing it over depends
  // on the pointer.
  const utils::UtilsError why = ReportFolder::Why(code, path, cause);
  if (error) *error = why;
}

}  // namespace

bool BalReport::Write(const std::wstring& folder, const m7100::ProjectBalancer& project, utils::UtilsError* error) {
  try {
    if (folder.empty()) return false;
    // The project name becomes the file name, so it is tested before the folder is made; an
    // unusable name leaves no new folder behind.
    if (!IsValidFileName(project.name)) {
      TellWhy(error, m7100::InvalidName, project.name, m7100::NoError);
      return false;
    }
    if (ReportFolder::Make(folder, error) != m7100::NoError) return false;
    const std::wstring output = JoinPath(folder, project.name + L".rtf");
    // The two templates differ by plane count: one plane takes the first, any other count the
    // second.
    const wchar_t* templateName = project.PlaneCount() == 1 ? L"bal1_templ.rtf" : L"bal2_templ.rtf";
    std::wstring templatePath;
    // The first folder that holds the template wins, so a copy in the first folder hides the one
    // in the second. Empty folder entries are passed over.
    for (const std::wstring& candidate : templateFolders_) {
      if (candidate.empty()) continue;
      const std::wstring path = JoinPath(candidate, templateName);
      if (IsFile(path)) {
        templatePath = path;
        break;
      }
    }
    if (templatePath.empty()) {
      TellWhy(error, m7100::ItemNotFound, templateName, m7100::NoError);
      return false;
    }
    std::string templ;
    ReadFileBytesOrThrow(CString(templatePath), templ);
    // The whole report exists in memory before the output file is touched, so an exception while
    // rendering cannot leave a half-written file.
    const std::string text = Render(templ, project);
    SafeSaveOptions options;
    options.keepBackup = true;
    if (SafeSaveFileWith(output, text.data(), text.size(), options) != SafeSaveResult::Saved) {
      // The system error code is fetched straight after the failed save, before another system
      // call can replace it.
      const utils::UtilsError why = ReportFolder::WhyFailed(m7100::Write, output, ::GetLastError(), true);
      if (error) *error = why;
      return false;
    }
    return true;
  } catch (const utils::UtilsError& e) {
    // An error that already carries its details is handed on unchanged, while other exceptions are
    // logged and reported with the general text. Both paths end in the false below.
    if (error) *error = e;
  } catch (const std::exception& e) {
    MainLog.WriteLog(0, L"Balancing report not written: %hs", e.what());
    if (error) *error = utils::UtilsError(GetRetText(m7100::Unknown), CString());
  }
  return false;
}

std::string BalReport::Render(const std::string& templ, const m7100::ProjectBalancer& project) {
  // Start values for one pass. qualitySeen_ has to be reset here, or a second report from the same
  // object would begin with the caption meant for later quality markers.
  qualitySeen_ = false;
  project_ = &project;
  lastCompleteRun_ = project.LastCompleteRun();
  output_.clear();
  output_.reserve(templ.size() + templ.size() / 2);
  pendingCount_ = 0;
  collecting_ = false;
  // Progress moves 2 percent for each fiftieth of the template: 1000 bytes give a step of 20
  // bytes. Below 50 bytes the step is 0, which the loop tests before the modulo, and only 0 and
  // 100 are reported. With 1049 bytes the step is still 20 and would fit 52 times, so percent is
  // held at 100.
  const std::size_t step = templ.size() / 50;
  int percent = 0;
  if (progress_) progress_(0);
  for (std::size_t k = 0; k < templ.size(); ++k) {
    ScanTemplate(templ[k]);
    if (progress_ && step > 0 && (k + 1) % step == 0 && percent < 100) progress_(percent += 2);
  }
  // A marker still open at the end of the template is copied out as it stands instead of being
  // lost.
  FlushPending();
  if (progress_) progress_(100);
  project_ = nullptr;
  // The move is needed because output_ is a member and would otherwise be copied; the next Render
  // clears it before use.
  return std::move(output_);
}

void BalReport::FlushPending() {
  // Copies the collected bytes unchanged and returns to plain copying. This is how text that only
  // resembles a marker survives.
  output_.append(pending_, pendingCount_);
  pendingCount_ = 0;
  collecting_ = false;
}

void BalReport::ScanTemplate(char c) {
  // Makes room before the byte is stored, so pending_ cannot overrun. A marker may take 256 bytes
  // including "$&" and "&&", which leaves 252 for the name; a longer one is copied as plain text.
  if (collecting_ && pendingCount_ >= kPendingSize) FlushPending();
  if (c == '$') {
    // A new "$" ends whatever was being collected, so in "$$&NAME&&" the first "$" is copied and
    // the second opens the marker.
    FlushPending();
    collecting_ = true;
  } else if (!collecting_) {
    output_ += c;
    return;
  }
  pending_[pendingCount_++] = c;
  if (pendingCount_ == 2) {
    // A "$" without "&" right behind it is ordinary text and goes out together with the byte that
    // followed it.
    if (pending_[0] != '$' || pending_[1] != '&') FlushPending();
    return;
  }
  // More than four bytes are required so that the name has at least one character; in "$&&&" the
  // opening "&" would otherwise be counted as part of the end.
  if (pendingCount_ > 4 && pending_[pendingCount_ - 2] == '&' && pending_[pendingCount_ - 1] == '&') {
    // Cuts off two bytes at each end: "$&RUN 2 0&&" has 11 bytes and yields the 7 of "RUN 2 0".
    const std::string name(pending_ + 2, pendingCount_ - 4);
    CString text;
    if (FillPlaceholders(name, text)) {
      // A picture has already been appended to output_ by FillPlaceholders at this point; its text
      // is then empty and adds nothing.
      output_ += WriteUnicodeText(text);
      pendingCount_ = 0;
      collecting_ = false;
    } else {
      FlushPending();
    }
  }
}

std::string BalReport::WriteUnicodeText(const CString& text) {
  std::string out;
  for (char16_t unit : pm::WideToUtf16(text.str())) {
    out += "\\u";
    out += std::to_string(static_cast<unsigned>(unit));
    out += '?';
  }
  return out;
}

std::string BalReport::WriteHex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Reading the bytes as unsigned keeps the table index between 0 and 15 for values above 127. The
  // byte 0x4F gives "4f".
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::string BalReport::WritePngPicture(const std::string& png, int goalWidth, int goalHeight) {
  return "{\\pict\\pngblip\\picwgoal" + std::to_string(goalWidth) + "\\pichgoal" + std::to_string(goalHeight) +
         "\r\n" + WriteHex(png) + "\r\n}";
}

std::string BalReport::WriteEmfPicture(const std::string& png, int goalWidth, int goalHeight) {
  return WritePngPicture(png, goalWidth, goalHeight);
}

std::string BalReport::WriteWmfPicture(const std::string& png, int goalWidth, int goalHeight) {
  return WritePngPicture(png, goalWidth, goalHeight);
}

namespace {
void PutLe(std::string& out, std::uint32_t value, int bytes) {
  // Lowest byte first, as the bitmap header needs it, whatever the byte order of the machine: 40
  // in four bytes is 28 00 00 00 in hex.
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFFu);
}
}  // namespace

std::string BalReport::WriteDibPicture(const pm::Surface& bitmap, int goalWidth, int goalHeight) {
  const int width = bitmap.Width();
  const int height = bitmap.Height();
  std::string dib;
  // The bitmap header field by field: header size, width, height, planes and bits per pixel take
  // 16 bytes, and the 24 zero bytes after them complete the 40. The positive height means bottom
  // row first, which the pixel loop has to match.
  PutLe(dib, 40, 4);
  PutLe(dib, static_cast<std::uint32_t>(width), 4);
  PutLe(dib, static_cast<std::uint32_t>(height), 4);
  PutLe(dib, 1, 2);
  PutLe(dib, 24, 2);
  dib.append(24, '\0');  // no compression, every other field 0
  // A width of 5 gives 15 colour bytes and 1 of padding; a width of 4 gives 12 and none. The outer
  // modulo turns the 4 of an already aligned row into 0.
  const int padding = (4 - (3 * width) % 4) % 4;
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF c = bitmap.ColorAt(x, y);
      dib += static_cast<char>(GetBValue(c));
      dib += static_cast<char>(GetGValue(c));
      dib += static_cast<char>(GetRValue(c));
    }
    dib.append(static_cast<std::size_t>(padding), '\0');
  }
  CString head;
  head.Format(L"{\\pict\\dibitmap0\\picw%d\\pich%d\\wbmbitspixel24\\wbmplanes1\\wbmwidthbytes%d\\picwgoal%d\\pichgoal%d\r\n",
              width, height, 3 * width, goalWidth, goalHeight);
  return pm::WideToUtf8(head.str()) + WriteHex(dib) + "\r\n}";
}

std::string BalReport::WriteEmfAsDib(const std::string& png, int pixelWidth, int pixelHeight, int goalWidth,
                                     int goalHeight) {
  pm::Surface decoded;
  pm::Surface sized(pixelWidth, pixelHeight);
  // Both failures share one log entry and an empty result: the PNG cannot be decoded, or the
  // requested size yields no usable surface.
  if (pm::DecodeImage(png, decoded) != pm::ImageError::None || sized.IsEmpty()) {
    MainLog.WriteLog(0, L"A report picture could not be decoded or sized (%d x %d)", pixelWidth, pixelHeight);
    return {};
  }
  // Nearest pixel: the pictures are drawn at the size they are written in.
  for (int y = 0; y < pixelHeight; ++y) {
    // The product is formed in 64 bits, then rounded down. As y stays below pixelHeight, the
    // source row stays inside the picture: from 100 rows to 50, row 49 reads row 98.
    const int sy = static_cast<int>(static_cast<std::int64_t>(y) * decoded.Height() / pixelHeight);
    for (int x = 0; x < pixelWidth; ++x) {
      const int sx = static_cast<int>(static_cast<std::int64_t>(x) * decoded.Width() / pixelWidth);
      sized.SetPixelAt(x, y, pm::OpaqueArgb(decoded.ColorAt(sx, sy)));
    }
  }
  return WriteDibPicture(sized, goalWidth, goalHeight);
}

std::string BalReport::WriteBitmapAsEmf(const pm::Surface& bitmap, int goalWidth, int goalHeight) {
  std::string png;
  // An empty bitmap is refused before encoding and is logged in the same way as a failed encoding.
  if (bitmap.IsEmpty() || !pm::EncodePng(bitmap, png)) {
    MainLog.WriteLog(0, L"A report picture could not be encoded");
    return {};
  }
  return WriteEmfPicture(png, goalWidth, goalHeight);
}

std::string BalReport::WriteBitmapAsWmf(const pm::Surface& bitmap, int goalWidth, int goalHeight) {
  return WriteBitmapAsEmf(bitmap, goalWidth, goalHeight);
}

void BalReport::WritePicture(int plane) {
  // The plane comes from a number in the template, so it is tested before the picture source is
  // asked. A plane the project does not have leaves the spot empty without a log entry.
  if (plane < 0 || plane >= project_->PlaneCount()) return;
  const std::string png = pictureSource_ ? pictureSource_(plane) : std::string();
  // No source and a source without a picture are treated alike: the report goes on without it, and
  // the log names the plane counted from 1.
  if (png.empty()) {
    MainLog.WriteLog(0, L"Balancing report: no picture of the run vectors of plane %d", plane + 1);
    return;
  }
  output_ += WritePngPicture(png, kPictureGoal, kPictureGoal);
}

// ---- Placeholders

bool BalReport::FillPlaceholders(const std::string& name, CString& text) {
  // Returning false keeps the marker visible in the report, which happens where a required
  // argument is unreadable. A name that matches no branch still returns true with an empty text,
  // so that marker disappears.
  const m7100::ProjectBalancer& p = *project_;
  const BalancerSettings& s = p.settings;
  const TextsBalancer& b = g_TextsBalancer;
  const TextsBalancerProtocol& protocol = g_TextsBalancerProtocol;
  int n = 0;
  int m = 0;
  text.Empty();
  const auto is = [&name](const char* keyword) { return NameStartsWith(name, keyword); };

  // The order of the tests is part of the logic, because they compare beginnings only. A longer
  // keyword has to stand before its shorter form: "NAME_VAL" before "NAME", "QUALITY_VAL_TOTAL"
  // before "QUALITY_VAL", and "PLANES" before "PLANE". A new keyword must be placed by the same
  // rule.
  if (is("CAPTION")) {
    text = g_TextsMenuBalancer.BalancingReport;
  } else if (is("REMOVE_TRIAL_VAL")) {
    if (p.PlaneCount() == 1) text = RemoveTrialAnswer(0);
    else text.Format(L"%s (%s 1), %s (%s 2)", RemoveTrialAnswer(0), b.Plane, RemoveTrialAnswer(1), b.Plane);
  } else if (is("REMOVE_TRIAL")) {
    text = g_TextsBalancerBasicDlg.RemoveTrial;
  } else if (is("BLADES_VAL")) {
    if (!p.AllPlanesUseFixedPositions()) {
      text = g_TextsBalancerBasicDlg.ComponentsNone;
    } else {
      for (int plane = 0; plane < p.PlaneCount(); ++plane) {
        const BYTE count = static_cast<BYTE>(p.PositionCount(plane));
        if (plane > 0) text += L", ";
        text += FormatComponentCount(&count);
        if (p.PlaneCount() > 1) text += L" (" + b.Plane + FormatIntText(plane + 1) + L")";
      }
    }
  } else if (is("BLADES")) {
    text = g_TextsBalancerBasicDlg.Components;
  } else if (is("NOTES")) {
    text = protocol.Notes;
  } else if (is("NAME_VAL")) {
    text = CString(p.name.c_str());
  } else if (is("DATE_VAL")) {
    const FILETIME local = GetFileModifiedFileTime(JoinPath(p.folder, p.name).c_str());
    SYSTEMTIME st{};
    text = FileTimeToSystemTime(&local, &st)
               ? FormatDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond)
               : CString(L"???");
  } else if (is("PLANES_VAL")) {
    text = Number(p.PlaneCount());
  } else if (is("SPEED_VAL")) {
    text = FormatSpeed();
  } else if (is("TRIAL_MASS_VAL")) {
    if (!ParseOneArg(name, n)) return false;
    text = FormatMass(n);
  } else if (is("ROTOR_MASS_VAL")) {
    const double mass = m7100::RecalculateValue(s.rotorMassKg, &m7100::kUnitKilogram, &s.rotorMassUnit);
    text.Format(L"%s %s", FormatRotorMass(mass), FormatUnit(&s.rotorMassUnit));
  } else if (is("ROTOR_MASS")) {
    text = g_TextsBalancerRotorDlg.Mass;
  } else if (is("CORRECTION_RADIUS_VAL")) {
    // Without a number, or with 1, the first radius is used. Other numbers select the second,
    // unless that is 0, in which case the first serves for both planes.
    const bool second = ParseOneArg(name, n) && n != 1;
    const double mm = second && s.radius2Mm != 0.0 ? s.radius2Mm : s.radius1Mm;
    const double radius = m7100::RecalculateValue(mm, &m7100::kUnitMillimeter, &s.radiusUnit);
    text.Format(L"%s %s", FormatRotorRadius(radius), FormatUnit(&s.radiusUnit));
  } else if (is("CORRECTION_RADIUS")) {
    if (ParseOneArg(name, n)) text.Format(L"%s (%s %d)", g_TextsBalancerRotorDlg.Radius, b.Plane, n);
    else text = g_TextsBalancerRotorDlg.Radius;
  } else if (is("OPERATING_SPEED_VAL")) {
    // Written as a negated comparison so that NaN is caught together with zero and negative
    // speeds. Such a value is formatted as it is, without conversion or unit.
    if (!(s.fixedSpeedHz >= std::numeric_limits<double>::min())) {
      text = FormatRotorSpeed(s.fixedSpeedHz);
    } else {
      UnitConverter converter;
      converter.Set(m7100::kUnitHz, s.speedUnit, true);
      text.Format(L"%s %s", FormatRotorSpeed(converter.Convert(s.fixedSpeedHz)), FormatUnit(&s.speedUnit));
    }
  } else if (is("OPERATING_SPEED")) {
    text = g_TextsBalancerRotorDlg.OperatingSpeed;
  } else if (is("QUALITY_GRADE_VAL")) {
    text.Format(L"%s, %s %s", FormatBalanceGrade(&s.qualityGrade),
                FormatDisplayValueSigned(p.GetPermissibleUnbalanceInUnit(0, 0), false), FormatUnit(&s.unbalanceUnit));
  } else if (is("QUALITY_GRADE")) {
    text = g_TextsBalancerRotorDlg.QualityGrade + L", " + b.PermUnbalance;
  } else if (is("MASS")) {
    if (!ParseTwoArgs(name, n, m)) return false;
    text = FormatMassPair(n, m);
  } else if (is("RUN")) {
    if (!ParseTwoArgs(name, n, m)) return false;
    text = FormatRunVector(n, m);
  } else if (is("EFFECT")) {
    if (!ParseTwoArgs(name, n, m)) return false;
    text = FormatResidual(n, m);
  } else if (is("NAME")) {
    text = protocol.Name;
  } else if (is("DATE")) {
    text = protocol.DateTime;
  } else if (is("PLANES")) {
    text = g_TextsBalancerBasicDlg.Planes;
  } else if (is("SPEED")) {
    text = g_TextsBalancerRotorDlg.BalancingSpeed;
  } else if (is("UNBALANCE")) {
    text = b.InitialRunx;
  } else if (is("TRIAL_MASS")) {
    // The translated text itself serves as the format string here, so it must hold exactly one
    // integer placeholder.
    if (ParseOneArg(name, n)) text.Format(protocol.Trial2.str().c_str(), n);
    else text = protocol.Trial;
  } else if (is("TRIAL_RUN")) {
    if (ParseOneArg(name, n)) text.Format(L"%s %d", b.TrialRunx, n);
    else text = b.TrialRunx;
  } else if (is("CORRECTION_MASS")) {
    text = b.CorrectionWeightx + L" 1";
  } else if (is("QUALITY_VAL_TOTAL")) {
    if (!ParseOneArg(name, n)) return false;
    text = FormatRunResidual(n);
  } else if (is("QUALITY_VAL")) {
    if (!ParseTwoArgs(name, n, m)) return false;
    text = FormatPlaneResidual(n, m);
  } else if (is("QUALITY")) {
    // The same marker gives two captions by its position: the first one met in the template names
    // the initial state, later ones the residual state. Moving quality markers in a template
    // therefore changes their captions.
    text = qualitySeen_ ? b.ResUnbalanceAndQuality : b.InitUnbalanceAndQuality;
    qualitySeen_ = true;
  } else if (is("TEST_RUN")) {
    text = b.CorrectionRunx + L" 1, " + b.Effect;
  } else if (is("TRIM_MASS")) {
    if (!ParseOneArg(name, n)) return false;
    // The argument counts trim steps after the first correction, so "TRIM_MASS 1" is shown with
    // number 2. Adding in 64 bits keeps the largest int from overflowing.
    text.Format(L"%s %lld", b.CorrectionWeightx, static_cast<long long>(n) + 1);
  } else if (is("TRIM_RUN")) {
    if (!ParseOneArg(name, n)) return false;
    text.Format(L"%s %lld, %s", b.CorrectionRunx, static_cast<long long>(n) + 1, b.Effect);
  } else if (is("BALANCED_BY")) {
    text = protocol.BalancingBy;
  } else if (is("REPORT_BY")) {
    text = protocol.ProtocolBy;
  } else if (is("PLANE")) {
    if (!ParseOneArg(name, n)) return false;
    text.Format(L"%s %d", b.Plane, n);
  } else if (is("POINT")) {
    if (!ParseOneArg(name, n)) return false;
    // Letters for the points; a code outside the characters becomes "?".
    const long long code = static_cast<long long>(n) + 64;
    // Point 1 gives 65, the letter "A". Codes from 0xD800 on are refused because the UTF-16
    // surrogates begin there and are not characters by themselves.
    text.Format(L"%s %c", b.Point, code > 0 && code < 0xD800 ? static_cast<wchar_t>(code) : L'?');
  } else if (is("VECTOR_CAPTION")) {
    text = g_TextsMenuBalancer.BalancingVectors;
  } else if (is("VECTOR")) {
    // The template counts planes from 1 and WritePicture from 0. INT_MIN is excluded because
    // subtracting 1 from it would overflow.
    if (ParseOneArg(name, n) && n != INT_MIN) WritePicture(n - 1);
  } else if (is("DF1_VAL")) {
    text = FormatAngle(0, 0);
  } else if (is("DF2_VAL")) {
    if (ParseTwoArgs(name, n, m)) text = FormatAngle(n, m);
  } else if (is("DF1")) {
    // The factor is labelled as measured only when run 1 has all its vectors and the trial weight
    // of plane 0 was entered; an existing factor without these is labelled as entered by hand.
    if (!p.HasCoefficient(0, 0)) text = b.DF;
    else text.Format(L"%s (%s)", b.DF,
                     p.RunHasAllVectors(1) && p.TrialWeightEntered(0) ? protocol.measured : protocol.entered);
  } else if (is("DF2")) {
    // Here the arguments count from 0 while the label counts from 1: "DF2 0 1" is shown with "12"
    // behind the name. Unreadable arguments leave the text empty and the marker is removed.
    if (ParseTwoArgs(name, n, m)) {
      const long long plane = static_cast<long long>(n) + 1;
      const long long point = static_cast<long long>(m) + 1;
      if (!p.HasCoefficient(n, m)) {
        text.Format(L"%s%lld%lld", b.DF, plane, point);
      } else {
        // Plane n is judged by run n + 1, the same pairing as run 1 with plane 0 above. The test
        // against INT_MAX comes first so that the additions cannot overflow.
        const bool measured = n < INT_MAX && p.RunHasAllVectors(n + 1) && p.TrialWeightEntered(n);
        text.Format(L"%s%lld%lld (%s)", b.DF, plane, point, measured ? protocol.measured : protocol.entered);
      }
    }
  }
  return true;
}

// ---- Value texts

CString BalReport::AngleSense() const { return FormatPhaseSense(project_->settings.angleCounting != 0); }

CString BalReport::RemoveTrialAnswer(int plane) const {
  // Without an entered trial weight the question does not arise, so a dash is shown. Otherwise the
  // stored state is inverted: a weight that stays gives "no" to the question whether it is
  // removed.
  if (!project_->TrialWeightEntered(plane)) return L"-";
  const bool removed = !project_->TrialWeightStays(plane);
  return FormatYesNo(&removed);
}

CString BalReport::FormatRunVector(int run, int point) const {
  // Runs after the last complete one are marked as not used, so values of a partly measured run do
  // not reach the report.
  if (run > lastCompleteRun_) return g_TextsBalancerProtocol.NotUsed;
  double amplitude = m7100::UndefinedValue();
  double phase = m7100::UndefinedValue();
  double speed = m7100::UndefinedValue();
  project_->GetRunValues(run, point, amplitude, phase, speed);
  CString text;
  text.Format(L"%s %s %s, %s%s", FormatDisplayValueSigned(amplitude, false), FormatUnit(&project_->settings.amplitudeUnit),
              FormatDetectionV(project_->DisplayDetector()), FormatPhase(phase), AngleSense());
  return text;
}

CString BalReport::FormatResidual(int run, int point) const {
  if (run > lastCompleteRun_) return g_TextsBalancerProtocol.NotUsed;
  double initial = m7100::UndefinedValue();
  double reduction = m7100::UndefinedValue();
  project_->GetVibrationReduction(run, point, initial, reduction);
  CString text;
  // Joins the run's vector with its vibration reduction in percent. The run was tested first
  // because FormatRunVector alone would still be followed by a percentage.
  text.Format(L"%s / %s%%", FormatRunVector(run, point), FormatDisplayValueSigned(reduction, false));
  return text;
}

CString BalReport::AmplitudeUnit(const m7100::ProjectBalancer& project) {
  const int detector = project.DisplayDetector();
  return FormatValueUnit(&project.settings.amplitudeUnit, &detector, nullptr, false, false, false, nullptr);
}

CString BalReport::FactorUnit(const m7100::ProjectBalancer& project) {
  CString text = AmplitudeUnit(project);
  text += L"/";
  text += FormatUnit(&project.settings.massUnit);
  return text;
}

CString BalReport::FormatAngle(int plane, int point) const {
  double value = m7100::UndefinedValue();
  double angle = m7100::UndefinedValue();
  // All three conditions are needed for a usable factor; if the lookup fails or one half is
  // undefined, a dash replaces the whole text instead of a partial one.
  if (!project_->GetFactorDisplay(plane, point, value, angle) || !IsPresent(value) || !IsPresent(angle))
    return L"-";
  CString text;
  text.Format(L"%s %s, %s%s", FormatDisplayValueSigned(value, false), FactorUnit(*project_), FormatPhase(angle),
              AngleSense());
  return text;
}

CString BalReport::FormatMassPair(int run, int plane) const {
  // Unlike the vibration texts, a mass of a run not yet complete is left blank.
  if (run > lastCompleteRun_) return CString();
  BalancerSplitCorrection split;
  project_->GetSplitCorrection(run, plane, split);
  const CString unit = FormatUnit(&project_->settings.massUnit);
  const auto mass = [](double x) { return FormatDisplayValueSigned(x, false); };
  CString text;
  // A correction may be split over two masses, given either by angles or by numbered positions on
  // the rotor. In any other case the single mass and angle are shown.
  if (split.kind == BalancerSplitCorrection::Angles) {
    text.Format(L"(%s %s, %s%s), (%s %s, %s%s)", mass(split.mass1), unit, FormatPhase(split.angle1), AngleSense(),
                mass(split.mass2), unit, FormatPhase(split.angle2), AngleSense());
  } else if (split.kind == BalancerSplitCorrection::Positions) {
    const CString mark = FormatPhaseSenseMark(project_->settings.angleCounting != 0);
    text.Format(L"(%s %s, %s %d%s), (%s %s, %s %d%s)", mass(split.mass1), unit, g_TextsBalancer.Component,
                split.position1, mark, mass(split.mass2), unit, g_TextsBalancer.Component, split.position2, mark);
  } else {
    text.Format(L"%s %s, %s%s", mass(split.mass), unit, FormatPhase(split.angle), AngleSense());
  }
  return text;
}

CString BalReport::FormatMass(int plane) const {
  // Until at least one run is complete no trial mass is shown, even if one has been entered.
  if (lastCompleteRun_ < 0) return CString();
  double mass = m7100::UndefinedValue();
  double angle = m7100::UndefinedValue();
  project_->GetTrialWeight(plane, mass, angle);
  CString text;
  // A trial mass below a thousandth of its unit keeps its digits (an exponent) whatever
  // the small-numbers setting: it is what was mounted, never "0".
  text.Format(L"%s %s, %s%s", FormatDisplayValue(mass), FormatUnit(&project_->settings.massUnit), FormatPhase(angle),
              AngleSense());
  return text;
}

CString BalReport::FormatResidualText(double unbalance, double grade, bool) const {
  // Blank only when both values are missing; if just one is defined, the text is still written
  // with both fields.
  if (!IsPresent(unbalance) && !IsPresent(grade)) return CString();
  const BalancerSettings& s = project_->settings;
  CString text;
  text.Format(L"%s %s, %s", FormatDisplayValueSigned(unbalance, false), FormatUnit(&s.unbalanceUnit),
              FormatDouble3(&grade));
  // The verdict needs a defined grade and a required grade above 0. A grade equal to the limit
  // passes: 6.3 against 6.3 is in tolerance.
  if (IsPresent(grade) && s.qualityGrade > 0.0) {
    text += L" \u21D2 ";
    text += s.qualityGrade >= grade ? g_TextsBalancerProtocol.in_tolerance : g_TextsBalancerProtocol.outof_tolerance;
  }
  return text;
}

CString BalReport::FormatPlaneResidual(int run, int plane) const {
  double unbalance = m7100::UndefinedValue();
  double grade = m7100::UndefinedValue();
  project_->GetPlaneResidualUnbalance(run, plane, unbalance, grade);
  return FormatResidualText(unbalance, grade, true);
}

CString BalReport::FormatRunResidual(int run) const {
  double unbalance = m7100::UndefinedValue();
  double grade = m7100::UndefinedValue();
  project_->GetResidualUnbalance(run, unbalance, grade);
  return FormatResidualText(unbalance, grade, true);
}

CString BalReport::FormatSpeed() const {
  const BalancerSettings& s = project_->settings;
  UnitConverter converter;
  // Speeds are kept in Hz in the project and converted to the chosen unit only for display. This
  // one is the nominal speed, whereas the operating speed marker uses the fixed speed.
  converter.Set(m7100::kUnitHz, s.speedUnit, true);
  CString text;
  text.Format(L"%s %s", FormatNumber(converter.Convert(s.nominalSpeedHz), 3, true, false, false, false),
              FormatUnit(&s.speedUnit));
  return text;
}
