// The one line that tells an operator why a framework process could not
// start: the file, the element or line, the bad value and the system's error
// text. Every line goes to the run log (error line "Start-up failed"); while
// the console is on (FrameworkProcessMain turns it on for the start-up) the
// same text also goes to standard error, prefixed with the program's name.
//
//   CStartupReport::Fail("%s: %s", file.c_str(), CStartupReport::DescribeXmlFailure(file).c_str());
//
// Thread: the main control's thread during start-up; Fail may be called from
// any thread (one write per line).
#pragma once

#include "OMAdapter.h"

#include <string>

namespace BP {

class CStartupReport {
public:
    // Writes one start-up failure line (log and, with the console on, stderr).
    static void Fail(const char* format, ...) KEP_LOG_PRINTF(1, 2);

    // The same before logging has started (whose lines would reach stderr
    // in another form): standard error only, whatever the console setting.
    static void FailBeforeLog(const char* format, ...) KEP_LOG_PRINTF(1, 2);

    // How many lines Fail and FailBeforeLog have written in this process.
    static unsigned FailCount();

    // Whether Fail also writes to standard error.
    static void SetConsole(bool on);
    static bool IsConsoleOn();

    // Why an XML file cannot be loaded: "cannot read it: <strerror>", "it is
    // empty", "not well-formed XML at line N: <TinyXML-2 error>", or that it
    // is well-formed but not usable.
    static std::string DescribeXmlFailure(const std::string& path);

    // Why a file cannot be used: empty when it opens for reading, else
    // "<path>: <strerror>".
    static std::string DescribeUnreadable(const std::string& path);

    // Whether the first PEM block of a readable file is of the kind named
    // (its type holds `kind`, e.g. "CERTIFICATE" or "PRIVATE KEY"): empty
    // when it is, else "<path>: <what was found>".
    static std::string DescribePemProblem(const std::string& path, const char* kind);

    // The folders that the system's library search goes through for the
    // program (its run path, LD_LIBRARY_PATH, the system folders), ':'-separated.
    static std::string LibrarySearchFolders();
};

}  // namespace BP
