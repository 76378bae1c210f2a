#pragma once

#include <string>

namespace pf {

// Writes a report with a backtrace when the process dies of a fatal signal
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), then lets the signal's default
// action end the process as before. Reports go to
// $XDG_STATE_HOME/pawnfare/crashes/ (~/.local/state/pawnfare/crashes/ when unset).
class CrashReporter {
public:
    static CrashReporter& shared();

    // Creates the report folder and installs the handlers; false (quietly) when
    // the folder cannot be made. A second call changes nothing.
    bool start();
    bool isStarted() const { return started_; }
    const std::string& reportFolder() const { return folder_; }

    // Puts the previous handlers back so a test can start again with other folders.
    void stopForTesting();

    // The folder start() would use, from the environment.
    static std::string defaultReportFolder();

private:
    CrashReporter() = default;
    bool started_ = false;
    std::string folder_;
};

} // namespace pf
