/*
 * Pins down what LoadString, TranslateStringId and Format give for an id, first in English and
 * then with a small German test catalogue installed. An id may have a text, have no entry, or be a
 * resource id that LoadString refuses, and each case leaves the target string in a different
 * state. The German tests share a fixture that installs the translator before each test and
 * removes it afterwards, so the English tests do not depend on the order in which tests run.
 */
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Strings/StringTable.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

namespace qv {
namespace {

const char* const kProductTitle = "Quavermill 64 ZR Ballader Edition";

CString LoadTableString(StringId id)
{
    CString s;
    EXPECT_TRUE(s.LoadString(id)) << id;
    return s;
}

TEST(StringTable, LoadsTheEnglishSourceTextsWhole)
{
    struct Case {
        StringId id;
        const char* text;
    };
    const Case cases[] = {
        {0, "NULL"},
        {128, kProductTitle},
        {1158, "Item is derived from '%s'.\r\n"},
        {57601, "Open an existing document\nOpen"},
        {57611, "Save copy as"},
        {57619, "Open this document"},
        {59393, "Show or hide the status bar\nToggle StatusBar"},
        {61443, "untitled"},
        {61699, "Save changes to %1?"},
        {61870, "The end of file occurred"},
        {64752, "GeneralUser GS"},
        // Texts are kept whole: leading and trailing spaces, empty status parts,
        // and separate entries that happen to share a wording.
        {20530, "C "},
        {22506, "Split screen "},
        {24629, " Loading page %u of %u ..."},
        {33003, " 3"},
        {865, "\nClose Overlay"},
        {33219, "\nShow only score (ROZ)"},
        {20644, "@ Damper pedal"},
        {33064, " 64 - Damper pedal"},
        {24691, "major"},
        {44141, "major"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(LoadTableString(c.id), c.text) << c.id;
}

TEST(StringTable, IdsWithoutTextAndResourceIds)
{
    // Resource ids without text: FALSE, and the string keeps what it held.
    for (StringId id : {500u, 502u, 505u, 507u}) {
        // Filled beforehand, so that a string left alone can be told from one that was emptied.
        CString s("kept");
        EXPECT_FALSE(s.LoadString(id)) << id;
        EXPECT_STREQ(s, "kept");
    }
    // Ids without an entry: TRUE and an empty string.
    for (StringId id : {501u, 508u, 20483u, 20522u, 64779u, 0xFFFFFFFFu}) {
        // The ids probe the edges: 501 sits between refused ids, 508 just follows them, 20483 and
        // 20522 are gaps between entries, and 64779 is one past the last entry.
        CString s("replaced");
        EXPECT_TRUE(s.LoadString(id)) << id;
        EXPECT_STREQ(s, "") << id;
        EXPECT_STREQ(TranslateStringId(id), "") << id;
    }
}

TEST(StringTable, FormatWithAStringId)
{
    CString s;
    s.Format(1158u, "Staff");
    // Format turns the stored \r\n into two line feeds, whereas LoadString keeps the \r.
    EXPECT_STREQ(s, "Item is derived from 'Staff'.\n\n");
    s.Format(61714u, 1, 99);
    EXPECT_STREQ(s, "Please enter an integer between 1 and 99.");
    s = "old";
    // For a refused id Format empties the string, unlike LoadString, which would have kept "old".
    s.Format(500u, 1);
    EXPECT_STREQ(s, "");
}

class StringTableGerman : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ":/" path names a Qt resource built into the test program, so no file has to lie
        // beside it. If an assertion fails here, GoogleTest skips the test body but still runs
        // TearDown, where removing a translator that was not installed does no harm.
        ASSERT_TRUE(m_translator.load(":/test/translations/macmfc_test_de.qm"));
        ASSERT_TRUE(QCoreApplication::installTranslator(&m_translator));
    }
    void TearDown() override { QCoreApplication::removeTranslator(&m_translator); }

    QTranslator m_translator;
};

TEST_F(StringTableGerman, TranslatesThroughTheInstalledCatalogue)
{
    EXPECT_EQ(LoadTableString(0).ToQString(), QString("NICHTS"));
    EXPECT_EQ(LoadTableString(61443).ToQString(), QString("unbenannt"));
    // The literals are split because a hex escape takes in every hex digit that follows:
    // "\xB6ffnen" would read the two f's as part of the number.
    EXPECT_EQ(LoadTableString(57601).ToQString(), QString::fromUtf8("Ein vorhandenes Dokument \xC3\xB6" "ffnen\n\xC3\x96" "ffnen"));
    for (StringId id = 57616; id <= 57619; ++id)
        EXPECT_EQ(LoadTableString(id).ToQString(), QString::fromUtf8("Dieses Dokument \xC3\xB6" "ffnen")) << id;

    // Texts the catalogue does not translate come back in English.
    EXPECT_STREQ(LoadTableString(61446), "The file is unnamed");

    CString s;
    // The translated text is the one that gets filled in, so the 3 moves to the front, where the
    // German wording has its number.
    s.Format(61600u, 3);
    EXPECT_EQ(s.ToQString(), QString::fromUtf8("3 Aktionen r\xC3\xBC" "ckg\xC3\xA4ngig machen"));
}

TEST_F(StringTableGerman, ProductTitleAndSoundFontNameStayAsStored)
{
    // The catalogue translates both texts, but neither id is looked up in it.
    EXPECT_NE(QCoreApplication::translate("QObject", kProductTitle), QString(kProductTitle));
    EXPECT_NE(QCoreApplication::translate("QObject", "GeneralUser GS"), QString("GeneralUser GS"));
    // The two checks above rule out that English comes back here merely because the catalogue
    // lacks these texts.
    EXPECT_STREQ(LoadTableString(128), kProductTitle);
    EXPECT_STREQ(LoadTableString(64752), "GeneralUser GS");
}

} // namespace
} // namespace qv
