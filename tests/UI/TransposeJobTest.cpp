// The transposition engine: intervals of key, pitch and clef mode, the key
// wraps, the spelling of single pitches and chord-symbol roots, and the
// worker over measures of a score (notes, key signatures, clefs, ties,
// failures).
#include "UI/TransposeJob.h"

#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "Score/GuchLibrary.h"
#include "Score/GuitarChord.h"
#include "Score/GuitarChunkData.h"
#include "Score/KeySignature.h"
#include "Score/Note.h"
#include "Score/NoteFixtures.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/ScoreGrid.h"
#include "Score/Stem.h"
#include "Score/Tie.h"
#include "UI/ProgressDlg.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {
namespace {

struct KeyIntervalCase {
    int nFrom;
    int nTo;
    int nDirection;
    int nSteps;
    int nSemitones;
};

// Target context's steps and semitones for a key-mode move.
std::pair<int, int> KeyModeInterval(int nFrom, int nTo, int nDirection)
{
    CTransposeInterval source;
    CTransposeInterval target;
    target.m_nMode = source.m_nMode = TRANSPOSE_MODE_KEY;
    target.m_nFromKey = source.m_nFromKey = nFrom;
    target.m_nToKey = source.m_nToKey = nTo;
    CTransposeInterval::Compute(&target, &source, nDirection, nTo - nFrom);
    return {target.m_nSteps, target.m_nSemitones};
}

TEST(TransposeInterval, KeyModeGivesTheWorkedIntervalsBetweenTonics)
{
    const KeyIntervalCase cases[] = {
        {0, 1, TRANSPOSE_UP, 4, 7},       {0, 1, TRANSPOSE_DOWN, -3, -5},   {0, 1, TRANSPOSE_CLOSEST, -3, -5},
        {0, 2, TRANSPOSE_UP, 1, 2},       {0, 2, TRANSPOSE_DOWN, -6, -10},  {0, 2, TRANSPOSE_CLOSEST, 1, 2},
        {0, -1, TRANSPOSE_UP, 3, 5},      {0, -1, TRANSPOSE_DOWN, -4, -7},  {0, -1, TRANSPOSE_CLOSEST, 3, 5},
        {0, 7, TRANSPOSE_UP, 7, 13},      {0, 7, TRANSPOSE_DOWN, -7, -11},  {0, 7, TRANSPOSE_CLOSEST, 0, 1},
        {0, -7, TRANSPOSE_UP, 7, 11},     {0, -7, TRANSPOSE_DOWN, -7, -13}, {0, -7, TRANSPOSE_CLOSEST, 0, -1},
        {-7, 6, TRANSPOSE_CLOSEST, 3, -5}, {2, -3, TRANSPOSE_CLOSEST, 1, 1},
        // The same key: up and down an octave, closest and "stay" nothing.
        {3, 3, TRANSPOSE_UP, 7, 12},      {3, 3, TRANSPOSE_DOWN, -7, -12},  {3, 3, TRANSPOSE_CLOSEST, 0, 0},
        {0, 2, TRANSPOSE_STAY, 0, 0},
    };
    for (const KeyIntervalCase& c : cases) {
        const auto [nSteps, nSemitones] = KeyModeInterval(c.nFrom, c.nTo, c.nDirection);
        EXPECT_EQ(nSteps, c.nSteps) << c.nFrom << " -> " << c.nTo << " direction " << c.nDirection;
        EXPECT_EQ(nSemitones, c.nSemitones) << c.nFrom << " -> " << c.nTo << " direction " << c.nDirection;
    }
}

TEST(TransposeInterval, PitchModeStepsFollowTheSemitoneTableBothWays)
{
    const int steps[13] = {0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6, 7};
    for (int nSemitones = -12; nSemitones <= 12; ++nSemitones) {
        CTransposeInterval source;
        CTransposeInterval target;
        target.m_nMode = TRANSPOSE_MODE_PITCH;
        CTransposeInterval::Compute(&target, &source, TRANSPOSE_CLOSEST, nSemitones);
        const int nExpected = nSemitones < 0 ? -steps[-nSemitones] : steps[nSemitones];
        EXPECT_EQ(target.m_nSteps, nExpected) << nSemitones;
        EXPECT_EQ(target.m_nSemitones, nSemitones);
        EXPECT_EQ(target.m_nSpellingKey, nSemitones);
    }
}

TEST(TransposeInterval, ClefModeKeepsTheSoundingPitchAndAddsOctaves)
{
    CTransposeInterval source;
    CTransposeInterval target;
    target.m_nMode = TRANSPOSE_MODE_CLEF;
    target.m_nClef = 2;
    CTransposeInterval::Compute(&target, &source, TRANSPOSE_STAY, 0);
    EXPECT_EQ(target.m_nSteps, 12);
    EXPECT_EQ(target.m_nSemitones, -20);
    CTransposeInterval::Compute(&target, &source, TRANSPOSE_STAY, 1);
    EXPECT_EQ(target.m_nSteps, 19);
    EXPECT_EQ(target.m_nSemitones, -8);
}

TEST(TransposeInterval, KeysOutsideSevenFifthsWrapRoundTheCircle)
{
    const std::pair<int, int> wraps[] = {{8, -4}, {19, 7}, {-8, 4}, {7, 7}, {-7, -7}, {12, 0}};
    for (const auto& [nKey, nWrapped] : wraps) {
        CTransposeInterval source;
        CTransposeInterval target;
        target.m_nMode = TRANSPOSE_MODE_KEY;
        target.m_nToKey = source.m_nToKey = nKey;
        target.m_nSpellingKey = nKey;
        target.m_nFromKey = nKey;
        CTransposeInterval::Compute(&target, &source, TRANSPOSE_STAY, 0);
        EXPECT_EQ(target.m_nToKey, nWrapped) << nKey;
        EXPECT_EQ(source.m_nToKey, nWrapped) << nKey;
        EXPECT_EQ(target.m_nSpellingKey, nWrapped) << nKey;
        EXPECT_EQ(WrapKeyFifths(nKey), nWrapped) << nKey;
    }
    // A major with 5 more fifths: 8 sharps become 4 flats; E flat major 6
    // fifths down, 9 flats, becomes A major.
    EXPECT_EQ(WrapKeyFifths(3 + 5), -4);
    EXPECT_EQ(WrapKeyFifths(-3 - 6), 3);
    EXPECT_EQ(WrapKeyFifths(-20), 4);
}

// A position byte of a note n steps above the bottom line.
constexpr int kTransposeBottomLine = 128;
constexpr int kTransposeE4 = kTransposeBottomLine;      // bottom line of the treble staff
constexpr int kTransposeF4 = kTransposeBottomLine + 1;

struct SpellingContexts {
    CTransposeInterval source;
    CTransposeInterval target;
    SpellingContexts(int nFrom, int nTo, int nDirection)
    {
        target.m_nMode = source.m_nMode = TRANSPOSE_MODE_KEY;
        target.m_nFromKey = source.m_nFromKey = nFrom;
        target.m_nToKey = source.m_nToKey = nTo;
        CTransposeInterval::Compute(&target, &source, nDirection, nTo - nFrom);
        source.ResetAlterations(nFrom);
        target.ResetAlterations(target.m_nToKey);
    }
    int Transpose(int nPosition, int nAccidental, int nStrategy = TRANSPOSE_LINK_ACCIDENTALS)
    {
        return CTransposeInterval::TransposeNote(&target, nPosition, nAccidental, &source, nStrategy);
    }
};

TEST(TransposeInterval, NotesAreSpelledAgainstTheRunningAlterations)
{
    // C -> D up: E4 becomes the F sharp of D major, written without accidental.
    SpellingContexts toD(0, 2, TRANSPOSE_UP);
    EXPECT_EQ(toD.Transpose(kTransposeE4, 0), kTransposeF4);

    // C -> B flat down: a written F sharp becomes E natural.
    SpellingContexts toBFlat(0, -2, TRANSPOSE_DOWN);
    EXPECT_EQ(toBFlat.Transpose(kTransposeF4, TRANSPOSE_ACC_SHARP), kTransposeE4 | (TRANSPOSE_ACC_NATURAL << 8));
    // ... and the E natural holds for the rest of the measure: a second F
    // sharp (no accidental written, the running sharp applies) needs none.
    EXPECT_EQ(toBFlat.Transpose(kTransposeF4, 0), kTransposeE4);

    // Keys unchanged, notes left in place: F sounds on, the key of D asks
    // for a natural.
    SpellingContexts stay(0, 2, TRANSPOSE_STAY);
    EXPECT_EQ(stay.Transpose(kTransposeF4, 0), kTransposeF4 | (TRANSPOSE_ACC_NATURAL << 8));
}

TEST(TransposeInterval, PitchModeSharpensOnTheSameStepAndSpellsThirdsTwoStepsUp)
{
    const auto pitchContexts = [](int nSemitones) {
        SpellingContexts contexts(0, 0, TRANSPOSE_STAY);
        contexts.target.m_nMode = contexts.source.m_nMode = TRANSPOSE_MODE_PITCH;
        CTransposeInterval::Compute(&contexts.target, &contexts.source, TRANSPOSE_STAY, nSemitones);
        return contexts;
    };
    const int nC4 = kTransposeBottomLine - 2;
    SpellingContexts up1 = pitchContexts(1);
    EXPECT_EQ(up1.Transpose(nC4, 0), nC4 | (TRANSPOSE_ACC_SHARP << 8));
    SpellingContexts up3 = pitchContexts(3);
    EXPECT_EQ(up3.Transpose(nC4, 0), (nC4 + 2) | (TRANSPOSE_ACC_FLAT << 8)); // E flat, not D sharp
    // The flat now runs on that step: the next C needs no accidental.
    EXPECT_EQ(up3.Transpose(nC4, 0), nC4 + 2);
}

TEST(TransposeInterval, StrategyKeepLineSpaceWritesWhatTheStepNeeds)
{
    // C -> B flat down: an E (step from F) would need F flat; keeping line
    // and space keeps it, linking accidentals spells it E natural.
    SpellingContexts keep(0, -2, TRANSPOSE_DOWN);
    const int nG4 = kTransposeBottomLine + 2;
    // G down a major second is F: natural in B flat major, no accidental.
    EXPECT_EQ(keep.Transpose(nG4, 0, TRANSPOSE_KEEP_LINE_SPACE), kTransposeF4);
    // A written G flat down a major second is F flat on the same line.
    EXPECT_EQ(keep.Transpose(nG4, TRANSPOSE_ACC_FLAT, TRANSPOSE_KEEP_LINE_SPACE),
              kTransposeF4 | (TRANSPOSE_ACC_FLAT << 8));
    SpellingContexts link(0, -2, TRANSPOSE_DOWN);
    EXPECT_EQ(link.Transpose(nG4, TRANSPOSE_ACC_FLAT), kTransposeE4 | (TRANSPOSE_ACC_NATURAL << 8));
}

// Pitch mode with "Enharmonically": each pitch on the step of its spellings
// with the fewest accidentals, the spelling the key gives among equals, the
// interval's own spelling otherwise.
TEST(TransposeInterval, EnharmonicallyTakesTheSpellingWithFewestAccidentals)
{
    const auto pitchContexts = [](int nKey, int nSemitones) {
        SpellingContexts contexts(nKey, nKey, TRANSPOSE_STAY);
        contexts.target.m_nMode = contexts.source.m_nMode = TRANSPOSE_MODE_PITCH;
        CTransposeInterval::Compute(&contexts.target, &contexts.source, TRANSPOSE_STAY, nSemitones);
        contexts.source.ResetAlterations(nKey);
        contexts.target.ResetAlterations(nKey);
        return contexts;
    };
    const int nC4 = kTransposeBottomLine - 2;
    const int nB3 = nC4 - 1;
    const int nD4 = nC4 + 1;
    const int nE4 = nC4 + 2;
    const int nF4 = nC4 + 3;
    const int nG4 = nC4 + 4;
    const int nA4 = nC4 + 5;
    const int nB4 = nC4 + 6;
    const int nEnharmonically = TRANSPOSE_KEEP_LINE_SPACE | TRANSPOSE_SPELL_ENHARMONICALLY;
    const struct {
        int nKey;
        int nSemitones;
        int nFrom;
        int nFromAccidental;
        int nInterval;    // as the interval spells it (keep line-space)
        int nEnharmonic;  // with "Enharmonically" (no sign written where the key gives it)
        int nLinked;      // as linked accidentals spell it
    } cases[] = {
        // C major, up a semitone: B sharp becomes C, E sharp F, F double sharp G.
        {0, 1, nB3, 0, nB3 | (TRANSPOSE_ACC_SHARP << 8), nC4, nC4},
        {0, 1, nE4, 0, nE4 | (TRANSPOSE_ACC_SHARP << 8), nF4, nF4},
        {0, 1, nF4, TRANSPOSE_ACC_SHARP, nF4 | (TRANSPOSE_ACC_DOUBLE_SHARP << 8), nG4, nG4},
        // ... C sharp stays: D flat has as many accidentals.
        {0, 1, nC4, 0, nC4 | (TRANSPOSE_ACC_SHARP << 8), nC4 | (TRANSPOSE_ACC_SHARP << 8),
         nC4 | (TRANSPOSE_ACC_SHARP << 8)},
        // B flat major, up a semitone: A sharp is the B flat of the key.
        {-2, 1, nA4, 0, nA4 | (TRANSPOSE_ACC_SHARP << 8), nB4, nB4},
        // D major, down a semitone: E flat keeps its spelling, where linked
        // accidentals would write D sharp.
        {2, -1, nE4, 0, nE4 | (TRANSPOSE_ACC_FLAT << 8), nE4 | (TRANSPOSE_ACC_FLAT << 8),
         nD4 | (TRANSPOSE_ACC_SHARP << 8)},
    };
    for (const auto& c : cases) {
        const std::string strCase = std::to_string(c.nKey) + " " + std::to_string(c.nSemitones) + " " +
                                    std::to_string(c.nFrom);
        EXPECT_EQ(pitchContexts(c.nKey, c.nSemitones).Transpose(c.nFrom, c.nFromAccidental, TRANSPOSE_KEEP_LINE_SPACE),
                  c.nInterval) << strCase;
        EXPECT_EQ(pitchContexts(c.nKey, c.nSemitones).Transpose(c.nFrom, c.nFromAccidental, nEnharmonically),
                  c.nEnharmonic) << strCase;
        EXPECT_EQ(pitchContexts(c.nKey, c.nSemitones).Transpose(c.nFrom, c.nFromAccidental, TRANSPOSE_LINK_ACCIDENTALS),
                  c.nLinked) << strCase;
    }
}

TEST(TransposeInterval, StepIndexesOutsideTheTableMarkTheTargetOnlyWhenWritten)
{
    SpellingContexts contexts(0, 2, TRANSPOSE_UP);
    const int nTopStep = 91 + CTransposeInterval::kStepCount - 1; // step index 69, a B
    contexts.Transpose(nTopStep, 0); // needs C sharp at index 70
    EXPECT_NE(contexts.target.m_nGuard, 0);
    SpellingContexts low(0, 0, TRANSPOSE_CLOSEST);
    low.Transpose(10, TRANSPOSE_ACC_SHARP); // a written sharp far below: read, never written
    EXPECT_EQ(low.source.m_nGuard, 0);
}

TEST(ChordTransposer, RootsAreSpelledByTheTargetKey)
{
    // A in D major -> E flat major closest (1 semitone): B flat, not A sharp.
    EXPECT_EQ(CChordTransposer(1, 0).TransposeRoot(0x06, WrapKeyFifths(-3)), 0x87);
    // D major -> E major up a whole tone: B.
    EXPECT_EQ(CChordTransposer(2, 0).TransposeRoot(0x06, WrapKeyFifths(4)), 0x07);
    // Downwards past C, with sharps and flats in the source byte.
    EXPECT_EQ(CChordTransposer(-3, 0).TransposeRoot(0x41, 0), 0x46);  // C sharp -> A sharp
    EXPECT_EQ(CChordTransposer(-1, 0).TransposeRoot(0x81, -1), 0x87); // C flat -> B flat
    EXPECT_EQ(CChordTransposer(5, 0).TransposeRoot(0x00, 0), 0x00);   // no bass stays none
}

// ------------------------------------------------------------- the worker

constexpr DWORD kTransposeTrebleC4 = 0x87FFE; // position word of middle C in the treble clef

struct TransposeScene {
    test::ScoreGrid grid{1, 2};
    std::vector<CNoteChunk*> notes;

    // A scale of quarter notes from middle C, one note per step, in measure 0.
    void AddScale(int nCount)
    {
        for (int i = 0; i < nCount; ++i)
            notes.push_back(test::AddNote(grid, grid.Measure(0, 0), 2000 + i * 3000, kTransposeTrebleC4 + DWORD(i), 0));
    }
    // Runs an armed job over measure 0 as one step "Transpose".
    int Run(int nMode, int nValue, int nDirection, TransposeJob** ppJob = nullptr, int nAskForChord = 0,
            int nStrategy = TRANSPOSE_LINK_ACCIDENTALS)
    {
        job = std::make_unique<TransposeJob>(nullptr, nullptr, 1, 1, 0, 0, -1, -1, FALSE, TRUE, nMode, nStrategy,
                                             FALSE);
        job->m_measures = {grid.Measure(0, 0)};
        grid.Transaction()->Begin(IDS_UNDO_TRANSPOSE);
        job->SetInterval(grid.Transaction(), nValue, nDirection, nAskForChord);
        const int nResult = TransposeSelection(job.get(), nullptr);
        grid.Transaction()->End();
        if (ppJob != nullptr)
            *ppJob = job.get();
        return nResult;
    }
    std::unique_ptr<TransposeJob> job;
};

TEST(TransposeSelection, CMajorScaleUpToDMajorIsOneStepWithTwoSharpsAndNoAccidentals)
{
    TransposeScene scene;
    scene.AddScale(8);
    ASSERT_EQ(scene.Run(TRANSPOSE_MODE_KEY, 2, TRANSPOSE_UP), 1);
    EXPECT_FALSE(scene.job->m_bFailed);
    for (size_t i = 0; i < scene.notes.size(); ++i) {
        EXPECT_EQ(scene.notes[i]->GetPitchWord(), kTransposeTrebleC4 + DWORD(i) + 1) << i;
        EXPECT_EQ(scene.notes[i]->GetAccidental(), 0) << i;
    }
    const CKeySignatureChunk* pKey = scene.grid.Measure(0, 0)->GetKeySignature();
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(pKey->GetAccidentalCount(), 2);
    EXPECT_EQ(pKey->GetAccidentalKind(), CKeySignatureChunk::KIND_SHARPS);
    // The measure after the range keeps its key.
    const CKeySignatureChunk* pNext = scene.grid.Measure(0, 1)->GetKeySignature();
    EXPECT_TRUE(pNext == nullptr || pNext->GetAccidentalCount() == 0);
    EXPECT_EQ(scene.grid.History().GetStepCount(), 1 + 8); // eight note insertions before
    EXPECT_EQ(scene.grid.History().GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_TRANSPOSE);

    ASSERT_TRUE(scene.grid.History().Undo());
    for (size_t i = 0; i < scene.notes.size(); ++i)
        EXPECT_EQ(scene.notes[i]->GetPitchWord(), kTransposeTrebleC4 + DWORD(i)) << i;
}

TEST(TransposeSelection, ClefModeTrebleToBassRaisesNotesTwelveStepsAndRestoresTheClefAfter)
{
    TransposeScene scene;
    scene.AddScale(3);
    ASSERT_EQ(scene.Run(TRANSPOSE_MODE_CLEF, 2, 0), 1);
    for (size_t i = 0; i < scene.notes.size(); ++i) {
        EXPECT_EQ(scene.notes[i]->GetPitchWord(), kTransposeTrebleC4 + DWORD(i) + 12) << i;
        EXPECT_EQ(scene.notes[i]->GetAccidental(), 0) << i;
    }
    ASSERT_NE(scene.grid.Measure(0, 0)->GetStartClef(), nullptr);
    EXPECT_EQ(scene.grid.Measure(0, 0)->GetStartClef()->GetType(), 2);
    ASSERT_NE(scene.grid.Measure(0, 1)->GetStartClef(), nullptr);
    EXPECT_EQ(scene.grid.Measure(0, 1)->GetStartClef()->GetType(), 1);
}

TEST(TransposeSelection, PitchModeKeepsTheKeyAndRefusesAnUnarmedJob)
{
    TransposeScene scene;
    scene.AddScale(1);
    ASSERT_EQ(scene.Run(TRANSPOSE_MODE_PITCH, 1, TRANSPOSE_UP), 1);
    EXPECT_EQ(scene.notes[0]->GetPitchWord(), kTransposeTrebleC4);
    EXPECT_EQ(scene.notes[0]->GetAccidental(), TRANSPOSE_ACC_SHARP);
    const CKeySignatureChunk* pKey = scene.grid.Measure(0, 0)->GetKeySignature();
    EXPECT_TRUE(pKey == nullptr || pKey->GetAccidentalCount() == 0);

    TransposeJob unarmed(nullptr, nullptr, 1, 1, 0, 0, -1, -1, FALSE, TRUE, TRANSPOSE_MODE_KEY, 1, FALSE);
    unarmed.m_measures = {scene.grid.Measure(0, 0)};
    CProgressDlg progress;
    EXPECT_EQ(TransposeSelection(&unarmed, &progress), 0);
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_EQ(scene.notes[0]->GetPitchWord(), kTransposeTrebleC4);
}

TEST(TransposeSelection, ANoteBeyondTheStepTableFailsTheJobButKeepsWhatWasDone)
{
    TransposeScene scene;
    scene.AddScale(1);
    // Step index 69 (the table's last) in the treble clef.
    CNoteChunk* pHigh = test::AddNote(scene.grid, scene.grid.Measure(0, 0), 30000, (0x7F80 + 91 + 69) | 0x80000, 0);
    TransposeJob* pJob = nullptr;
    ASSERT_EQ(scene.Run(TRANSPOSE_MODE_KEY, 2, TRANSPOSE_UP, &pJob), 1);
    EXPECT_TRUE(pJob->m_bFailed);
    EXPECT_EQ(scene.notes[0]->GetPitchWord(), kTransposeTrebleC4 + 1);
    EXPECT_EQ(pHigh->GetPitchWord() & 0xFFFF, DWORD(0x7F80 + 91 + 70));
}

TEST(TransposeSelection, ChordSymbolsTakeTheRootOfTheNewKeyAndMoveWithTheNotes)
{
    TransposeScene scene;
    CTransaction* pTransaction = scene.grid.Transaction();
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    scene.grid.Measure(0, 0)->SetKeySignatureUndoable(pTransaction, 2, CKeySignatureChunk::KIND_SHARPS, true);
    CGuitarChunkData data;
    data.SetRoot(0x06); // A
    data.SetBass(0x42); // D sharp
    CGuitarChordChunk* pChord = CGuitarChordChunk::InsertUndoable(pTransaction, scene.grid.Measure(0, 0), 1000, data, 0);
    pTransaction->End();
    ASSERT_NE(pChord, nullptr);
    const int nPosition = pChord->GetPitchPos();
    // D major to E flat major, closest: up a minor second.
    ASSERT_EQ(scene.Run(TRANSPOSE_MODE_KEY, -5, TRANSPOSE_CLOSEST), 1);
    EXPECT_EQ(pChord->GetChordData().Root(), 0x87); // B flat, not A sharp
    EXPECT_EQ(pChord->GetChordData().Bass(), 0x03); // E
    EXPECT_EQ(pChord->GetPitchPos(), nPosition + 0x100);
    EXPECT_EQ(scene.grid.Measure(0, 0)->GetKeySignature()->GetFifths(), -3);
}

// Keys beyond seven sharps or flats: up an augmented fourth from A major is
// D sharp major, nine sharps, written as E flat major with its notes and
// chord symbols spelled there (a diminished fifth up, the same sound); down
// a diminished fifth from E flat major is B double flat major, nine flats,
// written as A major. A chord symbol after a clef inside the measure is
// spelled in the measure's new key too.
TEST(TransposeSelection, KeysBeyondSevenFifthsAreWrittenInTheirEnharmonicKey)
{
    const struct {
        int nKey;
        int nValue;
        int nDirection;
        int nWrittenKey;
        int nFirstStep; // of the three scale notes from the tonic, from middle C
        int nNewFirstStep;
        BYTE nRoot;
        BYTE nNewRoot;
    } cases[] = {
        {3, 6, TRANSPOSE_UP, -3, 5, 9, 0x06, 0x83},     // A B C sharp -> E flat F G; A -> E flat
        {-3, -6, TRANSPOSE_DOWN, 3, 2, -2, 0x83, 0x06}, // E flat F G -> A B C sharp; E flat -> A
        {-3, 1, TRANSPOSE_UP, -2, 2, 6, 0x86, 0x83},    // to B flat major: A flat -> E flat, after a clef
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nKey * 100 + c.nValue);
        TransposeScene scene;
        CTransaction* pTransaction = scene.grid.Transaction();
        pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        scene.grid.Measure(0, 0)->SetKeySignatureUndoable(
            pTransaction, std::abs(c.nKey), c.nKey < 0 ? CKeySignatureChunk::KIND_FLATS : CKeySignatureChunk::KIND_SHARPS,
            true);
        pTransaction->End();
        for (int i = 0; i < 3; ++i)
            scene.notes.push_back(test::AddNote(scene.grid, scene.grid.Measure(0, 0), 2000 + i * 3000,
                                                kTransposeTrebleC4 + DWORD(c.nFirstStep + i), 0));
        // The third case's chord symbol follows a treble clef in the measure.
        if (c.nValue == 1)
            scene.grid.InsertClef(scene.grid.Measure(0, 0), 9000, 1);
        pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CGuitarChunkData data;
        data.SetRoot(c.nRoot);
        CGuitarChordChunk* pChord =
            CGuitarChordChunk::InsertUndoable(pTransaction, scene.grid.Measure(0, 0), 10000, data, 0);
        pTransaction->End();
        ASSERT_NE(pChord, nullptr);
        TransposeJob* pJob = nullptr;
        ASSERT_EQ(scene.Run(TRANSPOSE_MODE_KEY, c.nValue, c.nDirection, &pJob, 0, TRANSPOSE_KEEP_LINE_SPACE), 1);
        EXPECT_FALSE(pJob->m_bFailed);
        EXPECT_EQ(scene.grid.Measure(0, 0)->GetKeySignature()->GetFifths(), c.nWrittenKey);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(scene.notes[size_t(i)]->GetPitchWord(), kTransposeTrebleC4 + DWORD(c.nNewFirstStep + i)) << i;
            EXPECT_EQ(scene.notes[size_t(i)]->GetAccidental(), 0) << i; // the written key gives each
        }
        EXPECT_EQ(pChord->GetChordData().Root(), c.nNewRoot);
    }
}

// A chord symbol's diagram belongs to its old root: after the move the
// library's first variant of the new label replaces it; a label the library
// lacks keeps its diagram, or is the user's choice when asked for.
TEST(TransposeSelection, ATransposedChordSymbolTakesTheLibrarysDiagramOfItsNewName)
{
    CGuchLibrary library;
    ASSERT_GT(library.LoadLibrary(), 0);
    CGuitarChunkData c;
    c.SetRoot(0x01);
    CGuitarChunkData d;
    d.SetRoot(0x02);
    ASSERT_GE(library.FindLabel(c, 0), 0);
    const CGuitarChunkData cShape = library[library.FindLabel(c, 0)];
    const CGuitarChunkData dShape = library[library.FindLabel(d, 0)];
    ASSERT_FALSE(std::equal(cShape.bytes.begin() + CGuitarChunkData::kGrid, cShape.bytes.end(),
                            dShape.bytes.begin() + CGuitarChunkData::kGrid))
        << "the library's C and D have one diagram";

    static int s_nAsked = 0;
    s_nAsked = 0;
    SetGuitarChordDialog([](CGuitarChordChunk*, CGuchLibrary*, int*) {
        ++s_nAsked;
        return IDCANCEL;
    });
    for (const int nAsk : {0, 1}) {
        SCOPED_TRACE(nAsk);
        TransposeScene scene;
        CTransaction* pTransaction = scene.grid.Transaction();
        pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CGuitarChordChunk* pChord = CGuitarChordChunk::InsertUndoable(pTransaction, scene.grid.Measure(0, 0), 1000, cShape, 0);
        // C(b13): no such chord in the library.
        CGuitarChunkData odd = cShape;
        odd.SetAugmentation("(b13)");
        CGuitarChordChunk* pOdd = CGuitarChordChunk::InsertUndoable(pTransaction, scene.grid.Measure(0, 0), 9000, odd, 0);
        pTransaction->End();
        ASSERT_NE(pChord, nullptr);
        ASSERT_NE(pOdd, nullptr);

        ASSERT_EQ(scene.Run(TRANSPOSE_MODE_KEY, 2, TRANSPOSE_UP, nullptr, nAsk), 1);
        EXPECT_EQ(pChord->GetChordData(), dShape) << "the C shape stayed under the D";
        CGuitarChunkData oddInD = odd;
        oddInD.SetRoot(0x02);
        EXPECT_EQ(pOdd->GetChordData(), oddInD);
        EXPECT_EQ(s_nAsked, nAsk) << "asked only for the label the library lacks";
        s_nAsked = 0;

        ASSERT_TRUE(scene.grid.History().Undo());
        EXPECT_EQ(pChord->GetChordData(), cShape);
        EXPECT_EQ(pOdd->GetChordData(), odd);
    }
    SetGuitarChordDialog(nullptr);
}

TEST(TransposeSelection, ATieWhoseEndWasNotTransposedPullsTheEndNoteAlong)
{
    TransposeScene scene;
    CNoteChunk* pStart = test::AddNote(scene.grid, scene.grid.Measure(0, 0), 30000, kTransposeTrebleC4, 0);
    CNoteChunk* pEnd = test::AddNote(scene.grid, scene.grid.Measure(0, 1), 2000, kTransposeTrebleC4, 0);
    scene.grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_NE(pStart->CreateTieUndoable(scene.grid.Transaction(), pEnd, false, true), nullptr);
    scene.grid.Transaction()->End();
    ASSERT_EQ(scene.Run(TRANSPOSE_MODE_KEY, 2, TRANSPOSE_UP), 1);
    EXPECT_EQ(pStart->GetPitchWord(), kTransposeTrebleC4 + 1);
    EXPECT_EQ(pEnd->GetPitchWord(), kTransposeTrebleC4 + 1);
}

} // namespace
} // namespace qv
