/*
 * Builds a score of a chosen size from a seed and reads the process's peak memory. Each part gets
 * its systems and time signatures first, then each staff its clef, keys and notes, and the layout
 * is done once at the end. One random generator runs through parts, staves and measures in that
 * order, so an added, dropped or moved draw changes all the music after it. The standard leaves
 * the distributions' algorithm open, so another standard library may give other notes for the same
 * seed.
 */
#include "YardstickScore.h"

#include "Shell/Quavermill4Doc.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <sys/resource.h>

#include <array>
#include <random>
#include <vector>

namespace qv {

namespace {

// Duration codes: 2 whole, 3 half, 4 quarter, 5 eighth.
// Rhythms of a 4/4 measure, as duration codes.
const std::vector<std::vector<int>> kFourFour = {
    {4, 4, 4, 4}, {3, 3}, {5, 5, 5, 5, 5, 5, 5, 5}, {3, 4, 4}, {4, 5, 5, 4, 4}, {2}, {5, 5, 4, 3},
};
// Rhythms of a 3/4 measure.
const std::vector<std::vector<int>> kThreeFour = {
    {4, 4, 4}, {3, 4}, {5, 5, 5, 5, 5, 5}, {4, 5, 5, 4}, {5, 5, 3},
};
constexpr DWORD kMiddleLine = 0x88004;

// Adds the notes it inserts to the caller's running count; rests and events that could not be
// inserted do not count.
void FillMeasure(CTransaction* pBuilder, CMeasure* pMeasure, const std::vector<int>& rhythm, std::mt19937& random,
                 int* pNotes)
{
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> step(-7, 7);
    const int count = int(rhythm.size());
    for (int i = 0; i < count; ++i) {
        // The middle of slot i when the measure's 0x8000 units are split evenly by event count,
        // whatever the durations: four events land at 4096, 12288, 20480 and 28672.
        const int place = int((2 * i + 1) * 0x8000LL / (2 * count));
        CVerticalEventChunk* pEvent = pBuilder->InsertVerticalEvent(pMeasure, place);
        if (pEvent == nullptr)
            continue;
        // One roll decides the whole event: 0 to 7 a rest, 8 to 91 a single note, 92 to 96 two
        // notes, 97 to 99 three.
        const int roll = percent(random);
        if (roll < 8) {
            pBuilder->InsertRest(pEvent, 0, rhythm[size_t(i)]);
            continue;
        }
        CStemChunk* pStem = pBuilder->InsertStem(pEvent, 0, rhythm[size_t(i)]);
        const DWORD root = DWORD(int(kMiddleLine) + step(random));
        pBuilder->InsertNote(pStem, root);
        ++*pNotes;
        // Some chords of a third or a triad.
        if (roll >= 92) {
            pBuilder->InsertNote(pStem, root + 2);
            ++*pNotes;
        }
        // Not an alternative to the test above: a roll of 98 passes both and stacks root, root + 2
        // and root + 4 on one stem.
        if (roll >= 97) {
            pBuilder->InsertNote(pStem, root + 4);
            ++*pNotes;
        }
    }
}

} // namespace

int BuildYardstickScore(CQuavermill4Doc* pDocument, uint32_t nSeed, YardstickSize size)
{
    auto* pScore = new CScore;
    pDocument->SetScore(pScore);
    pDocument->CreateTransaction();
    pScore->SetTitle("Yardstick");
    pScore->SetComposer("Seeded generator");
    // A builder without history: everything applies at once, as when a
    // score is loaded or imported.
    CTransaction builder(pDocument, nullptr, pDocument->GetIdCounter());
    std::mt19937 random(nSeed);
    std::uniform_int_distribution<int> percent(0, 99);
    int notes = 0;

    for (int p = 0; p < size.parts; ++p) {
        CPart* pPart = pScore->InsertPartUndoable(&builder, p);
        CSystemManager* pManager = pPart->GetSystemManager();
        // The last part gets a second staff, so a score of 16 parts has 17 staves.
        const bool bPiano = p == size.parts - 1;
        if (bPiano)
            pManager->InsertStaffUndoable(&builder, 0, 1);
        // Starts at 1 because the part already has system 0: 400 measures take 399 insertions.
        for (int m = 1; m < size.measures; ++m)
            pManager->InsertSystemUndoable(&builder, m, false);

        // 4/4 from the start, 3/4 for the middle fifth, 4/4 again after it.
        const int threeFourStart = size.measures * 2 / 5;
        // The end is exclusive: with 400 measures, 3/4 covers indices 160 to 239 and 4/4 returns
        // at 240.
        const int threeFourEnd = size.measures * 3 / 5;
        if (CTimeSignatureChunk* pTime = builder.InsertTimeSignature(pManager->GetSystem(0), builder.NewObjectId()))
            pTime->Set(4, 4, true);
        if (size.measures > threeFourEnd) {
            if (CTimeSignatureChunk* pTime =
                    builder.InsertTimeSignature(pManager->GetSystem(threeFourStart), builder.NewObjectId()))
                pTime->Set(3, 4, true);
            if (CTimeSignatureChunk* pTime =
                    builder.InsertTimeSignature(pManager->GetSystem(threeFourEnd), builder.NewObjectId()))
                pTime->Set(4, 4, true);
        }

        for (int s = 0; s < pManager->GetStaffCount(); ++s) {
            CStaff* pStaff = pManager->GetStaff(s);
            CClefChunk* pClef = builder.InsertClef(pStaff->GetMeasure(0), 0, builder.NewObjectId());
            if (pClef != nullptr && bPiano && s == 1) {
                pClef->SetType(CClefChunk::TYPE_BASS);
                // Refreshed after the type is set and before this staff gets its notes.
                pStaff->UpdateClefContexts();
            }
            // Two flats, then one sharp from the middle on.
            if (CKeySignatureChunk* pKey = builder.InsertKeySignature(builder.NewObjectId(), pStaff->GetMeasure(0)))
                pKey->Set(2, CKeySignatureChunk::KIND_FLATS, true);
            if (CKeySignatureChunk* pKey =
                    builder.InsertKeySignature(builder.NewObjectId(), pStaff->GetMeasure(size.measures / 2)))
                pKey->Set(1, CKeySignatureChunk::KIND_SHARPS, true);
            for (int m = 0; m < size.measures; ++m) {
                // Must use the same bounds as the time signatures above, or the rhythms would not
                // fill their measures.
                const bool bThree = m >= threeFourStart && m < threeFourEnd;
                const auto& rhythms = bThree ? kThreeFour : kFourFour;
                // The remainder picks the row: a draw of 45 among the seven 4/4 rhythms gives row
                // 3, a half and two quarters. As 100 is not a multiple of 7, the first two rows
                // come up slightly more often.
                const auto& rhythm = rhythms[size_t(percent(random)) % rhythms.size()];
                FillMeasure(&builder, pStaff->GetMeasure(m), rhythm, random, &notes);
            }
        }
    }
    pScore->RelayoutParts();
    return notes;
}

double PeakResidentMiB()
{
    // The peak covers the process's whole life and does not fall when memory is freed, so a later
    // reading includes whatever ran before it.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

} // namespace qv
