#include "Recognition/ocr/TextOcr.h"

#include "Base/Logging.h"
#include "Recognition/ocr/DummyOcr.h"
#include "Recognition/ocr/QVOcr.h"
#include "Recognition/ocr/TesseractOcr.h"
#include "Score/ApplicationProperty.h"

#include <QtCore/QCoreApplication>

namespace qv {

namespace {

constexpr int kPropTextOcrEngine = 8359;

CString NumberText(std::size_t n)
{
    CString text;
    text.Format("%zu", n);
    return text;
}

} // namespace

CString CTextOcr::Dump() const
{
    CString text = "Lines info[" + NumberText(LinesInfo().size()) + "]:\n";
    for (const OcrLineInfo& info : LinesInfo())
        text += "  linfo: " + info.ToText(0, false) + "\n";
    text += "Lines results[" + NumberText(Lines().size()) + "]:\n";
    std::size_t nLine = 0;
    for (const OcrSymbolList& line : Lines())
        text += "  " + NumberText(nLine++) + " lres: " + LineToText(line, 0, false) + "\n";
    text += "Symbols results[" + NumberText(Symbols().size()) + "]:\n";
    for (const OcrSymbol& symbol : Symbols())
        text += "  symb: " + symbol.ToText(0, false) + "\n";
    text += "\n";
    return text;
}

std::unique_ptr<CTextOcr> CreateTextOcr(glyphon::Glyphon* pEngine, CScoreBuilder* pOwner)
{
    return CreateTextOcrForOption(ApplicationIntProperty(kPropTextOcrEngine, -1), pEngine, pOwner);
}

std::unique_ptr<CTextOcr> CreateTextOcrForOption(int nOption, glyphon::Glyphon* pEngine, CScoreBuilder* pOwner)
{
    const CString strDataPath = CString(QCoreApplication::applicationDirPath()) + "/resources/tesseract";
    switch (static_cast<TextOcrEngine>(nOption)) {
    case TextOcrEngine::Own:
        break;
    case TextOcrEngine::TesseractLegacy:
        return std::make_unique<CTesseractOcr>(strDataPath, pOwner, CTesseractOcr::Mode::Legacy);
    case TextOcrEngine::TesseractDefault:
        return std::make_unique<CTesseractOcr>(strDataPath, pOwner, CTesseractOcr::Mode::Default);
    case TextOcrEngine::None:
        return std::make_unique<DummyOcr>();
    default:
        logging::LogMessage("Source\\Recognition\\ocr\\TextOcr", 162, logging::LOG_WARNING).stream()
            << "unknown OCR engine option: " << nOption;
        break;
    }
    return std::make_unique<CQVOcr>(pEngine, pOwner);
}

} // namespace qv
