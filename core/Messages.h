#pragma once
// Every text the system shows in a message box, in one place. The texts are the user's
// interface and are kept exactly as they stand, English and Japanese alike; the window shows
// the Japanese ones in English where Japanese is not read (core/Translatable.h).

#include <string_view>

#include "core/Translatable.h"

namespace k7::msg {

// Box titles: English messages carry the first, Japanese ones the second.
inline constexpr std::string_view kErrorTitle = "ErrorMessage";
inline constexpr std::string_view kJapaneseErrorTitle = Translatable("Messages", "エラー");

inline constexpr std::string_view kWaveFormatBad = "WaveFormAtex is bad";
inline constexpr std::string_view kCannotOpenWave = "Cannot Open wave file";
inline constexpr std::string_view kNotAWaveFile = "not a wave file";  // ": " and the file's name follow
// A wave of samples other than PCM, float, µ-law or A-law: "format 0x2000 (AC-3)", ": " and the
// file's name follow.
inline constexpr std::string_view kNotPcm = "not PCM";
// A header that describes no sound: what it lacks, ": " and the file's name follow.
inline constexpr std::string_view kNoSound = "no sound";
inline constexpr std::string_view kCannotOpenList = "Cannot Open list file";
inline constexpr std::string_view kListCellNotShiftJis =
    "Cannot Save list file: row %s holds a character that Shift-JIS cannot store";
inline constexpr std::string_view kListCellHoldsBlank =
    "Cannot Save list file: row %s holds a blank, which a list file cannot store";
// A list file named on the command line that holds no row; its name fills the pattern.
inline constexpr std::string_view kListFileEmpty = "Cannot Read list file: %s holds no row";
inline constexpr std::string_view kListLineUnreadable = "Cannot Read list file: line %s";
// A read of the list file that failed; the file and the system's reason follow on a second line.
inline constexpr std::string_view kListFileUnreadable = "Cannot Read list file";
// The number of lines holding text after the 100th row fills the pattern.
inline constexpr std::string_view kListLinesPastTable =
    "Cannot Read list file: only its first 100 rows were loaded; lines not loaded: %s";
// A table of more rows than a list file holds; the count fills both lines.
inline constexpr std::string_view kListRowsPastFile = "Cannot Save list file: %s rows, more than its 100";
inline constexpr std::string_view kListRowsPointer =
    "%s rows: the list file holds 100; --to labels or --to cue prints them all";
inline constexpr std::string_view kCannotChmod = "Cannot change chmod";
inline constexpr std::string_view kCannotWriteOutput = "Cannot write output file";
// A source whose samples could not be read while being written out (an I/O error); the file
// and the system's reason follow on a second line.
inline constexpr std::string_view kCannotReadWave = "Cannot read wave file";
inline constexpr std::string_view kOutputExists =
    Translatable("Messages", "既にファイルが存在します。削除するか、ファイル名を変更してください。");
inline constexpr std::string_view kCannotOpenOutput = Translatable("Messages", "出力ファイルをオープンできません。");
inline constexpr std::string_view kSegmentCannotOpen = Translatable("Messages", "出力ファイルがオープンできません。");
inline constexpr std::string_view kSeekToDataFailed = "lseek failed0";
inline constexpr std::string_view kSeekToSegmentFailed = "lseek failed";

inline constexpr std::string_view kFormatNotSame = "Data format isn't same";
inline constexpr std::string_view kNot16Bit = "Data size isn't 16bit";
// µ-law and A-law samples are copied, never rewritten: the coding's name fills the pattern.
inline constexpr std::string_view kCannotRewriteCoding = "Cannot rewrite %s samples: only PCM and float samples can be rewritten";
inline constexpr std::string_view kJoinListFull = "Cannot add more than 1024 files to join";
inline constexpr std::string_view kSineOutOfRange =
    "Cannot make the sine wave: the frequency must not be 0 and every number must be finite";
inline constexpr std::string_view kSilenceNotPcm =
    "Cannot find silence: only integer PCM samples of 8, 16, 24 or 32 bits and float samples of 32 or 64 bits can be read";
inline constexpr std::string_view kSilenceReadFailed = "Cannot find silence: the wave file cannot be read";
inline constexpr std::string_view kSilenceTooLong =
    "Cannot find silence: the source is longer than 2147483647 ms, more than a row can hold";
// The number of proposals fills the pattern.
inline constexpr std::string_view kSilenceTooMany =
    "Cannot fill the table: %s segments found, more than its 100 rows; a longer minimum silence gives fewer";
// The line after it, which points at the command line that takes them all; the count fills it.
inline constexpr std::string_view kSilencePastTable =
    "%s segments: the table holds 100; split them with kolbrane7-cli detect --to cue SOURCE > FILE, then split --cue FILE SOURCE";
inline constexpr std::string_view kSilenceParameterBad = "Cannot find silence: %s";
inline constexpr std::string_view kSilenceTitle = Translatable("Messages", "無音で区切る");
inline constexpr std::string_view kReplaceRowsQuestion = Translatable("Messages", "表の区間を、無音で区切った区間に置き換えますか？");

// Label files and CUE sheets: the line's number and what is wrong with it fill the pattern.
inline constexpr std::string_view kMarksLineRefused = "Cannot read marks file: line %s";
// A read of the marks file that failed; the file and the system's reason follow on a second line.
inline constexpr std::string_view kMarksFileUnreadable = "Cannot read marks file";
inline constexpr std::string_view kMarksFileTooLarge = "Cannot read marks file: it is larger than 1 MiB";
// The same for the command line's table, which takes any number of rows.
inline constexpr std::string_view kMarksFileTooLargeForRows = "Cannot read marks file: it is larger than 64 MiB";
// The last line of a refusal of more rows than the table's: the count, then how the command
// line is given them ("--cue FILE"), fill the pattern.
inline constexpr std::string_view kMarksPastTable = "%s rows: the table holds 100; split them with kolbrane7-cli split %s";
// What `marks` refuses to print, since its reader would not take it back.
inline constexpr std::string_view kLabelsRowBeforeSource =
    "Cannot write labels: row %s starts or ends before the source, which a label file cannot hold";
inline constexpr std::string_view kLabelsTitleHoldsTab =
    "Cannot write labels: row %s holds a tab in its title, which a label file cannot hold";
inline constexpr std::string_view kLabelsRowLeftOut =
    "row %s has length 0 and holds no sound: left out, since a label file would read it as a cut point";
inline constexpr std::string_view kLabelsNoRows =
    "Cannot write labels: no row holds sound, and a label file needs a label";
inline constexpr std::string_view kCueNoRows = "Cannot write CUE sheet: the table has no rows, and a CUE sheet needs a TRACK";
inline constexpr std::string_view kCueNameUnfit =
    "Cannot write CUE sheet: the source's name holds a quote or a control character, which a FILE line cannot hold";
// The second line of that box for a name that is not UTF-8 (the sheet is UTF-8 text).
inline constexpr std::string_view kCueNameNotUtf8 = "the name is not UTF-8 text, which a CUE sheet of ours is written in";
// A file that is not the kind it was given as: its name and why fill the pattern.
inline constexpr std::string_view kMarksFileRefused = "Cannot read marks file: %s";
// The log's line for a kept table that is there for the source opened but does not read; the
// path fills it.
inline constexpr std::string_view kJournalUnreadable = "kept table not offered, as it does not read: %s";

// Errors the platform raises inside a handler (shown by the event-loop guard).
inline constexpr std::string_view kNotAnInteger = Translatable("Messages", "'%s' は整数ではありません");
inline constexpr std::string_view kNotAFloat = Translatable("Messages", "'%s' は浮動小数点数ではありません");
inline constexpr std::string_view kNoDevice = Translatable("Messages", "MCI デバイスがありません");

inline constexpr std::string_view kDisclaimerTitle = Translatable("Messages", "ご注意");
inline constexpr std::string_view kDisclaimer =
    Translatable("Messages", "免責内容：もし、このプログラムの使用により、使用者に損失や損害が生じたとしても、その責任を負いません。");

// After the player's mode on the status line while a play reaches no sound server.
inline constexpr std::string_view kNoSoundNotice = Translatable("Messages", " 無音再生 (no sound output)");

}  // namespace k7::msg
