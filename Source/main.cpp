// Program entry: runs "quavermill convert" without a window, or answers
// --help and --version on the terminal, sets up the heap, names the settings
// store and the application-data folder, sets up the log, then runs the
// application object's start-up and event loop.
#include "Mac/MacMFC/IO/Paths.h"
#include "Mac/MacMFC/Threads/GuiThread.h"
#include "Shell/ConvertRunner.h"
#include "Shell/LogSetup.h"
#include "Shell/Quavermill4.h"
#include "UI/AboutDlg.h"
#include "UI/ProgressDlg.h"

#include "Base/CommandLine.h"
#include "Base/HeapSetup.h"

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

// What the program accepts on its command line, for --help.
constexpr char kUsage[] =
    "Usage: quavermill [FILE] [OPTION]...\n"
    "       quavermill convert IN... -o OUT [OPTION]... (see quavermill convert --help)\n"
    "Opens FILE, a score file (.roz) or a MusicXML file (.xml), once the main\n"
    "window is shown. FILE must come first: an option before it keeps it from\n"
    "being opened.\n"
    "\n"
    "Options:\n"
    "  --log-file[=PATH]    also write the log to PATH (without a value:\n"
    "                       Quavermill.log in the application-data folder);\n"
    "                       every start begins a fresh log\n"
    "  --v=LEVEL            write verbose log lines up to LEVEL\n"
    "  --vmodule=PATTERN=LEVEL[,...]\n"
    "                       the verbose level for the source files whose names\n"
    "                       match PATTERN ('*' and '?' allowed)\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n";

// Answers the switches that only ask about the program, before anything
// else starts (no window, no settings, no log); true when one was answered.
bool AnswerInformationSwitches(int argc, char** argv)
{
    const qv::base::CommandLine commandLine(argc, argv);
    if (commandLine.HasSwitch("help") || commandLine.HasSwitch("h")) {
        std::fputs(kUsage, stdout);
        return true;
    }
    if (commandLine.HasSwitch("version")) {
        std::printf("%s %s\n", qv::kProductTitle, qv::kProgramVersion);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const bool bConvert = argc > 1 && std::strcmp(argv[1], "convert") == 0;
    if (!bConvert && AnswerInformationSwitches(argc, argv))
        return 0;
    // Before any thread starts: the allocator's settings hold for all of them.
    qv::base::SetUpHeap();
    // The libraries' long jobs run behind the progress window.
    qv::CProgressDlg::InstallProgressRunner();
    if (bConvert)
        return qv::CConvertRunner::Main(argc, argv);
    // The mapping variant the character-set conversion reads for Japanese code pages.
    qputenv("UNICODEMAP_JP", "open-19970715-ms");
    // High-DPI scaling is always on in Qt 6.
    QCoreApplication::setOrganizationName(QString::fromLatin1(qv::kOrganisationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(qv::kProductTitle));
    // Every level: on a fresh profile the organisation's folder is missing too,
    // and the default log file lives here.
    qv::CreateDirectoryPath(qv::GetAppDataPath());
    qv::SetUpLogging(argc, argv);
    qv::RecordMainThreadId();

    {
        qv::CQuavermill4App app(argc, argv);
        if (app.InitApplication()) {
            app.InitInstance(); // without a main window Run returns at once
            app.Run();
        }
    }
    return 0;
}
