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

std::uint16_t BlockAlignOf(const WaveSpec& recipe) {
  return static_cast<std::uint16_t>(recipe.channels * ((recipe.bitsPerSample + 7) / 8));
}

Bytes BuildWave(const WaveSpec& recipe) {
  Bytes body;
  PutId(body, "WAVE");
  PutId(body, "fmt ");
  PutLe32(body, recipe.fmtSize);
  Bytes fmt;
  PutLe16(fmt, recipe.formatTag);
  PutLe16(fmt, recipe.channels);
  PutLe32(fmt, recipe.sampleRate);
  PutLe32(fmt, recipe.sampleRate * BlockAlignOf(recipe));
  PutLe16(fmt, BlockAlignOf(recipe));
  PutLe16(fmt, recipe.bitsPerSample);
  PutLe16(fmt, recipe.cbSize);
  fmt.resize(std::min<std::uint32_t>(recipe.fmtSize, 64), 0);  // a refused size needs no real body
  body.insert(body.end(), fmt.begin(), fmt.end());
  for (const Chunk& chunk : recipe.chunksBeforeData) {
    PutId(body, chunk.id);
    PutLe32(body, static_cast<std::uint32_t>(chunk.body.size()));
    body.insert(body.end(), chunk.body.begin(), chunk.body.end());
  }
  PutId(body, "data");
  PutLe32(body, static_cast<std::uint32_t>(recipe.data.size()));
  body.insert(body.end(), recipe.data.begin(), recipe.data.end());

  Bytes out;
  PutId(out, "RIFF");
  PutLe32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes CountingData(std::size_t bytes) {
  Bytes out(bytes);
  for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(i);
  return out;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "k7test.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> EntryNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename().string());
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
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace k7::test
