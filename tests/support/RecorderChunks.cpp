/*
 * Builds a recorder's wave file in memory and writes it out. BuildWave lays down the header, the
 * bext and iXML chunks and the samples; the cue, label and INFO chunks are then appended by hand,
 * and the RIFF size is corrected last. The returned RecorderTake holds the values a test can
 * expect to read back.
 */
#include "support/RecorderChunks.h"

#include "support/WaveFixture.h"

namespace k7::test {
namespace {

// Copies exactly four characters, so shorter ids are padded with spaces, as in "cue " and "rgn ".
void PutId(Bytes& out, const char* id) { out.insert(out.end(), id, id + 4); }

// The closing zero counts towards the size of the chunk that holds the text.
void PutText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// A sub-chunk of a LIST, padded to an even length.
void PutSubChunk(Bytes& out, const char* id, const Bytes& body) {
  PutId(out, id);
  // The size leaves out the pad byte: the note "first take" has a body of 4 + 10 + 1 = 15 bytes,
  // is stored as 15 and takes up 16.
  PutLe32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() & 1u) out.push_back(0);
}

Bytes Labelled(std::uint32_t id, const std::string& text) {
  Bytes body;
  PutLe32(body, id);
  PutText(body, text);
  return body;
}

Bytes CueChunk() {
  Bytes cue;
  // The count must match the points listed below. Each point takes 24 bytes, making a body of 4 +
  // 3 × 24 = 76.
  PutLe32(cue, 3);
  for (const auto& [id, frame] : {std::pair{1u, 24000u}, std::pair{2u, 48000u}, std::pair{3u, 90000u}}) {
    PutLe32(cue, id);
    PutLe32(cue, frame);
    PutId(cue, "data");
    PutLe32(cue, 0);
    PutLe32(cue, 0);
    PutLe32(cue, frame);
  }
  return cue;
}

Bytes AdtlList() {
  Bytes list;
  PutId(list, "adtl");
  PutSubChunk(list, "labl", Labelled(1, "verse"));
  PutSubChunk(list, "note", Labelled(1, "first take"));
  PutSubChunk(list, "labl", Labelled(2, "chorus"));
  Bytes ltxt;
  PutLe32(ltxt, 2);
  PutLe32(ltxt, 24000);
  PutId(ltxt, "rgn ");
  // Four 16-bit zeros complete the 20 bytes of fixed ltxt fields; no text follows them.
  for (int i = 0; i < 4; ++i) ltxt.insert(ltxt.end(), {0, 0});
  PutSubChunk(list, "ltxt", ltxt);
  return list;
}

Bytes InfoList() {
  Bytes list;
  PutId(list, "INFO");
  Bytes artist;
  PutText(artist, "Field Band");
  PutSubChunk(list, "IART", artist);
  Bytes name;
  PutText(name, "Take 7");
  PutSubChunk(list, "INAM", name);
  return list;
}

}  // namespace

RecorderTake WriteRecorderTake(const std::string& path) {
  RecorderTake take;
  take.timeReference = 10ull * 3600 * 48000;
  take.ixml = "<?xml version=\"1.0\"?><BWFXML><PROJECT>field</PROJECT><TAKE>7</TAKE></BWFXML>";
  Bytes bext(602, 0);  // version 1 without coding history
  const std::string description = "scene 12";
  std::copy(description.begin(), description.end(), bext.begin());
  // The time reference is stored low byte first in bytes 338 to 345, just before the version at
  // 346.
  for (int i = 0; i < 8; ++i) bext[338 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(take.timeReference >> (8 * i));
  bext[346] = 1;

  WaveRecipe recipe;
  recipe.sampleRate = 48000;
  recipe.chunksBeforeData = {{"bext", bext}, {"iXML", Bytes(take.ixml.begin(), take.ixml.end())}};
  recipe.data = CountingData(2 * 48000 * 4);
  Bytes wave = BuildWave(recipe);
  take.dataBytes = recipe.data.size();
  // This must be worked out before the chunks below are appended, while the samples are still the
  // last bytes of the file.
  take.dataStart = wave.size() - take.dataBytes;
  for (const auto& chunk : {Chunk{"cue ", CueChunk()}, Chunk{"LIST", AdtlList()}, Chunk{"LIST", InfoList()}}) {
    PutSubChunk(wave, chunk.id.c_str(), chunk.body);
  }
  // The appended chunks have made the file longer, so the size in bytes 4 to 7 is written again;
  // it leaves out the 8 bytes of the RIFF id and the size itself.
  const auto riffSize = static_cast<std::uint32_t>(wave.size() - 8);
  for (int i = 0; i < 4; ++i) wave[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(riffSize >> (8 * i));
  WriteFile(path, wave);
  return take;
}

}  // namespace k7::test
