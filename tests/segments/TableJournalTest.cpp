/*
 * Checks the texts in which a segment table, a list of joins and a bundle of set-apart texts are
 * kept, and how a table is found again for its source. Values are encoded and decoded and must
 * come back equal, while damaged texts must be refused as a whole. The file tests store a table
 * under the path JournalPath gives for a source's identity, then ask for it by that identity or by
 * a slightly changed one.
 */
#include "segments/TableJournal.h"

#include <gtest/gtest.h>

#include <string>

#include "support/WaveFixture.h"

namespace k7 {
namespace {

// Builds a table whose cells are easily spoiled by a careless encoding: "$1F" and " 9" would
// change if they were parsed as numbers, one cell is empty, and the last title holds a backslash
// followed by a t right before a real tab, then a line feed and a carriage return.
TableJournal Sample() {
  TableJournal journal;
  // The time needs more than the 53 bits a double holds exactly, so a detour through floating
  // point would alter its last digits.
  journal.Source = {"/music/a\tb\\c.wav", 123456, 1700000000123456789};
  journal.MarkRow = 2;
  const char* cells[][5] = {{"1", "WRITE", "$1F", "900", "intro"}, {"2", "ignore", " 9", "", "a\\t\tb\nc\r"}};
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 5; ++col) journal.Rows.SetCell(col, row, cells[row][col]);
  }
  // Rows 2 to 6 stay unset, so the round trip also covers a gap between filled rows.
  journal.Rows.SetCell(0, 7, "8");  // a numbered row after them
  return journal;
}

TEST(TableJournal, RoundTripsEveryCellAsEntered) {
  const TableJournal journal = Sample();
  const std::optional<TableJournal> read = DecodeJournal(EncodeJournal(journal));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->Source, journal.Source);
  EXPECT_EQ(read->MarkRow, 2);
  EXPECT_TRUE(read->Rows == journal.Rows);
}

TEST(TableJournal, WhatIsNoJournalIsRefused) {
  const std::string good = EncodeJournal(Sample());
  // The shortest form these entries vary is "kolbrane7 table 1", a path line and a line of three
  // numbers, the last being the mark row. Most break it at a single point, so that one missing
  // check in the decoder shows up as one failing entry.
  const std::string cases[] = {
      "",
      "kolbrane7 table 2\n/a\n1 2 0\n",
      good.substr(0, good.size() - 1),                      // cut inside its last line
      "kolbrane7 table 1\n/a\n1 2\n",                       // a number missing
      "kolbrane7 table 1\n/a\n1 2 -1\n",                    // a mark row before the table
      "kolbrane7 table 1\n/a\n1 2 0\n1\tWRITE\t0\t9\n",     // four cells
      "kolbrane7 table 1\n/a\\q\n1 2 0\n",                  // an escape that is none
      "kolbrane7 table 1\n/a\n1 x 0\n",
  };
  for (const std::string& bytes : cases) EXPECT_FALSE(DecodeJournal(bytes).has_value()) << bytes;
}

TEST(TableJournal, ARowsTagsAreKeptAndAPreviousVersionsTableStillReads) {
  TableJournal journal = Sample();
  journal.Rows.SetTags(0, {true, "Ann\tSolo\n", "2020", "Live", "The Trio", "2019"});
  // Only one text is set here, so the empty ones around it must keep their places for "Live" to
  // come back in the right field.
  journal.Rows.SetTags(1, {false, "", "", "Live", "", ""});
  const std::string text = EncodeJournal(journal);
  const std::optional<TableJournal> read = DecodeJournal(text);
  ASSERT_TRUE(read.has_value()) << text;
  EXPECT_TRUE(read->Rows == journal.Rows);
  EXPECT_EQ(read->Rows.Tags(0).Performer, "Ann\tSolo\n");
  // A row without tags is written as before, so a table of such rows reads the same both ways.
  EXPECT_NE(EncodeJournal(Sample()).find("\n1\tWRITE\t$1F\t900\tintro\n"), std::string::npos);
  const std::optional<TableJournal> previous = DecodeJournal("kolbrane7 table 1\n/a\n1 2 0\n1\tWRITE\t0\t9\tx\n");
  ASSERT_TRUE(previous.has_value());
  EXPECT_EQ(previous->Rows.Cell(4, 0), "x");
  EXPECT_TRUE(previous->Rows.Tags(0).empty());
  // Tags add six fields to a row's five cells: a flag and five texts. The lines fail in turn by a
  // flag of 2, by two texts where five belong, and by an unknown escape.
  for (const std::string bytes : {"kolbrane7 table 1\n/a\n1 2 0\n1\tWRITE\t0\t9\tx\t2\ta\tb\tc\td\te\n",
                                  "kolbrane7 table 1\n/a\n1 2 0\n1\tWRITE\t0\t9\tx\t1\ta\tb\n",
                                  "kolbrane7 table 1\n/a\n1 2 0\n1\tWRITE\t0\t9\tx\t1\ta\\q\tb\tc\td\te\n"}) {
    EXPECT_FALSE(DecodeJournal(bytes).has_value()) << bytes;
  }
}

TEST(TableJournal, OnlyTheSameSourceFindsItsRows) {
  test::TempDir dir;
  const std::string source = dir.File("a.wav");
  test::WriteFile(source, {1, 2, 3});
  // The identity is taken after the file is written, since it covers the file's size and
  // modification time.
  const SourceIdentity identity = *IdentityOf(source);
  TableJournal journal = Sample();
  journal.Source = identity;
  const std::string text = EncodeJournal(journal);
  test::WriteFile(JournalPath(dir.path().string(), identity), test::Bytes(text.begin(), text.end()));
  ASSERT_TRUE(ReadJournal(dir.path().string(), identity).has_value());
  SourceIdentity changed = identity;
  changed.Size += 1;
  EXPECT_FALSE(ReadJournal(dir.path().string(), changed).has_value());
  // Starting again from the true identity leaves the time as the only difference; with the size
  // still off by one, an ignored time would go unnoticed.
  changed = identity;
  changed.ModifiedNs += 1;
  EXPECT_FALSE(ReadJournal(dir.path().string(), changed).has_value());
}

TEST(TableJournal, JoinListsAndWhatIsSetApartRoundTripAndRefuseWhatIsNone) {
  const KeptJoinList list = {{{"/music/a\tb.wav", 1234, 1700000000123456789}, 44100, 2, 1000},
                             {{"/music/c.wav", 5, 6}, 8000, 1, 4294967296}};
  const std::optional<KeptJoinList> read = DecodeJoinJournal(EncodeJoinJournal(list));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, list);
  // The texts hold line ends of their own and the last is empty, so entries cannot be split at
  // lines and an empty one must still count.
  const std::vector<std::string> apart = {EncodeJoinJournal(list), EncodeJournal(Sample()), ""};
  EXPECT_EQ(DecodeSetApart(EncodeSetApart(apart)), apart);
  const std::string good = EncodeSetApart(apart);
  // Damage yields an empty list, not an error. In the fourth text, 9 announces more bytes than the
  // five of "short".
  const std::string noSetApart[] = {"", "kolbrane7 set apart 2\n", good.substr(0, good.size() - 1),
                                    "kolbrane7 set apart 1\n9\nshort", "kolbrane7 set apart 1\nx\n"};
  for (const std::string& bytes : noSetApart) EXPECT_TRUE(DecodeSetApart(bytes).empty()) << bytes;
  // These lack the line end after the heading, have four numbers where a join takes five, and hold
  // a negative number.
  const std::string noList[] = {"kolbrane7 joins 1", "kolbrane7 joins 1\n/a\t1\t2\t3\t4\n",
                                "kolbrane7 joins 1\n/a\t1\t2\t3\t4\t-5\n"};
  for (const std::string& bytes : noList) EXPECT_FALSE(DecodeJoinJournal(bytes).has_value()) << bytes;
}

// Only a file that is there and does not read is unreadable: none, and a table emptied by its
// user, are not.
TEST(TableJournal, AFileThatDoesNotReadIsUnreadable) {
  test::TempDir dir;
  const std::string source = dir.File("a.wav");
  test::WriteFile(source, {1, 2, 3});
  const SourceIdentity identity = *IdentityOf(source);
  const std::string path = JournalPath(dir.path().string(), identity);
  EXPECT_FALSE(UnreadableJournal(dir.path().string(), identity));
  TableJournal emptied;
  emptied.Source = identity;
  const std::string text = EncodeJournal(emptied);
  test::WriteFile(path, test::Bytes(text.begin(), text.end()));
  // ReadJournal returns nothing for an emptied table just as for a missing file, so its result
  // alone cannot tell damage from absence.
  EXPECT_FALSE(ReadJournal(dir.path().string(), identity));
  EXPECT_FALSE(UnreadableJournal(dir.path().string(), identity));
  // Dropping the final line end is enough to make the text count as cut short.
  test::WriteFile(path, test::Bytes(text.begin(), text.end() - 1));
  EXPECT_EQ(UnreadableJournal(dir.path().string(), identity), path);
}

}  // namespace
}  // namespace k7
