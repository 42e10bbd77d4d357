// omrdev's locate curves command: the ties, slurs, hairpins and endings
// the curve pass finds on a page.
#pragma once

namespace omrdev {

// omrdev locate curves PAGE.tif [--page N] [--no-deskew] [--emit]
// Runs the page's location passes up to the curve pass and prints every arc
// (its kind as traced: tie, slur, crescendo or diminuendo; its staff, left
// and right end, box, and whether it bends up (cap) or down (cup)) and every
// ending (staff, box, which hooks it has and the numbers read under it).
// With --emit the page is emitted into a page score first, as recognition
// does it, and each arc's kind is what the score took it for (a tie between
// two notes or a slur), marked emitted or not emitted.
// Exit status as the other locate commands.
int RunLocateCurvesCommand(int argc, char** argv);

} // namespace omrdev
