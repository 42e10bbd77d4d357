// The program's layer over the Tesseract library and its Leptonica pictures:
// QVPix owns one picture; RecognitionAPI owns one Tesseract engine, cuts an
// area out of the page picture with a white margin, sets the page
// segmentation mode, and turns what Tesseract reports back into page
// coordinates and OCR records.
//
// Tesseract's language data: the application's resources/tesseract folder
// first, then the system's tessdata folder. The legacy engine needs data
// that the system's fast LSTM models do not hold; asked for it, the
// reader starts the LSTM engine instead and logs that it did.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Recognition/ocr/OcrResults.h"

#include <memory>
#include <vector>

struct Pix;

namespace tesseract {
class ResultIterator;
class TessBaseAPI;
}

namespace qv {

class CImage;

class QVPix {
public:
    QVPix() = default;
    explicit QVPix(Pix* pPix) : m_pPix(pPix) {}
    QVPix(QVPix&& other) noexcept;
    QVPix& operator=(QVPix&& other) noexcept;
    QVPix(const QVPix&) = delete;
    QVPix& operator=(const QVPix&) = delete;
    virtual ~QVPix();

    void Reset(Pix* pPix = nullptr);
    bool IsValid() const { return m_pPix != nullptr; }
    Pix* Get() const { return m_pPix; }

    // Reads an image file (page nPage of a TIFF file with bTiff); the
    // picture stays empty when the file cannot be read.
    bool Load(const CString& strPath);
    bool Load(const CString& strPath, int nPage, bool bTiff);
    // A 1-bit picture of a bilevel image (a set pixel black) at the dpi.
    static QVPix FromImage(const CImage& image, int nDpi);
    // An uninitialised picture of the size with the other's depth and resolution.
    static QVPix CreateLike(Pix* pOther, int nWidth, int nHeight);
    static QVPix CropFrom(Pix* pSource, int x, int y, int nWidth, int nHeight);

private:
    Pix* m_pPix = nullptr;
};

// The picture's width and height.
CSize PixSize(Pix* pPix);

// Copies the source into the destination at (x, y), clipped.
void Paste(Pix* pDestination, Pix* pSource, int x, int y);

// The folder Tesseract's eng and deu data are read from: the application's
// resources/tesseract when it holds them, else the system's tessdata.
CString TesseractDataFolder();

namespace tesseract_ocr {

class BaseAPI {
public:
    BaseAPI();
    virtual ~BaseAPI();
    BaseAPI(const BaseAPI&) = delete;
    BaseAPI& operator=(const BaseAPI&) = delete;

protected:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
};

class LayoutAnalysisAPI : public BaseAPI {
public:
    // The text lines Tesseract finds in the area set last (page
    // coordinates, inside the area), top to bottom, lines whose middles
    // overlap merged.
    std::vector<CRect> GetTextLines();

protected:
    int m_areaX = 0;
    int m_areaY = 0;
    int m_areaWidth = 0;
    int m_areaHeight = 0;
    int m_originX = 0;
    int m_originY = 0;
};

class RecognitionAPI : public LayoutAnalysisAPI {
public:
    // bDefaultMode: Tesseract's default engine mode, else its legacy engine
    // (which falls back to the LSTM engine when the data lacks it). An
    // engine that cannot start is not kept: IsReady is false and every
    // call reads nothing.
    RecognitionAPI(const CString& strDataFolder, bool bDefaultMode);
    ~RecognitionAPI() override;

    bool IsReady() const { return m_api != nullptr; }
    // The engine mode that started (0 legacy, 1 LSTM, 3 default), -1 none.
    int GetEngineMode() const { return m_nEngineMode; }

    void SetMargins(int x, int y);
    void SetPageSegMode(int nMode);
    // The rectangle (page pixels, left, top, right, bottom) of the page
    // picture, grown by the margins and framed white, as Tesseract's image.
    void SetArea(Pix* pPage, const CRect& rect);
    // Recognises the area; on success reads its words and characters.
    void RecognizeInto(OcrResults& results);
    int Recognize();
    void Clear();
    // Words (with their characters) whose boxes lie inside the area.
    void ReadWords(OcrResults& results);
    // Characters of every word, lines numbered from 1.
    void ReadSymbols(OcrResults& results);
    // The characters of the rectangles of the page picture, read at once:
    // each rectangle is set beside the others on one white line and the line
    // recognised as one text line. Empty when Tesseract does not read as
    // many characters as there are rectangles.
    std::vector<OcrSymbol> ReadCharacters(Pix* pPage, const std::vector<CRect>& rects);

private:
    bool InsideArea(int x, int y, int nWidth, int nHeight) const;
    // The iterator's character, in page coordinates.
    OcrSymbol CurrentSymbol(tesseract::ResultIterator& it, int nLine, bool bItalic) const;

    int m_marginX = 5;
    int m_marginY = 5;
    int m_nEngineMode = -1;
};

} // namespace tesseract_ocr

} // namespace qv
