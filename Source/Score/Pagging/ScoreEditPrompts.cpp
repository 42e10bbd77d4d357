/*
 * Gives the default answers to the questions in IScoreEditPrompts and keeps the one pointer that
 * decides who answers them. Editing code calls GetScoreEditPrompts and asks through the reference;
 * with nothing installed it reaches a static object that inherits these defaults unchanged. A
 * default leaves its arguments untouched, so a caller that acts on OK alone changes nothing.
 */
#include "Score/Pagging/ScoreEditPrompts.h"


namespace qv {

int IScoreEditPrompts::Ask(AltEndRepFields&) { return IDCANCEL; }
int IScoreEditPrompts::Ask(ArpeggioFields&) { return IDCANCEL; }
int IScoreEditPrompts::Ask(BarlineFields&) { return IDCANCEL; }
int IScoreEditPrompts::Ask(DynaChunkFields&) { return IDCANCEL; }
int IScoreEditPrompts::Ask(ExpressionFields&) { return IDCANCEL; }
int IScoreEditPrompts::Ask(KeySignatureFields&) { return IDCANCEL; }
int IScoreEditPrompts::Ask(RestMeasuresFields&) { return IDCANCEL; }
int IScoreEditPrompts::Ask(StemFields&) { return IDCANCEL; }
int IScoreEditPrompts::Ask(TempoFields&) { return IDCANCEL; }
int IScoreEditPrompts::Ask(TimeSignatureFields&) { return IDCANCEL; }
int IScoreEditPrompts::Ask(TrillFields&) { return IDCANCEL; }
int IScoreEditPrompts::Ask(TupletFields&) { return IDCANCEL; }
int IScoreEditPrompts::AskGuitarChord(CGuitarChordChunk&) { return IDCANCEL; }

int IScoreEditPrompts::Ask(AddEmptyPagesFields&) { return IDCANCEL; }
int IScoreEditPrompts::Ask(DrumSetFields&) { return IDCANCEL; }
int IScoreEditPrompts::Ask(FirstPageFields&) { return IDCANCEL; }
int IScoreEditPrompts::Ask(StaffPropFields&) { return IDCANCEL; }
int IScoreEditPrompts::Ask(UnifyScoreFields&) { return IDCANCEL; }
int IScoreEditPrompts::Ask(SelectDrumPatternFields&, CScore*) { return IDCANCEL; }
int IScoreEditPrompts::Ask(GotoFields&, IScoreEditView*) { return IDCANCEL; }
int IScoreEditPrompts::Ask(PageSetupFields&, bool) { return IDCANCEL; }
int IScoreEditPrompts::Ask(NewPartFields&) { return IDCANCEL; }
int IScoreEditPrompts::AskBrackets(CBracketTable&) { return IDCANCEL; }
int IScoreEditPrompts::AskFormatScore(FormatScoreChoices&) { return IDCANCEL; }
// The answer is a style here, so IDCANCEL, whose value is 2, would read as a chosen style.
int IScoreEditPrompts::AskTextStyles(CScore*, CTransaction*, int, BOOL) { return -1; }

int IScoreEditPrompts::AskChecked(const char*, const char*, const char*, int, int&) { return IDCANCEL; }

void IScoreEditPrompts::ReportNotAvailable(UINT) {}

void IScoreEditPrompts::OpenDrumPatternDocument(const CDrumData&) {}
void IScoreEditPrompts::OpenNewDrumScore() {}

namespace {

// Overrides nothing. The base destructor is protected and not virtual, so final rules out deletion
// through a wrong type.
class CCancellingPrompts final : public IScoreEditPrompts {};

IScoreEditPrompts& CancellingPrompts()
{
    static CCancellingPrompts s_prompts;
    return s_prompts;
}

IScoreEditPrompts* g_pScoreEditPrompts = nullptr;

} // namespace

IScoreEditPrompts& GetScoreEditPrompts()
{
    return g_pScoreEditPrompts != nullptr ? *g_pScoreEditPrompts : CancellingPrompts();
}

// Ownership stays with the caller: the object must live until another pointer or null replaces it.
void SetScoreEditPrompts(IScoreEditPrompts* pPrompts)
{
    g_pScoreEditPrompts = pPrompts;
}

} // namespace qv
