// The program's own text-OCR engine: reads characters with its classifier
// tree over the page's text areas and single rectangles.
#pragma once

#include "Recognition/ocr/TextOcr.h"

#include <memory>

namespace qv {

struct OcrContext;

class CQVOcr : public CTextOcr {
public:
    CQVOcr(glyphon::Glyphon* pEngine, CScoreBuilder* pOwner);
    ~CQVOcr() override;

    void RecognizePage(const PageImages& page, const StaffTable& staves, CProgressDlg* pProgress) override;
    void RecognizeArea(const PageImages& page, const CRect& rect) override;
    void RecognizeRect(const PageImages& page, const CRect& rect) override;
    int RecognizeChar(const PageImages& page, const CRect& rect) override;
    OcrSymbolList& Symbols() override;
    const OcrSymbolList& Symbols() const override;
    std::list<OcrSymbolList>& Lines() override;
    const std::list<OcrSymbolList>& Lines() const override;
    const std::list<OcrLineInfo>& LinesInfo() const override;
    void Interpret(CPageLocator* pLocator, int a, int b) override;

    OcrContext& GetContext() const { return *m_pContext; }
    glyphon::Glyphon* GetEngine() const { return m_pEngine; }

private:
    glyphon::Glyphon* m_pEngine;
    std::unique_ptr<OcrContext> m_pContext;
};

} // namespace qv
