#include "Recognition/ocr/QVOcr.h"

#include "Recognition/ocr/OcrContext.h"

namespace qv {

CQVOcr::CQVOcr(glyphon::Glyphon* pEngine, CScoreBuilder* pOwner)
    : CTextOcr(pOwner), m_pEngine(pEngine), m_pContext(std::make_unique<OcrContext>())
{
}

CQVOcr::~CQVOcr() = default;

// The readers of pages, areas and single rectangles are built on the
// character reader of the context; until it is there they read nothing.
void CQVOcr::RecognizePage(const PageImages&, const StaffTable&, CProgressDlg*) {}

void CQVOcr::RecognizeArea(const PageImages&, const CRect&) {}

void CQVOcr::RecognizeRect(const PageImages&, const CRect&) {}

int CQVOcr::RecognizeChar(const PageImages&, const CRect&)
{
    return -1;
}

OcrSymbolList& CQVOcr::Symbols()
{
    return m_pContext->results.symbols;
}

const OcrSymbolList& CQVOcr::Symbols() const
{
    return m_pContext->results.symbols;
}

std::list<OcrSymbolList>& CQVOcr::Lines()
{
    return m_pContext->results.lines;
}

const std::list<OcrSymbolList>& CQVOcr::Lines() const
{
    return m_pContext->results.lines;
}

const std::list<OcrLineInfo>& CQVOcr::LinesInfo() const
{
    return m_pContext->results.linesInfo;
}

void CQVOcr::Interpret(CPageLocator*, int, int) {}

} // namespace qv
