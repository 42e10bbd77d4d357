// What a new score is made from: the settings of the new-score dialog
// (CNewScoreInfo; the system setup of its staves is a StaffSetup), and the
// drum-style instructions a new drum score starts with. The score itself is
// built by CScore::CreateFromSystemTemplate (NewScore.cpp).
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>

namespace qv {

class CPart;

inline constexpr int NEW_SCORE_STAFF_MAX = 64;

// The new-score settings.
class CNewScoreInfo {
public:
    CNewScoreInfo();
    // Every clef code 1 (treble), every key signature 0.
    void ResetStaffArrays();

    CString title;
    CString composer;
    // The position in the system-template table.
    int systemType = 0;
    BOOL insertClefs = 1;
    int lineSpacing = 18; // tenths of a point between staff lines
    CString partName;
    BOOL titleFlag = 1;
    BOOL composerFlag = 1;
    int stavesPerSystem = 1;
    int systems = 1;
    int measuresPerSystem = 1;
    int staffSpacing = 72;   // below each staff but a system's last
    int systemSpacing = 120; // below a system's last staff
    int reserved = 0;
    int tempoUnit = 4; // duration code of the beat
    int tempoDots = 0;
    int tempo = 120;   // beats per minute
    std::array<int, NEW_SCORE_STAFF_MAX> clefCodes;
    std::array<int, NEW_SCORE_STAFF_MAX> keySignatures; // positive sharps, negative flats
};

// Puts the instructions for building a drum-accompaniment style, as a text
// with the given id, at the start of the first measure of the first part.
void AddDrumAccompanimentText(DWORD nId, CPart* pFirstPart);
// The instructions, line by line as the text shows them.
CString DrumAccompanimentInstructions();

} // namespace qv
