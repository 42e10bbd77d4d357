// The questions of the score's edits, asked with the windows' dialogs: each
// dialog starts from the fields the editing code filled and hands them back
// as they stand when it closes. The score view installs them for the
// editing code. GUI thread only.
#pragma once

#include "Score/Pagging/ScoreEditPrompts.h"

namespace qv {

class CScoreEditPrompts final : public IScoreEditPrompts {
public:
    int Ask(AltEndRepFields& fields) override;
    int Ask(ArpeggioFields& fields) override;
    int Ask(BarlineFields& fields) override;
    int Ask(DynaChunkFields& fields) override;
    int Ask(ExpressionFields& fields) override;
    int Ask(KeySignatureFields& fields) override;
    int Ask(RestMeasuresFields& fields) override;
    int Ask(StemFields& fields) override;
    int Ask(TempoFields& fields) override;
    int Ask(TimeSignatureFields& fields) override;
    int Ask(TrillFields& fields) override;
    int Ask(TupletFields& fields) override;
    int AskGuitarChord(CGuitarChordChunk& chord) override;

    int Ask(AddEmptyPagesFields& fields) override;
    int Ask(DrumSetFields& fields) override;
    int Ask(FirstPageFields& fields) override;
    int Ask(StaffPropFields& fields) override;
    int Ask(UnifyScoreFields& fields) override;
    int Ask(SelectDrumPatternFields& fields, CScore* pScore) override;
    int Ask(GotoFields& fields, IScoreEditView* pView) override;
    int Ask(PageSetupFields& fields, bool bSilent) override;
    int Ask(NewPartFields& fields) override;
    int AskBrackets(CBracketTable& table) override;
    int AskFormatScore(FormatScoreChoices& choices) override;
    int AskTextStyles(CScore* pScore, CTransaction* pTransaction, int nCurrentStyle, BOOL bStyleLocked) override;

    int AskChecked(const char* pszCaption, const char* pszMessage, const char* pszCheckText, int nType,
                   int& nCheck) override;

    void ReportNotAvailable(UINT nID) override;

    void OpenDrumPatternDocument(const CDrumData& pattern) override;
    void OpenNewDrumScore() override;
};

// The one set of questions, installed by the score view.
CScoreEditPrompts& GetWindowEditPrompts();

} // namespace qv
