#pragma once

// Some tests read their results back with Linux programs: poppler's pdfinfo and pdftotext, the sqlite3
// shell. Under Wine a Windows program can start a Linux one, but gets neither its output nor its exit
// status, so the Windows build of such a test skips what needs them (scripts/windows-build.sh test lists
// them) and the Linux build runs them.

#include <QTest>

#ifdef _WIN32
#define SELVANE_NEEDS_LINUX_TOOLS()                                                                          \
    QSKIP("reads its result back with a Linux program, whose output a Windows program under Wine cannot "    \
          "read")
#else
#define SELVANE_NEEDS_LINUX_TOOLS()                                                                          \
    do {                                                                                                     \
    } while (false)
#endif
