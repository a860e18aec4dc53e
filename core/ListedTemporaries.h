#pragma once
// The temporary output files that exist right now, listed so that a fatal signal removes them
// before the process dies. The list is a fixed table that the signal handler walks without
// locks or allocation; any thread may create and unlist files.

#include <sys/types.h>

#include <string>

#include "core/FileHandle.h"

namespace k7 {

// Creates the file `path`, which must not exist yet, for reading and writing with `mode` (less
// the umask), and lists it. The handle is not valid() when that fails (errno tells why); `slot`
// is what Unlist takes (-1 when the table is full: the file is then made but not listed).
FileHandle CreateListedFile(const std::string& path, mode_t mode, int& slot);

// CreateListedFile under a fresh temporary name for `targetName` (TemporaryNameFor) in
// `directory`, named again while a name is taken; `path` gets the name tried last.
FileHandle CreateListedTemporary(const std::string& directory, const std::string& targetName, mode_t mode, int& slot,
                                 std::string& path);

// Takes a file off the list once it has been renamed into place or removed. -1 does nothing.
void Unlist(int slot);

// SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2 and SIGXCPU (each unless
// it was ignored when the program started, as under nohup): remove every listed file, then die
// by the same signal. SIGXFSZ is ignored, so that a limit on file size is an ordinary write
// failure, whose temporary file goes as any failed output's does.
void RemoveListedFilesOnFatalSignals();

// While `drawn`, such a signal also erases the line the cursor is on ("\r", erase to its end) on
// standard error first, so that a progress line drawn there is not left for the shell to write
// after. Any thread may call it.
void EraseLineOnFatalSignals(bool drawn);

}  // namespace k7
