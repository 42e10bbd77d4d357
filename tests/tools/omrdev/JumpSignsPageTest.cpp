// Segno and coda signs of generated pages (pages/jump-signs.musicxml, not
// among the jump-sign classifier's training pages): found above the staves
// and emitted onto the barlines of the page score, once each.
#include "LocatedPage.h"

#include "Shell/Quavermill4Doc.h"
#include "Recognition/Locators/JumpSigns.h"
#include "Recognition/ScoreBuilder.h"
#include "Recognition/ocr/PageTextReader.h"
#include "Recognition/ocr/TextOcr.h"
#include "Score/Barline.h"
#include "Score/Jump.h"
#include "Score/Score.h"
#include "Score/System.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

using namespace qv;
using qv::omrdev_test::LocatedPage;

TEST(JumpSignsPage, SegnoAndCodaSignsReachTheBarlinesOfThePageScore)
{
    for (const char* engraver : {"verovio", "lilypond"}) {
        SCOPED_TRACE(engraver);
        LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/jump-signs-" + engraver + "-300dpi-g4.tif");
        CLocMgrJumps& jumps = page.locator->Jumps();
        LocateJumpSigns(page.ctx, jumps);
        int segnos = 0;
        for (int i = 0; i < jumps.GetCount(); ++i)
            segnos += jumps.KindAt(i) == 'S' ? 1 : 0;
        // The page has 15 segno and 17 coda signs.
        EXPECT_GE(segnos, 12);
        EXPECT_LE(segnos, 15);
        EXPECT_GE(jumps.GetCount() - segnos, 16);
        EXPECT_LE(jumps.GetCount() - segnos, 17);

        CQuavermill4Doc document;
        CScore* pScore = new CScore; // the document's
        document.SetScore(pScore);
        CScoreBuilder builder(pScore);
        builder.StartPart();
        ASSERT_TRUE(page.ctx.EmitPage(*page.locator, builder, 1));
        std::set<const CBarlineChunk*> seen;
        int emittedSegnos = 0, emittedCodas = 0;
        const std::vector<CSystem*>& printed = builder.GetPageSystems();
        for (const CSystem* pColumn = printed.empty() ? nullptr : printed.front(); pColumn != nullptr;
             pColumn = pColumn->GetNext())
            for (const CBarlineChunk* pBarline : {pColumn->GetLeftBarline(), pColumn->GetRightBarline()})
                if (pBarline != nullptr && seen.insert(pBarline).second)
                    for (const CJumpChunk* pJump : pBarline->GetJumps()) {
                        emittedSegnos += pJump->GetType() == CJumpChunk::TYPE_SEGNO ? 1 : 0;
                        emittedCodas += pJump->GetType() == CJumpChunk::TYPE_CODA ? 1 : 0;
                    }
        EXPECT_EQ(emittedSegnos, segnos);
        EXPECT_EQ(emittedCodas, jumps.GetCount() - segnos);
    }
}

TEST(JumpSignsPage, SignsTheTextEngineReadAsLoneCharactersAreStillSigns)
{
    // Recognition reads the page's text first and keeps the sign scan out of
    // its lines; the text engine reads many a lone segno as an 8.
    for (const char* engraver : {"verovio", "lilypond"}) {
        SCOPED_TRACE(engraver);
        LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/jump-signs-" + engraver + "-300dpi-g4.tif");
        PageTextReader text(page.ctx, nullptr);
        text.ReadPage(nullptr);
        CLocMgrJumps& jumps = page.locator->Jumps();
        LocateJumpSigns(page.ctx, jumps, {}, TextLineBoxes(&text.Engine()));
        int segnos = 0;
        for (int i = 0; i < jumps.GetCount(); ++i)
            segnos += jumps.KindAt(i) == 'S' ? 1 : 0;
        EXPECT_GE(segnos, 11);
        EXPECT_LE(segnos, 15);
        EXPECT_GE(jumps.GetCount() - segnos, 15);
        EXPECT_LE(jumps.GetCount() - segnos, 17);
    }
}
