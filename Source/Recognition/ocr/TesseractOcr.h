// The text-OCR engine over the Tesseract library, in its legacy or its
// default engine mode, with the language data of the application's
// resources/tesseract folder.
#pragma once

#include "Recognition/ocr/TextOcr.h"

namespace qv {

class CTesseractOcr : public CTextOcr {
public:
    enum class Mode { Legacy, Default };

    CTesseractOcr(const CString& strDataPath, CScoreBuilder* pOwner, Mode mode);

    void RecognizePage(const PageImages& page, const StaffTable& staves, CProgressDlg* pProgress) override;
    void RecognizeArea(const PageImages& page, const CRect& rect) override;
    void RecognizeRect(const PageImages& page, const CRect& rect) override;
    int RecognizeChar(const PageImages& page, const CRect& rect) override;
    OcrSymbolList& Symbols() override { return m_results.symbols; }
    const OcrSymbolList& Symbols() const override { return m_results.symbols; }
    std::list<OcrSymbolList>& Lines() override { return m_results.lines; }
    const std::list<OcrSymbolList>& Lines() const override { return m_results.lines; }
    const std::list<OcrLineInfo>& LinesInfo() const override { return m_results.linesInfo; }
    void Interpret(CPageLocator* pLocator, int a, int b) override;

    const CString& GetDataPath() const { return m_strDataPath; }
    Mode GetMode() const { return m_mode; }

private:
    CString m_strDataPath;
    Mode m_mode;
    OcrResults m_results;
};

} // namespace qv
