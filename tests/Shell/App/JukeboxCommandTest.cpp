// Playback > Jukebox... (22445): the play list dialog edits the jukebox's
// list in place (add, remove, move, with the selection as a user expects),
// keeps the pause between files only on "Play this list", and greys that
// button while something plays. "Play this list" shows the floating player,
// which plays the list, names the file playing and the next one, pauses and
// resumes (button or space bar), is dragged by its surface, and when closed
// stops the music and brings the list back. The command raises an open
// player instead of opening the list. Playback runs on the driven timer.
#include "AppTestSupport.h"

#include "Ids/CommandIds.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "Shell/Jukebox.h"
#include "Shell/Quavermill4Doc.h"
#include "UI/DrivenPlaybackFixture.h"
#include "Shell/JukeboxDialog.h"
#include "Shell/JukeboxFloating.h"

#include "Mac/MacMFC/Commands/QVQtAction.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace qv;
using qv::testing::CommandAction;
using qv::testing::RunPostedTasks;

namespace {

std::string JukeboxSuiteFile(const char* pszName)
{
    return std::string(QV_SHARED_DATA_DIR) + "/midi-suite/" + pszName;
}

void KeepJukeboxShot(QWidget* pWidget, const char* pszName)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    EXPECT_TRUE(pWidget->grab().save(strFolder + "/" + pszName + ".png")) << pszName;
}

QStringList JukeboxRows(QDialog* pDialog)
{
    QStringList rows;
    auto* pList = pDialog->findChild<QListWidget*>("listWidget");
    for (int i = 0; pList != nullptr && i < pList->count(); ++i)
        rows << pList->item(i)->text();
    return rows;
}

QPushButton* JukeboxButton(QDialog* pDialog, const char* pszName)
{
    auto* pButton = pDialog->findChild<QPushButton*>(pszName);
    EXPECT_NE(pButton, nullptr) << pszName;
    return pButton;
}

QPushButton* JukeboxBoxButton(QWidget* pDialog, QDialogButtonBox::StandardButton which)
{
    auto* pBox = pDialog->findChild<QDialogButtonBox*>("buttonBox");
    return pBox != nullptr ? pBox->button(which) : nullptr;
}

// "Close Jukebox", as the user closes the list (the dialog's reject does
// nothing of itself).
void CloseJukeboxDialog(QWidget* pDialog)
{
    if (QPushButton* pClose = JukeboxBoxButton(pDialog, QDialogButtonBox::Cancel))
        pClose->click();
}

// Runs the command; each step gets the play list dialog that opened (the
// count of steps run is returned).
int RunJukeboxCommand(const std::vector<std::function<void(QDialog*)>>& steps)
{
    int nRan = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr || pDialog->objectName() != "CJukeboxDialog" || nRan >= int(steps.size()))
            return;
        steps[size_t(nRan++)](pDialog);
        if (QApplication::activeModalWidget() == pDialog)
            CloseJukeboxDialog(pDialog);
    });
    watch.start(10);
    CommandAction(ID_JUKEBOX)->trigger();
    return nRan;
}

void SendJukeboxKey(QWidget* pWidget, int nKey)
{
    QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier, nKey == Qt::Key_Space ? " " : "");
    QCoreApplication::sendEvent(pWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, Qt::NoModifier, nKey == Qt::Key_Space ? " " : "");
    QCoreApplication::sendEvent(pWidget, &release);
    RunPostedTasks();
}

void SendJukeboxMouse(QWidget* pWidget, QEvent::Type type, QPoint at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(pWidget->mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &event);
}

template <typename T>
T* PlayerPart(CJukeboxFloating* pPlayer, const char* pszName)
{
    T* pPart = pPlayer->GetSafeHwnd() != nullptr ? pPlayer->GetSafeHwnd()->findChild<T*>(pszName) : nullptr;
    EXPECT_NE(pPart, nullptr) << pszName;
    return pPart;
}

// A play list dialog that stays open longer than any step takes means the
// test lost its way: it fails and the dialog is closed, so that the run goes
// on. Anything else that stops the run aborts it after two minutes.
class JukeboxHangGuard {
public:
    JukeboxHangGuard()
        : m_watchdog([this] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::minutes(2), [this] { return m_bFinished; })) {
                  std::fputs("JukeboxCommandTest: the test hung; aborted\n", stderr);
                  std::abort();
              }
          })
    {
        QObject::connect(&m_modalCheck, &QTimer::timeout, [this] {
            QWidget* pModal = QApplication::activeModalWidget();
            if (pModal != m_pModal) {
                m_pModal = pModal;
                m_modalSince.start();
                return;
            }
            if (pModal != nullptr && m_modalSince.elapsed() > 10000) {
                ADD_FAILURE() << "a dialog stayed open: " << pModal->objectName().toStdString();
                CloseJukeboxDialog(pModal);
                m_modalSince.start();
            }
        });
        m_modalCheck.start(200);
    }
    ~JukeboxHangGuard()
    {
        {
            std::lock_guard lock(m_mutex);
            m_bFinished = true;
        }
        m_done.notify_one();
        m_watchdog.join();
    }

private:
    QTimer m_modalCheck;
    QPointer<QWidget> m_pModal;
    QElapsedTimer m_modalSince;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_bFinished = false;
    std::thread m_watchdog;
};

class JukeboxCommandTest : public qv::testing::DrivenPlaybackFixture {
protected:
    void SetUp() override
    {
        DrivenPlaybackFixture::SetUp();
        m_pGuard = std::make_unique<JukeboxHangGuard>();
        m_previousRunner = QVQtFileDialog::SetRunner([this](FileDialogRequest& request) {
            m_filters = request.filter;
            return m_chosen;
        });
        CJukebox* pJukebox = GetJukebox(true);
        pJukebox->m_playList.clear();
        pJukebox->m_nPauseSeconds = CJukebox::kDefaultPause;
    }
    void TearDown() override
    {
        if (CJukeboxFloating* pPlayer = CJukeboxFloating::GetInstance(false, nullptr))
            delete pPlayer;
        GetJukebox(true)->Stop();
        RunPostedTasks();
        QVQtFileDialog::SetRunner(m_previousRunner);
        m_pGuard.reset();
        DrivenPlaybackFixture::TearDown();
    }

    std::unique_ptr<JukeboxHangGuard> m_pGuard;
    FileDialogRunner m_previousRunner;
    QStringList m_chosen;
    QString m_filters;
};

TEST_F(JukeboxCommandTest, ThePlayListIsEditedInPlaceAndThePauseKeptOnlyOnPlay)
{
    CJukebox* pJukebox = GetJukebox(false);
    const int nRan = RunJukeboxCommand({[&](QDialog* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), QString("Jukebox"));
        EXPECT_EQ(JukeboxBoxButton(pDialog, QDialogButtonBox::Ok)->text(), QString("Play this list"));
        EXPECT_EQ(JukeboxBoxButton(pDialog, QDialogButtonBox::Cancel)->text(), QString("Close Jukebox"));
        auto* pSlider = pDialog->findChild<QSlider*>("pauseSlider");
        ASSERT_NE(pSlider, nullptr);
        EXPECT_EQ(pSlider->minimum(), 0);
        EXPECT_EQ(pSlider->maximum(), 5);
        EXPECT_EQ(pSlider->value(), 2);
        auto* pList = pDialog->findChild<QListWidget*>("listWidget");
        ASSERT_NE(pList, nullptr);

        m_chosen = {"/music/a.roz", "/music/b.mid", "c.xml"};
        JukeboxButton(pDialog, "add")->click();
        EXPECT_EQ(m_filters.split(";;"), (QStringList{"Quavermill Files (*.roz)", "MIDI Files (*.rmi *.mid)",
                                                      "Music XML (*.xml *.musicxml *.mxl)", "All Files (*.*, *)"}));
        EXPECT_EQ(JukeboxRows(pDialog), (QStringList{"a.roz", "b.mid", "c.xml"}));
        EXPECT_EQ(pList->currentRow(), -1);

        // Nothing selected, the first row up, the last row down: no change.
        for (const char* pszButton : {"moveup", "movedown", "remove"})
            JukeboxButton(pDialog, pszButton)->click();
        pList->setCurrentRow(0);
        JukeboxButton(pDialog, "moveup")->click();
        pList->setCurrentRow(2);
        JukeboxButton(pDialog, "movedown")->click();
        EXPECT_EQ(JukeboxRows(pDialog), (QStringList{"a.roz", "b.mid", "c.xml"}));

        // A moved entry stays selected.
        pList->setCurrentRow(1);
        JukeboxButton(pDialog, "moveup")->click();
        EXPECT_EQ(JukeboxRows(pDialog), (QStringList{"b.mid", "a.roz", "c.xml"}));
        EXPECT_EQ(pList->currentRow(), 0);
        JukeboxButton(pDialog, "movedown")->click();
        EXPECT_EQ(JukeboxRows(pDialog), (QStringList{"a.roz", "b.mid", "c.xml"}));
        EXPECT_EQ(pList->currentRow(), 1);

        // Adding keeps the selection; the same file may stand twice, and
        // removing its second row takes the first one.
        m_chosen = {"/music/a.roz"};
        JukeboxButton(pDialog, "add")->click();
        EXPECT_EQ(pList->currentRow(), 1);
        pList->setCurrentRow(3);
        JukeboxButton(pDialog, "remove")->click();
        EXPECT_EQ(JukeboxRows(pDialog), (QStringList{"b.mid", "c.xml", "a.roz"}));
        EXPECT_EQ(pList->currentRow(), -1);
        // A cancelled file dialog adds nothing.
        m_chosen = {};
        JukeboxButton(pDialog, "add")->click();
        EXPECT_EQ(JukeboxRows(pDialog).size(), 3);

        pList->setCurrentRow(1);
        KeepJukeboxShot(pDialog, "JukeboxDialog");
        pSlider->setValue(4);
        JukeboxBoxButton(pDialog, QDialogButtonBox::Cancel)->click();
    }});
    EXPECT_EQ(nRan, 1);
    // "Close Jukebox" keeps the list, not the pause, and plays nothing.
    EXPECT_EQ(pJukebox->m_playList, (std::vector<std::string>{"/music/b.mid", "c.xml", "/music/a.roz"}));
    EXPECT_EQ(pJukebox->m_nPauseSeconds, 2);
    EXPECT_EQ(CJukeboxFloating::GetInstance(false, nullptr), nullptr);

    // Opened again: the same list, nothing selected; with a playing score
    // "Play this list" is greyed until it stops.
    CQuavermill4Doc document;
    ASSERT_TRUE(document.OnOpenDocument(JukeboxSuiteFile("test-2-tracks-type-1.mid").c_str()));
    // The dialog listens to a playback that exists; it makes none itself.
    GetMidiPlayback();
    RunJukeboxCommand({[&](QDialog* pDialog) {
        EXPECT_EQ(JukeboxRows(pDialog), (QStringList{"b.mid", "c.xml", "a.roz"}));
        QPushButton* pPlay = JukeboxBoxButton(pDialog, QDialogButtonBox::Ok);
        EXPECT_TRUE(pPlay->isEnabled());
        document.OnPlayPause();
        ASSERT_TRUE(GetMidiPlayback()->IsPlaying());
        EXPECT_FALSE(pPlay->isEnabled());
        document.OnStop();
        EXPECT_TRUE(pPlay->isEnabled());
        CloseJukeboxDialog(pDialog);
    }});
    EXPECT_EQ(CJukeboxFloating::GetInstance(false, nullptr), nullptr);
    GetMidiPlayback()->SetPlayer(nullptr);
}

TEST_F(JukeboxCommandTest, PlayThisListShowsThePlayerWhichPlaysAndClosingItBringsTheListBack)
{
    CJukebox* pJukebox = GetJukebox(false);
    pJukebox->m_playList = {JukeboxSuiteFile("test-2-tracks-type-1.mid"), JukeboxSuiteFile("test-vlq-2-byte.mid")};
    RunJukeboxCommand({[](QDialog* pDialog) {
        pDialog->findChild<QSlider*>("pauseSlider")->setValue(3);
        JukeboxBoxButton(pDialog, QDialogButtonBox::Ok)->click();
    }});
    EXPECT_EQ(pJukebox->m_nPauseSeconds, 3);
    CJukeboxFloating* pPlayer = CJukeboxFloating::GetInstance(false, nullptr);
    ASSERT_NE(pPlayer, nullptr);
    QWidget* pWindow = pPlayer->GetSafeHwnd();
    ASSERT_NE(pWindow, nullptr);
    EXPECT_TRUE(pWindow->isVisible());
    RunPostedTasks();
    auto* pCurrent = PlayerPart<QLineEdit>(pPlayer, "current");
    auto* pNext = PlayerPart<QLineEdit>(pPlayer, "next");
    auto* pLoading = PlayerPart<QLabel>(pPlayer, "loadingStatic");
    auto* pPause = PlayerPart<QPushButton>(pPlayer, "pause");
    ASSERT_TRUE(pCurrent != nullptr && pNext != nullptr && pLoading != nullptr && pPause != nullptr);
    EXPECT_TRUE(IsJukeboxPlaying());
    EXPECT_EQ(pCurrent->text(), QString("test-2-tracks-type-1.mid"));
    EXPECT_EQ(pNext->text(), QString("test-vlq-2-byte.mid"));
    EXPECT_FALSE(pLoading->isVisible());
    // Both names show whole (the boxes of a player fitted to its controls
    // cut them).
    for (QLineEdit* pName : {pCurrent, pNext})
        EXPECT_LT(pName->fontMetrics().horizontalAdvance(pName->text()), pName->contentsRect().width() - 8)
            << pName->objectName().toStdString();
    KeepJukeboxShot(pWindow, "JukeboxFloating");

    // The command now raises the player and opens no list.
    EXPECT_EQ(RunJukeboxCommand({}), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(CJukeboxFloating::GetInstance(false, nullptr), pPlayer);

    // Pause and Resume by the button, then by the space bar; not by the
    // space bar while a player button has the focus; other keys do nothing.
    pPause->click();
    RunPostedTasks();
    EXPECT_EQ(pPause->text(), QString("Resume"));
    EXPECT_FALSE(GetMidiPlayback()->IsPlaying());
    EXPECT_NE(pJukebox->GetCurrentDocument(), nullptr);
    SendJukeboxKey(pWindow, Qt::Key_Space);
    EXPECT_EQ(pPause->text(), QString("Pause"));
    EXPECT_TRUE(GetMidiPlayback()->IsPlaying());
    SendJukeboxKey(pPause, Qt::Key_Space);
    EXPECT_EQ(pPause->text(), QString("Pause"));
    EXPECT_TRUE(GetMidiPlayback()->IsPlaying());
    for (int nKey : {int(Qt::Key_A), int(Qt::Key_Return), int(Qt::Key_Left)})
        SendJukeboxKey(pWindow, nKey);
    EXPECT_EQ(CJukeboxFloating::GetInstance(false, nullptr), pPlayer);
    EXPECT_EQ(pPause->text(), QString("Pause"));
    EXPECT_TRUE(GetMidiPlayback()->IsPlaying());

    // Dragged by its surface.
    const QPoint before = pWindow->pos();
    SendJukeboxMouse(pWindow, QEvent::MouseButtonPress, QPoint(4, 4));
    SendJukeboxMouse(pWindow, QEvent::MouseMove, QPoint(44, 24));
    SendJukeboxMouse(pWindow, QEvent::MouseButtonRelease, QPoint(44, 24));
    EXPECT_EQ(pWindow->pos(), before + QPoint(40, 20));

    // Closing stops the music and brings the list back as it was.
    QStringList rowsAgain;
    QTimer::singleShot(0, [&] { JukeboxBoxButton(pWindow, QDialogButtonBox::Cancel)->click(); });
    int nListed = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr || pDialog->objectName() != "CJukeboxDialog")
            return;
        ++nListed;
        rowsAgain = JukeboxRows(pDialog);
        EXPECT_FALSE(GetMidiPlayback()->IsPlaying());
        CloseJukeboxDialog(pDialog);
    });
    answer.start(10);
    for (int i = 0; i < 50 && nListed == 0; ++i)
        RunPostedTasks();
    answer.stop();
    EXPECT_EQ(nListed, 1);
    EXPECT_EQ(rowsAgain, (QStringList{"test-2-tracks-type-1.mid", "test-vlq-2-byte.mid"}));
    EXPECT_EQ(CJukeboxFloating::GetInstance(false, nullptr), nullptr);
    EXPECT_EQ(pJukebox->GetCurrentDocument(), nullptr);
    EXPECT_FALSE(IsJukeboxPlaying());
}

TEST_F(JukeboxCommandTest, AListWithoutAPlayableFileShowsNoNames)
{
    GetJukebox(false)->m_playList = {"/no/such/file.roz"};
    RunJukeboxCommand({[](QDialog* pDialog) { JukeboxBoxButton(pDialog, QDialogButtonBox::Ok)->click(); }});
    CJukeboxFloating* pPlayer = CJukeboxFloating::GetInstance(false, nullptr);
    ASSERT_NE(pPlayer, nullptr);
    RunPostedTasks();
    EXPECT_FALSE(IsJukeboxPlaying());
    EXPECT_EQ(PlayerPart<QLineEdit>(pPlayer, "current")->text(), QString("----"));
    EXPECT_EQ(PlayerPart<QLineEdit>(pPlayer, "next")->text(), QString("----"));
    EXPECT_FALSE(PlayerPart<QLabel>(pPlayer, "loadingStatic")->isVisible());
}

} // namespace
