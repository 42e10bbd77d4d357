// Ossias read on an engraved page as the recognition job reads them with
// the option on (pages/ossia.musicxml, engraved by Verovio): a small staff
// printed over bars 12 and 13 of a flute's part (and over its first bar,
// which the engraver always shows) becomes an ossia staff above the
// flute's, shown in those bars only, with the notes printed on it, and
// stays so through the score file; with the option off (the program's
// default) no staff is an ossia.
#include "RecognisedPage.h"

#include "Shell/Quavermill4Doc.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <string>
#include <vector>

namespace qv {
namespace {

const std::string kOssiaPage = std::string(OMRDEV_PAGES_DIR) + "/ossia-verovio-300dpi-g4.tif";

struct StaffShape {
    bool ossia = false;
    std::vector<bool> shown; // per bar column
    std::vector<int> chords; // per bar column
    bool operator==(const StaffShape&) const = default;
};

std::vector<StaffShape> StavesOf(const CScore* pScore)
{
    std::vector<StaffShape> staves;
    if (pScore->GetPartCount() != 1)
        return staves;
    const CSystemManager* pManager = pScore->GetPart(0)->GetSystemManager();
    for (const CStaff* pStaff : pManager->GetStaves()) {
        StaffShape shape;
        shape.ossia = pStaff->IsOssiaStaff();
        for (int j = 0; j < pManager->GetSystemCount(); ++j) {
            const CMeasure* pMeasure = pStaff->GetMeasure(j);
            int chords = 0;
            if (pMeasure != nullptr)
                for (const CMeasureChunk* pChunk : pMeasure->GetChunks())
                    if (auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk))
                        chords += dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0)) != nullptr;
            shape.shown.push_back(pMeasure != nullptr && pMeasure->IsVisible());
            shape.chords.push_back(chords);
        }
        staves.push_back(shape);
    }
    return staves;
}

void Recognise(CQuavermill4Doc& document, const std::string& path, bool bOssias)
{
    omrdev_test::RecognisePage(document, path, [bOssias](CPageRecognizer& recognizer) {
        recognizer.SetRecognizeOssias(bOssias);
    });
}

TEST(OssiaPage, APartialStaffAboveAStaffBecomesItsOssiaShownInTheBarsItSpans)
{
    CQuavermill4Doc document;
    Recognise(document, kOssiaPage, true);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath("ossia.roz").toStdString();
    ASSERT_TRUE(document.OnSaveDocument(path.c_str()));
    CQuavermill4Doc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path.c_str()));
    const std::vector<StaffShape> recognised = StavesOf(document.GetScore());
    for (const std::vector<StaffShape>& staves : {recognised, StavesOf(opened.GetScore())}) {
        // The flute's staff and one ossia staff above it.
        ASSERT_EQ(staves.size(), 2u);
        EXPECT_TRUE(staves[0].ossia);
        EXPECT_FALSE(staves[1].ossia);
        // Shown over the first bar (its whole rest) and bars 12 and 13,
        // with their four quarters each; hidden elsewhere, and the flute's
        // staff shown throughout.
        int shown = 0;
        std::vector<int> chords;
        for (size_t j = 0; j < staves[0].shown.size(); ++j) {
            EXPECT_TRUE(staves[1].shown[j]) << j;
            if (!staves[0].shown[j])
                continue;
            ++shown;
            if (j > 0)
                chords.push_back(staves[0].chords[j]);
        }
        EXPECT_EQ(shown, 3);
        EXPECT_TRUE(staves[0].shown.front());
        EXPECT_EQ(chords, (std::vector<int>{4, 4}));
        EXPECT_EQ(staves, recognised);
    }

    // Without the option (the program's default) no staff is an ossia.
    CQuavermill4Doc plain;
    Recognise(plain, kOssiaPage, false);
    for (const StaffShape& staff : StavesOf(plain.GetScore()))
        EXPECT_FALSE(staff.ossia);
}

} // namespace
} // namespace qv
