// Reporting of library calls that have no working body on this platform.
// The environment variable QV_NOT_IMPLEMENTED, read at every report, silences
// the warnings when it is "ignore" or "ignore_assert".
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

// Prints "NOT_IMPLEMENTED_WARN: <description> at <file>:<line>" on standard
// error, or "NOT_IMPLEMENTED_WARN: <file>:<line>" for a null description,
// once per file and line in a run; <file> is the source file's name without
// its folders. The caller goes on with its own fallback result.
void ReportNotImplemented(const char* lpszDescription, const char* lpszFile, int nLine);
// Forgets which places have reported, so that a test sees the next report.
void ResetNotImplementedReportsForTesting();

// Shows the modal box "Not implemented yet. " whatever the environment says.
void ShowNotImplementedBox();
// The same for callers that answer FALSE afterwards.
BOOL ShowNotImplementedBoxFalse();
// The same for callers that hand on a value they were given.
template <typename T>
T ShowNotImplementedBoxReturning(T value)
{
    ShowNotImplementedBox();
    return value;
}

} // namespace qv

#define QV_NOT_IMPLEMENTED_WARN(description) ::qv::ReportNotImplemented((description), __FILE__, __LINE__)
#define QV_NOT_IMPLEMENTED_HERE() ::qv::ReportNotImplemented(nullptr, __FILE__, __LINE__)
