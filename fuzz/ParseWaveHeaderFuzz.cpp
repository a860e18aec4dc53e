// libFuzzer target: any bytes as a wave file must parse without a crash, a hang or a read
// outside the header image.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "core/NullToolkit.h"
#include "core/WaveHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  k7::FileHandle file(memfd_create("wave", MFD_CLOEXEC));
  if (!file.valid() || !file.WriteAll(data, size) || file.Seek(0, SEEK_SET) != 0) return 0;
  k7::NullToolkit toolkit;
  k7::WaveHeader header;
  if (k7::ParseWaveHeader(file, header, toolkit)) {
    const auto out = k7::EncodeWaveHeader(header, header.RiffSize, header.DataSize);
    if (out.size() != 28 + static_cast<std::size_t>(header.FmtSize)) __builtin_trap();
  }
  return 0;
}
