#pragma once
// The segment table kept on disk as it changes, so that no mark is lost to a crash, a power
// cut or a quit: one file per source in the user's state directory
// ($XDG_STATE_HOME/kolbrane7/tables, else ~/.local/state/kolbrane7/tables), named and checked
// by the source's path, size and modification time, so a changed source finds none.
//
// The file: "kolbrane7 table 1", the source's path, "SIZE MTIME_NS MARKROW", then one line per
// row up to the last that holds anything, its five cells separated by tabs, with "\\", "\t",
// "\n" and "\r" escaped as two characters. A row with tags (RowTags) goes on after its cells
// with six fields more: "1" or "0" for TitledTrack, then Performer, Date, Album, Artist and
// AlbumDate; a file of rows without them reads as before.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/FileHandle.h"
#include "segments/SegmentList.h"

namespace k7 {

struct SourceIdentity {
  std::string Path;
  std::int64_t Size = 0;        // bytes
  std::int64_t ModifiedNs = 0;  // modification time, nanoseconds since the epoch
  bool operator==(const SourceIdentity&) const = default;
};

struct TableJournal {
  SourceIdentity Source;
  SegmentList Rows;
  std::int32_t MarkRow = 0;  // the row the next mark goes to
};

// The identity of the file at `path` as it stands, or nothing when it cannot be read.
std::optional<SourceIdentity> IdentityOf(const std::string& path);

// The directory of the journals, or "" when neither XDG_STATE_HOME (absolute) nor HOME is set.
std::string JournalDirectory();
// The journal file of `source` in `directory`, which follows the table as it changes.
std::string JournalPath(const std::string& directory, const SourceIdentity& source);
// The table the band offers to restore, kept apart from JournalPath while the offer stands, so
// that new work never replaces it before the user has taken or dismissed it.
std::string OfferedJournalPath(const std::string& directory, const SourceIdentity& source);
// The file of the tables (or join lists) set apart, newest first, as an offer goes unanswered
// more than once: "kolbrane7 set apart 1", then each one's encoding after a line that holds its
// length in bytes.
std::string EncodeSetApart(const std::vector<std::string>& encodings);
// The encodings, or none for bytes that are no such file.
std::vector<std::string> DecodeSetApart(std::string_view bytes);
// The lock a window holds while it keeps `source`'s table, so that a second window on the same
// source does not write over it.
std::string JournalLockPath(const std::string& directory, const SourceIdentity& source);

// True when something that is neither a regular file nor a link stands at `path` (a directory,
// a FIFO): no file can be kept there.
bool NotAFileAt(const std::string& path);

// An advisory lock (flock) on a file of its own, held while the object lives. Taking it never
// waits: another holder, in this process or another, makes Take fail with EWOULDBLOCK.
class KeepingLock {
 public:
  // Nothing, with `error` the errno, when the lock is held elsewhere or the file cannot be
  // opened as a regular file of ours (a link, a FIFO or a directory at the name is not opened).
  static std::optional<KeepingLock> Take(const std::string& path, int& error);

 private:
  explicit KeepingLock(FileHandle file) : file_(std::move(file)) {}
  FileHandle file_;
};

std::string EncodeJournal(const TableJournal& journal);
// Nothing for bytes that are not a journal.
std::optional<TableJournal> DecodeJournal(std::string_view bytes);

// The record of a window that has a source open, or keeps a join list, one per window
// ("session.PID"): "PID\nPATH\n", PATH empty for the join list, written when it opens a source
// or first keeps its join list and removed when the window closes. A record left by a process
// that is gone names what a crashed window was working on.
std::string SessionPath(const std::string& directory, long pid);
std::string EncodeSession(long pid, const std::string& sourcePath);
struct CrashedSession {
  std::string RecordPath;
  std::string Source;  // empty for a window that joined
};
// The records whose process is gone, newest first. A record under `ownPid` is a crashed
// window's too: the number came round again, and this window has written none before it asks;
// so is one whose number a process that started after the record was written holds now.
std::vector<CrashedSession> CrashedSessions(const std::string& directory, long ownPid);

// The journal of `source` with at least one row, or nothing (none, unreadable, another
// source's, or empty). Reads at most a few megabytes, and only a regular file: a link, a FIFO or
// a directory at the name is not followed or opened.
std::optional<TableJournal> ReadJournal(const std::string& directory, const SourceIdentity& source);
std::optional<TableJournal> ReadJournalAt(const std::string& path, const SourceIdentity& source);
// The tables of `source` with rows set apart at `path`, newest first.
std::vector<TableJournal> ReadSetApartTables(const std::string& path, const SourceIdentity& source);

// The join list kept on disk the same way, one file for the user's join list: "kolbrane7 joins
// 1", then one line per entry, its path (escaped as a cell is), size, modification time, sample
// rate, channel count and data size separated by tabs.
struct KeptJoinEntry {
  SourceIdentity File;  // as the file stood when it was added
  std::uint32_t SampleRate = 0;
  std::int16_t Channels = 0;
  std::uint64_t DataSize = 0;  // bytes
  bool operator==(const KeptJoinEntry&) const = default;
};
using KeptJoinList = std::vector<KeptJoinEntry>;

std::string JoinJournalPath(const std::string& directory);
std::string OfferedJoinJournalPath(const std::string& directory);
std::string JoinJournalLockPath(const std::string& directory);
std::string EncodeJoinJournal(const KeptJoinList& entries);
std::optional<KeptJoinList> DecodeJoinJournal(std::string_view bytes);
// The list kept at `path` with at least one entry and every file as it was when added (a file
// changed since would join other bytes than the list recorded), or nothing. Read as ReadJournal.
std::optional<KeptJoinList> ReadJoinJournal(const std::string& path);
// The lists set apart at `path` that ReadJoinJournal would take, newest first.
std::vector<KeptJoinList> ReadSetApartJoinLists(const std::string& path);

// The path of the journal file of `source` when it is there but is no journal (cut short,
// damaged, too large), or nothing.
std::optional<std::string> UnreadableJournal(const std::string& directory, const SourceIdentity& source);

}  // namespace k7
