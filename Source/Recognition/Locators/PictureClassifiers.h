// Small linear classifiers over the text recogniser's 183 features of a
// glyph, for shapes the symbol networks have no class for: the jump-sign
// classifier tells a coda ('C') and a segno ('S') from other ink ('0'),
// the grace-note classifier a small note with its stem from other ink.
// Each feature is first mapped by its scale and offset onto the range of
// the training glyphs (0..1); every class scores the sum of its weighted
// features less its bias, and the best score above 0 wins.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <array>

namespace qv {

class CRunImage;

inline constexpr int kPictureFeatureCount = 183;
using PictureFeatures = std::array<double, kPictureFeatureCount>;

// A classifier's trained data: per feature its scale and offset, then its
// three class weights (feature by feature, the classes interleaved); the
// three biases and labels, and the label when no class scores above 0.
struct LinearPictureTables {
    const double* scale;
    const double* offset;
    const double* weights;
    double bias[3];
    char labels[3];
    char none;
};

class LinearPictureClassifier {
public:
    explicit LinearPictureClassifier(const LinearPictureTables& tables) : m_tables(tables) {}

    char ClassifyFeatures(const PictureFeatures& features);
    // The features of the ink of r (right and bottom exclusive) on the page;
    // the no-class label for an empty or off-page r.
    char Classify(const CRunImage& runs, const IntRect& r);

    double BestScore() const { return m_best; }
    int SecondIndex() const { return m_second; }

private:
    const LinearPictureTables& m_tables;
    double m_best = 0;
    int m_second = -1;
};

// The features of the ink of r on the page, as the text recogniser reads a
// glyph (ink black on white, its own box); false for an empty or off-page r.
bool ComputePictureFeatures(const CRunImage& runs, const IntRect& r, PictureFeatures& features);

LinearPictureClassifier JumpSignClassifier();
// Labels '0' (no grace note), '1' and '2'; a space when no class scores.
LinearPictureClassifier GraceNoteClassifier();

} // namespace qv
