/*
 * Scores a character's features against trained linear models, ten weight sets for the digits and
 * one for italics. The digit path assembles the features, scales them, picks the two best scores,
 * checks the aspect and then records the outcome in the context. The italic path only reads a
 * vector that has already been filled. In both, the overload without a model passes in the
 * program's trained one.
 */
#include "Recognition/ocr/DigitItalicClassifiers.h"

#include "Recognition/ocr/CharFeatures.h"
#include "Recognition/ocr/OcrContext.h"
#include "Recognition/ocr/TextOcrData.h"

namespace qv {

// Has to run before ClassifyDigit, which writes into both vectors at these sizes.
void MakeDigitVectors(DigitVectors& vectors)
{
    vectors.scaled = CVector(textocr::kDigitFeatures);
    vectors.features = CVector(kCharFeatureCount);
}

void FreeDigitVectors(DigitVectors& vectors)
{
    vectors.scaled = CVector();
    vectors.features = CVector();
}

int ClassifyDigit(DigitVectors& vectors, CharFeatureExtractor& extractor, const CRect& rect, OcrContext& context,
                  int& nBest)
{
    return ClassifyDigit(textocr::TrainedData().digit, vectors, extractor, rect, context, nBest);
}

int ClassifyDigit(const textocr::DigitModel& model, DigitVectors& vectors, CharFeatureExtractor& extractor,
                  const CRect& rect, OcrContext& context, int& nBest)
{
    int nWidth = 0, nHeight = 0;
    extractor.AssembleFeatures(kCharFeatureCount, vectors.features, nWidth, nHeight);
    int second = -1;
    const int accepted = ClassifyDigitFeatures(model, vectors.features, &vectors.scaled, nBest, second);
    const int best = nBest;
    const bool bAccepted = accepted != -1;

    OcrSymbol symbol;
    symbol.Rect = rect;
    symbol.Group = 1;
    if (bAccepted) {
        symbol.Recognized = DigitLabel(best);
        symbol.Alternative = DigitLabel(second);
    } else {
        // A rejected character still passes on its best digit as the alternative, or "_" when no
        // digit scored above 0.
        symbol.Recognized = "*";
        symbol.Alternative = DigitLabel(best);
    }
    context.AddToWorkList(symbol);
    return bAccepted ? best : -1;
}

int ClassifyDigitFeatures(const textocr::DigitModel& model, const CVector& x, CVector* pScaled, int& nBest,
                          int& nSecond)
{
    CVector scaled;
    if (!pScaled) {
        scaled = CVector(textocr::kDigitFeatures);
        pScaled = &scaled;
    }
    for (int j = 0; j < textocr::kDigitFeatures; ++j)
        pScaled->Set(j, x[j] * model.scale[std::size_t(j)] + model.offset[std::size_t(j)]);

    // Both start at 0, so a digit needs a positive score to be placed at all. Scores of 1.5 for 2,
    // 3.0 for 5 and 2.0 for 8 end with best 5 and second 8.
    double bestScore = 0.0, secondScore = 0.0;
    int best = -1, second = -1;
    for (int d = 0; d < 10; ++d) {
        double score = -model.bias[std::size_t(d)];
        for (int j = 0; j < textocr::kDigitFeatures; ++j)
            score += (*pScaled)[j] * model.weights[std::size_t(j * 10 + d)];
        if (score > bestScore) {
            second = best;
            secondScore = bestScore;
            best = d;
            bestScore = score;
        } else if (score > secondScore) {
            second = d;
            secondScore = score;
        }
    }
    nBest = best;
    nSecond = second;
    if (best == -1)
        return -1;
    // Each digit has a row of lower limits and then one of upper limits, with the aspect first in
    // both: digit 3 reads entries 1098 and 1281.
    const int lo = model.aspectRanges[std::size_t(2 * best) * kCharFeatureCount];
    const int hi = model.aspectRanges[std::size_t(2 * best + 1) * kCharFeatureCount];
    // An aspect within one unit outside the trained range still passes.
    return x[0] <= lo - 1 || x[0] >= hi + 1 ? -1 : best;
}

CString DigitLabel(int nIndex)
{
    return nIndex >= 0 && nIndex <= 9 ? CString(char('0' + nIndex), 1) : CString("_");
}

int IsItalic(const CVector& features)
{
    return IsItalic(textocr::TrainedData().italic, features);
}

int IsItalic(const textocr::ItalicModel& model, const CVector& features)
{
    double score = 0;
    for (int k = 0; k < textocr::kItalicFeatures; ++k) {
        // Feature 146, the fourth band of the right margins, is left out.
        const int j = k < 146 ? k : k + 1;
        // The model's arrays have no gap, so k indexes them while j indexes the features: from k =
        // 146 on, j is one ahead.
        const double s = features[j] * model.scale[std::size_t(k)] + model.offset[std::size_t(k)];
        score += model.weights[std::size_t(k)] * s;
    }
    score -= model.bias;
    return score >= 0 ? 1 : 0;
}

} // namespace qv
