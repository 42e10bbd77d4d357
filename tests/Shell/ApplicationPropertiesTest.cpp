// The application's and the score document's property declarations, in a
// settings store of the test's own.
#include "Ids/PropertyIds.h"
#include "Shell/ApplicationProperties.h"
#include "Shell/Quavermill4Doc.h"

#include "Mac/MacMFC/Properties/Properties.h"

#include "Mac/MacMFC/Properties/MacPreferences.h"
#include "Mac/MacMFC/Strings/StringTable.h"

#include "IsolatedProfile.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>

using namespace qv;

namespace {

class PropertyOwner : public IPropertiesOwner {};

class ApplicationPropertiesTest : public qv::testing::IsolatedProfileTest {
protected:
    ApplicationPropertiesTest() : IsolatedProfileTest("properties") {}
    // A start of the program: both declaration passes on a new owner.
    static std::unique_ptr<PropertyOwner> Start()
    {
        auto pOwner = std::make_unique<PropertyOwner>();
        DeclareApplicationProperties(*pOwner);
        RegisterApplicationDefaults(*pOwner);
        return pOwner;
    }
};

} // namespace

TEST_F(ApplicationPropertiesTest, AFreshStoreGivesTheDefaults)
{
    auto pApp = Start();
    // Page items live in the local set, the others in the owner set.
    EXPECT_EQ(pApp->GetLocalBool(PROP_SHOW_TASK_WINDOW), TRUE);
    EXPECT_EQ(pApp->GetLocalInt(PROP_SCORE_VIEW_MODE), 1);
    EXPECT_EQ(pApp->GetLocalInt(PROP_AUTOSAVE_RULE), 0);
    EXPECT_EQ(pApp->GetLocalInt(PROP_AUTOSAVE_ACTIONS), 30);
    // The zoom's calibration length, in the page units below.
    const bool bMetric = DefaultDisplayUnit(QLocale::system()) == 1;
    // (kept to two decimals)
    EXPECT_NEAR(pApp->GetLocalDouble(49), bMetric ? 4.3 * 2.54 : 4.3, 0.005);
    EXPECT_EQ(pApp->GetLocalDword(1564), 0x0BADBFu);
    EXPECT_EQ(pApp->GetLocalDword(1299), 0xC0C0C0u);
    EXPECT_EQ(pApp->GetLocalInt(1044), 30);
    EXPECT_EQ(pApp->GetLocalInt(1045), 120);
    EXPECT_EQ(pApp->GetLocalInt(1878), 66);
    EXPECT_EQ(pApp->GetLocalInt(PROP_SHOW_PART_NAMES), 5); // a document property's application-wide value
    EXPECT_EQ(pApp->GetInt(PROP_START_COUNT), 0);
    EXPECT_EQ(pApp->GetDword(PROP_SCAN_OPTIONS), 406u);
    EXPECT_EQ(pApp->GetInt(PROP_SCAN_BRIGHTNESS), -25);
    EXPECT_EQ(pApp->GetInt(227), 317);
    EXPECT_EQ(pApp->GetInt(1060), 210);
    EXPECT_EQ(pApp->GetBool(PROP_SHOW_WELCOME), TRUE);
    EXPECT_TRUE(pApp->GetBinary(PROP_MAIN_WINDOW_GEOMETRY).empty());
    EXPECT_EQ(pApp->GetInt(99999), -1);
    EXPECT_STREQ(pApp->GetLocalSet()->GetName(), "Program Preferences");
    EXPECT_EQ(pApp->GetLocalInt(PROP_DISPLAY_UNIT), DefaultDisplayUnit(QLocale::system()))
        << "the page units of the locale";
}

TEST_F(ApplicationPropertiesTest, PageUnitsFollowTheLocalesMeasurementSystem)
{
    EXPECT_EQ(DefaultDisplayUnit(QLocale(QLocale::German, QLocale::Germany)), 1) << "millimetres";
    EXPECT_EQ(DefaultDisplayUnit(QLocale(QLocale::French, QLocale::France)), 1);
    EXPECT_EQ(DefaultDisplayUnit(QLocale(QLocale::English, QLocale::UnitedStates)), 0) << "inches";
}

TEST_F(ApplicationPropertiesTest, SettingsPersistButRecognitionOptionsStartFromTheirDefaults)
{
    {
        auto pApp = Start();
        pApp->SetInt(PROP_START_COUNT, 12);
        pApp->SetBool(PROP_RECOGNIZE_TEXT, FALSE); // recognition option: text
        pApp->SetInt(PROP_FRETBOARD_STRINGS, 4);
        pApp->SetLocalBool(PROP_NONSTANDARD_STAFF_DEFAULT, TRUE);
        pApp->SetLocalDword(PROP_KARAOKE_BACKGROUND, 0x123456);
    }
    EXPECT_EQ(Profile().GetInt("Settings", "92", -1), 12);

    auto pApp = Start();
    EXPECT_EQ(pApp->GetInt(PROP_START_COUNT), 12);
    EXPECT_EQ(pApp->GetBool(PROP_RECOGNIZE_TEXT), TRUE);
    EXPECT_EQ(pApp->GetInt(PROP_FRETBOARD_STRINGS), 6);
    // The tablature option starts from the preference stored at this start.
    EXPECT_EQ(pApp->GetBool(PROP_RECOGNIZE_TABLATURE), TRUE);
    // The dark theme's karaoke swatches keep their own values.
    EXPECT_EQ(pApp->GetLocalDword(PROP_KARAOKE_BACKGROUND), 0x123456u);
    EXPECT_EQ(pApp->GetLocalDword(8385), 0u);
}

TEST_F(ApplicationPropertiesTest, PageDeclarationsCarryTheirControls)
{
    auto pApp = Start();
    CPropertySet* pSet = pApp->GetLocalSet();
    ASSERT_NE(pSet, nullptr);
    ASSERT_EQ(pSet->GetPages().size(), 12u + 3u); // the program's pages, then those it shares with documents
    EXPECT_EQ(pSet->GetPages().at(0)->m_nTitle, 50002u);

    // The autosave rule: four radio buttons whose ids carry their values.
    const auto& radios = pSet->FindItem(112)->GetControls();
    std::vector<int> ids;
    for (const PropertyControl& control : radios) {
        if (control.m_nKind == PROPERTY_CONTROL_RADIO)
            ids.push_back(control.m_nControlId);
    }
    EXPECT_EQ(ids, (std::vector<int>{112, 113, 114, 115}));

    // A colour: caption, "Change" button with the property's id, swatch with id + 0x4000.
    const auto& colour = pSet->FindItem(1555)->GetControls();
    ASSERT_EQ(colour.size(), 3u);
    EXPECT_EQ(colour[1].m_nKind, PROPERTY_CONTROL_BUTTON);
    EXPECT_EQ(colour[1].m_nControlId, 1555);
    EXPECT_EQ(colour[2].m_nControlId, 1555 + 0x4000);

    // Channel captions are filled with the channel number.
    EXPECT_STREQ(pSet->FindItem(1293)->GetControls()[0].m_labels.at(0), "Channel 10");

    // The scanner page's button runs Select Scanner.
    EXPECT_NE(pSet->FindItem(217), nullptr);
}

TEST_F(ApplicationPropertiesTest, NewDocumentsStartFromTheUsersStoredDefaults)
{
    Profile().WriteInt("Settings", "2030", 1);  // 8240, persistent: part names
    Profile().WriteInt("Settings", "2041", 0);  // 8257, not persistent: bold
    CQuavermill4Doc doc;
    EXPECT_EQ(doc.GetLocalInt(PROP_SHOW_PART_NAMES), 1);
    EXPECT_EQ(doc.GetLocalBool(8257), TRUE);
    EXPECT_EQ(doc.GetLocalInt(PROP_PAGE_NUMBER_ALIGN), 2);
    EXPECT_STREQ(doc.GetLocalString(8286), "Times New Roman");
    EXPECT_STREQ(doc.GetLocalString(8293), "Arial");
    EXPECT_EQ(doc.GetInt(PROP_MEASURE_NUMBER_MEMORY), 2);
    EXPECT_STREQ(doc.GetLocalSet()->GetName(), "Document Preferences");

    // List values are entry indexes: 8245 = 2 is "Middle".
    const auto& controls = doc.GetLocalSet()->FindItem(8245)->GetControls();
    const PropertyControl& list = controls.back();
    ASSERT_EQ(list.m_nKind, PROPERTY_CONTROL_COMBO);
    EXPECT_STREQ(list.m_labels.at(2), "Middle");
    // A document's values change only in the document.
    doc.SetLocalInt(PROP_SHOW_PART_NAMES, 3);
    EXPECT_EQ(Profile().GetInt("Settings", "2030", -1), 1);
}
