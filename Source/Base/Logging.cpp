/*
 * Builds log lines and sends them to standard error, a log file or an installed handler. A
 * LogMessage gathers text in its stream and its destructor adds the prefix and writes the line, so
 * output happens when the temporary of a LOG statement dies. The settings live in one LogState
 * behind one mutex that is not recursive: code holding it must not call another function here that
 * locks it. InitLogging reads the verbose switches, so CommandLine::Init has to come first for
 * them to count.
 */
#include "Base/Logging.h"

#include "Base/CommandLine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace qv::logging {

namespace {

struct VmodulePattern {
    std::string pattern;
    int level;
};

struct LogState {
    std::mutex mutex;
    unsigned destinations = LOG_TO_SYSTEM_DEBUG_LOG;
    std::ofstream file;
    int minLevel = LOG_INFO;
    int vlogLevel = 0;
    std::vector<VmodulePattern> vmodule;
    LogMessageHandler handler = nullptr;
    WideToUtf8Converter wideToUtf8 = nullptr;
};

LogState& State()
{
    static LogState* state = new LogState; // never destroyed: logging may run during exit
    return *state;
}

const char* SeverityName(int severity)
{
    switch (severity) {
    case LOG_INFO: return "INFO";
    case LOG_WARNING: return "WARNING";
    case LOG_ERROR: return "ERROR";
    case LOG_FATAL: return "FATAL";
    // Reached only for values above LOG_FATAL, since LinePrefix words negative severities itself.
    default: return "VERBOSE";
    }
}

std::string_view BaseName(std::string_view path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Shell-style match with '*' and '?', as the vmodule switch uses.
bool MatchPattern(std::string_view text, std::string_view pattern)
{
    // On a mismatch the search returns to the latest '*' and lets it take one more character. With
    // text "axbb" and pattern "a*b", the star first takes nothing, then "x", then "xb", after
    // which the last "b" matches and both ends are reached.
    std::size_t t = 0, p = 0, starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<VmodulePattern> ParseVmodule(const std::string& text)
{
    std::vector<VmodulePattern> patterns;
    std::size_t start = 0;
    // "a=2,b*=1" gives two patterns in that order, and GetVlogLevel depends on the order. Items
    // without '=' or with nothing before it are skipped, and a level that is not a number reads as
    // 0.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t eq = item.find('=');
        if (eq != std::string::npos && eq > 0)
            patterns.push_back({item.substr(0, eq), std::atoi(item.c_str() + eq + 1)});
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return patterns;
}

std::string LinePrefix(const char* file, int line, int severity)
{
    using namespace std::chrono;
    // Seconds and milliseconds come from this single reading, so they belong together. The ticks
    // below use the steady clock, which does not jump when the system time is set.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int millis = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    const long long ticks = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();

    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "[%d:%ld:%02d%02d/%02d%02d%02d.%03d:%lld:", int(getpid()),
                  long(syscall(SYS_gettid)), local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec, millis, ticks);
    std::string prefix(buffer);
    // Verbose lines carry their level negated, so VLOG(2) arrives as -2 and prints "VERBOSE2".
    if (severity >= 0)
        prefix += SeverityName(severity);
    else
        prefix += "VERBOSE" + std::to_string(-severity);
    prefix += ':';
    prefix += BaseName(file ? file : "");
    prefix += '(' + std::to_string(line) + ")] ";
    return prefix;
}

} // namespace

bool InitLogging(const LoggingSettings& settings)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.destinations = settings.destinations;
    if (state.file.is_open())
        state.file.close();
    bool ok = true;
    if (settings.destinations & LOG_TO_FILE) {
        // The file is opened for appending, so removing it first is what makes a fresh log;
        // without the removal, new lines follow the old ones.
        if (settings.deleteOldLogFile)
            std::remove(settings.logFile.c_str());
        state.file.open(settings.logFile, std::ios::out | std::ios::app);
        ok = state.file.is_open();
        // Clearing the bit leaves the other destinations working while the caller is told of the
        // failure.
        if (!ok)
            state.destinations &= ~LOG_TO_FILE;
    }
    // A switch that is absent leaves the level or patterns set earlier unchanged.
    if (const base::CommandLine* line = base::CommandLine::ForCurrentProcess()) {
        if (line->HasSwitch("v"))
            state.vlogLevel = std::atoi(line->GetSwitchValue("v").c_str());
        if (line->HasSwitch("vmodule"))
            state.vmodule = ParseVmodule(line->GetSwitchValue("vmodule"));
    }
    return ok;
}

void SetMinLogLevel(int level)
{
    std::lock_guard lock(State().mutex);
    State().minLevel = level;
}

int GetMinLogLevel()
{
    std::lock_guard lock(State().mutex);
    return State().minLevel;
}

int GetVlogLevel(const char* file)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.vmodule.empty() && file) {
        std::string_view name = BaseName(file);
        const auto dot = name.find('.');
        // Cut at the first dot, so "Foo.test.cpp" is matched as "Foo".
        if (dot != std::string_view::npos)
            name = name.substr(0, dot);
        // The first matching pattern decides, even when its level is below the global one. Each
        // pattern is tried on the bare name and then on the path as given, so a pattern with
        // folders can match too.
        for (const VmodulePattern& pattern : state.vmodule) {
            if (MatchPattern(name, pattern.pattern) || MatchPattern(file, pattern.pattern))
                return pattern.level;
        }
    }
    return state.vlogLevel;
}

void SetVlogLevel(int level)
{
    std::lock_guard lock(State().mutex);
    State().vlogLevel = level;
}

void SetLogMessageHandler(LogMessageHandler handler)
{
    std::lock_guard lock(State().mutex);
    State().handler = handler;
}

void SetWideToUtf8Converter(WideToUtf8Converter converter)
{
    std::lock_guard lock(State().mutex);
    State().wideToUtf8 = converter;
}

bool ShouldCreateLogMessage(int severity)
{
    // The second test keeps fatal messages alive when the minimum level is set above LOG_FATAL;
    // without it the abort in the destructor would be skipped as well.
    return severity >= GetMinLogLevel() || severity == LOG_FATAL;
}

LogMessage::LogMessage(const char* file, int line, int severity)
    : m_file(file), m_line(line), m_severity(severity)
{
}

LogMessage::~LogMessage()
{
    std::string text = m_stream.str();
    if (text.empty() || text.back() != '\n')
        text += '\n';
    const std::string whole = LinePrefix(m_file, m_line, m_severity) + text;

    LogState& state = State();
    // The handler is copied under the lock but called after its release, so a handler that logs or
    // changes settings does not deadlock.
    LogMessageHandler handler;
    {
        std::lock_guard lock(state.mutex);
        handler = state.handler;
    }
    // A handler that returns true has consumed the line, and nothing more is written. Otherwise
    // the lock is held across both writes, so lines from different threads do not mix.
    if (!handler || !handler(m_severity, m_file, m_line, whole)) {
        std::lock_guard lock(state.mutex);
        if (state.destinations & LOG_TO_SYSTEM_DEBUG_LOG) {
            std::fwrite(whole.data(), 1, whole.size(), stderr);
            std::fflush(stderr);
        }
        if ((state.destinations & LOG_TO_FILE) && state.file.is_open()) {
            state.file << whole;
            // Flushed after each line, because abort does not promise to write out buffered text.
            state.file.flush();
        }
    }
    // Runs even when the handler consumed the line.
    if (m_severity == LOG_FATAL)
        std::abort();
}

} // namespace qv::logging

std::ostream& operator<<(std::ostream& out, const std::wstring& text)
{
    // Copied out first, so the conversion runs without the lock. A converter that returns false
    // leads to the same ASCII fallback as having none.
    qv::logging::WideToUtf8Converter converter;
    {
        std::lock_guard lock(qv::logging::State().mutex);
        converter = qv::logging::State().wideToUtf8;
    }
    std::string utf8;
    if (converter && converter(text, &utf8))
        return out << utf8;
    // Without a converter, keep what is plain ASCII and mark the rest.
    for (wchar_t c : text)
        out << (c >= 0 && c < 0x80 ? char(c) : '?');
    return out;
}

std::ostream& operator<<(std::ostream& out, const wchar_t* text)
{
    return text ? out << std::wstring(text) : out;
}
