// The score document opens and saves score files and imports MusicXML files:
// what it saves opens again with the same content, a file it cannot take
// leaves it without a score and tells the user why, and a save that fails
// keeps the old file and the document's modified state and says why.

#include "Quavermill4Doc.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/IO/FullDiskSandbox.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "UI/ProgressDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace qv {
namespace {

using qv::testing::LittleRoom;
using qv::testing::RunWithLittleRoom;

std::vector<std::string> g_messages;

class ScoreDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // An import's progress task runs where it is called, with no window.
        CProgressDlg::SetWindowlessTasks(true);
        g_messages.clear();
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
            g_messages.emplace_back(pszText);
            return 1;
        };
    }
    void TearDown() override
    {
        AfxGetFrameworkHooks().pfnAppDoMessageBox = nullptr;
        CProgressDlg::SetWindowlessTasks(false);
    }

    std::string Path(const char* pszName) const { return (m_folder.path() + "/" + pszName).toStdString(); }

    // A new document does not open the file, is left without a score and
    // shows the message (none when it is empty).
    static void ExpectRefused(const std::string& path, const std::string& message)
    {
        g_messages.clear();
        CQuavermill4Doc document;
        EXPECT_FALSE(document.OnOpenDocument(path.c_str()));
        EXPECT_EQ(document.GetScore(), nullptr);
        if (message.empty()) {
            EXPECT_TRUE(g_messages.empty());
        } else {
            ASSERT_EQ(g_messages.size(), 1u);
            EXPECT_EQ(g_messages[0], message);
        }
    }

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
        std::string message; // empty: refused without a message
    };
    // A file named as a score file that holds no score says so, as the
    // loader says why it refuses a newer or damaged one.
    const Case cases[] = {
        {"score.txt", Contents(good), ""}, // not a score file by its name
        {"noextension", Contents(good), ""},
        {"riff.roz", QByteArray("RIFF\x02\x4A", 6) + Contents(good).mid(6),
         "Unexpected file format in " + Path("riff.roz") + "."},
        {"newer.roz", newer, "Incorrect file version"},
        {"truncated.roz", truncated, "File corrupted"},
        {"empty.roz", QByteArray(), "Unexpected file format in " + Path("empty.roz") + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path(c.name), c.bytes);
        ExpectRefused(Path(c.name), c.message);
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
    EXPECT_EQ(g_messages[0], "Warning: File save failed\n" + path + "\nThe score holds more than a score file can store.");

    // A folder that does not exist cannot take the file either, and the
    // user learns which cause the file's error names.
    document.GetScore()->SetTitle("Etude");
    document.GetScore()->SetComposer("Anon");
    g_messages.clear();
    const std::string nowhere = Path("no-such-folder/kept.roz");
    EXPECT_FALSE(document.OnSaveDocument(nowhere.c_str()));
    EXPECT_TRUE(document.IsModified());
    ASSERT_EQ(g_messages.size(), 1u);
    const std::string heading = "Warning: File save failed\n" + nowhere + "\n";
    EXPECT_EQ(g_messages[0].rfind(heading, 0), 0u) << g_messages[0];
    EXPECT_GT(g_messages[0].size(), heading.size()) << "no cause given";

    // A document without a score of its own writes nothing.
    CQuavermill4Doc empty;
    EXPECT_FALSE(empty.OnSaveDocument(Path("empty.roz").c_str()));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("empty.roz"))));
}

TEST_F(ScoreDocumentTest, ASaveOnAFullDiskSaysSo)
{
    const std::string folder = Path("full");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // The child reports through its exit code: 0 when the save failed with
    // the message of a full disk and left no file behind.
    const int nResult = RunWithLittleRoom(folder, 4096, [&folder](LittleRoom how) {
        CQuavermill4Doc document;
        FillDocument(&document);
        // More than the room left.
        document.GetScore()->SetTitle(CString(std::string(20000, 'T').c_str()));
        g_messages.clear();
        const std::string path = folder + "/full.roz";
        if (document.OnSaveDocument(path.c_str()) || QFile::exists(QString::fromStdString(path)))
            return 1;
        if (g_messages.size() != 1)
            return 2;
        // A file-size limit stands in where no file system can be mounted;
        // the system calls that a file too large, not a full disk.
        const std::string heading = "Warning: File save failed\n" + path + "\n";
        if (how == LittleRoom::fileSizeLimit)
            return g_messages[0].size() > heading.size() && g_messages[0].rfind(heading, 0) == 0 ? 0 : 4;
        return g_messages[0] == heading + "The disk is full" ? 0 : 3;
    });
    EXPECT_EQ(nResult, 0);
}

TEST_F(ScoreDocumentTest, FilesThatCannotBeReadAreReportedWithoutBeingOpened)
{
    const std::string fifo = Path("pipe.roz");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = Path("folder.xml");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    struct Case {
        std::string path;
        std::string message;
    };
    // A FIFO is refused before it is opened: opening it for reading would
    // wait for a writer for ever.
    const Case cases[] = {
        {Path("missing.roz"), Path("missing.roz") + " was not found.\nPlease check the path and the file name."},
        {Path("missing/score.xml"), Path("missing/score.xml") + " was not found.\nPlease check the path and the file name."},
        {fifo, "Unexpected file format in " + fifo + "."},
        {folder, "Unexpected file format in " + folder + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ExpectRefused(c.path, c.message);
    }
}

TEST_F(ScoreDocumentTest, MusicXmlFilesImportOrSayWhyNot)
{
    const QByteArray good = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="3.1">
  <part-list><score-part id="P1"><part-name>Flute</part-name></score-part></part-list>
  <part id="P1"><measure number="1">
    <attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>
      <clef><sign>G</sign><line>2</line></clef></attributes>
    <note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration><type>whole</type></note>
  </measure></part>
</score-partwise>
)";
    WriteFile(Path("flute.XML"), good);
    CQuavermill4Doc opened;
    ASSERT_TRUE(opened.OnOpenDocument(Path("flute.XML").c_str()));
    ASSERT_NE(opened.GetScore(), nullptr);
    EXPECT_EQ(opened.GetScore()->GetPartCount(), 1);
    EXPECT_NE(opened.GetTransaction(), nullptr);
    EXPECT_TRUE(g_messages.empty());

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* cause;
    };
    const Case cases[] = {
        {"cut.xml", good.left(200), "The file is not well-formed XML, or nests its elements too deeply."},
        {"empty.xml", QByteArray(), "The file is not well-formed XML, or nests its elements too deeply."},
        {"timewise.xml", "<score-timewise><part-list/></score-timewise>",
         "The file holds no part-wise MusicXML score (score-partwise)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path(c.name), c.bytes);
        ExpectRefused(Path(c.name), "Warning: File open failed\n" + Path(c.name) + "\n" + c.cause);
    }
}

} // namespace
} // namespace qv
