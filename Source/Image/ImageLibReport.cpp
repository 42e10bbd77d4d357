#include "Image/ImageLibReport.h"

#include <atomic>
#include <cstdio>

namespace qv {
namespace {

// Diagnostics above this level never reach the message hook.
constexpr int kMessageThreshold = 1;

void DefaultErrorHook(const char* lpszRoutine, const char* lpszFormat, va_list args)
{
    std::fprintf(stderr, "%s: ", lpszRoutine != nullptr ? lpszRoutine : "");
    std::vfprintf(stderr, lpszFormat, args);
    std::fprintf(stderr, ".\n");
    // The caller gets its failure code: ending the process here would lose
    // the scores the user has not saved.
}

void DefaultMessageHook(const char*, int, const char*, va_list) {}

std::atomic<ImageLibErrorHook> g_errorHook{&DefaultErrorHook};
std::atomic<ImageLibMessageHook> g_messageHook{&DefaultMessageHook};

} // namespace

ImageLibErrorHook SetImageLibErrorHook(ImageLibErrorHook hook)
{
    return g_errorHook.exchange(hook != nullptr ? hook : &DefaultErrorHook);
}

ImageLibMessageHook SetImageLibMessageHook(ImageLibMessageHook hook)
{
    return g_messageHook.exchange(hook != nullptr ? hook : &DefaultMessageHook);
}

void ImageLibError(const char* lpszRoutine, const char* lpszFormat, ...)
{
    va_list args;
    va_start(args, lpszFormat);
    g_errorHook.load()(lpszRoutine, lpszFormat, args);
    va_end(args);
}

void ImageLibMessageV(const char* lpszRoutine, int nLevel, const char* lpszFormat, va_list args)
{
    if (nLevel <= kMessageThreshold)
        g_messageHook.load()(lpszRoutine, nLevel, lpszFormat, args);
}

void ImageLibMessage(const char* lpszRoutine, int nLevel, const char* lpszFormat, ...)
{
    va_list args;
    va_start(args, lpszFormat);
    ImageLibMessageV(lpszRoutine, nLevel, lpszFormat, args);
    va_end(args);
}

} // namespace qv
