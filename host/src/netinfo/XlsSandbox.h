// The confinement of the .xls reader's child: whatever a crafted workbook
// makes the code in there do, it can read that workbook and write to its pipe
// to the parent, nothing else.
#pragma once

namespace netinfo {

// Closes every descriptor but workbook and out, takes no new privileges and
// installs a seccomp filter that allows only: reading, seeking, fstat and close
// of workbook; writing to out; memory that is never executable; sleeping;
// ending. An open of path (how a library that takes a path opens the
// workbook) is answered with workbook, once; any other call ends the
// process. False, with nothing confined, when the filter could not be put in
// place: the caller must not go on.
bool EnterXlsSandbox(int workbook, int out, const char* path);

// The status the process ends with when it makes a call the filter answers
// itself (an open or a stat) but with something other than the workbook.
constexpr int kXlsSandboxRefused = 6;

}  // namespace netinfo
