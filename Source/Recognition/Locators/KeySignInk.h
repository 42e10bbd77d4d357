// The key signature after a clef read sign by sign from its own ink.
// Engravers set a key's sharps and flats so close that their columns
// overlap (no blank column between two signs), so the signs are taken as
// the separate shapes they are once the stave lines are lifted off, and a
// sign counts only where the clef's order of keys puts it: the first sharp
// of a treble key on the top line, the second in the third space, and so
// on. A sign off its place, or of the other kind, ends the key. A shape
// the engine names nothing, as large as a sign, counts at its sign's place
// where the engine names two of the key's other signs (one in a key of
// four signs or more, none in a key of five or more): a scan can break a
// sharp's thin strokes until only its bars are left.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <functional>
#include <vector>

namespace qv {

struct KeySignInkPage {
    // Whether the page pixel is black; never asked outside width x height.
    std::function<bool(int, int)> isBlack;
    // The symbol code the engine gives a page box.
    std::function<int(const IntRect&)> classify;
    int width = 0;
    int height = 0;
};

struct KeySignInkResult {
    bool flats = false;
    int count = 0; // 0: no key read
    std::vector<IntRect> boxes; // left to right, one a sign
    std::vector<IntRect> naturals; // a change's naturals before them
    IntRect rect; // their union
};

// Reads the key of a staff whose clef (a clef type of the score) ends at
// column from: signs beginning before column to, each within three spaces
// of the one before (the first within three of from), rows top to bottom
// (the window the staff's symbols may reach). A staff of other than five
// lines, an unknown clef or a percussion clef reads no key. With
// naturalsFirst the key may begin with naturals, two spaces tall at least,
// that cancel the key before it (a change, inside a line or at its start).
KeySignInkResult ReadKeySignatureInk(const KeySignInkPage& page, const StaffEntry& entry, int clefType, int from,
                                     int to, int top, int bottom, bool naturalsFirst = false);

// The shapes of ink in the box with the stave lines lifted off (a black
// pixel on a line's rows whose column of black is no taller than a line),
// fragments of one sign put together (one above the other, overlapping in
// most of the narrower one's columns), left to right. Shapes smaller than
// half a space both ways are dropped.
std::vector<IntRect> KeySignShapes(const KeySignInkPage& page, const StaffEntry& entry, const IntRect& box);

} // namespace qv
