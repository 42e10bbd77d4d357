// The text-OCR engine interface: every page read by the recogniser gets one
// engine, which reads the printed text (titles, tempo words, lyrics, chord
// names, fingerings, tuplet and time-signature digits) into symbol and line
// lists for the interpreter. Shape locators make short-lived engines of
// their own to read digits and letters inside one rectangle.
#pragma once

#include "Recognition/ocr/OcrResults.h"

#include <list>
#include <memory>

struct Pix;

namespace glyphon {
class Glyphon;
}

namespace qv {

class CImage;
class CPageLocator;
class IProgress;
class CScoreBuilder;
struct ImageDesc;
struct StaffTable;
struct tagBITMAPINFOHEADER;

// The three images of one page: the packed bilevel DIB (header, two palette
// entries, rows), the page as an image descriptor (for its size) and its
// Leptonica picture. The own engine reads the first two, Tesseract the third.
struct PageImages {
    const void* dib = nullptr;
    ImageDesc* image = nullptr;
    Pix* pix = nullptr;
};

class CTextOcr {
public:
    explicit CTextOcr(CScoreBuilder* pOwner) : owner(pOwner) {}
    virtual ~CTextOcr() = default;
    CTextOcr(const CTextOcr&) = delete;
    CTextOcr& operator=(const CTextOcr&) = delete;

    // The whole page: text areas above, between and below the staves.
    virtual void RecognizePage(const PageImages& page, const StaffTable& staves, IProgress* pProgress) = 0;
    // One rectangle of the page (left, top, right, bottom), in lines.
    virtual void RecognizeArea(const PageImages& page, const CRect& rect) = 0;
    // One rectangle read as a single component.
    virtual void RecognizeRect(const PageImages& page, const CRect& rect) = 0;
    // The rectangle read as a number; -1 when nothing numeric was read.
    virtual int RecognizeChar(const PageImages& page, const CRect& rect) = 0;
    virtual OcrSymbolList& Symbols() = 0;
    virtual const OcrSymbolList& Symbols() const = 0;
    virtual std::list<OcrSymbolList>& Lines() = 0;
    virtual const std::list<OcrSymbolList>& Lines() const = 0;
    virtual const std::list<OcrLineInfo>& LinesInfo() const = 0;
    // Turns the recognised lines into score objects through the page's
    // location managers (the two further arguments are passed through).
    virtual void Interpret(CPageLocator* pLocator, int a, int b) = 0;
    // The three lists as text, for diagnostics and tests.
    virtual CString Dump() const;

    CScoreBuilder* GetOwner() const { return owner; }

protected:
    CScoreBuilder* owner;
};

// The engines property 8359 names.
enum class TextOcrEngine { Own = 0, TesseractLegacy = 1, TesseractDefault = 2, None = 3 };

// The page's engine as property 8359 chooses it; an unknown or missing
// value is logged and takes the own engine, and so does a Tesseract engine
// that cannot start (no language data). pEngine is the page's symbol
// engine (used by the own engine only), pOwner the score builder or null.
std::unique_ptr<CTextOcr> CreateTextOcr(glyphon::Glyphon* pEngine, CScoreBuilder* pOwner);
// The same for a given option value; Tesseract reads its language data from
// strTesseractData (TesseractDataFolder when empty).
std::unique_ptr<CTextOcr> CreateTextOcrForOption(int nOption, glyphon::Glyphon* pEngine, CScoreBuilder* pOwner,
                                                 const CString& strTesseractData = CString());

// The number a text starts with, as RecognizeChar answers it: -1 when it
// starts with no digit (0 only from a text starting with "0").
int LeadingNumber(const CString& text);

// The text areas of a page from its staves (left, top, right, bottom):
// above the first staff, between neighbouring staves, below the last.
// Tesseract's areas end at the lower staff's higher top line and are not
// limited to the page.
enum class TextAreaRules { Own, Tesseract };
std::list<CRect> BuildTextAreas(const StaffTable& staves, int nPageWidth, int nPageHeight, TextAreaRules rules);

// The staves that bound the text areas: a one-line staff whose line the
// page inks in fewer than 85 % of its columns is the base line of a line of
// text (the serifs of a bold lyric line joined into a long run), and the
// areas around it are one. A percussion staff's line is inked almost
// everywhere. When no staff would be left the table is kept as it is.
StaffTable TextAreaStaves(const StaffTable& staves, const CImage& page);

} // namespace qv
