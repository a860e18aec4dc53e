// libFuzzer target: any bytes as a wave file must parse without a crash, a hang or a read
// outside the header image; the offsets of a split and the sine of a join made from the header
// must stay defined (no overflow, no infinite or undefined number cast to an integer).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "core/Toolkit.h"
#include "core/WaveHeader.h"
#include "join/JoinWriter.h"
#include "join/SampleRewrite.h"
#include "split/SegmentWriter.h"

namespace {

// Answers every operation and keeps nothing.
class NullToolkit : public k7::Toolkit {
 public:
  void AppendLine(k7::Pane, std::string_view) override {}
  void ClearPane(k7::Pane) override {}
  void ShowMessage(std::string_view, std::string_view, k7::BoxIcon) override {}
  void SetVisible(std::string_view, bool) override {}
  void SetEnabled(std::string_view, bool) override {}
  std::string CellText(int, int) const override { return {}; }
  void SetCellText(int, int, std::string_view) override {}
  int RowCount() const override { return 100; }
  int ColCount() const override { return 5; }
  int GridWidth() const override { return 441; }
  int ColWidth(int) const override { return 83; }
  void SetColWidth(int, int) override {}
  k7::GridCell CellAt(int, int) const override { return {}; }
  bool IsChecked(std::string_view) const override { return false; }
  std::string EditText(std::string_view) const override { return {}; }
  bool RunOpenDialog() override { return false; }
  std::string OpenDialogFileName() const override { return {}; }
  bool RunSaveDialog() override { return false; }
  std::string SaveDialogFileName() const override { return {}; }
  std::string ShownDirectory() const override { return {}; }
  bool FileExists(std::string_view) const override { return false; }
  void CloseWindow() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  k7::FileHandle file(memfd_create("wave", MFD_CLOEXEC));
  if (!file.valid() || !file.WriteAll(data, size) || file.Seek(0, SEEK_SET) != 0) return 0;
  NullToolkit toolkit;
  k7::WaveHeader header;
  if (k7::ParseWaveHeader(file, header, toolkit)) {
    const auto out = k7::EncodeWaveHeader(header, header.RiffSize, header.DataSize);
    if (out.size() != 28 + static_cast<std::size_t>(header.FmtSize)) __builtin_trap();
    for (const std::int32_t ms : {0, 1000, 2147483647}) k7::MsToByteOffset(ms, header.SampleRate, header.BlockAlign);
    k7::JoinOptions sine;
    sine.SineWave = true;
    if (const auto wave = k7::PrepareRewrite(sine, header, toolkit)) {
      std::uint8_t block[64];
      std::int64_t frame = 2147483647;  // the last frames of the largest join
      k7::FillSineBlock(block, sizeof block, *wave, frame);
    }
  }
  return 0;
}
