/*
 * Routes each recognition request to one of the engine's networks, run against the single page
 * image. SetImage and LoadNets must both come first, in either order, because requests check for a
 * loaded network and a page and otherwise give no result instead of failing. Single-symbol
 * requests mostly go through ClassifyWith, which returns one best result. Text areas take a longer
 * path: a scanner splits the area into components, then a recognizer works on them with the
 * character network and appends to the caller's list.
 */
#include "Recognition/Glyphon/Glyphon.h"

#include "Recognition/Glyphon/TextSymbolRecognizer.h"
#include "Recognition/Glyphon/VerScanner.h"

#include <algorithm>

namespace glyphon {

Glyphon::Glyphon() = default;

Glyphon::~Glyphon() = default;

void Glyphon::SetImage(std::shared_ptr<Image> image)
{
    // Clearing first puts the new page at index 0, where PageImage looks. It also invalidates
    // references PageImage returned before, so none may be held across this call.
    images_.clear();
    images_.push_back(std::move(image));
}

const std::shared_ptr<Image>& Glyphon::PageImage() const
{
    // Gives the returned reference something lasting to bind to while there is no page. A null
    // image passed to SetImage looks the same to callers.
    static const std::shared_ptr<Image> none;
    return images_.empty() ? none : images_[0];
}

void Glyphon::LoadNets()
{
    // This order decides which networks are ready if one throws. A network left out here stays
    // unloaded, and its requests then return default records.
    LearnedNet* const order[] = {
        &allNet_, &musicalSymbolsNet_, &noteheadsNet_, &dotNet_, &netDigits_, &timeSignNumbersNet_,
        &flagNet_, &trillNet_, &restsNet_, &shortTieNet_, &simileMarkNet_, &singleDigitsNet_,
        &solidNoteheadsNet_, &stemMiddlesNet_, &stemNotesLinesNet_, &stemNotesSpacesNet_, &pedalsNet_,
        &semicircleTimeSignNet_, &wholeNotesOnLineNet_, &wholeNotesOnSpaceNet_, &wholeNotesNet_,
    };
    for (LearnedNet* net : order) {
        // Skipping loaded networks makes a repeated call cheap, and lets one made after an
        // exception resume at the network that failed.
        if (!net->IsLoaded())
            net->Load();
    }
}

std::vector<LearnedNet*> Glyphon::Networks()
{
    // The pointers refer to members and are valid only while the engine lives. Positions differ
    // from the loading order: dotNet_ is second here but fourth there.
    return {&allNet_, &dotNet_, &flagNet_, &musicalSymbolsNet_, &noteheadsNet_, &netDigits_,
            &timeSignNumbersNet_, &trillNet_, &restsNet_, &semicircleTimeSignNet_, &shortTieNet_,
            &simileMarkNet_, &singleDigitsNet_, &solidNoteheadsNet_, &stemMiddlesNet_, &stemNotesLinesNet_,
            &stemNotesSpacesNet_, &pedalsNet_, &wholeNotesOnLineNet_, &wholeNotesOnSpaceNet_, &wholeNotesNet_};
}

SymbolData Glyphon::ClassifyWith(LearnedNet& net, const SymbolBox& box)
{
    // This default record is what the caller receives when either check below fails.
    SymbolData result;
    const std::shared_ptr<Image>& page = PageImage();
    if (net.IsLoaded() && page)
        net.ClassifyBest(*page, box, result);
    return result;
}

SymbolData Glyphon::ClassifyDot(const SymbolBox& box) { return ClassifyWith(dotNet_, box); }
SymbolData Glyphon::ClassifyFlag(const SymbolBox& box) { return ClassifyWith(flagNet_, box); }
SymbolData Glyphon::ClassifyNotehead(const SymbolBox& box) { return ClassifyWith(noteheadsNet_, box); }
SymbolData Glyphon::ClassifyPedal(const SymbolBox& box) { return ClassifyWith(pedalsNet_, box); }
SymbolData Glyphon::ClassifyRest(const SymbolBox& box) { return ClassifyWith(restsNet_, box); }
SymbolData Glyphon::ClassifySemicircleTimeSign(const SymbolBox& box) { return ClassifyWith(semicircleTimeSignNet_, box); }
SymbolData Glyphon::ClassifyShortTie(const SymbolBox& box) { return ClassifyWith(shortTieNet_, box); }
SymbolData Glyphon::ClassifySimileMark(const SymbolBox& box) { return ClassifyWith(simileMarkNet_, box); }
SymbolData Glyphon::ClassifySingleDigit(const SymbolBox& box) { return ClassifyWith(singleDigitsNet_, box); }
SymbolData Glyphon::ClassifySolidNotehead(const SymbolBox& box) { return ClassifyWith(solidNoteheadsNet_, box); }
SymbolData Glyphon::ClassifyStemMiddle(const SymbolBox& box) { return ClassifyWith(stemMiddlesNet_, box); }
SymbolData Glyphon::ClassifyStemNoteOnLine(const SymbolBox& box) { return ClassifyWith(stemNotesLinesNet_, box); }
SymbolData Glyphon::ClassifyStemNoteInSpace(const SymbolBox& box) { return ClassifyWith(stemNotesSpacesNet_, box); }
SymbolData Glyphon::ClassifyTimeSignNumber(const SymbolBox& box) { return ClassifyWith(timeSignNumbersNet_, box); }
SymbolData Glyphon::ClassifyTrill(const SymbolBox& box) { return ClassifyWith(trillNet_, box); }
SymbolData Glyphon::ClassifyWholeNote(const SymbolBox& box) { return ClassifyWith(wholeNotesNet_, box); }
SymbolData Glyphon::ClassifyWholeNoteOnLine(const SymbolBox& box) { return ClassifyWith(wholeNotesOnLineNet_, box); }
SymbolData Glyphon::ClassifyWholeNoteInSpace(const SymbolBox& box) { return ClassifyWith(wholeNotesOnSpaceNet_, box); }

std::shared_ptr<SymbolData> Glyphon::ClassifyMusicalSymbol(const SymbolBox& box)
{
    // The pointer is never null, so only the record's contents can show whether anything was
    // classified.
    return std::make_shared<SymbolData>(ClassifyWith(musicalSymbolsNet_, box));
}

std::shared_ptr<SymbolData> Glyphon::ClassifyCharacter(const SymbolBox& box)
{
    return std::make_shared<SymbolData>(ClassifyWith(allNet_, box));
}

void Glyphon::ClassifyCharacter(ComplexSymbolData& request)
{
    const std::shared_ptr<Image>& page = PageImage();
    // Nothing is reset when this check fails, so a reused request keeps its earlier contents.
    if (allNet_.IsLoaded() && page)
        allNet_.Classify(*page, request);
}

void Glyphon::RecognizeTextSymbols(const SymbolBox& area, std::vector<std::shared_ptr<ComplexSymbolData>>& output,
                                   std::uint32_t candidateCount)
{
    const std::shared_ptr<Image>& page = PageImage();
    if (!allNet_.IsLoaded() || !page)
        return;
    auto scanner = std::make_unique<VerScanner>(page, area);
    scanner->Run();
    // The recognizer is given this list by dereference, so the list is declared first and outlives
    // it.
    std::unique_ptr<VerObjectList> components = scanner->TakeComponents();
    // Never more candidates than the network has classes.
    const std::uint32_t count = std::clamp(candidateCount, 1u, allNet_.ClassCount());
    auto recognizer = std::make_unique<TextSymbolRecognizer>(page, area, allNet_, *components, output, count);
    recognizer->Run();
}

} // namespace glyphon
