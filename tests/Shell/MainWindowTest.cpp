// The program's main window as a new user first sees it: started under a
// virtual X server of 1600 x 1000 with a fresh profile, photographed into
// the test artefacts, and its visible widgets read by object name through the
// widget probe the test loads into the program.
#include "ShownWidgets.h"
#include "XvfbSession.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>

using qv::testing::FindShown;
using qv::testing::ReadShownWidgets;
using qv::testing::ShownWidget;
using qv::testing::XvfbSession;

namespace {

const QString kMainWindowTitle = QStringLiteral("Quavermill 64 ZR Ballader Edition");
constexpr int kMainWindowTimeoutMs = 60000;

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() : m_session(1600, 1000) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_session.IsReady()) << "Xvfb did not start";
        // A profile with the language chosen, the first start behind it and
        // the start-up windows off.
        auto pSettings = m_session.Settings();
        pSettings->setValue("Language/Language", "English");
        pSettings->setValue("Settings/92", 3);
        pSettings->setValue("Settings/43", 0); // property 67
        pSettings->sync();
        m_strProbeFile = m_session.HomePath() + "/widgets.txt";
        m_session.SetEnvironment("QT_PLUGIN_PATH", QCoreApplication::applicationDirPath() + "/testplugins");
        m_session.SetEnvironment("QT_QPA_GENERIC_PLUGINS", "qvwidgetprobe:" + m_strProbeFile);
    }

    // The widgets once the probe has reported a window that passes the test.
    QList<ShownWidget> WaitForWidgets(const std::function<bool(const QList<ShownWidget>&)>& ready)
    {
        const QDeadlineTimer deadline(kMainWindowTimeoutMs);
        QList<ShownWidget> widgets;
        while (!deadline.hasExpired()) {
            widgets = ReadShownWidgets(m_strProbeFile);
            if (ready(widgets))
                break;
            QThread::msleep(100);
        }
        return widgets;
    }

    void KeepScreenshot(const QString& strName)
    {
        const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
        QDir().mkpath(strFolder);
        const QImage screen = m_session.Screenshot();
        ASSERT_FALSE(screen.isNull());
        EXPECT_TRUE(screen.save(strFolder + "/" + strName + ".png"));
    }

    XvfbSession m_session;
    QString m_strProbeFile;
};

} // namespace

TEST_F(MainWindowTest, AFreshStartShowsTheMainWindowWithMenusDocumentAreaAndStatusBar)
{
    ASSERT_TRUE(m_session.StartProgram({}));
    const unsigned long window = m_session.WaitForWindow(kMainWindowTitle, kMainWindowTimeoutMs);
    ASSERT_NE(window, 0u) << "no main window";
    const QList<ShownWidget> widgets = WaitForWidgets([](const QList<ShownWidget>& shown) {
        const ShownWidget* pFrame = FindShown(shown, "CMainFrame");
        return pFrame != nullptr && pFrame->state == "maximized" && FindShown(shown, "mdiArea") != nullptr;
    });
    QThread::msleep(300);
    KeepScreenshot("MainWindowTest");

    const ShownWidget* pFrame = FindShown(widgets, "CMainFrame");
    ASSERT_NE(pFrame, nullptr) << "the probe saw no main window";
    EXPECT_EQ(pFrame->nDepth, 0);
    EXPECT_EQ(pFrame->title, kMainWindowTitle);
    // Without a stored geometry the window is maximised and fills the
    // screen even where no window manager runs to do it (it stayed at its
    // form's 840 x 583 here).
    EXPECT_EQ(pFrame->state, "maximized");
    EXPECT_EQ(pFrame->place, QRect(0, 0, 1600, 1000));
    for (const char* pszName : {"centralwidget", "mdiArea", "statusbar"}) {
        SCOPED_TRACE(pszName);
        const ShownWidget* pWidget = FindShown(widgets, pszName);
        ASSERT_NE(pWidget, nullptr);
        EXPECT_GT(pWidget->place.width(), 0);
        EXPECT_GT(pWidget->place.height(), 0);
    }
    const auto menuBar = std::find_if(widgets.begin(), widgets.end(),
                                      [](const ShownWidget& widget) { return widget.className == "QMenuBar"; });
    ASSERT_NE(menuBar, widgets.end()) << "no menu bar";
    EXPECT_EQ(menuBar->title, "&File|&Edit|Playback|&Help");
    EXPECT_EQ(menuBar->place.top(), 0);
    // The document area lies between the menu bar and the status bar.
    EXPECT_GT(FindShown(widgets, "mdiArea")->place.top(), menuBar->place.bottom());
    EXPECT_GT(FindShown(widgets, "statusbar")->place.top(), FindShown(widgets, "mdiArea")->place.bottom());

    // The ribbon under the menu bar, Input/Output current and Print Preview hidden.
    const auto tabs = std::find_if(widgets.begin(), widgets.end(), [](const ShownWidget& widget) {
        return widget.className.endsWith("QVQtBlueTabBar");
    });
    ASSERT_NE(tabs, widgets.end()) << "no ribbon";
    EXPECT_EQ(tabs->title, "Input/Output|Note Editor|Tools|Playback|Image Editor");
    const ShownWidget* pPage = FindShown(widgets, "tabInputOutput");
    ASSERT_NE(pPage, nullptr);
    EXPECT_GT(pPage->place.top(), menuBar->place.bottom());
    EXPECT_LT(pPage->place.bottom(), FindShown(widgets, "mdiArea")->place.top());
    EXPECT_EQ(FindShown(widgets, "tabNoteEditor"), nullptr) << "a page behind the current one shows";
    const qsizetype nButtons = std::count_if(widgets.begin(), widgets.end(), [&](const ShownWidget& widget) {
        return widget.className == "qv::CQVToolBtn" && pPage->place.contains(widget.place) &&
               widget.place.size() == QSize(44, 44);
    });
    EXPECT_EQ(nButtons, 12) << "Open, Save, Scan, Recognition, Page Setup, Print Preview, Print, New, Prev, Next, "
                               "MusicXML, MP3";

    // The palette area: bar 0 (rests) above bar 2 (last used) in the first
    // column, bar 1 (notes) in the second, all left of the document area.
    QList<ShownWidget> bars;
    for (const ShownWidget& widget : widgets) {
        if (widget.className == "qv::CPaletteBar")
            bars.append(widget);
    }
    ASSERT_EQ(bars.size(), 3);
    std::sort(bars.begin(), bars.end(), [](const ShownWidget& a, const ShownWidget& b) {
        return std::pair(a.place.left(), a.place.top()) < std::pair(b.place.left(), b.place.top());
    });
    EXPECT_EQ(bars[0].place.left(), bars[1].place.left());
    EXPECT_LT(bars[0].place.top(), bars[1].place.top());
    EXPECT_GT(bars[2].place.left(), bars[0].place.left());
    EXPECT_LT(bars[2].place.right(), FindShown(widgets, "mdiArea")->place.left());
    const qsizetype nPaletteButtons = std::count_if(widgets.begin(), widgets.end(), [&](const ShownWidget& widget) {
        return widget.className == "qv::CQVToolBtn" && widget.place.size() == QSize(30, 30) &&
               bars[0].place.contains(widget.place.center());
    });
    EXPECT_GE(nPaletteButtons, 10) << "the rests of bar 0";

    EXPECT_EQ(m_session.CloseAndWaitForExit(window, kMainWindowTimeoutMs), 0);
    // The geometry is kept for the next start.
    EXPECT_TRUE(m_session.Settings()->contains("Settings/209a"));
}
