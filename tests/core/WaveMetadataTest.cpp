// A recorder's metadata read from its chunks, a segment's share of it, and the chunks written
// back: what is written reads back as the same metadata.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>

#include <algorithm>

#include "core/FileHandle.h"
#include "core/MetadataChunks.h"
#include "core/WaveMetadata.h"
#include "support/RecorderChunks.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

// A cue point's 24 bytes: its id, its position, "data", chunk and block start 0, and `frame`.
void PutCuePoint(test::Bytes& out, std::uint32_t id, std::uint32_t frame) {
  for (const std::uint32_t field : {id, frame, 0x61746164u, 0u, 0u, frame}) test::PutLe32(out, field);
}

// A labl sub-chunk giving point `id` the label "L".
void PutLabelL(test::Bytes& out, std::uint32_t id) {
  out.insert(out.end(), {'l', 'a', 'b', 'l'});
  test::PutLe32(out, 6);
  test::PutLe32(out, id);
  out.insert(out.end(), {'L', 0});
}

WaveMetadata ReadBack(const std::vector<std::uint8_t>& chunks) {
  WaveMetadata metadata;
  for (std::size_t at = 0; at + 8 <= chunks.size();) {
    FourCc id;
    std::copy(chunks.begin() + static_cast<std::ptrdiff_t>(at), chunks.begin() + static_cast<std::ptrdiff_t>(at) + 4,
              id.begin());
    const std::uint32_t size = chunks[at + 4] | chunks[at + 5] << 8 | chunks[at + 6] << 16 | chunks[at + 7] << 24;
    TakeMetadataChunk(id, std::span(chunks).subspan(at + 8, size), metadata);
    at += 8 + size + (size & 1u);
  }
  return metadata;
}

TEST(WaveMetadata, ARecordersChunksReadAsMarkersTimecodeTakeDataAndTags) {
  test::TempDir dir;
  const std::string path = dir.File("take.wav");
  const test::RecorderTake take = test::WriteRecorderTake(path);
  FileHandle file = FileHandle::OpenForReading(path);
  const WaveMetadata metadata = ReadWaveMetadata(file, take.dataStart, take.dataBytes);

  ASSERT_EQ(metadata.Markers.size(), 3u);
  EXPECT_EQ(metadata.Markers[0], (CuePoint{1, 24000, 0, "verse", "first take"}));
  EXPECT_EQ(metadata.Markers[1], (CuePoint{2, 48000, 24000, "chorus", ""}));
  EXPECT_EQ(metadata.Markers[2], (CuePoint{3, 90000, 0, "", ""}));  // a point without a label
  EXPECT_EQ(BextTimeReference(metadata.Bext), take.timeReference);
  EXPECT_EQ(std::string(metadata.Ixml.begin(), metadata.Ixml.end()), take.ixml);
  ASSERT_EQ(metadata.Info.size(), 2u);
  EXPECT_EQ(metadata.Info[0].Text, "Field Band");
}

TEST(WaveMetadata, WhatIsWrittenReadsBackTheSame) {
  test::TempDir dir;
  const test::RecorderTake take = test::WriteRecorderTake(dir.File("take.wav"));
  FileHandle file = FileHandle::OpenForReading(dir.File("take.wav"));
  const WaveMetadata metadata = ReadWaveMetadata(file, take.dataStart, take.dataBytes);
  const std::vector<std::uint8_t> chunks = EncodeMetadataChunks(metadata);
  EXPECT_EQ(chunks.size() % 2, 0u);
  EXPECT_EQ(ReadBack(chunks), metadata);
}

TEST(WaveMetadata, ASegmentKeepsWhatFallsInsideItShiftedToItsStart) {
  WaveMetadata source;
  source.Markers = {{1, 100, 0, "before", ""}, {2, 1000, 0, "inside", ""}, {3, 1500, 2000, "runs past", ""},
                    {4, 3000, 0, "at the end", ""}};
  source.Bext.assign(kBextMinimumSize, 0);
  SetBextTimeReference(source.Bext, 5'000'000'000ull);  // past 32 bits: both halves carry
  source.Info = {{{'I', 'A', 'R', 'T'}, "artist"}};

  const WaveMetadata segment = SegmentMetadata(source, 1000, 2000);
  ASSERT_EQ(segment.Markers.size(), 2u);
  EXPECT_EQ(segment.Markers[0], (CuePoint{2, 0, 0, "inside", ""}));
  EXPECT_EQ(segment.Markers[1], (CuePoint{3, 500, 1500, "runs past", ""}));  // cut at the segment's end
  EXPECT_EQ(BextTimeReference(segment.Bext), 5'000'001'000ull);
  EXPECT_EQ(segment.Info, source.Info);
}

// A cue point's position has 32 bits: a point further into a join of RF64 inputs is left out,
// where a position held at the largest one would put it at the wrong place; a region's length
// past 32 bits is cut to the largest one.
TEST(WaveMetadata, PointsPastThirtyTwoBitsAreLeftOut) {
  WaveMetadata joined;
  joined.Markers = {{1, 0, 0, "first", ""}, {2, 4'294'967'295ull, 0, "last one held", ""},
                    {3, 5'000'000'000ull, 0, "past", ""}, {4, 10, 6'000'000'000ull, "long", ""}};
  const WaveMetadata read = ReadBack(EncodeMetadataChunks(joined));
  ASSERT_EQ(read.Markers.size(), 3u);
  EXPECT_EQ(read.Markers[0], joined.Markers[0]);
  EXPECT_EQ(read.Markers[1], joined.Markers[1]);
  EXPECT_EQ(read.Markers[2], (CuePoint{4, 10, 4'294'967'295ull, "long", ""}));
}

// A bext cut short by its writer grows to the 602 bytes every bext holds (version, UMID,
// loudness and the reserved bytes after the TimeReference), where other readers take the next
// chunk's bytes for its UMID; a whole one keeps its size and every byte but the TimeReference.
TEST(WaveMetadata, ASegmentsBextIsWhole) {
  for (const std::size_t size : {std::size_t{100}, kBextMinimumSize, std::size_t{400}, kBextFixedSize, std::size_t{700}}) {
    WaveMetadata source;
    source.Bext.assign(size, 'd');
    const WaveMetadata segment = SegmentMetadata(source, 1000, 2000);
    ASSERT_EQ(segment.Bext.size(), std::max(size, kBextFixedSize)) << size;
    const std::uint64_t before = size < kBextMinimumSize ? 0 : BextTimeReference(source.Bext);
    EXPECT_EQ(BextTimeReference(segment.Bext), before + 1000) << size;
    for (std::size_t i = 0; i < size; ++i) {
      if (i >= kBextTimeReferenceAt && i < kBextMinimumSize) continue;
      ASSERT_EQ(segment.Bext[i], 'd') << size << " at " << i;
    }
  }
}

TEST(WaveMetadata, NoMetadataWritesNoChunk) { EXPECT_TRUE(EncodeMetadataChunks({}).empty()); }

// A cue chunk holds up to 16 MiB of points: each label finds its point by its id without a
// walk over all of them, so such a chunk reads as quickly as its size allows.
TEST(WaveMetadata, EachOfManyLabelsJoinsItsPoint) {
  constexpr std::uint32_t kCount = 200'000;
  test::Bytes cue;
  test::Bytes list = {'a', 'd', 't', 'l'};
  test::PutLe32(cue, kCount);
  for (std::uint32_t i = 0; i < kCount; ++i) {
    const std::uint32_t id = kCount - i;  // ids in the reverse of the points' order
    PutCuePoint(cue, id, i);
    PutLabelL(list, id);
  }
  WaveMetadata metadata;
  TakeMetadataChunk({'c', 'u', 'e', ' '}, cue, metadata);
  TakeMetadataChunk({'L', 'I', 'S', 'T'}, list, metadata);
  ASSERT_EQ(metadata.Markers.size(), kCount);
  EXPECT_TRUE(std::all_of(metadata.Markers.begin(), metadata.Markers.end(),
                          [](const CuePoint& point) { return point.Label == "L" && point.Id == kCount - point.Frame; }));
}

TEST(WaveMetadata, HostileSizesEndTheWalkQuietly) {
  struct Case {
    const char* name;
    test::Bytes cue;
  };
  test::Bytes countPast;  // claims more points than its body holds
  test::PutLe32(countPast, 0xFFFFFFFF);
  test::Bytes truncated = {1, 0, 0, 0, 9, 9};
  for (const Case& c : {Case{"count past the body", countPast}, Case{"cut short", truncated}, Case{"empty", {}}}) {
    WaveMetadata metadata;
    TakeMetadataChunk({'c', 'u', 'e', ' '}, c.cue, metadata);
    EXPECT_TRUE(metadata.Markers.empty()) << c.name;
  }
  // An adtl sub-chunk whose size runs past its list is not read.
  test::Bytes list = {'a', 'd', 't', 'l', 'l', 'a', 'b', 'l'};
  test::PutLe32(list, 1000);
  test::PutLe32(list, 1);
  WaveMetadata metadata;
  metadata.Markers = {{1, 0, 0, "", ""}};
  TakeMetadataChunk({'L', 'I', 'S', 'T'}, list, metadata);
  EXPECT_EQ(metadata.Markers[0].Label, "");
}

// An INFO list holding a list of its own and fields of no proper id besides its tags: only
// the well-formed fields are tags, read from a file as the reader finds them.
TEST(WaveMetadata, OnlyWellFormedInfoFieldsAreTags) {
  const auto field = [](test::Bytes& out, const std::string& id, const std::string& text) {
    out.insert(out.end(), id.begin(), id.end());
    test::PutLe32(out, static_cast<std::uint32_t>(text.size() + 1));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    if ((text.size() + 1) % 2 != 0) out.push_back(0);
  };
  test::Bytes nested = {'I', 'N', 'F', 'O'};
  field(nested, "IART", "Inner");
  test::Bytes info = {'I', 'N', 'F', 'O'};
  field(info, "IART", "Band");
  field(info, "LIST", std::string(nested.begin(), nested.end()));
  field(info, "iart", "lower case");
  field(info, std::string("I\x1b[2", 4), "escape");
  field(info, "ICMT", "kept");
  test::WaveRecipe recipe;
  recipe.chunksBeforeData = {{"LIST", info}};
  recipe.data = test::Bytes(400, 0);
  test::TempDir dir;
  const std::string path = dir.File("nested.wav");
  const test::Bytes wave = test::BuildWave(recipe);
  test::WriteFile(path, wave);
  FileHandle file = FileHandle::OpenForReading(path);
  const WaveMetadata metadata = ReadWaveMetadata(file, wave.size() - 400, 400);
  EXPECT_EQ(metadata.Info, (std::vector<InfoTag>{{{'I', 'A', 'R', 'T'}, "Band"}, {{'I', 'C', 'M', 'T'}, "kept"}}));
}

// A cue chunk as large as the reader takes (about 700,000 points in 16 MiB) and a label for
// each: every point is read with its label, each id looked up once, not against every point.
TEST(WaveMetadata, AFullCueChunkAndItsLabelsReadWhole) {
  constexpr std::uint32_t kPoints = 600'000;
  test::Bytes cue;
  test::PutLe32(cue, kPoints);
  test::Bytes list = {'a', 'd', 't', 'l'};
  for (std::uint32_t id = 1; id <= kPoints; ++id) {
    PutCuePoint(cue, id, id * 2);
    PutLabelL(list, id);
  }
  WaveMetadata metadata;
  TakeMetadataChunk({'c', 'u', 'e', ' '}, cue, metadata);
  TakeMetadataChunk({'c', 'u', 'e', ' '}, cue, metadata);  // the same ids again name the same points
  TakeMetadataChunk({'L', 'I', 'S', 'T'}, list, metadata);
  ASSERT_EQ(metadata.Markers.size(), kPoints);
  EXPECT_EQ(metadata.Markers.back(), (CuePoint{kPoints, kPoints * 2ull, 0, "L", ""}));
}

// A bext body shorter than the chunk's fixed 602 bytes (a tagger's cut-short one, or none) is
// written out whole: its own bytes kept, zeros to the fixed size, the time reference set.
TEST(WaveMetadata, ASegmentsTimecodeMakesAWholeBextChunk) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{5}, kBextMinimumSize, std::size_t{400},
                                 kBextFixedSize, std::size_t{700}}) {
    std::vector<std::uint8_t> bext(size, 'd');
    SetBextTimeReference(bext, 4000);
    ASSERT_EQ(bext.size(), std::max(size, kBextFixedSize)) << size;
    EXPECT_EQ(BextTimeReference(bext), 4000u) << size;
    EXPECT_EQ(std::count(bext.begin(), bext.end(), 'd'), static_cast<std::ptrdiff_t>(size) - 8 * (size >= kBextMinimumSize))
        << size;
  }
}

// Peak resident memory of this process so far, in KiB.
long PeakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A sparse file of 64 iXML chunks of 16 MiB each (1 GiB that takes no disk): the chunks are
// read one at a time, so the memory asked for is one body's, not every body's at once.
TEST(WaveMetadata, ManyLargeChunksAreHeldOneAtATime) {
  constexpr std::uint32_t kBody = 16u << 20;
  constexpr int kChunks = 64;
  test::TempDir dir;
  const std::string path = dir.File("sparse.wav");
  test::Bytes head = {'R', 'I', 'F', 'F'};
  test::PutLe32(head, 0xFFFFFFF0);
  head.insert(head.end(), {'W', 'A', 'V', 'E', 'd', 'a', 't', 'a'});
  test::PutLe32(head, 4);
  test::PutLe32(head, 0);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    for (int chunk = 0; chunk < kChunks; ++chunk) {
      test::Bytes chunkHead = {'i', 'X', 'M', 'L'};
      test::PutLe32(chunkHead, kBody);
      out.write(reinterpret_cast<const char*>(chunkHead.data()), 8);
      out.seekp(kBody, std::ios::cur);
    }
    out.write("", 1);  // the last body's bytes exist
  }
  FileHandle file = FileHandle::OpenForReading(path);
  const long before = PeakKib();
  const WaveMetadata metadata = ReadWaveMetadata(file, head.size() - 4, 4);
  EXPECT_EQ(metadata.Ixml.size(), kBody);
  EXPECT_LT(PeakKib() - before, 256L << 10);  // far under the 1 GiB of every body
}

// A full cue chunk after the data and a thousand small adtl lists, each labelling a point: the
// points' index is made once for the file, not once for every list.
TEST(WaveMetadata, ManyLabelListsAfterAFullCueChunkReadInOnePass) {
  constexpr std::uint32_t kPoints = 600'000;
  constexpr std::uint32_t kLists = 1000;
  test::Bytes file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a'};
  test::PutLe32(file, 0);
  file.insert(file.end(), {'c', 'u', 'e', ' '});
  test::PutLe32(file, 4 + kPoints * 24);
  test::PutLe32(file, kPoints);
  for (std::uint32_t id = 1; id <= kPoints; ++id) PutCuePoint(file, id, 0);
  for (std::uint32_t list = 1; list <= kLists; ++list) {
    file.insert(file.end(), {'L', 'I', 'S', 'T'});
    test::PutLe32(file, 18);
    file.insert(file.end(), {'a', 'd', 't', 'l'});
    PutLabelL(file, list);
  }
  test::TempDir dir;
  const std::string path = dir.File("labels.wav");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                              static_cast<std::streamsize>(file.size()));
  FileHandle wave = FileHandle::OpenForReading(path);
  const WaveMetadata metadata = ReadWaveMetadata(wave, 20, 0);
  ASSERT_EQ(metadata.Markers.size(), kPoints);
  EXPECT_EQ(metadata.Markers[kLists - 1].Label, "L");
  EXPECT_EQ(metadata.Markers[kLists].Label, "");
}

}  // namespace
}  // namespace k7
