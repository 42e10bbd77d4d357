// The score document opens and saves score files and imports MusicXML files:
// what it saves opens again with the same content, a file it cannot take
// leaves it without a score and tells the user why, and a save that fails
// keeps the old file and the document's modified state and says why.

#include "Shell/Quavermill4Doc.h"

#include "Ids/PropertyIds.h"
#include "Shell/DocumentFormats.h"
#include "IO/MusicXmlContainer.h"
#include "MIDI/Midi.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Mac/MacMFC/Document/DocManager.h"
#include "Mac/MacMFC/IO/FullDiskSandbox.h"
#include "Mac/MacMFC/MDITestKit.h"
#include "Ids/StringIds.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"
#include "UI/EmfFrm.h"
#include "UI/MultiExtDocTemplate.h"
#include "UI/ProgressDlg.h"
#include "UI/Quavermill4View.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QMessageBox>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace {

using qv::testing::LittleRoom;
using qv::testing::RunWithLittleRoom;

std::vector<std::string> g_messages;
// How every message box is answered (1, OK, unless a test says otherwise).
int g_nAnswer = 1;

class ScoreDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // An import's progress task runs where it is called, with no window.
        CProgressDlg::SetWindowlessTasks(true);
        g_messages.clear();
        g_nAnswer = 1;
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
            g_messages.emplace_back(pszText);
            return g_nAnswer;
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

const QByteArray kOneNoteMusicXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="3.1">
  <part-list><score-part id="P1"><part-name>Flute</part-name></score-part></part-list>
  <part id="P1"><measure number="1">
    <attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>
      <clef><sign>G</sign><line>2</line></clef></attributes>
    <note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration><type>whole</type></note>
  </measure></part>
</score-partwise>
)";

TEST_F(ScoreDocumentTest, MusicXmlFilesImportOrSayWhyNot)
{
    const QByteArray& good = kOneNoteMusicXml;
    WriteFile(Path("flute.XML"), good);
    CQuavermill4Doc opened;
    ASSERT_TRUE(opened.OnOpenDocument(Path("flute.XML").c_str()));
    ASSERT_NE(opened.GetScore(), nullptr);
    EXPECT_EQ(opened.GetScore()->GetPartCount(), 1);
    EXPECT_NE(opened.GetTransaction(), nullptr);
    EXPECT_TRUE(g_messages.empty());
    // Compressed, the same score opens by its name's extension.
    ASSERT_TRUE(WriteMusicXmlArchive(Path("flute.mxl").c_str(), good.constData(), size_t(good.size())));
    CQuavermill4Doc compressed;
    ASSERT_TRUE(compressed.OnOpenDocument(Path("flute.mxl").c_str()));
    ASSERT_NE(compressed.GetScore(), nullptr);
    EXPECT_EQ(compressed.GetScore()->GetPartCount(), 1);
    EXPECT_TRUE(g_messages.empty());

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* cause;
    };
    const Case cases[] = {
        // The parser's place of the fault.
        {"cut.xml", good.left(200), "The file is not well-formed XML: line 5, column 5: unclosed token."},
        {"empty.xml", QByteArray(), "The file is not well-formed XML: line 1, column 1: no element found."},
        {"unclosed.xml", QByteArray(good).replace("</measure>", ""),
         "The file is not well-formed XML: line 8, column 5: mismatched tag."},
        {"cut.mxl", QByteArray("PK\x03\x04 and no more", 16),
         "The file cannot be read as MusicXML: not a readable zip archive: Not a zip archive."},
        {"timewise.xml", "<score-timewise><part-list/></score-timewise>",
         "The file holds no part-wise MusicXML score (score-partwise)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path(c.name), c.bytes);
        ExpectRefused(Path(c.name), "Warning: File open failed\n" + Path(c.name) + "\n" + c.cause);
    }
}

TEST_F(ScoreDocumentTest, WhatTheScoreCannotHoldOfAMusicXmlFileIsNamedOnceItIsOpen)
{
    // Two thumb positions, which the score has no mark for: the music opens,
    // and a box beside the main window, which waits for nobody, names them.
    const QByteArray fingered = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="3.1">
  <part-list><score-part id="P1"><part-name>Violin</part-name></score-part></part-list>
  <part id="P1"><measure number="1">
    <attributes><divisions>1</divisions><clef><sign>G</sign><line>2</line></clef></attributes>
    <note><pitch><step>A</step><octave>4</octave></pitch><duration>2</duration><type>half</type>
      <notations><technical><thumb-position/></technical></notations></note>
    <note><pitch><step>B</step><octave>4</octave></pitch><duration>2</duration><type>half</type>
      <notations><technical><thumb-position/></technical></notations></note>
  </measure></part>
</score-partwise>
)";
    WriteFile(Path("fingered.musicxml"), fingered);
    qv::testing::MdiTestMainFrame mainFrame;
    CQuavermill4Doc opened;
    ASSERT_TRUE(opened.OnOpenDocument(Path("fingered.musicxml").c_str()));
    ASSERT_NE(opened.GetScore(), nullptr);
    EXPECT_TRUE(g_messages.empty());
    const QList<QMessageBox*> boxes = mainFrame.findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.front()->isVisible());
    EXPECT_FALSE(boxes.front()->isModal());
    EXPECT_EQ(boxes.front()->text(),
              QString::fromStdString(Path("fingered.musicxml")) + "\n2 thumb positions were not imported.");
    const QString strArtefacts = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strArtefacts);
    boxes.front()->grab().save(strArtefacts + "/musicxml-not-imported.png");
    boxes.front()->close();
}

// The score template of the program: score documents in score frames.
std::unique_ptr<CQuavermillMultiDocTemplate> MakeScoreDocumentTemplate()
{
    CDocManager::bStaticInit = FALSE;
    return std::make_unique<CQuavermillMultiDocTemplate>(129, RUNTIME_CLASS(CQuavermill4Doc), RUNTIME_CLASS(CEMFFrame),
                                                         RUNTIME_CLASS(CQuavermill4View));
}

TEST_F(ScoreDocumentTest, AScoreOpenedThroughTheTemplateIsEditedSavedUnderANewNameAndOpensAsEdited)
{
    const std::string original = Path("etude.roz");
    {
        CQuavermill4Doc source;
        FillDocument(&source);
        ASSERT_TRUE(source.OnSaveDocument(original.c_str()));
    }
    const QByteArray originalBytes = Contents(original);
    // The score frames are document windows of the main window's area.
    qv::testing::MdiTestMainFrame mainFrame;
    auto pTemplate = MakeScoreDocumentTemplate();

    auto* pDocument = static_cast<CQuavermill4Doc*>(pTemplate->OpenDocumentFile(original.c_str()));
    ASSERT_NE(pDocument, nullptr) << (g_messages.empty() ? "" : g_messages[0]);
    ASSERT_TRUE(pDocument->IsKindOf(RUNTIME_CLASS(CQuavermill4Doc)));
    EXPECT_EQ(pDocument->GetPathName(), CString(original.c_str()));
    EXPECT_NE(pDocument->GetFirstViewPosition(), nullptr);
    CScore* pScore = pDocument->GetScore();
    ASSERT_NE(pScore, nullptr);
    ASSERT_NE(pDocument->GetTransaction(), nullptr);

    // An edit through the document's transaction, recorded for undo.
    pScore->InsertPartUndoable(pDocument->GetTransaction(), 2);
    pScore->GetPart(2)->SetName("Violin");
    pDocument->SetModifiedFlag(TRUE);
    EXPECT_TRUE(pDocument->GetHistory().CanUndo());

    const std::string renamed = Path("etude-edited.roz");
    ASSERT_TRUE(pDocument->SaveByType(renamed.c_str(), CQuavermill4Doc::kSaveRoz, false));
    EXPECT_EQ(pDocument->GetPathName(), CString(renamed.c_str()));
    EXPECT_FALSE(pDocument->IsModified());
    EXPECT_EQ(Contents(original), originalBytes) << "the file opened was changed";
    pDocument->OnCloseDocument();

    auto* pReopened = static_cast<CQuavermill4Doc*>(pTemplate->OpenDocumentFile(renamed.c_str()));
    ASSERT_NE(pReopened, nullptr);
    ASSERT_NE(pReopened->GetScore(), nullptr);
    EXPECT_STREQ(pReopened->GetScore()->GetTitle().GetString(), "Etude");
    ASSERT_EQ(pReopened->GetScore()->GetPartCount(), 3);
    EXPECT_STREQ(pReopened->GetScore()->GetPart(1)->GetName().GetString(), "Piano");
    EXPECT_STREQ(pReopened->GetScore()->GetPart(2)->GetName().GetString(), "Violin");
    pReopened->OnCloseDocument();

    // A damaged file opens no document and stays as it was.
    const std::string damaged = Path("damaged.roz");
    WriteFile(damaged, originalBytes.left(60));
    g_messages.clear();
    EXPECT_EQ(pTemplate->OpenDocumentFile(damaged.c_str()), nullptr);
    EXPECT_EQ(g_messages, std::vector<std::string>{"File corrupted"});
    EXPECT_EQ(Contents(damaged), originalBytes.left(60));
    EXPECT_EQ(pTemplate->GetFirstDocPosition(), nullptr);
}

// The first note of the first staff's first measure that has one.
CNoteChunk* FirstNote(CScore* pScore)
{
    CStaff* pStaff = pScore->GetPart(0)->GetSystemManager()->GetStaff(0);
    for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
        const CMeasure* pMeasure = pStaff->GetMeasure(i);
        for (CVerticalEventChunk* pEvent = pMeasure != nullptr ? pMeasure->FindNextEvent(nullptr) : nullptr;
             pEvent != nullptr; pEvent = pMeasure->FindNextEvent(pEvent)) {
            for (int nSlot = 0; nSlot < CVerticalEventChunk::kVoiceSlots; ++nSlot) {
                auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(nSlot));
                if (pStem != nullptr && pStem->GetNoteAt(0) != nullptr)
                    return pStem->GetNoteAt(0);
            }
        }
    }
    return nullptr;
}

// A score opened from a file gets its MIDI model when something first asks
// for it: until then it is saved as it was read, and the model built at the
// first edit plays what one built at the open plays after the same edit and
// after its undo.
TEST_F(ScoreDocumentTest, AnOpenedScoreBuildsItsModelWhenFirstAskedForAndPlaysAsIfBuiltAtOnce)
{
    const std::string roz = Path("directions.roz");
    {
        CQuavermill4Doc imported;
        ASSERT_TRUE(imported.OnOpenDocument(QV_SHARED_DATA_DIR "/musicxml-suite/31a-Directions.xml"));
        EXPECT_TRUE(imported.IsMidiModelPending());
        ASSERT_TRUE(imported.SaveByType(roz.c_str(), CQuavermill4Doc::kSaveRoz, false));
        EXPECT_TRUE(imported.IsMidiModelPending()) << "a save needs no model";
    }
    // Played: the MIDI file written after a pitch edit and after its undo;
    // bAtOnce asks for the model right after the open, as the open once built it.
    struct Played {
        QByteArray saved, edited, undone;
    };
    const auto play = [&](bool bAtOnce, const char* pszName) {
        Played played;
        CQuavermill4Doc document;
        EXPECT_TRUE(document.OnOpenDocument(roz.c_str()));
        EXPECT_TRUE(document.IsMidiModelPending());
        EXPECT_TRUE(document.HasMidi());
        if (bAtOnce)
            EXPECT_NE(document.GetMidi(), nullptr);
        const std::string saved = Path(pszName) + ".roz";
        EXPECT_TRUE(document.SaveByType(saved.c_str(), CQuavermill4Doc::kSaveRoz, false));
        played.saved = Contents(saved);
        CNoteChunk* pNote = FirstNote(document.GetScore());
        if (pNote == nullptr) {
            ADD_FAILURE() << "the score has no note";
            return played;
        }
        CTransaction* pTransaction = document.GetTransaction();
        pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pNote->SetSoundingPitch(pNote->GetSoundingPitch(false) + 2, pTransaction);
        pTransaction->End();
        EXPECT_FALSE(document.IsMidiModelPending()) << "the edit asks the model to follow it";
        const std::string midi = Path(pszName) + ".mid";
        EXPECT_TRUE(document.SaveByType(midi.c_str(), CQuavermill4Doc::kSaveMidiFormat1, false));
        played.edited = Contents(midi);
        EXPECT_TRUE(document.GetHistory().Undo());
        EXPECT_TRUE(document.SaveByType(midi.c_str(), CQuavermill4Doc::kSaveMidiFormat1, false));
        played.undone = Contents(midi);
        return played;
    };
    const Played atOnce = play(true, "at-once");
    const Played whenAsked = play(false, "when-asked");
    ASSERT_FALSE(atOnce.saved.isEmpty());
    EXPECT_EQ(whenAsked.saved, atOnce.saved);
    ASSERT_FALSE(atOnce.edited.isEmpty());
    EXPECT_EQ(whenAsked.edited, atOnce.edited);
    EXPECT_EQ(whenAsked.undone, atOnce.undone);
    EXPECT_NE(atOnce.edited, atOnce.undone) << "the edit is heard";
}

// Runs body as a user without privileges: in a child process with the
// superuser's rights given up where the test runs as the superuser (who may
// write any file), else here. The body's result, or -1 when the child did not
// end normally.
int RunAsOrdinaryUser(const std::function<int()>& body)
{
    if (::geteuid() != 0)
        return body();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(97);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ScoreDocumentTest, ASaveOverAReadOnlyFileKeepsItAndSaysWhy)
{
    const std::string path = Path("locked.roz");
    {
        CQuavermill4Doc document;
        FillDocument(&document);
        ASSERT_TRUE(document.SaveByType(path.c_str(), CQuavermill4Doc::kSaveRoz, false));
    }
    const QByteArray before = Contents(path);
    // The folder takes new files from anybody; the file itself is read-only.
    ASSERT_EQ(::chmod(m_folder.path().toUtf8().constData(), 0777), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

    // The child reports through its result: 0 when the save failed, the
    // document stayed modified and the user was told why.
    const int nResult = RunAsOrdinaryUser([&path] {
        CQuavermill4Doc document;
        FillDocument(&document);
        document.GetScore()->SetTitle("Changed");
        document.SetModifiedFlag(TRUE);
        g_messages.clear();
        if (document.SaveByType(path.c_str(), CQuavermill4Doc::kSaveRoz, false))
            return 1;
        if (!document.IsModified() || g_messages.size() != 1)
            return 2;
        return g_messages[0] == "Warning: File save failed\n" + path + "\nAccess denied" ? 0 : 3;
    });
    EXPECT_EQ(nResult, 0);
    EXPECT_EQ(Contents(path), before);
    // No mirror is left beside it.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ScoreDocumentTest, SaveAsOffersTheScoresNameAndWritesTheKindChosen)
{
    IPropertiesOwner* pProperties = AfxGetApp() != nullptr ? AfxGetApp()->GetAppProperties() : nullptr;
    CQuavermill4Doc document;
    FillDocument(&document);
    if (pProperties != nullptr)
        pProperties->SetString(PROP_SCORE_FOLDER, CString(m_folder.path()));
    const std::string folder = pProperties != nullptr ? m_folder.path().toStdString() + "/" : "";
    EXPECT_EQ(std::string(document.GetDefaultSaveName(CString(), "roz").GetString()), folder + "Etude");
    EXPECT_STREQ(document.GetDefaultSaveName(CString("/scores/old.v2.roz"), "xml").GetString(), "/scores/old.v2");
    EXPECT_STREQ(document.GetDefaultSaveName(CString("/my.scores/piece"), "xml").GetString(), "/my.scores/piece");
    document.GetScore()->SetTitle("");
    EXPECT_EQ(std::string(document.GetDefaultSaveName(CString(), "roz").GetString()), folder + "Unnamed");
    document.GetScore()->SetTitle("Etude");

    // Save As: the dialog offers that name and the chosen filter decides the
    // kind of file; any filter but the four writes a score file.
    struct Choice {
        QString path;
        QString filter;
    };
    static Choice s_choice;
    static QString s_offered;
    const FileDialogRunner previous = QVQtFileDialog::SetRunner([](FileDialogRequest& request) {
        s_offered = request.startPath;
        request.selectedFilter = s_choice.filter;
        return s_choice.path.isEmpty() ? QStringList() : QStringList{s_choice.path};
    });
    const QString rozPath = m_folder.path() + "/chosen.roz";
    s_choice = {rozPath, FileFilterString(FILE_FILTER_ALL)};
    document.SetSaveAsRequired(true);
    document.SetModifiedFlag(TRUE);
    document.OnFileSave();
    EXPECT_EQ(s_offered.toStdString(), folder + "Etude.roz");
    EXPECT_TRUE(QFile::exists(rozPath));
    EXPECT_EQ(document.GetPathName(), CString(rozPath));
    EXPECT_FALSE(document.IsSaveAsRequired());
    EXPECT_FALSE(document.IsModified());

    // Now Save writes in place, without the dialog.
    s_offered.clear();
    document.SetModifiedFlag(TRUE);
    document.OnFileSave();
    EXPECT_TRUE(s_offered.isEmpty());
    EXPECT_FALSE(document.IsModified());

    // MIDI files are written from the score's model in the format of the
    // filter; the score stays modified under its name.
    for (int nFilter : {FILE_FILTER_MIDI_FORMAT0, FILE_FILTER_MIDI_FORMAT1}) {
        SCOPED_TRACE(nFilter);
        g_messages.clear();
        const QString midiPath = m_folder.path() + QString("/song%1.mid").arg(nFilter);
        s_choice = {midiPath, FileFilterString(nFilter)};
        document.SetModifiedFlag(TRUE);
        document.OnFileSaveAs();
        const QByteArray bytes = Contents(midiPath.toStdString());
        ASSERT_GE(bytes.size(), 14);
        EXPECT_EQ(bytes.left(8), QByteArray("MThd\0\0\0\x06", 8));
        EXPECT_EQ(int(bytes[9]), nFilter == FILE_FILTER_MIDI_FORMAT0 ? 0 : 1);
        EXPECT_TRUE(g_messages.empty());
        EXPECT_TRUE(document.IsModified());
        EXPECT_EQ(document.GetPathName(), CString(rozPath));
        EXPECT_EQ(document.GetMidi()->GetFileFormat(), 1) << "the model's format is the file's for one write";
    }
    // A MIDI file that cannot be written is reported, and nothing is left.
    g_messages.clear();
    const QString unwritable = m_folder.path() + "/missing/song.mid";
    s_choice = {unwritable, FileFilterString(FILE_FILTER_MIDI_FORMAT1)};
    document.OnFileSaveAs();
    EXPECT_FALSE(QFile::exists(unwritable));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].rfind("Warning: File save failed\n" + unwritable.toStdString() + "\n", 0), 0u)
        << g_messages[0];

    // MusicXML export is not in the program yet: it says so and writes
    // nothing.
    for (int nFilter : {FILE_FILTER_MUSICXML}) {
        SCOPED_TRACE(nFilter);
        g_messages.clear();
        const QString other = m_folder.path() + QString("/other%1").arg(nFilter);
        s_choice = {other, FileFilterString(nFilter)};
        document.SetModifiedFlag(TRUE);
        document.OnFileSaveAs();
        EXPECT_FALSE(QFile::exists(other));
        EXPECT_EQ(g_messages.size(), 1u);
        EXPECT_TRUE(document.IsModified());
        EXPECT_EQ(document.GetPathName(), CString(rozPath));
    }
    // Cancel writes nothing.
    s_choice = {};
    g_messages.clear();
    document.OnFileSaveAs();
    EXPECT_TRUE(g_messages.empty());
    QVQtFileDialog::SetRunner(previous);
}

// Save writes in place only the format the file holds: an imported MusicXML
// file is never overwritten with a score file, neither by Save nor by the
// Save of "Save changes?" (DoFileSave); both ask for a score file's name
// beside it. A score file's Save does not replace a version someone else
// saved since without asking.
TEST_F(ScoreDocumentTest, SaveWritesInPlaceOnlyTheFormatTheFileHolds)
{
    static QStringList s_offered;
    static QString s_answer;
    const FileDialogRunner previous = QVQtFileDialog::SetRunner([](FileDialogRequest& request) {
        s_offered.append(request.startPath);
        request.selectedFilter = FileFilterString(FILE_FILTER_SCORE);
        return s_answer.isEmpty() ? QStringList() : QStringList{s_answer};
    });
    const std::string xmlPath = Path("flute.musicxml");
    WriteFile(xmlPath, kOneNoteMusicXml);
    CQuavermill4Doc imported;
    ASSERT_TRUE(imported.OnOpenDocument(xmlPath.c_str()));
    imported.SetPathName(xmlPath.c_str(), FALSE); // as the template names it
    EXPECT_EQ(imported.GetSavedFormat(), -1);
    imported.SetModifiedFlag(TRUE);
    s_answer.clear();
    EXPECT_FALSE(imported.DoFileSave()) << "a cancelled Save As saved";
    imported.OnFileSave();
    EXPECT_EQ(s_offered, QStringList(2, m_folder.path() + "/flute.roz"));
    EXPECT_EQ(Contents(xmlPath), kOneNoteMusicXml);
    EXPECT_TRUE(imported.IsModified());

    // A name typed without an extension gets the score file's.
    s_answer = m_folder.path() + "/flute";
    EXPECT_TRUE(imported.DoFileSave());
    const std::string rozPath = Path("flute.roz");
    const auto opensAsScore = [&rozPath] {
        CQuavermill4Doc reopened;
        return reopened.OnOpenDocument(rozPath.c_str()) && reopened.GetScore() != nullptr;
    };
    EXPECT_TRUE(opensAsScore());
    EXPECT_FALSE(QFile::exists(m_folder.path() + "/flute"));
    EXPECT_EQ(Contents(xmlPath), kOneNoteMusicXml);
    EXPECT_EQ(imported.GetPathName(), CString(rozPath.c_str()));
    EXPECT_EQ(imported.GetSavedFormat(), int(CQuavermill4Doc::kSaveRoz));
    EXPECT_FALSE(imported.IsModified());

    // Now in place; but a version saved by someone else since is replaced
    // only when the user says so.
    s_offered.clear();
    WriteFile(rozPath, "another instance's version");
    imported.SetModifiedFlag(TRUE);
    g_messages.clear();
    g_nAnswer = IDCANCEL;
    EXPECT_FALSE(imported.DoFileSave());
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_NE(g_messages[0].find("has been changed on disk"), std::string::npos) << g_messages[0];
    EXPECT_EQ(Contents(rozPath), QByteArray("another instance's version"));
    g_nAnswer = IDYES;
    EXPECT_TRUE(imported.DoFileSave());
    EXPECT_TRUE(opensAsScore());
    EXPECT_TRUE(s_offered.isEmpty());
    g_messages.clear();
    imported.SetModifiedFlag(TRUE);
    EXPECT_TRUE(imported.DoFileSave()) << "its own last save counts as no change";
    EXPECT_TRUE(g_messages.empty());

    // No score file is ever written under another kind's name.
    g_nAnswer = 1;
    EXPECT_FALSE(imported.OnSaveDocument(xmlPath.c_str()));
    EXPECT_EQ(Contents(xmlPath), kOneNoteMusicXml);
    QVQtFileDialog::SetRunner(previous);
}

TEST_F(ScoreDocumentTest, AMidiFileIsReadThroughTheDocumentFormats)
{
    // The file, the reader's message and the byte it stopped at; the
    // extension is compared lower-cased. A header that announces a track
    // the file ends before:
    const auto refusal = [&](const char* pszName, const char* pszCause) {
        return "Warning: File open failed\n" + Path(pszName) + "\n" + pszCause;
    };
    WriteFile(Path("song.MID"), QByteArray("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14));
    ExpectRefused(Path("song.MID"), refusal("song.MID", "Unexpected end of MIDI file at position E"));
    // A file too short for a header is there, and cut.
    WriteFile(Path("short.mid"), QByteArray("MThd", 4));
    ExpectRefused(Path("short.mid"), refusal("short.mid", "Unexpected end of MIDI file at position 0"));
    // A RIFF file of another form has no text of its own.
    WriteFile(Path("sound.rmi"), QByteArray("RIFF\x04\0\0\0WAVEdata\0\0\0\0", 20));
    ExpectRefused(Path("sound.rmi"), refusal("sound.rmi", "Error while opening MIDI file at position C"));
    {
        // A file that reads gives a document of its MIDI model, without score.
        WriteFile(Path("tune.mid"), QByteArray("MThd\0\0\0\x06\0\0\0\x01\0\x60"
                                               "MTrk\0\0\0\x0C\0\x90\x3C\x40\x60\x80\x3C\0\0\xFF\x2F\0",
                                               34));
        CQuavermill4Doc document;
        ASSERT_TRUE(document.OnOpenDocument(Path("tune.mid").c_str()));
        EXPECT_EQ(document.GetScore(), nullptr);
        ASSERT_NE(document.GetMidi(), nullptr);
        EXPECT_EQ(document.GetMidi()->GetDivision(), 0x60);
        EXPECT_EQ(document.GetMidi()->GetPartCount(), 1);
        // Its Save, also that of "Save changes?", writes the MIDI file in
        // place in its own format (it used to write nothing and say nothing).
        document.SetPathName(Path("tune.mid").c_str(), FALSE);
        EXPECT_EQ(document.GetSavedFormat(), int(CQuavermill4Doc::kSaveMidiFormat0));
        WriteFile(Path("tune.mid"), QByteArray()); // so that a write shows
        document.SetModifiedFlag(TRUE);
        std::remove(Path("tune.mid").c_str());
        EXPECT_TRUE(document.DoFileSave());
        const QByteArray saved = Contents(Path("tune.mid"));
        ASSERT_GE(saved.size(), 14);
        EXPECT_EQ(saved.left(10), QByteArray("MThd\0\0\0\x06\0\0", 10));
        EXPECT_FALSE(document.IsModified());
    }

    // A reader that fails says where.
    struct FailingMidiReader : CDocumentFormats {
        bool ReadMidiFile(CQuavermill4Doc*, const char*, CString* pError, long* pnPosition) override
        {
            *pError = "";
            *pnPosition = 0x2A;
            return false;
        }
    } failing;
    CDocumentFormats* pPrevious = CDocumentFormats::Install(&failing);
    WriteFile(Path("song.rmi"), QByteArray("RIFF"));
    ExpectRefused(Path("song.rmi"), refusal("song.rmi", "Error while opening MIDI file at position 2A"));

    // One that reads gives a document without a score.
    struct ReadingMidiReader : CDocumentFormats {
        bool ReadMidiFile(CQuavermill4Doc*, const char*, CString*, long*) override { return true; }
    } reading;
    CDocumentFormats::Install(&reading);
    CQuavermill4Doc document;
    EXPECT_TRUE(document.OnOpenDocument(Path("song.rmi").c_str()));
    EXPECT_EQ(document.GetScore(), nullptr);
    EXPECT_NE(document.GetTransaction(), nullptr);
    CDocumentFormats::Install(pPrevious);
}

} // namespace
} // namespace qv
