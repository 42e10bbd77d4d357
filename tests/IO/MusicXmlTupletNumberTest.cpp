// How the import numbers a tuplet that the file asks to show as a ratio.
#include "MusicXmlImportSupport.h"

#include "IO/MusicXmlExporter.h"
#include "IO/XmlWriter.h"

#include "Score/Tuplet.h"

#include <gtest/gtest.h>

#include <cctype>

#include <string>
#include <utility>
#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

// Three triplet eighths whose tuplet starts with the given attributes.
std::string TripletGroup(const std::string& strShow, const char* pszStep = "C", int nOctave = 5)
{
    const std::string triplet = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                                "</time-modification>";
    return Note(pszStep, nOctave, 1, "eighth", triplet + "<notations><tuplet type=\"start\"" + strShow + "/></notations>")
           + Note(pszStep, nOctave, 1, "eighth", triplet)
           + Note(pszStep, nOctave, 1, "eighth", triplet + "<notations><tuplet type=\"stop\"/></notations>");
}

} // namespace

// show-number="both" gives the group's number as its ratio, "3:2"; a group
// without it, or with the default "actual", shows its count alone.
TEST(MusicXmlImportTupletNumber, ShowNumberBothReadsAsTheRatio)
{
    ImportedScore imported(OnePart({Attributes(3, 3, 4) + TripletGroup(" show-number=\"both\"") + TripletGroup("")
                                    + TripletGroup(" show-number=\"actual\"")}));
    ASSERT_TRUE(imported.Result());
    std::vector<std::string> texts;
    for (const CLongChunkData* pData : imported.Staff(0)->GetLongChunks()) {
        if (const auto* pTuplet = dynamic_cast<const CTupletChunkData*>(pData))
            texts.emplace_back(static_cast<const char*>(pTuplet->GetText()));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"3:2", "3", "3"}));
}

// show-number="none" leaves the group's number off, its bracket alone
// showing; with bracket="no" as well the group shows nothing, a hidden
// tuplet that still makes its notes triplets. The export writes both
// back (it wrote every group as a plain one, and a hidden group came back
// visible).
TEST(MusicXmlImportTupletNumber, ShowNumberNoneLeavesTheNumberOffAndBracketNoHidesTheGroup)
{
    ImportedScore imported(OnePart({Attributes(3, 3, 4) + TripletGroup(" show-number=\"none\"")
                                    + TripletGroup(" bracket=\"no\" show-number=\"none\"") + TripletGroup("")}));
    ASSERT_TRUE(imported.Result());
    std::vector<std::pair<std::string, bool>> shown;
    for (const CLongChunkData* pData : imported.Staff(0)->GetLongChunks()) {
        if (const auto* pTuplet = dynamic_cast<const CTupletChunkData*>(pData)) {
            shown.emplace_back(static_cast<const char*>(pTuplet->GetText()), pTuplet->IsHidden());
            EXPECT_EQ(pTuplet->GetMembers().size(), 3U);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{{"", false}, {"", true}, {"3", false}}));

    CMusicXmlExporter exporter(&imported.Score(), "song.xml");
    CXmlWriter writer;
    exporter.WriteDocument(&writer, 0);
    const std::string text(writer.GetData(), size_t(writer.GetLength()));
    std::vector<std::string> starts;
    for (size_t at = text.find("<tuplet "); at != std::string::npos; at = text.find("<tuplet ", at + 1)) {
        const std::string tag = text.substr(at, text.find('>', at) - at);
        if (tag.find("start") != std::string::npos)
            starts.push_back(tag);
    }
    ASSERT_EQ(starts.size(), 3U);
    EXPECT_NE(starts[0].find("show-number=\"none\""), std::string::npos) << starts[0];
    EXPECT_EQ(starts[0].find("bracket"), std::string::npos) << starts[0];
    EXPECT_NE(starts[1].find("bracket=\"no\""), std::string::npos) << starts[1];
    EXPECT_NE(starts[1].find("show-number=\"none\""), std::string::npos) << starts[1];
    EXPECT_EQ(starts[2].find("show-number"), std::string::npos) << starts[2];
}

// Every group goes out with its marks and its unit whatever its number: a
// quarter of score ticks is not divisible by 5 or 9, and a quintuplet's
// members, each a fifth short, did not add up to its unit, so it was
// written without its start and stop (its notes kept their ratio alone).
TEST(MusicXmlImportTupletNumber, GroupsOfEveryNumberAreWrittenWithTheirMarksAndUnit)
{
    struct Group {
        int actual, normal;
        const char* type;
        int duration; // each note, at 630 divisions a quarter
    };
    const Group groups[] = {{3, 2, "eighth", 210}, {5, 4, "eighth", 252}, {5, 4, "16th", 126},
                            {6, 4, "16th", 105},   {7, 4, "16th", 90},    {9, 8, "16th", 140}};
    std::vector<std::string> measures;
    for (const Group& g : groups) {
        const std::string ratio = "<time-modification><actual-notes>" + std::to_string(g.actual)
                                  + "</actual-notes><normal-notes>" + std::to_string(g.normal)
                                  + "</normal-notes></time-modification>";
        std::string measure = measures.empty() ? Attributes(630) : "";
        for (int i = 0; i < g.actual; ++i)
            measure += Note("C", 5, g.duration, g.type,
                            ratio + (i == 0             ? "<notations><tuplet type=\"start\"/></notations>"
                                     : i == g.actual - 1 ? "<notations><tuplet type=\"stop\"/></notations>"
                                                         : ""));
        measures.push_back(measure);
    }
    ImportedScore imported(OnePart(measures));
    ASSERT_TRUE(imported.Result());
    std::string text = ExportedText(&imported.Score());
    std::erase_if(text, [](unsigned char c) { return std::isspace(c) != 0; });
    for (const Group& g : groups) {
        const std::string unit = "<tuplet-actual><tuplet-number>" + std::to_string(g.actual)
                                 + "</tuplet-number><tuplet-type>" + g.type + "</tuplet-type></tuplet-actual>";
        EXPECT_EQ(CountOf(text, unit), 1) << g.actual << ":" << g.normal << " " << g.type;
    }
    EXPECT_EQ(CountOf(text, "<tupletnumber=\"1\"type=\"stop\"/>") + CountOf(text, "<tuplettype=\"stop\"number=\"1\"/>"),
              int(std::size(groups)));
}

// A group stands on its stems' side when the file does not place it: under
// high notes whose stems point down, over low ones; the file's placement
// wins. A group that is one beam shows its number alone.
TEST(MusicXmlImportTupletNumber, AGroupStandsOnItsStemsSideUnlessTheFilePlacesIt)
{
    ImportedScore imported(OnePart({Attributes(3, 4, 4) + TripletGroup("") + TripletGroup(" placement=\"above\"")
                                    + TripletGroup("", "G", 4) + TripletGroup(" placement=\"below\"", "G", 4)}));
    ASSERT_TRUE(imported.Result());
    std::vector<std::string> sides;
    for (const CLongChunkData* pData : imported.Staff(0)->GetLongChunks()) {
        if (const auto* pTuplet = dynamic_cast<const CTupletChunkData*>(pData)) {
            EXPECT_TRUE(pTuplet->IsOneBeam());
            sides.push_back(pTuplet->GetBracketPitch(0) < 0x08800000 ? "below" : "above");
        }
    }
    EXPECT_EQ(sides, (std::vector<std::string>{"below", "above", "above", "below"}));
}
