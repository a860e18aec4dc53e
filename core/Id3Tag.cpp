#include "core/Id3Tag.h"

#include <cstring>
#include <map>
#include <string_view>

#include "core/ControlCharacters.h"

namespace k7 {
namespace {

constexpr std::uint8_t kLatin1 = 0;
constexpr std::uint8_t kUtf8 = 3;
constexpr std::size_t kHeaderSize = 10;  // of the tag and of each frame

// ID3v2.4 sizes keep the top bit of every byte clear.
void PutSyncSafe(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t size) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((size >> (21 - 7 * i)) & 0x7F);
}

void PutFrame(std::vector<std::uint8_t>& out, std::string_view id, std::string_view prefix, const std::string& text) {
  const std::size_t at = out.size();
  out.insert(out.end(), id.begin(), id.end());
  out.resize(out.size() + 6, 0);  // size and flags
  // INFO text is often in the writer's code page: what is not UTF-8 is taken as ISO-8859-1.
  out.push_back(IsWellFormedUtf8(text) ? kUtf8 : kLatin1);
  out.insert(out.end(), prefix.begin(), prefix.end());
  out.insert(out.end(), text.begin(), text.end());
  PutSyncSafe(out, at + 4, static_cast<std::uint32_t>(out.size() - at - kHeaderSize));
}

}  // namespace

std::vector<std::uint8_t> EncodeId3Tag(const std::vector<InfoTag>& tags) {
  static const std::map<std::string_view, std::string_view> kFrames = {
      {"INAM", "TIT2"}, {"IART", "TPE1"}, {"IPRD", "TALB"}, {"ITRK", "TRCK"},
      {"ICRD", "TDRC"}, {"ICMT", "COMM"}, {"IGNR", "TCON"}, {"ISFT", "TSSE"},
  };
  std::vector<std::uint8_t> out = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0};
  for (const InfoTag& tag : tags) {
    const auto frame = kFrames.find(std::string_view(tag.Id.data(), tag.Id.size()));
    if (frame == kFrames.end()) continue;
    // A comment has a language and an empty description before its text.
    const std::string_view prefix = frame->second == "COMM" ? std::string_view("eng\0", 4) : std::string_view();
    PutFrame(out, frame->second, prefix, tag.Text);
  }
  if (out.size() == kHeaderSize) return {};
  PutSyncSafe(out, 6, static_cast<std::uint32_t>(out.size() - kHeaderSize));
  return out;
}

}  // namespace k7
