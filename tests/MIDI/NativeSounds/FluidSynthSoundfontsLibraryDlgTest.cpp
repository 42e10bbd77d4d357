// The "Soundfonts Library" dialog: the stored library in and out, adding a
// chosen file, removing one, Reset storing the built-in list at once, and
// Cancel keeping the stored list.
#include "MIDI/NativeSounds/FluidSynthSoundfontsLibraryDlg.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

namespace qv {
namespace {

// Drives the soundfonts dialog without a user. The fixture is itself the property owner installed
// as the application, so the dialog reads and writes its soundfont library, and a replaced file
// dialog runner answers with m_strChosen instead of showing a window. Each test stores a library,
// opens the dialog, clicks buttons found by object name, ends with OnOK or OnCancel and compares
// the stored text. SetUp keeps the previous application pointer and runner, and TearDown must put
// both back, since they would otherwise still refer to a destroyed fixture.
class SoundfontsLibraryDlgTest : public ::testing::Test, public IPropertiesOwner {
protected:
    void SetUp() override
    {
        CreateOwnerSet(FALSE);
        // The property set is created and given its defaults before the fixture becomes the
        // application, so code that asks the application finds it filled.
        RegisterSoundfontDefaults(*this);
        m_pPrevious = GetAppPointerSlot();
        GetAppPointerSlot() = this;
        // SetRunner hands back the runner it replaces. The new one records the filter of each
        // request, and an empty m_strChosen stands for a cancelled choice, answered by an empty
        // list.
        m_previousRunner = QVQtFileDialog::SetRunner([this](FileDialogRequest& request) {
            m_requests.push_back(request.filter);
            return m_strChosen.isEmpty() ? QStringList() : QStringList{m_strChosen};
        });
    }
    void TearDown() override
    {
        QVQtFileDialog::SetRunner(m_previousRunner);
        GetAppPointerSlot() = m_pPrevious;
    }
    QListWidget* Open(CFluidSynthSoundfontsLibraryDlg& dialog)
    {
        EXPECT_TRUE(dialog.Create(0));
        dialog.GetSafeHwnd()->show();
        // Handles the events that showing the window has queued, so the tests meet it in its shown
        // state.
        QCoreApplication::processEvents();
        // Gives null when no child list has this object name; the tests assert on that before
        // using it.
        return dialog.GetSafeHwnd()->findChild<QListWidget*>("listWidgetSoundfonts");
    }
    QPushButton* Button(CFluidSynthSoundfontsLibraryDlg& dialog, const char* pszName)
    {
        return dialog.GetSafeHwnd()->findChild<QPushButton*>(pszName);
    }
    std::string Stored() const { return GetString(PROP_SOUNDFONT_LIBRARY).ToStdString(); }

    IPropertiesOwner* m_pPrevious = nullptr;
    FileDialogRunner m_previousRunner;
    QString m_strChosen;
    std::vector<QString> m_requests;
};

TEST_F(SoundfontsLibraryDlgTest, OkStoresTheListAsShownAndTheStoredListComesBackTheSame)
{
    // Stored before the dialog is opened, as the list is filled from the property. The mix of
    // built-in names and a path checks that both forms survive the round trip.
    SetString(PROP_SOUNDFONT_LIBRARY, "FluidR3_GM.sf2;/data/Organ.sf2;GeneralUser_GS_v1.442.sf2");
    CFluidSynthSoundfontsLibraryDlg dialog;
    QListWidget* pList = Open(dialog);
    ASSERT_NE(pList, nullptr);
    QWidget* pWindow = dialog.GetSafeHwnd();
    EXPECT_EQ(pWindow->windowTitle(), "Soundfonts Library");
    EXPECT_EQ(Button(dialog, "btnAddSoundfont")->text(), "Add");
    EXPECT_EQ(Button(dialog, "btnDefault")->text(), "Reset");
    EXPECT_EQ(Button(dialog, "btnRemoveSoundfont")->text(), "Remove");
    ASSERT_EQ(pList->count(), 3);
    EXPECT_EQ(pList->item(1)->text(), "Organ.sf2");
    // Keeps a picture of the dialog in an artefacts folder beside the test program's own folder.
    // mkpath also succeeds when the folder already exists.
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    EXPECT_TRUE(pWindow->grab().save(strFolder + "/SoundfontsLibraryDlg.png"));

    // Untouched, OK stores the same text.
    dialog.OnOK();
    EXPECT_EQ(Stored(), "FluidR3_GM.sf2;/data/Organ.sf2;GeneralUser_GS_v1.442.sf2");
}

TEST_F(SoundfontsLibraryDlgTest, AddAndRemoveChangeOnlyTheListUntilOk)
{
    SetString(PROP_SOUNDFONT_LIBRARY, "FluidR3_GM.sf2;/data/Organ.sf2");
    CFluidSynthSoundfontsLibraryDlg dialog;
    QListWidget* pList = Open(dialog);
    ASSERT_NE(pList, nullptr);
    // Set before the click, because the click runs the file dialog runner before it returns.
    m_strChosen = "/home/me/Strings.sf2";
    Button(dialog, "btnAddSoundfont")->click();
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0], "Soundfont (*.sf2)");
    ASSERT_EQ(pList->count(), 3);
    EXPECT_EQ(pList->item(2)->text(), "Strings.sf2");
    EXPECT_EQ(pList->item(2)->toolTip(), "/home/me/Strings.sf2");
    // A cancelled choice adds nothing.
    m_strChosen.clear();
    Button(dialog, "btnAddSoundfont")->click();
    EXPECT_EQ(pList->count(), 3);
    // Row 1 is Organ.sf2, so FluidR3_GM.sf2 and the newly added Strings.sf2 remain.
    pList->setCurrentRow(1);
    Button(dialog, "btnRemoveSoundfont")->click();
    EXPECT_EQ(pList->count(), 2);
    // The list has changed twice by now, but the property keeps the old text until OnOK.
    EXPECT_EQ(Stored(), "FluidR3_GM.sf2;/data/Organ.sf2");
    dialog.OnOK();
    // The built-in file is written back by name and the added one by its full path, although the
    // list shows only file names.
    EXPECT_EQ(Stored(), "FluidR3_GM.sf2;/home/me/Strings.sf2");
}

TEST_F(SoundfontsLibraryDlgTest, ResetStoresTheBuiltInListAtOnceEvenWhenCancelled)
{
    SetString(PROP_SOUNDFONT_LIBRARY, "/data/Organ.sf2");
    CFluidSynthSoundfontsLibraryDlg dialog;
    QListWidget* pList = Open(dialog);
    ASSERT_NE(pList, nullptr);
    Button(dialog, "btnDefault")->click();
    ASSERT_EQ(pList->count(), 3);
    EXPECT_EQ(pList->item(0)->text(), "FluidR3_GM.sf2");
    dialog.OnCancel();
    // OnCancel does not bring /data/Organ.sf2 back: Reset had already written the built-in list to
    // the property.
    EXPECT_EQ(Stored(), "FluidR3_GM.sf2;SGM-v2.01-YamahaGrand-Guit-Bass-v2.7.sf2;GeneralUser_GS_v1.442.sf2");
}

} // namespace
} // namespace qv
