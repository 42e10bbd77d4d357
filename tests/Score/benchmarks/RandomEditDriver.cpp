/*
 * Makes seeded random edits on a score and checks that undo and redo bring back its saved bytes
 * exactly. RunRandomEdits has RunOnce build a document, save it as the baseline and ask
 * CRandomEdits for one edit per step, each wrapped in a transaction of its own. After an edit the
 * tables of parts, staves and columns are compared, and the caller's hook runs if the edit left an
 * undo step. Undo and redo are then tested either edit by edit or over the whole history at the
 * end. If the whole-history test fails, the same seed is run again edit by edit to find the
 * culprit. Failures come back as text that names the edit and the record where the bytes part.
 */
#include "RandomEditDriver.h"

#include "Ids/StringIds.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Clef.h"
#include "Score/DurationChunk.h"
#include "Score/KeySignature.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Note.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Slur.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <random>

namespace qv {

namespace {

using Bytes = std::vector<unsigned char>;

// The limit applies at each level that retries. RandomStem makes up to 12 calls of
// RandomDurationChunk, each drawing up to 12 measures, so one stem may cost 144 draws of a
// measure, and Tie may repeat that 12 times.
constexpr int kTries = 12;       // draws of a place before an edit kind gives up

// The attribute has the compiler check the arguments against the format string. It stands on a
// declaration of its own because GCC does not accept it on a definition. A std::string has to be
// passed as c_str(), since it cannot go through the variable arguments.
std::string Format(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pszFormat, ...)
{
    // Longer text is cut to 511 characters; vsnprintf never writes past the size it is given and
    // still ends the text with a zero.
    char buffer[512];
    va_list arguments;
    va_start(arguments, pszFormat);
    std::vsnprintf(buffer, sizeof buffer, pszFormat, arguments);
    va_end(arguments);
    return buffer;
}

// The highest byte becomes the first character, so 0x4E4F5445 reads "NOTE". Bytes outside
// printable ASCII turn into '?', which keeps a damaged tag from upsetting the report.
std::string TagText(DWORD nTag)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) {
        const char c = char((nTag >> (24 - 8 * i)) & 0xFF);
        text[size_t(i)] = c >= 32 && c < 127 ? c : '?';
    }
    return text;
}

// Where a measure stands, for the reports.
std::string Where(const CMeasure* pMeasure)
{
    const CStaff* pStaff = pMeasure->GetStaff();
    const CSystemManager* pManager = pMeasure->GetSystemManager();
    const CScore* pScore = pMeasure->GetScore();
    // The part is found by looking for the score's part that owns this system manager. The -1
    // stays in the text when there is no match, so a measure cut off from its score can still be
    // reported.
    int part = -1;
    if (pScore != nullptr && pManager != nullptr) {
        for (int i = 0; i < pScore->GetPartCount(); ++i)
            if (pScore->GetPart(i)->GetSystemManager() == pManager)
                part = i;
    }
    int staff = -1;
    if (pManager != nullptr) {
        for (int i = 0; i < pManager->GetStaffCount(); ++i)
            if (pManager->GetStaff(i) == pStaff)
                staff = i;
    }
    return Format("part %d, column %d, staff %d", part, pMeasure->GetSystemIndex(), staff);
}

std::string Describe(const CScoreObject* pObject)
{
    return Format("'%s' %u", TagText(pObject->GetTag()).c_str(), unsigned(pObject->GetId()));
}

// The record of the bytes that holds the offset, for the reports.
std::string RecordAt(const Bytes& bytes, size_t offset)
{
    // The reader works on a writer's buffer here, so the bytes are first copied into one.
    CRozWriter copy;
    copy.WriteBytes(bytes.data(), int(bytes.size()));
    CRozReader reader(copy, nullptr);
    // The file header is not a record and has to be passed before the first frame is read. The
    // length test comes first because memcmp would otherwise read past the end of a very short
    // buffer.
    if (bytes.size() >= 6 && (std::memcmp(bytes.data(), "ROZ ", 4) == 0 || std::memcmp(bytes.data(), "ZAVI", 4) == 0))
        reader.ReadHeader();
    while (reader.GetPosition() < reader.GetSize()) {
        const RozRecordFrame frame = reader.ReadRecordFrame();
        // A length smaller than the record header cannot belong to a whole record, and stepping on
        // by it could keep the loop in one place for ever.
        if (frame.length < ROZ_RECORD_HEADER_SIZE)
            break;
        // Records are walked in file order, so the first one that ends beyond the offset is the
        // one that holds it. A record that starts at 100 and ends at 140 answers for offset 112
        // with "at 100 (+12)".
        if (offset < size_t(frame.End()))
            return Format("record '%s' %u at %d (+%d)", TagText(frame.tag).c_str(), unsigned(frame.id), frame.start,
                          int(offset) - frame.start);
        // Jumping to the end skips whatever the record contains, so the report names the outer
        // record and not one nested inside it.
        reader.SetPosition(frame.End());
    }
    // Reached when the offset equals the size, which happens to the shorter of two files that
    // agree as far as it goes, and also when the walk broke off at a bad length.
    return "the end of the file";
}

std::string Difference(const Bytes& expected, const Bytes& actual)
{
    // If one file is the beginning of the other, the offset stops at the shorter length. With 10
    // bytes expected and 12 saved, the first 10 alike, the difference is at byte 10: the expected
    // side shows the end of the file and no bytes, the saved side its last two.
    size_t offset = 0;
    while (offset < expected.size() && offset < actual.size() && expected[offset] == actual[offset])
        ++offset;
    // The bytes from the difference on, as far as a record's field goes.
    const auto near = [offset](const Bytes& bytes) {
        std::string text;
        // At most eight bytes are shown, fewer near the end of the data.
        for (size_t i = offset; i < bytes.size() && i < offset + 8; ++i)
            text += Format("%02x", unsigned(bytes[i]));
        return text;
    };
    return Format("%zu bytes expected, %zu saved; first difference at byte %zu: %s expected (%s), %s saved (%s)",
                  expected.size(), actual.size(), offset, RecordAt(expected, offset).c_str(), near(expected).c_str(),
                  RecordAt(actual, offset).c_str(), near(actual).c_str());
}

// The part's tables agree: every system's measure of a staff is the
// staff's measure of that system (or both cells are empty, a deleted
// measure), and the measure names both. Empty when
// they do; a disagreement leaves a measure that outlives its staff.
std::string StructureFault(CQuavermill4Doc* pDocument)
{
    CScore* pScore = pDocument->GetScore();
    // A document without a score skips the loop and counts as having no fault.
    for (int p = 0; pScore != nullptr && p < pScore->GetPartCount(); ++p) {
        const CSystemManager* pManager = pScore->GetPart(p)->GetSystemManager();
        for (int s = 0; s < pManager->GetStaffCount(); ++s) {
            const CStaff* pStaff = pManager->GetStaff(s);
            // The counts are compared before the cells, because the loop below uses the column
            // index on the staff's own list as well.
            if (pStaff->GetMeasureCount() != pManager->GetSystemCount())
                return Format("part %d, staff %d lists %d measures for %d columns", p, s, pStaff->GetMeasureCount(),
                              pManager->GetSystemCount());
            for (int i = 0; i < pManager->GetSystemCount(); ++i) {
                const CSystem* pSystem = pManager->GetSystem(i);
                const CMeasure* pMeasure = pSystem->GetMeasure(s);
                // Checks the links in both directions: column and staff must hold the same
                // pointer, and the measure must point back to both. Two null cells are equal and
                // pass, while a measure known to just one side fails.
                if (pMeasure != pStaff->GetMeasure(i)
                    || (pMeasure != nullptr && (pMeasure->GetStaff() != pStaff || pMeasure->GetSystem() != pSystem)))
                    return Format("part %d, column %d, staff %d: the column and the staff do not name one measure "
                                  "naming them both",
                                  p, i, s);
            }
        }
    }
    return {};
}

// Chooses and carries out the edits. Every random decision comes from the one generator m_random,
// so the same seed on the same score repeats the same sequence. Adding, removing or reordering a
// single draw changes all the edits that follow it, and with them what a known seed reproduces.
class CRandomEdits {
public:
    CRandomEdits(CQuavermill4Doc* pDocument, uint32_t nSeed)
        : m_pDocument(pDocument)
        , m_random(nSeed)
    {
    }

    // One random edit in a step of its own; its description, or empty when
    // no edit could be made.
    std::string EditOnce(std::string* pKind);

private:
    using Edit = std::string (CRandomEdits::*)(CTransaction*);
    // One row of the edit table. The weight is a share of the sum of all weights, not a
    // percentage.
    struct Kind {
        const char* name;
        Edit edit;
        int weight;
    };
    static const std::vector<Kind>& Kinds();

    // Both bounds are included, and nLow must not exceed nHigh, which the distribution requires;
    // callers therefore rule out empty ranges first. The C++ standard fixes the output of mt19937
    // but not that of the distribution, so a seed may give other edits under another standard
    // library.
    int Draw(int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(m_random); }
    // The draw is 0 to 99, so Chance(20) holds for the 20 values 0 to 19.
    bool Chance(int nPercent) { return Draw(0, 99) < nPercent; }
    template <class T>
    T* Pick(const std::vector<T*>& items)
    {
        // An empty list gives null without using up a draw, so callers have to test the result.
        return items.empty() ? nullptr : items[size_t(Draw(0, int(items.size()) - 1))];
    }

    CSystemManager* RandomManager();
    CMeasure* RandomMeasure();
    std::vector<CVerticalEventChunk*> Events(const CMeasure* pMeasure) const;
    std::vector<CDurationChunk*> DurationChunks(const CMeasure* pMeasure) const;
    CDurationChunk* RandomDurationChunk();
    CStemChunk* RandomStem();
    CNoteChunk* RandomNote();
    int RandomMask();

    std::string InsertNote(CTransaction* pTransaction);
    std::string InsertRest(CTransaction* pTransaction);
    std::string DeleteNote(CTransaction* pTransaction);
    std::string DeleteDurationChunk(CTransaction* pTransaction);
    std::string ChangePitch(CTransaction* pTransaction);
    std::string ChangeDuration(CTransaction* pTransaction);
    std::string ChangeDots(CTransaction* pTransaction);
    std::string Transpose(CTransaction* pTransaction);
    std::string FlipStem(CTransaction* pTransaction);
    std::string InsertColumn(CTransaction* pTransaction);
    std::string DeleteColumn(CTransaction* pTransaction);
    std::string Tie(CTransaction* pTransaction);
    std::string DeleteTie(CTransaction* pTransaction);
    std::string Slur(CTransaction* pTransaction);
    std::string Hairpin(CTransaction* pTransaction);
    std::string DeleteSpanner(CTransaction* pTransaction);
    std::string DeleteChunk(CTransaction* pTransaction);
    std::string DeleteContents(CTransaction* pTransaction);
    std::string DeleteVoice(CTransaction* pTransaction);
    std::string DeleteMeasure(CTransaction* pTransaction);
    std::string MoveEvent(CTransaction* pTransaction);
    std::string Clef(CTransaction* pTransaction);
    std::string KeySignature(CTransaction* pTransaction);
    std::string Beam(CTransaction* pTransaction);

    CQuavermill4Doc* m_pDocument;
    std::mt19937 m_random;
};

// The weights add up to 87, so "insert note" with 12 is rolled about 14 times in 100. Because rows
// are chosen by running through the weights in order, moving a row changes what an existing seed
// does, just as a new weight would.
const std::vector<CRandomEdits::Kind>& CRandomEdits::Kinds()
{
    static const std::vector<Kind> kinds = {
        {"insert note", &CRandomEdits::InsertNote, 12},
        {"insert rest", &CRandomEdits::InsertRest, 4},
        {"delete note", &CRandomEdits::DeleteNote, 5},
        {"delete chord or rest", &CRandomEdits::DeleteDurationChunk, 5},
        {"change pitch", &CRandomEdits::ChangePitch, 6},
        {"change duration", &CRandomEdits::ChangeDuration, 5},
        {"change dots", &CRandomEdits::ChangeDots, 4},
        {"transpose chord", &CRandomEdits::Transpose, 3},
        {"flip stem", &CRandomEdits::FlipStem, 2},
        {"insert column", &CRandomEdits::InsertColumn, 2},
        {"delete column", &CRandomEdits::DeleteColumn, 2},
        {"tie", &CRandomEdits::Tie, 5},
        {"delete tie", &CRandomEdits::DeleteTie, 2},
        {"slur", &CRandomEdits::Slur, 5},
        {"hairpin", &CRandomEdits::Hairpin, 2},
        {"delete spanner", &CRandomEdits::DeleteSpanner, 3},
        {"delete chunk", &CRandomEdits::DeleteChunk, 5},
        {"delete measure contents", &CRandomEdits::DeleteContents, 2},
        {"delete voice", &CRandomEdits::DeleteVoice, 2},
        {"delete measure", &CRandomEdits::DeleteMeasure, 1},
        {"move event", &CRandomEdits::MoveEvent, 3},
        {"clef", &CRandomEdits::Clef, 2},
        {"key signature", &CRandomEdits::KeySignature, 2},
        {"beam", &CRandomEdits::Beam, 3},
    };
    return kinds;
}

// Rolls kinds until one reports an edit or leaves an undo step, at most 50 times. A description
// does not prove that a step was recorded: transposing by 0 is described too. The caller must
// compare the step count itself. On an empty answer *pKind is left as it was.
std::string CRandomEdits::EditOnce(std::string* pKind)
{
    int total = 0;
    for (const Kind& kind : Kinds())
        total += kind.weight;
    CTransaction* pTransaction = m_pDocument->GetTransaction();
    for (int attempt = 0; attempt < 50; ++attempt) {
        // The roll is reduced by each weight it passes. With a roll of 17, "insert note" (12)
        // leaves 5, "insert rest" (4) leaves 1, and 1 is below the 5 of "delete note", which is
        // chosen.
        int roll = Draw(0, total - 1);
        const Kind* pChosen = &Kinds().front();
        for (const Kind& kind : Kinds()) {
            if (roll < kind.weight) {
                pChosen = &kind;
                break;
            }
            roll -= kind.weight;
        }
        // Taken before Begin, so that a step left by this very attempt can be told from the
        // earlier ones.
        const int steps = m_pDocument->GetHistory().GetStepCount();
        // The same undo text serves for all kinds; the report uses the name in the table instead.
        pTransaction->Begin(IDS_UNDO_INSERT_NOTE);
        std::string description = (this->*pChosen->edit)(pTransaction);
        pTransaction->End();
        // An edit that answers nothing may still have changed the score (a
        // clef set where it repeats the one in force goes): its step is
        // undone like any other.
        if (description.empty() && m_pDocument->GetHistory().GetStepCount() != steps)
            description = "no result, a step recorded";
        if (!description.empty()) {
            *pKind = pChosen->name;
            return std::string(pChosen->name) + ": " + description;
        }
    }
    return {};
}

CSystemManager* CRandomEdits::RandomManager()
{
    CScore* pScore = m_pDocument->GetScore();
    if (pScore == nullptr || pScore->GetPartCount() == 0)
        return nullptr;
    return pScore->GetPart(Draw(0, pScore->GetPartCount() - 1))->GetSystemManager();
}

CMeasure* CRandomEdits::RandomMeasure()
{
    CSystemManager* pManager = RandomManager();
    // Without a column or a staff there is nothing to draw from, and the ranges below would run
    // from 0 to -1.
    if (pManager == nullptr || pManager->GetSystemCount() == 0 || pManager->GetStaffCount() == 0)
        return nullptr;
    CStaff* pStaff = pManager->GetStaff(Draw(0, pManager->GetStaffCount() - 1));
    // The result may be null even in a sound score, because a deleted measure leaves an empty
    // cell. The column index fits the staff's list because both have the same length, which
    // StructureFault checks after every edit.
    return pStaff->GetMeasure(Draw(0, pManager->GetSystemCount() - 1));
}

std::vector<CVerticalEventChunk*> CRandomEdits::Events(const CMeasure* pMeasure) const
{
    std::vector<CVerticalEventChunk*> events;
    for (CMeasureChunk* pChunk : pMeasure->GetChunks())
        if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk))
            events.push_back(pEvent);
    return events;
}

// Collects the chunks event by event and, within an event, slot by slot, passing over empty slots.
// The order matters for repeating a run, since Pick chooses by index.
std::vector<CDurationChunk*> CRandomEdits::DurationChunks(const CMeasure* pMeasure) const
{
    std::vector<CDurationChunk*> chunks;
    for (CVerticalEventChunk* pEvent : Events(pMeasure))
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot)
            if (CDurationChunk* pChunk = pEvent->GetVoiceChunk(slot))
                chunks.push_back(pChunk);
    return chunks;
}

CDurationChunk* CRandomEdits::RandomDurationChunk()
{
    // A draw that hits a deleted measure or one without chords and rests is simply repeated. Null
    // therefore means that 12 draws found nothing, not that the score holds nothing.
    for (int i = 0; i < kTries; ++i) {
        CMeasure* pMeasure = RandomMeasure();
        if (pMeasure == nullptr)
            continue;
        if (CDurationChunk* pChunk = Pick(DurationChunks(pMeasure)))
            return pChunk;
    }
    return nullptr;
}

CStemChunk* CRandomEdits::RandomStem()
{
    for (int i = 0; i < kTries; ++i) {
        // The cast drops duration chunks that are not stems, and the second test drops stems
        // without notes, so callers may count on at least one note.
        if (auto* pStem = dynamic_cast<CStemChunk*>(RandomDurationChunk()); pStem != nullptr && !pStem->GetNotes().empty())
            return pStem;
    }
    return nullptr;
}

// The choice is even at each level and not over all notes: part, staff, column, chunk and then
// note. A note in a sparse measure is therefore drawn more often than one in a crowded measure.
CNoteChunk* CRandomEdits::RandomNote()
{
    CStemChunk* pStem = RandomStem();
    return pStem != nullptr ? Pick(pStem->GetNotes()) : nullptr;
}

// A duration mask of InsertNoteAt: a whole to a sixteenth, sometimes dotted.
int CRandomEdits::RandomMask()
{
    // Each higher bit is twice as long, from bit 5 for a sixteenth to bit 9 for a whole. The dot
    // adds the next lower bit, half the value: a dotted quarter is 0x80 | 0x40 = 0xc0. A dotted
    // sixteenth reaches down to bit 4.
    const int bit = Draw(5, 9);
    return (1 << bit) | (Chance(20) ? 1 << (bit - 1) : 0);
}

std::string CRandomEdits::InsertNote(CTransaction* pTransaction)
{
    CMeasure* pMeasure = RandomMeasure();
    if (pMeasure == nullptr)
        return {};
    // The values are drawn in separate statements because C++ leaves the order in which function
    // arguments are evaluated open. Drawn inside the call, the same seed could insert different
    // notes under different compilers.
    const int pitch = Draw(48, 84);
    // Gives 0 to 15/16 and never 1. Sixteenths are exact in binary, so %g prints the very value
    // that was used.
    const double fraction = Draw(0, 15) / 16.0;
    const int mask = RandomMask();
    const int slot = Draw(0, 3);
    if (pMeasure->InsertNoteAt(pTransaction, pitch, fraction, mask, slot) == nullptr)
        return {};
    return Format("pitch %d at %g of %s, mask 0x%x, voice %d", pitch, fraction, Where(pMeasure).c_str(), mask, slot);
}

std::string CRandomEdits::InsertRest(CTransaction* pTransaction)
{
    CMeasure* pMeasure = RandomMeasure();
    if (pMeasure == nullptr)
        return {};
    const double fraction = Draw(0, 15) / 16.0;
    const int mask = RandomMask();
    const int slot = Draw(0, 3);
    if (pMeasure->InsertRestAt(pTransaction, fraction, mask, slot) == nullptr)
        return {};
    return Format("at %g of %s, mask 0x%x, voice %d", fraction, Where(pMeasure).c_str(), mask, slot);
}

std::string CRandomEdits::DeleteNote(CTransaction* pTransaction)
{
    CNoteChunk* pNote = RandomNote();
    if (pNote == nullptr)
        return {};
    // The text is made before the deletion, which may cut the note's link to its event and
    // measure. The other deleting edits keep the same order.
    const std::string description = Describe(pNote) + " in " + Where(pNote->GetVerticalEvent()->GetMeasure());
    pNote->DeleteUndoable(pTransaction);
    return description;
}

std::string CRandomEdits::DeleteDurationChunk(CTransaction* pTransaction)
{
    CDurationChunk* pChunk = RandomDurationChunk();
    if (pChunk == nullptr)
        return {};
    const std::string description = Describe(pChunk) + " in " + Where(pChunk->GetVerticalEvent()->GetMeasure());
    pChunk->DeleteUndoable(pTransaction);
    return description;
}

std::string CRandomEdits::ChangePitch(CTransaction* pTransaction)
{
    CNoteChunk* pNote = RandomNote();
    if (pNote == nullptr)
        return {};
    // One to five steps up or down. Zero cannot come up, so the new word differs from the old one.
    const int steps = Draw(1, 5) * (Chance(50) ? 1 : -1);
    const bool bOnlyThis = Chance(50);
    const DWORD word = DWORD(int(pNote->GetPitchWord()) + steps);
    const std::string description = Format("%s in %s to 0x%x%s", Describe(pNote).c_str(),
                                           Where(pNote->GetVerticalEvent()->GetMeasure()).c_str(), unsigned(word),
                                           bOnlyThis ? " alone" : " with its tie chain");
    pNote->SetPitchWordUndoable(pTransaction, word, bOnlyThis);
    return description;
}

std::string CRandomEdits::ChangeDuration(CTransaction* pTransaction)
{
    CDurationChunk* pChunk = RandomDurationChunk();
    if (pChunk == nullptr)
        return {};
    // The draw may hit the code the chunk already has. The edit is described all the same, and
    // RunOnce decides by the step count whether anything was recorded.
    const int code = Draw(2, 7);
    const std::string description =
        Format("%s in %s to code %d", Describe(pChunk).c_str(), Where(pChunk->GetVerticalEvent()->GetMeasure()).c_str(), code);
    pChunk->SetDurationCodeUndoable(pTransaction, code);
    return description;
}

std::string CRandomEdits::ChangeDots(CTransaction* pTransaction)
{
    CDurationChunk* pChunk = RandomDurationChunk();
    if (pChunk == nullptr)
        return {};
    const int dots = Draw(0, 2);
    const std::string description =
        Format("%s in %s to %d", Describe(pChunk).c_str(), Where(pChunk->GetVerticalEvent()->GetMeasure()).c_str(), dots);
    pChunk->SetDotsUndoable(pTransaction, dots, false);
    return description;
}

std::string CRandomEdits::Transpose(CTransaction* pTransaction)
{
    CStemChunk* pStem = RandomStem();
    if (pStem == nullptr)
        return {};
    // Zero is among the values on purpose of no exclusion: an edit that changes nothing must
    // either leave no step or leave one that undoes cleanly, and RunOnce handles both cases.
    const int steps = Draw(-4, 4);
    const std::string description =
        Format("%s in %s by %d", Describe(pStem).c_str(), Where(pStem->GetVerticalEvent()->GetMeasure()).c_str(), steps);
    pStem->TransposeUndoable(pTransaction, steps, 0);
    return description;
}

std::string CRandomEdits::FlipStem(CTransaction* pTransaction)
{
    CStemChunk* pStem = RandomStem();
    if (pStem == nullptr)
        return {};
    const bool bForce = Chance(50);
    const std::string description = Describe(pStem) + " in " + Where(pStem->GetVerticalEvent()->GetMeasure())
                                    + (bForce ? ", forced" : "");
    pStem->FlipStemUndoable(pTransaction, bForce);
    return description;
}

std::string CRandomEdits::InsertColumn(CTransaction* pTransaction)
{
    CSystemManager* pManager = RandomManager();
    if (pManager == nullptr)
        return {};
    // With 4 columns this draws 1 to 4. Index 0 is never tried, while the count itself, one beyond
    // the last existing index, is.
    const int index = Draw(1, pManager->GetSystemCount());
    const bool bLeft = Chance(50);
    if (pManager->InsertSystemUndoable(pTransaction, index, bLeft) == nullptr)
        return {};
    return Format("at %d, new barline %s", index, bLeft ? "left" : "right");
}

std::string CRandomEdits::DeleteColumn(CTransaction* pTransaction)
{
    CSystemManager* pManager = RandomManager();
    // A part with a single column is left alone, so this edit cannot take away its last one.
    if (pManager == nullptr || pManager->GetSystemCount() < 2)
        return {};
    const int index = Draw(0, pManager->GetSystemCount() - 1);
    pManager->GetSystem(index)->DeleteUndoable(pTransaction);
    return Format("column %d", index);
}

std::string CRandomEdits::Tie(CTransaction* pTransaction)
{
    for (int i = 0; i < kTries; ++i) {
        CNoteChunk* pNote = RandomNote();
        if (pNote == nullptr || !pNote->CanTie())
            continue;
        const std::string description = Describe(pNote) + " in " + Where(pNote->GetVerticalEvent()->GetMeasure());
        // Null means that no tie was made, and another note is tried within the same transaction.
        // Should a failed try have changed something, EditOnce still notices the step it leaves.
        if (pNote->TieToNextAutoUndoable(pTransaction, Chance(10)) != nullptr)
            return description;
    }
    return {};
}

std::string CRandomEdits::DeleteTie(CTransaction* pTransaction)
{
    for (int i = 0; i < kTries; ++i) {
        CNoteChunk* pNote = RandomNote();
        if (pNote == nullptr || pNote->GetTie(1) == nullptr)
            continue;
        const std::string description = Describe(pNote) + " in " + Where(pNote->GetVerticalEvent()->GetMeasure());
        pNote->DeleteTieOutUndoable(pTransaction);
        // Returns after the first tie found. In a score with few ties all 12 tries may miss, and
        // EditOnce then rolls another kind.
        return description;
    }
    return {};
}

std::string CRandomEdits::Slur(CTransaction* pTransaction)
{
    for (int i = 0; i < kTries; ++i) {
        CStemChunk* pFirst = RandomStem();
        if (pFirst == nullptr)
            continue;
        CMeasure* pStart = pFirst->GetVerticalEvent()->GetMeasure();
        // The end on the same staff, in that measure or one of the next two.
        CMeasure* pEnd = pStart;
        // Goes zero to two measures on and stops early at the end of the staff, so a start in the
        // last measure keeps its end there too.
        for (int hop = Draw(0, 2); hop > 0 && pEnd->GetNextMeasureOfStaff() != nullptr; --hop)
            pEnd = pEnd->GetNextMeasureOfStaff();
        std::vector<CVerticalEventChunk*> events = Events(pEnd);
        const int startX = pFirst->GetVerticalEvent()->GetPosition();
        // Within one measure the slur must end to the right of its start. From events at 0, 0x2000
        // and 0x4000 with the start at 0x2000, just 0x4000 remains. If the start is the last event
        // the list becomes empty, Pick gives null and a new stem is drawn. In a later measure
        // every event will do.
        if (pEnd == pStart)
            std::erase_if(events, [startX](const CVerticalEventChunk* pEvent) { return pEvent->GetPosition() <= startX; });
        CVerticalEventChunk* pLast = Pick(events);
        if (pLast == nullptr)
            continue;
        const int endX = pLast->GetPosition();
        if (CreateSlurUndoable(pTransaction, pStart, startX, pEnd, endX) == nullptr)
            continue;
        return Format("from x %d of %s to x %d of %s", startX, Where(pStart).c_str(), endX, Where(pEnd).c_str());
    }
    return {};
}

std::string CRandomEdits::Hairpin(CTransaction* pTransaction)
{
    for (int i = 0; i < kTries; ++i) {
        CStemChunk* pFirst = RandomStem();
        if (pFirst == nullptr)
            continue;
        CMeasure* pStart = pFirst->GetVerticalEvent()->GetMeasure();
        CMeasure* pEnd = Chance(50) && pStart->GetNextMeasureOfStaff() != nullptr ? pStart->GetNextMeasureOfStaff() : pStart;
        const int startX = pFirst->GetVerticalEvent()->GetPosition();
        // The end is a free x position, not that of an event as in Slur, so hairpins also end
        // between events.
        const int endX = pEnd == pStart ? Draw(startX + 1, 0x8000) : Draw(0, 0x8000);
        const int subtype = Draw(0, 1);
        if (pTransaction->CreateHairpinUndoable(pStart, startX, pEnd, endX, subtype) == nullptr)
            continue;
        return Format("subtype %d from x %d of %s to x %d of %s", subtype, startX, Where(pStart).c_str(), endX,
                      Where(pEnd).c_str());
    }
    return {};
}

std::string CRandomEdits::DeleteSpanner(CTransaction* pTransaction)
{
    for (int i = 0; i < kTries; ++i) {
        CMeasure* pMeasure = RandomMeasure();
        if (pMeasure == nullptr || pMeasure->GetStaff() == nullptr)
            continue;
        // These objects hang on the staff, so the measure serves merely to choose a staff. The one
        // picked may lie in quite different columns, which is why the text says "of the staff of".
        CLongChunkData* pData = Pick(pMeasure->GetStaff()->GetLongChunks());
        if (pData == nullptr)
            continue;
        const std::string description = Describe(pData) + " of the staff of " + Where(pMeasure);
        pData->DeleteUndoable(pTransaction, 0);
        return description;
    }
    return {};
}

std::string CRandomEdits::DeleteChunk(CTransaction* pTransaction)
{
    for (int i = 0; i < kTries; ++i) {
        CMeasure* pMeasure = RandomMeasure();
        if (pMeasure == nullptr)
            continue;
        // Draws from the measure's whole chunk list, so it can hit chunks that are not vertical
        // events, which the note and chord edits do not reach.
        CMeasureChunk* pChunk = Pick(pMeasure->GetChunks());
        if (pChunk == nullptr)
            continue;
        const std::string description =
            Format("%s at x %d of %s", Describe(pChunk).c_str(), pChunk->GetPosition(), Where(pMeasure).c_str());
        CSystemManager::DeleteChunkUndoable(pChunk, pTransaction);
        return description;
    }
    return {};
}

std::string CRandomEdits::DeleteContents(CTransaction* pTransaction)
{
    CMeasure* pMeasure = RandomMeasure();
    if (pMeasure == nullptr)
        return {};
    const std::string description = Where(pMeasure);
    CSystemManager::DeleteMeasureContentsUndoable(pMeasure, pTransaction);
    return description;
}

std::string CRandomEdits::DeleteVoice(CTransaction* pTransaction)
{
    CMeasure* pMeasure = RandomMeasure();
    if (pMeasure == nullptr)
        return {};
    const int slot = Draw(0, 3);
    const std::string description = Format("voice %d of %s", slot, Where(pMeasure).c_str());
    // The voice may hold nothing in this measure. The description is returned regardless, and the
    // step count shows whether there was anything to delete.
    pMeasure->DeleteVoiceUndoable(pTransaction, slot);
    return description;
}

std::string CRandomEdits::DeleteMeasure(CTransaction* pTransaction)
{
    CMeasure* pMeasure = RandomMeasure();
    if (pMeasure == nullptr)
        return {};
    const std::string description = Where(pMeasure);
    // The cell may be empty from here on, which is why StructureFault accepts two nulls and the
    // other edits test what RandomMeasure returns.
    pMeasure->DeleteMeasureUndoable(pTransaction);
    return description;
}

std::string CRandomEdits::MoveEvent(CTransaction* pTransaction)
{
    for (int i = 0; i < kTries; ++i) {
        CMeasure* pMeasure = RandomMeasure();
        if (pMeasure == nullptr)
            continue;
        CVerticalEventChunk* pEvent = Pick(Events(pMeasure));
        if (pEvent == nullptr)
            continue;
        // The new place takes no account of the neighbours, so the event may jump over others or
        // land on an x already in use.
        const int x = Draw(0, 0x8000);
        const std::string description =
            Format("%s of %s from x %d to %d", Describe(pEvent).c_str(), Where(pMeasure).c_str(), pEvent->GetPosition(), x);
        pEvent->SetPositionUndoable(pTransaction, x);
        return description;
    }
    return {};
}

std::string CRandomEdits::Clef(CTransaction* pTransaction)
{
    CMeasure* pMeasure = RandomMeasure();
    if (pMeasure == nullptr)
        return {};
    static constexpr int kTypes[] = {CClefChunk::TYPE_TREBLE, CClefChunk::TYPE_BASS, CClefChunk::TYPE_C_LINE_1};
    // The upper bound is the last index of kTypes and has to grow with the table.
    const int type = kTypes[Draw(0, 2)];
    if (Chance(50)) {
        if (pMeasure->SetStartClefTypeUndoable(pTransaction, type) == nullptr)
            return {};
        return Format("type %d at the start of %s", type, Where(pMeasure).c_str());
    }
    // Starts at 1, which leaves x 0 out of this branch; the start of the measure is covered by the
    // branch above.
    const int from = Draw(1, 0x7000);
    if (pMeasure->SetClefInRangeUndoable(pTransaction, type, from, -1) == nullptr)
        return {};
    return Format("type %d from x %d of %s", type, from, Where(pMeasure).c_str());
}

std::string CRandomEdits::KeySignature(CTransaction* pTransaction)
{
    CMeasure* pMeasure = RandomMeasure();
    if (pMeasure == nullptr)
        return {};
    const int count = Draw(0, 7);
    const int kind = Chance(50) ? CKeySignatureChunk::KIND_FLATS : CKeySignatureChunk::KIND_SHARPS;
    const bool bKeep = Chance(50);
    if (pMeasure->SetKeySignatureUndoable(pTransaction, count, kind, bKeep) == nullptr)
        return {};
    return Format("%d of kind 0x%x in %s%s", count, kind, Where(pMeasure).c_str(), bKeep ? ", following kept" : "");
}

std::string CRandomEdits::Beam(CTransaction* pTransaction)
{
    for (int i = 0; i < kTries; ++i) {
        CStemChunk* pFirst = RandomStem();
        if (pFirst == nullptr)
            continue;
        CMeasure* pMeasure = pFirst->GetVerticalEvent()->GetMeasure();
        const int slot = pFirst->GetVoice();
        // The run holds the first chord and one to three that follow it in the same voice, so two
        // to four in all.
        std::vector<CStemChunk*> run{pFirst};
        for (int count = Draw(1, 3); count > 0; --count) {
            // The cast gives null both at the end of the voice and when the next chunk is no stem,
            // such as a rest. Either one ends the run, so the beam never skips over a chunk.
            auto* pNext = dynamic_cast<CStemChunk*>(pMeasure->FindNextInVoice(run.back(), slot));
            if (pNext == nullptr)
                break;
            run.push_back(pNext);
        }
        // One chord alone makes no beam; another start is tried.
        if (run.size() < 2)
            continue;
        pMeasure->BeamVoiceUndoable(pTransaction, run);
        return Format("%zu chords of voice %d from %s in %s", run.size(), slot, Describe(pFirst).c_str(),
                      Where(pMeasure).c_str());
    }
    return {};
}

} // namespace

// Loads the file before touching the document, so a file that cannot be read leaves the document
// as it was. If OpenRoz fails, on the other hand, the document already holds the new score, and
// the caller should not go on using it.
bool OpenScoreFile(CQuavermill4Doc* pDocument, const std::string& path)
{
    CRozReader reader(CString(path.c_str()), nullptr);
    if (!reader.Load())
        return false;
    auto* pScore = new CScore;
    // The score is handed to the document and gets its transaction before it is read, because
    // OpenRoz works with the document.
    pDocument->SetScore(pScore);
    pDocument->CreateTransaction();
    return pScore->OpenRoz(pDocument, &reader);
}

Bytes SaveScoreBytes(CQuavermill4Doc* pDocument)
{
    CScore* pScore = pDocument->GetScore();
    // Each save is taken from a fresh layout. Without this, two saves of the same music could
    // differ in values left over from an earlier layout, and the byte comparison would blame undo
    // for it.
    pScore->RelayoutParts();
    CRozWriter writer;
    if (!pScore->Write(&writer, false))
        return {};
    // Copied out because the writer and its buffer end with this function.
    return Bytes(writer.GetBuffer(), writer.GetBuffer() + writer.GetLength());
}

namespace {

// Runs one sequence of edits and stops at the first fault. With stepByStep each recorded edit is
// saved, undone, compared, redone and compared again before the next one. Otherwise the edits pile
// up, and the whole history is undone and redone once at the end.
RandomEditResult RunOnce(const ScoreBuilder& build, const RandomEditOptions& options)
{
    RandomEditResult result;
    CQuavermill4Doc document;
    if (!build(&document)) {
        result.failure = "the score could not be made";
        return result;
    }
    CRandomEdits edits(&document, options.seed);
    CUndoHistory& history = document.GetHistory();
    // The state that undoing everything must lead back to. The final loop undoes until nothing is
    // left, so the builder must not leave undo steps of its own, or the score would go back beyond
    // this point.
    const Bytes before = SaveScoreBytes(&document);
    if (before.empty()) {
        result.failure = "the score does not save";
        return result;
    }

    std::vector<std::string> recorded; // the edit of each undo step
    // An empty answer means no fault, and also that no hook was given.
    const auto check = [&options, &document] {
        return options.afterEach ? options.afterEach(&document) : std::string();
    };
    Bytes current = before;
    for (int step = 1; step <= options.steps; ++step) {
        const int count = history.GetStepCount();
        std::string kind;
        const std::string edit = edits.EditOnce(&kind);
        // Counts every step of the run, including those where no edit could be made;
        // result.recorded counts those that left an undo step.
        ++result.edits;
        if (const std::string fault = StructureFault(&document); !fault.empty()) {
            result.failure = Format("step %d (%s): %s", step, edit.c_str(), fault.c_str());
            return result;
        }
        if (history.GetStepCount() == count) {
            // Without stepByStep no bytes are compared here, so a change made outside the history
            // can surface only in the comparisons at the end.
            if (!options.stepByStep)
                continue;
            // No step: nothing may have changed.
            const Bytes now = SaveScoreBytes(&document);
            if (now != current) {
                result.failure = Format("step %d (%s) changed the score without an undo step: %s", step, edit.c_str(),
                                        Difference(current, now).c_str());
                return result;
            }
            continue;
        }
        ++result.recorded;
        ++result.kinds[kind];
        recorded.push_back(Format("step %d (%s)", step, edit.c_str()));
        if (const std::string fault = check(); !fault.empty()) {
            result.failure = Format("%s: %s", recorded.back().c_str(), fault.c_str());
            return result;
        }
        if (!options.stepByStep)
            continue;
        // Saved before the undo, as the state that redo has to reach again.
        const Bytes after = SaveScoreBytes(&document);
        history.Undo();
        // The structure is checked only if the hook found nothing, and its answer then replaces
        // the empty one, so fault holds the first complaint in either case.
        if (std::string fault = check(); !fault.empty() || !(fault = StructureFault(&document)).empty()) {
            result.failure = Format("undo of %s: %s", recorded.back().c_str(), fault.c_str());
            return result;
        }
        if (const Bytes undone = SaveScoreBytes(&document); undone != current) {
            result.failure = Format("undo of %s: %s", recorded.back().c_str(), Difference(current, undone).c_str());
            return result;
        }
        history.Redo();
        if (std::string fault = check(); !fault.empty() || !(fault = StructureFault(&document)).empty()) {
            result.failure = Format("redo of %s: %s", recorded.back().c_str(), fault.c_str());
            return result;
        }
        if (const Bytes redone = SaveScoreBytes(&document); redone != after) {
            result.failure = Format("redo of %s: %s", recorded.back().c_str(), Difference(after, redone).c_str());
            return result;
        }
        // The score stands redone at this point, so its bytes become the state that the next
        // edit's undo is measured against.
        current = after;
    }
    if (options.stepByStep) {
        result.passed = true;
        return result;
    }

    // Taken with all edits in place, to be compared after the last redo.
    const Bytes after = SaveScoreBytes(&document);
    while (history.CanUndo()) {
        history.Undo();
        // The hook runs after each single undo, so a fault that exists only halfway back is caught
        // too. The redo loop below compares just the final bytes.
        if (const std::string fault = check(); !fault.empty()) {
            result.failure = Format("undo towards the start: %s", fault.c_str());
            return result;
        }
    }
    if (const Bytes undone = SaveScoreBytes(&document); undone != before) {
        // RunRandomEdits recognises this failure by the opening words "undo of all", and the one
        // below by "redo of all". Rewording either means changing the test there, or the second
        // run no longer takes place.
        result.failure = Format("undo of all %d steps: %s", result.recorded, Difference(before, undone).c_str());
        return result;
    }
    while (history.CanRedo())
        history.Redo();
    if (const Bytes redone = SaveScoreBytes(&document); redone != after) {
        result.failure = Format("redo of all %d steps: %s", result.recorded, Difference(after, redone).c_str());
        return result;
    }
    result.passed = true;
    return result;
}

} // namespace

RandomEditResult RunRandomEdits(const ScoreBuilder& build, const RandomEditOptions& options)
{
    RandomEditResult result = RunOnce(build, options);
    // rfind with position 0 tests how the text begins. "undo of all 40 steps" matches, while "undo
    // of step 7" and "undo towards the start" do not; the first of these already names its edit.
    const bool bOfAll = result.failure.rfind("undo of all", 0) == 0 || result.failure.rfind("redo of all", 0) == 0;
    if (result.passed || options.stepByStep || !bOfAll)
        return result;
    // The same edits once more, each undone and redone by itself, to find
    // the first one that undo or redo does not take back.
    RandomEditOptions single = options;
    // The seed and the builder stay the same, so the second run draws the same edits as long as
    // the undo and redo in between restore the score.
    single.stepByStep = true;
    const RandomEditResult located = RunOnce(build, single);
    // Only the text is extended. The counts and the failed result remain those of the first run,
    // even if every edit passes by itself, which points to a fault that needs several steps
    // together.
    result.failure += located.passed ? "; every single edit undoes and redoes by itself"
                                     : "; run step by step: " + located.failure;
    return result;
}

} // namespace qv
