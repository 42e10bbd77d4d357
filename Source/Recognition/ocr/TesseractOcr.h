// The text-OCR engine over the Tesseract library, in its legacy or its
// default engine mode. Each text area of a page is analysed for its lines,
// and every line recognised as one block; the words and characters that
// Tesseract reports become the engine's records.
#pragma once

#include "Recognition/ocr/TextOcr.h"

#include <list>
#include <memory>

namespace qv {

namespace tesseract_ocr {
class RecognitionAPI;
}

class CTesseractOcr : public CTextOcr {
public:
    enum class Mode { Legacy, Default };

    // strDataFolder holds Tesseract's eng and deu data.
    CTesseractOcr(const CString& strDataFolder, CScoreBuilder* pOwner, Mode mode);
    ~CTesseractOcr() override;

    // False when Tesseract could not start (no language data): the engine
    // then reads nothing, and the factory does not hand it out.
    bool IsReady() const;
    // The engine mode Tesseract runs in (0 legacy, 1 LSTM, 3 default), -1 none.
    int GetEngineMode() const;

    void RecognizePage(const PageImages& page, const StaffTable& staves, IProgress* pProgress) override;
    void RecognizeArea(const PageImages& page, const CRect& rect) override;
    void RecognizeRect(const PageImages& page, const CRect& rect) override;
    int RecognizeChar(const PageImages& page, const CRect& rect) override;
    OcrSymbolList& Symbols() override { return m_results.symbols; }
    const OcrSymbolList& Symbols() const override { return m_results.symbols; }
    std::list<OcrSymbolList>& Lines() override { return m_results.lines; }
    const std::list<OcrSymbolList>& Lines() const override { return m_results.lines; }
    const std::list<OcrLineInfo>& LinesInfo() const override { return m_results.linesInfo; }
    void Interpret(CPageLocator* pLocator, int a, int b) override;
    // The areas read, then the shared dump.
    CString Dump() const override;

    const CString& GetDataFolder() const { return m_strDataFolder; }
    Mode GetMode() const { return m_mode; }
    const OcrResults& GetResults() const { return m_results; }

private:
    void RecognizeAreaLines(Pix* pPage, const CRect& rect);
    void ReadLine();

    CString m_strDataFolder;
    Mode m_mode;
    std::unique_ptr<tesseract_ocr::RecognitionAPI> m_api;
    std::list<CRect> m_areas;
    OcrResults m_results;
};

} // namespace qv
