/*
 * Turns a parsed command line into conversions and their outcomes into one exit status. Main reads
 * the arguments, sets up the application and hands over to Run, which either loops over the
 * entries in this process or keeps several child processes going from an event loop. A child gets
 * one entry and --jobs=1, so it takes the plain loop itself and starts no children. In the loop
 * results come out in entry order, with children in the order they finish.
 */
#include "Shell/ConvertRunner.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/Threads/GuiThread.h"
#include "Shell/LogSetup.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Shell/Quavermill4.h"
#include "Score/Pagging/MusicFont.h"
#include "Shell/ScoreConverter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtWidgets/QApplication>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <thread>

namespace qv {

namespace {

void PrintError(const QString& strMessage)
{
    // The message goes in as an argument, not as the format, so a percent sign in a file name is
    // printed as it stands.
    std::fprintf(stderr, "quavermill: %s\n", strMessage.toLocal8Bit().constData());
    std::fflush(stderr);
}

void PrintJson(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // Flushed per line, so that a program reading through a pipe gets each result when it is
    // ready.
    std::fflush(stdout);
}

// The cores this process may run on (a taskset narrows them).
int UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    // The mask call fails when the system has more CPUs than cpu_set_t can hold;
    // hardware_concurrency may answer 0 for unknown, hence the floor of 1.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// One entry's process.
struct Worker {
    std::size_t nEntry = 0;
    std::unique_ptr<QProcess> pProcess;
};

} // namespace

// The options are kept by reference and must outlive the runner.
CConvertRunner::CConvertRunner(const ConvertOptions& options)
    : m_options(options)
    , m_bTerminal(!options.bQuiet && isatty(STDERR_FILENO) != 0)
{
}

int CConvertRunner::GetWorkerCount() const
{
    const int nJobs = m_options.nJobs > 0 ? m_options.nJobs : UsableCores();
    // With 8 cores and 3 entries this gives 3. The inner max keeps the upper bound at 1 for an
    // empty list, since clamp needs bounds in order.
    return std::clamp(nJobs, 1, std::max(1, int(m_options.entries.size())));
}

int CConvertRunner::Run()
{
    const int nWorkers = GetWorkerCount();
    return nWorkers > 1 ? RunInProcesses(nWorkers) : RunHere();
}

void CConvertRunner::Progress(int nIndex, const ConvertEntry& entry) const
{
    if (!m_bTerminal)
        return;
    std::fprintf(stderr, "quavermill: [%d/%d] %s -> %s\n", nIndex + 1, int(m_options.entries.size()),
                 entry.strInput.toLocal8Bit().constData(), entry.outputs.join(QStringLiteral(", ")).toLocal8Bit().constData());
    std::fflush(stderr);
}

int CConvertRunner::RunHere()
{
    const CScoreConverter converter(m_options);
    int nStatus = kConvertExitOk;
    // A failed entry only changes the status; the loop goes on to the next one.
    for (std::size_t i = 0; i < m_options.entries.size(); ++i) {
        const ConvertEntry& entry = m_options.entries[i];
        Progress(int(i), entry);
        const CScoreConverter::Result result = converter.Convert(entry);
        // Quiet drops the warnings only; errors are printed regardless.
        if (!m_options.bQuiet)
            for (const QString& strWarning : result.warnings)
                PrintError(entry.strInput + QStringLiteral(": warning: ") + strWarning);
        for (const QString& strError : result.errors)
            PrintError(strError);
        if (!result.bOk)
            nStatus = kConvertExitFailed;
        if (m_options.bJson)
            PrintJson(CScoreConverter::ToJsonLine(entry, result));
    }
    return nStatus;
}

QStringList CConvertRunner::WorkerArguments(const ConvertEntry& entry) const
{
    // JSON is asked for even if the user did not want it: RunInProcesses takes empty output as a
    // worker that reported nothing.
    QStringList arguments{QStringLiteral("convert"), QStringLiteral("--json"), QStringLiteral("--jobs=1"),
                          QStringLiteral("--dpi=%1").arg(m_options.dDpi)};
    if (m_options.bQuiet)
        arguments.append(QStringLiteral("--quiet"));
    // First page 2 with last page 0 gives "--pages=2-", an open end; 1 and 3 give "--pages=1-3".
    // The default range is left out.
    if (m_options.nFirstPage != 1 || m_options.nLastPage != 0)
        arguments.append(QStringLiteral("--pages=%1-%2")
                             .arg(m_options.nFirstPage)
                             .arg(m_options.nLastPage > 0 ? QString::number(m_options.nLastPage) : QString()));
    for (const QString& strOutput : entry.outputs)
        arguments << QStringLiteral("-o") << strOutput;
    // The "--" keeps an input whose name starts with a dash from being read as an option.
    arguments << QStringLiteral("--") << entry.strInput << entry.morePages;
    return arguments;
}

int CConvertRunner::RunInProcesses(int nWorkers)
{
    const QString strProgram = QCoreApplication::applicationFilePath();
    QEventLoop loop;
    std::deque<Worker> running;
    std::size_t nNext = 0;
    int nStatus = kConvertExitOk;
    // Starts entries while fewer than nWorkers run; quits the loop once
    // every entry is done.
    std::function<void()> fill;
    // A std::function, because the handler below calls it again by reference. The locals captured
    // this way stay valid while the event loop runs inside this method.
    fill = [&]() {
        while (int(running.size()) < nWorkers && nNext < m_options.entries.size()) {
            const std::size_t nEntry = nNext++;
            const ConvertEntry& entry = m_options.entries[nEntry];
            Progress(int(nEntry), entry);
            auto pProcess = std::make_unique<QProcess>();
            // The worker's messages reach the terminal as they come.
            pProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QProcess* pRaw = pProcess.get();
            QObject::connect(pRaw, &QProcess::finished, &loop, [&, pRaw, nEntry](int nExit, QProcess::ExitStatus exitStatus) {
                const ConvertEntry& done = m_options.entries[nEntry];
                // Trimmed of its line end, which PrintJson adds again.
                const QByteArray output = pRaw->readAllStandardOutput().trimmed();
                const bool bCrashed = exitStatus != QProcess::NormalExit;
                if (bCrashed || nExit != kConvertExitOk)
                    nStatus = kConvertExitFailed;
                // Exit status 1 with a JSON line means the worker has already printed its errors,
                // so the line is just passed on. Exit status 2 without output is reported here.
                if (bCrashed || output.isEmpty()) {
                    // A worker that went down says nothing more: the entry
                    // is reported here.
                    CScoreConverter::Result result;
                    result.errors.append(done.strInput + QStringLiteral(": the conversion stopped before it ended (%1)")
                                                             .arg(bCrashed ? pRaw->errorString() : QStringLiteral("exit status %1").arg(nExit)));
                    PrintError(result.errors.front());
                    if (m_options.bJson)
                        PrintJson(CScoreConverter::ToJsonLine(done, result));
                } else if (m_options.bJson) {
                    PrintJson(output);
                }
                for (auto it = running.begin(); it != running.end(); ++it) {
                    if (it->pProcess.get() == pRaw) {
                        // This runs inside a signal of that very process object, so deleting it at
                        // once would destroy the sender under its own call; deleteLater waits for
                        // the event loop.
                        it->pProcess.release()->deleteLater();
                        running.erase(it);
                        break;
                    }
                }
                // Comes after the erase, which frees the slot. With 2 workers and 5 entries, the
                // first to finish makes room for the third entry; the list is empty here only when
                // none is left to start.
                fill();
                if (running.empty())
                    loop.quit();
            });
            pProcess->start(strProgram, WorkerArguments(entry));
            running.push_back(Worker{nEntry, std::move(pProcess)});
        }
    };
    fill();
    // With nothing started, no handler would ever quit the loop.
    if (!running.empty())
        loop.exec();
    return nStatus;
}

int CConvertRunner::Main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 2; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    ConvertOptions options;
    QString strError;
    if (!ParseConvertCommandLine(arguments, &options, &strError)) {
        PrintError(strError);
        std::fputs("Try 'quavermill convert --help'.\n", stderr);
        return kConvertExitUsage;
    }
    if (options.bHelp) {
        std::fputs(kConvertUsageText, stdout);
        return kConvertExitOk;
    }
    // No window and no display: the offscreen platform whatever the
    // environment asks for.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganisationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(kProductTitle));
    // Standard error is the user's: the log goes there only into a file
    // asked for, and Qt's own notes (a missing runtime folder and the like)
    // into the log.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& strMessage) {
        // Installed ahead of the QApplication, so that messages from its construction are caught
        // too.
        LOG(INFO) << "Qt: " << strMessage.toStdString();
    });
    SetUpLogging(argc, argv, false);
    RecordMainThreadId();
    // The constructor picks the platform from the environment, so the variable has to be set by
    // now; worker processes inherit it.
    QApplication application(argc, argv);
    // Progress tasks end through posted tasks, which this filter runs.
    GlobalEventFilter tasks;
    // A filter on the application object sees the events of every object in the main thread,
    // whichever receives them.
    application.installEventFilter(&tasks);
    // Without the font the command ends before any entry is tried, with the status of a failed
    // conversion.
    if (RegisterMusicFont().isEmpty()) {
        PrintError(QStringLiteral("the music font %1 cannot be loaded").arg(QLatin1String(kMusicFontResource)));
        return kConvertExitFailed;
    }
    CConvertRunner runner(options);
    return runner.Run();
}

} // namespace qv
