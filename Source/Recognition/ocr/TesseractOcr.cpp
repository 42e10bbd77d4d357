/*
 * Reads the text of a page line by line and gathers it in m_results. RecognizePage takes its areas
 * from BuildTextAreas, RecognizeAreaLines has the engine find the text lines of an area and
 * recognises each as a picture of its own, and ReadLine sorts what was read, builds line records
 * and appends them. RecognizeRect and RecognizeChar skip the layout step and add characters only.
 * One engine object holds the mode and the area for all of them, so each path sets both before it
 * recognises, and recognises before it reads.
 */
#include "Recognition/ocr/TesseractOcr.h"

#include "Recognition/ocr/TesseractApi.h"
#include "Recognition/ocr/OcrInterpreter.h"
#include "Recognition/ocr/TextLine.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace qv {

namespace {

// The last two numbers are width and height, not the right and bottom edges: (10, 20) to (110, 50)
// prints as [10 20 100 30].
CString RectText(const CRect& r)
{
    CString text;
    text.Format("[%d %d %d %d]", r.left, r.top, r.Width(), r.Height());
    return text;
}


} // namespace

CTesseractOcr::CTesseractOcr(const CString& strDataFolder, CScoreBuilder* pOwner, Mode mode)
    : CTextOcr(pOwner),
      m_strDataFolder(strDataFolder),
      m_mode(mode),
      m_api(std::make_unique<tesseract_ocr::RecognitionAPI>(strDataFolder, mode == Mode::Default))
{
}

CTesseractOcr::~CTesseractOcr() = default;

bool CTesseractOcr::IsReady() const
{
    return m_api->IsReady();
}

int CTesseractOcr::GetEngineMode() const
{
    return m_api->GetEngineMode();
}

void CTesseractOcr::RecognizePage(const PageImages& page, const StaffTable& staves, IProgress*)
{
    // The old areas go even when the page cannot be read, so that Dump does not show those of an
    // earlier page.
    m_areas.clear();
    if (!page.pix || !IsReady())
        return;
    const CSize size = PixSize(page.pix);
    m_areas = BuildTextAreas(staves, size.cx, size.cy, TextAreaRules::Tesseract);
    for (const CRect& area : m_areas)
        RecognizeAreaLines(page.pix, area);
    // The engine's picture and results can go now, since ReadLine has moved the readings into
    // m_results.
    m_api->Clear();
}

void CTesseractOcr::RecognizeArea(const PageImages& page, const CRect& rect)
{
    if (page.pix && IsReady())
        RecognizeAreaLines(page.pix, rect);
}

void CTesseractOcr::RecognizeRect(const PageImages& page, const CRect& rect)
{
    if (rect.Width() <= 0 || rect.Height() <= 0 || !page.pix || !IsReady())
        return;
    // Mode 8 has Tesseract take the area as a single word.
    m_api->SetPageSegMode(8);
    m_api->SetArea(page.pix, rect);
    m_api->Recognize();
    m_api->ReadSymbols(m_results);
}

int CTesseractOcr::RecognizeChar(const PageImages& page, const CRect& rect)
{
    if (rect.Width() <= 0 || rect.Height() <= 0 || !page.pix || !IsReady())
        return -1;
    m_api->SetPageSegMode(6);
    m_api->SetArea(page.pix, rect);
    m_api->Recognize();
    OcrResults read;
    m_api->ReadSymbols(read);
    // The number is every character of the first line read ("12", not "1").
    CString text;
    for (const OcrSymbol& symbol : read.symbols)
        if (symbol.Line == read.symbols.front().Line)
            text += symbol.Recognized;
    // The splice empties read.symbols, so the text has to be put together before it.
    m_results.symbols.splice(m_results.symbols.end(), read.symbols);
    return LeadingNumber(text);
}

void CTesseractOcr::RecognizeAreaLines(Pix* pPage, const CRect& rect)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    // Mode 11 looks for scattered text in no set order, which suits finding the lines; each line
    // is then read in mode 6, as one block.
    m_api->SetPageSegMode(11);
    m_api->SetArea(pPage, rect);
    const std::vector<CRect> lines = m_api->GetTextLines();
    m_api->SetPageSegMode(6);
    for (CRect line : lines) {
        // GetTextLines can answer a single empty rectangle when it found nothing.
        if (line.Width() == 0 || line.Height() == 0)
            continue;
        // The larger rectangle also becomes the limit in ReadWords, so a word reaching up to 10
        // pixels past the found line is still accepted. SetArea adds its margins on top of this.
        line.InflateRect(10, 10);
        m_api->SetArea(pPage, line);
        m_api->Recognize();
        ReadLine();
    }
}

void CTesseractOcr::ReadLine()
{
    OcrResults read;
    m_api->ReadWords(read);
    // Characters without a box cannot be placed in a line. Words go as well when their line has no
    // character left, so that both lists cover the same lines.
    read.symbols.remove_if([](const OcrSymbol& s) { return s.Rect.IsRectEmpty(); });
    std::set<int> lines;
    for (const OcrSymbol& s : read.symbols)
        lines.insert(s.Line);
    read.words.remove_if([&](const OcrSymbol& w) { return lines.count(w.Line) == 0; });
    auto order = [](const OcrSymbol& a, const OcrSymbol& b) {
        if (a.Line != b.Line)
            return a.Line < b.Line;
        if (a.Rect.left != b.Rect.left)
            return a.Rect.left < b.Rect.left;
        return a.Rect.right < b.Rect.right;
    };
    // The runs below need equal line numbers side by side, and each run in reading order from left
    // to right.
    read.symbols.sort(order);
    read.words.sort(order);

    // Each run of one line number makes one line record; the line model
    // measures it on copies, so that Tesseract's own readings stay.
    for (auto it = read.symbols.begin(); it != read.symbols.end();) {
        TextLine line;
        line.nLine = it->Line;
        NewTextLine(line, *it);
        int nChars = 1;
        auto next = std::next(it);
        while (next != read.symbols.end() && next->Line == it->Line) {
            OcrSymbol copy = *next;
            AddToLine(line, copy);
            ++nChars;
            ++next;
        }
        line.nChar = nChars;
        OcrLineInfo info;
        info.nLine = line.nLine;
        info.nChar = line.nChar;
        info.rcLine = line.rcLine;
        info.group = line.group;
        info.AnchorPoint = line.AnchorPoint;
        read.linesInfo.push_back(info.WithHeight(LineHeight(line)));
        // This also moves it to the next run. The mark is set before the line lists below copy the
        // characters, so the copies carry it too.
        for (; it != next; ++it)
            it->sLine = line.nLine + 100;
    }
    int nLine = 0;
    for (const OcrSymbol& s : read.symbols) {
        if (read.lines.empty() || s.Line != nLine) {
            read.lines.emplace_back();
            nLine = s.Line;
        }
        read.lines.back().push_back(s);
    }

    // Line numbers go on from those the engine holds.
    int nLast = 0;
    for (const OcrLineInfo& info : m_results.linesInfo)
        nLast = std::max(nLast, info.nLine);
    if (nLast > 0) {
        for (OcrSymbol& s : read.symbols)
            s.Line += nLast;
        for (OcrSymbol& w : read.words)
            w.Line += nLast;
        for (OcrSymbolList& l : read.lines)
            for (OcrSymbol& s : l)
                s.Line += nLast;
        for (OcrLineInfo& info : read.linesInfo)
            info.nLine += nLast;
    }
    m_results.symbols.splice(m_results.symbols.end(), read.symbols);
    m_results.words.splice(m_results.words.end(), read.words);
    m_results.lines.splice(m_results.lines.end(), read.lines);
    m_results.linesInfo.splice(m_results.linesInfo.end(), read.linesInfo);
}

// The interpreter of recognised text is not built yet: what was read stays
// in the lists for the callers that query them.
void CTesseractOcr::Interpret(CPageLocator* pLocator, int a, int b)
{
    COcrInterpreter(this).Interpret(pLocator, a, b);
}

CString CTesseractOcr::Dump() const
{
    CString text;
    text.Format("Rectognition rectangles[%zu]:\n", m_areas.size());
    for (const CRect& area : m_areas)
        text += "rect: " + RectText(area) + "\n";
    return text + CTextOcr::Dump();
}

} // namespace qv
