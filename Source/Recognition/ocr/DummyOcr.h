// The text engine that reads nothing: chosen when text recognition is
// switched off by its engine option.
#pragma once

#include "Recognition/ocr/TextOcr.h"

namespace qv {

class DummyOcr : public CTextOcr {
public:
    DummyOcr() : CTextOcr(nullptr) {}

    void RecognizePage(const PageImages&, const StaffTable&, IProgress*) override {}
    void RecognizeArea(const PageImages&, const CRect&) override {}
    void RecognizeRect(const PageImages&, const CRect&) override {}
    int RecognizeChar(const PageImages&, const CRect&) override { return -1; }
    OcrSymbolList& Symbols() override { return m_results.symbols; }
    const OcrSymbolList& Symbols() const override { return m_results.symbols; }
    std::list<OcrSymbolList>& Lines() override { return m_results.lines; }
    const std::list<OcrSymbolList>& Lines() const override { return m_results.lines; }
    const std::list<OcrLineInfo>& LinesInfo() const override { return m_results.linesInfo; }
    void Interpret(CPageLocator*, int, int) override {}

private:
    OcrResults m_results;
};

} // namespace qv
