/*
 * Turns segment tables, join lists and window records into line-based text and back, and locates,
 * reads and checks the files that hold them; apart from creating a lock file, it leaves writing to
 * its callers. Text fields are escaped on the way out, so a decoder can split on raw tabs and
 * newlines first and unescape each piece afterwards. Reading runs from a path through ReadKeptFile
 * to a decoder that refuses malformed bytes, and then to checks of identity and content. The
 * functions share no state in memory: what passes between them is on disk, and a KeepingLock holds
 * its own open file.
 */
#include "segments/TableJournal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/FileHandle.h"
#include "segments/SegmentTable.h"

namespace k7 {
namespace {

constexpr std::string_view kMagic = "kolbrane7 table 1";
// 8 times 1048576, so 8388608 bytes; the limit holds for whatever goes through ReadKeptFile, a
// file of several set-apart tables included.
constexpr std::size_t kLargestJournal = 8 << 20;
constexpr int kColumns = kTitleColumn + 1;
// TitledTrack and five texts; EncodedTags and DecodedTags must agree with this count and on the
// order of the fields.
constexpr std::size_t kTagFields = 6;

// The result holds no raw tab, newline or carriage return, which lets Split cut at those bytes
// without cutting inside a field. The backslash is doubled so that a backslash followed by t in
// the text is not read back as a tab.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// Reverses Escaped and refuses what Escaped cannot produce: an unknown escape, or a backslash with
// nothing after it.
std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

// Gives one part more than there are separators, so empty text gives one empty part and "a\n"
// gives "a" and "". The decoders use that last empty part to tell that the text ended with a
// newline. The parts are views into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, from)) {
    parts.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  parts.push_back(text.substr(from));
  return parts;
}

// The whole text must be one number that fits the type: "", "12x", " 12" and "+12" are refused,
// and so is a value out of range, such as 40000 for an int16_t.
template <typename Number>
std::optional<Number> NumberOf(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// FNV-1a: a short stable file name for an identity, which the file's own lines then check.
std::uint64_t Fingerprint(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  // The cast keeps a byte of 0x80 or more from being sign-extended, which would change the file
  // names on platforms where char is signed. The product wraps modulo 2^64.
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

// A row's tags as the fields after its cells.
std::string EncodedTags(const RowTags& tags) {
  // Each field brings its own leading tab, since the text is appended directly to the row's last
  // cell.
  std::string text = tags.TitledTrack ? "\t1" : "\t0";
  for (const std::string* field : {&tags.Performer, &tags.Date, &tags.Album, &tags.Artist, &tags.AlbumDate}) {
    text += '\t' + Escaped(*field);
  }
  return text;
}

// `fields` must hold kTagFields entries: they are indexed here without a check, and DecodeJournal
// has compared the count before it calls.
std::optional<RowTags> DecodedTags(const std::vector<std::string_view>& fields) {
  if (fields[0] != "0" && fields[0] != "1") return std::nullopt;
  RowTags tags;
  tags.TitledTrack = fields[0] == "1";
  std::string* into[] = {&tags.Performer, &tags.Date, &tags.Album, &tags.Artist, &tags.AlbumDate};
  for (std::size_t i = 0; i < std::size(into); ++i) {
    std::optional<std::string> field = Unescaped(fields[i + 1]);
    if (!field) return std::nullopt;
    *into[i] = std::move(*field);
  }
  return tags;
}

// The bytes of the regular file at `path` (never through a link), or nothing.
std::optional<std::string> ReadKeptFile(const std::string& path) {
  struct stat info {};
  // lstat looks at the name itself, so a link is turned away here before anything is opened.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  FileHandle file = FileHandle::OpenRegularForReading(path);
  if (!file.valid()) return std::nullopt;
  std::string bytes;
  std::array<char, 65536> block{};
  // Reads until the end instead of relying on the size from lstat, because files under /proc,
  // which ProcessStart reads through here, report a size of 0. The limit is tested after each
  // block, so at most one block beyond it is held.
  for (;;) {
    const auto read = file.Read(block.data(), block.size());
    if (read <= 0) break;
    bytes.append(block.data(), static_cast<std::size_t>(read));
    if (bytes.size() > kLargestJournal) return std::nullopt;
  }
  return bytes;
}

// The common part of the names of a source's table, offered table and lock. A change of path, size
// or modification time gives another key and so, in practice, another name. The buffer takes 16
// hexadecimal digits and the closing null.
std::string JournalStem(const std::string& directory, const SourceIdentity& source) {
  const std::string key = source.Path + '\n' + std::to_string(source.Size) + '\n' + std::to_string(source.ModifiedNs);
  std::array<char, 17> name{};
  std::snprintf(name.data(), name.size(), "%016llx", static_cast<unsigned long long>(Fingerprint(key)));
  return directory + "/" + name.data();
}

constexpr std::string_view kJoinMagic = "kolbrane7 joins 1";
constexpr std::string_view kSetApartMagic = "kolbrane7 set apart 1";

// The join list's entries when every file is as it was when added.
bool JoinFilesUnchanged(const KeptJoinList& entries) {
  // IdentityOf gives nothing for a file that is gone, which equals no entry, so one missing or
  // changed file fails the whole list. An empty list passes, which is why callers test for that
  // themselves.
  return std::all_of(entries.begin(), entries.end(),
                     [](const KeptJoinEntry& entry) { return IdentityOf(entry.File.Path) == entry.File; });
}
constexpr std::size_t kJoinFields = 6;

// When process `pid` started, in seconds since the epoch, or nothing when it cannot be told.
std::optional<double> ProcessStart(long pid) {
  const std::optional<std::string> stat = ReadKeptFile("/proc/" + std::to_string(pid) + "/stat");
  const std::optional<std::string> system = ReadKeptFile("/proc/stat");
  if (!stat || !system) return std::nullopt;
  // The fields after the command's closing parenthesis, from the state (field 3) on.
  const std::size_t close = stat->rfind(')');
  // The newline in front ties the match to the start of a line; it also counts in the 7 characters
  // skipped below to reach the digits, and is why the search for the line's end starts at boot +
  // 1.
  const std::size_t boot = system->find("\nbtime ");
  if (close == std::string::npos || boot == std::string::npos) return std::nullopt;
  // The last parenthesis is the one to cut at, since a command name may itself hold parentheses
  // and spaces. Skipping it and the space after it puts field 3 at index 0, so field 22 is at
  // index 19.
  const std::vector<std::string_view> fields = Split(std::string_view(*stat).substr(close + 2), ' ');
  constexpr std::size_t kStartTime = 22 - 3;  // field 22: clock ticks after boot
  const std::size_t bootEnd = system->find('\n', boot + 1);
  if (fields.size() <= kStartTime || bootEnd == std::string::npos) return std::nullopt;
  const auto ticks = NumberOf<unsigned long long>(fields[kStartTime]);
  const auto bootTime = NumberOf<long long>(std::string_view(*system).substr(boot + 7, bootEnd - boot - 7));
  const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
  if (!ticks || !bootTime || ticksPerSecond <= 0) return std::nullopt;
  // With a boot time of 1700000000, 12345 ticks and 100 ticks a second, the start is
  // 1700000123.45.
  return static_cast<double>(*bootTime) + static_cast<double>(*ticks) / static_cast<double>(ticksPerSecond);
}

// True when process `pid` is there and is the window that wrote the record at `record`: a
// process that started after the record was last written took the number since.
bool RecordedProcessLives(long pid, const std::string& record) {
  // Signal 0 sends nothing and only tests whether the process exists. Other errors, such as EPERM
  // for another user's process, still mean that it is there.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  struct stat info {};
  const std::optional<double> start = ProcessStart(pid);
  // When the start or the record's time cannot be told, the process counts as the writer, so a
  // window that may be alive is not taken for a crashed one.
  if (!start || ::lstat(record.c_str(), &info) != 0) return true;
  // Boot time is known to the second: a start within that of the record is the writer's own.
  constexpr double kClockSlack = 2.0;
  // For a record written at second 1000, a start at 1001.5 still passes as the writer's, while a
  // start at 1500 belongs to a later process that got the same number.
  return *start <= static_cast<double>(info.st_mtim.tv_sec) + kClockSlack;
}

}  // namespace

// Uses stat, so a link is followed and the size and time are those of its target, while Path stays
// as the caller spelled it. Two spellings of one file are therefore two identities.
std::optional<SourceIdentity> IdentityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return SourceIdentity{path, static_cast<std::int64_t>(info.st_size),
                        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

std::string JournalDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative or empty value counts as unset; a relative one would make the directory depend on
  // where the program was started.
  if (state != nullptr && state[0] == '/') return std::string(state) + "/kolbrane7/tables";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/kolbrane7/tables";
  return {};
}

std::string JournalPath(const std::string& directory, const SourceIdentity& source) {
  return JournalStem(directory, source) + ".table";
}

std::string OfferedJournalPath(const std::string& directory, const SourceIdentity& source) {
  return JournalStem(directory, source) + ".offered.table";
}

std::string JournalLockPath(const std::string& directory, const SourceIdentity& source) {
  return JournalStem(directory, source) + ".lock";
}

bool NotAFileAt(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode);
}

std::optional<KeepingLock> KeepingLock::Take(const std::string& path, int& error) {
  // O_NOFOLLOW refuses a link and O_NONBLOCK a FIFO's wait; what is not a regular file is refused below.
  FileHandle file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600));
  if (!file.valid()) {
    // errno is copied at once, before another call can change it.
    error = errno;
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
    // fstat succeeds on a FIFO or a device and leaves no errno of its own, so one is supplied for
    // the caller.
    error = ENXIO;
    return std::nullopt;
  }
  // The lock belongs to this opening of the file, not to the process, so a second Take on the same
  // path fails even within one process.
  if (::flock(file.fd(), LOCK_EX | LOCK_NB) != 0) {
    error = errno;
    return std::nullopt;
  }
  return KeepingLock(std::move(file));
}

std::string EncodeJournal(const TableJournal& journal) {
  std::string text = std::string(kMagic) + "\n" + Escaped(journal.Source.Path) + "\n" +
                     std::to_string(journal.Source.Size) + " " + std::to_string(journal.Source.ModifiedNs) + " " +
                     std::to_string(journal.MarkRow) + "\n";
  const auto& rows = journal.Rows.rows();
  // Only empty rows at the end are dropped. Those in between keep their line, because a row's
  // number is its line's position: with rows 0 and 2 filled, three lines are written.
  std::size_t used = rows.size();
  while (used > 0 && rows[used - 1] == SegmentRow{}) --used;
  for (std::size_t row = 0; row < used; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      if (col > 0) text += '\t';
      text += Escaped(journal.Rows.Cell(col, static_cast<int>(row)));
    }
    if (!rows[row].Extras.Tags.empty()) text += EncodedTags(rows[row].Extras.Tags);
    text += '\n';
  }
  return text;
}

std::optional<TableJournal> DecodeJournal(std::string_view bytes) {
  std::vector<std::string_view> lines = Split(bytes, '\n');
  // Three header lines and the empty part after the last newline make four, so a table without
  // rows still decodes. Text that does not end in a newline, as when cut within a line, is
  // refused.
  if (lines.size() < 4 || lines[0] != kMagic || !lines.back().empty()) return std::nullopt;
  lines.pop_back();
  TableJournal journal;
  const std::optional<std::string> path = Unescaped(lines[1]);
  const std::vector<std::string_view> numbers = Split(lines[2], ' ');
  if (!path || numbers.size() != 3) return std::nullopt;
  const auto size = NumberOf<std::int64_t>(numbers[0]);
  const auto modified = NumberOf<std::int64_t>(numbers[1]);
  const auto markRow = NumberOf<std::int32_t>(numbers[2]);
  if (!size || !modified || !markRow || *markRow < 0) return std::nullopt;
  journal.Source = {*path, *size, *modified};
  journal.MarkRow = *markRow;
  for (std::size_t line = 3; line < lines.size(); ++line) {
    const std::vector<std::string_view> cells = Split(lines[line], '\t');
    // The number of fields alone tells whether a row has tags: kColumns without them, kTagFields
    // more with them. One bad row refuses the whole journal.
    if (cells.size() != kColumns && cells.size() != kColumns + kTagFields) return std::nullopt;
    const int row = static_cast<int>(line - 3);
    for (int col = 0; col < kColumns; ++col) {
      const std::optional<std::string> cell = Unescaped(cells[static_cast<std::size_t>(col)]);
      if (!cell) return std::nullopt;
      journal.Rows.SetCell(col, row, *cell);
    }
    if (cells.size() == kColumns) continue;
    const std::optional<RowTags> tags = DecodedTags({cells.begin() + kColumns, cells.end()});
    if (!tags) return std::nullopt;
    journal.Rows.SetTags(row, *tags);
  }
  return journal;
}

std::string SessionPath(const std::string& directory, long pid) { return directory + "/session." + std::to_string(pid); }

std::string EncodeSession(long pid, const std::string& sourcePath) {
  return std::to_string(pid) + "\n" + Escaped(sourcePath) + "\n";
}

std::vector<CrashedSession> CrashedSessions(const std::string& directory, long ownPid) {
  std::vector<std::pair<std::filesystem::file_time_type, CrashedSession>> found;
  if (directory.empty()) return {};
  std::error_code error;
  // A directory that is missing or cannot be read ends the loop through `error`, and the records
  // found so far are still returned.
  for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    constexpr std::string_view kPrefix = "session.";
    if (!name.starts_with(kPrefix)) continue;
    // The rest of the name must be a number, so "session.12.tmp" is passed over. Zero and negative
    // numbers must be too, since kill would take them for process groups.
    const auto pid = NumberOf<long>(std::string_view(name).substr(kPrefix.size()));
    // A process still there (another window) is no crash.
    if (!pid || *pid <= 0) continue;
    // Under its own number this process would always be found alive, so that record skips the
    // test.
    if (*pid != ownPid && RecordedProcessLives(*pid, entry->path().string())) continue;
    const std::optional<std::string> bytes = ReadKeptFile(entry->path().string());
    if (!bytes) continue;
    const std::vector<std::string_view> lines = Split(*bytes, '\n');
    // The process number inside must match the one in the name, and the empty third part shows
    // that the path's line was written to its end.
    if (lines.size() != 3 || !lines[2].empty() || NumberOf<long>(lines[0]) != pid) continue;
    std::optional<std::string> source = Unescaped(lines[1]);
    // Kept apart from `error`, which controls the loop: a record removed in the meantime is
    // skipped and does not end the search.
    std::error_code timeError;
    const auto time = std::filesystem::last_write_time(entry->path(), timeError);
    if (!source || timeError) continue;
    found.emplace_back(time, CrashedSession{entry->path().string(), std::move(*source)});
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<CrashedSession> sessions;
  for (auto& [time, session] : found) sessions.push_back(std::move(session));
  return sessions;
}

std::optional<TableJournal> ReadJournal(const std::string& directory, const SourceIdentity& source) {
  // With an empty directory the path would begin at the root of the file system.
  if (directory.empty()) return std::nullopt;
  return ReadJournalAt(JournalPath(directory, source), source);
}

std::optional<TableJournal> ReadJournalAt(const std::string& path, const SourceIdentity& source) {
  const std::optional<std::string> bytes = ReadKeptFile(path);
  if (!bytes) return std::nullopt;
  std::optional<TableJournal> journal = DecodeJournal(*bytes);
  // The name is only a hash, so the identity stored in the file is compared with the one asked
  // for.
  if (!journal || !(journal->Source == source) || !journal->Rows.HoldsRows()) return std::nullopt;
  return journal;
}

std::string EncodeSetApart(const std::vector<std::string>& encodings) {
  std::string text = std::string(kSetApartMagic) + "\n";
  // Since each length is given, the encodings keep their own newlines unescaped: "ab\n" is stored
  // as "3\nab\n".
  for (const std::string& encoding : encodings) text += std::to_string(encoding.size()) + "\n" + encoding;
  return text;
}

std::vector<std::string> DecodeSetApart(std::string_view bytes) {
  if (!bytes.starts_with(kSetApartMagic) || bytes.substr(kSetApartMagic.size(), 1) != "\n") return {};
  std::vector<std::string> encodings;
  std::size_t at = kSetApartMagic.size() + 1;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) return {};
    const auto length = NumberOf<std::size_t>(bytes.substr(at, end - at));
    // The length is compared with the bytes left, not added to a position first, so a huge number
    // cannot overflow. A bad length drops all the encodings, because the place of each one depends
    // on the lengths before it.
    if (!length || *length > bytes.size() - end - 1) return {};
    encodings.emplace_back(bytes.substr(end + 1, *length));
    at = end + 1 + *length;
  }
  return encodings;
}

std::vector<TableJournal> ReadSetApartTables(const std::string& path, const SourceIdentity& source) {
  std::vector<TableJournal> tables;
  const std::optional<std::string> bytes = ReadKeptFile(path);
  if (!bytes) return tables;
  // Each encoding is judged separately, so one that is damaged or belongs to another source leaves
  // the others in place. The order is that of the file.
  for (const std::string& encoding : DecodeSetApart(*bytes)) {
    std::optional<TableJournal> journal = DecodeJournal(encoding);
    if (journal && journal->Source == source && journal->Rows.HoldsRows()) tables.push_back(std::move(*journal));
  }
  return tables;
}

// The names are fixed, with no hash of a source, so a directory has one join list, one offered
// list and one lock for them.
std::string JoinJournalPath(const std::string& directory) { return directory + "/joins.list"; }
std::string OfferedJoinJournalPath(const std::string& directory) { return directory + "/joins.offered.list"; }
std::string JoinJournalLockPath(const std::string& directory) { return directory + "/joins.lock"; }

std::string EncodeJoinJournal(const KeptJoinList& entries) {
  std::string text = std::string(kJoinMagic) + "\n";
  for (const KeptJoinEntry& entry : entries) {
    text += Escaped(entry.File.Path) + '\t' + std::to_string(entry.File.Size) + '\t' +
            std::to_string(entry.File.ModifiedNs) + '\t' + std::to_string(entry.SampleRate) + '\t' +
            std::to_string(entry.Channels) + '\t' + std::to_string(entry.DataSize) + '\n';
  }
  return text;
}

std::optional<KeptJoinList> DecodeJoinJournal(std::string_view bytes) {
  std::vector<std::string_view> lines = Split(bytes, '\n');
  // The first line alone decodes to an empty list, which is a valid result here; ReadJoinJournal
  // is what turns it away.
  if (lines.size() < 2 || lines[0] != kJoinMagic || !lines.back().empty()) return std::nullopt;
  KeptJoinList entries;
  // Stops before the last part, the empty one after the final newline.
  for (std::size_t line = 1; line + 1 < lines.size(); ++line) {
    const std::vector<std::string_view> fields = Split(lines[line], '\t');
    if (fields.size() != kJoinFields) return std::nullopt;
    const std::optional<std::string> path = Unescaped(fields[0]);
    const auto size = NumberOf<std::int64_t>(fields[1]);
    const auto modified = NumberOf<std::int64_t>(fields[2]);
    const auto rate = NumberOf<std::uint32_t>(fields[3]);
    const auto channels = NumberOf<std::int16_t>(fields[4]);
    const auto dataSize = NumberOf<std::uint64_t>(fields[5]);
    if (!path || !size || !modified || !rate || !channels || !dataSize) return std::nullopt;
    entries.push_back({{*path, *size, *modified}, *rate, *channels, *dataSize});
  }
  return entries;
}

std::optional<KeptJoinList> ReadJoinJournal(const std::string& path) {
  const std::optional<std::string> bytes = ReadKeptFile(path);
  if (!bytes) return std::nullopt;
  std::optional<KeptJoinList> entries = DecodeJoinJournal(*bytes);
  if (!entries || entries->empty() || !JoinFilesUnchanged(*entries)) return std::nullopt;
  return entries;
}

std::vector<KeptJoinList> ReadSetApartJoinLists(const std::string& path) {
  std::vector<KeptJoinList> lists;
  const std::optional<std::string> bytes = ReadKeptFile(path);
  if (!bytes) return lists;
  for (const std::string& encoding : DecodeSetApart(*bytes)) {
    std::optional<KeptJoinList> entries = DecodeJoinJournal(encoding);
    if (entries && !entries->empty() && JoinFilesUnchanged(*entries)) lists.push_back(std::move(*entries));
  }
  return lists;
}

std::optional<std::string> UnreadableJournal(const std::string& directory, const SourceIdentity& source) {
  if (directory.empty()) return std::nullopt;
  const std::string path = JournalPath(directory, source);
  struct stat info {};
  // None there is no fault, and a name that holds no regular file is reported by the keeping.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const std::optional<std::string> bytes = ReadKeptFile(path);
  // A journal that decodes is not reported even when it has no rows or names another source,
  // although ReadJournal gives nothing for it. A file that is too large or cannot be opened yields
  // no bytes and is reported.
  if (bytes && DecodeJournal(*bytes)) return std::nullopt;
  return path;
}

}  // namespace k7
