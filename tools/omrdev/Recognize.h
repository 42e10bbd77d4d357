// omrdev's recognize command: pages recognised from end to end by the
// program's recognition job, the score written as ROZ and MusicXML.
#pragma once

namespace omrdev {

// omrdev recognize PAGE.tif [PAGE.tif ...] [--page N] [--truth PAGE.json]
//                  [--out BASE] [--workers N]
// Lists the pages (page N of each file, or every page of a file without
// --page) under one part, loads them and runs the recognition job as File >
// Recognize... does, with one progress row per worker (1 by default) and
// the checkpoints of each page's passes; the merged, finished score is
// written as BASE.roz and BASE.xml (the first page's path without its
// extension by default; "_partN" before the extension when the score has
// several parts). It prints one line per page recognised or failed, the
// seconds each took, and with --truth the staves, systems, measures,
// noteheads, rests and clefs of the truth page beside those recognised.
// Exit status 0 a score was written, 3 no page was recognised, 1 a file
// could not be written, 2 usage or file error.
int RunRecognizeCommand(int argc, char** argv);

} // namespace omrdev
