// omrdev's text command: a page's text read by one of the text engines.
#pragma once

#include "Recognition/ocr/OcrResults.h"

#include <list>
#include <memory>
#include <string>

namespace qv {
class CTextOcr;
class PageContext;
}

namespace omrdev {

// omrdev ocr PAGE.tif [--engine 0|1|2|3] [--page N] [--no-deskew] [--json]:
// finds the page's staves, reads the text areas around them with the engine
// property 8359 names (0 own, 1 Tesseract legacy, 2 Tesseract default,
// 3 none) and prints the engine's dump, or with --json its lines of words
// with their boxes (UTF-8). Exit status 0, 3 the page has no staff, 2 usage
// or file error.
int RunOcrCommand(int argc, char** argv);

// The page's text with the engine of that option, read as the recognition
// of a page reads it (for the benchmark): the context holds the page with
// its staves and symbol engine.
std::unique_ptr<qv::CTextOcr> ReadPageText(qv::PageContext& context, int nEngine);

// The engine's lines of words: the own engine's line results, Tesseract's
// words by line (its line results hold characters).
std::list<qv::OcrSymbolList> WordLines(const qv::CTextOcr& ocr);

// The text as a JSON string.
std::string JsonString(const std::string& s);

// The engine's text (own engine's Mac OS Roman umlauts and sharp s as UTF-8).
std::string Utf8Text(const char* pszText);

} // namespace omrdev
