// The two process-wide reporting hooks of the image library. The library owns
// no other global state: its functions return status codes, and what they
// have to say beyond that goes to these hooks.
//
// - The error hook receives unrecoverable failures (out of memory while a page
//   list grows). The default prints "<routine>: <message>.\n" on standard
//   error and returns: the failing function then returns its error code,
//   and the program goes on.
// - The message hook receives diagnostics of level 1 (error), 2 (warning) or
//   3 (trace); only levels up to 1 reach it. The default drops them.
//
// The hooks are meant to be set once, while the program starts.
#pragma once

#include <cstdarg>

namespace qv {

// Status codes of the image library.
inline constexpr int kImageOk = 0;
inline constexpr int kImageFailed = -1;        // no memory, a null argument, an operation that failed
inline constexpr int kImageBmpWriteFailed = -2; // writing a bitmap file failed
inline constexpr int kImageBadArgument = -4;    // unsupported type, rectangle outside, bad format code, wrong file mode
inline constexpr int kImageTiffCreateFailed = -5; // a TIFF file could not be created or completed
inline constexpr int kImageCompressedBmp = -2040; // CountImagePages: a compressed bitmap file

// Message levels.
inline constexpr int kImageMsgError = 1;
inline constexpr int kImageMsgWarning = 2;
inline constexpr int kImageMsgTrace = 3;

using ImageLibErrorHook = void (*)(const char* lpszRoutine, const char* lpszFormat, va_list args);
using ImageLibMessageHook = void (*)(const char* lpszRoutine, int nLevel, const char* lpszFormat, va_list args);

// Install a hook (null restores the default); return the one it replaces.
ImageLibErrorHook SetImageLibErrorHook(ImageLibErrorHook hook);
ImageLibMessageHook SetImageLibMessageHook(ImageLibMessageHook hook);

// Pass a printf-style report to the error hook, or a diagnostic to the
// message hook when its level is at most 1.
void ImageLibError(const char* lpszRoutine, const char* lpszFormat, ...);
void ImageLibMessage(const char* lpszRoutine, int nLevel, const char* lpszFormat, ...);
void ImageLibMessageV(const char* lpszRoutine, int nLevel, const char* lpszFormat, va_list args);

} // namespace qv
