// How the import numbers a tuplet that the file asks to show as a ratio.
#include "MusicXmlImportSupport.h"

#include "Score/Tuplet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qv;
using namespace qv::test;

// show-number="both" gives the group's number as its ratio, "3:2"; a group
// without it, or with the default "actual", shows its count alone.
TEST(MusicXmlImportTupletNumber, ShowNumberBothReadsAsTheRatio)
{
    const std::string triplet = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                                "</time-modification>";
    const auto group = [&](const std::string& strShow) {
        return Note("C", 5, 1, "eighth", triplet + "<notations><tuplet type=\"start\"" + strShow + "/></notations>")
               + Note("C", 5, 1, "eighth", triplet)
               + Note("C", 5, 1, "eighth", triplet + "<notations><tuplet type=\"stop\"/></notations>");
    };
    ImportedScore imported(OnePart({Attributes(3, 3, 4) + group(" show-number=\"both\"") + group("")
                                    + group(" show-number=\"actual\"")}));
    ASSERT_TRUE(imported.Result());
    std::vector<std::string> texts;
    for (const CLongChunkData* pData : imported.Staff(0)->GetLongChunks()) {
        if (const auto* pTuplet = dynamic_cast<const CTupletChunkData*>(pData))
            texts.emplace_back(static_cast<const char*>(pTuplet->GetText()));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"3:2", "3", "3"}));
}
