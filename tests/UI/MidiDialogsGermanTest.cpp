// The MIDI dialogs whose own tests check only their English texts, opened in
// German: the title and one control each, with a picture kept among the
// artefacts.
#include "MIDI/Midi.h"
#include "ScoreWindowKit.h"
#include "Shell/JukeboxDialog.h"
#include "Shell/JukeboxFloating.h"
#include "UI/Midi2ScoreDialog.h"
#include "UI/MidiMetronomeDialog.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <functional>
#include <memory>

namespace qv {
namespace {

// The check follows the widget's real type, since the dialogs keep their texts in buttons and
// labels alike. A name that finds no child gives null, both casts then give null too, and the call
// ends in the same failure as a child of another type. That failure does not stop the test; the
// empty string returned then fails the caller's comparison as well.
QString ShownText(QWidget* pWindow, const char* pszName)
{
    QWidget* pChild = pWindow->findChild<QWidget*>(pszName);
    if (auto* pButton = qobject_cast<QAbstractButton*>(pChild))
        return pButton->text();
    if (auto* pLabel = qobject_cast<QLabel*>(pChild))
        return pLabel->text();
    ADD_FAILURE() << pszName << " is no button or label";
    return QString();
}

TEST(MidiDialogsGerman, JukeboxConversionAndMetronomeSpeakGerman)
{
    // Installed before a dialog is built, so that texts looked up during creation come out in
    // German. An ASSERT that leaves the test early skips the removal at the end, but the
    // translator's destructor takes it out of the application too.
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    QCoreApplication::installTranslator(&translator);
    CMidi midi;
    const struct {
        const char* pszShot;
        // Called once per turn of the loop, so one dialog exists at a time. The caller owns the
        // result; null means Create failed and the dialog is already deleted.
        std::function<CDialog*()> open; // shown and created, not run
        const char* pszTitle;
        const char* pszChild;
        const char* pszText;
    } kDialogs[] = {
        {"Midi2ScoreDialog_de",
         [&midi]() -> CDialog* {
             auto* pDialog = new CMidi2ScoreDialog(&midi);
             return pDialog->Create(CMidi2ScoreDialog::IDD) ? pDialog : (delete pDialog, nullptr);
         },
         "MIDI nach ROZ", "static5", "Höchstzahl der Stimmen"},
        {"MidiMetronomeDialog_de",
         []() -> CDialog* {
             auto* pDialog = new CMidiMetronomeDialog;
             return pDialog->Create(CMidiMetronomeDialog::IDD) ? pDialog : (delete pDialog, nullptr);
         },
         "Metronom-Einstellungen", "checkBoxMetronome", "Metronom ein"},
        {"JukeboxDialog_de",
         []() -> CDialog* {
             auto* pDialog = new CJukeboxDialog;
             return pDialog->Create(CJukeboxDialog::IDD) ? pDialog : (delete pDialog, nullptr);
         },
         "Jukebox", "add", "Datei hinzufügen"},
        // The player has no title bar text of its own.
        {"JukeboxFloating_de", [] { return CJukeboxFloating::GetInstance(true, nullptr); }, "", "static0",
         "Als Nächstes"},
    };
    for (const auto& entry : kDialogs) {
        SCOPED_TRACE(entry.pszShot);
        // Owns the dialog for this turn only, the player's instance included, and deletes it
        // before the next entry opens.
        std::unique_ptr<CDialog> pDialog(entry.open());
        ASSERT_NE(pDialog, nullptr);
        QWidget* pWindow = pDialog->GetSafeHwnd();
        ASSERT_NE(pWindow, nullptr);
        pWindow->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(pWindow->windowTitle(), QString::fromUtf8(entry.pszTitle));
        EXPECT_EQ(ShownText(pWindow, entry.pszChild), QString::fromUtf8(entry.pszText));
        qv::testing::KeepWindowShot(pWindow, entry.pszShot);
    }
    // The loop's unique_ptr deleted the player, so asking with false must find no instance left
    // over.
    EXPECT_EQ(CJukeboxFloating::GetInstance(false, nullptr), nullptr) << "the player went with its window";
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
} // namespace qv
