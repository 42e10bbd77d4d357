// A real instrument's editor on an X display (test_shell_app_xvfb): the
// main window's editor command opens the window of Nekobi (Debian's
// dpf-plugins-vst), sized as the plug-in asks, with the plug-in's own view
// drawn in it; the command again hides it.
#include "AppTestSupport.h"
#include "BackgroundWait.h"
#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"

#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/NativeSounds/Vst/VstDevice.h"
#include "MIDI/NativeSounds/Vst/VstHost.h"
#include "MIDI/NativeSounds/Vst/VstPlugin.h"
#include "MIDI/NativeSounds/Vst/VstPluginsModel.h"
#include "MissingPrerequisite.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"
#include "Mac/MacMFC/WinApi/WaveOut.h"
#include "Mac/MacMFC/Windows/Timers.h"
#include "Shell/Quavermill4.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include <set>
#include <string>

namespace qv {
namespace {

using qv::testing::TheApp;

// The editor window as the X server shows it, the plug-in's own window in
// it included (a grab of the Qt widget would leave that out).
QImage ScreenImageOf(const QWidget* pWindow)
{
    return pWindow->screen()->grabWindow(pWindow->winId()).toImage();
}

// Mesa's GL driver, loaded for the plug-in's view, keeps blocks that only its
// own globals point to; unloaded with the plug-in, they would read as leaks.
// Held loaded (a reference of our own) the leak checker finds them reachable.
void HoldGlDriversLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* pInfo, size_t, void*) {
            if (pInfo->dlpi_name != nullptr && std::strstr(pInfo->dlpi_name, "_dri.so") != nullptr)
                dlopen(pInfo->dlpi_name, RTLD_NOW | RTLD_NOLOAD);
            return 0;
        },
        nullptr);
}

int ColourCount(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return int(colours.size());
}

TEST(VstEditorXvfbTest, ASystemInstrumentsEditorOpensThroughTheEditorCommand)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_FAIL() << "needs the X server of test_shell_app_xvfb, not "
                     << QGuiApplication::platformName().toStdString();
    const QString strNekobi = "/usr/lib/vst/Nekobi-vst.so";
    if (!QFile::exists(strNekobi))
        QV_MISSING_PREREQUISITE("Nekobi-vst.so of dpf-plugins-vst is not installed");
    const auto nekobi = CVstPluginsModel::Probe(CString(strNekobi));
    ASSERT_TRUE(nekobi.has_value()) << "an instrument";
    const CString strInUse = TheApp().GetString(PROP_VST_PLUGINS_IN_USE);
    CVstPluginsModel::VstPlugin chosen = *nekobi;
    chosen.m_nFlags |= CNativePluginsModel::kFlagDefault;
    TheApp().SetString(PROP_VST_PLUGINS_IN_USE, CString(CVstPluginsModel::Piece(chosen)));
    SetWaveOutBackEnd(WaveOutBackEnd::null);
    InstallMultimediaTimerHooks();
    HMIDIOUT hmo = nullptr;
    ASSERT_EQ(NativeSoundsOpen(&hmo, kVstDeviceIndex), 0u);
    auto* pDevice = dynamic_cast<CVstDevice*>(GetNativeSoundsDevice(kVstDeviceIndex));
    ASSERT_NE(pDevice, nullptr);
    int nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;
    ASSERT_TRUE(pDevice->GetHost().GetModule(0)->GetEffect().GetEditor()->GetRect(nLeft, nTop, nRight, nBottom));

    GetCommandRegistry().UpdateAllActions();
    QVQtAction* pAction = GetCommandRegistry().FindAction(ID_VST_EDITOR);
    ASSERT_NE(pAction, nullptr);
    ASSERT_TRUE(pAction->isEnabled());
    pAction->trigger();
    ASSERT_TRUE(pDevice->IsEditorWindowVisible(0));
    QWidget* pWindow = nullptr;
    for (QWidget* pTop : QApplication::topLevelWidgets()) {
        if (pTop->objectName() == "CVstEditorWnd" && pTop->isVisible())
            pWindow = pTop;
    }
    ASSERT_NE(pWindow, nullptr);
    EXPECT_EQ(pWindow->windowTitle(), "Nekobi");
    // The client area the plug-in asked for, not the stand-in for an empty
    // rectangle.
    EXPECT_GT(nRight - nLeft, 0);
    EXPECT_GT(nBottom - nTop, 0);
    EXPECT_EQ(pWindow->size(), QSize(nRight - nLeft, nBottom - nTop));

    // The plug-in draws on its idle calls: an empty window is one colour.
    QImage shown;
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        shown = ScreenImageOf(pWindow);
    } while (ColourCount(shown) < 64 && clock.elapsed() < test::kBackgroundWaitMs);
    EXPECT_GE(ColourCount(shown), 64) << "the plug-in's view did not appear";
    HoldGlDriversLoaded();
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    EXPECT_TRUE(shown.save(strFolder + "/VstEditorWnd.xvfb.png"));

    GetCommandRegistry().UpdateAllActions();
    pAction->trigger();
    EXPECT_FALSE(pDevice->IsEditorWindowVisible(0));
    EXPECT_EQ(NativeSoundsClose(hmo), 0u);
    SetWaveOutBackEnd(WaveOutBackEnd::automatic);
    TheApp().SetString(PROP_VST_PLUGINS_IN_USE, strInUse);
}

} // namespace
} // namespace qv
