#include "session/TableKeeping.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/ControlCharacters.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/SystemReason.h"
#include "core/Toolkit.h"
#include "join/JoinList.h"
#include "session/EditorState.h"
#include "session/TableSteps.h"
#include "session/TableToolkit.h"
#include "session/WindowTable.h"

namespace k7 {

TableKeeping::TableKeeping(std::string directory, long pid) : directory_(std::move(directory)), pid_(pid) {}

void TableKeeping::Start() {
  if (directory_.empty()) return;
  // A window that ended without closing left what it worked on: the newest that has something
  // to offer is offered, and a record that names a table with no rows is let go.
  for (const CrashedSession& crashed : CrashedSessions(directory_, pid_)) {
    if (crashed.Source.empty()) {
      if (OfferCrashedJoinList(crashed)) return;
      continue;
    }
    const std::optional<SourceIdentity> identity = IdentityOf(crashed.Source);
    if (!identity) continue;  // a source out of reach (a drive away) may come back
    if (ReadJournal(directory_, *identity) ||
        !ReadSetApartTables(OfferedJournalPath(directory_, *identity), *identity).empty()) {
      crashedSource_ = crashed.Source;
      crashedRecord_ = crashed.RecordPath;
      offer_ = Offer::CrashedTable;
      return;
    }
    writer_.Remove(crashed.RecordPath);
  }
}

bool TableKeeping::OfferCrashedJoinList(const CrashedSession& crashed) {
  // A crashed window that joined: the join list left is offered, the latest first.
  std::vector<KeptJoinList> lists = ReadSetApartJoinLists(OfferedJoinJournalPath(directory_));
  std::optional<KeptJoinList> latest = ReadJoinJournal(JoinJournalPath(directory_));
  const bool setApart = latest && (lists.empty() || lists.front() != *latest);
  if (setApart) lists.insert(lists.begin(), std::move(*latest));
  if (lists.empty()) return false;
  // Another window that keeps the join list offers it, or joins with it: this one keeps out.
  joinLock_ = TakeLock(JoinJournalLockPath(directory_), JoinJournalPath(directory_),
                       OfferedJoinJournalPath(directory_), "join list", nullptr);
  if (!joinLock_) return false;
  offeredJoins_ = std::move(lists);
  if (setApart) SetJoinListsApart();
  crashedRecord_ = crashed.RecordPath;
  offer_ = Offer::JoinList;
  return true;
}

void TableKeeping::SourceOpened(const std::string& path, const SegmentList& rows, Toolkit& log) {
  // A window that splits joins nothing: a join list offered stays on disk, unanswered.
  offeredJoins_.clear();
  joinLock_.reset();
  offer_ = Offer::None;
  DropReplacedTables();
  // The same source again: what this window handed the writer is what is kept, though the disk
  // may not hold it yet.
  const std::optional<SourceIdentity> identity = directory_.empty() ? std::nullopt : IdentityOf(path);
  const bool again = identity && source_ == identity;
  std::vector<TableJournal> handedApart = std::move(offeredTables_);
  offeredTables_.clear();
  std::optional<TableJournal> latest;
  if (again && keptRows_.HoldsRows()) latest = TableJournal{*source_, keptRows_, keptMarkRow_};
  // The crashed window's source is offered when it opens: its record has served. Another
  // source opened first leaves it for the next start.
  if (path == crashedSource_) {
    ForgetCrashedRecord();
  } else {
    crashedRecord_.clear();
    crashedSource_.clear();
  }
  source_.reset();
  reported_.clear();
  // The lock on the same source is kept throughout, so that no other window takes it between.
  if (!again) tableLock_.reset();
  if (!identity) return;
  const std::string kept = JournalPath(directory_, *identity);
  const std::string apart = OfferedJournalPath(directory_, *identity);
  if (!again) tableLock_ = TakeLock(JournalLockPath(directory_, *identity), kept, apart, "table of " + path, &log);
  if (!tableLock_) return;
  source_ = identity;
  keptRows_ = rows;
  keptMarkRow_ = 0;
  // The kept table is set apart before any new work is kept under its name, above those an
  // earlier offer left unanswered.
  if (again) {
    offeredTables_ = std::move(handedApart);
  } else {
    offeredTables_ = ReadSetApartTables(apart, *identity);
    latest = ReadJournalAt(kept, *identity);
    if (!latest) {
      if (const std::optional<std::string> unreadable = UnreadableJournal(directory_, *identity)) {
        Log(log, FillPattern(msg::kJournalUnreadable, EscapeControlCharacters(*unreadable)));
      }
    }
  }
  if (latest) {
    // Rows both kept and set apart (a copy set apart before a kill, a restore undone) are offered
    // once, as the latest.
    const std::size_t count = offeredTables_.size();
    const bool first = count > 0 && offeredTables_.front().Rows == latest->Rows;
    std::erase_if(offeredTables_, [&](const TableJournal& table) { return table.Rows == latest->Rows; });
    offeredTables_.insert(offeredTables_.begin(), std::move(*latest));
    if (!first || offeredTables_.size() != count) SetTablesApart();
  }
  if (!offeredTables_.empty()) offer_ = Offer::Table;
  WriteSessionRecord(path);
}

void TableKeeping::Keep(const EditorState& state, const SegmentList& rows, Toolkit& log) {
  ReportFailures(log);
  // A window that joins opens no source: the crashed window's table waits for the next start.
  if (offer_ == Offer::CrashedTable && state.Joins.Count > 0) {
    offer_ = Offer::None;
    crashedSource_.clear();
    crashedRecord_.clear();
  }
  if (source_ && (!(rows == keptRows_) || state.MarkRow != keptMarkRow_)) HandTable(rows, state.MarkRow);
  if (!state.SourceLoaded) KeepJoinList(state, log);
}

void TableKeeping::Closed() {
  DropReplacedTables();
  // A window closed is no crash: what it worked on is not offered at the next start.
  if (source_ || joinRecorded_) writer_.Remove(SessionPath(directory_, pid_));
}

void TableKeeping::WriteSessionRecord(const std::string& sourcePath) {
  // A directory at the name would fail the write, and hold back the tables handed after it.
  const std::string record = SessionPath(directory_, pid_);
  if (!NotAFileAt(record)) writer_.Write(record, EncodeSession(pid_, sourcePath));
}

void TableKeeping::DropReplacedTables() {
  if (replacedTables_.empty()) return;
  replacedTables_.clear();
  SetTablesApart();
}

bool TableKeeping::Restore(EditorState& state, Toolkit& window, WindowTable& table) {
  if (offer_ == Offer::Table && !offeredTables_.empty()) {
    const TableJournal journal = offeredTables_.front();
    // Rows the restore replaces are set apart too, beside the one taken until that is kept: the
    // undo that would bring them back does not outlive a crash. They are offered from the next
    // open, so that two restores do not offer each other's rows in turn, and let go where the
    // undo history ends (the window closed, another source opened).
    if (table.rows().HoldsRows() && !(table.rows() == journal.Rows)) {
      replacedTables_.insert(replacedTables_.begin(), TableJournal{*source_, table.rows(), state.MarkRow});
      SetTablesApart();
    }
    offeredTables_.erase(offeredTables_.begin());
    offer_ = offeredTables_.empty() ? Offer::None : Offer::Table;
    AsTableStep(state, table.history(), "restore", [&] {
      for (int row = 0; row < table.RowCount(); ++row) {
        for (int col = 0; col < table.ColCount(); ++col) table.SetCell(col, row, journal.Rows.Cell(col, row));
        table.SetTags(row, journal.Rows.Tags(row));
      }
      state.MarkRow = std::min(journal.MarkRow, table.RowCount() - 1);
    });
    // The rows taken back are on their way to disk before the copy set apart goes.
    HandTable(table.rows(), state.MarkRow);
    SetTablesApart();
    return true;
  }
  if (offer_ == Offer::JoinList && !offeredJoins_.empty()) {
    const KeptJoinList entries = std::move(offeredJoins_.front());
    offeredJoins_.erase(offeredJoins_.begin());
    offer_ = offeredJoins_.empty() ? Offer::None : Offer::JoinList;
    AsTableStep(state, table.history(), "restore", [&] {
      // What does not fit is refused as an add to a full list is, once.
      if (state.Joins.Count + static_cast<std::int64_t>(entries.size()) > kJoinListCapacity) {
        ShowError(window, msg::kJoinListFull, msg::kErrorTitle);
      }
      TableToolkit joinCells{window, table};
      for (const KeptJoinEntry& entry : entries) {
        AppendJoinEntry(state.Joins, state.GridWidth, joinCells,
                        {entry.File.Path, entry.SampleRate, entry.Channels, entry.DataSize});
      }
    });
    HandJoinList(JoinListOf(state));
    SetJoinListsApart();
    if (offer_ == Offer::None) ForgetCrashedRecord();
    return true;
  }
  return false;
}

void TableKeeping::Dismiss(const EditorState& state, const SegmentList& rows, Toolkit& log) {
  switch (offer_) {
    case Offer::None: return;
    case Offer::CrashedTable:
      Log(log, "restore dismissed: the table kept for " + crashedSource_ + " is offered when it opens again");
      ForgetCrashedRecord();
      offer_ = Offer::None;
      break;
    case Offer::Table:
      // The kept name takes the table as it is now, so the dismissed one is not offered again.
      HandTable(rows, state.MarkRow);
      offeredTables_.erase(offeredTables_.begin());
      SetTablesApart();
      Log(log, "restore dismissed: the table kept for " + source_->Path + " is removed");
      if (offeredTables_.empty()) offer_ = Offer::None;
      break;
    case Offer::JoinList:
      HandJoinList(JoinListOf(state));
      offeredJoins_.erase(offeredJoins_.begin());
      SetJoinListsApart();
      Log(log, "restore dismissed: the join list kept before is removed");
      if (offeredJoins_.empty()) {
        offer_ = Offer::None;
        ForgetCrashedRecord();
      }
      break;
  }
}

namespace {

// As many unanswered offers as a user could want back; older ones are let go.
constexpr std::size_t kMostSetApart = 8;

template <typename Kept, typename Encode>
void WriteSetApart(LatestFileWriter& writer, const std::string& path, std::vector<Kept>& kept, Encode encode) {
  if (kept.size() > kMostSetApart) kept.resize(kMostSetApart);
  if (kept.empty()) {
    writer.Remove(path);
    return;
  }
  std::vector<std::string> encodings;
  for (const Kept& one : kept) encodings.push_back(encode(one));
  writer.Write(path, EncodeSetApart(encodings));
}

}  // namespace

void TableKeeping::SetTablesApart() {
  if (!source_) return;
  if (offeredTables_.size() > kMostSetApart) offeredTables_.resize(kMostSetApart);
  std::vector<TableJournal> tables = offeredTables_;
  tables.insert(tables.end(), replacedTables_.begin(), replacedTables_.end());
  WriteSetApart(writer_, OfferedJournalPath(directory_, *source_), tables,
                [](const TableJournal& table) { return EncodeJournal(table); });
}

void TableKeeping::SetJoinListsApart() {
  WriteSetApart(writer_, OfferedJoinJournalPath(directory_), offeredJoins_,
                [](const KeptJoinList& list) { return EncodeJoinJournal(list); });
}

std::optional<KeepingLock> TableKeeping::TakeLock(const std::string& lockPath, const std::string& keptPath,
                                                  const std::string& offeredPath, const std::string& what,
                                                  Toolkit* log) {
  for (const std::string& path : {keptPath, offeredPath, lockPath}) {
    // Nothing is written through, or in place of, a directory or a FIFO at the name.
    if (NotAFileAt(path)) {
      if (log != nullptr) Log(*log, what + " not kept: " + path + " is not a regular file");
      return std::nullopt;
    }
  }
  std::error_code ignored;
  if (std::filesystem::create_directories(directory_, ignored)) {
    std::filesystem::permissions(directory_, std::filesystem::perms::owner_all, ignored);
  }
  int error = 0;
  std::optional<KeepingLock> lock = KeepingLock::Take(lockPath, error);
  if (!lock && log != nullptr) {
    Log(*log, error == EWOULDBLOCK ? what + " not kept: another window keeps it"
                                   : what + " not kept: " + SystemReasonLine(lockPath, error));
  }
  return lock;
}

void TableKeeping::ForgetCrashedRecord() {
  if (!crashedRecord_.empty()) writer_.Remove(crashedRecord_);
  crashedRecord_.clear();
  crashedSource_.clear();
}

void TableKeeping::HandTable(const SegmentList& rows, std::int32_t markRow) {
  if (!source_) return;
  keptRows_ = rows;
  keptMarkRow_ = markRow;
  writer_.Write(JournalPath(directory_, *source_), EncodeJournal({*source_, rows, markRow}));
}

KeptJoinList TableKeeping::JoinListOf(const EditorState& state) const {
  KeptJoinList entries;
  for (int i = 0; i < state.Joins.Count; ++i) {
    const JoinEntry& entry = state.Joins.Entries[static_cast<std::size_t>(i)];
    KeptJoinEntry kept{{entry.FileName, 0, 0}, entry.SampleRate, entry.Channels, entry.DataSize};
    const auto index = static_cast<std::size_t>(i);
    if (index < keptJoins_.size() && keptJoins_[index].File.Path == entry.FileName &&
        keptJoins_[index].SampleRate == kept.SampleRate && keptJoins_[index].Channels == kept.Channels &&
        keptJoins_[index].DataSize == kept.DataSize) {
      kept.File = keptJoins_[index].File;
    } else if (const std::optional<SourceIdentity> identity = IdentityOf(entry.FileName)) {
      kept.File = *identity;
    }
    entries.push_back(std::move(kept));
  }
  return entries;
}

void TableKeeping::KeepJoinList(const EditorState& state, Toolkit& log) {
  if (directory_.empty() || joinNotKept_ || (state.Joins.Count == 0 && keptJoins_.empty())) return;
  KeptJoinList entries = JoinListOf(state);
  if (entries == keptJoins_) return;
  if (!joinLock_) {
    joinLock_ = TakeLock(JoinJournalLockPath(directory_), JoinJournalPath(directory_),
                         OfferedJoinJournalPath(directory_), "join list", &log);
    if (!joinLock_) {
      joinNotKept_ = true;  // said once
      return;
    }
  }
  HandJoinList(std::move(entries));
}

void TableKeeping::HandJoinList(KeptJoinList entries) {
  if (!joinLock_) return;
  // The record that a crash of this window leaves names its join list.
  if (!joinRecorded_) WriteSessionRecord({});
  joinRecorded_ = true;
  keptJoins_ = std::move(entries);
  writer_.Write(JoinJournalPath(directory_), EncodeJoinJournal(keptJoins_));
}

void TableKeeping::ReportFailures(Toolkit& log) {
  for (const WriteFailure& failure : writer_.TakeFailures()) {
    if (reported_.insert(failure.Path).second) Log(log, "not kept: " + SystemReasonLine(failure.Path, failure.Error));
  }
  // A write that failed holds back those after it (a table over its offered copy): once a beat
  // it is tried again.
  writer_.Retry();
}

}  // namespace k7
