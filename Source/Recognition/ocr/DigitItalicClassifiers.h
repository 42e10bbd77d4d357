// Two small linear classifiers over a character's 183 features: the digit
// classifier, for rectangles that can hold only digits, and the italic test
// for every character the classifier tree has accepted.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Recognition/ocr/Vector.h"

namespace qv {

class CharFeatureExtractor;
struct OcrContext;
namespace textocr {
struct DigitModel;
struct ItalicModel;
}

// The digit classifier's two vectors: the 69 scaled values and the 183 features.
struct DigitVectors {
    CVector scaled;
    CVector features;
};

void MakeDigitVectors(DigitVectors& vectors);
void FreeDigitVectors(DigitVectors& vectors);

// Classifies the extractor's character (already updated) as a digit: the
// accepted digit 0 to 9, or -1 when every score is at or below 0 or the
// character's aspect lies outside what the digit was trained on. nBest gets
// the best-scoring digit (or -1). Appends the character's record to the
// context's work list either way.
int ClassifyDigit(DigitVectors& vectors, CharFeatureExtractor& extractor, const CRect& rect, OcrContext& context,
                  int& nBest);
// The same with a given model in place of the program's.
int ClassifyDigit(const textocr::DigitModel& model, DigitVectors& vectors, CharFeatureExtractor& extractor,
                  const CRect& rect, OcrContext& context, int& nBest);
// The decision of ClassifyDigit on a feature vector alone: the accepted
// digit or -1, with the best and second-best digits (-1 when none scored
// above 0). The scaled values go to pScaled when given (69 values).
int ClassifyDigitFeatures(const textocr::DigitModel& model, const CVector& features, CVector* pScaled, int& nBest,
                          int& nSecond);
// "0" to "9", "_" for any other index.
CString DigitLabel(int nIndex);
// 1 when the character is set in italics, else 0 (feature 146 is not read).
int IsItalic(const CVector& features);
int IsItalic(const textocr::ItalicModel& model, const CVector& features);

} // namespace qv
