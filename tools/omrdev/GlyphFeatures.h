// omrdev's glyph commands: a glyph image (PNG or any format Qt reads) is made
// bilevel (dark pixels are ink) and read through the text engine's picture,
// feature extraction and classifiers.
#pragma once

namespace omrdev {

// omrdev features GLYPH.png: the 183 feature values on one line.
// omrdev classify GLYPH.png: the classifier tree's label, the digit
// classifier's answer and the italic test's answer.
// Exit status 0, or 2 for a usage or file error.
int RunGlyphCommand(int argc, char** argv);

} // namespace omrdev
