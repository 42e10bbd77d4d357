// The program's preferences as the score and its views read them: a choice
// made in the Properties dialog reaches the code that uses it, and settings
// outside the dialog's pages still read and store as before.
#include "AppTestSupport.h"
#include "PreferencesDialogTestSupport.h"

#include "Ids/PropertyIds.h"
#include "Shell/Quavermill4.h"
#include "Score/ApplicationProperty.h"
#include "Score/Arpeggio.h"
#include "Score/Pagging/ScoreContext.h"

#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>

using namespace qv;
using namespace qv::testing;

namespace {

constexpr int kReadersUnits = 48;
constexpr int kReadersCalibration = 49;
// Format Score's lengths per user unit.
constexpr int kReadersInchFactor = 9144;
constexpr int kReadersCentimetreFactor = 3600;

// Puts back values of the owner set, stored, when it goes.
class OwnerValueGuard {
public:
    OwnerValueGuard(PropertyId nInt, PropertyId nDword)
        : m_nInt(nInt), m_nDword(nDword), m_nIntValue(TheApp().GetInt(nInt)), m_nDwordValue(TheApp().GetDword(nDword))
    {
    }
    ~OwnerValueGuard()
    {
        TheApp().SetInt(m_nInt, m_nIntValue);
        TheApp().SetDword(m_nDword, m_nDwordValue);
    }

private:
    PropertyId m_nInt;
    PropertyId m_nDword;
    int m_nIntValue;
    DWORD m_nDwordValue;
};

} // namespace

// The ruler and Format Score show lengths in the unit of the Units page.
TEST(PreferencesReaders, CentimetresChosenOnTheUnitsPageReachTheRulerAndFormatScore)
{
    PreferencesValueGuard guard({PropertyId(kReadersUnits), PropertyId(kReadersCalibration)});
    TheApp().SetLocalInt(kReadersUnits, 0);
    EXPECT_EQ(ScoreContext::GetUserUnitFactor(), kReadersInchFactor);
    EXPECT_EQ(ApplicationIntProperty(kReadersUnits, 1), 0); // the ruler's reading: inches

    WhilePreferencesOpen([](CDialogPropertiesManager& dialog) {
        PreferencesChild<QComboBox>(dialog, "cbPageUnits")->setCurrentIndex(1);
        dialog.OnOK();
    });
    ASSERT_EQ(RunPropertiesDialog(*TheApp().GetLocalSet(), nullptr, FALSE, -1), IDOK);
    EXPECT_EQ(TheApp().GetLocalInt(kReadersUnits), 1);
    EXPECT_EQ(ScoreContext::GetUserUnitFactor(), kReadersCentimetreFactor);
    EXPECT_EQ(ApplicationIntProperty(kReadersUnits, 0), 1);
}

// Each property reads from the set that declares it: the pages' items from
// the local set, the program's other settings (integers, unsigned words)
// from the owner set; the default answers for an id nobody declares.
TEST(PreferencesReaders, EveryPropertyReadsAndStoresWhereItIsDeclared)
{
    constexpr PropertyId kDynamicsMezzoPiano = 1034; // Dynamics page
    constexpr PropertyId kShowTabRhythm = 72;        // Tablature page
    constexpr PropertyId kCrescendoBegin = 1028;     // Dynamics page
    constexpr PropertyId kTrillSpeed = 1030;         // owner set
    constexpr PropertyId kVoiceColouring = 160;      // owner set, an unsigned word
    PreferencesValueGuard guard({kDynamicsMezzoPiano, kShowTabRhythm, kCrescendoBegin});
    OwnerValueGuard ownerGuard(kTrillSpeed, kVoiceColouring);

    TheApp().SetLocalInt(kDynamicsMezzoPiano, 57);
    TheApp().SetLocalBool(kShowTabRhythm, FALSE);
    TheApp().SetInt(kTrillSpeed, 12);
    TheApp().SetDword(kVoiceColouring, 2);
    EXPECT_EQ(ApplicationIntProperty(kDynamicsMezzoPiano, 0), 57);
    EXPECT_FALSE(ApplicationBoolProperty(kShowTabRhythm, true));
    EXPECT_EQ(ApplicationIntProperty(kTrillSpeed, 8), 12);
    EXPECT_EQ(ApplicationIntProperty(kVoiceColouring, 0), 2);
    EXPECT_EQ(ApplicationIntProperty(99999, 7), 7);
    EXPECT_TRUE(ApplicationBoolProperty(99999, true));

    // "Apply these settings for all future files" stores into the page's item.
    SetApplicationIntProperty(kCrescendoBegin, 75);
    EXPECT_EQ(TheApp().GetLocalInt(kCrescendoBegin), 75);
    EXPECT_EQ(ApplicationIntProperty(kCrescendoBegin, 70), 75);

    // A new arpeggio takes the spread the program keeps (default 32).
    CArpeggioChunk arpeggio(1, 0);
    EXPECT_EQ(arpeggio.GetPlaybackSpread(), TheApp().GetInt(PROP_ARPEGGIO_SPREAD));
}
