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
// The journal file of `source` in `directory`.
std::string JournalPath(const std::string& directory, const SourceIdentity& source);

std::string EncodeJournal(const TableJournal& journal);
// Nothing for bytes that are not a journal.
std::optional<TableJournal> DecodeJournal(std::string_view bytes);

// The record of a window that has a source open: "PID\nPATH\n", written when it opens one and
// emptied when the window closes. A record left by a process that is gone names the source a
// crashed window was working on.
std::string SessionPath(const std::string& directory);
std::string EncodeSession(long pid, const std::string& sourcePath);
// The source of a record whose process is gone, or nothing.
std::optional<std::string> CrashedSource(const std::string& directory);

// The journal of `source` with at least one row, or nothing (none, unreadable, another
// source's, or empty). Reads at most a few megabytes.
std::optional<TableJournal> ReadJournal(const std::string& directory, const SourceIdentity& source);

// The path of the journal file of `source` when it is there but is no journal (cut short,
// damaged, too large), or nothing.
std::optional<std::string> UnreadableJournal(const std::string& directory, const SourceIdentity& source);

}  // namespace k7
