// The score document opens and saves score files: what it saves opens again
// with the same content, a file it cannot take leaves it without a score, and
// a save that fails keeps the old file and the document's modified state.

#include "Quavermill4Doc.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Score/Part.h"
#include "Score/Score.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <string>
#include <vector>

namespace qv {
namespace {

std::vector<std::string> g_messages;

class ScoreDocumentTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        g_messages.clear();
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
            g_messages.emplace_back(pszText);
            return 1;
        };
    }
    void TearDown() override { AfxGetFrameworkHooks().pfnAppDoMessageBox = nullptr; }

    std::string Path(const char* pszName) const { return (m_folder.path() + "/" + pszName).toStdString(); }

    // A document with a one-part score titled "Etude".
    static void FillDocument(CQuavermill4Doc* pDocument)
    {
        auto* pScore = new CScore;
        pDocument->SetScore(pScore);
        pDocument->CreateTransaction();
        pScore->SetTitle("Etude");
        pScore->SetComposer("Anon");
        pScore->InsertPartUndoable(pDocument->GetTransaction(), 0);
        pScore->InsertPartUndoable(pDocument->GetTransaction(), 1);
        pScore->GetPart(1)->SetName("Piano");
    }

    static QByteArray Contents(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void WriteFile(const std::string& path, const QByteArray& bytes)
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_folder;
};

TEST_F(ScoreDocumentTest, SavedScoreOpensAgainAndSavesTheSameBytes)
{
    const std::string first = Path("etude.roz");
    CQuavermill4Doc source;
    FillDocument(&source);
    source.SetModifiedFlag(TRUE);
    ASSERT_TRUE(source.OnSaveDocument(first.c_str()));
    EXPECT_FALSE(source.IsModified());

    // Upper-case extensions are score files too.
    const std::string second = Path("ETUDE2.ROZ");
    CQuavermill4Doc opened;
    ASSERT_TRUE(opened.OnOpenDocument(first.c_str()));
    ASSERT_NE(opened.GetScore(), nullptr);
    EXPECT_EQ(opened.GetScore()->GetDocument(), &opened);
    EXPECT_NE(opened.GetTransaction(), nullptr);
    EXPECT_STREQ(opened.GetScore()->GetTitle().GetString(), "Etude");
    ASSERT_EQ(opened.GetScore()->GetPartCount(), 2);
    EXPECT_STREQ(opened.GetScore()->GetPart(1)->GetName().GetString(), "Piano");
    ASSERT_TRUE(opened.OnSaveDocument(second.c_str()));

    // Loading gives the objects new ids in file order, so from here on the
    // bytes are fixed.
    const std::string third = Path("etude3.roz");
    CQuavermill4Doc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(second.c_str()));
    ASSERT_TRUE(reopened.OnSaveDocument(third.c_str()));
    EXPECT_EQ(Contents(second), Contents(third));
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(ScoreDocumentTest, FilesThatAreNoScoreLeaveTheDocumentWithoutOne)
{
    CQuavermill4Doc source;
    FillDocument(&source);
    const std::string good = Path("good.roz");
    ASSERT_TRUE(source.OnSaveDocument(good.c_str()));
    QByteArray newer = Contents(good);
    newer[4] = char(0x02);
    newer[5] = char(0x4B); // version 587
    QByteArray truncated = Contents(good).left(40);

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message; // null: refused without a message
    };
    const Case cases[] = {
        {"score.txt", Contents(good), nullptr},      // not a score file by its name
        {"noextension", Contents(good), nullptr},
        {"riff.roz", QByteArray("RIFF\x02\x4A", 6) + Contents(good).mid(6), nullptr},
        {"newer.roz", newer, "Incorrect file version"},
        {"truncated.roz", truncated, "File corrupted"},
        {"empty.roz", QByteArray(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_messages.clear();
        WriteFile(Path(c.name), c.bytes);
        CQuavermill4Doc document;
        EXPECT_FALSE(document.OnOpenDocument(Path(c.name).c_str()));
        EXPECT_EQ(document.GetScore(), nullptr);
        if (c.message == nullptr) {
            EXPECT_TRUE(g_messages.empty());
        } else {
            ASSERT_EQ(g_messages.size(), 1u);
            EXPECT_EQ(g_messages[0], c.message);
        }
    }
    CQuavermill4Doc missing;
    EXPECT_FALSE(missing.OnOpenDocument(Path("missing.roz").c_str()));
    EXPECT_EQ(missing.GetScore(), nullptr);
}

TEST_F(ScoreDocumentTest, FailedSaveKeepsTheOldFileAndTheModifiedState)
{
    const std::string path = Path("kept.roz");
    CQuavermill4Doc document;
    FillDocument(&document);
    ASSERT_TRUE(document.OnSaveDocument(path.c_str()));
    const QByteArray before = Contents(path);
    ASSERT_FALSE(before.isEmpty());

    // Title and composer together no longer fit the 'scor' record's length
    // field: nothing may reach the file.
    document.GetScore()->SetTitle(CString(std::string(40000, 'T').c_str()));
    document.GetScore()->SetComposer(CString(std::string(40000, 'C').c_str()));
    document.SetModifiedFlag(TRUE);
    EXPECT_FALSE(document.OnSaveDocument(path.c_str()));
    EXPECT_EQ(Contents(path), before);
    EXPECT_TRUE(document.IsModified());
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "Warning: File save failed\n");

    // A folder that does not exist cannot take the file either.
    document.GetScore()->SetTitle("Etude");
    document.GetScore()->SetComposer("Anon");
    EXPECT_FALSE(document.OnSaveDocument(Path("no-such-folder/kept.roz").c_str()));
    EXPECT_TRUE(document.IsModified());

    // A document without a score of its own writes nothing.
    CQuavermill4Doc empty;
    EXPECT_FALSE(empty.OnSaveDocument(Path("empty.roz").c_str()));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("empty.roz"))));
}

} // namespace
} // namespace qv
