#pragma once
// The balancing report of a classic balancer project as an RTF file: a template copied
// byte for byte with every placeholder "$&NAME args&&" replaced by a text of the project
// (written as RTF Unicode escapes) or by a picture of a plane's run vectors.
//
// The report is built in memory and saved whole (".tmp", then renamed): a failure
// leaves an older report of the same name as it was.

#include <cstdint>
#include <functional>
#include <string>

#include "core/fs/UtilsError.h"
#include "platform/base/CString.h"

namespace m7100 {
class ProjectBalancer;
}
namespace pm {
class Surface;
}

class BalReport {
 public:
  // PNG bytes of the run-vector picture of a plane (zero-based); none: no picture.
  using PictureSource = std::function<std::string(int plane)>;
  // 0 to 100 while the template is written.
  using Progress = std::function<void(int percent)>;

  static constexpr std::uint32_t kPendingSize = 256;
  static constexpr int kPictureGoal = 5760;  // 4 inches in twips

  BalReport();
  virtual ~BalReport();

  void SetPictureSource(PictureSource source) { pictureSource_ = std::move(source); }
  void SetProgress(Progress progress) { progress_ = std::move(progress); }
  // The folders searched for the template, first the one, then the other (by default
  // the data folder's and the program's "KT9template").
  void SetTemplateFolders(const std::wstring& first, const std::wstring& second);

  // Writes "<project name>.rtf" into the folder (made when missing) from "bal1_templ.rtf"
  // (one plane) or "bal2_templ.rtf". True only when the file is in place. Otherwise error,
  // when given, says why: the folder that cannot be made, the template that is missing or
  // cannot be read, the file that cannot be saved, each with its path and cause.
  bool Write(const std::wstring& folder, const m7100::ProjectBalancer& project, utils::UtilsError* error = nullptr);
  // The template with its placeholders filled for the project (what Write saves).
  std::string Render(const std::string& templ, const m7100::ProjectBalancer& project);

  // The unit of the job's vibration amplitudes with their detection: "um P-P".
  static CString AmplitudeUnit(const m7100::ProjectBalancer& project);
  // The unit of a dynamic factor as the job shows it: "um P-P/g" (amplitude unit and
  // detection per mass unit).
  static CString FactorUnit(const m7100::ProjectBalancer& project);

  // RTF pieces for callers that build their own documents. This port has no metafiles:
  // pictures travel as PNG, and the metafile writers write the PNG picture group
  // ("\\pngblip") that word processors read in place of the enhanced and Windows metafile
  // groups. Goal sizes are in twips.
  static std::string WriteHex(const std::string& bytes);
  // Every UTF-16 unit as "\\u<n>?", a line break as "\\line ".
  static std::string WriteUnicodeText(const CString& text);
  static std::string WritePngPicture(const std::string& png, int goalWidth, int goalHeight);
  static std::string WriteEmfPicture(const std::string& png, int goalWidth, int goalHeight);
  static std::string WriteWmfPicture(const std::string& png, int goalWidth, int goalHeight);
  // A 24-bit device-independent bitmap group: its 40-byte header and the pixels as blue,
  // green, red bytes, bottom row first, each row padded to 4 bytes.
  static std::string WriteDibPicture(const pm::Surface& bitmap, int goalWidth, int goalHeight);
  // The PNG decoded, brought to the pixel size and written as a bitmap group; empty (and
  // logged) when it cannot be decoded.
  static std::string WriteEmfAsDib(const std::string& png, int pixelWidth, int pixelHeight, int goalWidth,
                                   int goalHeight);
  // The bitmap encoded as PNG and written as the picture group; empty (and logged) when
  // it cannot be encoded.
  static std::string WriteBitmapAsEmf(const pm::Surface& bitmap, int goalWidth, int goalHeight);
  static std::string WriteBitmapAsWmf(const pm::Surface& bitmap, int goalWidth, int goalHeight);
  static const char* WriteBoldStart() { return "{\\b\\f44 "; }
  static const char* WriteGroupEnd() { return "}"; }
  static const char* WritePageBreak() { return "\\page\\qc\r\n"; }
  static const char* WriteParagraphEnd() { return "\\par\r\n"; }

 private:
  void ScanTemplate(char c);
  void FlushPending();
  // False: the placeholder is copied as it stands.
  bool FillPlaceholders(const std::string& name, CString& text);
  void WritePicture(int plane);

  CString FormatRunVector(int run, int point) const;
  CString FormatResidual(int run, int point) const;
  CString FormatAngle(int plane, int point) const;
  CString FormatMassPair(int run, int plane) const;
  CString FormatMass(int plane) const;
  CString FormatPlaneResidual(int run, int plane) const;
  CString FormatRunResidual(int run) const;
  CString FormatResidualText(double unbalance, double grade, bool present) const;
  CString FormatSpeed() const;
  CString AngleSense() const;
  CString RemoveTrialAnswer(int plane) const;

  bool qualitySeen_ = false;
  int lastCompleteRun_ = -1;
  const m7100::ProjectBalancer* project_ = nullptr;
  std::string output_;
  char pending_[kPendingSize] = {};
  std::uint32_t pendingCount_ = 0;
  bool collecting_ = false;
  PictureSource pictureSource_;
  Progress progress_;
  std::wstring templateFolders_[2];
};

// Copies the text from "$&<block>&&" up to "$&<end>&&" (the first after it), with every
// block name replaced by the new one and then every old text by the new text, and puts
// the copy before the block (before set) or before the end marker. Nothing without both.
void DuplicateMarkedBlock(std::string& text, const std::string& block, const std::string& newBlock,
                          const std::string& oldText, const std::string& newText, const std::string& end,
                          bool before);

// Integer arguments after the keyword word of a placeholder name ("RUN 2 0"), read as
// "%s%d" / "%s%d%d" read them; a number of more digits than an int holds is unreadable.
bool ParseOneArg(const std::string& name, int& first);
bool ParseTwoArgs(const std::string& name, int& first, int& second);
