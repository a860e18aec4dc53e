// A split of a cached 1 GiB source that carries a recorder's metadata (bext, iXML, 100 cue
// points with labels, tags) into 10 segments, each tagged with its title and number, against
// the same split of a bare source untagged (goal: within 2 %): what travels with the sound must
// cost nothing per byte. And the bare source split by a CUE sheet of 100 tracks, each with its
// title, performer and date under the sheet's, with its tags asked for, against the same rows
// untagged (goal: within 2 %). The contestants take turns for the given number of rounds (9 by
// default).
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "BenchSupport.h"
#include "core/MetadataChunks.h"
#include "segments/CueSheet.h"
#include "session/EditorState.h"
#include "session/Splitting.h"
#include "split/SegmentWriter.h"
#include "support/FakeToolkit.h"

namespace {

using namespace k7;

constexpr std::uint64_t kDataBytes = 1ull << 30;
constexpr int kSegments = 10;
constexpr int kCueTracks = 100;

// The recorder's chunks, as our own writer lays them out.
std::vector<test::Chunk> RecorderChunks() {
  WaveMetadata metadata;
  metadata.Bext.assign(602, 0);
  SetBextTimeReference(metadata.Bext, 36ull * 3600 * 44100);
  const std::string ixml = "<BWFXML><PROJECT>bench</PROJECT></BWFXML>";
  metadata.Ixml.assign(ixml.begin(), ixml.end());
  metadata.Info = {{{'I', 'A', 'R', 'T'}, "Bench Band"}, {{'I', 'P', 'R', 'D'}, "Takes"}};
  for (std::uint32_t i = 0; i < 100; ++i) {
    metadata.Markers.push_back({i + 1, std::uint64_t{i} * 60000, i % 3 == 0 ? 20000u : 0u, "mark " + std::to_string(i), ""});
  }
  const std::vector<std::uint8_t> bytes = EncodeMetadataChunks(metadata);
  std::vector<test::Chunk> chunks;
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    const std::uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | bytes[at + 7] << 24;
    chunks.push_back({std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4),
                      test::Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at) + 8,
                                  bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + size))});
    at += 8 + size + (size & 1u);
  }
  return chunks;
}

// A sheet as a ripper writes it, its tracks an equal share of the source each.
std::string CueSheetText(std::int32_t sourceMs) {
  std::string text = "REM DATE 2001\nPERFORMER \"Bench Band\"\nTITLE \"Bench Album\"\nFILE \"bare.wav\" WAVE\n";
  for (int track = 0; track < kCueTracks; ++track) {
    const std::int64_t frames = std::int64_t{sourceMs} / kCueTracks * track * 75 / 1000;
    char index[16];
    std::snprintf(index, sizeof index, "%02lld:%02lld:%02lld", static_cast<long long>(frames / 75 / 60),
                  static_cast<long long>(frames / 75 % 60), static_cast<long long>(frames % 75));
    text += "  TRACK " + std::to_string(track + 1) + " AUDIO\n    TITLE \"Song " + std::to_string(track + 1) +
            "\"\n    PERFORMER \"Player " + std::to_string(track % 7) + "\"\n    REM DATE 2002\n    INDEX 01 " + index + "\n";
  }
  return text;
}

// The sheet's tracks as the window's rows, with their tags.
void MarkCueTracks(test::FakeToolkit& toolkit, std::int32_t sourceMs) {
  const ParsedMarks parsed = ParseCueSheet(CueSheetText(sourceMs));
  if (parsed.Error || parsed.Marks.size() != kCueTracks) std::abort();
  for (int row = 0; row < kCueTracks; ++row) {
    const Mark& mark = parsed.Marks[static_cast<std::size_t>(row)];
    toolkit.SetCellText(1, row, "WRITE");
    toolkit.SetCellText(2, row, std::to_string(mark.StartMs));
    toolkit.SetCellText(3, row, std::to_string(row + 1 < kCueTracks ? parsed.Marks[static_cast<std::size_t>(row) + 1].StartMs
                                                                     : sourceMs + 1000));
    toolkit.SetCellText(4, row, mark.Title);
    toolkit.SetRowTags(row, mark.Tags);
  }
}

bench::Cost Split(const test::TempDir& dir, const std::string& source, const SplitOutputs& outputs, bool cueTracks = false) {
  const std::filesystem::path out = dir.path() / "out";
  std::filesystem::remove_all(out);
  std::filesystem::create_directory(out);
  test::FakeToolkit toolkit;
  toolkit.openFileName = source;
  toolkit.shownDirectory = out.string();
  const auto sourceMs = static_cast<std::int32_t>(kDataBytes / 176400 * 1000);
  if (cueTracks) {
    MarkCueTracks(toolkit, sourceMs);
  } else {
    bench::MarkEqualSegments(toolkit, sourceMs, kSegments);
  }
  EditorState state;
  bench::Settle();
  const auto sample = bench::Measure([&] { RunSplit(state, toolkit, {}, nullptr, outputs); });
  if (!toolkit.boxes.empty()) std::abort();
  return sample;
}

}  // namespace

int main(int argc, char** argv) {
  test::TempDir dir;
  const std::string bare = dir.File("bare.wav");
  const std::string recorded = dir.File("recorded.wav");
  bench::WriteLargeWave(bare, kDataBytes);
  test::WaveRecipe recipe;
  recipe.chunksBeforeData = RecorderChunks();
  bench::WriteLargeWave(recorded, kDataBytes, false, {}, recipe);
  SplitOutputs tagged;
  tagged.TitleTags = true;
  tagged.Tags = {{{'I', 'G', 'N', 'R'}, "Bench"}};

  SplitOutputs cueTagged;
  cueTagged.TitleTags = true;

  bench::Series bareCosts;
  bench::Series taggedCosts;
  bench::Series cueBareCosts;
  bench::Series cueTaggedCosts;
  const int rounds = bench::Rounds(argc, argv);
  for (int round = 0; round < rounds; ++round) {
    bench::WarmCache(bare);
    bareCosts.Add(Split(dir, bare, {}));
    bench::WarmCache(recorded);
    taggedCosts.Add(Split(dir, recorded, tagged));
    bench::WarmCache(bare);
    cueBareCosts.Add(Split(dir, bare, {}, true));
    bench::WarmCache(bare);
    cueTaggedCosts.Add(Split(dir, bare, cueTagged, true));
    std::cout << "round " << round + 1 << " of " << rounds << " done\n" << std::flush;
  }
  std::cout << rounds << " rounds of the four in turn; ratios to the untagged\n";
  std::cout << "split 1 GiB into " << kSegments << ", bare and untagged: " << bench::Describe(bareCosts) << "\n";
  std::cout << "  with a recorder's metadata, tagged: " << bench::Describe(taggedCosts, &bareCosts) << "\n";
  std::cout << "split 1 GiB by a CUE sheet into " << kCueTracks << ", untagged: " << bench::Describe(cueBareCosts) << "\n";
  std::cout << "  with the sheet's tags: " << bench::Describe(cueTaggedCosts, &cueBareCosts) << "\n";
  return 0;
}
