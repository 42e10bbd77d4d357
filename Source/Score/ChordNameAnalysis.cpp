/*
 * Turns a chord record's note bytes and text parts into a root, a bass, a kind name and a list of
 * degrees. Tonality and extension are reduced to small class numbers that pick the kind name, and
 * the kind's intervals then decide whether a degree in the augmentation text is added or altered.
 * Symbols named by a suffix alone are settled before that and carry no degrees. The augmentation
 * text is read into a copy of the result, so a text that fails halfway still leaves root, bass and
 * kind intact.
 */
#include "Score/ChordNameAnalysis.h"

#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/ApplicationProperty.h"

#include <cstring>
#include <map>
#include <regex>
#include <string>

namespace qv {

namespace {

constexpr int kLongTonalityProperty = 8196;

struct KindRow {
    const char* pszName;
    std::array<int, 6> intervals;
};

// Rows are found by name, and the first one also answers for an unknown name, so "major" has to
// stay first. The upper degrees are held within one octave (a ninth is 2, not 14); no real degree
// is 0, which leaves 0 free to mean none.
constexpr KindRow kKinds[] = {
    {"major", {4, 7, 0, 0, 0, 0}},
    {"minor", {3, 7, 0, 0, 0, 0}},
    {"augmented", {4, 8, 0, 0, 0, 0}},
    {"diminished", {3, 6, 0, 0, 0, 0}},
    {"dominant", {4, 7, 10, 0, 0, 0}},
    {"major-seventh", {4, 7, 11, 0, 0, 0}},
    {"minor-seventh", {3, 7, 10, 0, 0, 0}},
    {"diminished-seventh", {3, 6, 9, 0, 0, 0}},
    {"augmented-seventh", {4, 8, 10, 0, 0, 0}},
    {"half-diminished", {3, 6, 10, 0, 0, 0}},
    {"major-minor", {3, 7, 11, 0, 0, 0}},
    {"major-sixth", {4, 7, 9, 0, 0, 0}},
    {"minor-sixth", {3, 7, 9, 0, 0, 0}},
    {"dominant-ninth", {4, 7, 10, 2, 0, 0}},
    {"major-ninth", {4, 7, 11, 2, 0, 0}},
    {"minor-ninth", {3, 7, 10, 2, 0, 0}},
    {"dominant-11th", {4, 7, 10, 2, 5, 0}},
    {"major-11th", {4, 7, 11, 2, 5, 0}},
    {"minor-11th", {3, 7, 10, 2, 5, 0}},
    {"dominant-13th", {4, 7, 10, 2, 5, 9}},
    {"major-13th", {4, 7, 11, 2, 5, 9}},
    {"minor-13th", {3, 7, 10, 2, 5, 9}},
    {"suspended-second", {2, 7, 0, 0, 0, 0}},
    {"suspended-fourth", {5, 7, 0, 0, 0, 0}},
};

// The low six bits count letters from 1 for C and wrap after seven; the top two bits hold the
// alteration that AlterOf reads. So 0x42 is D with alteration 1 and 0x87 is B with -1. Low bits of
// 0 mean no note and give an empty step.
CString StepOf(BYTE nNote)
{
    const int letter = nNote & 0x3F;
    return letter == 0 ? CString() : CString(std::string(1, "CDEFGAB"[(letter - 1) % 7]));
}

int AlterOf(BYTE nNote)
{
    if (nNote >= 0x40 && nNote <= 0x7F)
        return 1;
    if (nNote >= 0x80 && nNote <= 0xBF)
        return -1;
    return 0; // both sign bits: no alteration
}

// Tonality class: 0 none, 1 major, 2 minor, 3 diminished, 4 augmented.
int TonalityClass(const std::string& text)
{
    // The match is exact and case-sensitive: "m" is minor, "M" is major, and a spelling not
    // listed, such as "Maj", gives 0.
    static const std::map<std::string, int> kClasses = {{"m", 2},   {"min", 2}, {"M", 1},
                                                        {"maj", 1}, {"dim", 3}, {"aug", 4}};
    const auto found = kClasses.find(text);
    return found != kClasses.end() ? found->second : 0;
}

// Extension class: 0 none, then 6, 7, 9, 11, 13.
int ExtensionClass(const std::string& text)
{
    static const std::map<std::string, int> kClasses = {{"6", 1}, {"7", 2}, {"9", 3}, {"11", 4}, {"13", 5}};
    const auto found = kClasses.find(text);
    return found != kClasses.end() ? found->second : 0;
}

// q is the tonality class and e the extension class. Both index the tables below, so a new class
// needs entries there too. A minor ninth (q 2, e 3) reads kUpper[0][2], "minor-ninth"; pairs
// without a name here, such as a diminished sixth, fall back to "major".
const char* KindName(int q, int e)
{
    switch (e) {
    case 0:
        return q == 2 ? "minor" : q == 3 ? "diminished" : q == 4 ? "augmented" : "major";
    case 1:
        return q <= 1 ? "major-sixth" : q == 2 ? "minor-sixth" : "major";
    case 2: {
        static constexpr const char* kSevenths[] = {"dominant", "major-seventh", "minor-seventh",
                                                    "diminished-seventh", "augmented-seventh"};
        return kSevenths[q];
    }
    default: {
        static constexpr const char* kUpper[3][3] = {{"dominant-ninth", "major-ninth", "minor-ninth"},
                                                     {"dominant-11th", "major-11th", "minor-11th"},
                                                     {"dominant-13th", "major-13th", "minor-13th"}};
        return q <= 2 ? kUpper[e - 3][q] : "major";
    }
    }
}

bool IsOdd(int n)
{
    return n % 2 != 0;
}

// One degree of the augmentation text: its sign or word and its number;
// false when they name none for the kind.
bool ReadOneDegree(const CGuitarChunkData& chord, const IPropertiesOwner* pProperties,
                   const std::array<int, 6>& intervals, const std::string& op, const std::string& number,
                   HarmonyDescription* pResult)
{
    const int n = number.empty() ? 0 : std::stoi(number);
    HarmonyDegree degree;
    if (op == "#" || op == "+")
        degree.Alter = 1;
    else if (op == "b" || op == "-")
        degree.Alter = -1;
    degree.PlusMinus = op == "+" || op == "-";
    // degree is captured by reference, so an Alter or PrintObject set after this point still
    // reaches the copy that the call pushes.
    const auto take = [pResult, &degree](const char* pszType, int nValue) {
        degree.Type = pszType;
        degree.Value = nValue;
        pResult->Degrees.push_back(degree);
        return true;
    };
    if (op == "no" || op == "omit")
        return n >= 1 && n <= 13 && take("subtract", n);
    if (op == "add") {
        // An odd degree above the fifth the kind lacks, or any second,
        // fourth or sixth.
        if (n < 2 || n > 13 || (IsOdd(n) && (n < 5 || DegreeInterval(intervals, n) != 0)))
            return false;
        return take("add", n);
    }
    if (op == "sus") {
        const int target = (n == 0 || n == 4) ? 5 : (n == 2 ? 2 : 0);
        if (target == 0)
            return false;
        const CPropertySet* pSet = PropertySetDeclaring(pProperties, kLongTonalityProperty);
        const bool bLong = pSet == nullptr || pSet->GetBool(PropertyId(kLongTonalityProperty)) != FALSE;
        pResult->KindText =
            CString(NormalizeTonality(chord.Tonality(), bLong) + chord.Extension() + "sus" + number);
        // The suspension is expressed as a moved third: sus4 gives 5 - 4 = 1 on a major third and
        // 5 - 3 = 2 on a minor one, sus2 gives -2 and -1. KindText already carries the suspension,
        // so the degree is marked as not printed.
        degree.Alter = target - intervals[0];
        degree.PrintObject = false;
        return take("alter", 3);
    }
    if (op == "maj") {
        if (n != 7 || intervals[2] == 0)
            return false;
        // Raises the kind's seventh to a major one: 11 - 10 = 1 from a minor seventh, 11 - 9 = 2
        // from a diminished one.
        degree.Alter = 11 - intervals[2];
        return take("alter", 7);
    }
    // A sharpened or flattened degree: one the kind holds is altered, one
    // it lacks is added so (a sixth, second or fourth always is).
    if (n < 2 || n > 13)
        return false;
    // On "dominant", "#11" finds interval 0 and is added; on "dominant-11th" it finds 5 and is
    // altered. Thirds and fifths skip the lookup because each row of kKinds has both.
    if (!IsOdd(n) || (n > 5 && DegreeInterval(intervals, n) == 0))
        return take("add", n);
    return take("alter", n);
}

// Fills the degrees of the description from the augmentation text; false
// when the text, or any part of it, gives no degree.
bool ReadDegrees(const CGuitarChunkData& chord, const IPropertiesOwner* pProperties,
                 const std::array<int, 6>& intervals, HarmonyDescription* pResult)
{
    // A repeated group keeps only its last match, so kWhole just proves that the text consists of
    // degrees, and kOne then walks them: "b5#9" yields b with 5, then # with 9. An empty text
    // fails here.
    static const std::regex kWhole(R"((\(?)((?:add|no|omit|#|b|\+|-|maj|sus)\d*)+(\)?))", std::regex::ECMAScript);
    static const std::regex kOne(R"((add|no|omit|#|b|\+|-|maj|sus)(\d*))", std::regex::ECMAScript);
    const std::string text = chord.Augmentation();
    std::smatch match;
    if (!std::regex_match(text, match, kWhole))
        return false;
    const bool bOpen = match[1].length() != 0;
    const bool bClose = match[3].length() != 0;
    if (bOpen != bClose)
        return false;
    pResult->ParenthesesDegrees = bOpen;
    // "(add9)" has six characters, so substr(1, 4) leaves "add9".
    const std::string inner = text.substr(bOpen ? 1 : 0, text.size() - (bOpen ? 2 : 0));
    for (auto it = std::sregex_iterator(inner.begin(), inner.end(), kOne); it != std::sregex_iterator(); ++it) {
        if (!ReadOneDegree(chord, pProperties, intervals, (*it)[1], (*it)[2], pResult))
            return false;
    }
    return !pResult->Degrees.empty();
}

} // namespace

std::array<int, 6> GetHarmonyKindIntervals(const char* pszKind)
{
    for (const KindRow& row : kKinds) {
        if (std::strcmp(row.pszName, pszKind) == 0)
            return row.intervals;
    }
    return kKinds[0].intervals;
}

int DegreeInterval(const std::array<int, 6>& intervals, int nDegree)
{
    // Integer division makes an even degree share the slot of the odd one above it (6 and 7 both
    // give 2). Callers that must tell them apart test IsOdd first. Degree 1 gives -1 and so 0.
    const int index = nDegree / 2 - 1;
    return index >= 0 && index < int(intervals.size()) ? intervals[size_t(index)] : 0;
}

HarmonyDescription AnalyzeChordName(const CGuitarChunkData& chord, const IPropertiesOwner* pProperties)
{
    HarmonyDescription result;
    result.RootStep = StepOf(chord.Root());
    result.RootAlter = AlterOf(chord.Root());
    result.BassStep = StepOf(chord.Bass());
    result.BassAlter = AlterOf(chord.Bass());
    const int nTonality = TonalityClass(chord.Tonality());
    const char* pszKind = KindName(nTonality, ExtensionClass(chord.Extension()));
    // Kinds the symbol names by its suffix alone (as the import writes
    // them): read back as those kinds, not as degrees of a triad.
    static const struct {
        const char* pszSuffix;
        int nTonality;
        const char* pszKind;
    } kSuffixKinds[] = {{"(maj7)", 2, "major-minor"}, {"sus2", 0, "suspended-second"}, {"sus4", 0, "suspended-fourth"},
                        {"N", 0, "Neapolitan"},       {"It", 0, "Italian"},          {"Fr", 0, "French"},
                        {"Ge", 0, "German"},          {"ped", 0, "pedal"},           {"5", 0, "power"},
                        {"Tristan", 0, "Tristan"}};
    if (chord.Extension().empty()) {
        for (const auto& kind : kSuffixKinds) {
            // The tonality has to match as well: plain "sus4" becomes "suspended-fourth" without
            // degrees, while "sus4" after "m" stays "minor" and gets its altered third from
            // ReadDegrees.
            if (chord.Augmentation() == kind.pszSuffix && nTonality == kind.nTonality) {
                result.Kind = kind.pszKind;
                return result;
            }
        }
    }
    result.Kind = pszKind;
    HarmonyDescription degree = result;
    // A text that gives no degree leaves none of its parts behind.
    if (ReadDegrees(chord, pProperties, GetHarmonyKindIntervals(pszKind), &degree))
        result = degree;
    return result;
}

} // namespace qv
