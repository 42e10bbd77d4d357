/*
 * Readies a page's bitmap for a text engine, runs the engine and brings what it read to one
 * encoding. The constructors meet in the one that takes a finished engine, which builds the ink
 * image first and the Leptonica picture only if that engine needs it. ReadPage then hands both to
 * the engine and rewrites the engine's own symbol and line lists in place, so their text is
 * uniform only after that call.
 */
#include "Recognition/ocr/PageTextReader.h"

#include "Image/ImageDesc.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "Recognition/PageContext.h"
#include "Recognition/ocr/TesseractOcr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace qv {

CImage TextPageImage(const PageContext& page)
{
    const int nWidth = page.info.width, nHeight = page.info.height;
    CImage image(nWidth, nHeight);
    // Without an image, or with fewer bytes than the rows need, the result goes back with neither
    // pixels nor resolution set.
    if (!image.GetImage() || page.bits.size() < std::size_t(page.info.bytesPerRow) * std::size_t(nHeight))
        return image;
    // Rounded up to whole bytes: a width of 13 takes 2, and the mask below, 0xFF << 3, keeps the 5
    // used bits of the second.
    const int nBytes = (nWidth + 7) / 8;
    for (int y = 0; y < nHeight; ++y) {
        const uint8_t* in = page.bits.data() + std::size_t(nHeight - 1 - y) * page.info.bytesPerRow;
        BYTE* out = image.GetRow(y);
        for (int i = 0; i < nBytes; ++i)
            out[i] = BYTE(~in[i]);
    }
    // The padding bits of the last byte are paper, not ink.
    if (nWidth % 8)
        for (int y = 0; y < nHeight; ++y)
            image.GetRow(y)[nBytes - 1] &= BYTE(0xFF << (8 - nWidth % 8));
    SetXRes(image.GetImage(), page.dpi);
    SetYRes(image.GetImage(), page.dpi);
    return image;
}

// Text that is already UTF-8 passes unchanged, so mixed input is fine. A byte that neither starts
// a whole sequence nor stands in the table is copied as it is.
CString RecognizedTextAsUtf8(const char* pszText)
{
    static const struct {
        unsigned char mac;
        const char* utf8;
    } kLetters[] = {{0x80, "\xC3\x84"}, {0x85, "\xC3\x96"}, {0x86, "\xC3\x9C"}, {0x8A, "\xC3\xA4"},
                    {0x9A, "\xC3\xB6"}, {0x9F, "\xC3\xBC"}, {0xA7, "\xC3\x9F"}};
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText); *p;) {
        // The lead byte tells how many bytes must follow, 2 for 0xE0. The check stops at the first
        // one that is no continuation byte, and the closing zero is none, so it does not read past
        // the end.
        const int nFollow = *p >= 0xF0 ? 3 : *p >= 0xE0 ? 2 : *p >= 0xC0 ? 1 : 0;
        bool bSequence = nFollow > 0;
        for (int k = 1; bSequence && k <= nFollow; ++k)
            bSequence = (p[k] & 0xC0) == 0x80;
        if (bSequence) {
            out.append(reinterpret_cast<const char*>(p), std::size_t(nFollow + 1));
            p += nFollow + 1;
            continue;
        }
        const char* pszLetter = nullptr;
        for (const auto& letter : kLetters)
            if (letter.mac == *p)
                pszLetter = letter.utf8;
        if (pszLetter)
            out += pszLetter;
        else
            out += char(*p);
        ++p;
    }
    return CString(out.c_str());
}

namespace {

void ToUtf8(OcrSymbolList& symbols)
{
    for (OcrSymbol& symbol : symbols) {
        symbol.Recognized = RecognizedTextAsUtf8(symbol.Recognized.GetString());
        symbol.Alternative = RecognizedTextAsUtf8(symbol.Alternative.GetString());
    }
}

} // namespace

PageTextReader::PageTextReader(const PageContext& page, CScoreBuilder* pBuilder)
    : PageTextReader(page, CreateTextOcr(page.engine, pBuilder))
{
}

PageTextReader::PageTextReader(const PageContext& page, int nOption, CScoreBuilder* pBuilder)
    : PageTextReader(page, CreateTextOcrForOption(nOption, page.engine, pBuilder))
{
}

PageTextReader::PageTextReader(const PageContext& page, std::unique_ptr<CTextOcr> engine)
    : m_page(page), m_image(TextPageImage(page)), m_engine(std::move(engine))
{
    // m_images only points into m_image and m_pix, which therefore stay members beside it.
    m_images.image = m_image.GetImage();
    // Only Tesseract reads the Leptonica picture (the own engine makes one
    // for its few umlauts when it needs it): other engines skip the copy.
    if (dynamic_cast<CTesseractOcr*>(m_engine.get()) != nullptr) {
        m_pix = QVPix::FromImage(m_image, page.dpi);
        m_images.pix = m_pix.Get();
    }
}

// Needs the engine still in place, so it cannot follow TakeEngine. Without staves or an image it
// returns before the progress range opens, which keeps begin and end paired. With 3 staves the
// range has 7 steps: 4 text areas and 3 more.
void PageTextReader::ReadPage(IProgress* pProgress)
{
    if (m_page.staffTable == nullptr || m_images.image == nullptr)
        return;
    // The own engine steps once for each text area (one above each staff and
    // one below the last) and three times besides.
    if (pProgress != nullptr)
        pProgress->BeginRange(m_page.staffTable->staffCount + 4);
    m_engine->RecognizePage(m_images, *m_page.staffTable, pProgress);
    // Symbols and lines hold their own copies of the text, so both are converted. The word list
    // needs no pass, as only Tesseract fills it.
    ToUtf8(m_engine->Symbols());
    for (OcrSymbolList& line : m_engine->Lines())
        ToUtf8(line);
    if (pProgress != nullptr)
        pProgress->EndRange();
}

} // namespace qv
