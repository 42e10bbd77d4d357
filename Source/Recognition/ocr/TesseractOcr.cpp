#include "Recognition/ocr/TesseractOcr.h"

namespace qv {

CTesseractOcr::CTesseractOcr(const CString& strDataPath, CScoreBuilder* pOwner, Mode mode)
    : CTextOcr(pOwner), m_strDataPath(strDataPath), m_mode(mode)
{
}

// This build has no Tesseract library: the engine reads nothing, as the
// null engine does, and numbers read as -1.
void CTesseractOcr::RecognizePage(const PageImages&, const StaffTable&, CProgressDlg*) {}

void CTesseractOcr::RecognizeArea(const PageImages&, const CRect&) {}

void CTesseractOcr::RecognizeRect(const PageImages&, const CRect&) {}

int CTesseractOcr::RecognizeChar(const PageImages&, const CRect&)
{
    return -1;
}

void CTesseractOcr::Interpret(CPageLocator*, int, int) {}

} // namespace qv
