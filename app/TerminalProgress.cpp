#include "app/TerminalProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "app/CliToolkit.h"

namespace k7 {
namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr double kRateAfterSeconds = 1.0;
constexpr double kRateAfterShare = 0.01;

std::string Bytes(std::int64_t bytes) {
  constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  auto value = static_cast<double>(bytes);
  std::size_t unit = 0;
  while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string Clock(double seconds) {
  const long long whole = std::llround(seconds);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace

std::string ProgressText(std::string_view label, std::int64_t done, std::int64_t total, double elapsedSeconds) {
  std::string text(label);
  if (total < 0) return text;
  const double share = total == 0 ? 1.0 : std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
  text += ": " + std::to_string(static_cast<int>(share * 100.0)) + "% " + Bytes(done) + " of " + Bytes(total);
  if (share >= 1.0) return text;
  if (share > 0.0 && (elapsedSeconds >= kRateAfterSeconds || share >= kRateAfterShare)) {
    text += ", " + Clock(elapsedSeconds * (1.0 - share) / share) + " left";
  }
  return text;
}

TerminalProgress::TerminalProgress(CliToolkit& toolkit, std::string label)
    : toolkit_(toolkit), label_(std::move(label)) {}

void TerminalProgress::Begin(std::int64_t totalBytes) {
  total_ = totalBytes;
  done_ = 0;
  start_ = std::chrono::steady_clock::now();
  Draw(true);
}

void TerminalProgress::Advance(std::int64_t bytes) {
  done_ += bytes;
  Draw(done_ >= total_);
}

void TerminalProgress::SetLabel(std::string label) {
  if (label == label_) return;
  label_ = std::move(label);
  Draw(true);
}

void TerminalProgress::Show(std::int64_t done, std::int64_t total) {
  const bool started = total_ < 0 && total >= 0;
  done_ = done;
  total_ = total;
  if (started) start_ = std::chrono::steady_clock::now();
  Draw(started || (total >= 0 && done >= total));
}

void TerminalProgress::Draw(bool always) {
  const auto now = std::chrono::steady_clock::now();
  if (!always && now - drawn_ < kRedrawEvery) return;
  drawn_ = now;
  toolkit_.Progress(ProgressText(label_, done_, total_, std::chrono::duration<double>(now - start_).count()));
}

}  // namespace k7
