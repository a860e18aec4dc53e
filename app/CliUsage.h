/*
 * Joins the usage and help texts to the parser and gives usage errors one form and one exit
 * status. A command parses first, directly or through ParseProgramOptions, then passes a non-empty
 * problem to ReportUsageError or ReportProgramUsageError and returns the status it gets back. Help
 * takes another path: it is handed to the parser, which prints it and ends the program inside the
 * parse. The functions are inline so that several source files can include them.
 */
#pragma once
// The command-line program's answer to words it cannot take: the problem and the usage text on
// standard error, and the exit status for a usage error; the program's own usage and help, which
// info, split and join answer with.

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/CliOptions.h"
#include "core/ControlCharacters.h"

namespace k7 {

// Differs from the 1 that CliToolkit::ExitStatus gives after a box, so a script can tell a
// mistyped command from a failed run. The closing lines of kProgramHelp state both numbers and
// must change with them.
inline constexpr int kExitUsage = 2;

// Only the problem is escaped: it can carry control characters from the command line, while the
// usage is the program's own text and needs its line breaks. The usage must end in a line break
// itself, as none is added after it. The status is returned, not exited with, so the caller's
// objects are still destroyed in the normal way.
inline int ReportUsageError(std::string_view problem, std::string_view usage) {
  // The problem may quote a word of the command line.
  std::cerr << "kolbrane7-cli: " << EscapeForTerminal(problem) << "\n" << usage;
  return kExitUsage;
}

// What every command takes, at the end of the program's help and of each command's own.
inline constexpr const char* kEveryCommandHelp =
    "Every command also takes:\n"
    "  -q, --quiet        leaves out the log lines and the progress line (boxes, and the reason\n"
    "                     for a failing exit, still show)\n"
    "  -h, --help         prints the command's help\n"
    "  -V, -v, --version  prints the program's version\n"
    "Files are named; \"-\" is refused: standard input and output are not read or written as files.\n"
    "While standard error is a terminal, split, join and detect show their progress there.\n";

// Serves both as the text after a usage error and as the head of the full help. Nothing ties it to
// the option tables the commands pass to the parser, so an option that is added, renamed or
// removed there has to be edited here by hand. The demo line also has a counterpart in
// DemoCommand.cpp.
inline constexpr const char* kProgramUsage =
    "Usage: kolbrane7-cli info [--json] FILE...\n"
    "       kolbrane7-cli split [--list LISTFILE] [--out DIR] [--raw] [--swap] [--share] [--overwrite] SOURCE...\n"
    "       kolbrane7-cli split [--labels FILE | --cue FILE] [--out DIR] [--raw] [--swap] [--share] [--overwrite]\n"
    "                         SOURCE...\n"
    "       kolbrane7-cli split --markers [--out DIR] [--raw] [--swap] [--share] [--overwrite] SOURCE...\n"
    "           split's outputs: [--name TEMPLATE] [--tag KEY=VALUE]... [--tags] [--id3]\n"
    "       kolbrane7-cli marks --to labels|cue|list [--list FILE | --labels FILE | --cue FILE | --from markers] SOURCE\n"
    "       kolbrane7-cli join [--sine] [--zero] [--ch1-zero] [--ch2-zero] [--abs] [--square]\n"
    "                          [--freq HZ] [--level DB] [--phase DEG] [--lr-phase DEG] [--markers] [--overwrite]\n"
    "                          OUTPUT INPUT...\n"
    "       kolbrane7-cli detect [--threshold auto|DB] [--min-silence MS] [--min-length MS] [--pad MS]\n"
    "                            [--tracks N] [--to list|labels|cue] [--write-list] [--overwrite] [--gaps] SOURCE\n"
    "       kolbrane7-cli demo [--overwrite] FILE\n"
    "       kolbrane7-cli --help | --version\n";

// This is streamed as plain text, not used as a printf format, so "%%" appears as two per cent
// signs, which is how a template spells one. The descriptions are indented to column 11 by spaces
// in the literals, and each line needs its own "\n", since adjacent literals are joined without a
// break.
inline constexpr const char* kProgramHelp =
    "Splits and joins PCM wave files as the Kolbrane7 window does.\n"
    "\n"
    "  info     logs each file's header as the window does when it opens it, then a\n"
    "           summary line (format, rate, channels, bits, duration, sizes);\n"
    "           --json prints the summaries alone, as JSON\n"
    "  split    writes every WRITE row of the list file (SOURCE.txt unless --list)\n"
    "           as <title>.wav in DIR (the working directory unless --out);\n"
    "           --raw writes sample data only, --swap exchanges the bytes of 16-bit samples;\n"
    "           --share shares the source's blocks where the file system can (a JUNK\n"
    "           chunk before the data lines them up);\n"
    "           --labels and --cue take the rows from a label file or a CUE sheet instead,\n"
    "           --markers from SOURCE's own cue points and regions; every segment keeps the\n"
    "           source's markers inside it, its timecode (bext, advanced), iXML and tags;\n"
    "           --tag KEY=VALUE (artist, album, date, comment, genre) tags every output,\n"
    "           --tags adds each row's title, number and CUE tags, --id3 an id3 chunk too;\n"
    "           --name TEMPLATE names the outputs (%n number, %t title, %a performer,\n"
    "           %s the source's name, %% a per cent sign); several SOURCEs are each split\n"
    "           by the same rows into a folder of their own in DIR; label files, CUE sheets\n"
    "           and markers give any number of rows, a list file at most 100\n"
    "  marks    prints the table split would use as a label file, a CUE sheet or a list file\n"
    "  join     writes the INPUTs, in order, as one file OUTPUT; --sine and --zero replace\n"
    "           the samples by a sine wave (--freq, default 1000 Hz; --level, 0.0 dB;\n"
    "           --phase, 0 degrees; --lr-phase, 0 degrees) or by silence, --ch1-zero and\n"
    "           --ch2-zero silence one channel of it, --abs and --square transform the samples;\n"
    "           --markers writes a cue point named after each INPUT at its start\n"
    "  detect   proposes segments from the silences of SOURCE (kolbrane7-cli detect --help)\n"
    "  demo     writes a short source to try, FILE, with its list file FILE.txt\n"
    "  --overwrite  writes over existing output files instead of refusing them\n"
    "\n"
    "Log lines go to standard output, message boxes to standard error as \"TITLE: TEXT\",\n"
    "a Japanese box followed by its English.\n"
    "Exit status: 0 when no box was shown, 1 when one was or a WRITE row was not written,\n"
    "2 for a usage error (an unknown option, a missing value, a number that is none).\n";

// The help of the program, and of info, split and join.
inline std::string ProgramHelp() {
  // The first part is made a std::string because two const char pointers cannot be added. Each
  // part ends in a line break, so the "\n" between them gives one blank line.
  return std::string(kProgramUsage) + "\n" + kProgramHelp + "\n" + kEveryCommandHelp;
}

// A usage error of info, split or join: the problem and the program's usage.
inline int ReportProgramUsageError(std::string_view problem) { return ReportUsageError(problem, kProgramUsage); }

// ParseCommandOptions for info, split and join, whose help is the program's.
inline CommandLine ParseProgramOptions(
    int argc, char** argv, std::vector<option> options, const std::function<void(int, const char*)>& handle) {
  // The parser takes the help as a string_view. The temporary string from ProgramHelp lives until
  // the end of this full expression, so the view stays valid throughout the call, but it must not
  // be kept beyond it.
  return ParseCommandOptions(argc, argv, std::move(options), ProgramHelp(), handle);
}

}  // namespace k7
