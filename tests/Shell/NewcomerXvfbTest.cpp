// The first hour of a new user, under a virtual X server with a real window
// manager (Openbox) and a fresh profile: the first start's windows, a score
// and a MusicXML file named on the command line, the document window
// maximised (the main window's title keeps the document's name), a zoom with
// the wheel, and a quit with a document never saved (the program asks). A
// screenshot of each step is kept under the test artefacts.
#include "ShownWidgets.h"
#include "XvfbSession.h"

#include "Shell/Quavermill4Doc.h"
#include "Score/Score.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <algorithm>
#include <functional>

using qv::testing::FindShown;
using qv::testing::ReadShownWidgets;
using qv::testing::ShownWidget;
using qv::testing::XvfbSession;

namespace {

const QString kNewcomerTitle = QStringLiteral("Quavermill 64 ZR Ballader Edition");
constexpr int kNewcomerTimeoutMs = 60000;
constexpr int kNewcomerScreenWidth = 1280;
constexpr int kNewcomerScreenHeight = 1024;

const QByteArray kNewcomerMusicXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="3.1">
  <part-list><score-part id="P1"><part-name>Flute</part-name></score-part></part-list>
  <part id="P1"><measure number="1">
    <attributes><divisions>1</divisions><clef><sign>G</sign><line>2</line></clef></attributes>
    <note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration><type>whole</type></note>
  </measure></part>
</score-partwise>
)";

class NewcomerXvfbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QV_NEEDS_XDOTOOL();
        ASSERT_TRUE(m_session.IsReady()) << "Xvfb did not start";
        if (QStandardPaths::findExecutable("openbox").isEmpty())
            QV_MISSING_PREREQUISITE("openbox is not installed (scripts/packages.txt)");
        ASSERT_TRUE(m_session.StartWindowManager()) << "Openbox did not start";
        m_strProbe = m_session.HomePath() + "/widgets.txt";
        m_session.SetEnvironment("QT_PLUGIN_PATH", QCoreApplication::applicationDirPath() + "/testplugins");
        m_session.SetEnvironment("QT_QPA_GENERIC_PLUGINS", "qvwidgetprobe:" + m_strProbe);
    }

    void Shot(const QString& strStep)
    {
        QThread::msleep(400); // the window's first paint
        const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
        QDir().mkpath(strFolder);
        m_session.Screenshot().save(strFolder + "/Newcomer-" + strStep + ".png");
    }

    // The probe's widgets once one passes the test; empty when none does in time.
    QList<ShownWidget> WaitForShown(const std::function<bool(const ShownWidget&)>& wanted)
    {
        const QDeadlineTimer deadline(kNewcomerTimeoutMs);
        while (!deadline.hasExpired() && m_session.Program().state() == QProcess::Running) {
            const QList<ShownWidget> widgets = ReadShownWidgets(m_strProbe);
            if (std::any_of(widgets.begin(), widgets.end(), wanted))
                return widgets;
            QThread::msleep(100);
        }
        return {};
    }

    // The screen point of the middle of a shown widget: its window's place
    // plus its own. The probe gives a window's frame position; the window
    // manager's title bar above the client is what a maximised window lacks
    // of the screen's height.
    static QPoint ScreenPointOf(const QList<ShownWidget>& widgets, const ShownWidget& widget)
    {
        const ShownWidget* pWindow = nullptr;
        for (const ShownWidget& candidate : widgets) {
            if (&candidate == &widget)
                break;
            if (candidate.nDepth == 0)
                pWindow = &candidate;
        }
        if (pWindow == nullptr || pWindow == &widget)
            return widget.place.center();
        const int nTitleBar = pWindow->state == "maximized" ? kNewcomerScreenHeight - pWindow->place.height() : 0;
        return pWindow->place.topLeft() + QPoint(0, nTitleBar) + widget.place.center();
    }

    void ClickAt(QPoint point, const char* pszButton = "1", int nClicks = 1)
    {
        m_session.Xdotool({"mousemove", "--sync", QString::number(point.x()), QString::number(point.y()), "click",
                           "--repeat", QString::number(nClicks), pszButton});
    }

    XvfbSession m_session{kNewcomerScreenWidth, kNewcomerScreenHeight};
    QString m_strProbe;
};

} // namespace

TEST_F(NewcomerXvfbTest, FirstStartFilesFromTheCommandLineZoomAndAQuitThatAsks)
{
    // 1. The first start: the language, the welcome dialog (no About box
    // before it), the task window, the main window filling the screen.
    ASSERT_TRUE(m_session.StartProgram({}));
    const unsigned long language = m_session.WaitForWindow("Language Settings", kNewcomerTimeoutMs);
    ASSERT_NE(language, 0u);
    Shot("1-Language");
    m_session.RequestClose(language);
    const unsigned long welcome = m_session.WaitForWindow("Welcome", kNewcomerTimeoutMs);
    ASSERT_NE(welcome, 0u);
    EXPECT_FALSE(m_session.HasWindow("About " + kNewcomerTitle));
    Shot("2-Welcome");
    ASSERT_TRUE(m_session.CloseWindow(welcome, kNewcomerTimeoutMs));
    const unsigned long tasks = m_session.WaitForWindow("Quavermill Task Window", kNewcomerTimeoutMs);
    ASSERT_NE(tasks, 0u);
    Shot("3-TaskWindow");
    ASSERT_TRUE(m_session.CloseWindow(tasks, kNewcomerTimeoutMs));
    const unsigned long first = m_session.WaitForWindow(kNewcomerTitle, kNewcomerTimeoutMs);
    ASSERT_NE(first, 0u);
    const QList<ShownWidget> frame = WaitForShown([](const ShownWidget& widget) {
        return widget.name == "CMainFrame" && widget.state == "maximized" && widget.place.width() >= 1200;
    });
    EXPECT_FALSE(frame.isEmpty()) << "the main window does not fill the screen";
    Shot("4-MainWindow");
    EXPECT_EQ(m_session.CloseAndWaitForExit(first, kNewcomerTimeoutMs), 0);

    // 2. A score file from the command line (a double click does the same):
    // the score at once, no start-up window over it.
    const QString strScore = m_session.HomePath() + "/etude.roz";
    {
        qv::CQuavermill4Doc document;
        auto* pScore = new qv::CScore;
        document.SetScore(pScore);
        pScore->InsertPartUndoable(document.CreateTransaction(), 0);
        ASSERT_TRUE(document.OnSaveDocument(strScore.toUtf8().constData()));
    }
    ASSERT_TRUE(m_session.StartProgram({strScore}));
    const QString strScoreTitle = kNewcomerTitle + " - etude";
    const unsigned long scoreWindow = m_session.WaitForWindow(strScoreTitle, kNewcomerTimeoutMs);
    ASSERT_NE(scoreWindow, 0u) << "no window names the score";
    EXPECT_EQ(m_session.WaitForWindow("Welcome", 1000), 0u);
    Shot("5-ScoreFromTheCommandLine");

    // The document window maximised by its title bar's button: the title
    // names the score as the document area shows a maximised window's name;
    // restored (the middle of the buttons the menu bar then holds), it names
    // the score again (it fell back to the program's name).
    QList<ShownWidget> widgets = WaitForShown([](const ShownWidget& widget) {
        return widget.className.contains("MdiSubWindow") && widget.place.height() > 100;
    });
    const auto subWindow = std::find_if(widgets.begin(), widgets.end(), [](const ShownWidget& widget) {
        return widget.className.contains("MdiSubWindow");
    });
    ASSERT_NE(subWindow, widgets.end());
    const QPoint corner = ScreenPointOf(widgets, *subWindow) +
                          QPoint(subWindow->place.width() / 2, -subWindow->place.height() / 2);
    ClickAt(corner + QPoint(-46, 11));
    widgets = WaitForShown([](const ShownWidget& widget) { return widget.className == "QMdi::ControllerWidget"; });
    const auto controls = std::find_if(widgets.begin(), widgets.end(), [](const ShownWidget& widget) {
        return widget.className == "QMdi::ControllerWidget";
    });
    ASSERT_NE(controls, widgets.end()) << "the document window was not maximised";
    EXPECT_NE(m_session.WaitForWindow(kNewcomerTitle + " - [etude]", 5000), 0u) << "the title lost the score's name";
    Shot("6-DocumentMaximised");
    ClickAt(ScreenPointOf(widgets, *controls));
    EXPECT_NE(m_session.WaitForWindow(strScoreTitle, 5000), 0u) << "restored, the title lost the score's name";
    Shot("7-DocumentRestored");

    // A zoom with the wheel over the score: the status bar's percentage grows.
    widgets = ReadShownWidgets(m_strProbe);
    const auto mdi = std::find_if(widgets.begin(), widgets.end(),
                                  [](const ShownWidget& widget) { return widget.name == "mdiArea"; });
    ASSERT_NE(mdi, widgets.end());
    const QPoint score = ScreenPointOf(widgets, *mdi);
    m_session.Xdotool({"mousemove", "--sync", QString::number(score.x()), QString::number(score.y())});
    m_session.Xdotool({"keydown", "ctrl", "click", "4", "keyup", "ctrl"});
    EXPECT_FALSE(WaitForShown([](const ShownWidget& widget) { return widget.title.trimmed() == "119%"; }).isEmpty())
        << "the wheel did not zoom in";
    Shot("8-Zoomed");
    EXPECT_EQ(m_session.CloseAndWaitForExit(scoreWindow, kNewcomerTimeoutMs), 0) << "an unchanged score asked";

    // 3. A MusicXML file from the command line, changed (everything
    // selected and deleted): quitting asks.
    const QString strXml = m_session.HomePath() + "/flute.musicxml";
    {
        QFile file(strXml);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kNewcomerMusicXml);
    }
    ASSERT_TRUE(m_session.StartProgram({strXml}));
    const unsigned long xmlWindow = m_session.WaitForWindow(kNewcomerTitle + " - flute", kNewcomerTimeoutMs);
    ASSERT_NE(xmlWindow, 0u) << "no window names the MusicXML file";
    Shot("9-MusicXmlFromTheCommandLine");
    widgets = ReadShownWidgets(m_strProbe);
    const auto area = std::find_if(widgets.begin(), widgets.end(),
                                   [](const ShownWidget& widget) { return widget.name == "mdiArea"; });
    ASSERT_NE(area, widgets.end());
    ClickAt(ScreenPointOf(widgets, *area));
    m_session.Xdotool({"key", "ctrl+a", "Delete"});
    QThread::msleep(500);
    m_session.RequestClose(xmlWindow);
    const unsigned long question = m_session.WaitForOtherWindow(kNewcomerTitle, xmlWindow, kNewcomerTimeoutMs);
    ASSERT_NE(question, 0u) << "the program ended without asking about the changed score";
    Shot("10-QuitAsks");
    // No: nothing is saved, the program ends.
    m_session.Xdotool({"windowfocus", "--sync", QString::number(question)});
    m_session.Xdotool({"key", "alt+n"});
    EXPECT_EQ(m_session.WaitForExit(kNewcomerTimeoutMs), 0);
    EXPECT_FALSE(QFile::exists(m_session.HomePath() + "/flute.roz"));
}
