// omrdev jumpsigns PAGE.tif: the segno and coda signs the page's bars show,
// or with --features every blob the scan classifies with its features (the
// classifier's training input).
#pragma once

namespace omrdev {

int RunJumpSignsCommand(int argc, char** argv);

} // namespace omrdev
