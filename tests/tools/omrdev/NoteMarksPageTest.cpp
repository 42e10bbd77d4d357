// A generated page of marks and dots (pages/marks-and-dots.musicxml):
// staccato, accent, marcato, tenuto, fermata, up- and down-bow, mordent and
// inverted mordent on single quarters, notes with one to three dots, and
// (bars 10 to 12) two voices at one pitch. Recognised as the program does it and
// emitted into a page score, the chords must carry what the page shows,
// and the score saved as ROZ must keep it.
#include "Recognition/PageContext.h"
#include "LocatedPage.h"
#include "TiffPage.h"

#include "Shell/Quavermill4Doc.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/ArticulationSet.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace qv;

namespace {

// What the page's first nine bars print, chord by chord: the articulation
// byte and its value (-1 none), the fermata (-1 above), the duration code
// and the dots.
struct MarkedChord {
    int byte;
    int value;
    int fermata;
    int code;
    int dots;
};
constexpr int kNone = -1;
// The set names the byte of the sign with a stroke its inverted mordent.
const MarkedChord kMarkedChords[] = {
    {ArticulationSet::STACCATO, -1, 0, 4, 0},     {ArticulationSet::ACCENT, 1, 0, 4, 0},
    {ArticulationSet::SOFT_ACCENT, -1, 0, 4, 0},  {ArticulationSet::TENUTO, -1, 0, 4, 0},
    {kNone, 0, -1, 4, 0},                         {ArticulationSet::BOWING, -2, 0, 4, 0},
    {ArticulationSet::BOWING, -1, 0, 4, 0},       {ArticulationSet::INVERTED_MORDENT, -1, 0, 4, 0},
    {ArticulationSet::MORDENT, -1, 0, 4, 0},      {ArticulationSet::STACCATO, 1, 0, 4, 0},
    {ArticulationSet::ACCENT, 1, 0, 4, 0},        {ArticulationSet::TENUTO, 1, 0, 4, 0},
    {ArticulationSet::STACCATO, -1, 0, 4, 0},     {ArticulationSet::ACCENT, -1, 0, 4, 0},
    {ArticulationSet::SOFT_ACCENT, -1, 0, 4, 0},  {ArticulationSet::TENUTO, -1, 0, 4, 0},
    {kNone, 0, -1, 4, 0},                         {ArticulationSet::BOWING, -2, 0, 4, 0},
    {ArticulationSet::BOWING, -1, 0, 4, 0},       {ArticulationSet::INVERTED_MORDENT, -1, 0, 4, 0},
    {kNone, 0, 0, 3, 1},                          {kNone, 0, 0, 4, 0},
    {kNone, 0, 0, 3, 2},                          {kNone, 0, 0, 5, 0},
    {kNone, 0, 0, 3, 3},                          {kNone, 0, 0, 6, 0},
    {kNone, 0, 0, 4, 1},                          {kNone, 0, 0, 5, 0},
    {kNone, 0, 0, 4, 2},                          {kNone, 0, 0, 6, 0},
};

struct MarkedPage : omrdev_test::LocatedPage {
    CQuavermill4Doc document;
    CScore* pScore = new CScore; // the document's
    std::unique_ptr<CScoreBuilder> pBuilder;

    explicit MarkedPage(const std::string& tifPath) : LocatedPage(tifPath)
    {
        document.SetScore(pScore);
        pBuilder = std::make_unique<CScoreBuilder>(pScore);
        pBuilder->StartPart();
        EXPECT_TRUE(ctx.EmitPage(*locator, *pBuilder, 1));
        pBuilder->Detach();
        pBuilder.reset();
    }
};

// The chords of the score's first staff, bar by bar.
std::vector<std::vector<const CStemChunk*>> ChordsPerBar(const CScore* pScore)
{
    std::vector<std::vector<const CStemChunk*>> bars;
    for (const CSystem* pColumn : pScore->GetPart(0)->GetSystemManager()->GetSystems()) {
        bars.emplace_back();
        for (CMeasureChunk* pChunk : pColumn->GetMeasure(0)->GetChunks())
            if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk))
                if (auto* pStem = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(0)))
                    bars.back().push_back(pStem);
    }
    return bars;
}

struct MarkTally {
    int marks = 0, marksRight = 0, stray = 0, dotted = 0, dotsRight = 0, codesRight = 0, chords = 0;
};

MarkTally Tally(const CScore* pScore, std::vector<std::string>* pMisses)
{
    MarkTally t;
    ArticulationSet plain;
    plain.Init();
    std::vector<const CStemChunk*> chords;
    const auto bars = ChordsPerBar(pScore);
    // The first nine bars hold four, four, four, four, four, two, two, two
    // and four chords; a bar recognised with another count is left out.
    const int expected[] = {4, 4, 4, 4, 4, 2, 2, 2, 4};
    std::size_t k = 0;
    for (std::size_t b = 0; b < 9 && b < bars.size(); ++b) {
        const bool whole = int(bars[b].size()) == expected[b];
        for (int i = 0; i < expected[b]; ++i, ++k) {
            const MarkedChord& want = kMarkedChords[k];
            t.marks += want.byte != kNone || want.fermata != 0;
            t.dotted += want.dots > 0;
            if (!whole)
                continue;
            const CStemChunk* pChord = bars[b][std::size_t(i)];
            ++t.chords;
            const ArticulationSet& got = pChord->GetArticulations();
            bool right = want.byte == kNone || got[want.byte] == want.value;
            right = right && (want.fermata == 0 || pChord->GetFermata() == want.fermata);
            if ((want.byte != kNone || want.fermata != 0) && right)
                ++t.marksRight;
            else if (want.byte != kNone || want.fermata != 0)
                pMisses->push_back("bar " + std::to_string(b + 1) + " chord " + std::to_string(i + 1));
            for (int j = ArticulationSet::STACCATO; j <= ArticulationSet::BOWING; ++j)
                if (j != want.byte && got[j] != plain[j])
                    ++t.stray;
            if (want.fermata == 0 && pChord->GetFermata() != 0)
                ++t.stray;
            t.dotsRight += want.dots > 0 && pChord->GetDots() == want.dots;
            t.codesRight += pChord->GetDurationCode() == want.code && pChord->GetDots() == want.dots;
        }
    }
    return t;
}

} // namespace

TEST(NoteMarksPage, MarksAndDotsOfAGeneratedPageReachTheChordsAndTheSavedScore)
{
    struct Variant {
        const char* name;
        int marksRight;
        int stray;
    };
    // Limits just under what the page gives (20 marks).
    const Variant variants[] = {{"", 15, 0}, {"-scan", 12, 3}};
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        MarkedPage page(std::string(OMRDEV_PAGES_DIR) + "/marks-and-dots-verovio-300dpi" + v.name + "-g4.tif");
        std::vector<std::string> misses;
        const MarkTally t = Tally(page.pScore, &misses);
        std::string missed;
        for (const std::string& m : misses)
            missed += " " + m;
        std::printf("marks-and-dots%s: marks %d of %d right, %d stray; dots %d of %d; note values %d of %d chords;"
                    " missed:%s\n",
                    v.name, t.marksRight, t.marks, t.stray, t.dotsRight, t.dotted, t.codesRight, t.chords,
                    missed.c_str());
        EXPECT_EQ(t.chords, 30);
        EXPECT_GE(t.marksRight, v.marksRight);
        EXPECT_LE(t.stray, v.stray);
        EXPECT_EQ(t.dotsRight, t.dotted);
        EXPECT_GE(t.codesRight, 28);

        // Saved and opened again, the chords keep their marks and dots.
        const QString artefacts = QCoreApplication::applicationDirPath() + "/../artefacts";
        QDir().mkpath(artefacts);
        const std::string path = (artefacts + "/marks-and-dots" + v.name + ".roz").toStdString();
        ASSERT_TRUE(page.document.OnSaveDocument(path.c_str()));
        CQuavermill4Doc opened;
        ASSERT_TRUE(opened.OnOpenDocument(path.c_str()));
        std::vector<std::string> reopenedMisses;
        const MarkTally back = Tally(opened.GetScore(), &reopenedMisses);
        EXPECT_EQ(back.marksRight, t.marksRight);
        EXPECT_EQ(back.stray, t.stray);
        EXPECT_EQ(back.dotsRight, t.dotsRight);
    }
}
