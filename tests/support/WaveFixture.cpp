/*
 * Builds wave files in memory, byte by byte, from a recipe, and gives tests a temporary directory
 * and whole-file reads and writes. BuildWave appends the samples to what BuildWaveHeader returns,
 * and that assembles the chunks behind the ds64 position first, because the RIFF length ahead of
 * them depends on their size. Some recipe fields go into the header as given, so a test can also
 * describe a header that contradicts itself. File helpers report failure by throwing.
 */
#include "support/WaveFixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace k7::test {

void PutLe16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutLe32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

static void PutId(Bytes& out, const std::string& id) { out.insert(out.end(), id.begin(), id.end()); }

// Bits are rounded up to whole bytes per sample: 20-bit stereo gives 2 * 3 = 6.
std::uint16_t BlockAlignOf(const WaveRecipe& recipe) {
  return static_cast<std::uint16_t>(recipe.channels * ((recipe.bitsPerSample + 7) / 8));
}

static void PutLe64(Bytes& out, std::uint64_t value) {
  PutLe32(out, static_cast<std::uint32_t>(value));
  PutLe32(out, static_cast<std::uint32_t>(value >> 32));
}

static void PutChunks(Bytes& out, const std::vector<Chunk>& chunks) {
  for (const Chunk& chunk : chunks) {
    PutId(out, chunk.id);
    // The size leaves out the pad byte: a 3-byte body is written as size 3 followed by four bytes.
    PutLe32(out, static_cast<std::uint32_t>(chunk.body.size()));
    out.insert(out.end(), chunk.body.begin(), chunk.body.end());
    if (chunk.body.size() % 2 != 0) out.push_back(0);
  }
}

static Bytes FmtBody(const WaveRecipe& recipe) {
  Bytes fmt;
  PutLe16(fmt, recipe.extensible ? 0xFFFE : recipe.formatTag);
  PutLe16(fmt, recipe.channels);
  PutLe32(fmt, recipe.sampleRate);
  PutLe32(fmt, recipe.sampleRate * BlockAlignOf(recipe));
  PutLe16(fmt, BlockAlignOf(recipe));
  PutLe16(fmt, recipe.bitsPerSample);
  if (!recipe.extensible) {
    PutLe16(fmt, recipe.cbSize);
    // 18 bytes stand here, and the resize cuts as well as pads: size 16 drops the cbSize just
    // written, 18 keeps it, 40 adds 22 zeros.
    fmt.resize(std::min<std::uint32_t>(recipe.fmtSize, 64), 0);  // a refused size needs no real body
    return fmt;
  }
  // Counts the bytes after this field: 2 valid bits, 4 mask, 4 sub-format and 12 GUID tail.
  PutLe16(fmt, 22);
  PutLe16(fmt, recipe.validBits != 0 ? recipe.validBits : recipe.bitsPerSample);
  PutLe32(fmt, recipe.channelMask);
  PutLe32(fmt, recipe.subFormat);
  fmt.insert(fmt.end(), std::begin(kPcmGuidTail), std::end(kPcmGuidTail));
  return fmt;
}

Bytes BuildWaveHeader(const WaveRecipe& recipe, std::uint64_t dataBytes) {
  Bytes afterDs64;
  PutChunks(afterDs64, recipe.chunksBeforeFmt);
  const Bytes fmt = FmtBody(recipe);
  PutId(afterDs64, "fmt ");
  // A plain fmt declares the recipe's size even where FmtBody capped the body at 64 bytes.
  PutLe32(afterDs64, static_cast<std::uint32_t>(recipe.extensible ? fmt.size() : recipe.fmtSize));
  afterDs64.insert(afterDs64.end(), fmt.begin(), fmt.end());
  PutChunks(afterDs64, recipe.chunksBeforeData);
  // Only the id goes in here; the data size follows at the very end, since its value depends on
  // rf64.
  PutId(afterDs64, "data");

  Bytes out;
  PutId(out, recipe.rf64 ? "RF64" : "RIFF");
  // An 8-byte chunk header plus the 28-byte body: three 64-bit values and a 32-bit zero.
  const std::uint64_t ds64Bytes = recipe.rf64 ? 36 : 0;
  // Counts everything after the length field: "WAVE", the chunks, the 4-byte data size and the
  // samples. A default recipe with 8 data bytes gives 4 + 0 + 28 + 4 + 8 = 44, in a file of 52
  // bytes.
  const std::uint64_t riffLength = 4 + ds64Bytes + afterDs64.size() + 4 + dataBytes;
  PutLe32(out, recipe.rf64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(riffLength));
  PutId(out, "WAVE");
  if (recipe.rf64) {
    PutId(out, "ds64");
    PutLe32(out, 28);
    PutLe64(out, riffLength);
    PutLe64(out, dataBytes);
    // The frame count divides by the block align, so an RF64 recipe needs non-zero channels and
    // bits.
    PutLe64(out, dataBytes / BlockAlignOf(recipe));
    PutLe32(out, 0);
  }
  out.insert(out.end(), afterDs64.begin(), afterDs64.end());
  PutLe32(out, recipe.rf64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(dataBytes));
  return out;
}

Bytes BuildWave(const WaveRecipe& recipe) {
  Bytes out = BuildWaveHeader(recipe, recipe.data.size());
  out.insert(out.end(), recipe.data.begin(), recipe.data.end());
  return out;
}

Bytes CountingData(std::size_t bytes) {
  Bytes out(bytes);
  for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(i);
  return out;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "k7test.XXXXXX").string();
  // mkdtemp replaces the X's in place, so path_ is taken from the buffer only after the call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing, which would end the program
  // from a destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> EntryNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order; sorting lets tests compare against a literal list.
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file throws, while an empty one returns empty Bytes.
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace k7::test
