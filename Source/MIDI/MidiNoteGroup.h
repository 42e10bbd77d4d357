// CMidiNoteGroup: a performance modifier of the MIDI model. A score object
// that asks for a way of playing (an articulation, an ornament, a trill, a
// crescendo, a fermata, an accelerando) turns the notes it covers into the
// performed notes, velocities and tempo events; what a modifier added
// carries its group as generating group, so that files for notation
// programs leave it out. The kind is also the order in which the
// modifiers of a measure act.
#pragma once

#include "MIDI/MidiObject.h"

namespace qv {

class CMidiTrackEvent;

enum NoteGroupKind : int {
    NOTE_GROUP_VELOCITY_AS_MOD = 0,
    NOTE_GROUP_ACCELERANDO = 1,
    NOTE_GROUP_FERMATA = 2,
    NOTE_GROUP_CRESCENDO = 3,
    NOTE_GROUP_SFORZATO = 4,
    NOTE_GROUP_SFORZANDO = 5,
    NOTE_GROUP_SOFT_ACCENT = 6,
    NOTE_GROUP_ACCENT = 7,
    NOTE_GROUP_STACCATO = 8,
    NOTE_GROUP_TENUTO = 9,
    NOTE_GROUP_SLUR = 10,
    NOTE_GROUP_ARPEGGIO = 11,
    NOTE_GROUP_GLISSANDO = 12,
    NOTE_GROUP_TRILL = 13,
    NOTE_GROUP_MORDENT = 14,
    NOTE_GROUP_INVERTED_MORDENT = 15,
    NOTE_GROUP_TREMOLO = 16,
    NOTE_GROUP_TWO_NOTE_TREMOLO = 17,
    NOTE_GROUP_TURN = 18,
    NOTE_GROUP_KIND_COUNT = 22,
};

class CMidiNoteGroup : public CMidiObject {
public:
    explicit CMidiNoteGroup(NoteGroupKind nKind) : CMidiObject(-1), m_nKind(nKind) {}

    NoteGroupKind GetKind() const { return m_nKind; }
    // Kinds 12 to 19 add notes in place of a written one; only the first of
    // them that reaches a note plays it (the glissando shares its notes).
    bool IsNoteAdding() const { return m_nKind >= NOTE_GROUP_GLISSANDO && m_nKind < NOTE_GROUP_KIND_COUNT; }

    // The modifier of a kind that the score-to-MIDI fill applies. A measure
    // that is brought up to date is emptied and filled again, so what a
    // modifier added lives exactly as long as the fill that made it; the
    // group only has to say which kind made it.
    static CMidiNoteGroup* GetPerformanceGroup(NoteGroupKind nKind);

private:
    NoteGroupKind m_nKind;
};

// The kind of the group that generated the event, -1 for none.
int GetGeneratingKind(const CMidiTrackEvent* pEvent);

} // namespace qv
