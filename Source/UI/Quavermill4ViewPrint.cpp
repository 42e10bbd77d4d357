// The score view's printing and export: the print protocol of the window
// layer with a drawing context of its own at the printer's resolution (so
// the editing context's layout at the screen's zoom stays as it is), Save as
// PDF through the same path into a file, and the MP3 and MusicXML exports.
#include "UI/Quavermill4View.h"

#include "Mac/MacMFC/IO/Paths.h"
#include "MIDI/NativeSounds/SoundFileEncoder.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Dialogs/CommonDialogs.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "UI/ScoreWindowDoc.h"
#include "Score/ApplicationProperty.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/PictureExportDlg.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QObject>
#include <QtGui/QPageLayout>
#include <QtPrintSupport/QPrinter>

#include <algorithm>

namespace qv {

namespace {

// The printer's resolution: fine enough that the music font's outlines
// and hairlines keep their shape in the PDF.
constexpr int kScoreViewPrintResolution = 7200;
// Application property: print the voices' colours (else black).
constexpr int kScoreViewPropPrintColours = 1539;
// Application property: "Center music on page" (on by default).
constexpr int kScoreViewPropCenterMusic = 52;
// The resolution Save as PNG and SVG offer first.
constexpr int kScoreViewPictureDpi = 150;
// "Exporting to MP3 failed": the message of a failed render or encoding.
constexpr char kScoreViewMp3Failed[] = "Exporting to MP3 failed";

// The path without the extension of its file name (a dot in a folder's
// name is no extension), followed by the new one.
CString ScoreViewReplaceExtension(const CString& strPath, const char* lpszExtension)
{
    const int nDot = strPath.ReverseFind('.');
    const CString strStem = nDot > strPath.ReverseFind('/') ? strPath.Left(nDot) : strPath;
    return strStem + lpszExtension;
}

} // namespace

// ---------------------------------------------------------------- printing

void CQuavermill4View::OnFilePrint()
{
    if (!IsScorePane()) {
        CQuavermill4View* pPartner = GetPartnerPane();
        if (pPartner != this) {
            pPartner->m_bPrintToFile = m_bPrintToFile;
            pPartner->OnFilePrint();
            pPartner->m_bPrintToFile = false;
        }
        return;
    }
    CScoreWindowDoc* pDocument = GetScoreDocument();
    if (!ApplicationBoolProperty(kScoreViewPropCenterMusic, true) || pDocument == nullptr || !EnsureContext()) {
        CScrollZoomView::OnFilePrint();
        return;
    }
    // The centring is a step of the page setup taken back after the
    // printout, so the score, its undo list and whether it needs saving
    // stay as they were.
    const BOOL bModified = pDocument->IsModified();
    CMultiOperation* pSaved = pDocument->BeginCenteredOutput(this);
    CScrollZoomView::OnFilePrint();
    pDocument->EndCenteredOutput(pSaved, this);
    pDocument->SetModifiedFlag(bModified);
}

BOOL CQuavermill4View::IsPrintingToFile()
{
    return m_bPrintToFile ? TRUE : FALSE;
}

CString CQuavermill4View::GetPrintFileName()
{
    CScoreWindowDoc* pDocument = GetScoreDocument();
    if (pDocument == nullptr)
        return CString();
    const CString& strPath = pDocument->GetPathName();
    const CString strOffered = !strPath.IsEmpty() ? ScoreViewReplaceExtension(strPath, ".pdf")
                                                  : pDocument->GetDefaultSaveName(strPath, "pdf");
    return CString(QVQtFileDialog::GetSaveFileName(FILE_FILTER_PDF, FILE_FILTER_PDF, strOffered.ToQString(), nullptr));
}

BOOL CQuavermill4View::OnPreparePrinting(CPrintInfo* pInfo)
{
    CScore* pScore = GetScore();
    if (pInfo == nullptr || pScore == nullptr || !EnsureContext())
        return FALSE;
    m_pContext->EnsureSynced();
    if (pScore->GetPageCount() == 0)
        return FALSE;
    pInfo->m_dialog.setMinMax(1, pScore->GetPageCount());

    CPart* pPart = pScore->GetPart(std::max(0, m_pContext->GetPartIndex()));
    if (pPart != nullptr) {
        const CPageTemplate pageTemplate = pPart->GetPageTemplates().NextTemplate();
        QPrinter& printer = pInfo->m_printer;
        printer.setPageLayout(PrintPageLayout(pageTemplate, printer.pageLayout()));
        printer.setResolution(kScoreViewPrintResolution);
    }
    if (IsPrintingToFile()) {
        pInfo->m_bDirect = TRUE;
        pInfo->m_dialog.setPrintRange(QAbstractPrintDialog::AllPages);
        pInfo->m_dialog.setFromTo(1, pScore->GetPageCount());
    }
    return DoPreparePrinting(pInfo);
}

void CQuavermill4View::OnBeginPrinting(CDC* pDC, CPrintInfo*)
{
    CScore* pScore = GetScore();
    if (pScore == nullptr || pDC == nullptr)
        return;
    const int nResolution = std::min(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
    CPaletteManager& palettes = GetPaletteManager();
    m_dwPrintPaletteMode = palettes.GetMode();
    palettes.SetModeFlags(0xFFFFFFFF, PM_HAND);
    pScore->RelayoutParts();
    m_pPrintContext = std::make_unique<CDrawContext>(&pScore->GetTextStyles());
    m_pPrintContext->SetDocument(pScore->GetDocumentProperties());
    m_pPrintContext->SetScale(nResolution * 100.0 / LAYOUT_UNITS_PER_INCH);
    m_pPrintContext->Reset(ARRANGE_PRINT);
    pScore->LayoutInto(m_pPrintContext.get());
}

void CQuavermill4View::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    CScore* pScore = GetScore();
    if (pScore == nullptr || pDC == nullptr || pInfo == nullptr || m_pPrintContext == nullptr)
        return;
    CScorePage* pPage = pScore->GetScorePage(int(pInfo->m_nCurPage) - 1);
    if (pPage == nullptr)
        return;
    const bool bColours = ApplicationBoolProperty(kScoreViewPropPrintColours, false);
    m_pPrintContext->Begin(pDC, !bColours, true);
    pPage->RelayoutSystems();
    pPage->Draw(m_pPrintContext.get(), nullptr, nullptr);
    m_pPrintContext->End();
}

void CQuavermill4View::OnEndPrinting(CDC*, CPrintInfo*)
{
    if (m_pPrintContext == nullptr)
        return;
    m_pPrintContext.reset();
    GetPaletteManager().SetModeFlags(0xFFFFFFFF, m_dwPrintPaletteMode);
    if (CScore* pScore = GetScore())
        pScore->RelayoutParts();
    Invalidate(TRUE);
}

void CQuavermill4View::SavePdf()
{
    m_bPrintToFile = true;
    OnFilePrint();
    m_bPrintToFile = false;
}

// ---------------------------------------------------------------- export

void CQuavermill4View::ExportMp3()
{
    CScoreWindowDoc* pDocument = GetScoreDocument();
    if (pDocument == nullptr)
        return;
    if (!pDocument->IsAudioExportAvailable()) {
        // Nothing is asked and nothing written while there is no sound output.
        AfxMessageBox(CString(QObject::tr("Saving as MP3 is not available: there is no sound output yet.")),
                      MB_ICONEXCLAMATION);
        return;
    }
    const CString& strPath = pDocument->GetPathName();
    const CString strOffered = !strPath.IsEmpty() ? ScoreViewReplaceExtension(strPath, ".mp3")
                                                  : pDocument->GetDefaultSaveName(strPath, "mp3");
    int nChosen = FILE_FILTER_MP3;
    QString strTarget = QVQtFileDialog::GetSaveFileName(FILE_FILTER_MP3 | FILE_FILTER_WAV | FILE_FILTER_FLAC,
                                                        FILE_FILTER_MP3, strOffered.ToQString(), &nChosen);
    if (strTarget.isEmpty())
        return;
    // The name's extension says what is written; a name without one of the
    // three gets the chosen filter's.
    const QString strSuffix = QFileInfo(strTarget).suffix().toLower();
    if (strSuffix != "mp3" && strSuffix != "wav" && strSuffix != "flac")
        strTarget += nChosen == FILE_FILTER_WAV ? ".wav" : nChosen == FILE_FILTER_FLAC ? ".flac" : ".mp3";
    const AudioExportKind kind = AudioExportKindOfPath(CString(strTarget.toUtf8().constData()));
    const CString strFailed(kind == AudioExportKind::kWav    ? "Exporting to WAV failed"
                            : kind == AudioExportKind::kFlac ? "Exporting to FLAC failed"
                                                             : kScoreViewMp3Failed);

    if (!pDocument->ExportAudio(strTarget))
        AfxMessageBox(strFailed, 0);
}

void CQuavermill4View::ExportPictures(bool bSvg)
{
    CScoreWindowDoc* pDocument = GetScoreDocument();
    CScore* pScore = GetScore();
    if (pDocument == nullptr || pScore == nullptr || pScore->GetPageCount() == 0)
        return;
    const int nFilter = bSvg ? FILE_FILTER_SVG : FILE_FILTER_PNG;
    const char* lpszExtension = bSvg ? ".svg" : ".png";
    const CString& strPath = pDocument->GetPathName();
    const CString strOffered = !strPath.IsEmpty() ? ScoreViewReplaceExtension(strPath, lpszExtension)
                                                  : pDocument->GetDefaultSaveName(strPath, lpszExtension + 1);
    QString strTarget = QVQtFileDialog::GetSaveFileName(nFilter, nFilter, strOffered.ToQString(), nullptr);
    if (strTarget.isEmpty())
        return;
    if (!strTarget.endsWith(QLatin1String(lpszExtension), Qt::CaseInsensitive))
        strTarget += QLatin1String(lpszExtension);
    ScoreContext* pContext = GetContext();
    CPictureExportDlg dialog(this);
    dialog.m_nPageCount = pScore->GetPageCount();
    dialog.m_nDpi = kScoreViewPictureDpi;
    dialog.m_nLastPage = pScore->GetPageCount();
    dialog.m_bHasSelection = pContext != nullptr && !pContext->DrawSelection(pContext->GetScale(), nullptr, false).isEmpty();
    if (dialog.DoModal() != IDOK)
        return;

    if (dialog.m_bOnlySelection) {
        // The selection as the window lays it out (laying the score out
        // again for paper would let go of the entries it is made of), drawn
        // as printed at the chosen resolution.
        CPageExport picture(pScore);
        CPageExport::Options options;
        options.dDpi = dialog.m_nDpi;
        const double dScale = CPageExport::ScaleForDpi(options.dDpi);
        const QSize size = pContext->DrawSelection(dScale, nullptr, false);
        const bool bWritten = picture.WritePicture(strTarget, size, options, [pContext, dScale](QPainter* pPainter, bool bVector) {
            pContext->DrawSelection(dScale, pPainter, bVector);
        });
        Invalidate(TRUE);
        if (!bWritten)
            AfxMessageBox(CString(QObject::tr("The selection was not saved: %1").arg(picture.GetError())),
                          MB_ICONEXCLAMATION);
        return;
    }

    // The pages as printed (laid out afresh for paper), and then as the
    // window shows them again.
    pScore->RelayoutParts();
    CPageExport pages(pScore);
    CPageExport::Options options;
    options.dDpi = dialog.m_nDpi;
    options.nFirstPage = dialog.m_nFirstPage;
    options.nLastPage = dialog.m_nLastPage;
    options.bColours = ApplicationBoolProperty(kScoreViewPropPrintColours, false);
    const bool bWritten = bSvg ? pages.WriteSvg(strTarget, options) : pages.WritePng(strTarget, options);
    pScore->RelayoutParts();
    Invalidate(TRUE);
    if (!bWritten)
        AfxMessageBox(CString(QObject::tr("The pages were not saved: %1").arg(pages.GetError())), MB_ICONEXCLAMATION);
}

void CQuavermill4View::ExportMusicXml()
{
    CScoreWindowDoc* pDocument = GetScoreDocument();
    if (pDocument == nullptr)
        return;
    CString strName = pDocument->GetPathName();
    if (strName.IsEmpty() && GetScore() != nullptr && !GetScore()->GetTitle().IsEmpty())
        strName = GetScore()->GetTitle() + ".xml";
    if (strName.IsEmpty())
        strName.LoadString(63527);
    strName = ScoreViewReplaceExtension(strName, "");
    const QString strTarget =
        QVQtFileDialog::GetSaveFileName(FILE_FILTER_MUSICXML, FILE_FILTER_MUSICXML, strName.ToQString(), nullptr);
    if (strTarget.isEmpty())
        return;
    pDocument->SaveByType(strTarget.toUtf8().constData(), CScoreWindowDoc::kSaveMusicXml, false);
}

} // namespace qv
