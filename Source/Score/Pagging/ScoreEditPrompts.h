// The questions an edit of the score asks the user: the properties dialogs
// of the objects, the dialogs of the score commands, the message boxes with
// a check box, and the documents an edit opens beside the score. The editing
// code fills the fields a dialog starts from, asks, and reads the fields
// back after OK; the windows implement the questions with their dialogs
// (each dialog holds its fields as a base) and install them with
// SetScoreEditPrompts, so that the editing code names no dialog class.
// Every question answers the dialog's result (IDOK, IDCANCEL or a result of
// the dialog's own); until the windows install theirs, every question is
// cancelled. GUI thread only.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"

namespace qv {

class CBracketTable;
class CDrumData;
class CGuitarChordChunk;
class CScore;
class CTransaction;
class IScoreEditView;
struct AddEmptyPagesFields;
struct AltEndRepFields;
struct ArpeggioFields;
struct BarlineFields;
struct DrumSetFields;
struct DynaChunkFields;
struct ExpressionFields;
struct FirstPageFields;
struct FormatScoreChoices;
struct GotoFields;
struct KeySignatureFields;
struct NewPartFields;
struct PageSetupFields;
struct RestMeasuresFields;
struct SelectDrumPatternFields;
struct StaffPropFields;
struct StemFields;
struct TempoFields;
struct TimeSignatureFields;
struct TrillFields;
struct TupletFields;
struct UnifyScoreFields;

class IScoreEditPrompts {
public:
    // ------------------------------------------------------------ the objects' properties
    virtual int Ask(AltEndRepFields& fields);
    virtual int Ask(ArpeggioFields& fields);
    virtual int Ask(BarlineFields& fields);
    virtual int Ask(DynaChunkFields& fields);
    virtual int Ask(ExpressionFields& fields);
    virtual int Ask(KeySignatureFields& fields);
    virtual int Ask(RestMeasuresFields& fields);
    virtual int Ask(StemFields& fields);
    virtual int Ask(TempoFields& fields);
    virtual int Ask(TimeSignatureFields& fields);
    virtual int Ask(TrillFields& fields);
    virtual int Ask(TupletFields& fields);
    // The guitar chord dialog on a working copy of the chord (with its
    // property owner); after OK the chord is the one chosen.
    virtual int AskGuitarChord(CGuitarChordChunk& chord);

    // ------------------------------------------------------------ the score commands
    virtual int Ask(AddEmptyPagesFields& fields);
    virtual int Ask(DrumSetFields& fields);
    virtual int Ask(FirstPageFields& fields);
    virtual int Ask(StaffPropFields& fields);
    virtual int Ask(UnifyScoreFields& fields);
    // The drum patterns of the score.
    virtual int Ask(SelectDrumPatternFields& fields, CScore* pScore);
    // The Go To dialog over the view.
    virtual int Ask(GotoFields& fields, IScoreEditView* pView);
    // The page setup: modal, or (bSilent) applied as it opens, centred on
    // the page.
    virtual int Ask(PageSetupFields& fields, bool bSilent);
    // The new part's dialog, its fields filled by the dialog itself.
    virtual int Ask(NewPartFields& fields);
    // The score's brackets and braces, edited in the table.
    virtual int AskBrackets(CBracketTable& table);
    virtual int AskFormatScore(FormatScoreChoices& choices);
    // The text styles dialog: the chosen style after OK (the score's styles
    // changed in one step of the transaction), -1 after Cancel.
    virtual int AskTextStyles(CScore* pScore, CTransaction* pTransaction, int nCurrentStyle, BOOL bStyleLocked);

    // ------------------------------------------------------------ message boxes
    // The message box with a check box under its text: its type's buttons
    // and icon, nCheck the box's state before and after.
    virtual int AskChecked(const char* pszCaption, const char* pszMessage, const char* pszCheckText, int nType,
                           int& nCheck);

    // The status bar says the command (0: this one) is not available yet.
    virtual void ReportNotAvailable(UINT nID);

    // ------------------------------------------------------------ documents beside the score
    // A new document in which the drum pattern is edited as a score, and a
    // new score in which the user writes a drum pattern.
    virtual void OpenDrumPatternDocument(const CDrumData& pattern);
    virtual void OpenNewDrumScore();

protected:
    ~IScoreEditPrompts() = default;
};

// The installed questions; until some are installed, ones that cancel.
IScoreEditPrompts& GetScoreEditPrompts();
// Null goes back to the cancelling ones.
void SetScoreEditPrompts(IScoreEditPrompts* pPrompts);

} // namespace qv
