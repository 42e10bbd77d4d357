// The musical meaning of chord records: kind, root, bass and the degrees an
// augmentation text adds, alters or leaves out.
#include "Score/ChordNameAnalysis.h"

#include "ChordRecords.h"
#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Properties/Properties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qv;

namespace {

using test::ChordRecord;

struct Case {
    const char* pszTonality;
    const char* pszExtension;
    const char* pszAugmentation;
    const char* pszKind;
    const char* pszDegreeType; // "" for no degree
    int nValue;
    int nAlter;
    bool bParentheses;
    bool bPlusMinus;
    bool bPrinted;
    const char* pszKindText;
};

class DocumentSettings : public IPropertiesOwner {
public:
    // As a score document holds them: the Chord symbols page's items in its
    // own set, an owner set beside it.
    explicit DocumentSettings(bool bLongTonality)
    {
        CreateLocalSet(FALSE);
        RegisterBool(PropertyId(PROP_CHORD_LONG_TONALITY), FALSE, bLongTonality ? TRUE : FALSE);
        CreateOwnerSet(FALSE);
    }
};

} // namespace

TEST(ChordNameAnalysisTest, KindsAndDegrees)
{
    const Case cases[] = {
        // The fifth and the seventh exist: b5 alters the fifth.
        {"m", "7", "b5", "minor-seventh", "alter", 5, -1, false, false, true, ""},
        // No ninth in a seventh chord: b9 adds one.
        {"", "7", "b9", "dominant", "add", 9, -1, false, false, true, ""},
        // The ninth exists: #9 alters it.
        {"", "9", "#9", "dominant-ninth", "alter", 9, 1, false, false, true, ""},
        // No eleventh in a seventh chord: #11 adds one.
        {"", "7", "#11", "dominant", "add", 11, 1, false, false, true, ""},
        // A suspension alone is its kind; others alter the third, unprinted,
        // and name the kind.
        {"", "", "sus4", "suspended-fourth", "", 0, 0, false, false, true, ""},
        {"", "", "sus2", "suspended-second", "", 0, 0, false, false, true, ""},
        {"m", "", "(maj7)", "major-minor", "", 0, 0, false, false, true, ""},
        {"", "", "sus", "major", "alter", 3, 1, false, false, false, "sus"},
        {"m", "7", "sus2", "minor-seventh", "alter", 3, -1, false, false, false, "min7sus2"},
        {"", "", "sus7", "major", "", 0, 0, false, false, true, ""},
        // One parenthesis alone gives nothing; both mark the degree.
        {"", "", "(add9", "major", "", 0, 0, false, false, true, ""},
        {"", "", "(add9)", "major", "add", 9, 0, true, false, true, ""},
        {"", "9", "add9", "dominant-ninth", "", 0, 0, false, false, true, ""},
        // A degree left out; a part that names no degree leaves none.
        {"", "", "no3", "major", "subtract", 3, 0, false, false, true, ""},
        {"", "7", "b5x9", "dominant", "", 0, 0, false, false, true, ""},
        {"", "7", "+5", "dominant", "alter", 5, 1, false, true, true, ""},
        {"maj", "7", "-5", "major-seventh", "alter", 5, -1, false, true, true, ""},
        {"m", "7", "maj7", "minor-seventh", "alter", 7, 1, false, false, true, ""},
        {"", "", "maj7", "major", "", 0, 0, false, false, true, ""},
        // Kinds by tonality and extension; unknown texts fall back to major.
        {"dim", "7", "", "diminished-seventh", "", 0, 0, false, false, true, ""},
        {"aug", "", "", "augmented", "", 0, 0, false, false, true, ""},
        {"min", "6", "", "minor-sixth", "", 0, 0, false, false, true, ""},
        {"dim", "6", "", "major", "", 0, 0, false, false, true, ""},
        {"M", "13", "", "major-13th", "", 0, 0, false, false, true, ""},
        {"m", "11", "", "minor-11th", "", 0, 0, false, false, true, ""},
        {"aug", "9", "", "major", "", 0, 0, false, false, true, ""},
        {"", " maj7", "", "major", "", 0, 0, false, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszTonality) + "|" + c.pszExtension + "|" + c.pszAugmentation);
        const HarmonyDescription harmony = AnalyzeChordName(ChordRecord(1, c.pszTonality, c.pszExtension,
                                                                  c.pszAugmentation), nullptr);
        EXPECT_EQ(harmony.Kind, c.pszKind);
        ASSERT_EQ(harmony.Degrees.size(), *c.pszDegreeType != 0 ? 1u : 0u);
        const HarmonyDegree none;
        const HarmonyDegree& degree = harmony.Degrees.empty() ? none : harmony.Degrees.front();
        EXPECT_EQ(degree.Type, c.pszDegreeType);
        EXPECT_EQ(degree.Value, c.nValue);
        EXPECT_EQ(degree.Alter, c.nAlter);
        EXPECT_EQ(harmony.ParenthesesDegrees, c.bParentheses);
        EXPECT_EQ(degree.PlusMinus, c.bPlusMinus);
        EXPECT_EQ(degree.PrintObject, c.bPrinted);
        EXPECT_EQ(harmony.KindText, c.pszKindText);
    }
}

TEST(ChordNameAnalysisTest, SeveralDegreesInTheirOrder)
{
    const struct {
        const char* pszExtension;
        const char* pszAugmentation;
        std::vector<std::string> degrees; // type value alter
        bool bParentheses;
    } cases[] = {
        {"7", "b5#9", {"alter 5 -1", "add 9 1"}, false},
        {"7", "(b9#11)", {"add 9 -1", "add 11 1"}, true},
        {"", "add2no3", {"add 2 0", "subtract 3 0"}, false},
        {"9", "#5#11", {"alter 5 1", "add 11 1"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszAugmentation);
        const HarmonyDescription harmony = AnalyzeChordName(ChordRecord(1, "", c.pszExtension, c.pszAugmentation), nullptr);
        std::vector<std::string> found;
        for (const HarmonyDegree& degree : harmony.Degrees)
            found.push_back(std::string(degree.Type.GetString()) + " " + std::to_string(degree.Value) + " "
                            + std::to_string(degree.Alter));
        EXPECT_EQ(found, c.degrees);
        EXPECT_EQ(harmony.ParenthesesDegrees, c.bParentheses);
    }
}

TEST(ChordNameAnalysisTest, RootAndBassSteps)
{
    // G# over Bb; a letter index past B wraps by seven; both sign bits count
    // as no alteration.
    HarmonyDescription harmony = AnalyzeChordName(ChordRecord(0x45, "", "", "", 0x87), nullptr);
    EXPECT_EQ(harmony.RootStep, "G");
    EXPECT_EQ(harmony.RootAlter, 1);
    EXPECT_EQ(harmony.BassStep, "B");
    EXPECT_EQ(harmony.BassAlter, -1);
    harmony = AnalyzeChordName(ChordRecord(0xC9, "", "", ""), nullptr);
    EXPECT_EQ(harmony.RootStep, "D");
    EXPECT_EQ(harmony.RootAlter, 0);
    EXPECT_EQ(harmony.BassStep, "");
}

TEST(ChordNameAnalysisTest, SuspendedKindTextFollowsTheScoresTonalityForm)
{
    const CGuitarChunkData chord = ChordRecord(1, "maj", "7", "sus4");
    EXPECT_EQ(AnalyzeChordName(chord, nullptr).KindText, "maj7sus4");
    DocumentSettings shortNames(false);
    EXPECT_EQ(AnalyzeChordName(chord, &shortNames).KindText, "M7sus4");
    DocumentSettings longNames(true);
    EXPECT_EQ(AnalyzeChordName(chord, &longNames).KindText, "maj7sus4");
}

TEST(ChordNameAnalysisTest, DegreeIntervals)
{
    const std::array<int, 6> ninth = GetHarmonyKindIntervals("dominant-ninth");
    EXPECT_EQ(DegreeInterval(ninth, 3), 4);
    EXPECT_EQ(DegreeInterval(ninth, 2), 4);
    EXPECT_EQ(DegreeInterval(ninth, 9), 2);
    EXPECT_EQ(DegreeInterval(ninth, 11), 0);
    EXPECT_EQ(DegreeInterval(ninth, 1), 0);
    EXPECT_EQ(DegreeInterval(ninth, 15), 0);
    EXPECT_EQ(GetHarmonyKindIntervals("suspended-fourth")[0], 5);
}
