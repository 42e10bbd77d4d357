// The editing context's Edit commands (copy, cut, delete,
// paste at an object, undo and redo) and the layout commands that run as
// tasks behind the progress dialog.
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/TextTools.h"

#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/WinApi/Clipboard.h"
#include "Score/Pagging/ScoreEditPrompts.h"
#include "Score/ScoreDocument.h"
#include "Score/ApplicationProperty.h"
#include "Score/Barline.h"
#include "Score/Chunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Operations/OpText.h"
#include "Score/Operations/ScoreClipboard.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Pagging/TextEditor.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/Text.h"
#include "Score/VerticalEvent.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "Score/Pagging/ScoreEditView.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace qv {

namespace {

// Any value other than zero under this property selects centimetres; GetUserUnitFactor falls back
// to inches when it is not set.
constexpr int kScoreEditPropUnitIsCentimetre = 48;
// This factor and the next give the layout units in one user unit. They describe the same unit of
// length, as 9144 / 3600 is 2.54, the centimetres in an inch.
constexpr int kScoreEditUnitCentimetre = 3600;
constexpr int kScoreEditUnitInch = 9144;
// ApplyFormatScore raises a smaller scale percent to this one, so a zero or negative number cannot
// reach the scaling.
constexpr int kScoreEditMinimumScale = 10;
// Must equal the number of step() calls in ApplyFormatScore, one after each of the five choices; a
// sixth choice needs both changed.
constexpr int kScoreEditFormatSteps = 5;
// Format Score's result for "Open Page Setup" first.
constexpr int kScoreEditFormatPageSetup = 10;
constexpr int kScoreEditFormatCancel = 2;
// The fit percent brings the widest printable area to 68400 layout units
// and the tallest to 91440.
constexpr long long kScoreEditFitWidth = 6840000;
// Both constants already contain the factor 100 of the percent: 9144000 is 91440 times 100, so
// dividing by a height gives the percent directly. A printable height of 182880 gives 50.
constexpr long long kScoreEditFitHeight = 9144000;

// The cast cuts toward zero instead of rounding: 1.25 inches become exactly 11430 units, while
// 0.333 inches, or 3044.952 units, become 3044.
int ScoreEditToLayout(double dValue, int nFactor)
{
    return int(dValue * nFactor);
}

// Rounds to thousandths of the user's unit, which makes up for the cut in ScoreEditToLayout: 3044
// units are 0.33290 inches, times 1000 plus 0.5 is 333.4, cut to 333 and shown as 0.333 again.
double ScoreEditToUser(int nValue, int nFactor)
{
    return int(double(nValue) / nFactor * 1000.0 + 0.5) / 1000.0;
}

} // namespace

// The property is read at each call, so a change of unit takes effect the next time a value is
// converted. A command should fetch the factor once and use it for all its values.
int ScoreContext::GetUserUnitFactor()
{
    return ApplicationIntProperty(kScoreEditPropUnitIsCentimetre, 0) != 0 ? kScoreEditUnitCentimetre
                                                                          : kScoreEditUnitInch;
}

// Lays out all parts when bAll is true, which is passed on as a null part, and otherwise only the
// current part. The first sync makes sure that m_pPart is up to date before it is read; the second
// takes the pages the layout has made.
void ScoreContext::RelayoutAndSync(bool bAll)
{
    if (m_pScore == nullptr)
        return;
    EnsureSynced();
    // Every caller has just applied its edit as a step (or undone or redone
    // one): the lines it did not change are kept.
    m_pScore->RelayoutEdited(bAll ? nullptr : m_pPart);
    EnsureSynced();
}

// ---------------------------------------------------------------- selection

int ScoreContext::CommitSelectionToScore()
{
    // The result is the number of parts that hold selected objects, counted on the score after the
    // commit. Zero also stands for a missing selection or score.
    if (m_pSelection == nullptr || m_pScore == nullptr)
        return 0;
    if ((GetPaletteMode() & PALETTE_MODE_PROPERTIES) != 0) {
        // Properties mode picks any object, whatever the kinds' tool filters
        // say (a chord's filter knows the insert, delete and select modes).
        m_pSelection->ClearObjects();
        // The object list was emptied just before and is rebuilt from the graphic entries,
        // skipping those that stand for no chunk.
        for (ChunkGraphicEntry* pItem : m_pSelection->GetItems()) {
            if (pItem != nullptr && pItem->chunk != nullptr)
                m_pSelection->AddObject(pItem->chunk);
        }
    } else {
        // Outside properties mode the palette's mode and tool take part in the choice, so the same
        // entries can commit different objects under another tool.
        m_pSelection->CollectChunksFromItems(GetPaletteMode(), GetPaletteTool());
    }
    // The marks have to be on the objects before the count below, which looks at the score and not
    // at m_pSelection.
    m_pSelection->CommitSelection();
    return CScoreClipboard::CountPartsWithSelection(m_pScore);
}

// CommitSelectionToScore is called for its effect as much as for its count: CopyPart is given the
// part that the score reports as selected. A selection across two parts counts 2 and is not
// copied, but its marks are on the score all the same.
void ScoreContext::CopySelectionToClipboard()
{
    if (m_pSelection == nullptr || m_pSelection->IsEmpty())
        return;
    // Only a selection within one part is copied; otherwise the clipboard
    // keeps what it has.
    if (CommitSelectionToScore() == 1)
        CScoreClipboard::ForApplication().CopyPart(m_pScore->FirstSelectedPart(), true, true);
}

// Clears the selection wherever it is kept: the pending one of the context, the marks in every
// part, the score's own marks and m_pSelection, which becomes an empty object and not null.
// Commands that work from the marks, such as Cut and Erase, must call it after their edit.
void ScoreContext::DropSelection()
{
    m_pPendingSelection.reset();
    if (m_pScore != nullptr) {
        for (int i = 0; i < m_pScore->GetPartCount(); ++i) {
            CSystemManager* pManager = m_pScore->GetPart(i)->GetSystemManager();
            pManager->ClearPendingDeep();
            pManager->SetSelectedAll(false);
        }
        m_pScore->ClearMarks();
    }
    m_pSelection = std::make_unique<CScoreSelection>();
}

// Gives the pixel rectangle around all selected entries, or an empty one when there are none. It
// points m_drawContext at the staff line of each entry and leaves it at the last, so code that
// draws afterwards has to set its own line.
CRect ScoreContext::GetSelectionExtent()
{
    EnsureSynced();
    CRect extent(0, 0, 0, 0);
    if (m_pSelection == nullptr)
        return extent;
    bool bAny = false;
    for (ChunkGraphicEntry* pItem : m_pSelection->GetItems()) {
        if (pItem == nullptr || pItem->owner == nullptr)
            continue;
        m_drawContext.SetCurrentStaffLine(pItem->owner);
        m_drawContext.SetOriginToStaffLine();
        // Horizontal bounds are layout units counted from the staff line's origin; vertical bounds
        // are fine staff positions and need their own conversion.
        const int x1 = m_drawContext.ToPixels(m_drawContext.GetOriginX() + pItem->left);
        const int x2 = m_drawContext.ToPixels(m_drawContext.GetOriginX() + pItem->right);
        const int y1 = m_drawContext.FinePositionToY(pItem->top);
        const int y2 = m_drawContext.FinePositionToY(pItem->bottom);
        // The converted bounds can come out in either order, hence the min and max. Right and
        // bottom lie outside a CRect, so one is added: an entry from pixel 10 to pixel 10 still
        // gets width 1.
        const CRect rect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1);
        if (!bAny)
            extent = rect;
        else
            extent.UnionRect(&extent, &rect);
        bAny = true;
    }
    return extent;
}

// ---------------------------------------------------------------- edit commands

void ScoreContext::Copy()
{
    // An open text editor takes the command for itself, and the score's selection stays. Otherwise
    // the selection goes to the score clipboard and as a picture to the system clipboard, and is
    // dropped only then, since both need it.
    if (m_pTextEditor != nullptr) {
        m_pTextEditor->Copy();
    } else {
        if (m_pSelection != nullptr && !m_pSelection->IsEmpty()) {
            const CRect extent = GetSelectionExtent();
            CopySelectionToClipboard();
            CopyPicture(&extent);
        }
        DropSelection();
    }
    // Repainting takes the dropped highlight off the screen. The partner pane shows the same score
    // and is painted too, unless the view is its own partner.
    if (m_pView != nullptr && CanPaint()) {
        m_pView->Repaint(FALSE);
        if (IScoreEditView* pPartner = m_pView->GetPartnerPane(); pPartner != m_pView)
            pPartner->Repaint(FALSE);
    }
}

// The copy comes first because it also commits the marks by which the deletion finds its objects.
// The marks are dropped once the step is closed, and then all parts are laid out.
void ScoreContext::Cut()
{
    if (m_pTextEditor != nullptr) {
        m_pTextEditor->Cut();
        return;
    }
    if (m_pScore == nullptr || m_pTransaction == nullptr)
        return;
    CopySelectionToClipboard();
    m_pTransaction->Begin(IDS_UNDO_DELETE_SELECTION);
    m_pScore->DeleteSelectionUndoable(m_pTransaction);
    m_pTransaction->End();
    DropSelection();
    RelayoutAndSync(true);
}

// Deletes under the same label as Cut but leaves the clipboard alone. It therefore has to commit
// the selection itself, which Cut gets from its copy.
void ScoreContext::Erase()
{
    if (m_pScore == nullptr || m_pTransaction == nullptr)
        return;
    CommitSelectionToScore();
    m_pTransaction->Begin(IDS_UNDO_DELETE_SELECTION);
    m_pScore->DeleteSelectionUndoable(m_pTransaction);
    m_pTransaction->End();
    DropSelection();
    EnsureSynced();
}

// Draws a region of the pages with a painter that the caller owns. The flag m_renderForOutput is
// raised for just this one Draw, so screen painting before and after is not affected.
void ScoreContext::DrawRegionForOutput(QPainter* pPainter, const CRect& region, bool bCurves)
{
    CDC dc(nullptr, pPainter, nullptr);
    // The printing flag follows bCurves: CopyPicture passes false for its pixel image, and
    // DrawSelection passes on the wish of its caller.
    dc.m_bPrinting = bCurves ? TRUE : FALSE;
    // Shifts the region's top left corner to the painter's origin: for a region starting at 300,
    // 120, the page point 300, 120 is drawn at 0, 0.
    dc.SetViewportOrg(-region.left, -region.top);
    m_renderForOutput = true;
    Draw(&dc, &region);
    m_renderForOutput = false;
    // The painter is let go before the local device context ends, because it still belongs to the
    // caller.
    dc.Detach();
}

void ScoreContext::CopyPicture(const CRect* pRect)
{
    if (pRect == nullptr || m_pScore == nullptr)
        return;
    // The corners may come in any order, so they are sorted before width and height are taken.
    const int x0 = std::min(pRect->left, pRect->right);
    const int y0 = std::min(pRect->top, pRect->bottom);
    const int x1 = std::max(pRect->left, pRect->right);
    const int y1 = std::max(pRect->top, pRect->bottom);
    const int w = x1 - x0;
    const int h = y1 - y0;
    QImage image;
    if (w > 0 && h > 0) {
        image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        // The image starts fully transparent, so whatever Draw does not cover stays transparent in
        // the picture.
        image.fill(0);
        // The painter lives only in this block: it must have ended before the image is turned into
        // a pixmap below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        DrawRegionForOutput(&painter, CRect(x0, y0, x1, y1), false);
    }
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        QPixmap pixmap = QPixmap::fromImage(image);
        SetClipboardData(CF_BITMAP, &pixmap);
        CloseClipboard();
    }
}

// Draws the selection at a scale of the caller's choice and returns its size in pixels, margin
// included. With a null painter it only measures, so a caller can first ask for the size, make a
// surface and then call again to draw. Without a selection the size is an invalid QSize.
QSize ScoreContext::DrawSelection(double dScale, QPainter* pPainter, bool bCurves)
{
    if (m_pScore == nullptr || m_pSelection == nullptr || m_pSelection->IsEmpty())
        return QSize();
    // The entries keep their places in layout units: at another scale the
    // same pages are registered again, and the view's scale is put back
    // after.
    const double dViewScale = GetScale();
    // At the view's own scale nothing has to be registered again, neither before nor after the
    // drawing.
    const bool bRescaled = dScale != dViewScale;
    if (bRescaled)
        SetScale(dScale);
    // The entries' rectangles hold the objects' anchors, not all of their
    // ink (a notehead beside its stem, a beam's thickness): the region
    // takes an eighth of an inch more on every side.
    CRect extent = GetSelectionExtent();
    if (!extent.IsRectEmpty()) {
        // The divisor 800 joins the 8 of the eighth of an inch with a scale counted in hundredths:
        // at scale 8 the margin is 8 / 800, or one hundredth, of LAYOUT_UNITS_PER_INCH in pixels.
        const int nMargin = int(std::lround(dScale * LAYOUT_UNITS_PER_INCH / 800.0));
        extent.InflateRect(nMargin, nMargin);
    }
    const QSize size(std::max(0, extent.Width()), std::max(0, extent.Height()));
    if (pPainter != nullptr && !size.isEmpty())
        DrawRegionForOutput(pPainter, extent, bCurves);
    if (bRescaled) {
        // The size was taken before this point, so going back to the view's scale does not alter
        // the result. The sync then registers the pages at that scale again.
        SetScale(dViewScale);
        EnsureSynced();
    }
    return size;
}

// Pastes at a barline or at a vertical event; any other object returns false before the score is
// touched. An empty clipboard and a shown print preview refuse the paste as well.
bool ScoreContext::PasteAtObject(CChunk* pChunk, bool bReplace)
{
    CScoreClipboard& clipboard = CScoreClipboard::ForApplication();
    if (pChunk == nullptr || m_pTransaction == nullptr || m_pScore == nullptr || clipboard.IsEmpty()
        || IsPrintPreviewShown())
        return false;
    bool bPasted = false;
    if (pChunk->GetTag() == TAG_BARLINE) {
        auto* pBarline = static_cast<CBarlineChunk*>(pChunk);
        // The place is an index among the part's systems. Between systems 3 and 4 the right system
        // is 4 and the index is 4, so the paste goes in front of it. The last barline has no right
        // system: the left one, say 9, is taken with an offset of 1, which gives 10, the end of
        // the part.
        CSystem* pSystem = pBarline->GetRightSystem();
        int nIndex = 0;
        if (pSystem == nullptr && pBarline->GetLeftSystem() != nullptr) {
            pSystem = pBarline->GetLeftSystem();
            nIndex = 1;
        }
        CPart* pPart = pSystem != nullptr ? pSystem->GetPart() : nullptr;
        if (pPart == nullptr)
            return false;
        nIndex += pPart->GetSystemManager()->IndexOfSystem(pSystem);
        bPasted = clipboard.PasteAtBarline(pPart->GetSystemManager(), nIndex, m_pTransaction, bReplace ? 1 : 0);
    } else if (pChunk->GetTag() == TAG_VERTICAL_EVENT) {
        auto* pEvent = static_cast<CMeasureChunk*>(pChunk);
        CMeasure* pMeasure = pEvent->GetMeasure();
        if (pMeasure == nullptr)
            return false;
        // This branch opens its own step around the paste, while the barline branch hands the
        // transaction straight to PasteAtBarline.
        m_pTransaction->Begin(IDS_UNDO_PASTE);
        bPasted = clipboard.PasteAtPosition(pMeasure, pEvent->GetPosition(), m_pTransaction, bReplace ? 1 : 0);
        m_pTransaction->End();
    } else {
        return false;
    }
    RelayoutAndSync(false);
    return bPasted;
}

// Turns the click into a measure of the current staff line and an offset within it, and the offset
// into a position in that measure. Only the x of the point is used here, since the line is already
// known.
bool ScoreContext::PasteAtPoint(const ScorePointerRecord& click, bool bReplace)
{
    CScoreClipboard& clipboard = CScoreClipboard::ForApplication();
    if (m_pLine == nullptr || m_pTransaction == nullptr || m_pScore == nullptr || clipboard.IsEmpty()
        || IsPrintPreviewShown())
        return false;
    // Beside the measures (in the margin, left of the first one) there is no
    // place to paste to: the click must not land in the nearest measure.
    CMeasure* pMeasure = nullptr;
    int nOffset = 0;
    // The false argument asks for a real hit. FillFormatScoreChoices passes true instead, because
    // there the nearest measure is just what it wants.
    if (!m_pLine->MeasureAt(click.point.x, false, &pMeasure, &nOffset) || pMeasure == nullptr)
        return false;
    m_pTransaction->Begin(IDS_UNDO_PASTE);
    const bool bPasted = clipboard.PasteAtPosition(pMeasure, pMeasure->PositionFromX(nOffset), m_pTransaction,
                                                   bReplace ? 1 : 0);
    m_pTransaction->End();
    RelayoutAndSync(false);
    return bPasted;
}

bool ScoreContext::Undo()
{
    // The fret entry's note may be taken away or made anew.
    m_pTexts->EndDigitEntry();
    IScoreDocument* pDocument = m_pScore != nullptr ? m_pScore->GetDocument() : nullptr;
    // When there is no document, or the history has nothing to undo, the selection and the layout
    // stay as they are.
    if (pDocument == nullptr || !pDocument->GetHistory().Undo())
        return false;
    // The steps' atoms put the objects back; the layout moves the counter.
    m_pHotItem = nullptr;
    // The selection can hold objects that the undone step has just taken out of the score, so it
    // goes before the layout. All parts are laid out, because a step may have touched any of them.
    DropSelection();
    RelayoutAndSync(true);
    return true;
}

bool ScoreContext::Redo()
{
    // The fret entry's note may be taken away or made anew.
    m_pTexts->EndDigitEntry();
    IScoreDocument* pDocument = m_pScore != nullptr ? m_pScore->GetDocument() : nullptr;
    if (pDocument == nullptr || !pDocument->GetHistory().Redo())
        return false;
    // As in Undo, the hot item and the selection may refer to objects that the step has replaced,
    // so they are let go before the layout makes new pages.
    m_pHotItem = nullptr;
    DropSelection();
    RelayoutAndSync(true);
    return true;
}

// ---------------------------------------------------------------- layout tasks

bool ScoreContext::RunLayoutTask(const std::function<bool(IProgress*)>& body)
{
    // The highlighted object is put out while the GUI thread still paints:
    // the body may sync, and a sync drops the hot item without painting.
    if (m_pHotItem != nullptr) {
        HighlightItem(m_pHotItem, false, true);
        m_pHotItem = nullptr;
    }
    IScoreDocument* pDocument = m_pScore != nullptr ? m_pScore->GetDocument() : nullptr;
    // The present state is remembered and not assumed: a document that was not ready when the task
    // began is not made ready by its end. Without a document nothing is set or restored.
    const bool bWasReady = pDocument == nullptr || pDocument->IsReady();
    if (pDocument != nullptr)
        pDocument->SetReady(false);
    CommandRegistry& registry = GetCommandRegistry();
    // Remembered for the same reason: if a caller has already switched command updates off, they
    // stay off afterwards.
    const bool bUpdates = registry.AreUpdatesEnabled();
    registry.SetUpdatesEnabled(false);
    bool bResult = false;
    try {
        // Each task records one step that undo reverts whole: it cannot stop half-way.
        bResult = RunWithProgress(body, ProgressCancel::kNotAllowed);
    } catch (...) {
        // The same two states are restored as on the normal path before the exception goes on;
        // otherwise the commands would stop updating and the document would stay unready.
        registry.SetUpdatesEnabled(bUpdates);
        if (pDocument != nullptr)
            pDocument->SetReady(bWasReady);
        throw;
    }
    registry.SetUpdatesEnabled(bUpdates);
    if (pDocument != nullptr)
        pDocument->SetReady(bWasReady);
    return bResult;
}

// Overwrites only the values the context can supply; the others keep what the caller put in, which
// in FormatScore are the choices of the last run. The fit percent is set in any case.
void ScoreContext::FillFormatScoreChoices(FormatScoreChoices& choices)
{
    EnsureSynced();
    const int nFactor = GetUserUnitFactor();
    if (m_pSystem != nullptr) {
        choices.nMeasuresPerSystem = m_pSystem->GetColumnCount();
        if (const CSystem* pSystem = m_pSystem->GetSystem())
            choices.dBetweenSystems = ScoreEditToUser(pSystem->GetLayoutParam(CSystem::PARAM_LINE_SPACING), nFactor);
    }
    // The indent shown is that of the first system on the part's first page, not that of the
    // current system.
    if (m_pPart != nullptr && m_pPart->GetPageCount() > 0 && m_pPart->GetPage(0)->GetLayoutCount() > 0)
        choices.dIndent = ScoreEditToUser(m_pPart->GetPage(0)->GetLayout(0)->GetLeftIndent(), nFactor);
    CMeasure* pMeasure = nullptr;
    int nOffset = 0;
    // With true, a point beside the measures takes the nearest one, so an x far to the left gives
    // the line's first measure. Half of INT_MIN leaves room for subtracting an origin without
    // overflow.
    if (m_pLine != nullptr && m_pLine->MeasureAt(INT_MIN / 2, true, &pMeasure, &nOffset) && pMeasure != nullptr) {
        choices.dOverStaff = ScoreEditToUser(pMeasure->GetSpaceAbove(), nFactor);
        choices.dBelowStaff = ScoreEditToUser(pMeasure->GetSpaceBelow(), nFactor);
    }
    long long nWidth = 0;
    long long nHeight = 0;
    if (m_pScore != nullptr) {
        // The widest and the tallest printable area are kept apart and may come from different
        // pages. With 72000 and 100000 the quotients are 95 and 91, cut down by the integer
        // division, and the smaller one, 91, fits both ways.
        for (int i = 0; i < m_pScore->GetPageCount(); ++i) {
            const CPageTemplate& page = m_pScore->GetScorePage(i)->GetTemplate();
            nWidth = std::max<long long>(nWidth, page.width - page.leftMargin - page.rightMargin);
            nHeight = std::max<long long>(nHeight, page.height - page.topMargin - page.bottomMargin);
        }
    }
    // Without a printable area nothing is scaled.
    choices.nFitPercent = nWidth > 0 && nHeight > 0
                              ? int(std::min(kScoreEditFitWidth / nWidth, kScoreEditFitHeight / nHeight))
                              : 100;
}

// Starts from the last choices and refreshes them with the current measurements. With bAgain the
// dialog is skipped, so the earlier options are applied again with the values that the score has
// now.
void ScoreContext::FormatScore(bool bAgain)
{
    FormatScoreChoices choices = m_lastFormatChoices;
    FillFormatScoreChoices(choices);
    if (!bAgain) {
        // A prompt function set on the context takes the place of the common one and must return
        // the same result codes.
        const int nResult = m_formatScorePrompt ? m_formatScorePrompt(choices) : GetScoreEditPrompts().AskFormatScore(choices);
        // Cancel, and the page setup first (which asks again afterwards).
        if (nResult == kScoreEditFormatCancel || nResult == kScoreEditFormatPageSetup)
            return;
    }
    // Kept only after the dialog was accepted, so a cancelled dialog does not change what a repeat
    // will do.
    m_lastFormatChoices = choices;
    RunFormatScore(choices);
}

void ScoreContext::RunFormatScore(const FormatScoreChoices& choices)
{
    RunLayoutTask([this, &choices](IProgress* pProgress) { return ApplyFormatScore(pProgress, choices); });
    // Laid out and synced on the GUI thread, after the document is ready again.
    RelayoutAndSync(true);
}

// The body of the task: five optional changes under one step, in a fixed order, so one undo takes
// back the whole formatting. Scaling covers the text styles and all parts; the other four work on
// the current part and are skipped without one. The progress object may be null.
bool ScoreContext::ApplyFormatScore(IProgress* pProgress, const FormatScoreChoices& choices)
{
    if (m_pScore == nullptr || m_pTransaction == nullptr)
        return false;
    EnsureSynced();
    CPart* pPart = m_pPart;
    const int nFactor = GetUserUnitFactor();
    m_pTransaction->Begin(IDS_UNDO_FORMAT_SCORE);
    if (pProgress != nullptr) {
        pProgress->BeginRange(kScoreEditFormatSteps);
        pProgress->SetStatusText(UINT(IDS_UNDO_FORMAT_SCORE));
    }
    // Called after each choice whether or not it was ticked, so the bar reaches its end even if
    // only one change is made.
    auto step = [pProgress]() {
        if (pProgress != nullptr)
            pProgress->Step(1);
    };
    if (choices.bSetupIndents && pPart != nullptr)
        pPart->ResetSystemIndents(m_pTransaction, ScoreEditToLayout(choices.dIndent, nFactor));
    step();
    // The range from 0 to INT_MAX takes in the whole part, and a count below 1 is raised to one
    // measure per system.
    if (choices.bSetMeasures && pPart != nullptr)
        pPart->DistributeSystems(m_pTransaction, 0, INT_MAX, std::max(choices.nMeasuresPerSystem, 1));
    step();
    if (choices.bSetupSpacing && pPart != nullptr)
        pPart->SetSystemLayout(m_pTransaction, ScoreEditToLayout(choices.dBetweenSystems, nFactor),
                               ScoreEditToLayout(choices.dOverStaff, nFactor),
                               ScoreEditToLayout(choices.dBelowStaff, nFactor));
    step();
    if (choices.bScaleScore) {
        // A percent of 5 becomes 10, while 80 stays 80. The styles and every part get the same
        // number, so text and notes keep their proportion.
        const int nPercent = std::max(choices.nScalePercent, kScoreEditMinimumScale);
        m_pScore->ScaleTextStylesUndoable(m_pTransaction, nPercent);
        for (int i = 0; i < m_pScore->GetPartCount(); ++i)
            m_pScore->GetPart(i)->ScaleUndoable(m_pTransaction, nPercent);
    }
    step();
    // Comes after the scaling, so the systems are spaced with the sizes they will finally have.
    if (choices.bApplyPunctuation && pPart != nullptr)
        pPart->RespaceSystems(m_pTransaction);
    step();
    // Written only when it is not zero already, so the step carries no idle change; undo restores
    // the old value with the rest.
    if (m_pScore->GetParam(0) != 0)
        m_pScore->SetParamUndoable(m_pTransaction, 0, 0);
    if (pProgress != nullptr)
        pProgress->EndRange();
    m_pTransaction->End();
    return true;
}

} // namespace qv
