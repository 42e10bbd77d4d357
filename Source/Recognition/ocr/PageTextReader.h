// PageTextReader: the text of one page under recognition. It holds the page
// as the text engines read it (an image whose set pixels are ink, and for
// Tesseract its Leptonica picture) and the page's text engine, both made for
// the page from what page analysis left (the page turned level, its staves
// found) and gone with it.
#pragma once

#include "Image/Image.h"
#include "Recognition/ocr/TesseractApi.h"
#include "Recognition/ocr/TextOcr.h"

#include <memory>
#include <utility>

namespace qv {

class IProgress;
class CScoreBuilder;
class PageContext;

// The page context's bitmap (a 0 bit ink, rows bottom-up) as an image of the
// image library (a set bit ink, rows top-down) at the page's resolution.
CImage TextPageImage(const PageContext& page);

// A text the engines read as UTF-8: Tesseract's text is UTF-8 already; a
// byte that starts no whole UTF-8 sequence is one of the own engine's Mac OS
// Roman letters (the umlauts and sharp s), which becomes its UTF-8 letter.
CString RecognizedTextAsUtf8(const char* pszText);

class PageTextReader {
public:
    // The engine property 8359 names, with the page's symbol engine and the
    // page's builder, which its Interpret emits through (null: none).
    PageTextReader(const PageContext& page, CScoreBuilder* pBuilder);
    // The engine of that option value instead.
    PageTextReader(const PageContext& page, int nOption, CScoreBuilder* pBuilder);
    // An engine made already.
    PageTextReader(const PageContext& page, std::unique_ptr<CTextOcr> engine);
    PageTextReader(const PageTextReader&) = delete;
    PageTextReader& operator=(const PageTextReader&) = delete;

    CTextOcr& Engine() { return *m_engine; }
    std::unique_ptr<CTextOcr> TakeEngine() { return std::move(m_engine); }
    // The page's images; they live as long as the reader.
    const PageImages& Images() const { return m_images; }

    // Reads the text areas above, between and below the page's staves; the
    // engine's steps go into one step of the progress row (may be null).
    // What was read is UTF-8 then, as the score and the word lists are.
    void ReadPage(IProgress* pProgress);

private:
    const PageContext& m_page;
    CImage m_image;
    QVPix m_pix;
    PageImages m_images;
    std::unique_ptr<CTextOcr> m_engine;
};

} // namespace qv
