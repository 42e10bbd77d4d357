// The compiled-in weight arrays of the networks, generated at build time from
// the committed weight files (weights/<path name>.bin).
#pragma once

#include <cstddef>

namespace glyphon::weightdata {

struct Array {
    const float* data;
    std::size_t count;
};

Array Net_all();
Array Net_dotNet();
Array Net_flagNet();
Array Net_musicalSymbolsNet();
Array Net_digitRecognitionNet();
Array Net_noteheadsNet();
Array Net_pedalsNet();
Array Net_restsNet();
Array Net_semicircleTimeSignNet();
Array Net_shortTieNet();
Array Net_SimileMarkNet();
Array Net_SingleDigitsNet();
Array Net_solidNoteheadsNet();
Array Net_stemMiddlesNet();
Array Net_stemNotesLinesNet();
Array Net_stemNotesSpacesNet();
Array Net_timeSignNumbersNet();
Array Net_TrillNet();
Array Net_wholeNotesNet();
Array Net_wholeNotesOnLinesNet();
Array Net_wholeNotesOnSpacesNet();

} // namespace glyphon::weightdata
