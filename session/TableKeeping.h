#pragma once
// The window's table, or its join list, kept on disk as it changes (TableJournal), and the one
// kept before offered back: a source's table when the source opens again, and at start what a
// window that ended without closing worked on (its source's table, or its join list). Nothing
// is restored without the user's restore, which is one undo step.
//
// An offered table or list is set apart on disk (OfferedJournalPath) until the user takes or
// dismisses it: the new work, kept as usual, never replaces it before the user chose. An offer
// left unanswered when the window ends, or its source opens again, stays set apart beneath the
// later work, which is offered first; once that is taken or dismissed the one beneath is offered. A window
// keeps a source's table, and the join list, only while it holds its lock: a second window on the
// same source keeps nothing and says so once in the log, as the window does when something that
// is not a regular file stands at a kept file's name or a write fails.
//
// Threads: the user-interface thread only; the files are written on the writer's thread.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/LatestFileWriter.h"
#include "segments/SegmentList.h"
#include "segments/TableJournal.h"

namespace k7 {

struct EditorState;
class Toolkit;
class WindowTable;

class TableKeeping {
 public:
  enum class Offer {
    None,
    CrashedTable,  // a crashed window's table, whose source Restore needs open first
    Table,         // the open source's table
    JoinList,
  };

  // Keeps nothing when `directory` is empty; `pid` names this window in the crash record.
  TableKeeping(std::string directory, long pid);

  // At start: what the newest crashed window worked on, to offer.
  void Start();
  // A source has been opened and its table emptied (`rows`): its kept table is offered, and the
  // table is kept from now on. An offer standing before goes unanswered and stays on disk (a
  // crashed window's, of another source, is offered at the next start).
  void SourceOpened(const std::string& path, const SegmentList& rows, Toolkit& log);
  // Hands the table, or the join list, to the writer when it has changed since it was last
  // handed, and logs a write that failed (once a file). Called on a beat, before an open and
  // when the window closes. A crashed window's table is no longer offered once this window
  // joins (it can open no source), and is offered at the next start instead.
  void Keep(const EditorState& state, const SegmentList& rows, Toolkit& log);
  // The window has closed, which is no crash: its record is emptied.
  void Closed();

  Offer offer() const { return offer_; }
  // The source of a CrashedTable offer: the window opens it, which makes the offer a Table one.
  std::string crashedSource() const { return crashedSource_; }
  // Takes a Table or JoinList offer as one undo step ("restore"): the kept rows replace the
  // table's, its mark row with them, or the kept entries are appended to the join list. False,
  // changing nothing, when there is no such offer. One set apart beneath it is offered next.
  // Rows the restore replaces are set apart beneath them all until the undo history ends (the
  // window closed, another source opened): a crash before leaves them offered at the next open.
  bool Restore(EditorState& state, Toolkit& window, WindowTable& table);
  // Dismisses the offer, with a log line: the table or list set apart is removed (one beneath it
  // is offered next). A crashed
  // window's table stays kept for its source, offered when that opens again.
  void Dismiss(const EditorState& state, const SegmentList& rows, Toolkit& log);
  // Waits until everything handed has been written.
  void Flush() { writer_.Flush(); }

 private:
  // A lock on `lockPath` and the kept files beside it being regular, or a log line saying why
  // nothing is kept (`what` names it: "table", "join list").
  std::optional<KeepingLock> TakeLock(const std::string& lockPath, const std::string& keptPath,
                                      const std::string& offeredPath, const std::string& what, Toolkit* log);
  // Offers the join list a crashed window left, when there is one and no other window keeps it.
  bool OfferCrashedJoinList(const CrashedSession& crashed);
  void ForgetCrashedRecord();
  void DropReplacedTables();
  // This window's crash record, naming `sourcePath` ("" for the join list), unless something
  // that is not a regular file stands at its name.
  void WriteSessionRecord(const std::string& sourcePath);
  void SetTablesApart();
  void SetJoinListsApart();
  void HandTable(const SegmentList& rows, std::int32_t markRow);
  // The join list as kept: each entry with its file's identity, taken when it was first kept.
  KeptJoinList JoinListOf(const EditorState& state) const;
  void KeepJoinList(const EditorState& state, Toolkit& log);
  void HandJoinList(KeptJoinList entries);
  void ReportFailures(Toolkit& log);

  std::string directory_;
  long pid_;
  Offer offer_ = Offer::None;
  std::string crashedSource_;
  std::string crashedRecord_;  // the crash record that names it

  std::optional<SourceIdentity> source_;  // whose table is kept, while its lock is held
  std::optional<KeepingLock> tableLock_;
  SegmentList keptRows_;  // as last handed to the writer
  std::int32_t keptMarkRow_ = 0;
  std::vector<TableJournal> offeredTables_;  // set apart, newest first: the first is offered
  std::vector<TableJournal> replacedTables_;  // set apart beneath them, offered from the next open

  std::optional<KeepingLock> joinLock_;
  bool joinNotKept_ = false;  // said so once
  bool joinRecorded_ = false;  // the crash record names the join list
  KeptJoinList keptJoins_;    // as last handed to the writer
  std::vector<KeptJoinList> offeredJoins_;  // the same for join lists

  std::set<std::string> reported_;  // the files whose failure has been logged
  LatestFileWriter writer_;  // last: it writes what is pending before the rest goes
};

}  // namespace k7
