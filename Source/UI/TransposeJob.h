// The transposition engine: rewrites the notes, rests, chord symbols, key
// signatures and clefs of a list of measures in one of three modes.
//
// - Key mode: each measure moves from its own key to the key a number of
//   fifths away, by the interval between the two tonics (up, down or the
//   closer of the two); direction 0 leaves the notes where they sound and
//   only changes the key signatures.
// - Pitch mode: every note moves by a number of semitones; keys stay.
// - Clef mode: every measure takes another clef and the notes move on the
//   staff so that they keep sounding, shifted by whole octaves.
//
// Accidentals are spelled again measure by measure against the running
// alterations of the measure (what earlier notes of the measure wrote). All
// changes go through the caller's open transaction, so the whole run is one
// undo step. The worker runs as the task of a progress dialog.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace qv {

class CMeasure;
class CProgressDlg;
class CScoreSelection;
class CTieChunkData;
class CTransaction;
class ScoreContext;

// Note accidental codes as a note's accidental byte holds them.
enum TransposeAccidentalCode : int {
    TRANSPOSE_ACC_NONE = 0,
    TRANSPOSE_ACC_NATURAL = 8,
    TRANSPOSE_ACC_FLAT = 32,
    TRANSPOSE_ACC_DOUBLE_FLAT = 48,
    TRANSPOSE_ACC_SHARP = 128,
    TRANSPOSE_ACC_DOUBLE_SHARP = 192,
};

// Transposition modes and directions.
enum TransposeMode : int { TRANSPOSE_MODE_CLEF = 0, TRANSPOSE_MODE_KEY = 1, TRANSPOSE_MODE_PITCH = 2 };
enum TransposeDirection : int {
    TRANSPOSE_STAY = 0,
    TRANSPOSE_UP = 1,
    TRANSPOSE_DOWN = -1,
    TRANSPOSE_CLOSEST = 2,
};
// Spelling strategies.
enum TransposeStrategy : int { TRANSPOSE_KEEP_LINE_SPACE = 0, TRANSPOSE_LINK_ACCIDENTALS = 1 };
// Added to a strategy: of a pitch's spellings on its step and the steps either
// side, the one with the fewest accidentals (B sharp becomes C, F double sharp
// G, D sharp stays D sharp); the "Enharmonically" choice of pitch mode.
constexpr int TRANSPOSE_SPELL_ENHARMONICALLY = 0x100;

// A key beyond seven flats or sharps taken round the circle of fifths to
// the enharmonic key within -7..+7 (8 -> -4, -8 -> 4, 19 -> 7), the key its
// signature is written in and its notes spelled in; other keys stay.
int WrapKeyFifths(int nKey);
// Steps by which a note at the same staff position reads higher than in the
// treble clef (negative: lower), and the semitones those steps cover from C
// in C major; 0 for clef types without an entry.
int ClefDiatonicOffset(int nClefType);
int ClefChromaticOffset(int nClefType);
// The accidental code of an alteration (-2..+2), -1 for other alterations.
int AlterationToAccidental(int nAlteration);
// The tonic's semitone (0 = C) and diatonic step (0 = C .. 6 = B) of a key;
// negative for flat keys (F major: -7 and -4). Keys outside -7..+7 answer 0.
int KeyTonicSemitone(int nKey);
int KeyTonicStep(int nKey);

// One side of a transposition: the measure as written (source) or as it
// will be (target).
class CTransposeInterval {
public:
    static constexpr int kStepCount = 70; // 10 octaves of 7 steps
    static constexpr int kAlterationSlots = 80;

    int m_nClef = 1;
    int m_nSpellingKey = 0;
    int m_nSemitones = 0; // target only
    int m_nSteps = 0;     // target only
    int m_nFromKey = 0;
    int m_nToKey = 0;
    int m_nMode = TRANSPOSE_MODE_KEY;
    signed char m_alterations[kAlterationSlots] = {};
    // Not 0 once a write fell outside the alteration table.
    int m_nGuard = 0;

    // The interval of a measure (into target's semitones and steps); keeps
    // the target's to key within -7..+7 by whole turns of 12 fifths, and the
    // target's spelling key and the source's to key with it.
    static void Compute(CTransposeInterval* pTarget, CTransposeInterval* pSource, int nDirection, int nValue);
    // Moves and spells one pitch: the result's low byte is the new position
    // byte, the next byte the accidental code to write (0: none).
    static int TransposeNote(CTransposeInterval* pTarget, int nPosition, int nAccidental,
                             CTransposeInterval* pSource, int nStrategy);

    // The step index of a position byte (128 = the bottom staff line) in
    // this context's clef: 0 is a C, 7 steps an octave; 0..69 are kept.
    int StepIndex(int nPosition) const;
    // Every step takes the alteration the key gives it; a key outside
    // -7..+7 clears them and marks the guard.
    void ResetAlterations(int nKey);
    // The pitch number of a position with the running alterations.
    int PitchOf(int nPosition) const;
    // The running alteration of a step index; 0 outside the table.
    int GetAlteration(int nStepIndex) const;
    // Sets a running alteration; outside the table nothing is written and,
    // with bMarkGuard, the guard is marked.
    void SetAlteration(int nStepIndex, int nAlteration, bool bMarkGuard);

    // Position bytes of the low 16 bits of a pitch word and back.
    static int PositionFromWord(DWORD nWord) { return int((nWord & 0xFFFF) - 0x7F80) & 0xFF; }
    static DWORD WordFromPosition(int nPosition) { return DWORD(0x7F80 + (nPosition & 0xFF)); }
};

// Roots and basses of chord symbols moved by a number of semitones and
// spelled by the sharps or flats of a key.
class CChordTransposer {
public:
    CChordTransposer(int nShift, int nAskForChord) : m_nShift(nShift), m_nAskForChord(nAskForChord) {}
    // A root or bass byte (letter 1..7 in the low 6 bits, 0x40 sharp, 0x80
    // flat) moved by the shift; spelled with flats for a key below 0. A
    // byte without a letter stays as it is.
    BYTE TransposeRoot(BYTE nRoot, int nSpellingKey) const;
    int GetShift() const { return m_nShift; }
    int GetAskForChord() const { return m_nAskForChord; }

private:
    int m_nShift = 0;
    int m_nAskForChord = 0;
};

// The whole request, from the Transpose command to the worker.
class TransposeJob {
public:
    // Copies the selection's measures (none without a selection); the job
    // is not armed.
    TransposeJob(ScoreContext* pContext, const CScoreSelection* pRange, int nFromMeasure, int nThroughMeasure,
                 int nInitialKey, int nTargetKey, int nStaff, int nVoice, BOOL bAdjustStems, BOOL bTransposeSymbols,
                 int nMode, int nStrategy, BOOL bMoveRests);

    // Stores the interval and the transaction and arms the job. Clef mode:
    // the target clef type and the octaves; key mode: the fifths and the
    // direction; pitch mode: the semitones and the direction.
    void SetInterval(CTransaction* pTransaction, int nValue, int nDirection, int nAskForChord);

    ScoreContext* m_pContext = nullptr;
    std::vector<CMeasure*> m_measures;
    int m_nFromMeasure = 0;
    int m_nThroughMeasure = 0;
    int m_nInitialKey = 0;
    int m_nTargetKey = 0;
    int m_nStaff = -1;
    int m_nVoice = -1;
    BOOL m_bAdjustStems = TRUE;
    BOOL m_bMoveRests = FALSE;
    BOOL m_bTransposeSymbols = TRUE;
    int m_nMode = TRANSPOSE_MODE_KEY;
    int m_nStrategy = TRANSPOSE_LINK_ACCIDENTALS;
    BOOL m_bFailed = FALSE;
    CTransaction* m_pTransaction = nullptr;
    int m_nValue = 0;
    int m_nDirection = TRANSPOSE_STAY;
    int m_nAskForChord = 0;
    BYTE m_bArmed = 0;
    // The ties met at transposed notes, each once, mended at the end.
    std::vector<CTieChunkData*> m_ties;
};

// The worker: 1 when it ran (the job's failed flag tells how), 0 when it
// refused an unarmed job (the dialog's cancel flag is set then).
int TransposeSelection(TransposeJob* pJob, CProgressDlg* pProgress);
// Runs the worker as the task of a progress dialog; its result.
int RunTransposeTask(TransposeJob* pJob);

} // namespace qv
