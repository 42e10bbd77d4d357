/*
 * Routes a message to the installed handler, or else to a default that shows a box on the
 * application's thread and from other threads answers without waiting for the user.
 */
#include "Recognition/PageAnalysis/RecognitionMessages.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <atomic>
#include <string>

namespace qv {

namespace {

std::atomic<RecognitionMessageHandler> g_handler{nullptr};

} // namespace

int DefaultRecognitionMessage(const char* text, const char* caption, UINT type)
{
    QCoreApplication* app = QCoreApplication::instance();
    // The posted task can run after the caller's buffers are gone, so it needs copies; null
    // becomes an empty string.
    const std::string sText = text != nullptr ? text : "";
    const std::string sCaption = caption != nullptr ? caption : "";
    if (app == nullptr || !app->inherits("QApplication")) {
        LOG(ERROR) << sCaption << ": " << sText;
        return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    }
    if (QThread::currentThread() == app->thread())
        return MessageBoxA(nullptr, sText.c_str(), sCaption.c_str(), type);
    // The button pressed in this box is dropped: the caller gets Yes or OK whatever the user
    // chooses.
    PostTask([sText, sCaption, type] { MessageBoxA(nullptr, sText.c_str(), sCaption.c_str(), type); });
    return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
}

RecognitionMessageHandler SetRecognitionMessageHandler(RecognitionMessageHandler handler)
{
    return g_handler.exchange(handler);
}

int ShowRecognitionMessage(const char* text, const char* caption, UINT type)
{
    // Loaded once, so that the null test and the call use the same pointer even if another thread
    // swaps the handler.
    RecognitionMessageHandler handler = g_handler.load();
    return handler != nullptr ? handler(text, caption, type) : DefaultRecognitionMessage(text, caption, type);
}

} // namespace qv
