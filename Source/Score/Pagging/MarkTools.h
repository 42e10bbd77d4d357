// The palette's marks: barlines and endings, jumps, tremolos, fermatas,
// articulations, ties and glissandi, pedal steps, measure repeats and
// multi-measure rests, simple symbols and expressions, metronome marks and
// guitar chords, each put onto the picked object or at the click.
#pragma once

#include "Score/Pagging/ScoreToolFamily.h"

namespace qv {

class CExpressionChunk;
class CGuitarChordChunk;

class MarkTools : public ScoreToolFamily {
public:
    using ScoreToolFamily::ScoreToolFamily;

    void InsertBarline(const ScorePointerRecord& click);
    void InsertAlternativeEnding();
    void InsertTwoChordTremolo();
    void InsertFermata(const ScorePointerRecord& click);
    void InsertArticulation(const ScorePointerRecord& click);
    void InsertTieOrGlissando(bool bPrimary);
    void InsertPedalStep(const ScorePointerRecord& click);
    void InsertJumpSymbol();
    void InsertMeasureRest(const ScorePointerRecord& click);
    // The simple symbols at the click's height, and the expression dialog;
    // whether the click goes on to the relayout.
    bool InsertSymbolOrExpression(const PaletteClick& click);
    // Dynamics, tempo words, pedal marks, breath and rehearsal numbers at
    // the point, or in place of the picked simple symbol.
    void InsertSimpleSymbol(int nTool, int x, int nFine, bool bHidden, ChunkGraphicEntry* pItem);
    // The expression dialog on the given expression (one step "Change
    // expression") or, without one, on a new one at the measure under x and
    // the fine position (one step "Insert expression"); Cancel or no words
    // change nothing.
    void EditExpression(int x, int nFine, CExpressionChunk* pExpression, bool bHidden);
    // The metronome mark tool: the tempo dialog, on OK one step "Insert
    // tempo mark" with the dialog's beat, dots and tempo at the measure
    // under the click (the nearest one beside the line).
    void InsertMetronomeMark(const ScorePointerRecord& click, bool bHidden);
    // The guitar-chord tool: the chord dialog, on OK one step "Insert guitar
    // chord": a picked chord takes the dialog's chord, else a new chord
    // stands at the measure under the click (the nearest one beside the line).
    void InsertGuitarChord(const ScorePointerRecord& click, bool bHidden);
    // The chord dialog on a chord of the score, starting from the chord's own
    // record (bFromChunk) or from the chord chosen last; OK is one step
    // "Insert guitar chord" that also sets the chord's hidden flag.
    void EditGuitarChord(CGuitarChordChunk* pChord, bool bHidden, bool bFromChunk);

private:
    // Every staff of the part relinks its keys and clefs.
    void RefreshStaffContexts();
};

// The note on dynamics of grand staves, posted after a dynamics mark is
// inserted: shown until its "Don't show this message again." is ticked.
void ShowPianoDynamicsNote();

} // namespace qv
