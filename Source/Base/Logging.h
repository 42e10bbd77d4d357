// Severity-based logging: LOG(INFO) << ..., LOG(WARNING), LOG(ERROR), LOG(FATAL),
// and VLOG(n) for verbose levels chosen by the "v" and "vmodule" switches.
//
// Every line reads "[pid:tid:MMDD/HHMMSS.mmm:ticks:SEVERITY:file(line)] text".
// Lines go to standard error (the system's debug log on this platform) and,
// when a log file was configured, to that file as well.
#pragma once

#include <sstream>
#include <string>

namespace qv::logging {

enum LogSeverity : int {
    LOG_VERBOSE = -1,
    LOG_INFO = 0,
    LOG_WARNING = 1,
    LOG_ERROR = 2,
    LOG_FATAL = 3,
};

enum LoggingDestination : unsigned {
    LOG_NONE = 0,
    LOG_TO_SYSTEM_DEBUG_LOG = 1u << 0,
    LOG_TO_FILE = 1u << 1,
};

struct LoggingSettings {
    unsigned destinations = LOG_TO_SYSTEM_DEBUG_LOG;
    std::string logFile;          // used with LOG_TO_FILE
    bool deleteOldLogFile = true; // every run starts a fresh log
};

// Applies the settings and reads the verbose switches "v" and "vmodule" from
// the process command line when it exists. Returns false when a requested log
// file cannot be opened (logging then goes on to the other destinations).
bool InitLogging(const LoggingSettings& settings);

// Lines below this severity are dropped (verbose lines are governed by VLOG levels).
void SetMinLogLevel(int level);
int GetMinLogLevel();

// The verbose level that applies to a source file: the "vmodule" pattern that
// matches its base name (without extension), else the global "v" level.
int GetVlogLevel(const char* file);
void SetVlogLevel(int level);

// Where finished lines also go, for tests: a callback receiving each whole line.
using LogMessageHandler = bool (*)(int severity, const char* file, int line, const std::string& text);
void SetLogMessageHandler(LogMessageHandler handler);

// Text converters the logging code uses for wide text; installed by the program at start.
using WideToUtf8Converter = bool (*)(const std::wstring& in, std::string* out);
void SetWideToUtf8Converter(WideToUtf8Converter converter);

class LogMessage {
public:
    LogMessage(const char* file, int line, int severity);
    ~LogMessage();
    LogMessage(const LogMessage&) = delete;
    LogMessage& operator=(const LogMessage&) = delete;

    std::ostream& stream() { return m_stream; }

private:
    const char* m_file;
    int m_line;
    int m_severity;
    std::ostringstream m_stream;
};

// Swallows the stream expression when a line is disabled, so its operands are not evaluated.
struct LogMessageVoidify {
    void operator&(std::ostream&) {}
};

bool ShouldCreateLogMessage(int severity);

} // namespace qv::logging

std::ostream& operator<<(std::ostream& out, const std::wstring& text);
std::ostream& operator<<(std::ostream& out, const wchar_t* text);

#define QV_LOG_SEVERITY_INFO ::qv::logging::LOG_INFO
#define QV_LOG_SEVERITY_WARNING ::qv::logging::LOG_WARNING
#define QV_LOG_SEVERITY_ERROR ::qv::logging::LOG_ERROR
#define QV_LOG_SEVERITY_FATAL ::qv::logging::LOG_FATAL

#define QV_LAZY_STREAM(stream, condition) \
    !(condition) ? (void)0 : ::qv::logging::LogMessageVoidify() & (stream)

#define LOG(severity)                                                                        \
    QV_LAZY_STREAM(::qv::logging::LogMessage(__FILE__, __LINE__, QV_LOG_SEVERITY_##severity) \
                       .stream(),                                                            \
                   ::qv::logging::ShouldCreateLogMessage(QV_LOG_SEVERITY_##severity))

#define LOG_IF(severity, condition)                                                          \
    QV_LAZY_STREAM(::qv::logging::LogMessage(__FILE__, __LINE__, QV_LOG_SEVERITY_##severity) \
                       .stream(),                                                            \
                   ::qv::logging::ShouldCreateLogMessage(QV_LOG_SEVERITY_##severity) && (condition))

#define VLOG_IS_ON(level) ((level) <= ::qv::logging::GetVlogLevel(__FILE__))

#define VLOG(level)                                                                        \
    QV_LAZY_STREAM(::qv::logging::LogMessage(__FILE__, __LINE__, -(level)).stream(), \
                   VLOG_IS_ON(level))
