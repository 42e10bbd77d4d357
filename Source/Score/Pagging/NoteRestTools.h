// The palette's notes and rests: chords, note heads and rests at the click
// or in the picked event, the note and rest tools on a chord or rest that is
// already there, and the accidental tools on the picked note.
#pragma once

#include "Score/Pagging/ScoreToolFamily.h"

namespace qv {

class CDurationChunk;
class CMeasure;
class CNoteChunk;
class CStemChunk;
class CVerticalEventChunk;

class NoteRestTools : public ScoreToolFamily {
public:
    using ScoreToolFamily::ScoreToolFamily;

    // A click of a note or rest tool: a new event at the point, or the
    // picked chord, event, rest or tablature note takes the tool; whether
    // anything was done. bPrimary: the left button (the right one flips
    // stems and takes the second voice slot of a tablature event).
    bool InsertNoteOrRest(const ScorePointerRecord& click, bool bPrimary);
    // A chord of the duration code with one note at the pitch word in the
    // event's first free voice slot (none: nothing, and the status bar says
    // so); its stem down on and above the middle line, unless flipped.
    void InsertNoteIntoEvent(CVerticalEventChunk* pEvent, int nCode, unsigned nPitch, int nDots, bool bFlip,
                             bool bHidden);
    // The pressed beam tool joins the chord to its neighbours' beams; Right
    // Beam and Left Beam take turns, so that two clicks make a beamed pair.
    void ApplyBeamTool(CStemChunk* pChord);
    // A tablature chord in the slot (an occupied slot's tablature chord
    // takes the note instead).
    void InsertTabNoteIntoEvent(CVerticalEventChunk* pEvent, int nCode, unsigned nPitch, int nDots, int nSlot);
    // A note head at the pitch word in the chord, sounded through the
    // preview player once the outermost step has ended (the note has its
    // MIDI partner only then): at once when this is the outermost step,
    // else at PlayPendingPreview.
    CNoteChunk* AddNotehead(CStemChunk* pChord, unsigned nPitch);
    // The note a click inserted inside a larger step, sounded now it ended.
    void PlayPendingPreview();
    // A rest in the first free slot (on tablature the given slot).
    void InsertRestIntoEvent(CVerticalEventChunk* pEvent, int nCode, unsigned nPitch, int nDots, bool bHidden,
                             int nSlot);
    // The accidental tools on the picked note.
    void InsertAccidental();
    // A rest tool on a rest: one step "Change rest" giving it the tool's
    // duration, the dots and the hidden state.
    void ChangeRest(CDurationChunk* pRest, int nCode, int nDots, bool bHidden);
    // A note tool on a chord: with bFlip one step "Flip selected stems"; a
    // new pitch at the chord's own duration adds a head ("Add notehead");
    // otherwise one step "Change note" with the tool's duration, the dots,
    // the hidden state and the grace and beam tools.
    void ApplyNoteToolToStem(CStemChunk* pChord, int nCode, unsigned nPitch, int nDots, bool bFlip, bool bHidden);
    // A note tool on a tablature chord: one step "Change note" when the
    // duration or the dots differ.
    void ChangeTabNote(CDurationChunk* pChord, int nCode, int nDots);

private:
    // The dots and the grace kind (1 acciaccatura, 2 appoggiatura) the
    // palette's modifiers give a new note.
    static int SelectedDots();
    static BYTE SelectedGraceKind();
    // A vertical event at the offset in the measure, the measure shown again
    // and its repeat sign and multi-measure rest dropped.
    CVerticalEventChunk* CreateEventAt(CMeasure* pMeasure, int nOffset);

    CNoteChunk* m_pPendingPreview = nullptr;
};

} // namespace qv
