/*
 * Drives a program on a private Xvfb server from the test process, which is itself a client of
 * that server. The constructor starts the server and opens the connection kept in m_pDisplay;
 * window lookup, close requests and screenshots go through it, while QProcess handles the started
 * programs. A test checks IsReady, starts the window manager if it wants one, then the program,
 * and then looks for windows by title. The waits for windows poll against a deadline and also
 * watch m_program, so they need StartProgram first.
 */
#include "XvfbSession.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>

namespace qv::testing {

namespace {

// Also limits the wait for the window manager to announce itself.
constexpr int kServerStartMs = 10000;
// Pause between two looks: within the 10000 ms above, a start is checked about 200 times at most.
constexpr int kPollMs = 50;

// An empty result stands for a missing property as well as for an empty title. The length 1024
// counts 32-bit units, so at most 4096 bytes are read and a longer title comes back cut.
QString WindowTitle(Display* pDisplay, Window window)
{
    const Atom netName = XInternAtom(pDisplay, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(pDisplay, "UTF8_STRING", False);
    Atom type = None;
    int nFormat = 0;
    unsigned long nItems = 0;
    unsigned long nAfter = 0;
    unsigned char* pData = nullptr;
    QString strTitle;
    if (XGetWindowProperty(pDisplay, window, netName, 0, 1024, False, utf8, &type, &nFormat, &nItems, &nAfter, &pData) ==
            Success &&
        pData != nullptr) {
        strTitle = QString::fromUtf8(reinterpret_cast<const char*>(pData), int(nItems));
    }
    if (pData != nullptr)
        XFree(pData);
    return strTitle;
}

// Windows come and go while the tree is walked: a request about a window
// that has just gone fails, and must not end the test program.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// IsViewable requires the ancestors to be mapped too, so a window inside a hidden frame does not
// count. For a window that has gone the call gives 0, and the attributes, unset then, are not
// read.
bool IsMapped(Display* pDisplay, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(pDisplay, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

} // namespace

// Each early return leaves m_pDisplay null, which is what IsReady reports. The folders are made
// before any program can start, since ProgramEnvironment points to them.
XvfbSession::XvfbSession(int nScreenWidth, int nScreenHeight)
{
    // Xvfb picks a free display and writes its number to descriptor 3.
    const QString strNumberFile = m_home.filePath("display");
    m_server.setProgram("/bin/sh");
    const QString strScreen = QStringLiteral("%1x%2x24").arg(nScreenWidth).arg(nScreenHeight);
    // The shell takes the argument after the command as $0, so the path needs no quoting inside
    // the command text. With exec the server replaces the shell, so that terminate and kill on
    // m_server reach Xvfb itself.
    m_server.setArguments(
        {"-c", "exec Xvfb -displayfd 3 -screen 0 " + strScreen + " -nolisten tcp 3>\"$0\"", strNumberFile});
    m_server.start();
    if (!m_server.waitForStarted())
        return;
    const QDeadlineTimer deadline(kServerStartMs);
    while (!deadline.hasExpired()) {
        QFile file(strNumberFile);
        // The shell creates the file before Xvfb writes to it, so it can be opened while still
        // empty; the loop then looks again.
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray number = file.readAll().trimmed();
            if (!number.isEmpty() && file.size() > 0 && number.back() >= '0') {
                m_strDisplay = ":" + QString::fromLatin1(number);
                break;
            }
        }
        QThread::msleep(kPollMs);
    }
    if (m_strDisplay.isEmpty())
        return;
    for (const char* pszFolder : {"home", "config", "data", "cache", "runtime"})
        QDir(m_home.path()).mkpath(pszFolder);
    // The XDG rules want the runtime folder open to its owner alone.
    QFile::setPermissions(m_home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The handler applies to the whole process, not to one connection. Xlib's default handler
    // would end the process at the first failed request.
    XSetErrorHandler(&IgnoreXError);
    m_pDisplay = XOpenDisplay(m_strDisplay.toLatin1().constData());
}

// Clients go before their server: if the server went first, Xlib would find the connection of this
// process broken and end the process. m_home is the first member and so is destroyed last, after
// the processes that use its folders.
XvfbSession::~XvfbSession()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished();
    }
    if (m_windowManager.state() != QProcess::NotRunning) {
        // Asks first and kills only after 5 seconds, so that the window manager can end in an
        // orderly way.
        m_windowManager.terminate();
        if (!m_windowManager.waitForFinished(5000)) {
            m_windowManager.kill();
            m_windowManager.waitForFinished();
        }
    }
    if (m_pDisplay != nullptr)
        XCloseDisplay(m_pDisplay);
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished();
    }
}

bool XvfbSession::StartWindowManager()
{
    if (m_pDisplay == nullptr || QStandardPaths::findExecutable("openbox").isEmpty())
        return false;
    QProcessEnvironment environment = ProgramEnvironment();
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    // Its own configuration folder is the session's, empty: the defaults.
    m_windowManager.start("openbox", {"--sm-disable"});
    if (!m_windowManager.waitForStarted())
        return false;
    // A window manager announces itself on the root window.
    const Atom check = XInternAtom(m_pDisplay, "_NET_SUPPORTING_WM_CHECK", False);
    const QDeadlineTimer deadline(kServerStartMs);
    // Gives up early when the window manager has ended, instead of using up the whole time.
    while (!deadline.hasExpired() && m_windowManager.state() == QProcess::Running) {
        Atom type = None;
        int nFormat = 0;
        unsigned long nItems = 0;
        unsigned long nAfter = 0;
        unsigned char* pData = nullptr;
        // A property that is not there yet still gives Success, with no items; only the one item,
        // a window, shows the announcement.
        const bool bAnnounced = XGetWindowProperty(m_pDisplay, DefaultRootWindow(m_pDisplay), check, 0, 1, False,
                                                   XA_WINDOW, &type, &nFormat, &nItems, &nAfter, &pData) == Success &&
                                nItems == 1;
        if (pData != nullptr)
            XFree(pData);
        if (bAnnounced)
            return true;
        // Serves as the pause between looks, and returns at once if the process ends.
        m_windowManager.waitForFinished(kPollMs);
    }
    return false;
}

bool XvfbSession::StartProgram(const QStringList& arguments)
{
    // The session has no sound card: unless a test chose outputs, the program
    // plays through the mapper, which sounds nothing, instead of loading the
    // built-in devices' soundfont at every start to find no device for it.
    if (auto pSettings = Settings(); !pSettings->contains("Midi Devs/OutDevNames"))
        pSettings->setValue("Midi Devs/OutDevNames", "MIDI Mapper\n");
    // The settings object lives only as long as the if above, and QSettings writes pending changes
    // when it is destroyed, so the entry is on disk before the program starts.
    m_program.setProcessEnvironment(ProgramEnvironment());
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start(QCoreApplication::applicationDirPath() + "/quavermill", arguments);
    return m_program.waitForStarted();
}

// m_program stays the first instance, so the waits and exit codes of this class do not follow the
// new process. Its windows can still be found by title, because the search covers the whole
// display.
std::unique_ptr<QProcess> XvfbSession::StartOtherInstance(const QStringList& arguments)
{
    auto pProgram = std::make_unique<QProcess>();
    pProgram->setProcessEnvironment(ProgramEnvironment());
    pProgram->setProcessChannelMode(QProcess::ForwardedChannels);
    pProgram->start(QCoreApplication::applicationDirPath() + "/quavermill", arguments);
    if (!pProgram->waitForStarted())
        return nullptr;
    return pProgram;
}

// Put together anew for each start, from the environment of the test process. Variables not named
// here pass through, such as the TMPDIR that the test main sets.
QProcessEnvironment XvfbSession::ProgramEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString strRoot = m_home.path();
    environment.insert("HOME", strRoot + "/home");
    environment.insert("XDG_CONFIG_HOME", strRoot + "/config");
    environment.insert("XDG_DATA_HOME", strRoot + "/data");
    environment.insert("XDG_CACHE_HOME", strRoot + "/cache");
    environment.insert("XDG_RUNTIME_DIR", strRoot + "/runtime");
    environment.insert("DISPLAY", m_strDisplay);
    // The test process itself may run with "offscreen", which the program would inherit and then
    // open no X window to find.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("TEMP");
    // The session has no message bus of its own; looking one up in vain
    // leaves memory behind inside libdbus that the leak checker reports.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // Applied last and in order, so a test's choice beats the values above and a later entry beats
    // an earlier one: "1" and then an empty value for the same name leaves it removed.
    for (const auto& [strName, strValue] : m_environment) {
        if (strValue.isEmpty())
            environment.remove(strName);
        else
            environment.insert(strName, strValue);
    }
    return environment;
}

void XvfbSession::SetEnvironment(const QString& strName, const QString& strValue)
{
    m_environment.append({strName, strValue});
}

int XvfbSession::WaitForExit(int nTimeoutMs)
{
    if (!m_program.waitForFinished(nTimeoutMs)) {
        // Waits after the kill too, so that the process has ended before the caller goes on.
        m_program.kill();
        m_program.waitForFinished();
        return -1;
    }
    return m_program.exitStatus() == QProcess::NormalExit ? m_program.exitCode() : -1;
}

// Searches the tree depth first below the root, because a window manager puts a program's window
// inside a frame of its own. An empty title would match the first viewable window without one.
unsigned long XvfbSession::FindWindow(const QString& strTitle, unsigned long except)
{
    if (m_pDisplay == nullptr)
        return 0;
    // A std::function, because the lambda calls itself by name.
    std::function<Window(Window)> search = [&](Window parent) -> Window {
        Window root = 0;
        Window parentOut = 0;
        Window* pChildren = nullptr;
        unsigned nChildren = 0;
        if (XQueryTree(m_pDisplay, parent, &root, &parentOut, &pChildren, &nChildren) == 0)
            return 0;
        Window found = 0;
        for (unsigned i = 0; i < nChildren && found == 0; ++i) {
            // The excluded window is only passed over as a result; its children are still
            // searched.
            if (pChildren[i] != except && WindowTitle(m_pDisplay, pChildren[i]) == strTitle
                && IsMapped(m_pDisplay, pChildren[i]))
                found = pChildren[i];
            else
                found = search(pChildren[i]);
        }
        if (pChildren != nullptr)
            XFree(pChildren);
        return found;
    };
    return search(DefaultRootWindow(m_pDisplay));
}

bool XvfbSession::HasWindow(const QString& strTitle)
{
    return FindWindow(strTitle) != 0;
}

unsigned long XvfbSession::WaitForWindow(const QString& strTitle, int nTimeoutMs)
{
    // No window has the id 0, so nothing is excluded.
    return WaitForOtherWindow(strTitle, 0, nTimeoutMs);
}

// Returns 0 early when the program ends. A time of 0 has expired at once, so not even one look is
// made.
unsigned long XvfbSession::WaitForOtherWindow(const QString& strTitle, unsigned long except, int nTimeoutMs)
{
    const QDeadlineTimer deadline(nTimeoutMs);
    while (!deadline.hasExpired() && m_program.state() == QProcess::Running) {
        if (const unsigned long window = FindWindow(strTitle, except))
            return window;
        m_program.waitForFinished(kPollMs);
    }
    return 0;
}

void XvfbSession::RequestClose(unsigned long window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_pDisplay, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(m_pDisplay, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(m_pDisplay, window, False, NoEventMask, &event);
    // Without the flush the request could stay in Xlib's buffer while the caller waits for its
    // effect.
    XFlush(m_pDisplay);
}

// The deadline is checked only between requests. With 10000 ms they go out at about 0, 3, 6 and 9
// seconds, and the last one still gets its full 3 seconds, so the call can take about 12.
bool XvfbSession::CloseWindow(unsigned long window, int nTimeoutMs)
{
    constexpr int kRepeatMs = 3000;
    const QDeadlineTimer deadline(nTimeoutMs);
    while (!deadline.hasExpired() && m_program.state() == QProcess::Running) {
        RequestClose(window);
        const QDeadlineTimer repeat(kRepeatMs);
        while (!repeat.hasExpired() && IsMapped(m_pDisplay, window))
            m_program.waitForFinished(kPollMs);
        if (!IsMapped(m_pDisplay, window))
            return true;
    }
    // Looks once more, since a program that has ended takes its windows with it.
    return !IsMapped(m_pDisplay, window);
}

// Waits for the process, not the window, so a request can go to a window already gone;
// IgnoreXError swallows the error that follows.
int XvfbSession::CloseAndWaitForExit(unsigned long window, int nTimeoutMs)
{
    constexpr int kRepeatMs = 3000;
    const QDeadlineTimer deadline(nTimeoutMs);
    while (!deadline.hasExpired()) {
        RequestClose(window);
        if (m_program.waitForFinished(kRepeatMs))
            return m_program.exitStatus() == QProcess::NormalExit ? m_program.exitCode() : -1;
    }
    // Time is up: with no time left to wait, this kills a program still running and gives -1.
    return WaitForExit(0);
}

// Failure is not reported, so a test has to see the effect in the program. If xdotool runs longer
// than 10 seconds, it is killed when the local QProcess is destroyed.
void XvfbSession::Xdotool(const QStringList& arguments) const
{
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", m_strDisplay);
    xdotool.setProcessEnvironment(environment);
    xdotool.start("xdotool", arguments);
    xdotool.waitForFinished(10000);
}

QImage XvfbSession::Screenshot()
{
    if (m_pDisplay == nullptr)
        return {};
    const Window root = DefaultRootWindow(m_pDisplay);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(m_pDisplay, root, &attributes) == 0)
        return {};
    // An image of the root takes in the visible windows over it, so this is the whole screen.
    XImage* pImage = XGetImage(m_pDisplay, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                               AllPlanes, ZPixmap);
    if (pImage == nullptr)
        return {};
    QImage screen(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y) {
        auto* pLine = reinterpret_cast<QRgb*>(screen.scanLine(y));
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(pImage, x, y);
            // Relies on the 24-bit screen requested in the constructor, with red in the highest
            // byte: 0xFF8000 gives 255, 128, 0.
            pLine[x] = qRgb(int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF));
        }
    }
    XDestroyImage(pImage);
    return screen;
}

// Has to match XDG_CONFIG_HOME in ProgramEnvironment and the names under which the program stores
// its settings.
QString XvfbSession::SettingsPath() const
{
    return m_home.path() + "/config/Cadorix/Quavermill 64 ZR Ballader Edition.conf";
}

// The explicit path keeps this apart from the test store that the test main sets up. Changes reach
// the file at the latest when the returned object is destroyed.
std::unique_ptr<QSettings> XvfbSession::Settings() const
{
    return std::make_unique<QSettings>(SettingsPath(), QSettings::IniFormat);
}

} // namespace qv::testing
