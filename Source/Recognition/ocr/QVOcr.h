// The program's own text-OCR engine. For a page it places text areas
// above, between and below the staves, cuts them into connected components
// and text lines, reads every component with its character reader, lets the
// page's symbol engine confirm, replace or add characters it reads with
// confidence, drops stray dots, asks Tesseract about the umlauts, and builds
// the text lines. Single rectangles are read more lightly for the shape
// locators' digits and short words.
#pragma once

#include "Recognition/ocr/TextOcr.h"

#include <list>
#include <memory>
#include <vector>

namespace glyphon {
struct ComplexSymbolData;
}

namespace qv {

class CImage;
struct OcrContext;

class CQVOcr : public CTextOcr {
public:
    CQVOcr(glyphon::Glyphon* pEngine, CScoreBuilder* pOwner);
    ~CQVOcr() override;

    void RecognizePage(const PageImages& page, const StaffTable& staves, IProgress* pProgress) override;
    void RecognizeArea(const PageImages& page, const CRect& rect) override;
    void RecognizeRect(const PageImages& page, const CRect& rect) override;
    int RecognizeChar(const PageImages& page, const CRect& rect) override;
    OcrSymbolList& Symbols() override;
    const OcrSymbolList& Symbols() const override;
    std::list<OcrSymbolList>& Lines() override;
    const std::list<OcrSymbolList>& Lines() const override;
    const std::list<OcrLineInfo>& LinesInfo() const override;
    void Interpret(CPageLocator* pLocator, int a, int b) override;

    // Reads the region of the page (left, top, right, bottom) within the
    // engine's text areas.
    void RecognizeRegion(const PageImages& page, const CRect& region, IProgress* pProgress);

    OcrContext& GetContext() const { return *m_pContext; }
    glyphon::Glyphon* GetEngine() const { return m_pEngine; }
    const std::list<CRect>& GetTextAreas() const { return m_areas; }
    // Where Tesseract's language data for the umlaut check is read (the
    // program's folders by default).
    void SetTesseractDataFolder(const CString& strFolder) { m_strTesseractData = strFolder; }

private:
    void ReadComponents(const CImage& page, const CRect& region, IProgress* pProgress);
    void MergeEngineResults();
    void RemoveStrayPunctuation();
    void CheckUmlauts(const PageImages& page);
    void PostProcess(const CRect& rect);

    glyphon::Glyphon* m_pEngine;
    std::vector<std::shared_ptr<glyphon::ComplexSymbolData>> m_engineResults;
    std::unique_ptr<OcrContext> m_pContext;
    std::list<CRect> m_areas;
    CString m_strTesseractData;
};

// Symbol codes of the symbol engine to text: 1 to 95 are ASCII - 31, 0 is
// "X"; larger codes leave the text as it is.
void CodeToText(int nCode, CString& text);
// The symbol code of a classifier label as kept in an alternative.
int LabelToCode(const CString& label);

} // namespace qv
