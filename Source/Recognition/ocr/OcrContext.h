// The own text engine's working state: the classifier tree with its reject
// flag, the feature vectors, the glyph picture and its feature extractor,
// the work list of the component in hand and the engine's result lists.
#pragma once

#include "Recognition/ocr/CharFeatures.h"
#include "Recognition/ocr/OcrResults.h"
#include "Recognition/ocr/PictureInterface.h"
#include "Recognition/ocr/Svm.h"
#include "Recognition/ocr/Vector.h"

namespace qv {

struct OcrContext {
    // Builds the classifier tree, reject flag on.
    OcrContext();
    ~OcrContext();
    OcrContext(const OcrContext&) = delete;
    OcrContext& operator=(const OcrContext&) = delete;

    // Glyphs lower than 2 pixels or wider than 350 are not classified: the
    // reader rejects them as "*" (specks, rules and page-wide ink).
    static bool IsReadableGlyph(const CRect& rect) { return rect.Height() >= 2 && rect.Width() <= 350; }

    void AddToWorkList(const OcrSymbol& symbol) { workList.push_back(symbol); }
    void ClearWorkList() { workList.clear(); }

    std::unique_ptr<CSVM> svmRoot;
    bool reject = false;
    CVector rawFeatures{kCharFeatureCount};
    CVector features{kCharFeatureCount};
    OcrSymbol result;
    OcrSymbolList workList;
    OcrResults results;
    CNormalizedPictureInterface picture;
    CharFeatureExtractor extractor;
};

} // namespace qv
