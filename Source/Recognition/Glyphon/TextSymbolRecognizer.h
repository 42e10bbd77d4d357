// Turns the connected components of a text area into character symbols: it
// classifies every component inside the area with the character network,
// builds text lines from the confident letters and digits, keeps what belongs
// to a line, then repairs what the component split got wrong (broken letters,
// dots of i and j, punctuation made of separate marks, vowels with two dots)
// and drops specks.
#pragma once

#include "Recognition/Glyphon/RecogTask.h"
#include "Recognition/Glyphon/SymbolData.h"
#include "Recognition/Glyphon/VerScanner.h"

#include <memory>
#include <optional>
#include <vector>

namespace glyphon {

class LearnedNet;

class TextSymbolRecognizer : public RecogTask {
public:
    using Symbol = std::shared_ptr<ComplexSymbolData>;

    TextSymbolRecognizer(std::shared_ptr<Image> image, const SymbolBox& area, LearnedNet& network,
                         const VerObjectList& components, std::vector<Symbol>& output, std::uint32_t candidateCount);
    ~TextSymbolRecognizer() override;

    // Appends the area's text symbols to the output; returns true.
    bool Run() override;

private:
    struct TextLine {
        int left = 0, right = 0;
        int ascender = 0, meanline = 0, baseline = 0, descender = 0;
        int widest = 0;
        std::vector<Symbol> members; // ordered by x
    };
    struct Merge {
        Symbol symbol;
        std::size_t replace = 0;
        std::size_t remove = 0;
    };
    struct Partner {
        Symbol symbol;
        std::size_t index = 0;
    };

    Symbol ClassifyBox(const SymbolBox& box);
    std::vector<Symbol> CollectCandidates();
    static TextLine StartLine(const Symbol& seed);
    static bool LineAccepts(TextLine& line, const Symbol& symbol);
    static void InsertByX(std::vector<Symbol>& members, const Symbol& symbol);
    static void RemoveEnclosedMarks(TextLine& line);

    void ResolvePairs(std::size_t start);
    std::optional<Merge> BestMerge(std::size_t start, std::size_t b);
    std::optional<Partner> MergeNeighbour(std::size_t b);
    std::optional<Partner> MergeDotOrTail(std::size_t start, std::size_t d);
    void ComposeMarks(std::size_t start);
    bool ComposeDoubleQuote(std::size_t start, std::size_t& i);
    bool ComposeColon(std::size_t start, std::size_t& i);
    bool ComposeSemicolon(std::size_t start, std::size_t& i);
    bool ComposeExclamation(std::size_t start, std::size_t& i);
    bool MarkDiaeresis(std::size_t start, std::size_t& i);
    // Gives R = output[i] the new code and the union box, and erases output[k].
    void Compose(std::size_t& i, std::size_t k, SymbolCode code);
    void EraseAt(std::size_t k, std::size_t& i);
    void RemoveSpecks(std::size_t start);

    SymbolBox area_;
    LearnedNet& network_; // the engine's character network
    const VerObjectList& components_;
    std::vector<Symbol>& output_;
    std::uint32_t candidateCount_;
};

} // namespace glyphon
