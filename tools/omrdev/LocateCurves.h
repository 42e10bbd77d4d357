// omrdev's locate curves command: the ties, slurs, hairpins and endings
// the curve pass finds on a page.
#pragma once

namespace omrdev {

// omrdev locate curves PAGE.tif [--page N] [--no-deskew]
// Runs the page's location passes up to the curve pass and prints every arc
// (its kind as traced: tie, slur, crescendo or diminuendo; its staff, left
// and right end, box, and whether it bends up (cap) or down (cup)) and every
// ending (staff, box, which hooks it has and the numbers read under it).
// Exit status as the other locate commands.
int RunLocateCurvesCommand(int argc, char** argv);

} // namespace omrdev
