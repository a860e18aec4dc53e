#pragma once
// What a row of the segment table carries for its output's tags besides its title: the fields a
// CUE sheet gives its track and the sheet's own that every track inherits. An empty field
// carries nothing.

#include <map>
#include <string>

namespace k7 {

struct RowTags {
  bool TitledTrack = false;  // the row's title is its track's own TITLE, carried as INAM
  std::string Performer;     // the track's PERFORMER
  std::string Date;          // the track's REM DATE
  std::string Album;         // the sheet's TITLE
  std::string Artist;        // the sheet's PERFORMER
  std::string AlbumDate;     // the sheet's REM DATE
  bool empty() const { return *this == RowTags{}; }
  bool operator==(const RowTags&) const = default;
};

// The tags of a table's rows, for the toolkits that keep the table in memory: a row without
// any holds no entry.
class RowTagsByRow {
 public:
  RowTags Of(int row) const {
    const auto found = tags_.find(row);
    return found != tags_.end() ? found->second : RowTags{};
  }
  void Set(int row, const RowTags& tags) {
    if (tags.empty()) {
      tags_.erase(row);
    } else {
      tags_[row] = tags;
    }
  }

 private:
  std::map<int, RowTags> tags_;
};

}  // namespace k7
