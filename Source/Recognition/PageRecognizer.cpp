#include "Recognition/PageRecognizer.h"

#include "Base/Logging.h"
#include "Image/ImageDesc.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "Recognition/Locators/JumpSigns.h"
#include "Recognition/Locators/LocMgrTimeSign.h"
#include "Recognition/Locators/ChordDiagrams.h"
#include "Recognition/Locators/Fingerings.h"
#include "Recognition/Locators/GraceNotes.h"
#include "Recognition/Locators/PageDispatch.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/Locators/MultiRest.h"
#include "Recognition/Locators/OssiaSearch.h"
#include "Recognition/Locators/Tuplets.h"
#include "Recognition/PageContext.h"
#include "Recognition/ocr/TextOcr.h"
#include "Recognition/ocr/PageTextReader.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace qv {

bool CPageRecognizer::RunPagePasses(int nImagePage, const std::function<bool()>& passes)
{
    try {
        return passes();
    } catch (const CLocExc& e) {
        LOG(ERROR) << "Page " << nImagePage << ": " << e.GetText().GetString();
    } catch (const CLocExc_BadNum& e) {
        LOG(ERROR) << "Page " << nImagePage << ": " << e.GetText().GetString();
    } catch (const std::exception& e) {
        LOG(ERROR) << "Page " << nImagePage << ": " << e.what();
    } catch (...) {
        LOG(ERROR) << "Page " << nImagePage << ": an exception of no known kind";
    }
    return false;
}

bool CPageRecognizer::RecognizePage(const ImageDesc* pPage, const CString& strImagePath, int nImagePage,
                                    bool bReadText, CScoreBuilder& builder, IProgress* pProgress)
{
    if (pPage == nullptr || pPage->dib == nullptr || GetImageType(pPage) != kImageBilevel)
        return false;
    const int nWidth = GetImageWidth(pPage);
    const int nHeight = GetImageHeight(pPage);
    // The library's rows are the page context's: bottom-up, 4-byte padded,
    // a set bit paper.
    const std::size_t nBytes = std::size_t(GetBytesPerRow(pPage)) * std::size_t(nHeight);
    std::vector<uint8_t> bits(pPage->bits, pPage->bits + nBytes);
    PageContext page;
    if (!page.SetPage(nWidth, nHeight, int(pPage->dib->biXPelsPerMeter), int(pPage->dib->biYPelsPerMeter),
                      std::move(bits)))
        return false;
    if (page.FindStavesDeskewed() != PageContext::StaveResult::Found || !page.GetBarlines() ||
        !page.AllocateWorkBuffers() || !page.StartEngine())
        return false;
    CPageLocator locator(&page.runImage, &page.staffTable);
    locator.SetEngine(page.engine);
    // Ossias join the staff table before any pass reads it.
    if (m_bOssias)
        FindPageOssias(page, locator);
    // The page's text engine (property 8359) is made for this page and goes
    // with it; it reads the page before the passes take ink off it, and its
    // lines become score objects once the symbols are in the builder.
    PageTextReader text(page, &builder);
    // A page that fails part way may have emitted some of its symbols; the
    // job discards its whole page score.
    // A checkpoint after each group of passes: the row moves on, and a
    // cancelled run stops the page there instead of at its end.
    auto checkpoint = [pProgress] {
        if (pProgress == nullptr)
            return true;
        pProgress->Step(1);
        return !pProgress->IsCancelled();
    };
    if (pProgress != nullptr)
        pProgress->BeginRange(6);
    // The tuplet steps live until the page is cleared.
    std::unique_ptr<CTextOcr> pDigits;
    std::unique_ptr<CTupletSteps> pTuplets;
    const bool bEmitted = RunPagePasses(nImagePage, [&] {
        if (bReadText) {
            text.ReadPage(pProgress);
            for (const OcrLineInfo& line : text.Engine().LinesInfo())
                page.textLines.push_back(
                    IntRect{line.rcLine.left, line.rcLine.top, line.rcLine.right, line.rcLine.bottom});
        }
        // Chord diagrams before the stems: their strings are no stems, and
        // the text pass leaves their ink alone.
        LocateChordDiagrams(page, locator);
        if (!checkpoint())
            return false;
        page.LocateStems(locator);
        if (!checkpoint())
            return false;
        page.LocateStaveStarts(locator);
        if (!checkpoint())
            return false;
        page.LocateChanges(locator);
        if (!checkpoint())
            return false;
        page.LocateRests(locator);
        // What the passes left: rests beside and under the other voice, and
        // the digits of fingerings.
        DispatchPageLeftovers(page, locator, bReadText ? &text.Engine() : nullptr, &locator.FingeringDigits());
        // Grace notes the note passes read as small note groups.
        LocateSmallHeadGraces(page, locator, locator.GraceNotes());
        // Grace notes the note passes left: a short stroke with a small head
        // just left of a group.
        LocateGraceNotes(page, locator, locator.GraceNotes());
        // Segno and coda signs at the bars' starts, away from the text.
        LocateJumpSigns(page, locator.Jumps(), {}, TextLineBoxes(bReadText ? &text.Engine() : nullptr));
        // The frets on the tablature staves.
        if (m_bTablature && page.onStaffBarlines != nullptr) {
            locator.Tablature().SetPitchedStaves(locator.Clefs().PitchedStaves());
            std::vector<std::pair<int, IntRect>> clefs;
            for (int k = 0; k < locator.Clefs().GetCount(); ++k)
                clefs.emplace_back(locator.Clefs().GetAt(k).staff, locator.Clefs().GetAt(k).rect);
            locator.Tablature().SetClefBoxes(std::move(clefs));
            locator.Tablature().Run(*page.staffTable, *page.onStaffBarlines, [&](const IntRect& r) {
                std::unique_ptr<CTextOcr> pFret = CreateTextOcr(page.engine, nullptr);
                return pFret->RecognizeChar(text.Images(), CRect(r.left, r.top, r.right, r.bottom));
            });
        }
        // Multi-measure rests with the number above them.
        LocateMultiRests(
            page, locator.MultiRests(),
            [&](const IntRect& r) {
                std::unique_ptr<CTextOcr> pCount = CreateTextOcr(page.engine, nullptr);
                pCount->RecognizeArea(text.Images(), CRect(r.left, r.top, r.right, r.bottom));
                return pCount->Symbols();
            },
            [&](const IntRect& r) {
                std::unique_ptr<CTextOcr> pDigit = CreateTextOcr(page.engine, nullptr);
                return pDigit->RecognizeChar(text.Images(), CRect(r.left, r.top, r.right, r.bottom));
            });
        // Octave marks: a dashed row the row's first word reads as 8va.
        locator.Ottavas().SetAreaReader(OttavaLocator::TextEngineReader(page.engine, text.Images()));
        locator.Ottavas().RunOttavaLocator(*page.staffTable, nullptr);
        // Ties, slurs, hairpins and endings. A staff whose parameters fail
        // ends the curve pass only: what it found so far is kept.
        locator.Arcs().SetAreaReader(OttavaLocator::TextEngineReader(page.engine, text.Images()));
        locator.Arcs().SetNumberReader(CArcTracer::TextEngineNumberReader(page.engine, text.Images()));
        // Tuplets: their numbers over the beams and their brackets, in the
        // curve pass; the page's text first, then the digit classifier on
        // the ink there.
        if (m_bTuplets) {
            pDigits = CreateTextOcr(page.engine, nullptr);
            std::vector<IntRect> times;
            for (const TimeSignatureArea& time : locator.TimeSigns().Areas())
                times.push_back(time.rect);
            pTuplets = std::make_unique<CTupletSteps>(
                locator, bReadText ? &text.Engine() : nullptr,
                [&](const IntRect& r) {
                    return pDigits->RecognizeChar(text.Images(), CRect(r.left, r.top, r.right, r.bottom));
                },
                std::move(times));
            locator.Arcs().SetTupletSteps(pTuplets.get());
        }
        try {
            locator.Arcs().Run(*page.staffTable);
        } catch (const CLocExc& e) {
            LOG(WARNING) << "Page " << nImagePage << ", curves: " << e.GetText().GetString();
        }
        // The digits no tuplet took are fingerings.
        AddFingerings(locator.FingeringDigits(), locator.Tuplets(), [&locator](const IntRect& r) {
            int staff = -1;
            return locator.NearestStave(r, &staff) != nullptr ? staff : -1;
        }, locator.Fingerings());
        if (!checkpoint())
            return false;
        return page.EmitPage(locator, builder, nImagePage, strImagePath, &text.Engine()) && checkpoint();
    });
    if (pProgress != nullptr)
        pProgress->EndRange();
    locator.ClearPage();
    locator.Arcs().SetTupletSteps(nullptr);
    return bEmitted;
}

} // namespace qv
