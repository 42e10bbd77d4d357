/*
 * Checks a preference store addressed by section and entry: values come back in the type asked
 * for, anything else gives the caller's default, and incomplete arguments are refused. Each test
 * works on a store named after itself and reaches it in two ways, through CMacPreferences and
 * through a plain QSettings on the same names. The Qt route prepares or inspects what the class
 * itself does not offer, such as the list of stored keys. Several tests open a second
 * CMacPreferences on the same names to see what really reached the store.
 */
#include "Mac/MacMFC/Properties/MacPreferences.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <memory>
#include <string>

using qv::BYTE;
using qv::CMacPreferences;
using qv::UINT;

namespace {

// Each test gets a store of its own under the test organisation (the test
// main puts stores in Qt's test location), so tests can run side by side.
class MacPreferencesTest : public ::testing::Test {
protected:
    // The names must be filled in before the first Store() call, which builds the store from them.
    // Clearing here as well as in TearDown removes what an interrupted run may have left.
    void SetUp() override
    {
        m_organisation = QCoreApplication::organizationName().toStdString();
        m_application = QCoreApplication::applicationName().toStdString() + "-" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Store().Clear();
    }
    void TearDown() override { Store().Clear(); }

    // Creates the access object on first use and returns the same one for the rest of the test.
    CMacPreferences& Store()
    {
        if (!m_store)
            m_store = std::make_unique<CMacPreferences>(m_organisation.c_str(), m_application.c_str(), 0);
        return *m_store;
    }
    // The store as Qt itself sees it, to set up or check what the class cannot.
    std::unique_ptr<QSettings> DirectSettings() const
    {
        // Each call builds a new object. Used as a temporary it dies at the end of the statement,
        // and the QSettings destructor writes pending changes out.
        return std::make_unique<QSettings>(QString::fromStdString(m_organisation), QString::fromStdString(m_application));
    }

    std::string m_organisation;
    std::string m_application;
    std::unique_ptr<CMacPreferences> m_store;
};

} // namespace

TEST_F(MacPreferencesTest, ValuesReadBackFromTheirSectionAndEntry)
{
    EXPECT_TRUE(Store().WriteInt("Settings", "PreviewPages", 2));
    // The literal is split before the last "e" because a hex escape takes every hex digit that
    // follows, so \x9F and "e" would run together.
    EXPECT_TRUE(Store().WriteString("Recent File List", "File1", "/scores/Gr\xC3\xB6\xC3\x9F" "e.roz"));
    // The 0 and 0xFF bytes show that the block is neither cut at a zero nor changed as text would
    // be.
    const BYTE block[] = {0, 1, 0xFF};
    EXPECT_TRUE(Store().WriteBinary("Settings", "Font", block, sizeof block));

    // A fresh access object sees what the first one wrote.
    CMacPreferences other(m_organisation.c_str(), m_application.c_str(), 0);
    EXPECT_EQ(other.GetInt("Settings", "PreviewPages", 0), 2);
    EXPECT_EQ(other.GetString("Recent File List", "File1", ""), "/scores/Gr\xC3\xB6\xC3\x9F" "e.roz");
    BYTE* data = nullptr;
    UINT bytes = 0;
    ASSERT_TRUE(other.GetBinary("Settings", "Font", &data, &bytes));
    // GetBinary hands over an array the caller must free; owning it here frees it even if the next
    // assertion leaves the test.
    std::unique_ptr<BYTE[]> owned(data);
    ASSERT_EQ(bytes, 3u);
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[2], 0xFF);

    // Same entry name, other section: nothing there.
    EXPECT_EQ(other.GetInt("Recent File List", "PreviewPages", -7), -7);
    EXPECT_EQ(other.GetString("Settings", "File1", "none"), "none");
}

TEST_F(MacPreferencesTest, ValuesAreReadAsTheTypeAskedFor)
{
    Store().WriteString("Settings", "Numeric", "12");
    Store().WriteString("Settings", "Word", "twelve");
    Store().WriteInt("Settings", "Number", 2);
    // These bytes would read as 42 if taken for text, so the defaults expected below show that the
    // kind of the stored value decides.
    const BYTE block[] = {'4', '2'};
    Store().WriteBinary("Settings", "Block", block, sizeof block);

    EXPECT_EQ(Store().GetInt("Settings", "Numeric", 0), 12);
    EXPECT_EQ(Store().GetInt("Settings", "Word", -1), -1);
    EXPECT_EQ(Store().GetString("Settings", "Number", "x"), "2");
    // A byte block is neither a number nor a text.
    EXPECT_EQ(Store().GetInt("Settings", "Block", -1), -1);
    EXPECT_EQ(Store().GetString("Settings", "Block", "x"), "x");
    // Text is not a byte block.
    BYTE* data = reinterpret_cast<BYTE*>(&data);
    // The 99 is a marker: a refused read must leave the count untouched.
    UINT bytes = 99;
    EXPECT_FALSE(Store().GetBinary("Settings", "Word", &data, &bytes));
    EXPECT_EQ(bytes, 99u);
}

TEST_F(MacPreferencesTest, StoredFileWrittenByAnEarlierRunIsReadAsAsked)
{
    // What a later start of the program finds: the native store on Linux is
    // an INI file, which keeps numbers as text.
    const QString path = DirectSettings()->fileName();
    // Opening a file for writing does not create its directory, so that comes first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Settings]\nPreviewPages=3\nName=Deutsch\n");
    file.close();

    CMacPreferences later(m_organisation.c_str(), m_application.c_str(), 0);
    EXPECT_EQ(later.GetInt("Settings", "PreviewPages", 0), 3);
    EXPECT_EQ(later.GetString("Settings", "PreviewPages", ""), "3");
    EXPECT_EQ(later.GetString("Settings", "Name", ""), "Deutsch");
    EXPECT_EQ(later.GetInt("Settings", "Name", 5), 5);
}

TEST_F(MacPreferencesTest, EmptyByteBlockReadsAsNoData)
{
    {
        // Written through Qt because WriteBinary refuses a length of 0.
        DirectSettings()->setValue("Settings/Empty", QByteArray());
    }
    // Starts as a non-null pointer, so the null found afterwards must have come from GetBinary.
    BYTE* data = reinterpret_cast<BYTE*>(&data);
    UINT bytes = 99;
    EXPECT_TRUE(Store().GetBinary("Settings", "Empty", &data, &bytes));
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(data, nullptr);
}

TEST_F(MacPreferencesTest, MissingArgumentsGiveDefaultsAndChangeNothing)
{
    const BYTE block[] = {1};
    BYTE* data = nullptr;
    UINT bytes = 0;

    EXPECT_EQ(Store().GetInt(nullptr, "Entry", 4), 4);
    EXPECT_EQ(Store().GetInt("Settings", nullptr, 4), 4);
    EXPECT_EQ(Store().GetString(nullptr, "Entry", "d"), "d");
    EXPECT_EQ(Store().GetString("Settings", "Missing", nullptr), "");
    EXPECT_FALSE(Store().GetBinary("Settings", "Entry", nullptr, &bytes));
    EXPECT_FALSE(Store().GetBinary("Settings", "Entry", &data, nullptr));

    EXPECT_FALSE(Store().WriteInt(nullptr, "Entry", 1));
    EXPECT_FALSE(Store().WriteInt("Settings", nullptr, 1));
    EXPECT_FALSE(Store().WriteString("Settings", "Entry", nullptr));
    EXPECT_FALSE(Store().WriteBinary("Settings", "Entry", nullptr, 1));
    EXPECT_FALSE(Store().WriteBinary("Settings", "Entry", block, 0));
    EXPECT_FALSE(Store().DeleteEntry("Settings", nullptr));
    EXPECT_FALSE(Store().DeleteSection(nullptr));
    // Looking through Qt shows that none of the refused writes left a key behind.
    EXPECT_TRUE(DirectSettings()->allKeys().isEmpty());

    // Without an application name there is no store at all.
    CMacPreferences nameless(m_organisation.c_str(), "", 0);
    EXPECT_FALSE(nameless.OpenSection("Settings"));
    EXPECT_FALSE(nameless.WriteInt("Settings", "Entry", 1));
    EXPECT_EQ(nameless.GetInt("Settings", "Entry", 8), 8);
    EXPECT_FALSE(nameless.GetBinary("Settings", "Entry", &data, &bytes));
    // Nothing to check afterwards: the call only has to return without a store.
    nameless.Clear();
    CMacPreferences nullNames(nullptr, nullptr, 0);
    EXPECT_EQ(nullNames.GetString("Settings", "Entry", "d"), "d");
}

TEST_F(MacPreferencesTest, DeletingEntriesSectionsAndEverything)
{
    Store().WriteInt("Recent File List", "File1", 1);
    Store().WriteInt("Recent File List", "File2", 2);
    // The same entry name in a second section shows that neither deletion reaches beyond the
    // section it was given.
    Store().WriteInt("Settings", "File1", 3);

    EXPECT_TRUE(Store().DeleteEntry("Recent File List", "File1"));
    EXPECT_EQ(Store().GetInt("Recent File List", "File1", 0), 0);
    EXPECT_EQ(Store().GetInt("Recent File List", "File2", 0), 2);

    EXPECT_TRUE(Store().DeleteSection("Recent File List"));
    EXPECT_EQ(Store().GetInt("Recent File List", "File2", 0), 0);
    EXPECT_EQ(Store().GetInt("Settings", "File1", 0), 3);

    Store().Clear();
    EXPECT_EQ(Store().GetInt("Settings", "File1", 0), 0);
    EXPECT_TRUE(DirectSettings()->allKeys().isEmpty());
}
