// CPageRecognizer: recognises one page at a time for one recognition worker.
// It finds the page's staves (turning a slanted page level first) and
// barlines, locates the symbols on the staves and emits the page into the
// worker's score builder. Each worker owns one, so nothing in it is shared.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

#include <functional>

namespace qv {

class IProgress;
class CScoreBuilder;
struct ImageDesc;

class CPageRecognizer {
public:
    // Recognises the bilevel page (set bits paper) into the builder, whose
    // part has been started; the page records its image file and page
    // number. True when the page was emitted; a page without staves, a
    // block that cannot be had or classifier networks that do not load fail
    // the page, and nothing is emitted then.
    // With bReadText (the run's Text option) the page's text is read by the
    // engine the OCR engine option names and given to the score.
    // With a progress row the passes report there, six steps, and stop at
    // the next checkpoint once the row is cancelled (the page then fails).
    bool RecognizePage(const ImageDesc* pPage, const CString& strImagePath, int nImagePage, bool bReadText,
                       CScoreBuilder& builder, IProgress* pProgress = nullptr);
    // The run's Tuplets option as the next pages are handed out: with it
    // the pages' tuplet numbers and brackets group their notes. Off until
    // set.
    void SetRecognizeTuplets(bool b) { m_bTuplets = b; }
    // The same for the frets of tablature staves.
    void SetRecognizeTablature(bool b) { m_bTablature = b; }
    // The same for ossias: small staves above a staff for part of its
    // width, read as staves of their own.
    void SetRecognizeOssias(bool b) { m_bOssias = b; }

    // Runs the page's passes. A locator exception that no pass handled (a
    // table index out of range, a staff that cannot be worked on) or any
    // other exception fails this page alone: it is logged with the page
    // number and false comes back, and the worker goes on with the next.
    static bool RunPagePasses(int nImagePage, const std::function<bool()>& passes);

private:
    bool m_bTuplets = false;
    bool m_bTablature = false;
    bool m_bOssias = false;
};

} // namespace qv
