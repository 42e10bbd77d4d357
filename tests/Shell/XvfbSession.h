// Runs the program as a user would: a virtual X server of its own, a fresh
// home and XDG folders, the program started with arguments, its windows found
// by title and asked to close as a window manager asks.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <memory>

#include "MissingPrerequisite.h"

// For a window test that types or clicks with xdotool: without it every key
// would go nowhere and the test would wait out its time limits before failing.
#define QV_NEEDS_XDOTOOL()                                                  \
    do {                                                                    \
        if (QStandardPaths::findExecutable("xdotool").isEmpty())            \
            QV_MISSING_PREREQUISITE("xdotool is not installed");            \
    } while (false)

struct _XDisplay;

namespace qv::testing {

class XvfbSession {
public:
    // A screen of 1280 x 1024 unless another size is given.
    explicit XvfbSession(int nScreenWidth = 1280, int nScreenHeight = 1024);
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    // Whether the X server runs and can be reached.
    bool IsReady() const { return m_pDisplay != nullptr; }
    // Starts Openbox on the display, as users have a window manager, and
    // waits until it manages the screen; false when it cannot be started.
    bool StartWindowManager();
    QString Display() const { return m_strDisplay; }

    // Starts the program with the arguments; false when it does not start.
    bool StartProgram(const QStringList& arguments);
    // Starts another instance of the program beside the first, in the same
    // display, home and runtime folder; null when it does not start. The
    // caller ends it (it is killed when the object goes).
    std::unique_ptr<QProcess> StartOtherInstance(const QStringList& arguments);
    // Sets a variable of the program's environment for the next starts (an
    // empty value removes it).
    void SetEnvironment(const QString& strName, const QString& strValue);
    // Waits until the program has ended; its exit code, -1 when it crashed or
    // did not end in time (it is killed then).
    int WaitForExit(int nTimeoutMs);
    QProcess& Program() { return m_program; }

    // The first viewable top-level window whose title is exactly the text;
    // 0 when none appears in time.
    unsigned long WaitForWindow(const QString& strTitle, int nTimeoutMs);
    // Whether a viewable window with exactly the title exists now.
    bool HasWindow(const QString& strTitle);
    // A viewable window with exactly the title other than the given one (a
    // message box captioned like the main window); 0 when none appears in time.
    unsigned long WaitForOtherWindow(const QString& strTitle, unsigned long except, int nTimeoutMs);
    // Sends the window manager's close request.
    void RequestClose(unsigned long window);
    // Asks the window to close, again while it stays up (a request that
    // reaches a dialog still coming up can go unanswered), until it has gone;
    // false when it is still up after the time.
    bool CloseWindow(unsigned long window, int nTimeoutMs);
    // Asks the window to close, as a user clicks again while the window
    // stays, and waits for the program's end; its exit code as WaitForExit.
    int CloseAndWaitForExit(unsigned long window, int nTimeoutMs);

    // Runs xdotool on the session's display with the arguments and waits
    // for it.
    void Xdotool(const QStringList& arguments) const;

    // What the screen shows now; a null image when it cannot be read.
    QImage Screenshot();

    // The program's settings store in the session's configuration folder.
    QString SettingsPath() const;
    std::unique_ptr<QSettings> Settings() const;
    QString HomePath() const { return m_home.path(); }

private:
    // The environment of a program started in the session.
    QProcessEnvironment ProgramEnvironment() const;
    // The first viewable window with the title that is not `except`.
    unsigned long FindWindow(const QString& strTitle, unsigned long except = 0);

    QTemporaryDir m_home;
    QProcess m_server;
    QProcess m_windowManager;
    QProcess m_program;
    QList<QPair<QString, QString>> m_environment;
    QString m_strDisplay;
    ::_XDisplay* m_pDisplay = nullptr;
};

} // namespace qv::testing
