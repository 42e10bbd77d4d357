// The 21 networks of the engine. Each is a LearnedNet with its own class
// count, code table, path name and compiled-in weight array.
#pragma once

#include "Recognition/Glyphon/LearnedNet.h"

#include <span>

namespace glyphon {

// The constants that tell one network from another.
struct NetDescription {
    const char* className;
    const char* pathName;
    std::span<const SymbolCode> codes;
};

#define GLYPHON_DECLARE_NET(ClassName)                                   \
    class ClassName : public LearnedNet {                                \
    public:                                                              \
        explicit ClassName(bool loadNow = false);                        \
        ~ClassName() override;                                           \
        std::uint32_t ClassCount() const override;                       \
        SymbolCode ClassCode(std::uint32_t index) const override;        \
        void GetPath(std::string& out) const override;                   \
        std::size_t WeightCount() const override;                        \
        const float* Weights() const override;                           \
        static const NetDescription& Description();                      \
    };

GLYPHON_DECLARE_NET(AllNet)
GLYPHON_DECLARE_NET(DotNet)
GLYPHON_DECLARE_NET(FlagNet)
GLYPHON_DECLARE_NET(MusicalSymbolsNet)
GLYPHON_DECLARE_NET(NetDigits)
GLYPHON_DECLARE_NET(NoteheadsNet)
GLYPHON_DECLARE_NET(PedalsNet)
GLYPHON_DECLARE_NET(RestsNet)
GLYPHON_DECLARE_NET(SemicircleTimeSignNet)
GLYPHON_DECLARE_NET(ShortTieNet)
GLYPHON_DECLARE_NET(SimileMarkNet)
GLYPHON_DECLARE_NET(SingleDigitsNet)
GLYPHON_DECLARE_NET(SolidNoteheadsNet)
GLYPHON_DECLARE_NET(StemMiddlesNet)
GLYPHON_DECLARE_NET(StemNotesLinesNet)
GLYPHON_DECLARE_NET(StemNotesSpacesNet)
GLYPHON_DECLARE_NET(TimeSignNumbersNet)
GLYPHON_DECLARE_NET(TrillNet)
GLYPHON_DECLARE_NET(WholeNotesNet)
GLYPHON_DECLARE_NET(WholeNotesOnLineNet)
GLYPHON_DECLARE_NET(WholeNotesOnSpaceNet)

#undef GLYPHON_DECLARE_NET

// Every network's description, in the order of the network family table.
std::span<const NetDescription* const> AllNetDescriptions();
// A new unloaded network of the given path name, null for an unknown name.
std::unique_ptr<LearnedNet> CreateNetByPath(const std::string& pathName);

} // namespace glyphon
