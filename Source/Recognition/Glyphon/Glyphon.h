// The symbol-recognition engine as the rest of the program sees it: it owns
// the 21 networks, holds the page image, loads the networks and offers one
// classification per network plus the text-area recognition. One engine is
// made per page, on the recognition thread that works on that page.
#pragma once

#include "Recognition/Glyphon/Image.h"
#include "Recognition/Glyphon/Networks.h"
#include "Recognition/Glyphon/SymbolData.h"

#include <memory>
#include <vector>

namespace glyphon {

class Glyphon {
public:
    Glyphon();
    Glyphon(const Glyphon&) = delete;
    Glyphon& operator=(const Glyphon&) = delete;
    virtual ~Glyphon();

    // Leaves exactly one image, the page, which every operation works on.
    void SetImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Image>& PageImage() const;
    // Loads every network that is not loaded yet; a damaged weight array
    // throws FileReadException, leaving the networks before it loaded.
    void LoadNets();

    // Each gives the all-zero result when its network is not loaded (or no
    // page image has been set).
    SymbolData ClassifyDot(const SymbolBox& box);
    SymbolData ClassifyFlag(const SymbolBox& box);
    SymbolData ClassifyNotehead(const SymbolBox& box);
    SymbolData ClassifyPedal(const SymbolBox& box);
    SymbolData ClassifyRest(const SymbolBox& box);
    SymbolData ClassifySemicircleTimeSign(const SymbolBox& box);
    SymbolData ClassifyShortTie(const SymbolBox& box);
    SymbolData ClassifySimileMark(const SymbolBox& box);
    SymbolData ClassifySingleDigit(const SymbolBox& box);
    SymbolData ClassifySolidNotehead(const SymbolBox& box);
    SymbolData ClassifyStemMiddle(const SymbolBox& box);
    SymbolData ClassifyStemNoteOnLine(const SymbolBox& box);
    SymbolData ClassifyStemNoteInSpace(const SymbolBox& box);
    SymbolData ClassifyTimeSignNumber(const SymbolBox& box);
    SymbolData ClassifyTrill(const SymbolBox& box);
    SymbolData ClassifyWholeNote(const SymbolBox& box);
    SymbolData ClassifyWholeNoteOnLine(const SymbolBox& box);
    SymbolData ClassifyWholeNoteInSpace(const SymbolBox& box);
    // Always a new record, zeroed when nothing was classified.
    std::shared_ptr<SymbolData> ClassifyMusicalSymbol(const SymbolBox& box);
    std::shared_ptr<SymbolData> ClassifyCharacter(const SymbolBox& box);
    // The character network's best classes for the request's box, best
    // first, as many as the request holds (left zeroed when the network is
    // not loaded or no page image has been set).
    void ClassifyCharacter(ComplexSymbolData& request);

    // Appends the text symbols of the area to output (nothing without a
    // loaded character network).
    void RecognizeTextSymbols(const SymbolBox& area, std::vector<std::shared_ptr<ComplexSymbolData>>& output,
                              std::uint32_t candidateCount);

    // The networks, in the engine's order.
    AllNet& allNet() { return allNet_; }
    std::vector<LearnedNet*> Networks();

private:
    SymbolData ClassifyWith(LearnedNet& net, const SymbolBox& box);

    std::vector<std::shared_ptr<Image>> images_;
    AllNet allNet_;
    DotNet dotNet_;
    FlagNet flagNet_;
    MusicalSymbolsNet musicalSymbolsNet_;
    NoteheadsNet noteheadsNet_;
    NetDigits netDigits_;
    TimeSignNumbersNet timeSignNumbersNet_;
    TrillNet trillNet_;
    RestsNet restsNet_;
    SemicircleTimeSignNet semicircleTimeSignNet_;
    ShortTieNet shortTieNet_;
    SimileMarkNet simileMarkNet_;
    SingleDigitsNet singleDigitsNet_;
    SolidNoteheadsNet solidNoteheadsNet_;
    StemMiddlesNet stemMiddlesNet_;
    StemNotesLinesNet stemNotesLinesNet_;
    StemNotesSpacesNet stemNotesSpacesNet_;
    PedalsNet pedalsNet_;
    WholeNotesOnLineNet wholeNotesOnLineNet_;
    WholeNotesOnSpaceNet wholeNotesOnSpaceNet_;
    WholeNotesNet wholeNotesNet_;
};

} // namespace glyphon
