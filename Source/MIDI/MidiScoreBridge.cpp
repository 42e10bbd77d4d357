#include "MIDI/MidiScoreBridge.h"
#include "MIDI/MidiDurationNotation.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiMetaText.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiScoreSync.h"
#include "MIDI/MidiSignatureEvents.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiVoiceSeparation.h"
#include "Score/Beam.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/LyricSyllable.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/Transaction.h"
#include "Score/Rest.h"
#include "Score/Stem.h"
#include "Score/StemDirection.h"
#include "Score/SystemManager.h"
#include "Score/Tie.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <set>

namespace qv {

namespace {

// The pitch word's bit for a note on its own staff.
constexpr DWORD kBridgeOwnStaffWord = 0x80000;
// Places in a measure run from 0 to 0x8000 of its width; the written
// music keeps clear of both ends, where clefs and barlines stand.
constexpr int kBridgePlaceSpan = 0x7F00;

// Duration code (the longa, 1 breve, 2 whole ... 9 128th) and dots of a
// plain or dotted length in notation units.
void BridgeValueOfUnits(int nUnits, int* pCode, int* pDots)
{
    nUnits = std::max(nUnits, NOTATION_SHORTEST);
    const int base = int(std::bit_floor(unsigned(nUnits)));
    int code = 2;
    for (int value = NOTATION_WHOLE; value > base && code < 9; value /= 2)
        ++code;
    // A bar of 16/4 or longer holds a longa (a breve was half of it).
    if (base > NOTATION_WHOLE)
        code = base >= 4 * NOTATION_WHOLE ? kLongaCode : 1;
    *pCode = code;
    *pDots = std::max(0, std::popcount(unsigned(nUnits)) - 1);
}

// The score side of the notation of one MIDI measure: the values the
// notation writes become chords, rests, ties, tuplets and lyrics of the
// score measure.
class CScoreMeasureNotationSink : public IMidiNotationSink {
public:
    CScoreMeasureNotationSink(CMeasure* pMeasure, CTransaction* pTransaction, int nMeasureUnits)
        : m_pMeasure(pMeasure), m_pTransaction(pTransaction), m_nMeasureUnits(std::max(nMeasureUnits, 1))
    {
    }

    CNoteChunk* NoteOf(int nHandle) const
    {
        return nHandle >= 0 && nHandle < int(m_items.size()) ? m_items[size_t(nHandle)].note : nullptr;
    }

    int InsertNote(int nPitch, int nStart, int nLength, int nVoice) override
    {
        CVerticalEventChunk* pEvent = EventAt(nStart);
        if (pEvent == nullptr || nVoice < 0 || nVoice >= CVerticalEventChunk::kVoiceSlots)
            return -1;
        CStemChunk* pStem = nullptr;
        if (pEvent->IsVoiceFree(nVoice)) {
            int nCode = 4;
            int nDots = 0;
            BridgeValueOfUnits(nLength, &nCode, &nDots);
            pStem = m_pTransaction->InsertStem(pEvent, nVoice, nCode);
            if (pStem != nullptr)
                pStem->SetDots(nDots);
        } else {
            // A second note at the same start joins the chord there.
            pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(nVoice));
        }
        if (pStem == nullptr)
            return -1;
        const CClefChunk* pClef = m_pMeasure->GetClefAt(pEvent->GetPosition());
        const DWORD nWord = kBridgeOwnStaffWord | DWORD(pClef != nullptr ? pClef->GetMiddleCPosition() : 0);
        CNoteChunk* pNote = m_pTransaction->InsertNote(pStem, nWord);
        if (pNote == nullptr)
            return -1;
        pNote->SetPitchFromMidiUndoable(nPitch, m_pTransaction);
        m_items.push_back({pNote, pEvent->GetPosition()});
        return int(m_items.size()) - 1;
    }

    int InsertRest(int nStart, int nLength, int nVoice) override
    {
        CVerticalEventChunk* pEvent = EventAt(nStart);
        if (pEvent == nullptr || nVoice < 0 || nVoice >= CVerticalEventChunk::kVoiceSlots
            || !pEvent->IsVoiceFree(nVoice))
            return -1;
        int nCode = 4;
        int nDots = 0;
        BridgeValueOfUnits(nLength, &nCode, &nDots);
        CRestChunk* pRest = m_pTransaction->InsertRest(pEvent, nVoice, nCode);
        if (pRest == nullptr)
            return -1;
        pRest->SetDots(nDots);
        m_items.push_back({nullptr, pEvent->GetPosition()});
        return int(m_items.size()) - 1;
    }

    void InsertMeasureRest() override
    {
        // The whole rest is the rest of a whole measure, whatever its meter.
        if (CVerticalEventChunk* pEvent = EventAt(0); pEvent != nullptr && pEvent->IsVoiceFree(0))
            m_pTransaction->InsertRest(pEvent, 0, 2);
    }

    void Tie(int nFrom, int nTo) override
    {
        CNoteChunk* pFrom = NoteOf(nFrom);
        CNoteChunk* pTo = NoteOf(nTo);
        if (pFrom != nullptr && pTo != nullptr && pFrom != pTo)
            pFrom->CreateTieAutoUndoable(m_pTransaction, pTo, false);
    }

    void CreateTuplet(int nFirst, int nLast, int nVoice, int nNormal, int nActual) override
    {
        if (nFirst < 0 || nLast < nFirst || nLast >= int(m_items.size()) || nNormal < 1 || nActual < 1)
            return;
        const int xFirst = m_items[size_t(nFirst)].x;
        const int xLast = m_items[size_t(nLast)].x;
        CTupletChunkData* pTuplet =
            CreateTupletUndoable(m_pTransaction, m_pMeasure, std::max(xFirst - 1, 0), m_pMeasure, xLast + 1);
        if (pTuplet == nullptr)
            return;
        pTuplet->SetRatio(nActual, nNormal, FormatTupletText(nNormal, nActual));
        pTuplet->SetVoice(nVoice);
        pTuplet->RebuildMembers();
    }

    void SetLyric(int nStart, const std::string& text, char separator) override
    {
        CVerticalEventChunk* pEvent = m_pMeasure->FindEventAtX(PlaceOf(nStart), true, false);
        // The space that ends a word is the separator, not text.
        std::string syllable = text;
        while (syllable.size() > 1 && syllable.back() == ' ')
            syllable.pop_back();
        if (pEvent != nullptr && !syllable.empty())
            pEvent->SetLyricLine(LyricSyllable(CString(syllable.c_str()), separator, 0), 0);
    }

private:
    struct Item {
        CNoteChunk* note;
        int x;
    };

    int PlaceOf(int nUnits) const
    {
        const int64_t place = 1 + int64_t(std::clamp(nUnits, 0, m_nMeasureUnits)) * kBridgePlaceSpan / m_nMeasureUnits;
        return int(place);
    }

    CVerticalEventChunk* EventAt(int nUnits)
    {
        const int x = PlaceOf(nUnits);
        if (CVerticalEventChunk* pEvent = m_pMeasure->FindEventAtX(x, true, false))
            return pEvent;
        return m_pTransaction->InsertVerticalEvent(m_pMeasure, x);
    }

    CMeasure* m_pMeasure;
    CTransaction* m_pTransaction;
    int m_nMeasureUnits;
    std::vector<Item> m_items;
};

// The key-signature event (FF 59) in force at the end of the measure's
// column in its track, else in the part's first track; null without one.
const CMidiMetaEvent* FindKeySignatureEvent(const CMidiMeasure* pMidiMeasure)
{
    const auto lastKeyUpTo = [](const CMidiTrack* pTrack, int nSystemIndex) -> const CMidiMetaEvent* {
        for (const CMidiMeasure* p = pTrack != nullptr ? pTrack->GetMeasure(nSystemIndex) : nullptr; p != nullptr;
             p = p->GetPrev()) {
            const auto& events = p->GetEvents();
            for (auto it = events.rbegin(); it != events.rend(); ++it) {
                const auto* pMeta = dynamic_cast<const CMidiMetaEvent*>(*it);
                if (pMeta != nullptr && pMeta->GetType() == 0x59 && !pMeta->GetData().empty())
                    return pMeta;
            }
        }
        return nullptr;
    };
    const CMidiSystem* pSystem = pMidiMeasure->GetSystem();
    const CMidiTrack* pTrack = pMidiMeasure->GetTrack();
    if (pSystem == nullptr || pTrack == nullptr)
        return nullptr;
    const int nIndex = pSystem->GetIndex();
    if (const CMidiMetaEvent* pOwn = lastKeyUpTo(pTrack, nIndex))
        return pOwn;
    const CMidiPart* pPart = pTrack->GetPart();
    return pPart != nullptr ? lastKeyUpTo(pPart->GetFirstTrack(), nIndex) : nullptr;
}

void ApplyMeasureKey(const CMidiMeasure* pMidiMeasure, CMeasure* pMeasure, CTransaction* pTransaction)
{
    const CMidiMetaEvent* pEvent = FindKeySignatureEvent(pMidiMeasure);
    if (pEvent == nullptr)
        return;
    const auto* pKeyEvent = dynamic_cast<const CMidiMetaKeySignature*>(pEvent);
    const int nSharps = ReduceKeySharps(pKeyEvent != nullptr ? pKeyEvent->GetReadSharpsFlats()
                                                             : static_cast<signed char>(pEvent->GetData()[0]));
    const int nCount = std::abs(nSharps);
    const int nKind = nSharps == 0   ? CKeySignatureChunk::KIND_NONE
                      : nSharps < 0 ? CKeySignatureChunk::KIND_FLATS
                                    : CKeySignatureChunk::KIND_SHARPS;
    // Only a change of key is written; the measures after it keep it.
    const CKeySignatureChunk* pCurrent = pMeasure->GetKeySignature();
    const int nCurrentCount = pCurrent != nullptr ? pCurrent->GetAccidentalCount() : 0;
    const int nCurrentKind = pCurrent != nullptr && nCurrentCount != 0 ? pCurrent->GetAccidentalKind() : 0;
    if (nCurrentCount == nCount && (nCount == 0 || nCurrentKind == nKind))
        return;
    if (CKeySignatureChunk* pKey = pTransaction->InsertKeySignature(pTransaction->NewObjectId(), pMeasure))
        pKey->Set(nCount, nKind, true);
}

void TurnStems(CMeasure* pMeasure, CTransaction* pTransaction)
{
    std::set<int> voices;
    std::vector<CStemChunk*> stems;
    for (CVerticalEventChunk* pEvent : pMeasure->CollectEvents()) {
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            if (CDurationChunk* pChunk = pEvent->GetVoiceChunk(slot)) {
                voices.insert(slot);
                if (auto* pStem = dynamic_cast<CStemChunk*>(pChunk); pStem != nullptr && HasStem(pStem->GetDurationCode()))
                    stems.push_back(pStem);
            }
        }
    }
    // One voice follows the engraver's rule; in two or more the first and
    // third point up, the second and fourth down.
    std::vector<std::pair<CStemChunk*, bool>> turns;
    for (CStemChunk* pStem : stems)
        turns.emplace_back(pStem, voices.size() > 1 ? pStem->GetVoice() % 2 == 1 : IsNaturalStemDown(pStem));
    std::set<CBeamChunkData*> beams;
    for (const auto& [pStem, bDown] : turns) {
        if ((pStem->GetStemHeight() <= 0) != bDown)
            pStem->SetHeightUndoable(pTransaction, -pStem->GetStemHeight());
        if (auto* pBeam = dynamic_cast<CBeamChunkData*>(pStem->GetBeam()))
            beams.insert(pBeam);
    }
    for (CBeamChunkData* pBeam : beams)
        pBeam->FitPitchesUndoable(pTransaction);
}

} // namespace

int ReduceKeySharps(int nSharps)
{
    if (nSharps > 7 || nSharps < -7)
        return nSharps % 8;
    return nSharps;
}

std::unordered_map<const CMidiTrackEvent*, std::string> CollectKaraokeLyrics(const CMidiTrack* pTrack)
{
    std::unordered_map<const CMidiTrackEvent*, std::string> lyrics;
    if (pTrack == nullptr)
        return lyrics;
    struct KaraokeText {
        const CMidiTrackEvent* event;
        int time;
        std::string text;
    };
    const auto textsOf = [](const CMidiTrack* pFrom) {
        std::vector<KaraokeText> texts;
        for (const CMidiMeasure* p = pFrom != nullptr ? pFrom->GetFirstMeasure() : nullptr; p != nullptr;
             p = p->GetNext())
            for (const CMidiTrackEvent* pEvent : p->GetEvents()) {
                const auto* pText = dynamic_cast<const CMidiMetaText*>(pEvent);
                if (pText != nullptr && pText->GetType() == 0x01)
                    texts.push_back({pEvent, pEvent->GetNominalTime(), pText->GetText().GetString()});
            }
        return texts;
    };
    const std::vector<KaraokeText> own = textsOf(pTrack);
    const auto isKaraoke = [](const std::vector<KaraokeText>& texts) {
        return std::any_of(texts.begin(), texts.end(),
                           [](const KaraokeText& t) { return t.text.rfind("@KMIDI KARAOKE FILE", 0) == 0; });
    };
    const CMidiPart* pPart = pTrack->GetPart();
    if (!isKaraoke(own) && !(pPart != nullptr && isKaraoke(textsOf(pPart->GetFirstTrack()))))
        return lyrics;
    const auto marked = [](const std::string& text) {
        return !text.empty() && (text[0] == '/' || text[0] == '\\' || text[0] == ' ');
    };
    // A track of the file without any text that begins a line is no
    // lyrics track (its texts name it).
    if (std::none_of(own.begin(), own.end(), [](const KaraokeText& t) {
            return !t.text.empty() && (t.text[0] == '/' || t.text[0] == '\\');
        }))
        return lyrics;
    std::vector<KaraokeText> syllables;
    for (const KaraokeText& text : own) {
        if (text.text.empty() || text.text[0] == '@')
            continue;
        if (!syllables.empty() && syllables.back().time == text.time) {
            if (!marked(syllables.back().text) && marked(text.text))
                syllables.back() = text;
            continue;
        }
        syllables.push_back(text);
    }
    for (size_t i = 0; i < syllables.size(); ++i) {
        std::string text = syllables[i].text;
        text.erase(0, text.find_first_not_of("/\\ "));
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        if (text.empty())
            continue;
        const bool bWordEnds = i + 1 == syllables.size() || marked(syllables[i + 1].text);
        lyrics[syllables[i].event] = bWordEnds ? text + ' ' : text;
    }
    return lyrics;
}

namespace {

// Every piece a note's value is now split into gets its velocity.
void SetPiecesVelocity(CNoteChunk* pFirst, const CNoteChunk* pLast, int nVelocity, CTransaction* pTransaction)
{
    for (CNoteChunk* pPiece = pFirst; pPiece != nullptr;) {
        if (pPiece->GetVelocity() != nVelocity)
            pPiece->SetVelocityUndoable(pTransaction, nVelocity);
        if (pPiece == pLast)
            break;
        const auto* pTie = dynamic_cast<const CTieChunkData*>(pPiece->GetTie(1));
        pPiece = pTie != nullptr ? pTie->GetEndNote() : nullptr;
    }
}

} // namespace

bool ConvertMidiMeasure(CMidiMeasure* pMidiMeasure, CMeasure* pMeasure, CTransaction* pTransaction,
                        const MidiMeasureConversion& options, MidiTiePairs* pTiePairs)
{
    if (pMidiMeasure == nullptr || pMeasure == nullptr || pTransaction == nullptr)
        return false;
    const CMidiSystem* pSystem = pMidiMeasure->GetSystem();
    if (pSystem == nullptr)
        return false;
    MidiNotationMeasure frame;
    frame.beatTicks = std::max(pSystem->GetTicksPerBeat(), 1);
    frame.denominator = std::clamp(pSystem->GetMetrum().denominator, 1, NOTATION_WHOLE);
    frame.systemLength = std::max(pSystem->GetLength(), 1);

    ApplyMeasureKey(pMidiMeasure, pMeasure, pTransaction);

    // Events by their written time; at equal times the list's own order.
    std::vector<CMidiTrackEvent*> events(pMidiMeasure->GetEvents().begin(), pMidiMeasure->GetEvents().end());
    std::stable_sort(events.begin(), events.end(), [](const CMidiTrackEvent* a, const CMidiTrackEvent* b) {
        return a->GetNominalTimeOffset() < b->GetNominalTimeOffset();
    });

    std::array<std::vector<MidiNotationEvent>, MIDI_VOICE_COUNT> voiceEvents;
    std::array<std::vector<const CMidiNote*>, MIDI_VOICE_COUNT> voiceNotes;
    bool bNotes = false;
    for (CMidiTrackEvent* pEvent : events) {
        const int nTime = std::clamp(pEvent->GetNominalTimeOffset(), 0, frame.systemLength);
        if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent)) {
            // What a performance modifier added (trill notes, mordents) is
            // not notation.
            if (pNote->GetGeneratingGroup() != nullptr)
                continue;
            int nVoice = 0;
            if (options.voices != nullptr) {
                const auto found = options.voices->find(pNote);
                if (found != options.voices->end())
                    nVoice = found->second;
            }
            if (nVoice < 0 || nVoice >= MIDI_VOICE_COUNT)
                continue;
            const int nDuration = std::clamp(pNote->GetNominalDuration(), 0, frame.systemLength - nTime);
            MidiNotationEvent on{MidiNotationEvent::NoteOn, nTime, nDuration, pNote->GetPitch(), {}};
            voiceEvents[size_t(nVoice)].push_back(on);
            voiceNotes[size_t(nVoice)].push_back(pNote);
            // A note carried on by a tie into the next measure ends there.
            CMidiNote* pNext = pNote->GetTieNext();
            if (pNext != nullptr && pNext->GetMeasure() != pMidiMeasure) {
                if (pTiePairs != nullptr)
                    pTiePairs->emplace_back(pNote, pNext);
            } else {
                voiceEvents[size_t(nVoice)].push_back(
                    {MidiNotationEvent::NoteEnd, nTime + nDuration, 0, pNote->GetPitch(), {}});
            }
            bNotes = true;
        } else if (const auto* pLyric = dynamic_cast<const CMidiLyricText*>(pEvent)) {
            voiceEvents[0].push_back({MidiNotationEvent::Lyric, nTime, 0, 0, pLyric->GetText().GetString()});
        } else if (options.lyricTexts != nullptr) {
            if (const auto found = options.lyricTexts->find(pEvent); found != options.lyricTexts->end())
                voiceEvents[0].push_back({MidiNotationEvent::Lyric, nTime, 0, 0, found->second});
        }
    }
    for (auto& list : voiceEvents) {
        std::stable_sort(list.begin(), list.end(),
                         [](const MidiNotationEvent& a, const MidiNotationEvent& b) { return a.time < b.time; });
    }

    const int nMeasureUnits =
        int(int64_t(frame.systemLength) * frame.UnitsPerBeat() / std::max(frame.beatTicks, 1));
    CScoreMeasureNotationSink sink(pMeasure, pTransaction, nMeasureUnits);
    for (int voice = 0; voice < MIDI_VOICE_COUNT; ++voice) {
        const bool bUsed = !voiceNotes[size_t(voice)].empty();
        if (!bUsed && (voice != 0 || bNotes))
            continue;
        const auto pieces = NotateVoice(voiceEvents[size_t(voice)], frame, sink, voice, options.transposition);
        // The pieces answer the note-ons in the order of the voice's list.
        size_t nNote = 0;
        for (size_t i = 0; i < voiceEvents[size_t(voice)].size() && nNote < voiceNotes[size_t(voice)].size(); ++i) {
            if (voiceEvents[size_t(voice)][i].kind != MidiNotationEvent::NoteOn)
                continue;
            if (nNote < pieces.size()) {
                const CMidiNote* pNote = voiceNotes[size_t(voice)][nNote];
                CNoteChunk* pFirst = sink.NoteOf(pieces[nNote].first);
                CNoteChunk* pLast = sink.NoteOf(pieces[nNote].last);
                if (options.velocities != nullptr) {
                    if (const auto found = options.velocities->find(pNote); found != options.velocities->end())
                        SetPiecesVelocity(pFirst, pLast, found->second, pTransaction);
                }
                if (options.written != nullptr)
                    (*options.written)[pNote] = {pFirst, pLast};
            }
            ++nNote;
        }
    }

    pMeasure->RebuildVerticalEvents(0);
    if (options.normaliseVoices)
        pMeasure->NormalizeOwnVoicesUndoable(pTransaction);
    if (options.autoBeam)
        pMeasure->AutoBeamUndoable(pTransaction);
    if (options.flipStems)
        TurnStems(pMeasure, pTransaction);
    return bNotes;
}

void LinkTiesAcrossMeasures(CTransaction* pTransaction, MidiTiePairs* pTiePairs, const MidiWrittenNotes& written)
{
    if (pTiePairs == nullptr)
        return;
    for (const auto& [pFirst, pSecond] : *pTiePairs) {
        const auto from = written.find(pFirst);
        const auto to = written.find(pSecond);
        if (from == written.end() || to == written.end() || from->second.last == nullptr
            || to->second.first == nullptr || pTransaction == nullptr)
            continue;
        // The tie runs from the end of the first note's own tie chain.
        CNoteChunk* pLast = from->second.last;
        pLast->CreateTieAutoUndoable(pTransaction, to->second.first, false);
    }
    pTiePairs->clear();
}

namespace {

// The chords, rests and tuplets of the measure go, each through its own
// undoable deletion; the tuplets first, as they hold on to the chords.
void DeleteWrittenMusic(CMeasure* pMeasure, CTransaction* pTransaction)
{
    constexpr DWORD kTupletKind = MakeTag("tup[") & 0xFFFFFF00;
    for (const bool bTuplets : {true, false}) {
        // A deletion may take other chunks along, so the list is looked at
        // afresh after each one, and no chunk is asked twice.
        std::vector<CMeasureChunk*> asked;
        for (;;) {
            const auto& chunks = pMeasure->GetChunks();
            const auto it = std::find_if(chunks.begin(), chunks.end(), [&](const CMeasureChunk* pChunk) {
                const bool bWanted = bTuplets ? (pChunk->GetTag() & 0xFFFFFF00) == kTupletKind
                                              : pChunk->GetTag() == TAG_VERTICAL_EVENT;
                return bWanted && std::find(asked.begin(), asked.end(), pChunk) == asked.end();
            });
            if (it == chunks.end())
                break;
            asked.push_back(*it);
            CSystemManager::DeleteChunkUndoable(*it, pTransaction);
        }
    }
}

// The voice a note of a staff's track plays in: its instrument's.
int StaffVoiceOf(const CMidiNote* pNote)
{
    const CMidiInstrument* pInstrument = pNote->GetInstrument();
    const int nVoice = pInstrument != nullptr ? pInstrument->GetVoice() : 0;
    return nVoice >= 0 && nVoice < MIDI_VOICE_COUNT ? nVoice : 0;
}

// A note's written partner, for a note whose measure is not written again.
void NoteKeptWritten(const CMidiNote* pNote, MidiWrittenNotes* pWritten)
{
    if (pWritten->count(pNote) != 0)
        return;
    if (auto* pScoreNote = dynamic_cast<CNoteChunk*>(pNote->GetScorePartner()))
        (*pWritten)[pNote] = {pScoreNote, pScoreNote};
}

} // namespace

void ResyncScoreMeasures(const std::vector<CMidiMeasure*>& measures, CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return;
    std::vector<std::pair<CMidiMeasure*, CMeasure*>> pairs;
    for (CMidiMeasure* pMidiMeasure : measures) {
        auto* pMeasure = pMidiMeasure != nullptr ? dynamic_cast<CMeasure*>(pMidiMeasure->GetScorePartner()) : nullptr;
        if (pMeasure != nullptr
            && std::find_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == pMidiMeasure; })
                   == pairs.end())
            pairs.emplace_back(pMidiMeasure, pMeasure);
    }
    if (pairs.empty())
        return;
    const auto Rebuilt = [&pairs](const CMidiMeasure* pMidiMeasure) {
        return std::find_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == pMidiMeasure; })
               != pairs.end();
    };

    pTransaction->Begin(0);
    // The score written here must not reach back into the model it is
    // written from; the model follows it once the step ends.
    const bool bSync = IsScoreSyncEnabled();
    SetScoreSyncEnabled(false);

    // The voices are the instruments' (the notes' written partners go with
    // the old chords).
    std::unordered_map<const CMidiNote*, int> voices;
    for (const auto& [pMidiMeasure, pMeasure] : pairs) {
        for (const CMidiTrackEvent* pEvent : pMidiMeasure->GetEvents()) {
            if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent))
                voices[pNote] = StaffVoiceOf(pNote);
        }
    }
    MidiTiePairs tiePairs;
    MidiWrittenNotes written;
    // Ties from a measure that keeps its writing into one written again.
    for (const auto& [pMidiMeasure, pMeasure] : pairs) {
        for (const CMidiTrackEvent* pEvent : pMidiMeasure->GetEvents()) {
            const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent);
            CMidiNote* pPrevious = pNote != nullptr ? pNote->GetTiePrevious() : nullptr;
            if (pPrevious != nullptr && !Rebuilt(pPrevious->GetMeasure())) {
                tiePairs.emplace_back(pPrevious, const_cast<CMidiNote*>(pNote));
                NoteKeptWritten(pPrevious, &written);
            }
        }
    }
    // The notes keep the velocities of the notes they stood for. The score's
    // own value is kept, not the one the model plays: that is scaled by the
    // dynamics mark in force, and scaling it back would drift at every
    // rewrite.
    std::unordered_map<const CMidiNote*, int> velocities;
    for (const auto& [pMidiMeasure, pMeasure] : pairs) {
        for (const CMidiTrackEvent* pEvent : pMidiMeasure->GetEvents()) {
            const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent);
            const auto* pOld = pNote != nullptr ? dynamic_cast<const CNoteChunk*>(pNote->GetScorePartner()) : nullptr;
            if (pOld != nullptr)
                velocities[pNote] = pOld->GetVelocity();
        }
    }
    for (const auto& [pMidiMeasure, pMeasure] : pairs)
        DeleteWrittenMusic(pMeasure, pTransaction);

    MidiMeasureConversion options;
    options.voices = &voices;
    options.written = &written;
    options.velocities = &velocities;
    for (const auto& [pMidiMeasure, pMeasure] : pairs)
        ConvertMidiMeasure(pMidiMeasure, pMeasure, pTransaction, options, &tiePairs);
    // Ties into a measure that keeps its writing.
    for (const auto& [pFirst, pSecond] : tiePairs) {
        if (!Rebuilt(pSecond->GetMeasure()))
            NoteKeptWritten(pSecond, &written);
    }
    LinkTiesAcrossMeasures(pTransaction, &tiePairs, written);

    // The old partners are gone from the score: the measures are filled
    // again from the new writing when the step ends.
    for (const auto& [pMidiMeasure, pMeasure] : pairs) {
        for (CMidiTrackEvent* pEvent : pMidiMeasure->GetEvents())
            pEvent->Unlink();
    }
    SetScoreSyncEnabled(bSync);
    pTransaction->End();
}

} // namespace qv
