/*
 * Sets up logging from the command line. The wide-text converter is installed first, then the
 * command line is parsed, the destinations are chosen from it, and the opening line is written
 * once logging runs.
 */
#include "Shell/LogSetup.h"

#include "Mac/MacMFC/IO/Paths.h"
#include "Shell/Quavermill4.h"
#include "UI/AboutDlg.h"

#include "Base/CommandLine.h"
#include "Base/Logging.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace qv {

namespace {

constexpr char kLogFileSwitch[] = "log-file";
constexpr char kDefaultLogFileName[] = "Quavermill.log";

// Platform wide text to UTF-8 through the character-set conversion library.
bool WideToUtf8(const std::wstring& in, std::string* out)
{
    iconv_t converter = iconv_open("UTF-8", "WCHAR_T");
    if (converter == iconv_t(-1))
        return false;
    // A character takes at most 4 bytes in UTF-8, so the buffer cannot run short.
    std::string result(in.size() * 4 + 4, '\0');
    char* pIn = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
    size_t nInLeft = in.size() * sizeof(wchar_t);
    char* pOut = result.data();
    size_t nOutLeft = result.size();
    const size_t nDone = iconv(converter, &pIn, &nInLeft, &pOut, &nOutLeft);
    iconv_close(converter);
    // Text that does not convert returns false and leaves the caller's string untouched.
    if (nDone == size_t(-1))
        return false;
    // Cuts the unused tail: "ab" gets 12 bytes, leaves 10 and ends with 2.
    result.resize(result.size() - nOutLeft);
    *out = std::move(result);
    return true;
}

} // namespace

void SetUpLogging(int argc, char** argv, bool bToDebugLog)
{
    logging::SetWideToUtf8Converter(&WideToUtf8);
    base::CommandLine::Init(argc, argv);

    logging::LoggingSettings settings;
    settings.destinations = bToDebugLog ? logging::LOG_TO_SYSTEM_DEBUG_LOG : logging::LOG_NONE;
    const base::CommandLine* pCommandLine = base::CommandLine::ForCurrentProcess();
    if (pCommandLine != nullptr && pCommandLine->HasSwitch(kLogFileSwitch)) {
        std::string strPath = pCommandLine->GetSwitchValue(kLogFileSwitch);
        // The switch given without a value means the default file.
        if (strPath.empty())
            strPath = static_cast<const char*>(GetAppDataPath(kDefaultLogFileName));
        // Added to the destinations chosen above, so a file is written even when the debug log is
        // off.
        settings.destinations |= logging::LOG_TO_FILE;
        settings.logFile = strPath;
        settings.deleteOldLogFile = true;
    }
    if (!logging::InitLogging(settings))
        LOG(WARNING) << "Cannot write the log file " << settings.logFile << "; logging goes on to the debug log only";
    // The first line: a log that ends early (the program killed under its
    // first dialog) still says what ran and when.
    LOG(INFO) << kProductTitle << " " << kProgramVersion << " starts";
}

} // namespace qv
