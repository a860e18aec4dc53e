#pragma once
// Wave files built in the test, and a temporary directory to hold them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace k7::test {

using Bytes = std::vector<std::uint8_t>;

struct Chunk {
  std::string id;  // four characters
  Bytes body;
};

struct WaveSpec {
  std::uint16_t formatTag = 1;
  std::uint16_t channels = 2;
  std::uint32_t sampleRate = 44100;
  std::uint16_t bitsPerSample = 16;
  std::uint32_t fmtSize = 16;  // 18 adds cbSize; larger ones pad the body with zeros (64 bytes at most)
  std::uint16_t cbSize = 0;
  std::vector<Chunk> chunksBeforeData;
  Bytes data;
};

std::uint16_t BlockAlignOf(const WaveSpec& recipe);
// RIFF header, fmt chunk, the extra chunks, then the data chunk.
Bytes BuildWave(const WaveSpec& recipe);
// `frames` frames of counting bytes (0, 1, 2, ... mod 256), so every offset is recognisable.
Bytes CountingData(std::size_t bytes);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The names of the entries of `directory`, hidden ones included, in order.
std::vector<std::string> EntryNames(const std::filesystem::path& directory);

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

void PutLe16(Bytes& out, std::uint16_t value);
void PutLe32(Bytes& out, std::uint32_t value);

}  // namespace k7::test
