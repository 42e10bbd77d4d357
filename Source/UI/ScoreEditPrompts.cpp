/*
 * Puts the editing code's questions to the user by copying its fields into a dialog, running it
 * and copying the result back. Where one dialog base holds the fields, AskWithFields does the
 * whole exchange; the other methods copy members one by one or pass the caller's objects on. The
 * returned int is the dialog's result, and since fields are generally copied back after a cancel
 * as well, the caller must test it before using them. The last methods pass requests to the
 * application object.
 */
#include "UI/ScoreEditPrompts.h"

#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Score/Pagging/CommandPromptFields.h"
#include "Score/Pagging/ObjectPromptFields.h"
#include "Score/Pagging/ScoreEditView.h"
#include "UI/AddEmptyPagesDlg.h"
#include "UI/AltEndRepDlg.h"
#include "UI/ArpeggioPropDlg.h"
#include "UI/BarlinePropertiesDlg.h"
#include "UI/BracketDlg.h"
#include "UI/CheckedMessageBox.h"
#include "UI/DialogDocumentPageSetup.h"
#include "UI/DrumSetDlg.h"
#include "UI/DynaChunkPropDlg.h"
#include "UI/ExpressionDlg.h"
#include "UI/FirstPageDlg.h"
#include "UI/FormatScoreDlg.h"
#include "UI/GotoDlg.h"
#include "UI/GuchMainDlg.h"
#include "UI/KeySignaturePropertiesDlg.h"
#include "UI/NewEmfDlg.h"
#include "UI/Palettes/PalCustomDlgs.h"
#include "UI/SelectAutoDrumPtrn.h"
#include "UI/StaffPropDlg.h"
#include "UI/StemPropDlg.h"
#include "UI/TempoDlg.h"
#include "UI/TextStylesDlg.h"
#include "UI/TimeSignaturePropertiesDlg.h"
#include "UI/TrillPropDlg.h"
#include "UI/TupletPropertiesDlg.h"
#include "UI/UnifyScoreDlg.h"
#include "UI/WindowsApp.h"

namespace qv {

namespace {

// The dialog that holds the fields as its base starts from them and hands
// them back as they stand when it closes.
template <class Dialog, class Fields>
int AskWithFields(Fields& fields, CWnd* pParent = nullptr)
{
    Dialog dialog(pParent);
    // Dialog must derive from Fields. The cast picks out that base, so the assignment sets the
    // fields and leaves the window's own state alone.
    static_cast<Fields&>(dialog) = fields;
    const int nResult = dialog.DoModal();
    // Copied back whatever nResult is, so a cancelled dialog can also change the caller's fields.
    fields = static_cast<const Fields&>(dialog);
    return nResult;
}

} // namespace

// Only the dialog type is named in these calls; the fields type is deduced from the argument.
int CScoreEditPrompts::Ask(AltEndRepFields& fields) { return AskWithFields<CAltEndRepDlg>(fields); }
int CScoreEditPrompts::Ask(ArpeggioFields& fields) { return AskWithFields<CArpeggioPropDlg>(fields); }
int CScoreEditPrompts::Ask(BarlineFields& fields) { return AskWithFields<CBarlinePropertiesDlg>(fields); }
int CScoreEditPrompts::Ask(DynaChunkFields& fields) { return AskWithFields<CDynaChunkPropDlg>(fields); }
int CScoreEditPrompts::Ask(ExpressionFields& fields) { return AskWithFields<CExpressionDlg>(fields); }
int CScoreEditPrompts::Ask(KeySignatureFields& fields) { return AskWithFields<CKeySignaturePropertiesDlg>(fields); }
int CScoreEditPrompts::Ask(TempoFields& fields) { return AskWithFields<CTempoDlg>(fields); }
int CScoreEditPrompts::Ask(TimeSignatureFields& fields) { return AskWithFields<CTimeSignaturePropertiesDlg>(fields); }
int CScoreEditPrompts::Ask(TrillFields& fields) { return AskWithFields<CTrillPropDlg>(fields); }
int CScoreEditPrompts::Ask(TupletFields& fields) { return AskWithFields<CTupletPropertiesDlg>(fields); }

int CScoreEditPrompts::Ask(RestMeasuresFields& fields)
{
    // m_bEditsScoreRest only goes in, while the measure count goes in and comes back.
    CPalCustomRestDlg dialog;
    dialog.m_bEditsScoreRest = fields.m_bEditsScoreRest;
    dialog.m_nMeasures = fields.m_nMeasures;
    const int nResult = dialog.DoModal();
    fields.m_nMeasures = dialog.m_nMeasures;
    return nResult;
}

int CScoreEditPrompts::Ask(StemFields& fields)
{
    CStemPropDlg dialog;
    static_cast<StemFields&>(dialog) = fields;
    const int nResult = dialog.DoModal();
    fields = static_cast<const StemFields&>(dialog);
    // The apply-to-all choices are asked of the dialog kind by kind. This has to follow the
    // assignment above, which overwrites the whole of fields, m_bKindToAll included.
    for (int nKind = 0; nKind < StemFields::kKinds; ++nKind)
        fields.m_bKindToAll[nKind] = dialog.ApplyToAll(nKind);
    return nResult;
}

int CScoreEditPrompts::AskGuitarChord(CGuitarChordChunk& chord)
{
    CGuchMainDlg dialog;
    // The dialog edits its own working chord, so a cancel leaves the caller's chord as it was,
    // unlike the field prompts.
    dialog.GetWorkingChord().CopyFrom(chord);
    const int nResult = dialog.DoModal();
    if (nResult == IDOK)
        chord.CopyFrom(dialog.GetWorkingChord());
    return nResult;
}

int CScoreEditPrompts::Ask(AddEmptyPagesFields& fields) { return AskWithFields<CAddEmptyPagesDlg>(fields); }
int CScoreEditPrompts::Ask(DrumSetFields& fields) { return AskWithFields<CDrumSetDlg>(fields); }
int CScoreEditPrompts::Ask(FirstPageFields& fields) { return AskWithFields<CFirstPageDlg>(fields); }
int CScoreEditPrompts::Ask(StaffPropFields& fields) { return AskWithFields<CStaffPropDlg>(fields); }
int CScoreEditPrompts::Ask(UnifyScoreFields& fields) { return AskWithFields<CUnifyScoreDlg>(fields); }

int CScoreEditPrompts::Ask(GotoFields& fields, IScoreEditView* pView)
{
    const int nResult = AskWithFields<CGotoDlg>(fields, pView != nullptr ? pView->GetEditWindow() : nullptr);
    // Read after the dialog has closed and its fields are copied back; set any earlier, the value
    // would be overwritten by that copy.
    fields.m_nChosenKind = GetGoToSelectedKind();
    return nResult;
}

int CScoreEditPrompts::Ask(SelectDrumPatternFields& fields, CScore* pScore)
{
    // The dialog picks the score's drum part itself.
    CSelectAutoDrumPtrn dialog(pScore);
    // Only the list goes in. The part and the edited style are results, so whatever the caller had
    // in them is replaced, even after a cancel.
    dialog.m_list = fields.m_list;
    const int nResult = dialog.DoModal();
    fields.m_list = dialog.m_list;
    fields.m_pPart = dialog.m_pPart;
    fields.m_editedStyle = dialog.m_editedStyle;
    return nResult;
}

int CScoreEditPrompts::Ask(PageSetupFields& fields, bool bSilent)
{
    CDialogDocumentPageSetup dialog;
    dialog.m_pageSetup = fields.m_pageSetup;
    dialog.m_nPartCount = fields.m_nPartCount;
    // Stays IDCANCEL when the silent path fails to create the window. That path runs no modal
    // loop: it creates the dialog and takes the result of CenterOnPage as the answer.
    int nResult = IDCANCEL;
    if (!bSilent)
        nResult = dialog.DoModal();
    else if (dialog.Create(CDialogDocumentPageSetup::IDD))
        nResult = dialog.CenterOnPage();
    // The page setup travels both ways, whereas the part count only goes in and m_bAllParts only
    // comes out.
    fields.m_pageSetup = dialog.m_pageSetup;
    fields.m_bAllParts = dialog.m_bAllParts;
    return nResult;
}

// The fields are output only: nothing in them reaches the dialog, and all four are overwritten
// whatever the result.
int CScoreEditPrompts::Ask(NewPartFields& fields)
{
    CNewEmfDlg dialog;
    const int nResult = dialog.DoModalForPart(nullptr);
    fields.m_settings = dialog.m_settings;
    fields.m_system = dialog.m_system;
    fields.m_pageTemplate = dialog.m_pageTemplate;
    fields.m_pageTemplates = dialog.m_pageTemplates;
    return nResult;
}

int CScoreEditPrompts::AskBrackets(CBracketTable& table)
{
    // The dialog gets the address of the caller's table, not a copy made here.
    CBracketDlg dialog(&table);
    return dialog.DoModal();
}

int CScoreEditPrompts::AskFormatScore(FormatScoreChoices& choices)
{
    return PromptFormatScore(choices);
}

int CScoreEditPrompts::AskTextStyles(CScore* pScore, CTransaction* pTransaction, int nCurrentStyle, BOOL bStyleLocked)
{
    // The caller's transaction is passed on; this method neither begins nor ends it.
    CTextStylesEdit edit(pScore, pTransaction);
    return edit.Run(nCurrentStyle, bStyleLocked);
}

int CScoreEditPrompts::AskChecked(const char* pszCaption, const char* pszMessage, const char* pszCheckText, int nType,
                                  int& nCheck)
{
    CCheckedMessageBox box;
    const int nResult = box.Show(pszCaption, pszMessage, pszCheckText, nType, nCheck);
    // nCheck gives the box its starting state and returns the final one, whichever button closed
    // it.
    nCheck = box.m_nCheck;
    return nResult;
}

void CScoreEditPrompts::ReportNotAvailable(UINT nID)
{
    ReportCommandNotAvailable(nID);
}

void CScoreEditPrompts::OpenDrumPatternDocument(const CDrumData& pattern)
{
    // Without an application object the request is dropped silently.
    if (IWindowsApp* pApp = GetWindowsApp())
        pApp->NewDrumPatternDocument(pattern);
}

void CScoreEditPrompts::OpenNewDrumScore()
{
    if (IWindowsApp* pApp = GetWindowsApp())
        pApp->NewDrumScore();
}

CScoreEditPrompts& GetWindowEditPrompts()
{
    // Built on the first call and kept until the program ends, so the reference stays valid for as
    // long as the editing code holds it.
    static CScoreEditPrompts s_prompts;
    return s_prompts;
}

} // namespace qv
