// The own text engine's working state and its character reader: the
// classifier tree with its reject flag, the feature vectors, the glyph
// picture and its feature extractor, the work list of the component in hand,
// the page image a glyph may be read again on, and the engine's result
// lists. The reader decides whether a component is a dot, a dash, one
// character or several touching ones to be cut apart, classifies each and
// commits them to the symbol list from left to right.
//
// Rectangles are left, top, right, bottom in the coordinates of the page
// image set with SetPageImage; committing adds that image's origin, so that
// the symbol list holds page coordinates.
#pragma once

#include "Recognition/ocr/CharFeatures.h"
#include "Recognition/ocr/OcrResults.h"
#include "Recognition/ocr/PictureInterface.h"
#include "Recognition/ocr/Svm.h"
#include "Recognition/ocr/Vector.h"

#include <memory>

namespace qv {

class CImage;

struct OcrContext {
    // Builds the classifier tree, reject flag on.
    OcrContext();
    ~OcrContext();
    OcrContext(const OcrContext&) = delete;
    OcrContext& operator=(const OcrContext&) = delete;

    // Glyphs lower than 2 pixels or wider than 350 are not classified: the
    // reader rejects them as "*" (specks, rules and page-wide ink).
    static bool IsReadableGlyph(const CRect& rect) { return rect.Height() >= 2 && rect.Width() <= 350; }

    // The image glyphs are read again on when their own component lost ink
    // (an unjoined dot, a broken stroke), and its origin on the page. Not owned.
    void SetPageImage(const CImage* pImage, int x, int y);

    // Classifies the glyph the extractor holds (already updated): the tree's
    // label mapped to its character, or "*" with the label as alternative
    // (group -1 rejected by the tree, -2 unlike its class); accepted
    // characters get the italic test. Fills and returns the result slot.
    OcrSymbol& ClassifyCharacter(CharFeatureExtractor& extractor, const CRect& rect);

    // Reads the glyph of the rectangle's size at (x0, y0) of the image; the
    // rectangle is its place for the records (its top and bottom move to the
    // rows kept after trimming). Counts the characters found in nCounter; a
    // rejected glyph wide enough is cut and both parts read again when
    // bAllowSplit. Returns a score: 1 a character, 0.25 a mark, 0 nothing.
    double RecognizeGlyph(const CImage& image, CRect& rect, OcrSymbol& symbol, bool bAllowSplit, bool bAddToList,
                          int& nCounter, int x0, int y0);
    // One whole component (its own image, the rectangle its box): read,
    // committed to the symbol list, the score returned (-1 for umlaut dots,
    // which are not read).
    double RecognizeComponent(const CImage& image, const CRect& rect, OcrSymbol& symbol, bool bAllowSplit);
    // One digit with the digit classifier, committed.
    void RecognizeDigit(const CImage& image, const CRect& rect, OcrSymbol& symbol);
    // The rectangle of the image cut and its parts read as characters of
    // their own (each cut again while it is rejected and wide enough): their
    // texts left to right, "*" for a part read as nothing. Nothing is
    // added to the symbol list.
    CString ReadAsSeveral(const CImage& image, const CRect& rect);
    // The digit classifier's answer for the rectangle of the image ("0" to
    // "9"), empty when it accepts none. Nothing is added to any list.
    CString ReadDigitAt(const CImage& image, const CRect& rect);
    // Moves the work list into the symbol list (page coordinates, sorted by
    // left edge); a refused component is committed as the symbol alone,
    // rejected.
    void CommitComponent(bool bAccept, OcrSymbol& symbol);

    void AddToWorkList(const OcrSymbol& symbol) { workList.push_back(symbol); }
    void ClearWorkList() { workList.clear(); }

    std::unique_ptr<CSVM> svmRoot;
    bool reject = false;
    CVector rawFeatures{kCharFeatureCount};
    CVector features{kCharFeatureCount};
    OcrSymbol result;
    OcrSymbolList workList;
    const CImage* pageImage = nullptr;
    CPoint pageOrigin{0, 0};
    OcrResults results;
    CNormalizedPictureInterface picture;
    CharFeatureExtractor extractor;

private:
    double SplitGlyph(const CImage& image, CRect& rect, OcrSymbol& symbol, int& nCounter, int x0, int y0);
    double ReadDigitGlyph(const CImage& image, CRect& rect, OcrSymbol& symbol, int& nCounter, int x0, int y0);
    // The dot and dash tests of small glyphs; on success the mark is added
    // to the work list when bAddToList.
    bool IsDot(const CImage& image, const CRect& rect, int x0, bool bAddToList);
    bool IsDash(const CRect& rect, bool bAddToList);
    // The small-glyph tests shared by characters and digits: a dot, a dash
    // or (below 7 pixels) a reject; false when the glyph is to be classified.
    bool ReadSmallGlyph(const CImage& image, const CRect& rect, OcrSymbol& symbol, bool bAddToList, int& nCounter,
                        int x0, double& score);
};

// Ink pixels of the image in a rectangle of the given size placed at (x0, y0),
// clipped to the image.
int CountInk(const CImage& image, const CRect& rect, int x0, int y0);
// The column at which a wide rejected glyph is cut: near the middle, the one
// with the widest paper margin from the top or the bottom (raw view).
int FindCutColumn(CNormalizedPictureInterface& picture);
// The character a classifier label stands for ("_A" -> "A", "sd" -> ".").
CString LabelToText(const CString& label);

} // namespace qv
