// Tremolos of imported MusicXML laid out on their pages: where the bars
// between two chords begin and end, and how a flagged stem makes room for
// its strokes, read from the graphic entries each staff line places.
#include "MusicXmlImportSupport.h"

#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Tremolo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace qv;
using namespace qv::test;

namespace {

// A note of a two-chord tremolo: the pair's time-modification halves it.
std::string TremoloPartner(const char* pszType, int nBars)
{
    return "<time-modification><actual-notes>2</actual-notes><normal-notes>1</normal-notes></time-modification>"
           "<notations><ornaments><tremolo type=\""
           + std::string(pszType) + "\">" + std::to_string(nBars) + "</tremolo></ornaments></notations>";
}

// One measure imported and laid out on its pages as they are drawn: the
// first tremolo's piece and the entries of its two chords.
class PlacedTremolo {
public:
    explicit PlacedTremolo(const std::string& strMeasure)
        : m_score(OnePart({strMeasure}))
    {
        for (int i = 0; m_score.Result() && i < m_score.Score().GetPageCount(); ++i) {
            CScorePage* pPage = m_score.Score().GetScorePage(i);
            pPage->RelayoutSystems();
            for (int j = 0; j < pPage->GetLayoutCount(); ++j) {
                CSystemLayout* pLayout = pPage->GetLayout(j);
                for (int k = 0; k < pLayout->GetLineCount(); ++k)
                    Find(pLayout->GetLine(k));
            }
        }
    }

    bool Found() const { return bars != nullptr && first != nullptr && second != nullptr; }
    const CLongTremoloChunkData* Data() const
    {
        return static_cast<const CLongTremoloChunk*>(bars->chunk)->GetKindData();
    }

    const ChunkGraphicEntry* bars = nullptr;
    const ChunkGraphicEntry* first = nullptr;
    const ChunkGraphicEntry* second = nullptr;

private:
    void Find(const CStaffLine* pLine)
    {
        for (int index : pLine->GetChunkEntries()) {
            const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
            const auto* pPiece = dynamic_cast<const CLongTremoloChunk*>(pEntry->chunk);
            if (pPiece == nullptr || bars != nullptr)
                continue;
            bars = pEntry;
            first = pPiece->GetKindData()->GetFirstStem()->GetFirstDrawnItem();
            second = pPiece->GetKindData()->GetSecondStem()->GetFirstDrawnItem();
        }
    }

    ImportedScore m_score;
};

} // namespace

// Bars between two stemmed chords run from stem to stem at the stems' ends,
// where the layout has put them: they were measured when the import joined
// the chords, before the part was spaced, and stood a column to the left.
TEST(TremoloBarsLayout, BarsBetweenStemmedChordsRunFromStemToStem)
{
    const PlacedTremolo placed(Attributes(2) + Note("C", 5, 2, "quarter") + Note("C", 5, 2, "quarter")
                               + Note("C", 4, 2, "half", TremoloPartner("start", 3))
                               + Note("G", 4, 2, "half", TremoloPartner("stop", 3)));
    ASSERT_TRUE(placed.Found());
    EXPECT_EQ(placed.bars->left, placed.first->anchor);
    EXPECT_EQ(placed.bars->right, placed.second->anchor);
    const CLongTremoloChunkData* pData = placed.Data();
    EXPECT_EQ(pData->GetFirstY(), pData->GetFirstStem()->GetStemTip());
    EXPECT_EQ(pData->GetSecondY(), pData->GetSecondStem()->GetStemTip());
    EXPECT_EQ(pData->GetTotalWidth(), placed.bars->right - placed.bars->left);
}

// Between two whole notes, which have no stems, the bars stand in the room
// between the heads, centred on them and slanting by a space at most, also
// in the first measure of a line after its clef and time.
TEST(TremoloBarsLayout, BarsBetweenWholeNotesStandBetweenTheHeads)
{
    const PlacedTremolo placed(Attributes(2) + Note("E", 4, 8, "whole", TremoloPartner("start", 3))
                               + Note("C", 6, 8, "whole", TremoloPartner("stop", 3)));
    ASSERT_TRUE(placed.Found());
    EXPECT_GT(placed.bars->left, placed.first->right);
    EXPECT_LT(placed.bars->right, placed.second->left);
    EXPECT_GT(placed.bars->right - placed.bars->left, 0);
    const CLongTremoloChunkData* pData = placed.Data();
    EXPECT_LE(pData->GetSecondY() - pData->GetFirstY(), 512);
    // The stack's middle lies between the two heads' heights.
    const int middle = (pData->GetFirstY() + pData->GetSecondY() + CDrawContext::LongTremoloHeight(3)) / 2;
    EXPECT_EQ(middle >> 8, (int(pData->GetFirstStem()->GetTopPitch()) + int(pData->GetSecondStem()->GetTopPitch())) / 2);
}

// Strokes through the stem of an unbeamed eighth leave its flag clear: the
// stem grows by the room the strokes take; a half note's has no flag to clear.
TEST(TremoloBarsLayout, StrokesOnAFlaggedStemLengthenIt)
{
    const std::string strokes = "<notations><ornaments><tremolo type=\"single\">3</tremolo></ornaments></notations>";
    ImportedScore score(OnePart({Attributes(2) + Note("C", 5, 1, "eighth", strokes) + Note("C", 5, 1, "eighth")
                                 + Note("G", 4, 1, "eighth", "<beam number=\"1\">begin</beam>" + strokes)
                                 + Note("G", 4, 1, "eighth", "<beam number=\"1\">end</beam>")
                                 + Note("C", 5, 4, "half", strokes)}));
    ASSERT_TRUE(score.Result());
    const CStemChunk* pFlagged = score.Chord(0, 0, 0, 0);
    const CStemChunk* pPlain = score.Chord(0, 0, 1, 0);
    const CStemChunk* pHalf = score.Chord(0, 0, 4, 0);
    ASSERT_TRUE(pFlagged != nullptr && pPlain != nullptr && pHalf != nullptr);
    ASSERT_EQ(pFlagged->IsStemDown(), pPlain->IsStemDown());
    EXPECT_EQ(std::abs(pFlagged->GetEffectiveStemLength()) - std::abs(pPlain->GetEffectiveStemLength()),
              CDrawContext::TremoloFlagRoom(1, 3));
    EXPECT_GE(CDrawContext::TremoloFlagRoom(1, 3), 2 * 512);
    EXPECT_EQ(pHalf->GetEffectiveStemLength(), pHalf->GetStemHeight());
}
