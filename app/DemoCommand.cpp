/*
 * Generates the demonstration sound and a list file whose rows match it. DemoCommand parses the
 * options, refuses existing targets, streams the wave through an AtomicOutputFile, then fills the
 * toolkit's in-memory table from DemoSegments and saves it as the list. The sound and the rows
 * come from the same sound table, so they agree. The toolkit carries the state between these
 * steps: the source name, the cells, and whether a box was shown, which decides the exit status.
 */
#include "app/DemoCommand.h"

#include <array>
#include <cstring>
#include <string>

#include "app/CliOptions.h"
#include "app/CliToolkit.h"
#include "app/CliUsage.h"
#include "app/DemoSound.h"
#include "core/AtomicOutputFile.h"
#include "core/Messages.h"
#include "core/Toolkit.h"
#include "core/WaveHeader.h"
#include "segments/ListFile.h"
#include "segments/SegmentTable.h"

namespace k7 {
namespace {

constexpr const char* kUsage = "Usage: kolbrane7-cli demo [--overwrite] FILE\n";
constexpr const char* kHelp =
    "Writes a 22-second demonstration source as FILE (44100 Hz, 16-bit stereo): tones and\n"
    "bursts shaped like speech, separated by silences of two seconds; and its list file\n"
    "FILE.txt with one WRITE row for each sound, as split and the window's Open_List_File\n"
    "read it.\n"
    "\n"
    "  --overwrite  writes over an existing FILE and FILE.txt\n";

constexpr int kBytesPerSample = 2;
constexpr std::size_t kBlockFrames = 8192;

WaveHeader DemoHeader() {
  WaveHeader header;
  // Exactly four characters are copied; the literal's closing zero must not follow into the
  // header.
  std::memcpy(header.RiffId.data(), "RIFF", 4);
  std::memcpy(header.WaveId.data(), "WAVE", 4);
  std::memcpy(header.FmtId.data(), "fmt ", 4);
  std::memcpy(header.DataId.data(), "data", 4);
  header.FmtSize = 16;
  header.SampleRate = kDemoSampleRate;
  header.Channels = kDemoChannels;
  header.BlockAlign = kDemoChannels * kBytesPerSample;
  const std::uint32_t byteRate = kDemoSampleRate * kDemoChannels * kBytesPerSample;
  // The fmt chunk's 16 bytes, low byte first. At 44100 Hz the rate is 0xAC44, stored as 44 AC 00
  // 00, and the byte rate 44100 * 2 * 2 = 176400 is 0x2B110, stored as 10 B1 02 00. The fixed zero
  // on top limits both to below 2^24. These bytes repeat the fields set above, so the two must be
  // changed together.
  const std::uint8_t fmt[16] = {1, 0,  // PCM
                                kDemoChannels, 0,
                                kDemoSampleRate & 0xff, (kDemoSampleRate >> 8) & 0xff, (kDemoSampleRate >> 16) & 0xff, 0,
                                byteRate & 0xff, (byteRate >> 8) & 0xff, (byteRate >> 16) & 0xff, 0,
                                kDemoChannels * kBytesPerSample, 0,
                                8 * kBytesPerSample, 0};
  std::memcpy(header.FmtData.data(), fmt, sizeof fmt);
  return header;
}

// The sample data is streamed in blocks of a fixed size behind the header.
bool WriteDemoWave(CliToolkit& toolkit, const std::string& path, bool overwrite) {
  AtomicOutputFile output(path, {.mayReplace = overwrite, .permission = OutputPermission::KeepExisting});
  if (!output.valid()) {
    ShowError(toolkit, std::string(msg::kCannotOpenOutput) + "\n" + output.OpenFailureLine(), msg::kJapaneseErrorTitle);
    return false;
  }
  const std::int64_t frames = DemoFrames();
  // The size goes into the header before any sample is written, so the loop below must produce
  // exactly this much: 22400 ms at 44100 Hz is 987840 frames, or 3951360 bytes.
  const auto dataSize = static_cast<std::uint32_t>(frames * kDemoChannels * kBytesPerSample);
  const std::vector<std::uint8_t> bytes = EncodeWaveHeader(DemoHeader(), dataSize);
  output.Write(bytes.data(), bytes.size());
  std::array<std::int16_t, kBlockFrames * kDemoChannels> block{};
  for (std::int64_t first = 0; first < frames; first += kBlockFrames) {
    // The last block is usually short: after 120 full blocks, 983040 frames, 4800 of the 987840
    // remain.
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(kBlockFrames, frames - first));
    const std::span samples(block.data(), count * kDemoChannels);
    // RenderDemo works from the absolute frame number and keeps nothing between calls, so the
    // block size does not affect the sound.
    RenderDemo(first, samples);
    output.Write(samples.data(), samples.size_bytes());  // little-endian, as a wave file holds them
  }
  // Success is decided here, not in the loop; WriteFailed leaves the switch for the general
  // message below it.
  switch (output.Commit()) {
    case AtomicOutputFile::CommitResult::Done: return true;
    case AtomicOutputFile::CommitResult::TargetExists:
      ShowError(toolkit, msg::kOutputExists, msg::kJapaneseErrorTitle);
      return false;
    case AtomicOutputFile::CommitResult::ChmodFailed:
      ShowError(toolkit, msg::kCannotChmod, msg::kErrorTitle);
      return false;
    case AtomicOutputFile::CommitResult::WriteFailed: break;
  }
  ShowError(toolkit, msg::kCannotWriteOutput, msg::kErrorTitle);
  return false;
}

}  // namespace

int DemoCommand(int argc, char** argv) {
  bool overwrite = false;
  const CommandLine line = ParseCommandOptions(argc, argv, {{"overwrite", no_argument, nullptr, 'w'}},
                                              std::string(kUsage) + "\n" + kHelp + "\n" + kEveryCommandHelp,
                                              [&](int, const char*) { overwrite = true; });
  // Checked before the operand count, because a parse stopped by a bad option returns no operands
  // and would be reported as a missing FILE.
  if (!line.problem.empty()) return ReportUsageError(line.problem, kUsage);
  if (line.operands.size() != 1) return ReportUsageError("demo needs exactly one FILE", kUsage);

  CliToolkit toolkit;
  if (line.quiet) toolkit.Quiet();
  // Must be set before ListFilePath, which is given nothing but the toolkit to work from.
  toolkit.openFileName = line.operands.front();
  const std::string listPath = ListFilePath(toolkit);
  // Neither file is written when either would be refused.
  if (!overwrite && (toolkit.FileExists(toolkit.openFileName) || toolkit.FileExists(listPath))) {
    ShowError(toolkit, msg::kOutputExists, msg::kJapaneseErrorTitle);
    return 1;
  }
  Log(toolkit, "+Demo");
  Log(toolkit, toolkit.openFileName);
  // The list is written after the wave has succeeded, so a failure here leaves no new list without
  // its source.
  if (!WriteDemoWave(toolkit, toolkit.openFileName, overwrite)) return 1;

  NumberSegmentRows(toolkit);
  const std::vector<DemoSegment> segments = DemoSegments();
  for (int row = 0; row < static_cast<int>(segments.size()); ++row) {
    const DemoSegment& segment = segments[static_cast<std::size_t>(row)];
    toolkit.SetCellText(kFlagColumn, row, "WRITE");
    // Each row reaches 250 ms into the silence on both sides: the first tone, 1000 to 3000 ms,
    // becomes 750 to 3250.
    toolkit.SetCellText(kStartColumn, row, std::to_string(segment.StartMs));
    toolkit.SetCellText(kEndColumn, row, std::to_string(segment.EndMs));
    toolkit.SetCellText(kTitleColumn, row, segment.Title);
  }
  SaveListFile(toolkit, listPath);
  // No result is taken from SaveListFile; a box shown through the toolkit is what turns the status
  // into 1.
  return toolkit.boxShown() ? 1 : 0;
}

}  // namespace k7
