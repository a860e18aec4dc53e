#pragma once
// What both programs do first, before any file is opened: output files must never take the
// place of a standard stream, and a fatal signal must not leave a temporary output behind.

namespace k7 {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (a run with ">&-"), so that
// no file opened later becomes standard output and receives log text; then lists temporary
// outputs for removal on fatal signals (RemoveListedFilesOnFatalSignals).
void PrepareProcess();

// True when `fd` (0, 1 or 2) was closed when PrepareProcess ran: what went to it reached no one.
bool StandardDescriptorWasClosed(int fd);

}  // namespace k7
