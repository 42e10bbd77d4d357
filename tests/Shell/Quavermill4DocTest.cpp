// The score document's properties: the score reads the document's settings,
// and they travel with the score file.
#include "Shell/Quavermill4Doc.h"

#include "IsolatedProfile.h"
#include "Ids/PropertyIds.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

class Quavermill4DocTest : public qv::testing::IsolatedProfileTest {
protected:
    Quavermill4DocTest() : IsolatedProfileTest("document") {}

    // A document with a score of one part.
    struct ScoreDocument {
        ScoreDocument()
        {
            pScore = new CScore;
            document.SetScore(pScore);
            CTransaction* pTransaction = document.CreateTransaction();
            pPart = pScore->InsertPartUndoable(pTransaction, 0);
        }
        CQuavermill4Doc document;
        CScore* pScore = nullptr;
        CPart* pPart = nullptr;
    };
};

} // namespace

TEST_F(Quavermill4DocTest, TheScoreReadsTheDocumentsSettings)
{
    ScoreDocument doc;
    CSystemManager* pManager = doc.pPart->GetSystemManager();
    ASSERT_GT(pManager->GetSystemCount(), 0);
    CSystem* pSystem = pManager->GetSystem(0);

    // "Starting number" is 1 by default: the first measure is measure 1.
    EXPECT_EQ(pSystem->GetMeasureNumber(), 1);
    doc.document.SetLocalInt(PROP_FIRST_MEASURE_NUMBER, 10);
    pManager->RenumberSystems();
    EXPECT_EQ(pSystem->GetMeasureNumber(), 10);

    // "Play all measures as written" unlocks every system from its meter.
    EXPECT_TRUE(pSystem->IsLockedToTimeSignature());
    doc.document.SetLocalInt(PROP_PLAY_AS_WRITTEN, 1);
    EXPECT_FALSE(pSystem->IsLockedToTimeSignature());
    // The remembered measure-number appearance is the document's own.
    EXPECT_EQ(doc.document.GetInt(PROP_MEASURE_NUMBER_MEMORY), 2);
}

TEST_F(Quavermill4DocTest, SettingsTravelWithTheScoreFile)
{
    ScoreDocument saved;
    saved.document.SetLocalBool(PROP_SWING_STYLE, TRUE);         // swing
    saved.document.SetLocalInt(PROP_PAGE_NUMBER_ALIGN, 4);             // page numbers outside
    saved.document.SetLocalDword(PROP_CHORD_COLOR, 0x0000CC00);  // chord-name colour
    CRozWriter writer;
    ASSERT_TRUE(saved.pScore->Write(&writer, false));

    CQuavermill4Doc opened;
    EXPECT_EQ(opened.GetLocalBool(PROP_SWING_STYLE), FALSE);
    auto* pScore = new CScore;
    opened.SetScore(pScore);
    CRozReader reader(writer, nullptr);
    ASSERT_TRUE(pScore->OpenRoz(&opened, &reader));
    EXPECT_EQ(opened.GetLocalBool(PROP_SWING_STYLE), TRUE);
    EXPECT_EQ(opened.GetLocalInt(PROP_PAGE_NUMBER_ALIGN), 4);
    EXPECT_EQ(opened.GetLocalDword(PROP_CHORD_COLOR), 0x0000CC00u);
    EXPECT_EQ(opened.GetLocalInt(PROP_SHOW_PART_NAMES), 5) << "unchanged settings keep their values";
}
