#pragma once
// The one place that knows the wave (RIFF/WAVE) header: reading it into a value that carries its
// fields, chunks and designed log lines, and writing the header of an output file. Classic RIFF files,
// extensible fmt chunks, chunks before and between fmt and data, and RF64/BW64 files whose
// ds64 chunk carries 64-bit sizes.

#include <array>
#include <optional>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/FileHandle.h"
#include "core/Messages.h"

namespace k7 {

class Toolkit;

// A four-character chunk id with a NUL after it; reads as text up to its first NUL.
using ChunkId = std::array<char, 5>;
std::string IdText(const ChunkId& id);

inline constexpr int kClassicFmtLimit = 18;   // a WAVEFORMATEX image, cbSize included
inline constexpr int kExtensibleFmtSize = 40;  // a WAVEFORMATEXTENSIBLE image
inline constexpr int kFmtDataCapacity = kExtensibleFmtSize;

// The header image of one file. Sizes and the rate hold the file's unsigned
// 32-bit values; log lines show them as signed numbers.
struct WaveHeader {
  ChunkId RiffId{};
  std::uint32_t RiffSize = 0;
  ChunkId WaveId{};
  ChunkId FmtId{};
  ChunkId DataId{};
  std::int32_t FmtSize = 0;  // 0 to 18, or 40 for an extensible fmt, after every accepted parse
  std::uint32_t DataSize = 0;  // the data chunk's 32-bit size field, as logged
  // The data bytes the file holds: the data chunk's size (the ds64 chunk's for RF64/BW64; up to
  // the file's end for a size of 0xFFFFFFFF, a recorder's placeholder), or fewer when the file
  // ends sooner. What splits, joins, marks and pictures use; never logged.
  std::uint64_t DataPresent = 0;
  // Where the first sample byte is: the file's position after the parse, but never past the
  // file's end (a file cut inside its header ends there).
  std::int64_t DataOffset = 0;
  bool Wide = false;                  // the file starts "RF64" or "BW64"
  bool WaveForm = false;  // a RIFF, RF64 or BW64 header of form "WAVE"; else refused as no wave
  std::uint64_t WideRiffSize = 0;     // from its ds64 chunk, when it has one
  std::uint64_t WideDataSize = 0;
  bool HasWideDataSize = false;
  // The data chunk's header offset when the walk to the fmt chunk passed it (data before fmt);
  // -1 otherwise.
  std::int64_t DataBeforeFmtAt = -1;
  std::uint32_t SampleRate = 0;
  // Unsigned as in the file: a frame of 32768 bytes or more is no negative size. Log lines show
  // both as signed 16-bit numbers.
  std::uint16_t BlockAlign = 0;  // bytes per sample frame
  std::uint16_t Channels = 0;
  std::array<std::uint8_t, kFmtDataCapacity> FmtData{};
};

// The box a source is refused with when a read of its header fails (an I/O error, not the end
// of the file): the reading operation's open-failure text and title; the file and the system's
// reason follow on a second line.
struct UnreadableHeaderBox {
  std::string_view Text = msg::kCannotOpenWave;
  std::string_view Title = msg::kErrorTitle;
};

// Shows `box` when a read of `file` has failed; true then.
bool RefuseUnreadableHeader(const FileHandle& file, Toolkit& toolkit, const UnreadableHeaderBox& box);

// One chunk of a wave file as its sizes lay it out: its id, the offset of its 8-byte header and
// the bytes of its body (an RF64/BW64 data chunk's from its ds64 chunk), pad byte excluded.
struct WaveChunk {
  ChunkId Id{};
  std::int64_t Offset = 0;
  std::uint64_t Size = 0;
  bool operator==(const WaveChunk&) const = default;
};

enum class WaveForm { NotAWave, Riff, Rf64, Bw64 };

struct WaveBox {
  std::string Text;
  std::string Title;
  bool operator==(const WaveBox&) const = default;
};

// What one read of a wave file's header found, as a value: nothing of it outlives the file or
// belongs to any file read before. Made on any thread; owned by whoever reads it.
struct WaveReading {
  WaveHeader Header;  // the fields, the data's offset and the bytes of it present
  WaveForm Form = WaveForm::NotAWave;
  // Every chunk after the form type in file order (once the fmt chunk is accepted), walked by
  // their sizes until they lead out of the file: for readers of the chunks this one passes (cue,
  // LIST, bext, iXML...).
  std::vector<WaveChunk> Chunks;
  // The designed log lines, in order; the first FormatLineCount are those through the fmt chunk.
  std::vector<std::string> Lines;
  std::size_t FormatLineCount = 0;
  std::optional<WaveBox> Box;  // what was found wrong, as its box says it; none when accepted
  bool FormatAccepted = false;  // through the fmt chunk
  bool Accepted = false;        // the whole header: the file is at its first sample byte
};

// Reads the header from the start of `file` and leaves it at the first sample byte when it is
// accepted. Logs and shows nothing: the reading carries its lines and box.
//
// Chunks before the fmt chunk (a ds64, JUNK, bext, even the data chunk...) are passed by their
// sizes, each with a "+skip" line. Refused: a fmt chunk of negative size, or larger than 18 bytes
// unless it is an extensible one of PCM or float samples or a classic one padded with zeros to
// 20, 22 or 24 bytes ("WaveFormAtex is bad"); a file shorter than a RIFF header, not starting
// "RIFF", "RF64" or "BW64", or of another form type than "WAVE" ("not a wave file: PATH", after
// the fmt lines where they can be read); samples other than PCM, float, µ-law and A-law ("not PCM:
// format 0x2000 (AC-3): PATH"); a header that describes no sound: no fmt chunk, rate, channels or
// block align 0, a block align other than the channels' whole bytes ("no sound: ...: PATH"). A
// read that fails refuses the file with `box` and the system's reason in place of any other box.
// Short reads are not errors: a field the file does not fill is zero.
// The data chunk is found directly, after a fact chunk, by the sizes of the chunks between, or
// where those lead nowhere (a damaged file) by a byte search of at most 32768 bytes; DataId
// reads "data" afterwards in every case. A header never finished (a data size of 0 where the
// RIFF size does not reach past the data chunk's header; an RF64 ds64 chunk whose sizes are 0),
// like a placeholder of 0xFFFFFFFF, has its data run to the file's end, and a log line says so
// when there are bytes to read.
WaveReading ReadWaveHeader(FileHandle& file, const UnreadableHeaderBox& box = {});

// The one place a reading's lines and box reach the user: those through the fmt chunk (and its
// box when that part refused the file), then the rest (and a later box); or all of them.
void ShowFormatPart(const WaveReading& reading, Toolkit& toolkit);
void ShowDataPart(const WaveReading& reading, Toolkit& toolkit);
void ShowWaveReading(const WaveReading& reading, Toolkit& toolkit);

// ReadWaveHeader, its lines and box shown, its header in `header`; whether it was accepted.
bool ParseWaveHeader(FileHandle& file, WaveHeader& header, Toolkit& toolkit, const UnreadableHeaderBox& box = {});

// The RIFF size field of an output holding `dataBytes` sample bytes (and their pad byte) after
// EncodeWaveHeader's header: the file's length less 8, or 0xFFFFFFFF when that needs RF64.
std::uint32_t OutputRiffSize(const WaveHeader& header, std::uint64_t dataBytes,
                             std::span<const std::uint8_t> chunksBeforeData = {});

// The zero byte a writer puts after `dataBytes` of samples when they are odd, so that the data
// chunk ends even as every chunk does; counted in the RIFF size, not in the data size.
std::size_t DataPadSize(std::uint64_t dataBytes);

// The output header: "RIFF", the source's form type, fmt id and fmt body (cbSize zeroed by the
// reader for a classic fmt; a pad byte after an odd one), the data chunk's header; 28 + FmtSize
// bytes, one more for an odd FmtSize; for samples other than integer PCM (float, µ-law, A-law) a
// 12-byte fact chunk with the frame count follows the fmt chunk. When the file would pass 4 GiB it is an RF64 header
// instead, with a 28-byte ds64 chunk after "WAVE" carrying the 64-bit sizes and 0xFFFFFFFF in
// both 32-bit size fields; 36 bytes more. `chunksBeforeData` (whole chunks, each padded to an
// even length: metadata) stand between the fmt chunk and the data chunk.
std::vector<std::uint8_t> EncodeWaveHeader(const WaveHeader& header, std::uint64_t dataBytes,
                                           std::span<const std::uint8_t> chunksBeforeData = {});

}  // namespace k7
