/*
 * Turns the ink of a page rectangle into a feature vector and picks one of three classes by a
 * linear score. Classifying a rectangle redraws its runs as a small image, extracts the features
 * from that and scores them; a caller that already has features can enter at the scoring step.
 * Each classification overwrites the stored best score and runner-up index, so these have to be
 * read before the same object is used again.
 */
#include "Recognition/Locators/PictureClassifiers.h"

#include "Image/Image.h"
#include "Image/QImageConversion.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/ocr/CharFeatures.h"
#include "Recognition/ocr/PictureInterface.h"
#include "Recognition/ocr/Vector.h"

#include <QtGui/QImage>

#include <algorithm>
#include <cstdint>

namespace qv {

namespace {

#include "Recognition/Locators/GraceNoteTables.inc"
#include "Recognition/Locators/JumpSignTables.inc"

} // namespace

bool ComputePictureFeatures(const CRunImage& runs, const IntRect& r, PictureFeatures& features)
{
    // A false return, here or after the image conversion, leaves features as the caller passed it.
    if (r.IsEmpty() || r.left < 0 || r.top < 0 || r.right > runs.Width() || r.bottom > runs.Height())
        return false;
    // The glyph as the text recogniser reads one: black on white, cut to
    // its box, made bilevel the same way.
    QImage grey(r.Width(), r.Height(), QImage::Format_Grayscale8);
    grey.fill(255);
    for (int y = r.top; y < r.bottom; ++y) {
        uchar* row = grey.scanLine(y - r.top);
        for (int x = r.left; x < r.right;) {
            int16_t start = int16_t(x), end = 0;
            const int white = runs.FindRunInRow(start, end, y);
            const int stop = std::min<int>(end, r.right);
            if (white == 0)
                for (int i = std::max<int>(start, r.left); i < stop; ++i)
                    row[i - r.left] = 0;
            // Moving on by at least one column keeps the loop finite even if a run's end does not
            // lie past x.
            x = std::max(stop, x + 1);
        }
    }
    QImage mono = grey.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    CImage image(ImageFromQImage(&mono));
    if (!image.GetImage())
        return false;
    CNormalizedPictureInterface picture;
    CharFeatureExtractor extractor;
    extractor.SetPicture(&picture);
    picture.SetImage(&image, CRect(0, 0, image.GetWidth(), image.GetHeight()), 0, 0);
    extractor.UpdateFeatures();
    CVector vector(kPictureFeatureCount);
    int width = 0, height = 0;
    extractor.AssembleFeatures(kPictureFeatureCount, vector, width, height);
    for (int j = 0; j < kPictureFeatureCount; ++j)
        features[std::size_t(j)] = vector[j];
    return true;
}

char LinearPictureClassifier::ClassifyFeatures(const PictureFeatures& features)
{
    // Starting from the negated bias, a class needs a weighted sum above its bias to score above
    // 0.
    double score[3] = {-m_tables.bias[0], -m_tables.bias[1], -m_tables.bias[2]};
    for (int j = 0; j < kPictureFeatureCount; ++j) {
        const double f = features[std::size_t(j)] * m_tables.scale[j] + m_tables.offset[j];
        for (int c = 0; c < 3; ++c)
            score[c] += f * m_tables.weights[3 * j + c];
    }
    // The strict comparison gives a tie to the lower index: scores 0.4, 0.4, -1 pick class 0,
    // while -0.2, 0, -1 pick none.
    int best = -1;
    for (int c = 0; c < 3; ++c)
        if (score[c] > 0 && (best < 0 || score[c] > score[best]))
            best = c;
    // The runner-up need not be above 0: scores 0.7, -0.3, -0.1 give best 0 and second 2. Without
    // a winner it is the highest of all three.
    m_second = -1;
    for (int c = 0; c < 3; ++c)
        if (c != best && (m_second < 0 || score[c] > score[m_second]))
            m_second = c;
    m_best = best < 0 ? 0 : score[best];
    return best < 0 ? m_tables.none : m_tables.labels[best];
}

char LinearPictureClassifier::Classify(const CRunImage& runs, const IntRect& r)
{
    PictureFeatures features{};
    if (!ComputePictureFeatures(runs, r, features)) {
        m_best = 0;
        m_second = -1;
        return m_tables.none;
    }
    return ClassifyFeatures(features);
}

LinearPictureClassifier JumpSignClassifier()
{
    // The classifier holds only a reference to its tables, so they are static to outlive the
    // returned object.
    static const LinearPictureTables tables{kJumpSignScale, kJumpSignOffset, kJumpSignWeights,
                                            {kJumpSignBias[0], kJumpSignBias[1], kJumpSignBias[2]},
                                            {'C', 'S', '0'}, '0'};
    return LinearPictureClassifier(tables);
}

LinearPictureClassifier GraceNoteClassifier()
{
    static const LinearPictureTables tables{kGraceNoteScale, kGraceNoteOffset, kGraceNoteWeights,
                                            {kGraceNoteBias[0], kGraceNoteBias[1], kGraceNoteBias[2]},
                                            {'0', '1', '2'}, ' '};
    return LinearPictureClassifier(tables);
}

} // namespace qv
