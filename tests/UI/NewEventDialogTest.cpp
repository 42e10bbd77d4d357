// "Create New Event": the kinds offered under a mask and in a score's
// control track, the subtypes of controllers and meta events, OK with no
// kind at all, and the form in German. New in the event list is tested
// with the list.
#include "ScoreWindowKit.h"

#include "UI/NewEventDialog.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>


namespace qv {
namespace {

using qv::testing::KeepWindowShot;

// Checks what the new event dialog offers and what it gives back. A caller sets the members before
// Create: the status, the mask of allowed kinds and the score and control track flags. These
// decide the entries of the kind box, and the kind selected there refills or empties the subtype
// box. OK writes the choice back to m_nStatus and m_nSubtype, so the status serves as both input
// and result.
QStringList ComboItems(const QComboBox* pCombo)
{
    QStringList items;
    for (int i = 0; i < pCombo->count(); ++i)
        items << pCombo->itemText(i);
    return items;
}

template <typename T>
T* NewEventChild(QWidget* pWindow, const char* pszName)
{
    T* pChild = pWindow->findChild<T*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

// Members that limit the choice must be set before this call, since the boxes are filled by the
// time it returns.
void OpenNewEventDialog(CNewEventDialog& dialog)
{
    ASSERT_TRUE(dialog.Create(CNewEventDialog::IDD));
    dialog.GetSafeHwnd()->show();
    QCoreApplication::processEvents();
}

TEST(NewEventDialog, OffersTheKindsInOrderAndTheSubtypesOfControllersAndMetaEvents)
{
    CNewEventDialog dialog;
    // 144 is 0x90, the MIDI status of Note On on the first channel, which is the kind expected to
    // be selected at index 0.
    dialog.m_nStatus = 144;
    OpenNewEventDialog(dialog);
    QWidget* pWindow = dialog.GetSafeHwnd();
    EXPECT_EQ(pWindow->windowTitle(), QString("Create New Event"));
    auto* pKinds = NewEventChild<QComboBox>(pWindow, "comboBoxEventType");
    auto* pSubtypes = NewEventChild<QComboBox>(pWindow, "comboBoxEventSubtype");
    // "System Exclusive" appears twice, so a kind cannot be picked by its text alone; the test
    // selects by index.
    EXPECT_EQ(ComboItems(pKinds), (QStringList{"Note On", "Control Change", "System Exclusive", "System Exclusive",
                                          "Program Change", "Poly. key press.", "Channel Pressure",
                                          "Pitch Bend Change", "Meta Event"}));
    EXPECT_EQ(pKinds->currentIndex(), 0);
    EXPECT_FALSE(pSubtypes->isEnabled());
    EXPECT_FALSE(NewEventChild<QLabel>(pWindow, "labelEventSubtype")->isEnabled());
    pKinds->setCurrentIndex(1);
    EXPECT_TRUE(pSubtypes->isEnabled());
    EXPECT_EQ(pSubtypes->count(), 72);
    EXPECT_EQ(pSubtypes->itemText(0), QString("@ Bank"));
    // The 72 rows reach up to controller 127, so the list has gaps and a row is not a controller
    // number. The number travels as item data: row 71 carries 127.
    EXPECT_EQ(dialog.m_comboSubtype.GetItemData(pSubtypes->count() - 1), DWORD_PTR(127));
    KeepWindowShot(pWindow, "NewEventDialog");
    pKinds->setCurrentIndex(8);
    EXPECT_EQ(pSubtypes->count(), 17);
    // End of Track is not offered; in a standard MIDI file it closes each track and occurs there
    // once.
    EXPECT_FALSE(ComboItems(pSubtypes).contains("# End of Track"));
    EXPECT_TRUE(ComboItems(pSubtypes).contains("# Tempo"));
    // Program Change has no subtypes, so the meta events of the previous choice must be cleared,
    // not just disabled.
    pKinds->setCurrentIndex(4);
    EXPECT_EQ(pSubtypes->count(), 0);
    EXPECT_FALSE(pSubtypes->isEnabled());
    pKinds->setCurrentIndex(1);
    pSubtypes->setCurrentIndex(3); // controller 4
    NewEventChild<QDialogButtonBox>(pWindow, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    // 176 is 0xB0, Control Change with a channel part of zero. The subtype is the controller
    // number 4, not the selected row 3.
    EXPECT_EQ(dialog.m_nStatus, 176);
    EXPECT_EQ(dialog.m_nSubtype, 4);
}

TEST(NewEventDialog, AScoresControlTrackTakesOnlyTempoAndTimeSignatures)
{
    CNewEventDialog dialog;
    dialog.m_wAllowedKinds = CNewEventDialog::kKindMeta;
    dialog.m_bLinkedToScore = TRUE;
    dialog.m_bControlTrack = TRUE;
    OpenNewEventDialog(dialog);
    QWidget* pWindow = dialog.GetSafeHwnd();
    // The mask leaves a single kind, and it is already selected on opening: the subtype box is
    // filled without a choice being made. With both flags set, the 17 meta subtypes shrink to two.
    EXPECT_EQ(ComboItems(NewEventChild<QComboBox>(pWindow, "comboBoxEventType")), QStringList{"Meta Event"});
    EXPECT_EQ(ComboItems(NewEventChild<QComboBox>(pWindow, "comboBoxEventSubtype")), (QStringList{"# Tempo", "# Time Signature"}));
}

TEST(NewEventDialog, AMaskWithoutKindsGivesNoEvent)
{
    CNewEventDialog dialog;
    dialog.m_wAllowedKinds = 0;
    dialog.m_nStatus = 144;
    OpenNewEventDialog(dialog);
    QWidget* pWindow = dialog.GetSafeHwnd();
    EXPECT_EQ(NewEventChild<QComboBox>(pWindow, "comboBoxEventType")->count(), 0);
    NewEventChild<QDialogButtonBox>(pWindow, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    // The status went in as 144, so zero shows that OK overwrote it. A caller can read status 0 as
    // no event chosen.
    EXPECT_EQ(dialog.m_nStatus, 0);
    EXPECT_EQ(dialog.m_nSubtype, 0);
}

TEST(NewEventDialogGerman, TheDialogSpeaksGerman)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    // Installed before the dialog is created, so that its texts are looked up in German. A failed
    // load has already ended the test by then, with nothing to undo.
    QCoreApplication::installTranslator(&translator);
    {
        // The inner block destroys the dialog before the translator is removed, so no open window
        // receives the language change that Qt sends out on removal.
        CNewEventDialog dialog;
        OpenNewEventDialog(dialog);
        EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("Neues Ereignis erstellen"));
        EXPECT_EQ(NewEventChild<QLabel>(dialog.GetSafeHwnd(), "labelEventType")->text(), QString("Ereignistyp:"));
        KeepWindowShot(dialog.GetSafeHwnd(), "NewEventDialog_de");
    }
    // Translators apply to the whole application; left installed, this one would turn the English
    // texts expected by other tests into German.
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
} // namespace qv
