// The record converters' input: a recording folder ("header", "data", "preview", "tail")
// exported as WAV and as CSV, and the same bytes taken as a record file of the older
// instruments (its "header" part) converted into a recording folder. A conversion that
// reports success leaves its file whole under its name and nothing under ".tmp". The WAV
// export takes the automatic range, which reads the record twice (peak, then samples).

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "records/RecConverter.h"
#include "records/RecordConverter.h"
#include "records/WavExportDlg.h"
#include "records/tools/EncoderCsv.h"
#include "records/tools/RecordConverter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  GetWavExportSettings().rangeType = WavExportDlg::kAutoRange;
  return 0;
}

namespace {

void ExpectWhole(const std::filesystem::path& file) {
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(file, ignored)) std::abort();
  if (std::filesystem::exists(file.string() + ".tmp", ignored)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::wstring> names = fuzz::RecordingFiles();
  const std::wstring folder = fuzz::WriteScratchFolder(L"records/Rec", fuzz::AsText(data, size), names);
  const std::wstring parent = fuzz::ScratchFolder() + L"/records";
  const std::filesystem::path out = std::filesystem::path(parent) / "out";
  std::filesystem::create_directories(out);

  RecordConverter wav(parent, out.wstring(), {L"Rec"}, nullptr);
  if (wav.Run() == 0 && std::filesystem::exists(out / "Rec.wav")) ExpectWhole(out / "Rec.wav");

  auto encoder = std::make_shared<Tools::EncoderCsv>();
  const std::wstring csv = encoder->MakeFileName((out / "Rec").wstring());
  Tools::RecordConverter table(folder, csv, 0, encoder, nullptr);
  (void)table.GetWorkSize();
  if (table.Run() == 0 && std::filesystem::exists(csv)) ExpectWhole(csv);

  // The header part alone as a one-file record of an older instrument.
  std::error_code ignored;
  std::filesystem::rename(std::filesystem::path(folder) / names[0], std::filesystem::path(parent) / "Old", ignored);
  RecConverter old(parent, L"Old", nullptr);
  if (old.Run() == 0 && std::filesystem::is_directory(std::filesystem::path(parent) / "Old"))
    ExpectWhole(std::filesystem::path(parent) / "Old" / names[0]);
  return 0;
}
