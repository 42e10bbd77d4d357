// omrdev jumpsigns PAGE.tif: the segno and coda signs the page's bars show;
// omrdev gracenotes PAGE.tif: the grace notes left of its note groups. With
// --features, every blob or zone the classifier would be shown, with its
// features (the classifiers' training input).
#pragma once

namespace omrdev {

int RunJumpSignsCommand(int argc, char** argv);
// The chord diagrams above the staves: each grid's box and string words.
int RunChordDiagramsCommand(int argc, char** argv);
int RunGraceNotesCommand(int argc, char** argv);

} // namespace omrdev
