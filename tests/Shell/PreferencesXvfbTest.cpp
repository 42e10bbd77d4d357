// Program Preferences as a user reaches them in the running program, under a
// virtual X server with a fresh profile: Edit > Program Preferences..., the
// pages stepped through one by one, the Karaoke settings page chosen from the
// list by its first letter, "Scroll ball" clicked and OK pressed; the
// settings file then holds 5a9=1.
#include "ShownWidgets.h"
#include "XvfbSession.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QThread>

using qv::testing::FindShown;
using qv::testing::ReadShownWidgets;
using qv::testing::ShownWidget;
using qv::testing::XvfbSession;

namespace {

const QString kPreferencesMainTitle = QStringLiteral("Quavermill 64 ZR Ballader Edition");
constexpr int kPreferencesTimeoutMs = 60000;

// Runs xdotool on the session's display with the arguments.
void PreferencesXdotool(const XvfbSession& session, const QStringList& arguments)
{
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", session.Display());
    xdotool.setProcessEnvironment(environment);
    xdotool.start("xdotool", arguments);
    xdotool.waitForFinished(10000);
}

// The screen point at the centre of a widget of the window named strWindow.
QPoint PreferencesScreenPoint(const QList<ShownWidget>& widgets, const QString& strWindow, const ShownWidget& widget)
{
    const ShownWidget* pWindow = FindShown(widgets, strWindow);
    return pWindow != nullptr ? pWindow->place.topLeft() + widget.place.center() : widget.place.center();
}

void PreferencesClick(const XvfbSession& session, QPoint point)
{
    PreferencesXdotool(session, {"mousemove", "--sync", QString::number(point.x()), QString::number(point.y()),
                                 "click", "1"});
}

// The widget probe's last report of the program's windows.
QByteArray PreferencesProbeText(const QString& strProbe)
{
    QFile file(strProbe);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Loads the widget probe into the program the session starts next.
QString PreferencesStartProbe(XvfbSession& session)
{
    const QString strProbe = session.HomePath() + "/widgets.txt";
    session.SetEnvironment("QT_PLUGIN_PATH", QCoreApplication::applicationDirPath() + "/testplugins");
    session.SetEnvironment("QT_QPA_GENERIC_PLUGINS", "qvwidgetprobe:" + strProbe);
    return strProbe;
}

// After a key that turns the dialog's page: waits until the probe reports
// other widgets than before (the new page), then gives the page its paint.
void PreferencesWaitForPageTurn(const QString& strProbe, const QByteArray& before)
{
    const QDeadlineTimer deadline(5000);
    while (PreferencesProbeText(strProbe) == before && !deadline.hasExpired())
        QThread::msleep(50);
    QThread::msleep(150);
}

// Screenshots of the dialog's pages from the first on, a Down key between
// two, each taken once the page shows.
void PreferencesKeepPages(XvfbSession& session, const QString& strProbe, int nPages, const QString& strPattern)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    for (int page = 1; page <= nPages; ++page) {
        if (page == 1) {
            QThread::msleep(500);
        } else {
            const QByteArray before = PreferencesProbeText(strProbe);
            PreferencesXdotool(session, {"key", "Down"});
            PreferencesWaitForPageTurn(strProbe, before);
        }
        session.Screenshot().save(strFolder + "/" + strPattern.arg(page, 2, 10, QChar('0')));
    }
}

// A profile in English that has started before (start counter 3) with the
// start-up windows off, so no first-start box stands in the way.
void PreferencesSeedProfile(const XvfbSession& session)
{
    auto pSettings = session.Settings();
    pSettings->setValue("Language/Language", "English");
    pSettings->setValue("Settings/92", 3);
    pSettings->setValue("Settings/43", 0); // property 67
    pSettings->sync();
}

} // namespace

TEST(PreferencesXvfbTest, ScrollBallAndOkWriteTheSettingsFile)
{
    QV_NEEDS_XDOTOOL();
    XvfbSession session(1600, 1000);
    ASSERT_TRUE(session.IsReady()) << "Xvfb did not start";
    PreferencesSeedProfile(session);
    const QString strProbe = PreferencesStartProbe(session);
    ASSERT_TRUE(session.StartProgram({}));
    const unsigned long mainWindow = session.WaitForWindow(kPreferencesMainTitle, kPreferencesTimeoutMs);
    ASSERT_NE(mainWindow, 0u) << "no main window";

    // Edit > Program Preferences..., the menu's only entry without a score.
    PreferencesXdotool(session, {"windowfocus", "--sync", QString::number(mainWindow)});
    PreferencesXdotool(session, {"key", "alt+e"});
    QThread::msleep(300);
    PreferencesXdotool(session, {"key", "Return"});
    const unsigned long dialog = session.WaitForWindow("Program Preferences", kPreferencesTimeoutMs);
    ASSERT_NE(dialog, 0u) << "no Program Preferences";

    const auto waitFor = [&strProbe](const char* pszName) {
        const QDeadlineTimer deadline(kPreferencesTimeoutMs);
        QList<ShownWidget> widgets;
        while (!deadline.hasExpired()) {
            widgets = ReadShownWidgets(strProbe);
            if (FindShown(widgets, pszName) != nullptr)
                break;
            QThread::msleep(100);
        }
        return widgets;
    };
    QList<ShownWidget> widgets = waitFor("listWidget");
    const ShownWidget* pList = FindShown(widgets, "listWidget");
    ASSERT_NE(pList, nullptr);
    // The list takes the focus below its last entry; "k" finds "Karaoke settings".
    QPoint listPoint = PreferencesScreenPoint(widgets, "CPropertiesManagerDlg", *pList);
    listPoint.ry() += pList->place.height() / 3;
    PreferencesClick(session, listPoint);

    // Every page as the user sees it on a real X server, kept to be looked at.
    PreferencesXdotool(session, {"key", "Home"});
    PreferencesKeepPages(session, strProbe, 15, "PreferencesXvfbPage%1.png");
    PreferencesXdotool(session, {"key", "k"});

    waitFor("radioBtnScrollBall");
    // Places settle once the page is laid out: read them again.
    QThread::msleep(600);
    widgets = ReadShownWidgets(strProbe);
    const ShownWidget* pBall = FindShown(widgets, "radioBtnScrollBall");
    ASSERT_NE(pBall, nullptr) << "the Karaoke settings page did not show";
    // A radio button takes clicks on its circle and its text only.
    ShownWidget ballIndicator = *pBall;
    ballIndicator.place.setWidth(16);
    PreferencesClick(session, PreferencesScreenPoint(widgets, "CPropertiesManagerDlg", ballIndicator));
    QThread::msleep(300);
    session.Screenshot().save(QCoreApplication::applicationDirPath() + "/../artefacts/PreferencesXvfbTest.png");

    const auto ok = std::find_if(widgets.begin(), widgets.end(), [](const ShownWidget& widget) {
        return widget.className == "QPushButton" && widget.title == "OK";
    });
    ASSERT_NE(ok, widgets.end()) << "no OK button";
    PreferencesClick(session, PreferencesScreenPoint(widgets, "CPropertiesManagerDlg", *ok));
    const QDeadlineTimer closed(kPreferencesTimeoutMs);
    while (session.HasWindow("Program Preferences") && !closed.hasExpired())
        QThread::msleep(100);
    EXPECT_FALSE(session.HasWindow("Program Preferences")) << "OK did not close the dialog";

    EXPECT_EQ(session.CloseAndWaitForExit(mainWindow, kPreferencesTimeoutMs), 0);
    EXPECT_EQ(session.Settings()->value("Settings/5a9").toInt(), 1);
}

TEST(PreferencesXvfbTest, DocumentPreferencesShowTheirSixPages)
{
    QV_NEEDS_XDOTOOL();
    XvfbSession session(1600, 1000);
    ASSERT_TRUE(session.IsReady()) << "Xvfb did not start";
    PreferencesSeedProfile(session);
    // A one-measure score to open from the command line.
    const QString strScore = session.HomePath() + "/preferences-score.musicxml";
    {
        QFile file(strScore);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\"><part-list>"
                   "<score-part id=\"P1\"><part-name>Flute</part-name></score-part></part-list><part id=\"P1\">"
                   "<measure number=\"1\"><attributes><divisions>1</divisions><time><beats>4</beats>"
                   "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>"
                   "<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration>"
                   "<type>whole</type></note></measure></part></score-partwise>\n");
    }
    const QString strProbe = PreferencesStartProbe(session);
    ASSERT_TRUE(session.StartProgram({strScore}));
    // The score's window brings the Edit menu that ends with both
    // preferences; the main window's title names the score once it is there.
    const unsigned long mainWindow =
        session.WaitForWindow(kPreferencesMainTitle + " - preferences-score", kPreferencesTimeoutMs);
    ASSERT_NE(mainWindow, 0u) << "no window shows the score";
    QThread::msleep(300);
    PreferencesXdotool(session, {"windowfocus", "--sync", QString::number(mainWindow)});
    PreferencesXdotool(session, {"key", "alt+e"});
    QThread::msleep(300);
    // The menu opens on its first entry; up from there wraps to its last.
    PreferencesXdotool(session, {"key", "Up", "Up", "Return"});
    const unsigned long dialog = session.WaitForWindow("Document Preferences", kPreferencesTimeoutMs);
    ASSERT_NE(dialog, 0u) << "no Document Preferences";

    // The dialog opens with its list focused on the first page.
    PreferencesXdotool(session, {"windowfocus", "--sync", QString::number(dialog)});
    PreferencesXdotool(session, {"key", "Home"});
    PreferencesKeepPages(session, strProbe, 6, "PreferencesXvfbDocumentPage%1.png");
    PreferencesXdotool(session, {"key", "Escape"});
    const QDeadlineTimer closed(kPreferencesTimeoutMs);
    while (session.HasWindow("Document Preferences") && !closed.hasExpired())
        QThread::msleep(100);
    EXPECT_FALSE(session.HasWindow("Document Preferences")) << "Escape did not close the dialog";
}
