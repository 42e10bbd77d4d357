// Fingerings read on engraved pages as the recognition job reads them
// (pages/fingerings.musicxml: eight bars of quarter notes up and down a
// five-finger position, the finger over every note): each digit becomes a
// small text of the score over its note.
#include "RecognisedPage.h"

#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace qv {
namespace {

// The one-character texts of the page's recognised score, by their text.
std::map<std::u32string, int> OneCharacterTexts(const std::string& path)
{
    CQuavermill4Doc document;
    omrdev_test::RecognisePage(document, path, [](CPageRecognizer&) {});
    std::map<std::u32string, int> read;
    if (document.GetScore()->GetPartCount() < 1)
        return read;
    for (const CSystem* pColumn : document.GetScore()->GetPart(0)->GetSystemManager()->GetSystems())
        for (int staff = 0; staff < pColumn->GetMeasureCount(); ++staff)
            for (CMeasureChunk* pChunk : pColumn->GetMeasure(staff)->GetChunks())
                if (auto* pText = dynamic_cast<const CTextChunk*>(pChunk);
                    pText != nullptr && pText->GetText().GetLine(0).size() == 1)
                    ++read[pText->GetText().GetLine(0)];
    return read;
}

TEST(FingeringsPage, EveryFingerOverTheNotesBecomesItsDigit)
{
    // 1 2 3 4 5 4 3 2 four times over.
    const std::map<std::u32string, int> printed{{U"1", 4}, {U"2", 8}, {U"3", 8}, {U"4", 8}, {U"5", 4}};
    for (const char* name : {"fingerings-verovio-300dpi", "fingerings-lilypond-300dpi"}) {
        SCOPED_TRACE(name);
        const std::map<std::u32string, int> read =
            OneCharacterTexts(std::string(OMRDEV_PAGES_DIR) + "/" + name + "-g4.tif");
        int digits = 0;
        for (const auto& [text, count] : read)
            digits += count;
        std::printf("%s: %d one-character texts\n", name, digits);
        // LilyPond's 3 of the fourth bar's second half is lost to the digit
        // network; no finger is read more often than it is printed.
        EXPECT_GE(digits, 31);
        for (const auto& [text, count] : read) {
            const auto it = printed.find(text);
            EXPECT_LE(count, it != printed.end() ? it->second : 0);
        }
    }
}

// A page of a generated score for guitar (LilyPond, each staff over its
// tablature staff): the frets, which stand on the tablature's lines as well
// as between them, are no fingerings (23 were read as such before).
TEST(FingeringsPage, TheFretsOfATablatureStaffAreNoFingerings)
{
    EXPECT_TRUE(OneCharacterTexts(std::string(OMRDEV_PAGES_DIR) + "/guitar-and-tablature-lilypond-300dpi-g4.tif").empty());
}

} // namespace
} // namespace qv
