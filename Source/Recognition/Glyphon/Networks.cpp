/*
 * Defines the 21 networks from one macro: each class supplies a code table, a path name and a
 * weight array, and inherits loading and classifying from LearnedNet. The code table alone fixes a
 * network's size, since ClassCount, ClassCode, WeightCount and Description all read it. A second
 * table, Factory, holds function pointers for the same classes, so descriptions can be listed and
 * one network created by path name without building the others. Networks created that way are
 * unloaded and leave Load to the caller. A further network needs its declaration, its macro line,
 * its factory entry and a larger array size in both places that say 21.
 */
#include "Recognition/Glyphon/Networks.h"

#include "Recognition/Glyphon/EngineContext.h"
#include "Recognition/Glyphon/WeightData.h"

#include <array>
#include <functional>

namespace glyphon {

namespace {

// Codes in output order.
constexpr auto kAllCodes = [] {
    // The ranges below add up to 26 + 26 + 10 + 6 + 1 + 4 + 3 + 7 + 6 + 4 = 93. One code too many
    // would stop compilation, because the array is filled in constant evaluation; one too few
    // would leave a trailing 0, which is code::None.
    std::array<SymbolCode, 93> codes{};
    std::size_t i = 0;
    auto range = [&](SymbolCode from, SymbolCode to) {
        for (SymbolCode c = from; c <= to; ++c)
            codes[i++] = c;
    };
    range(34, 59); // capitals
    range(66, 91); // small letters
    range(17, 26); // digits
    // From here the calls do not follow code order: output 62 is code 2, output 68 is code 13 and
    // output 69 is code 9. Sorting them would attach outputs to the wrong codes. Codes 1 and 8 are
    // in no range, so this network cannot answer with them.
    range(2, 7);
    range(13, 13);
    range(9, 12);
    range(14, 16);
    range(27, 33);
    range(60, 65);
    range(92, 95);
    return codes;
}();

constexpr auto kMusicalSymbolsCodes = [] {
    std::array<SymbolCode, 70> codes{};
    std::size_t i = 0;
    for (SymbolCode c = 96; c <= 112; ++c)
        codes[i++] = c;
    // Code 113 is skipped: 96 to 112 fill indexes 0 to 16, 114 lands on index 17, and 17 + 53
    // makes the 70 entries.
    for (SymbolCode c = 114; c <= 166; ++c)
        codes[i++] = c;
    return codes;
}();

// In the tables below, a final 171 (code::Reject) lets the network answer that the area is none of
// its symbols. kDigitCodes has no such entry, so its network names a digit for whatever it is
// shown.
constexpr SymbolCode kDotCodes[] = {15, 171};
constexpr SymbolCode kFlagCodes[] = {202, 203, 204, 205, 206, 171};
constexpr SymbolCode kDigitCodes[] = {17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
constexpr SymbolCode kNoteheadCodes[] = {169, 170, 171};
constexpr SymbolCode kPedalCodes[] = {158, 159, 171};
constexpr SymbolCode kRestCodes[] = {114, 115, 116, 117, 194, 195, 197, 198, 199, 200, 171};
constexpr SymbolCode kSemicircleCodes[] = {125, 126, 171};
constexpr SymbolCode kShortTieCodes[] = {207, 208, 171};
constexpr SymbolCode kSimileCodes[] = {193, 171};
constexpr SymbolCode kSingleDigitCodes[] = {18, 19, 20, 21, 22, 171};
constexpr SymbolCode kStemMiddleCodes[] = {191, 171};
constexpr SymbolCode kStemNoteCodes[] = {169, 171};
// TimeSignNumeralValue turns these codes into 2 to 9 and, for 183, 12.
constexpr SymbolCode kTimeSignNumberCodes[] = {173, 174, 175, 176, 177, 178, 179, 180, 183, 171};
constexpr SymbolCode kTrillCodes[] = {201, 171};
constexpr SymbolCode kWholeNoteCodes[] = {97, 171};

} // namespace

// Load is virtual, but calling it in this constructor body is sound: the object is already a
// ClassName there, so Load reaches this class's table and weights, which are still pure virtual
// while the base is being constructed. PathName serves both as text and as the suffix of the
// weightdata function, so the two cannot differ. Weights fetches its array on the first call and
// keeps it in a static shared by all instances. WeightCount follows from the table, for example
// 132830 + 101 x 2 = 133032 for two codes. ClassCode does not check its index, which must be below
// ClassCount.
#define GLYPHON_DEFINE_NET(ClassName, PathName, Codes)                                                 \
    ClassName::ClassName(bool loadNow)                                                                 \
    {                                                                                                  \
        if (loadNow)                                                                                   \
            Load();                                                                                    \
    }                                                                                                  \
    ClassName::~ClassName() = default;                                                                 \
    const NetDescription& ClassName::Description()                                                     \
    {                                                                                                  \
        static const NetDescription description{#ClassName, #PathName, std::span<const SymbolCode>(Codes)}; \
        return description;                                                                            \
    }                                                                                                  \
    std::uint32_t ClassName::ClassCount() const                                                        \
    {                                                                                                  \
        return std::uint32_t(std::size(Codes));                                                        \
    }                                                                                                  \
    SymbolCode ClassName::ClassCode(std::uint32_t index) const                                         \
    {                                                                                                  \
        return Codes[index];                                                                           \
    }                                                                                                  \
    void ClassName::GetPath(std::string& out) const                                                    \
    {                                                                                                  \
        out = NetPath(#PathName);                                                                      \
    }                                                                                                  \
    std::size_t ClassName::WeightCount() const                                                         \
    {                                                                                                  \
        return WeightCountFor(std::size(Codes));                                                       \
    }                                                                                                  \
    const float* ClassName::Weights() const                                                            \
    {                                                                                                  \
        static const weightdata::Array array = weightdata::Net_##PathName();                          \
        return array.data;                                                                             \
    }

namespace {

// Joins folder and name without adding a separator, so the folder text has to bring its own.
// Without an engine context the result is the bare name.
std::string NetPath(const char* name)
{
    const EngineContext* context = GetEngineContext();
    return (context ? context->dataFolder : std::string()) + name;
}

} // namespace

// Several classes share one code table and differ only in path name and weights, so editing such a
// table changes the class count and weight count of each network that uses it.
GLYPHON_DEFINE_NET(AllNet, all, kAllCodes)
GLYPHON_DEFINE_NET(DotNet, dotNet, kDotCodes)
GLYPHON_DEFINE_NET(FlagNet, flagNet, kFlagCodes)
GLYPHON_DEFINE_NET(MusicalSymbolsNet, musicalSymbolsNet, kMusicalSymbolsCodes)
GLYPHON_DEFINE_NET(NetDigits, digitRecognitionNet, kDigitCodes)
GLYPHON_DEFINE_NET(NoteheadsNet, noteheadsNet, kNoteheadCodes)
GLYPHON_DEFINE_NET(PedalsNet, pedalsNet, kPedalCodes)
GLYPHON_DEFINE_NET(RestsNet, restsNet, kRestCodes)
GLYPHON_DEFINE_NET(SemicircleTimeSignNet, semicircleTimeSignNet, kSemicircleCodes)
GLYPHON_DEFINE_NET(ShortTieNet, shortTieNet, kShortTieCodes)
GLYPHON_DEFINE_NET(SimileMarkNet, SimileMarkNet, kSimileCodes)
GLYPHON_DEFINE_NET(SingleDigitsNet, SingleDigitsNet, kSingleDigitCodes)
GLYPHON_DEFINE_NET(SolidNoteheadsNet, solidNoteheadsNet, kNoteheadCodes)
GLYPHON_DEFINE_NET(StemMiddlesNet, stemMiddlesNet, kStemMiddleCodes)
GLYPHON_DEFINE_NET(StemNotesLinesNet, stemNotesLinesNet, kStemNoteCodes)
GLYPHON_DEFINE_NET(StemNotesSpacesNet, stemNotesSpacesNet, kStemNoteCodes)
GLYPHON_DEFINE_NET(TimeSignNumbersNet, timeSignNumbersNet, kTimeSignNumberCodes)
GLYPHON_DEFINE_NET(TrillNet, TrillNet, kTrillCodes)
GLYPHON_DEFINE_NET(WholeNotesNet, wholeNotesNet, kWholeNoteCodes)
GLYPHON_DEFINE_NET(WholeNotesOnLineNet, wholeNotesOnLinesNet, kWholeNoteCodes)
GLYPHON_DEFINE_NET(WholeNotesOnSpaceNet, wholeNotesOnSpacesNet, kWholeNoteCodes)

#undef GLYPHON_DEFINE_NET

namespace {

// Both members are plain function pointers, so the table can be searched by description before any
// network object exists.
struct NetFactoryEntry {
    const NetDescription& (*description)();
    std::unique_ptr<LearnedNet> (*create)();
};

template <class Net>
NetFactoryEntry Entry()
{
    // The lambda captures nothing, which is what lets it convert to a function pointer. Passing
    // false keeps the weights unparsed.
    return {&Net::Description, [] { return std::unique_ptr<LearnedNet>(std::make_unique<Net>(false)); }};
}

// Built on the first call, so it does not depend on the initialization order of other source
// files. Its order is the order AllNetDescriptions reports.
const std::array<NetFactoryEntry, 21>& Factory()
{
    // The size has to match the list: a surplus entry fails to compile, while a missing one would
    // leave null function pointers that the loops below would call.
    static const std::array<NetFactoryEntry, 21> entries{
        Entry<AllNet>(), Entry<DotNet>(), Entry<FlagNet>(), Entry<MusicalSymbolsNet>(), Entry<NetDigits>(),
        Entry<NoteheadsNet>(), Entry<PedalsNet>(), Entry<RestsNet>(), Entry<SemicircleTimeSignNet>(),
        Entry<ShortTieNet>(), Entry<SimileMarkNet>(), Entry<SingleDigitsNet>(), Entry<SolidNoteheadsNet>(),
        Entry<StemMiddlesNet>(), Entry<StemNotesLinesNet>(), Entry<StemNotesSpacesNet>(),
        Entry<TimeSignNumbersNet>(), Entry<TrillNet>(), Entry<WholeNotesNet>(), Entry<WholeNotesOnLineNet>(),
        Entry<WholeNotesOnSpaceNet>(),
    };
    return entries;
}

} // namespace

std::span<const NetDescription* const> AllNetDescriptions()
{
    // Static because the returned span only points at this array and must stay valid after the
    // call.
    static const auto descriptions = [] {
        std::array<const NetDescription*, 21> list{};
        for (std::size_t i = 0; i < list.size(); ++i)
            list[i] = &Factory()[i].description();
        return list;
    }();
    return descriptions;
}

// Compares the bare path name exactly, case included, not the folder-prefixed text of GetPath:
// "TrillNet" finds a network, "trillNet" gives null.
std::unique_ptr<LearnedNet> CreateNetByPath(const std::string& pathName)
{
    for (const auto& entry : Factory()) {
        if (pathName == entry.description().pathName)
            return entry.create();
    }
    return nullptr;
}

} // namespace glyphon
