// Messages that page analysis shows the user (allocation failures of the
// page's large blocks). Recognition runs on worker threads, so the text goes
// through one replaceable handler instead of straight to a message box.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

// Receives the text, the caption and the Win32 message-box type; returns the
// answer (IDOK, IDYES, ...). Callers of page analysis do not use the answer.
using RecognitionMessageHandler = int (*)(const char* text, const char* caption, UINT type);

// The default handler shows a message box on the GUI thread: directly when
// called there, posted to it (without waiting for the answer) from any other
// thread, and written to the log when the process has no application object.
int DefaultRecognitionMessage(const char* text, const char* caption, UINT type);

// Replaces the handler (null restores the default); returns the previous one.
// Set it before recognition threads start.
RecognitionMessageHandler SetRecognitionMessageHandler(RecognitionMessageHandler handler);

int ShowRecognitionMessage(const char* text, const char* caption, UINT type);

} // namespace qv
