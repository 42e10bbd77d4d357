// The recognition job over a page list: engraved pages come back as a score
// whose parts hold the pages' systems and chords, in list order; a page the
// recogniser cannot read asks the user whether to go on; a cancelled or
// empty run gives no score.
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/RecogList.h"
#include "Recognition/RecogThread.h"

#include "PostedTasks.h"
#include "Shell/Quavermill4Doc.h"
#include "Shell/Quavermill4DocRecognition.h"
#include "Score/Beam.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"
#include "UI/ProgressDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <new>
#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace {

const std::string kGoldenPage = std::string(GOLDEN_PAGES_DIR) + "/s00103-verovio-p1-300dpi-g4.tif";
const std::string kSecondPage = std::string(GOLDEN_PAGES_DIR) + "/s00104-verovio-p1-400dpi-g4.tif";
// For tests where any page that reads will do: a 200 dpi page, read in
// about a seventh of kGoldenPage's time under the sanitisers.
const std::string kQuickPage = std::string(GOLDEN_PAGES_DIR) + "/s00106-lilypond-p1-200dpi-g4.tif";

int ChordCount(const CPart* pPart)
{
    int nChords = 0;
    const CSystemManager* pManager = pPart->GetSystemManager();
    for (int j = 0; j < pManager->GetSystemCount(); ++j)
        for (int i = 0; i < pManager->GetSystem(j)->GetMeasureCount(); ++i)
            for (CMeasureChunk* pChunk : pManager->GetSystem(j)->GetMeasure(i)->GetChunks())
                if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk))
                    nChords += dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0)) != nullptr;
    return nChords;
}

// Eight golden pages of both engravers, 200 and 300 dpi, clean and
// scan-like, each 300 dpi page after a 200 dpi one, recognised into one
// document as the program runs them: a part item, then the pages.
const std::vector<std::string>& WorkerTestPages()
{
    static const std::vector<std::string> pages = [] {
        std::vector<std::string> paths;
        for (const char* pszName :
             {"s00102-verovio-p1-200dpi-g4.tif", "s00101-verovio-p1-300dpi-g4.tif", "s00106-lilypond-p1-200dpi-g4.tif",
              "s00105-lilypond-p1-300dpi-g4.tif", "s00102-verovio-p1-200dpi-scan-g4.tif",
              "s00103-verovio-p1-300dpi-g4.tif", "s00106-lilypond-p1-200dpi-scan-g4.tif",
              "s00101-verovio-p1-300dpi-scan-g4.tif"})
            paths.push_back(std::string(GOLDEN_PAGES_DIR) + "/" + pszName);
        return paths;
    }();
    return pages;
}

// One recognition run over the eight pages, and what it left behind.
struct GoldenPagesRun {
    explicit GoldenPagesRun(int nWorkers)
    {
        document.SetScore(new CScore);
        list->AddTail(new CRecogPage("Sonata", 0, new CRecogList));
        for (const std::string& path : WorkerTestPages())
            list->AddTail(new CRecogPage(CString(path.c_str()), 1));
        if (!folder.isValid() || !PreloadPages(&document, list.get(), nullptr))
            return;
        CRecognitionJob job(document.GetScore(), list.get(), nullptr);
        job.SetQuestion([this](const CString& strText, const CString&, UINT) {
            questions.push_back(strText.GetString());
            return IDOK;
        });
        CMultithreadProgressDlg dialog(nWorkers, int(WorkerTestPages().size()), nullptr, nullptr);
        recognized = job.StartRecognitionThreads(&dialog);
        summary = job.PageStatistics();
        doneAfterFinishing = dialog.m_nDone.load();
        for (size_t i = 1; i <= WorkerTestPages().size(); ++i)
            stillLoaded += list->GetAt(int(i))->IsLoaded();
        if (!recognized)
            return;
        savedPath = folder.filePath(QString("workers-%1.roz").arg(nWorkers)).toStdString();
        QFile file(QString::fromStdString(savedPath));
        if (document.OnSaveDocument(savedPath.c_str()) && file.open(QIODevice::ReadOnly))
            saved = file.readAll();
    }

    QTemporaryDir folder;
    CQuavermill4Doc document;
    std::unique_ptr<CRecogList> list = std::make_unique<CRecogList>();
    std::vector<std::string> questions;
    bool recognized = false;
    RecognitionSummary summary;
    int doneAfterFinishing = -1;
    int stillLoaded = 0; // pages whose images the run did not give back
    std::string savedPath;
    QByteArray saved; // the score as saved
};

// The eight pages with a worker each, so that no page follows another in
// its worker. Recognising them is most of what these tests cost (some
// seconds a page under the sanitisers), so the run is made once a program
// run for every test that only looks at it.
class SharedGoldenPagesRun : public ::testing::Environment {
public:
    static const GoldenPagesRun& Get()
    {
        static_cast<void>(registered_);
        if (Run() == nullptr)
            Run() = std::make_unique<GoldenPagesRun>(int(WorkerTestPages().size()));
        return *Run();
    }

    // The document goes with the last test, while the program's
    // application still stands.
    void TearDown() override { Run().reset(); }

private:
    static std::unique_ptr<GoldenPagesRun>& Run()
    {
        // Never destroyed at exit: the run is gone by then, or the program
        // broke off and its application with it.
        static auto* pRun = new std::unique_ptr<GoldenPagesRun>;
        return *pRun;
    }

    static ::testing::Environment* const registered_;
};

::testing::Environment* const SharedGoldenPagesRun::registered_ =
    ::testing::AddGlobalTestEnvironment(new SharedGoldenPagesRun);

class RecogThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_document.SetScore(new CScore);
    }

    // A white page: it loads, and the recogniser finds no staff on it.
    QString BlankPage(const char* pszName) const
    {
        const QString raw = m_folder.path() + "/blank.raw";
        QFile file(raw);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(600 * 800, char(255)));
        file.close();
        const QString tiff = m_folder.path() + "/" + pszName;
        EXPECT_EQ(QProcess::execute("raw2tiff", {"-w", "600", "-l", "800", "-d", "byte", "-p", "minisblack", raw, tiff}),
                  0);
        return tiff;
    }

    // A part item named after the first page, then the pages.
    void List(const std::vector<std::pair<std::string, int>>& pages)
    {
        m_pList->AddTail(new CRecogPage("Sonata", 0, new CRecogList));
        for (const auto& [path, page] : pages)
            m_pList->AddTail(new CRecogPage(CString(path.c_str()), page));
        ASSERT_TRUE(PreloadPages(&m_document, m_pList.get(), nullptr));
    }

    bool Run(CMultithreadProgressDlg& dialog)
    {
        CRecognitionJob job(m_document.GetScore(), m_pList.get(), nullptr);
        if (m_recognition)
            job.SetPageRecognition(m_recognition);
        job.SetQuestion([this](const CString& strText, const CString& strCaption, UINT) {
            m_questions.push_back(std::string(strText.GetString()) + " | " + strCaption.GetString());
            return m_nAnswer;
        });
        const bool bResult = job.StartRecognitionThreads(&dialog);
        m_summary = job.PageStatistics();
        return bResult;
    }

    QTemporaryDir m_folder;
    CQuavermill4Doc m_document;
    std::unique_ptr<CRecogList> m_pList = std::make_unique<CRecogList>();
    std::vector<std::string> m_questions;
    int m_nAnswer = IDOK;
    RecognitionSummary m_summary;
    CRecognitionJob::PageRecognition m_recognition;
};

TEST_F(RecogThreadTest, EngravedPagesBecomeOnePartWithTheirSystemsAndChordsInListOrder)
{
    const GoldenPagesRun& run = SharedGoldenPagesRun::Get();
    ASSERT_TRUE(run.recognized);
    EXPECT_TRUE(run.questions.empty());
    CScore* pScore = run.document.GetScore();
    // The part item's pages joined one score part, whichever worker was
    // faster.
    ASSERT_EQ(pScore->GetPartCount(), 1);
    const CPart* pPart = pScore->GetPart(0);
    const CPageImageList& images = pPart->GetPageImages();
    ASSERT_EQ(images.GetCount(), int(WorkerTestPages().size()));
    for (int i = 0; i < images.GetCount(); ++i)
        EXPECT_STREQ(images.GetEntry(i)->path.GetString(), WorkerTestPages()[i].c_str());
    // Every system found gives at least one measure column.
    EXPECT_GE(pPart->GetSystemManager()->GetSystemCount(), run.summary.systems);
    EXPECT_EQ(run.summary.pages, int(WorkerTestPages().size()));
    EXPECT_GE(run.summary.systems, 12);
    EXPECT_GT(ChordCount(pPart), 300);
    // The finishing pass is the dialog's last phase: one unit, none done.
    EXPECT_EQ(run.doneAfterFinishing, 0);
    // Recognised pages give their images back.
    EXPECT_EQ(run.stillLoaded, 0);
}

TEST_F(RecogThreadTest, TheMergedScoreIsFinishedWithItsTablatureStaffAndIdsInScoreOrder)
{
    // A guitar staff above a six-line tablature staff.
    List({{kSecondPage, 1}});
    CMultithreadProgressDlg dialog(1, 1, nullptr, nullptr);
    ASSERT_TRUE(Run(dialog));
    CScore* pScore = m_document.GetScore();
    EXPECT_EQ(pScore->GetParam(CScore::PARAM_RECOGNISED_LAYOUT), 1);
    ASSERT_EQ(pScore->GetPartCount(), 1);
    const std::vector<CStaff*>& staves = pScore->GetPart(0)->GetSystemManager()->GetStaves();
    ASSERT_EQ(staves.size(), 2u);
    EXPECT_FALSE(staves[0]->IsTablature());
    EXPECT_TRUE(staves[1]->IsTablature());
    EXPECT_EQ(staves[1]->GetTemplate(), 9); // the guitar's
    CScoreObjectList objects;
    pScore->CollectObjects(&objects);
    ASSERT_GT(objects.size(), 50u);
    std::vector<DWORD> ids;
    int nTuplets = 0;
    for (const CScoreObject* pObject : objects) {
        ids.push_back(pObject->GetId());
        nTuplets += dynamic_cast<const CTupletChunkData*>(pObject) != nullptr;
    }
    // Read with tuplets on, as the program registers the option: the
    // page's two triplets (one over its beam, one in a bracket sloping
    // with its notes) are in the score.
    EXPECT_EQ(nTuplets, 2);
    std::vector<DWORD> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "an id is given twice";
    // The merge numbers every object in score order; the objects that the
    // finishing pass makes afterwards (vertical events rebuilt, clefs) draw
    // later, higher ids. Leaving out the highest ids one by one, the rest
    // soon runs in order.
    size_t nLater = 0;
    auto inOrderBelow = [&ids](DWORD nLimit) {
        DWORD nLast = 0;
        for (DWORD nId : ids) {
            if (nId >= nLimit)
                continue;
            if (nId <= nLast)
                return false;
            nLast = nId;
        }
        return true;
    };
    while (nLater < sorted.size() && !inOrderBelow(nLater == 0 ? sorted.back() + 1 : sorted[sorted.size() - nLater]))
        ++nLater;
    EXPECT_LT(nLater, ids.size() / 4) << "of " << ids.size() << " objects";
}

TEST_F(RecogThreadTest, TheRecognisedScoreSavedAndOpenedAgainKeepsItsStavesBarsAndBeams)
{
    // The guitar page's two staves: a staff the file names under a part
    // that does not list it would be dropped as the file is read. The
    // golden pages' beamed groups (the shared run's score): a beam whose
    // chords the file does not name again would be dropped as empty.
    struct Case {
        bool sharedRun;
        size_t staves;
        size_t beams;
    };
    for (const Case& c : {Case{false, 2, 0}, Case{true, 7, 100}}) {
        SCOPED_TRACE(c.sharedRun ? "the golden pages" : kSecondPage);
        const CQuavermill4Doc* pRecognised = &m_document;
        std::string path = m_folder.filePath("recognised.roz").toStdString();
        if (c.sharedRun) {
            const GoldenPagesRun& run = SharedGoldenPagesRun::Get();
            ASSERT_TRUE(run.recognized);
            ASSERT_FALSE(run.saved.isEmpty());
            pRecognised = &run.document;
            path = run.savedPath;
        } else {
            List({{kSecondPage, 1}});
            CMultithreadProgressDlg dialog(1, 1, nullptr, nullptr);
            ASSERT_TRUE(Run(dialog));
            ASSERT_TRUE(m_document.OnSaveDocument(path.c_str()));
        }
        CQuavermill4Doc opened;
        // A load that outlasts the progress window's first tick (the golden
        // pages' score on a busy machine) shows the window, which only its
        // tick closes: without the tasks the open never returned.
        const test::PostedTasks tasks;
        ASSERT_TRUE(opened.OnOpenDocument(path.c_str()));

        struct Shape {
            std::vector<std::pair<bool, int>> staves; // tablature, template
            std::vector<int> measuresPerColumn; // one a bar column: a measure for each staff
            int chords = 0;
            std::vector<int> beamedChords; // each beam's chords, in score order
        };
        auto shapeOf = [](const CScore* pScore) {
            Shape shape;
            const CPart* pPart = pScore->GetPart(0);
            const CSystemManager* pManager = pPart->GetSystemManager();
            for (const CStaff* pStaff : pManager->GetStaves())
                shape.staves.emplace_back(pStaff->IsTablature(), pStaff->GetTemplate());
            std::vector<const CLongChunkData*> beams;
            for (int j = 0; j < pManager->GetSystemCount(); ++j) {
                const CSystem* pColumn = pManager->GetSystem(j);
                shape.measuresPerColumn.push_back(pColumn->GetMeasureCount());
                for (int i = 0; i < pColumn->GetMeasureCount(); ++i)
                    for (CMeasureChunk* pChunk : pColumn->GetMeasure(i)->GetChunks())
                        if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk))
                            if (auto* pChord = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0)))
                                if (auto* pBeam = dynamic_cast<CBeamChunkData*>(pChord->GetBeam());
                                    pBeam != nullptr && std::find(beams.begin(), beams.end(), pBeam) == beams.end()) {
                                    beams.push_back(pBeam);
                                    shape.beamedChords.push_back(pBeam->GetStemCount());
                                }
            }
            shape.chords = ChordCount(pPart);
            return shape;
        };
        ASSERT_EQ(pRecognised->GetScore()->GetPartCount(), 1);
        ASSERT_EQ(opened.GetScore()->GetPartCount(), 1);
        const Shape recognised = shapeOf(pRecognised->GetScore());
        const Shape reopened = shapeOf(opened.GetScore());
        ASSERT_EQ(recognised.staves.size(), c.staves);
        EXPECT_GE(recognised.beamedChords.size(), c.beams);
        EXPECT_EQ(reopened.staves, recognised.staves);
        EXPECT_EQ(reopened.measuresPerColumn, recognised.measuresPerColumn);
        EXPECT_EQ(reopened.chords, recognised.chords);
        EXPECT_EQ(reopened.beamedChords, recognised.beamedChords);
    }
}

TEST_F(RecogThreadTest, APageWithoutStavesAsksWhetherToGoOn)
{
    const QString blank = BlankPage("blank.tif");
    for (const int nAnswer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(nAnswer);
        m_questions.clear();
        m_nAnswer = nAnswer;
        m_document.SetScore(new CScore);
        m_pList = std::make_unique<CRecogList>();
        List({{blank.toStdString(), 1}, {kQuickPage, 1}});
        CMultithreadProgressDlg dialog(1, 2, nullptr, nullptr);
        const bool bResult = Run(dialog);
        ASSERT_EQ(m_questions.size(), 1u);
        EXPECT_EQ(m_questions[0], "Recognition failed for page blank.tif, p. 1 | WARNING");
        // OK goes on with the next page; Cancel stops the run, and nothing
        // is merged.
        EXPECT_EQ(bResult, nAnswer == IDOK);
        EXPECT_EQ(dialog.IsCancelled(), nAnswer == IDCANCEL);
        EXPECT_EQ(m_document.GetScore()->GetPartCount(), nAnswer == IDOK ? 1 : 0);
    }
}

TEST_F(RecogThreadTest, AFailedPageWithNoWindowToAskStopsTheRunUnanswered)
{
    // The job's own question, asked by the worker in a program that shows
    // no window (this one records no GUI thread): it built a message box on
    // the worker, which waited for an answer for ever, and so did the run.
    List({{BlankPage("blank.tif").toStdString(), 1}, {kQuickPage, 1}});
    CRecognitionJob job(m_document.GetScore(), m_pList.get(), nullptr);
    CMultithreadProgressDlg dialog(1, 2, nullptr, nullptr);
    auto run = std::async(std::launch::async, [&] { return job.StartRecognitionThreads(&dialog); });
    if (run.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
        std::fputs("The recognition run still waits for an answer after two minutes.\n", stderr);
        std::abort(); // its worker holds this test's objects: nothing can go on
    }
    EXPECT_FALSE(run.get());
    EXPECT_TRUE(dialog.IsCancelled());
    EXPECT_EQ(m_document.GetScore()->GetPartCount(), 0);
}

TEST_F(RecogThreadTest, APageWhoseRecognitionThrowsFailsAloneAndTheOtherPagesGoOn)
{
    // An index exception no pass handles (a noisy page filling a stem
    // table), a standard one and one of no known kind: each left the
    // worker and ended the program, or ended its worker and with it the
    // run. Now each page fails, is asked about, and its worker goes on with
    // the pages after it.
    const std::string pages = std::string(GOLDEN_PAGES_DIR) + "/";
    const std::string kBeamedPage = pages + "s00101-verovio-p1-300dpi-g4.tif";
    const std::map<std::string, std::function<void()>> throwers = {
        {kSecondPage, [] { throw CLocExc_BadNumStem(256); }},
        {pages + "s00105-lilypond-p1-300dpi-g4.tif", [] { throw std::bad_alloc(); }},
        {pages + "s00102-verovio-p1-200dpi-g4.tif", [] { throw 1; }},
    };
    std::vector<std::pair<std::string, int>> list = {{kQuickPage, 1}};
    for (const auto& [path, thrower] : throwers)
        list.emplace_back(path, 1);
    list.emplace_back(kBeamedPage, 1);
    List(list);
    m_recognition = [&](CPageRecognizer& recognizer, const PageJob& page, CScoreBuilder& builder,
                        IProgress* pRow) {
        const auto thrower = throwers.find(page.path.GetString());
        if (thrower != throwers.end())
            thrower->second();
        return recognizer.RecognizePage(page.item->GetBilevel(), page.path, page.pageNumber, page.recognizeText, builder, pRow);
    };
    CMultithreadProgressDlg dialog(2, int(list.size()), nullptr, nullptr);
    ASSERT_TRUE(Run(dialog));
    std::sort(m_questions.begin(), m_questions.end());
    EXPECT_EQ(m_questions, (std::vector<std::string>{
                               "Recognition failed for page s00102-verovio-p1-200dpi-g4.tif, p. 1 | WARNING",
                               "Recognition failed for page s00104-verovio-p1-400dpi-g4.tif, p. 1 | WARNING",
                               "Recognition failed for page s00105-lilypond-p1-300dpi-g4.tif, p. 1 | WARNING"}));
    ASSERT_EQ(m_document.GetScore()->GetPartCount(), 1);
    const CPageImageList& images = m_document.GetScore()->GetPart(0)->GetPageImages();
    ASSERT_EQ(images.GetCount(), 2);
    EXPECT_STREQ(images.GetEntry(0)->path.GetString(), kQuickPage.c_str());
    EXPECT_STREQ(images.GetEntry(1)->path.GetString(), kBeamedPage.c_str());
}

TEST_F(RecogThreadTest, CancelStopsThePageInWorkAtItsNextCheckpoint)
{
    // Cancel pressed while the only page is recognised: the page stops
    // part way instead of running to its end and being merged.
    List({{kQuickPage, 1}});
    CMultithreadProgressDlg dialog(1, 1, nullptr, nullptr);
    double dMoved = -1;
    m_recognition = [&](CPageRecognizer& recognizer, const PageJob& page, CScoreBuilder& builder, IProgress* pRow) {
        EXPECT_EQ(pRow, dialog.GetWorker(0));
        dialog.CancelAll();
        const bool bRecognized =
            recognizer.RecognizePage(page.item->GetBilevel(), page.path, page.pageNumber, page.recognizeText, builder, pRow);
        dMoved = dialog.GetWorker(0)->GetPosition();
        return bRecognized;
    };
    EXPECT_FALSE(Run(dialog));
    EXPECT_TRUE(m_questions.empty());
    EXPECT_EQ(m_document.GetScore()->GetPartCount(), 0);
    // One checkpoint passed of the page's six (its text, then five groups
    // of symbol passes): a sixth of its row.
    EXPECT_NEAR(dMoved, 1.0 / 6, 0.01);
}

TEST_F(RecogThreadTest, APagesResultDoesNotDependOnTheNumberOfWorkers)
{
    // One worker recognises every page in turn; eight take one each. What
    // a page leaves in its worker (the thin stems of a 200 dpi page) must
    // not reach the next page, so both runs save the same score.
    const GoldenPagesRun& eight = SharedGoldenPagesRun::Get();
    const GoldenPagesRun one(1);
    for (const GoldenPagesRun* pRun : {&one, &eight}) {
        ASSERT_TRUE(pRun->recognized);
        EXPECT_TRUE(pRun->questions.empty());
        // Every page is read, the 200 dpi scan-like page of s00102 from the
        // specks its lines left.
        EXPECT_EQ(pRun->document.GetScore()->GetPart(0)->GetPageImages().GetCount(), int(WorkerTestPages().size()));
    }
    EXPECT_GT(one.saved.size(), 10000);
    EXPECT_TRUE(one.saved == eight.saved) << one.saved.size() << " bytes against " << eight.saved.size();
}

TEST_F(RecogThreadTest, ARunHoldsOnlyThePageInWork)
{
    // A long run read every page before it began and kept it until its
    // turn: its memory grew with its pages. Now a page is read when a
    // worker takes it and let go after it.
    List({{kQuickPage, 1}, {kGoldenPage, 1}, {kQuickPage, 1}, {kSecondPage, 1}});
    for (int i = 0; i < m_pList->Count(); ++i) {
        EXPECT_FALSE(m_pList->GetAt(i)->IsLoaded()) << i;
        EXPECT_FALSE(m_pList->GetAt(i)->IsUnreadable()) << i;
    }
    std::vector<int> loaded;
    m_recognition = [&](CPageRecognizer&, const PageJob& page, CScoreBuilder&, IProgress*) {
        int nLoaded = 0;
        for (int i = 0; i < m_pList->Count(); ++i)
            nLoaded += m_pList->GetAt(i)->IsLoaded() ? 1 : 0;
        loaded.push_back(nLoaded);
        return page.item->GetBilevel() != nullptr;
    };
    CMultithreadProgressDlg dialog(1, 4, nullptr, nullptr);
    Run(dialog);
    EXPECT_EQ(loaded, (std::vector<int>{1, 1, 1, 1}));
    for (int i = 0; i < m_pList->Count(); ++i)
        EXPECT_FALSE(m_pList->GetAt(i)->IsLoaded()) << i;
}

TEST_F(RecogThreadTest, NoScoreWithoutARecognisedPage)
{
    // An empty list; a page that does not load (passed over without a
    // word); a failed page after the user pressed Cancel (no question).
    CMultithreadProgressDlg empty(2, 1, nullptr, nullptr);
    EXPECT_FALSE(Run(empty));

    const QString text = m_folder.path() + "/notes.tif";
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();
    List({{text.toStdString(), 1}});
    CMultithreadProgressDlg unreadable(2, 1, nullptr, nullptr);
    EXPECT_FALSE(Run(unreadable));

    m_pList = std::make_unique<CRecogList>();
    List({{BlankPage("blank.tif").toStdString(), 1}});
    CMultithreadProgressDlg cancelled(2, 1, nullptr, nullptr);
    cancelled.CancelAll();
    EXPECT_FALSE(Run(cancelled));
    EXPECT_TRUE(m_questions.empty());
    EXPECT_EQ(m_document.GetScore()->GetPartCount(), 0);
}

TEST(RecogThread, TheStatusNamesTheFileAndItsPage)
{
    PageJob page;
    page.pageNumber = 2;
    for (const auto& [pszPath, pszText] : {std::pair{"/scans/song.tif", "song.tif, p. 2"}, {"song.tif", "song.tif, p. 2"}}) {
        page.path = pszPath;
        EXPECT_STREQ(CRecognitionJob::PageStatusText(page).GetString(), pszText);
    }
}

TEST(RecogThread, PreloadingMeasuresOnlyTopLevelPagesOfASensibleResolution)
{
    CQuavermill4Doc document;
    CRecogList list;
    auto* pPartList = new CRecogList;
    pPartList->AddTail(new CRecogPage(CString(kSecondPage.c_str()), 1));
    list.AddTail(new CRecogPage("Part", 0, pPartList));
    list.AddTail(new CRecogPage(CString(kGoldenPage.c_str()), 1));
    list.AddTail(new CRecogPage(CString(kGoldenPage.c_str()), 2));
    ASSERT_TRUE(PreloadPages(&document, &list, nullptr));
    EXPECT_FALSE(pPartList->GetAt(0)->IsLoaded());
    EXPECT_FALSE(pPartList->GetAt(0)->IsUnreadable());
    // Measured and let go again; the page the file does not have is told.
    CRecogPage* pPage = list.GetAt(1);
    EXPECT_FALSE(pPage->IsLoaded());
    EXPECT_FALSE(pPage->IsUnreadable());
    EXPECT_TRUE(list.GetAt(2)->IsUnreadable());
    ASSERT_TRUE(pPage->Load(true));
    EXPECT_NEAR(list.m_dMaxWidthInches, pPage->GetWidth() / 300.0, 0.01);
    EXPECT_NEAR(list.m_dMaxHeightInches, pPage->GetHeight() / 300.0, 0.01);
}

} // namespace
} // namespace qv
