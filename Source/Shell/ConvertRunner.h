// CConvertRunner: "quavermill convert" from the command line to the exit
// status. Every entry is converted by CScoreConverter: in this process when
// one file is converted at a time, else each entry in a process of its own
// (this program again, converting that entry alone), so that a file's
// memory goes with its process and a file that brings its process down
// fails alone. Errors and warnings go to standard error as
// "quavermill: FILE: message", a progress line per file too when standard
// error is a terminal; the JSON lines to standard output.
#pragma once

#include "Shell/ConvertCommand.h"

#include <QtCore/QByteArray>

#include <cstdio>

namespace qv {

class CConvertRunner {
public:
    explicit CConvertRunner(const ConvertOptions& options);

    // Converts every entry; the exit status (kConvertExitOk or
    // kConvertExitFailed). Needs the application object for the processes.
    int Run();

    // The whole command: argv[1] is "convert". Parses the command line
    // before anything starts (a wrong one answers kConvertExitUsage), then
    // starts the application on the offscreen platform, without a window,
    // and runs the conversions.
    static int Main(int argc, char** argv);

    // The files converted at once: --jobs, or the cores this process may
    // run on, never more than the entries.
    int GetWorkerCount() const;

private:
    int RunHere();
    int RunInProcesses(int nWorkers);
    // The arguments that convert one entry in a process of its own.
    QStringList WorkerArguments(const ConvertEntry& entry) const;
    void Progress(int nIndex, const ConvertEntry& entry) const;

    const ConvertOptions& m_options;
    bool m_bTerminal = false;
};

} // namespace qv
