// Grace notes of engraved pages (pages/grace-notes.musicxml by Verovio and
// by LilyPond at 300 dpi: 134 grace notes before quarter notes): those the
// note passes located as note groups are taken out of their staves, those
// they left are found left of the groups, and each becomes a grace chord at
// its pitch; a page without grace notes keeps its groups.
#include "LocatedPage.h"
#include "RecognisedPage.h"

#include "Recognition/Locators/GraceNotes.h"
#include "Recognition/Locators/LocStave.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace qv;
using qv::omrdev_test::ForEachPageChunk;
using qv::omrdev_test::LocatedPage;
using qv::omrdev_test::PageScore;

namespace {

int GroupCount(CPageLocator& locator)
{
    int groups = 0;
    for (int i = 0; i < locator.StaveCount(); ++i)
        if (CLocStave* pStave = locator.GetStave(i))
            groups += pStave->StemCount();
    return groups;
}

// The key numbers of the grace notes of a MusicXML file, in score order.
std::vector<int> PrintedGracePitches(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    const std::string xml = text.str();
    const std::regex grace("<grace[^>]*/><pitch><step>([A-G])</step><octave>([0-9])</octave>");
    std::vector<int> pitches;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), grace); it != std::sregex_iterator(); ++it) {
        static const int steps[] = {9, 11, 0, 2, 4, 5, 7}; // A to G above C
        pitches.push_back(12 * ((*it)[2].str()[0] - '0' + 1) + steps[(*it)[1].str()[0] - 'A']);
    }
    return pitches;
}

// The key numbers of the grace notes of a recognised page, in score order.
std::vector<int> ReadGracePitches(const std::string& path)
{
    CQuavermill4Doc document;
    omrdev_test::RecognisePage(document, path, [](CPageRecognizer&) {});
    std::vector<int> pitches;
    if (document.GetScore()->GetPartCount() < 1)
        return pitches;
    for (const CSystem* pColumn : document.GetScore()->GetPart(0)->GetSystemManager()->GetSystems())
        for (int staff = 0; staff < pColumn->GetMeasureCount(); ++staff)
            for (CMeasureChunk* pChunk : pColumn->GetMeasure(staff)->GetChunks()) {
                auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk);
                if (pEvent == nullptr || pEvent->GetGraceKind() == GRACE_NONE)
                    continue;
                for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot)
                    if (auto* pChord = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(slot)))
                        for (const CNoteChunk* pNote : pChord->GetNotes())
                            pitches.push_back(pNote->GetSoundingPitch(false));
            }
    return pitches;
}

// The longest run of the printed pitches the read ones keep in order.
int PitchesInOrder(const std::vector<int>& printed, const std::vector<int>& read)
{
    std::vector<int> row(read.size() + 1, 0);
    for (const int pitch : printed) {
        int diagonal = 0;
        for (std::size_t j = 0; j < read.size(); ++j) {
            const int above = row[j + 1];
            row[j + 1] = pitch == read[j] ? diagonal + 1 : std::max(row[j + 1], row[j]);
            diagonal = above;
        }
    }
    return row.back();
}

} // namespace

// The whole page as the recognition job reads it. LilyPond's grace notes
// are slurred to their notes and most stand apart from any note group, so
// only the search left of the groups finds them (17 of 134 before it ran
// on the page); its heads sit above slurs and on ledger lines, which moved
// a grace note a step when its head was taken from the foot of its zone.
TEST(GraceNotesPage, GraceNotesLeftOfTheirNotesAreReadAtTheirPitch)
{
    const std::vector<int> printed = PrintedGracePitches(std::string(OMRDEV_PAGES_DIR) + "/grace-notes.musicxml");
    ASSERT_EQ(printed.size(), 134u);
    struct Case {
        const char* name;
        int right;
    } cases[] = {{"grace-notes-verovio-300dpi", 100}, {"grace-notes-lilypond-300dpi", 95}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> read = ReadGracePitches(std::string(OMRDEV_PAGES_DIR) + "/" + c.name + "-g4.tif");
        const int right = PitchesInOrder(printed, read);
        std::printf("%s: %d grace notes read, %d of them in order at their pitch\n", c.name, int(read.size()), right);
        EXPECT_GE(right, c.right);
        EXPECT_LE(int(read.size()) - right, 3);
    }
}

TEST(GraceNotesPage, SmallNoteGroupsBecomeGraceChords)
{
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/grace-notes-verovio-300dpi-g4.tif");
    const int before = GroupCount(*page.locator);
    CLocMgrGraceNotes& graces = page.locator->GraceNotes();
    const int added = LocateSmallHeadGraces(page.ctx, *page.locator, graces);
    // 86 of the page's 134 grace heads, none of its other heads.
    EXPECT_GE(added, 80);
    EXPECT_EQ(graces.GetCount(), added);
    EXPECT_EQ(GroupCount(*page.locator), before - added);

    PageScore score;
    ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *score.pBuilder, 1));
    int emitted = 0;
    ForEachPageChunk(*score.pBuilder, [&emitted](CMeasureChunk* pChunk) {
        if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk))
            emitted += pEvent->GetGraceKind() != GRACE_NONE ? 1 : 0;
    });
    EXPECT_GE(emitted, added - 2);
}

TEST(GraceNotesPage, APageWithoutGraceNotesKeepsItsGroups)
{
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/jump-signs-verovio-300dpi-g4.tif");
    EXPECT_EQ(LocateSmallHeadGraces(page.ctx, *page.locator, page.locator->GraceNotes()), 0);
    // Nor does the search left of the groups take a stroke for one.
    EXPECT_TRUE(ReadGracePitches(std::string(OMRDEV_PAGES_DIR) + "/jump-signs-verovio-300dpi-g4.tif").empty());
}
