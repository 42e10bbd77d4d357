// The horizontal plan of one measure column of a printed line: where in the
// column the line-start clef, the key and time signatures end and the notes
// begin, and how much room its right end keeps for courtesy signatures and
// for a clef that changes at the next column's barline. All offsets are
// layout units from the column's left edge.
#pragma once

namespace qv {

class CSystem;

struct ColumnEntry {
    CSystem* system = nullptr;
    int leftPad = 0;
    // End of the line-start clef (first column) or of the repeat-start room.
    int clefEnd = 0;
    int keyEnd = 0;
    int timeEnd = 0;
    // Where the notes area begins: the column's header width.
    int notesStart = 0;
    // Ends of the courtesy time and key signatures (last column only).
    int courtesyTimeEnd = 0;
    int courtesyKeyEnd = 0;
    // Room kept at the right end for courtesy signatures.
    int trailerWidth = 0;
    // Room before the right barline for the clef that changes at the next
    // column of the line: it stands before the barline, as engraved.
    int changeClefRoom = 0;
};

} // namespace qv
