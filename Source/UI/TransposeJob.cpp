/*
 * Transposes the measures of a job by key, by semitones or into another clef, recording each score
 * change on the job's transaction. TransposeSelection walks the measures with one source and one
 * target interval. For each measure, Compute fixes the distance in steps and semitones, the
 * running alterations are reset to the two keys, and TransposeNote respells the chunks in list
 * order, since each accidental affects the notes after it. Key signatures and clefs are written
 * only after the notes, because the note pass reads the old ones. Ties are gathered on the way and
 * mended at the end. SetInterval has to arm the job before it runs.
 */
#include "UI/TransposeJob.h"

#include "MIDI/MidiMeasure.h"
#include "Score/Arc.h"
#include "Score/Beam.h"
#include "Score/Clef.h"
#include "Score/DurationChunk.h"
#include "Score/GuitarChord.h"
#include "Score/GuitarChunkData.h"
#include "Score/KeySignature.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpGuitarChord.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Rest.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/SystemManager.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/Tie.h"
#include "Score/VerticalEvent.h"
#include "Score/Pagging/ScoreSelection.h"
#include "UI/ProgressDlg.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

// Semitones of the steps C..B in C major.
constexpr int kTransposeMajorSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
// Tonic semitone and tonic step by number of sharps 0..7.
constexpr int kTransposeTonicSemitones[8] = {0, 7, 2, 9, 4, 11, 6, 1};
constexpr int kTransposeTonicSteps[8] = {0, 4, 1, 5, 2, 6, 3, 0};
// The order in which key signatures add sharps (F C G D A E B) and flats
// (B E A D G C F), as steps.
constexpr int kTransposeSharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};
constexpr int kTransposeFlatOrder[7] = {6, 2, 5, 1, 4, 0, 3};
// Spellings of the semitones 0..11 as chord-symbol root bytes.
constexpr BYTE kTransposeSharpRoots[12] = {0x01, 0x41, 0x02, 0x42, 0x03, 0x04, 0x44, 0x05, 0x45, 0x06, 0x46, 0x07};
constexpr BYTE kTransposeFlatRoots[12] = {0x01, 0x82, 0x02, 0x83, 0x03, 0x04, 0x85, 0x05, 0x86, 0x06, 0x87, 0x07};

// How far a clef shifts what a staff position means, in steps and in C major semitones, against a
// clef with both at 0. The two columns agree: -12 steps from C is the E two octaves down, 4 - 24 =
// -20 semitones.
struct TransposeClefOffsets {
    int nType;
    int nDiatonic;
    int nChromatic;
};
constexpr TransposeClefOffsets kTransposeClefOffsets[] = {
    {1, 0, 0},    {2, -12, -20}, {3, -4, -7},  {4, -6, -10}, {5, -8, -13},
    {6, 7, 12},   {7, -7, -12},  {8, -5, -8},  {9, -19, -32}, {12, -2, -3},
    // The two-octave clefs: a further octave from their octave clefs.
    {CClefChunk::TYPE_TREBLE_15_ABOVE, 14, 24}, {CClefChunk::TYPE_TREBLE_15_BELOW, -14, -24},
    {CClefChunk::TYPE_BASS_15_ABOVE, 2, 4},     {CClefChunk::TYPE_BASS_15_BELOW, -26, -44},
};

// Rounds towards minus infinity, where plain C++ division rounds towards zero, so steps below
// index 0 land in the octave below: -1 by 7 gives -1, and TransposeFloorMod then gives 6. The
// divisor must be positive.
int TransposeFloorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int TransposeFloorMod(int a, int b)
{
    return a - b * TransposeFloorDiv(a, b);
}

// Null for a type not in the table; both offset functions then answer 0, which treats such a clef
// like type 1.
const TransposeClefOffsets* FindTransposeClef(int nType)
{
    for (const TransposeClefOffsets& entry : kTransposeClefOffsets) {
        if (entry.nType == nType)
            return &entry;
    }
    return nullptr;
}

// The alteration of the step (0 = C) that the key's signature gives it.
int KeyAlterationOfStep(int nKey, int nStep)
{
    // A key of n accidentals alters the first n steps of its order table: with 2 sharps, steps 3
    // and 0 (F and C) give 1. The cap at 7 keeps the index inside the table for larger keys.
    for (int i = 0; i < std::min(std::abs(nKey), 7); ++i) {
        if (nKey > 0 && kTransposeSharpOrder[i] == nStep)
            return 1;
        if (nKey < 0 && kTransposeFlatOrder[i] == nStep)
            return -1;
    }
    return 0;
}

// The alteration an accidental byte writes; false for a byte that writes
// none (0 to 3).
bool AccidentalAlteration(int nCode, int* pAlteration)
{
    switch (nCode) {
    case TRANSPOSE_ACC_NATURAL:
        *pAlteration = 0;
        return true;
    case TRANSPOSE_ACC_FLAT:
        *pAlteration = -1;
        return true;
    case TRANSPOSE_ACC_DOUBLE_FLAT:
        *pAlteration = -2;
        return true;
    case TRANSPOSE_ACC_SHARP:
        *pAlteration = 1;
        return true;
    case TRANSPOSE_ACC_DOUBLE_SHARP:
        *pAlteration = 2;
        return true;
    default:
        break;
    }
    // A code from 4 up that matches none of the cases above still counts as a written sign and
    // cancels the running alteration, as a natural does.
    if ((nCode & 0xFC) != 0) {
        *pAlteration = 0;
        return true;
    }
    return false;
}

// Turns the -1 for an alteration beyond a double sign into 0, no sign; left as -1 it would pass
// through the mask of MakeTransposeResult as code 0xFF.
int CodeOf(int nAlteration)
{
    const int nCode = AlterationToAccidental(nAlteration);
    return nCode < 0 ? 0 : nCode;
}

// Packs both answers of TransposeNote into one int: position in the low byte, accidental code in
// the next. Code 0 means that no sign is written, which differs from a written natural.
int MakeTransposeResult(int nPosition, int nCode)
{
    return (nPosition & 0xFF) | ((nCode & 0xFF) << 8);
}

// The key of a measure in fifths: its governing key signature's count,
// negative for flats; 0 without one.
int MeasureKeyFifths(const CMeasure* pMeasure)
{
    const CKeySignatureChunk* pKey = pMeasure->GetKeySignature();
    return pKey != nullptr ? pKey->GetFifths() : 0;
}

int MeasureStartClefType(const CMeasure* pMeasure)
{
    const CClefChunk* pClef = pMeasure->GetStartClef();
    return pClef != nullptr ? pClef->GetType() : CClefChunk::TYPE_TREBLE;
}

// A tie is met from both of its notes, so it is added once, in the order first met. The cast also
// drops null and other kinds of chunk data.
void CollectTransposeTie(std::vector<CTieChunkData*>* pTies, CLongChunkData* pData)
{
    auto* pTie = dynamic_cast<CTieChunkData*>(pData);
    if (pTie != nullptr && std::find(pTies->begin(), pTies->end(), pTie) == pTies->end())
        pTies->push_back(pTie);
}

// Averages the low words of the notes' pitch words, where 0x8004 is the middle line. Without notes
// it gives the middle line itself. The division drops the fraction, so 0x8004 with 0x8005 averages
// to 0x8004 and counts as on the line.
int AverageNotePosition(const std::vector<const CStemChunk*>& stems)
{
    long long nSum = 0;
    int nCount = 0;
    for (const CStemChunk* pStem : stems) {
        for (const CNoteChunk* pNote : pStem->GetNotes()) {
            nSum += pNote->GetPitchWord() & 0xFFFF;
            ++nCount;
        }
    }
    return nCount == 0 ? 0x8004 : int(nSum / nCount);
}

// Stems of a single-voice measure point away from where the notes now lie.
void AdjustTransposedStem(CTransaction* pTransaction, CStemChunk* pStem)
{
    // A beam turns as a whole, by the average over all its chords. This runs after each chord is
    // moved, so early calls mix moved and unmoved notes; the call for the beam's last chord in the
    // measure sees all of that measure's notes moved and settles the direction.
    if (auto* pBeam = dynamic_cast<CBeamChunkData*>(pStem->GetBeam())) {
        std::vector<const CStemChunk*> stems;
        for (CDurationChunk* pMember : pBeam->GetStems()) {
            if (auto* pChord = dynamic_cast<CStemChunk*>(pMember))
                stems.push_back(pChord);
        }
        const int nAverage = AverageNotePosition(stems);
        const bool bUp = !pStem->IsStemDown();
        if ((nAverage > 0x8004 && bUp) || (nAverage <= 0x8004 && !bUp))
            pBeam->FlipUndoable(pTransaction);
        return;
    }
    const int nHeight = pStem->GetStemHeight();
    if (nHeight == 0)
        return;
    // A positive height is a stem up. Notes above the middle line want it down, notes on or below
    // it want it up; negating the height turns the stem and keeps its length.
    const int nPosition = AverageNotePosition({pStem});
    if ((nPosition > 0x8004 && nHeight > 0) || (nPosition <= 0x8004 && nHeight < 0))
        pStem->SetHeightUndoable(pTransaction, -nHeight);
}

// The tie ending at the note and each earlier tie of its chain lie below
// the notes when the new position is on or below the middle line.
void SetTieSidesAfterMove(CTransaction* pTransaction, CNoteChunk* pNote, DWORD nLowWord)
{
    const int nBelow = nLowWord <= 0x8004 ? 1 : 0;
    CNoteChunk* pCurrent = pNote;
    // The count bounds the walk should the ties ever form a ring; a tie that starts at its own
    // note is caught by the check further down.
    for (int nGuard = 0; pCurrent != nullptr && nGuard < 4096; ++nGuard) {
        auto* pTie = dynamic_cast<CTieChunkData*>(pCurrent->GetTie(0));
        if (pTie == nullptr)
            break;
        if (pTie->GetProperty(CTieChunkData::kPropertyBelow) != nBelow)
            pTie->SetPropertyUndoable(pTransaction, CTieChunkData::kPropertyBelow, nBelow);
        CNoteChunk* pPrevious = pTie->GetStartNote();
        if (pPrevious == pCurrent)
            break;
        pCurrent = pPrevious;
    }
}

} // namespace

// Brings a key back into -7..7 by multiples of twelve fifths, which keeps the tonic's sound and
// changes its spelling. 9 sharps become (9 - 8) mod 12 - 4 = -3, three flats; -8 becomes 4. Keys
// already in range stay, so wrapping twice changes nothing.
int WrapKeyFifths(int nKey)
{
    // The fewest whole turns of twelve fifths.
    if (nKey > 7)
        return TransposeFloorMod(nKey - 8, 12) - 4;
    if (nKey < -7)
        return 4 - TransposeFloorMod(-nKey - 8, 12);
    return nKey;
}

int ClefDiatonicOffset(int nClefType)
{
    const TransposeClefOffsets* pEntry = FindTransposeClef(nClefType);
    return pEntry != nullptr ? pEntry->nDiatonic : 0;
}

int ClefChromaticOffset(int nClefType)
{
    const TransposeClefOffsets* pEntry = FindTransposeClef(nClefType);
    return pEntry != nullptr ? pEntry->nChromatic : 0;
}

// Gives -1 for an alteration beyond a double sharp or flat, as no single sign writes it; CodeOf
// turns that into no sign.
int AlterationToAccidental(int nAlteration)
{
    switch (nAlteration) {
    case 0:
        return TRANSPOSE_ACC_NATURAL;
    case 1:
        return TRANSPOSE_ACC_SHARP;
    case 2:
        return TRANSPOSE_ACC_DOUBLE_SHARP;
    case -1:
        return TRANSPOSE_ACC_FLAT;
    case -2:
        return TRANSPOSE_ACC_DOUBLE_FLAT;
    default:
        return -1;
    }
}

// Flat keys give the negated value of the matching sharp key, to be reduced mod 12 by the caller:
// one flat gives -7, which is 5, the F. KeyTonicStep works the same way mod 7: -4 is 3, again F.
int KeyTonicSemitone(int nKey)
{
    if (nKey < -7 || nKey > 7)
        return 0;
    return nKey >= 0 ? kTransposeTonicSemitones[nKey] : -kTransposeTonicSemitones[-nKey];
}

int KeyTonicStep(int nKey)
{
    if (nKey < -7 || nKey > 7)
        return 0;
    return nKey >= 0 ? kTransposeTonicSteps[nKey] : -kTransposeTonicSteps[-nKey];
}

// ---------------------------------------------------------------- interval

int CTransposeInterval::StepIndex(int nPosition) const
{
    // Index 0 is a C: position 91 in a clef with offset 0. The running alterations are kept by
    // this index and not by position, so they stay right across a clef change within the measure.
    return nPosition - 91 + ClefDiatonicOffset(m_nClef);
}

// Steps outside the table read as unaltered, matching SetAlteration, which stores nothing for
// them.
int CTransposeInterval::GetAlteration(int nStepIndex) const
{
    if (nStepIndex < 0 || nStepIndex >= kStepCount)
        return 0;
    return m_alterations[nStepIndex];
}

// Sets the alteration for the rest of the measure at this one step; the same letter in other
// octaves keeps its own. With bMarkGuard a step outside the table raises m_nGuard, which ends as a
// failed job; the source side passes false and drops it quietly.
void CTransposeInterval::SetAlteration(int nStepIndex, int nAlteration, bool bMarkGuard)
{
    if (nStepIndex < 0 || nStepIndex >= kStepCount) {
        if (bMarkGuard)
            m_nGuard = 1;
        return;
    }
    m_alterations[nStepIndex] = static_cast<signed char>(nAlteration);
}

// Starts a measure: the key's alterations are laid over every octave of the table, which ends the
// accidentals left by the measure before. m_nGuard is raised here but not cleared, so one bad
// measure marks the whole run.
void CTransposeInterval::ResetAlterations(int nKey)
{
    std::fill(std::begin(m_alterations), std::end(m_alterations), static_cast<signed char>(0));
    if (nKey < -7 || nKey > 7) {
        // No row of the key tables serves such a key: the measure is
        // reported as failed rather than spelled against a wrong key.
        m_nGuard = 1;
        return;
    }
    for (int nOctave = 0; nOctave < kStepCount / 7; ++nOctave) {
        for (int nStep = 0; nStep < 7; ++nStep)
            m_alterations[nOctave * 7 + nStep] = static_cast<signed char>(KeyAlterationOfStep(nKey, nStep));
    }
}

// The pitch under the running alterations. The clef's chromatic offset comes on top of the steps
// that StepIndex has already shifted, so values of two clefs compare only after the difference of
// their offsets is added, as Compute does in clef mode. With offset 0, position 95 is index 4: 7
// plus its alteration; position 90 is index -1: 11 - 12 = -1.
int CTransposeInterval::PitchOf(int nPosition) const
{
    const int s = StepIndex(nPosition);
    return ClefChromaticOffset(m_nClef) + kTransposeMajorSemitones[TransposeFloorMod(s, 7)] + GetAlteration(s) +
           12 * TransposeFloorDiv(s, 7);
}

// Works out how many steps and semitones the target lies from the source, and brings the target
// key into range on the way. It can be called again after a clef change: the key is then already
// wrapped, so the turns come out as 0. The target alterations must be reset after the first call,
// as the key may have changed here.
void CTransposeInterval::Compute(CTransposeInterval* pTarget, CTransposeInterval* pSource, int nDirection,
                                 int nValue)
{
    CTransposeInterval& T = *pTarget;
    CTransposeInterval& S = *pSource;
    // A multiple of twelve, added to all three keys so they keep naming the same target. From 3
    // sharps by +6 the target is 9, the turns are -12 and the key becomes -3, so notes and chord
    // symbols are spelled with flats.
    const int nTurns = WrapKeyFifths(T.m_nToKey) - T.m_nToKey;
    T.m_nToKey += nTurns;
    T.m_nSpellingKey += nTurns;
    S.m_nToKey += nTurns;

    const int A = T.m_nFromKey;
    const int B = T.m_nToKey;
    if (nDirection != TRANSPOSE_STAY && A != B) {
        // The upward distance between the tonics, d in 0..6 steps and f in 0..11 semitones.
        // Reduced separately, the two can fall an octave apart at spellings that sound alike,
        // which the next lines repair: from 7 flats to 5 sharps, C flat to B, d is 6 but f is 0,
        // so f becomes 12.
        const int d = TransposeFloorMod(KeyTonicStep(B) - KeyTonicStep(A) + 56, 7);
        int f = TransposeFloorMod(KeyTonicSemitone(B) - KeyTonicSemitone(A) + 96, 12);
        if (d == 0 && f >= 10)
            f -= 12;
        else if (d >= 6 && f <= 2)
            f += 12;
        // The same tonic an octave lower: C to G is 4 steps and 7 semitones up, so down it is -3
        // and -5.
        if (nDirection == TRANSPOSE_DOWN) {
            T.m_nSteps = d - 7;
            T.m_nSemitones = f - 12;
        } else if (nDirection == TRANSPOSE_CLOSEST) {
            // More than three steps up is nearer going down: C to G (4) goes down a fourth, C to F
            // (3) goes up one.
            if (d > 3) {
                T.m_nSteps = d - 7;
                T.m_nSemitones = f - 12;
            } else {
                T.m_nSteps = d;
                T.m_nSemitones = f > 6 ? f - 12 : f;
            }
        } else {
            T.m_nSteps = d;
            T.m_nSemitones = f;
        }
        if (T.m_nSteps == 0 && nDirection == TRANSPOSE_UP) {
            // An upward move is never a unison.
            T.m_nSteps = 7;
            T.m_nSemitones += 12;
        }
        return;
    }

    switch (T.m_nMode) {
    case TRANSPOSE_MODE_PITCH: {
        T.m_nSemitones = nValue;
        T.m_nSpellingKey = nValue;
        // Finds a step count to go with the semitones. The tonic table is tried first: 7 gives 4
        // steps, 1 gives 0. Amounts it lacks are taken as one above an entry and one step further:
        // 3 is 2 + 1, so 2 steps; 12 is 11 + 1, so 7 steps. The count is a starting point, which
        // TransposeNote corrects where the step does not fit.
        const int m = std::abs(nValue);
        int nSteps = 0;
        bool bFound = false;
        for (int i = 0; i < 8 && !bFound; ++i) {
            if (kTransposeTonicSemitones[i] == m) {
                nSteps = kTransposeTonicSteps[i];
                bFound = true;
            }
        }
        for (int j = 0; j < 8 && !bFound; ++j) {
            if (kTransposeTonicSemitones[j] + 1 == m) {
                nSteps = kTransposeTonicSteps[j] + 1;
                bFound = true;
            }
        }
        T.m_nSteps = nValue < 0 ? -nSteps : nSteps;
        break;
    }
    case TRANSPOSE_MODE_CLEF:
        // nValue counts octaves here. The semitones carry the difference of the clef offsets
        // because PitchOf adds each clef's own. From clef 1 to clef 2 with no octaves this gives
        // -20 semitones and 12 steps: position 91, pitch 0, goes to 103, whose pitch in clef 2 is
        // also -20.
        T.m_nSemitones = 12 * nValue + ClefChromaticOffset(T.m_nClef) - ClefChromaticOffset(S.m_nClef);
        T.m_nSteps = 7 * nValue + ClefDiatonicOffset(S.m_nClef) - ClefDiatonicOffset(T.m_nClef);
        break;
    default:
        // Reached when the key does not change or the notes are to stay. Up and down then mean a
        // whole octave. Otherwise the distance is 0, and under a new key the notes keep their
        // pitch and just get respelled.
        if (nDirection == TRANSPOSE_DOWN) {
            T.m_nSteps = -7;
            T.m_nSemitones = -12;
        } else if (nDirection == TRANSPOSE_UP) {
            T.m_nSteps = 7;
            T.m_nSemitones = 12;
        } else {
            T.m_nSteps = 0;
            T.m_nSemitones = 0;
        }
        break;
    }
}

// Moves one note and spells it against the target's running alterations. It updates both tables,
// so notes must come in the order they are read. From C to D major, F sharp at 94 has pitch 6 and
// wants 8; position 95 is G with pitch 7, so it takes a sharp. A later F without a sign still
// reads as F sharp, and its G then needs no sign.
int CTransposeInterval::TransposeNote(CTransposeInterval* pTarget, int nPosition, int nAccidental,
                                      CTransposeInterval* pSource, int nStrategy)
{
    CTransposeInterval& T = *pTarget;
    CTransposeInterval& S = *pSource;
    const int p = nPosition & 0xFF;

    // What the written accidental sets for the rest of the measure.
    int nWritten = 0;
    if (AccidentalAlteration(nAccidental, &nWritten))
        S.SetAlteration(S.StepIndex(p), nWritten, false);
    const int nWanted = S.PitchOf(p) + T.m_nSemitones;

    int q = p + T.m_nSteps;
    int h = T.StepIndex(q);
    int g = 0;
    int nCode = 0;
    bool bFound = false;
    // Starts at the estimated position and steps towards the wanted pitch until the alteration
    // needed there is at most a double sign. The last try does not move, so q and h still belong
    // together when the loop runs out.
    for (int nTry = 0; nTry < 12; ++nTry) {
        h = T.StepIndex(q);
        const int nPitch = T.PitchOf(q);
        if (nPitch == nWanted)
            return MakeTransposeResult(q, 0); // the running alteration gives it
        // The alteration this step needs, measured from its natural pitch. It can be 0 although
        // the pitch did not match: a C natural wanted while C sharp is running gets a written
        // natural.
        g = nWanted - (nPitch - T.GetAlteration(h));
        if (std::abs(g) <= 2) {
            nCode = CodeOf(g);
            bFound = true;
            break;
        }
        if (nTry < 11)
            q += g > 2 ? 1 : -1;
    }
    // No position within reach fits: the note stays at the last one tried, with the sign of the
    // alteration already running there.
    if (!bFound) {
        const int nRunning = T.GetAlteration(h);
        nCode = nRunning >= -2 && nRunning <= 2 ? CodeOf(nRunning) : 0;
    }

    if (bFound && g != 0 && (nStrategy & TRANSPOSE_SPELL_ENHARMONICALLY) != 0) {
        // The neighbouring steps' spellings of the same pitch, by how far
        // each step's own pitch lies from it: a smaller alteration wins.
        const int qWritten = q;
        for (const int nSide : {-1, 1}) {
            const int qSide = qWritten + nSide;
            const int hSide = T.StepIndex(qSide);
            const int nPitchSide = T.PitchOf(qSide);
            const int gSide = nWanted - (nPitchSide - T.GetAlteration(hSide));
            // As many accidentals: the spelling the key gives wins, as it
            // needs no sign written.
            const bool bKeyGivesIt = nPitchSide == nWanted;
            if (std::abs(gSide) > std::abs(g) || (std::abs(gSide) == std::abs(g) && !bKeyGivesIt))
                continue;
            if (bKeyGivesIt)
                return MakeTransposeResult(qSide, 0);
            q = qSide;
            h = hSide;
            g = gSide;
            nCode = CodeOf(g);
        }
        T.SetAlteration(h, g, true);
        return MakeTransposeResult(q, nCode);
    }
    // Clears the flag that may still be set when no alteration was needed or no position fitted,
    // so that the comparison below sees the bare strategy.
    nStrategy &= ~TRANSPOSE_SPELL_ENHARMONICALLY;

    // A natural is the simplest sign there is, and this strategy wants the step kept whatever its
    // sign, so neither looks at a neighbour.
    if (g == 0 || nStrategy == TRANSPOSE_KEEP_LINE_SPACE) {
        T.SetAlteration(h, g, true);
        return MakeTransposeResult(q, nCode);
    }

    // Link accidentals: a spelling on the neighbouring step may read better.
    const int nStep = TransposeFloorMod(h, 7);
    const bool bEorB = nStep == 2 || nStep == 6;
    const bool bCorF = nStep == 0 || nStep == 3;
    int nMove = 0;
    // Doubles look to the step on the side they lean to. Single sharps do so in flat keys or on E
    // and B, single flats in sharp keys or on C and F, where the neighbour is just a semitone
    // away.
    if (g == 2)
        nMove = 1;
    else if (g == -2)
        nMove = -1;
    else if (g == 1)
        nMove = (T.m_nToKey < 0 || bEorB) ? 1 : 0;
    else if (g == -1)
        nMove = (T.m_nToKey > 0 || bCorF) ? -1 : 0;
    if (nMove == 0) {
        T.SetAlteration(h, g, true);
        return MakeTransposeResult(q, nCode);
    }

    const int q2 = q + nMove;
    const int h2 = T.StepIndex(q2);
    const int nPitch2 = T.PitchOf(q2);
    if (nPitch2 == nWanted)
        return MakeTransposeResult(q2, 0);
    const int g2 = nWanted - (nPitch2 - T.GetAlteration(h2));
    // The neighbour must come out natural or carry a sign that suits the key. In a flat key F
    // sharp becomes G flat. B double sharp there would become C sharp, which is refused, so the
    // first spelling is written after all.
    const bool bTake = g2 == 0 || (g2 == 1 && T.m_nToKey >= 0) || (g2 == -1 && T.m_nToKey <= 0) ||
                       (g == -1 && bCorF) || (g == 1 && bEorB);
    if (bTake) {
        T.SetAlteration(h2, g2, true);
        return MakeTransposeResult(q2, CodeOf(g2));
    }
    T.SetAlteration(h, g, true);
    return MakeTransposeResult(q, nCode);
}

// ---------------------------------------------------------------- chords

BYTE CChordTransposer::TransposeRoot(BYTE nRoot, int nSpellingKey) const
{
    // The low six bits are the letter, 1 to 7 for C to B, and 0x40 raises and 0x80 lowers it by a
    // semitone. Any other letter returns unchanged. B flat is 11 - 1 = 10; shifted by 3 it is 13,
    // so index 1, spelled from the flat table for a negative key and from the sharp table
    // otherwise.
    const int nLetter = nRoot & 0x3F;
    if (nLetter < 1 || nLetter > 7)
        return nRoot;
    int nSemitone = kTransposeMajorSemitones[nLetter - 1];
    if ((nRoot & 0x40) != 0)
        ++nSemitone;
    if ((nRoot & 0x80) != 0)
        --nSemitone;
    const int nTarget = TransposeFloorMod(nSemitone + m_nShift, 12);
    return nSpellingKey < 0 ? kTransposeFlatRoots[nTarget] : kTransposeSharpRoots[nTarget];
}

// ---------------------------------------------------------------- job

TransposeJob::TransposeJob(ScoreContext* pContext, const CScoreSelection* pRange, int nFromMeasure,
                           int nThroughMeasure, int nInitialKey, int nTargetKey, int nStaff, int nVoice,
                           BOOL bAdjustStems, BOOL bTransposeSymbols, int nMode, int nStrategy, BOOL bMoveRests)
    : m_pContext(pContext),
      m_nFromMeasure(nFromMeasure),
      m_nThroughMeasure(nThroughMeasure),
      m_nInitialKey(nInitialKey),
      m_nTargetKey(nTargetKey),
      m_nStaff(nStaff),
      m_nVoice(nVoice),
      m_bAdjustStems(bAdjustStems),
      m_bMoveRests(bMoveRests),
      m_bTransposeSymbols(bTransposeSymbols),
      m_nMode(nMode),
      m_nStrategy(nStrategy)
{
    // A range selection can list a measure more than once (its contents and
    // the measure itself); each is transposed once, in the order first met.
    if (pRange != nullptr) {
        for (CMeasure* pMeasure : pRange->GetMeasures()) {
            if (std::find(m_measures.begin(), m_measures.end(), pMeasure) == m_measures.end())
                m_measures.push_back(pMeasure);
        }
    }
}

// Arms the job; TransposeSelection refuses to run without it. The meaning of nValue follows the
// mode: fifths to add to each measure's key, semitones, or the new clef's type. In clef mode
// nDirection carries the octaves to move instead of a direction. The transaction is held by
// pointer and must outlive the run.
void TransposeJob::SetInterval(CTransaction* pTransaction, int nValue, int nDirection, int nAskForChord)
{
    m_pTransaction = pTransaction;
    m_nValue = nValue;
    m_nDirection = nDirection;
    m_nAskForChord = nAskForChord;
    m_bArmed = 1;
}

namespace {

// Transposes one measure's chunks (step 3 of the worker).
void TransposeMeasure(TransposeJob* pJob, CMeasure* pMeasure, CTransposeInterval* pSource,
                      CTransposeInterval* pTarget)
{
    CTransaction* pTransaction = pJob->m_pTransaction;
    CTransposeInterval& S = *pSource;
    CTransposeInterval& T = *pTarget;
    const int nMode = pJob->m_nMode;
    const int nVoices = pMeasure->CountUsedVoices();

    // The intervals are shared by all measures, so each measure sets its clef, keys and mode
    // afresh. In clef mode the target clef is left alone, as TransposeSelection set it for the
    // whole run.
    S.m_nClef = MeasureStartClefType(pMeasure);
    if (nMode != TRANSPOSE_MODE_CLEF)
        T.m_nClef = S.m_nClef;
    const int K = MeasureKeyFifths(pMeasure);
    // The key the measure goes to as written (Compute takes it round the
    // circle with the target key when it leaves -7..+7).
    T.m_nSpellingKey = nMode == TRANSPOSE_MODE_PITCH ? K : K + pJob->m_nValue;
    T.m_nFromKey = K;
    T.m_nToKey = nMode == TRANSPOSE_MODE_KEY ? K + pJob->m_nValue : K;
    T.m_nMode = nMode;
    S.m_nFromKey = K;
    S.m_nToKey = T.m_nToKey;
    S.m_nMode = nMode;
    CTransposeInterval::Compute(&T, &S, pJob->m_nDirection, pJob->m_nValue);
    // The source reads notes under the old key, the target spells them under the new one. This
    // waits for Compute, which may have wrapped the target key.
    S.ResetAlterations(K);
    T.ResetAlterations(T.m_nToKey);

    const int nStrategy = pJob->m_nStrategy;
    // The operations below reorder and replace list entries: walk the list
    // as it stood.
    pMeasure->ForEachChunkStillListed([&](CMeasureChunk* pChunk) {
        const DWORD nTag = pChunk->GetTag();
        if (nTag == TAG_CLEF) {
            // From here on the source follows the written clefs. In clef mode that changes the
            // distance to the fixed target clef, so it is computed again; in the other modes both
            // clefs move together and the distance stays the same.
            S.m_nClef = static_cast<CClefChunk*>(pChunk)->GetType();
            if (nMode != TRANSPOSE_MODE_CLEF)
                T.m_nClef = S.m_nClef;
            // The measure's key stays what spells its chord symbols (the
            // interval's fifths, taken for a key here, spelled B flat as A
            // sharp after a clef in a measure going to B flat major).
            CTransposeInterval::Compute(&T, &S, pJob->m_nDirection, pJob->m_nValue);
            return;
        }
        if (nTag == TAG_GUITAR_CHORD) {
            auto* pChord = static_cast<CGuitarChordChunk*>(pChunk);
            if (nMode == TRANSPOSE_MODE_KEY && pJob->m_bTransposeSymbols) {
                const CChordTransposer transposer(T.m_nSemitones, pJob->m_nAskForChord);
                CGuitarChunkData data = pChord->GetChordData();
                if (data.Root() != 0)
                    data.SetRoot(transposer.TransposeRoot(data.Root(), T.m_nSpellingKey));
                if (data.Bass() != 0)
                    data.SetBass(transposer.TransposeRoot(data.Bass(), T.m_nSpellingKey));
                pTransaction->Execute(
                    new COpGuitarChordChunkChange(pChord, data, pChord->GetAppearanceOverride()));
                // The old diagram is the old root's: the library's variant of
                // the new label replaces it, or the user picks one.
                pChord->RefreshFromLibrary(pTransaction, transposer.GetAskForChord() != 0
                                                             ? CGuitarChordChunk::REFRESH_ASK_WHEN_UNKNOWN
                                                             : CGuitarChordChunk::REFRESH_QUIET);
            }
            // The pitch lies in bits 8 to 23; the outer bytes are carried over. The symbol moves
            // like a note without accidental, and the sign in the result is dropped.
            const DWORD nWord = DWORD(pChord->GetPitchPos());
            const int r = CTransposeInterval::TransposeNote(
                &T, CTransposeInterval::PositionFromWord(nWord >> 8), 0, &S, nStrategy);
            const DWORD nNew = (nWord & 0xFF0000FFu) | (CTransposeInterval::WordFromPosition(r & 0xFF) << 8);
            if (nNew != nWord)
                pChord->SetPitchPosUndoable(pTransaction, int(nNew));
            return;
        }
        if (nTag == MakeTag("slu[") || nTag == MakeTag("slu]")) {
            // A slur's end is spelled like a note without accidental so that
            // the running alterations of the target follow it; the slur is
            // placed again from its chords, so the result is not stored.
            auto* pMarker = static_cast<CLongChunkEnd*>(pChunk);
            if (auto* pArc = dynamic_cast<CArcChunkData*>(pMarker->GetData())) {
                const DWORD nWord = DWORD(pArc->GetEndPitch(pMarker->IsStartMarker()));
                CTransposeInterval::TransposeNote(&T, CTransposeInterval::PositionFromWord(nWord >> 8), 0, &S,
                                                  nStrategy);
            }
            return;
        }
        if (nTag != TAG_VERTICAL_EVENT)
            return;
        auto* pEvent = static_cast<CVerticalEventChunk*>(pChunk);
        for (int nSlot = 0; nSlot < CVerticalEventChunk::kVoiceSlots; ++nSlot) {
            CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot);
            if (pVoice == nullptr)
                continue;
            const bool bVoiceChosen = pJob->m_nVoice == -1 || pJob->m_nVoice == pVoice->GetVoice();
            if (pVoice->GetTag() == TAG_CHORD && bVoiceChosen) {
                auto* pStem = static_cast<CStemChunk*>(pVoice);
                const std::vector<CNoteChunk*> notes = pStem->GetNotes();
                for (CNoteChunk* pNote : notes) {
                    // Ties are noted before the notes move, so that MendTransposedTies can later
                    // compare both ends, also where one end lies outside the chosen measures or
                    // voice.
                    CollectTransposeTie(&pJob->m_ties, pNote->GetTie(1));
                    CollectTransposeTie(&pJob->m_ties, pNote->GetTie(0));
                    const DWORD nWord = pNote->GetPitchWord();
                    const int r = CTransposeInterval::TransposeNote(
                        &T, CTransposeInterval::PositionFromWord(nWord), pNote->GetAccidental(), &S, nStrategy);
                    const DWORD nLow = CTransposeInterval::WordFromPosition(r & 0xFF);
                    const DWORD nNewWord = (nWord & 0x2F0000u) | nLow;
                    if (nNewWord != nWord)
                        pNote->SetPitchWordUndoable(pTransaction, nNewWord, true);
                    // Code 0 also removes a sign that is no longer needed, and a sign may change
                    // its kind: B flat from C to D major becomes C natural, so the flat turns into
                    // a natural.
                    const BYTE nCode = BYTE((r >> 8) & 0xFF);
                    if (nCode != pNote->GetAccidental())
                        pNote->SetAccidentalUndoable(pTransaction, nCode);
                    SetTieSidesAfterMove(pTransaction, pNote, nLow);
                }
                // With more than one voice the stem directions tell the voices apart, so they are
                // left. The slurs are refitted after this, when notes and stem have settled.
                if (nVoices == 1 && pJob->m_bAdjustStems)
                    AdjustTransposedStem(pTransaction, pStem);
                pStem->RefitSlursUndoable(pTransaction);
            } else if (pVoice->GetTag() == TAG_REST && pJob->m_bMoveRests) {
                // A rest is placed like a note without accidental; its upper word is kept and the
                // sign in the result is dropped.
                auto* pRest = static_cast<CRestChunk*>(pVoice);
                const DWORD nWord = pRest->GetBasePitch();
                const int r = CTransposeInterval::TransposeNote(&T, CTransposeInterval::PositionFromWord(nWord), 0,
                                                                &S, nStrategy);
                const DWORD nNew = (nWord & ~0xFFFFu) | CTransposeInterval::WordFromPosition(r & 0xFF);
                if (nNew != nWord)
                    pRest->SetBasePitchUndoable(pTransaction, nNew);
            } else if (pVoice->GetTag() == TAG_TAB_CHORD && bVoiceChosen) {
                auto* pTabStem = static_cast<CTabulatureStemChunk*>(pVoice);
                const std::vector<CTabulatureNoteChunk*> notes = pTabStem->GetNotes();
                for (CTabulatureNoteChunk* pNote : notes) {
                    // Tablature notes take the semitones alone: no step, no sign and no running
                    // alteration is involved.
                    if (T.m_nSemitones != 0)
                        pNote->SetSoundingPitch(pNote->GetSoundingPitch(true) + T.m_nSemitones, pTransaction);
                }
            }
        }
    });

    if (auto* pMidi = dynamic_cast<CMidiMeasure*>(pMeasure->GetMidiPartner()))
        pMidi->Resynchronize(true);
}

// Ties whose two notes drifted apart: the end note follows the start note.
void MendTransposedTies(TransposeJob* pJob)
{
    CTransaction* pTransaction = pJob->m_pTransaction;
    for (CTieChunkData* pTie : pJob->m_ties) {
        CNoteChunk* pStart = pTie->GetStartNote();
        CNoteChunk* pEnd = pTie->GetEndNote();
        if (pStart != nullptr && pEnd != nullptr && pStart->GetPitchWord() == pEnd->GetPitchWord())
            continue;
        // A tie that has lost a note, or whose note has no stem, has nothing to follow and is
        // removed as part of the same undo step.
        if (pStart == nullptr || pEnd == nullptr || pStart->GetStem() == nullptr || pEnd->GetStem() == nullptr) {
            pTie->DeleteUndoable(pTransaction, 0);
            continue;
        }
        // The end takes the start's position and keeps its own upper bits. An end outside the
        // range is thus drawn along with a moved start, and an end moved alone goes back to a
        // start that stayed.
        const DWORD nWord = (pEnd->GetPitchWord() & 0x2F0000u) | (pStart->GetPitchWord() & 0xFFFFu);
        pEnd->SetPitchWordUndoable(pTransaction, nWord, true);
        // Across a barline the tie itself carries the alteration on, so the end note shows no
        // sign.
        if (pStart->GetMeasure() != pEnd->GetMeasure() && pEnd->GetAccidental() != 0)
            pEnd->SetAccidentalUndoable(pTransaction, 0);
    }
}

} // namespace

// Runs the armed job inside the caller's transaction. It returns 0 when the job is missing or
// unarmed, before the score is touched, and 1 otherwise, even when a measure could not be spelled;
// the caller learns of that from m_bFailed.
int TransposeSelection(TransposeJob* pJob, CProgressDlg* pProgress)
{
    if (pProgress != nullptr)
        pProgress->BeginRange(3);
    if (pJob == nullptr || pJob->m_bArmed == 0 || pJob->m_pTransaction == nullptr) {
        if (pProgress != nullptr) {
            pProgress->SetCancelled();
            pProgress->EndRange();
        }
        return 0;
    }

    CTransposeInterval source;
    CTransposeInterval target;
    // In clef mode the job's value is the new clef and its direction the octaves. They are moved
    // here to where Compute expects them, with TRANSPOSE_STAY to keep it off the key branch. This
    // rewrites the job, so a clef job serves for one run.
    if (pJob->m_nMode == TRANSPOSE_MODE_CLEF) {
        target.m_nClef = pJob->m_nValue;
        pJob->m_nValue = pJob->m_nDirection;
        pJob->m_nDirection = TRANSPOSE_STAY;
    }
    CScore* pScore = nullptr;
    for (CMeasure* pMeasure : pJob->m_measures) {
        if (pMeasure == nullptr)
            continue;
        if (pScore == nullptr)
            pScore = pMeasure->GetScore();
        TransposeMeasure(pJob, pMeasure, &source, &target);
    }
    if (pProgress != nullptr)
        pProgress->Step(1);

    CTransaction* pTransaction = pJob->m_pTransaction;
    if (pJob->m_nMode == TRANSPOSE_MODE_KEY) {
        if (pProgress != nullptr)
            pProgress->BeginRange(std::max<int>(1, int(pJob->m_measures.size())));
        // Backwards, so that every measure reads its key as written before
        // an earlier measure changes it.
        for (auto it = pJob->m_measures.rbegin(); it != pJob->m_measures.rend(); ++it) {
            CMeasure* pMeasure = *it;
            if (pMeasure != nullptr) {
                const int nOld = MeasureKeyFifths(pMeasure);
                // Uses the same sum and wrapping as Compute, so the signature agrees with the
                // spelling the notes were given: 3 sharps by +6 is written as 3 flats. Each
                // measure moves from its own key, so key changes inside the range keep their
                // distance.
                const int d = WrapKeyFifths(nOld + pJob->m_nValue);
                if (d == nOld) {
                    if (pProgress != nullptr)
                        pProgress->Step(1);
                    continue;
                }
                pMeasure->SetKeySignatureUndoable(pTransaction, std::abs(d),
                                                  d < 0 ? CKeySignatureChunk::KIND_FLATS
                                                        : CKeySignatureChunk::KIND_SHARPS,
                                                  true);
            }
            if (pProgress != nullptr)
                pProgress->Step(1);
        }
        if (pProgress != nullptr)
            pProgress->EndRange();
    } else if (pJob->m_nMode == TRANSPOSE_MODE_CLEF) {
        if (pProgress != nullptr)
            pProgress->BeginRange(std::max<int>(1, int(pJob->m_measures.size())));
        // The clefs follow once all notes are placed, as the note pass has read each measure's old
        // clefs to know what its positions meant.
        for (CMeasure* pMeasure : pJob->m_measures) {
            if (pMeasure != nullptr)
                pMeasure->SetClefInRangeUndoable(pTransaction, target.m_nClef, -1, -1);
            if (pProgress != nullptr)
                pProgress->Step(1);
        }
        if (pProgress != nullptr)
            pProgress->EndRange();
    }
    if (pProgress != nullptr)
        pProgress->Step(1);

    MendTransposedTies(pJob);

    // Comes after the last key and clef change, and covers every part of the score, not just those
    // with chosen measures.
    if (pScore != nullptr) {
        for (int i = 0; i < pScore->GetPartCount(); ++i) {
            if (CPart* pPart = pScore->GetPart(i))
                pPart->GetSystemManager()->RelinkStaffContexts();
        }
    }
    if (target.m_nGuard != 0)
        pJob->m_bFailed = TRUE;
    if (pProgress != nullptr) {
        pProgress->Step(1);
        pProgress->EndRange();
    }
    return 1;
}

int RunTransposeTask(TransposeJob* pJob)
{
    // The work runs in the dialog's callback, and a 0 from TransposeSelection becomes a failed
    // run. Cancelling is turned off because TransposeSelection does not ask for it between
    // measures and has no way to stop half way.
    CProgressDlg dialog([pJob](CProgressDlg* pDialog) { return TransposeSelection(pJob, pDialog) != 0; });
    dialog.SetCancellable(false);
    return dialog.Run() ? 1 : 0;
}

} // namespace qv
