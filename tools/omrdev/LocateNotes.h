// omrdev's locate notes command: the note groups of a page with their dots
// and marks, and the chords they become in the page's score.
#pragma once

namespace omrdev {

// omrdev locate notes PAGE.tif [--page N] [--no-deskew] [--emit] [--out FILE.roz]
// Runs the page's location passes and prints, staff by staff and left to
// right, every note group: its stem's x, stem up or down, the duration
// code it is emitted with, the group's dots, its marks by name, and its
// notes (position code, solid or hollow, dots). With --emit the page is
// emitted into a page score as recognition does it and each chord of the
// score is printed instead: staff, measure, duration code, dots, the
// articulation bytes that are set, the fermata and the notes; --out saves
// that score as ROZ. Exit status as the other locate commands.
int RunLocateNotesCommand(int argc, char** argv);

} // namespace omrdev
