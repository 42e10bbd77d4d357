// Standard MIDI files turned into scores: the model quantised in place, its
// channels given tracks, and the score built from it staff by staff with
// time and key signatures, clefs from the pitches, ties over bar lines,
// tuplets, lyrics and tempo marks.
#include "../MissingPrerequisite.h"
#include "MIDI/Files/MidiFileReader.h"
#include "MIDI/Files/MidiToScoreConverter.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiQuantizer.h"
#include "MIDI/MidiScoreBridge.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Barline.h"
#include "Score/Clef.h"
#include "Score/InstrumentTemplates.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoMark.h"
#include "Score/Tie.h"
#include "Score/TimeSignature.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"
#include "UI/ProgressDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace qv;

namespace {

// One track chunk of a Standard MIDI File; its events are put in time
// order (note-offs first at equal times) when the chunk is made.
class SmfTrackBytes {
public:
    void At(int nTick, std::initializer_list<int> bytes) { m_events.push_back({nTick, 1, std::vector<int>(bytes)}); }
    void Note(int nTick, int nLength, int nPitch, int nChannel = 0)
    {
        m_events.push_back({nTick, 1, {0x90 | nChannel, nPitch, 90}});
        m_events.push_back({nTick + nLength, 0, {0x80 | nChannel, nPitch, 0}});
    }
    std::vector<BYTE> Chunk()
    {
        std::stable_sort(m_events.begin(), m_events.end(), [](const Event& a, const Event& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::vector<BYTE> data;
        int nLast = 0;
        auto put = [&](int nTick, const std::vector<int>& bytes) {
            unsigned delta = unsigned(nTick - nLast);
            nLast = nTick;
            BYTE groups[4];
            int n = 0;
            do {
                groups[n++] = BYTE(delta & 0x7F);
                delta >>= 7;
            } while (delta != 0);
            while (n-- > 0)
                data.push_back(BYTE(groups[n] | (n > 0 ? 0x80 : 0)));
            for (int b : bytes)
                data.push_back(BYTE(b));
        };
        for (const Event& event : m_events)
            put(event.tick, event.bytes);
        put(nLast, {0xFF, 0x2F, 0x00});
        std::vector<BYTE> chunk = {'M', 'T', 'r', 'k', 0, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            chunk[size_t(4 + i)] = BYTE(data.size() >> (24 - 8 * i));
        chunk.insert(chunk.end(), data.begin(), data.end());
        return chunk;
    }

private:
    struct Event {
        int tick;
        int order;
        std::vector<int> bytes;
    };
    std::vector<Event> m_events;
};

std::vector<BYTE> SmfFile(int nFormat, std::vector<SmfTrackBytes>& tracks, int nDivision = 120)
{
    std::vector<BYTE> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, BYTE(nFormat), 0, BYTE(tracks.size()),
                              BYTE(nDivision >> 8), BYTE(nDivision)};
    for (SmfTrackBytes& track : tracks) {
        const auto chunk = track.Chunk();
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}

// A MIDI document read from bytes, and the score document it converts into.
class MidiToScoreTest : public ::testing::Test {
protected:
    bool Read(const std::vector<BYTE>& bytes)
    {
        m_pMidi = std::make_unique<CMidi>();
        m_pMidi->Reset(&m_source);
        m_pMidi->MakeOwnInstrumentList();
        CMidiFileReader reader(int(bytes.size()), bytes.data());
        return reader.Read(m_pMidi.get());
    }
    bool ReadFile(const std::string& path)
    {
        m_pMidi = std::make_unique<CMidi>();
        m_pMidi->Reset(&m_source);
        m_pMidi->MakeOwnInstrumentList();
        CMidiFileReader reader{CString(path.c_str())};
        return reader.Read(m_pMidi.get());
    }
    // The command's steps after OK with the dialog's defaults: 1/16 for
    // starts and ends (exact triplets kept), lengths to the nearest, one
    // voice, split by channel.
    void QuantizeAsDefault()
    {
        const int nGrid = GetMidiGridTicks(m_pMidi->GetDivision(), 1, 1, 6, 0);
        CMidiQuantizer quantizer;
        quantizer.tolerance = std::max(1, nGrid / 3);
        quantizer.keepExactTriplets = true;
        quantizer.QuantizeMidiOnOff(m_pMidi.get(), nGrid, nGrid);
        quantizer.UnifyChordDurations(m_pMidi.get(), true);
    }
    int Convert(int nMaxVoice = 0, int nMeasuresPerSystem = 0)
    {
        PrepareMidiTracksForNotation(m_pMidi.get(), true);
        m_target.SetScore(new CScore);
        m_target.CreateTransaction();
        CMidiToScoreConverter converter(m_pMidi.get());
        CMidiToScoreConverter::s_nMaxVoice = nMaxVoice;
        CMidiToScoreConverter::s_nMeasuresPerSystem = nMeasuresPerSystem;
        return converter.ConvertMidiToScoreJob(nullptr, m_pMidi.get(), m_target.GetScore());
    }
    CSystemManager* Manager() { return m_target.GetScore()->GetPart(0)->GetSystemManager(); }
    CMeasure* Measure(int nStaff, int nColumn) { return Manager()->GetStaff(nStaff)->GetMeasure(nColumn); }
    // The chords of a measure's voice in time order.
    std::vector<CStemChunk*> Chords(int nStaff, int nColumn, int nVoice = 0)
    {
        std::vector<CStemChunk*> chords;
        for (CVerticalEventChunk* pEvent : Measure(nStaff, nColumn)->CollectEvents())
            if (auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(nVoice)))
                chords.push_back(pStem);
        return chords;
    }
    std::vector<int> Pitches(int nStaff, int nColumn)
    {
        std::vector<int> pitches;
        for (CStemChunk* pStem : Chords(nStaff, nColumn))
            for (CNoteChunk* pNote : pStem->GetNotes())
                pitches.push_back(pNote->GetSoundingPitch(true));
        return pitches;
    }
    template <class T>
    std::vector<T*> Spanners(int nStaff)
    {
        std::vector<T*> found;
        for (CLongChunkData* pData : Manager()->GetStaff(nStaff)->GetLongChunks())
            if (auto* p = dynamic_cast<T*>(pData))
                found.push_back(p);
        return found;
    }

    CQuavermill4Doc m_source;
    CQuavermill4Doc m_target;
    std::unique_ptr<CMidi> m_pMidi;
};

} // namespace

TEST(MidiToScoreRules, ClefFollowsThePitchesWithRoomBeforeItChanges)
{
    struct Case {
        double average;
        int current;
        bool drum;
        int clef;
    };
    const Case cases[] = {
        {55, 0, false, MIDI_CLEF_BASS},          {60, 0, false, MIDI_CLEF_TREBLE},
        {0, 0, false, MIDI_CLEF_TREBLE},         {65, MIDI_CLEF_BASS, false, MIDI_CLEF_BASS},
        {72, MIDI_CLEF_BASS, false, MIDI_CLEF_TREBLE}, {52, MIDI_CLEF_TREBLE, false, MIDI_CLEF_TREBLE},
        {49, MIDI_CLEF_TREBLE, false, MIDI_CLEF_BASS}, {0, MIDI_CLEF_BASS, false, MIDI_CLEF_BASS},
        {40, 0, true, MIDI_CLEF_PERCUSSION},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseMidiClef(c.average, c.current, c.drum), c.clef) << c.average << " after " << c.current;
    for (auto [sharps, reduced] : {std::pair{9, 1}, {-10, -2}, {7, 7}, {-7, -7}, {0, 0}, {8, 0}, {-15, -7}})
        EXPECT_EQ(ReduceKeySharps(sharps), reduced) << sharps;
}

TEST_F(MidiToScoreTest, AFileBecomesStavesWithSignaturesClefsTiesTupletsLyricsAndTempo)
{
    std::vector<SmfTrackBytes> tracks(4);
    SmfTrackBytes& control = tracks[0];
    control.At(0, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20});    // 120 quarters a minute
    control.At(0, {0xFF, 0x58, 4, 3, 2, 24, 8});         // 3/4
    control.At(0, {0xFF, 0x59, 2, 9, 0});                // nine sharps: one is meant
    control.At(4 * 360, {0xFF, 0x51, 3, 0x09, 0x27, 0xC0}); // 100 in measure 5
    SmfTrackBytes& melody = tracks[1];
    melody.At(0, {0xFF, 0x05, 2, 'l', 'a'});
    melody.At(120, {0xFF, 0x05, 2, 'd', 'i'});
    // Measure 1: two quarters and a quarter tied over the bar line for a
    // half; measure 2: after the tied quarter, a triplet of eighths and a
    // quarter; measure 3 low (bass clef), 4 middle (stays bass), 5 high.
    melody.Note(0, 120, 67);
    melody.Note(120, 120, 69);
    melody.Note(240, 240, 71);
    for (int i = 0; i < 3; ++i)
        melody.Note(480 + i * 40, 40, 72 + 2 * i);
    melody.Note(600, 120, 79);
    for (int m = 2; m < 5; ++m)
        for (int beat = 0; beat < 3; ++beat)
            melody.Note(m * 360 + beat * 120, 120, (m == 2 ? 43 : m == 3 ? 62 : 74) + beat);
    for (int beat = 0; beat < 3; ++beat)
        tracks[2].Note(beat * 120, 120, 36, 9);
    tracks[3].At(0, {0xC1, 40});
    // The quarter tied on is 240 long from 240, so the first measure of
    // 360 ends inside it: the reader splits it at the bar line.
    ASSERT_TRUE(Read(SmfFile(1, tracks)));
    ASSERT_EQ(Convert(), 1);

    // Five bars of music; the track's end on the next bar line makes no
    // sixth, empty measure.
    ASSERT_EQ(m_pMidi->GetPart(0)->GetSystemCount(), 6);
    ASSERT_EQ(Manager()->GetSystemCount(), 5);
    ASSERT_EQ(Manager()->GetStaffCount(), 3);
    const CTimeSignatureChunk* pTime = Manager()->GetSystem(0)->GetTimeSignature();
    ASSERT_NE(pTime, nullptr);
    EXPECT_EQ(pTime->GetMeasureLength(), Manager()->GetSystem(3)->GetTimeSignature()->GetMeasureLength());
    // Only the last bar line is a final one.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Manager()->GetSystem(i)->GetRightBarline()->GetType(),
                  i == 4 ? CBarlineChunk::TYPE_FINAL : CBarlineChunk::TYPE_SINGLE)
            << i;
    const CKeySignatureChunk* pKey = Measure(0, 0)->GetKeySignature();
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(pKey->GetAccidentalCount(), 1);
    EXPECT_EQ(pKey->GetAccidentalKind(), CKeySignatureChunk::KIND_SHARPS);

    EXPECT_EQ(Pitches(0, 0), (std::vector<int>{67, 69, 71}));
    EXPECT_EQ(Pitches(0, 1), (std::vector<int>{71, 72, 74, 76, 79}));
    // The note over the bar line is tied, and the triplet is one 3:2 group.
    const auto ties = Spanners<CTieChunkData>(0);
    ASSERT_EQ(ties.size(), 1u);
    EXPECT_EQ(Chords(0, 0).back()->GetNotes().front()->GetTie(1), ties.front());
    EXPECT_EQ(Chords(0, 1).front()->GetNotes().front()->GetTie(0), ties.front());
    const auto tuplets = Spanners<CTupletChunkData>(0);
    ASSERT_EQ(tuplets.size(), 1u);
    EXPECT_EQ(tuplets[0]->GetActualNotes(), 3);
    EXPECT_EQ(tuplets[0]->GetNormalNotes(), 2);
    EXPECT_EQ(tuplets[0]->GetMembers().size(), 3u);

    // Lyrics under their notes.
    const auto events = Measure(0, 0)->CollectEvents();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(std::string(events[0]->GetLyricLine(0).Text.GetString()), "la");
    EXPECT_EQ(std::string(events[1]->GetLyricLine(0).Text.GetString()), "di");

    // Clefs: treble, bass from the low measure on, treble again at 74.
    const int expected[] = {CClefChunk::TYPE_TREBLE, CClefChunk::TYPE_TREBLE, CClefChunk::TYPE_BASS,
                            CClefChunk::TYPE_BASS, CClefChunk::TYPE_TREBLE};
    for (int m = 0; m < 5; ++m)
        EXPECT_EQ(Measure(0, m)->GetClefAt(0x7000)->GetType(), expected[m]) << "measure " << m + 1;
    EXPECT_EQ(Measure(1, 0)->GetClefAt(0)->GetType(), CClefChunk::TYPE_PERCUSSION);
    EXPECT_EQ(Pitches(0, 2), (std::vector<int>{43, 44, 45}));

    // The tempo change stands in measure 5; the start's tempo is the
    // score's default tempo.
    int nMarks = 0;
    for (int m = 0; m < Manager()->GetSystemCount(); ++m)
        for (CMeasureChunk* pChunk : Measure(0, m)->GetChunks())
            if (auto* pMark = dynamic_cast<CTempoMarkChunk*>(pChunk)) {
                EXPECT_TRUE(m == 0 || m == 4) << m;
                EXPECT_EQ(pMark->GetQuarterTempo(), m == 0 ? 120 : 100);
                ++nMarks;
            }
    EXPECT_EQ(nMarks, 2);

    // A track without notes gives no staff anyone sees.
    for (int m = 0; m < Manager()->GetSystemCount(); ++m)
        EXPECT_FALSE(Measure(2, m)->IsVisible()) << m;
    EXPECT_TRUE(Measure(0, 3)->IsVisible());
}

TEST_F(MidiToScoreTest, QuantisingTheModelMovesNotesOntoTheGridAndKeepsTiesWhole)
{
    std::vector<SmfTrackBytes> tracks(2);
    tracks[0].At(0, {0xFF, 0x58, 4, 4, 2, 24, 8});
    // Played a little early and late; the last note starts just before
    // the bar line and rounds onto it; a 4-tick note rounds to nothing.
    tracks[1].Note(3, 115, 60);
    tracks[1].Note(118, 124, 62);
    tracks[1].Note(250, 4, 63);
    tracks[1].Note(356, 250, 64);
    tracks[1].Note(476, 120, 65);
    ASSERT_TRUE(Read(SmfFile(1, tracks)));
    QuantizeAsDefault();

    std::vector<std::pair<int, int>> notes; // (tick, length of the tie chain)
    CMidiTrack* pTrack = m_pMidi->GetPart(0)->GetTrack(1);
    for (CMidiMeasure* p = pTrack->GetFirstMeasure(); p != nullptr; p = p->GetNext())
        for (CMidiTrackEvent* pEvent : p->GetEvents())
            if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent); pNote != nullptr && pNote->GetTiePrevious() == nullptr)
                notes.emplace_back(pNote->GetTime(), pNote->GetTotalDuration(MIDI_MODE_PERFORMED));
    EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{0, 120}, {120, 120}, {360, 240}, {480, 120}}));
    // The note that now sounds over the bar line is split there and tied.
    CMidiNote* pHead = nullptr;
    for (CMidiTrackEvent* pEvent : pTrack->GetFirstMeasure()->GetEvents())
        if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent); pNote != nullptr && pNote->GetPitch() == 64)
            pHead = pNote;
    ASSERT_NE(pHead, nullptr);
    ASSERT_NE(pHead->GetTieNext(), nullptr);
    EXPECT_EQ(pHead->GetDuration(), 120);
    EXPECT_EQ(pHead->GetTieNext()->GetMeasure(), pTrack->GetMeasure(1));
}

TEST_F(MidiToScoreTest, AFormatZeroFileGetsAStaffPerChannel)
{
    std::vector<SmfTrackBytes> tracks(1);
    tracks[0].At(0, {0xFF, 0x58, 4, 4, 2, 24, 8});
    tracks[0].Note(0, 480, 72, 0);
    tracks[0].Note(0, 480, 48, 1);
    ASSERT_TRUE(Read(SmfFile(0, tracks)));
    ASSERT_EQ(m_pMidi->GetPart(0)->GetTrackCount(), 1);
    ASSERT_EQ(Convert(), 1);
    ASSERT_EQ(Manager()->GetStaffCount(), 2);
    EXPECT_EQ(Pitches(0, 0), std::vector<int>{72});
    EXPECT_EQ(Pitches(1, 0), std::vector<int>{48});
    EXPECT_EQ(Measure(1, 0)->GetClefAt(0)->GetType(), CClefChunk::TYPE_BASS);
    // Prepared once: a second preparation finds nothing left to move.
    EXPECT_FALSE(PrepareMidiTracksForNotation(m_pMidi.get(), true));
}

// A note that fills a bar of 16/4 is a longa, not a breve of half its
// length (the bar came out eight quarters short); twelve quarters are a
// dotted breve.
TEST_F(MidiToScoreTest, ANoteOfSixteenQuartersIsALonga)
{
    std::vector<SmfTrackBytes> tracks(2);
    tracks[0].At(0, {0xFF, 0x58, 4, 16, 2, 24, 8});
    tracks[1].Note(0, 16 * 120, 67);
    tracks[1].Note(16 * 120, 12 * 120, 69);
    ASSERT_TRUE(Read(SmfFile(1, tracks)));
    ASSERT_EQ(Convert(0), 1);
    const std::vector<CStemChunk*> first = Chords(0, 0);
    const std::vector<CStemChunk*> second = Chords(0, 1);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0]->GetDurationCode(), kLongaCode);
    EXPECT_EQ(first[0]->GetDots(), 0);
    EXPECT_EQ(second[0]->GetDurationCode(), 1);
    EXPECT_EQ(second[0]->GetDots(), 1);
    EXPECT_EQ(Manager()->GetSystem(0)->GetContentDuration(), 16 * 43008);
}

// Eight whole notes filling a bar of 32/4 were one longa, half of the bar;
// five quarters filling a bar of 5/4 were no note at all. Each is tied
// values now, and the bars are whole.
TEST_F(MidiToScoreTest, ANoteLongerThanALongaOrOfNoOneValueIsTiedValues)
{
    std::vector<SmfTrackBytes> tracks(2);
    tracks[0].At(0, {0xFF, 0x58, 4, 32, 2, 24, 8});
    tracks[0].At(32 * 120, {0xFF, 0x58, 4, 5, 2, 24, 8});
    tracks[1].Note(0, 32 * 120, 67);
    tracks[1].Note(32 * 120, 5 * 120, 69);
    ASSERT_TRUE(Read(SmfFile(1, tracks)));
    ASSERT_EQ(Convert(0), 1);
    struct Bar {
        int index, contentQuarters;
        std::vector<std::pair<int, int>> values; // duration code, dots
    };
    for (const Bar& bar : {Bar{0, 32, {{kLongaCode, 0}, {kLongaCode, 0}}}, Bar{1, 5, {{2, 0}, {4, 0}}}}) {
        SCOPED_TRACE(bar.index);
        const std::vector<CStemChunk*> chords = Chords(0, bar.index);
        std::vector<std::pair<int, int>> values;
        for (const CStemChunk* pChord : chords)
            values.emplace_back(pChord->GetDurationCode(), pChord->GetDots());
        EXPECT_EQ(values, bar.values);
        ASSERT_EQ(chords.size(), 2u);
        ASSERT_NE(chords[0]->GetNotes().front()->GetTie(1), nullptr);
        EXPECT_EQ(chords[1]->GetNotes().front()->GetTie(0), chords[0]->GetNotes().front()->GetTie(1));
        EXPECT_EQ(Manager()->GetSystem(bar.index)->GetContentDuration(), bar.contentQuarters * 43008);
    }
}

TEST_F(MidiToScoreTest, NotesOverlappingInOneVoiceAreAllWrittenAtTheirTimes)
{
    // Three notes of one track overlap without sharing a start or an end,
    // and one voice is allowed: the later notes find it busy. Each is
    // still written, starting at its time; the voice is cut where any note
    // starts or ends, so the held notes go on as tied chord tones and the
    // voice does not run past the bar line.
    std::vector<SmfTrackBytes> tracks(2);
    tracks[0].At(0, {0xFF, 0x58, 4, 4, 2, 24, 8});
    tracks[1].Note(0, 360, 60);
    tracks[1].Note(120, 300, 64);
    tracks[1].Note(240, 240, 67);
    ASSERT_TRUE(Read(SmfFile(1, tracks)));
    ASSERT_EQ(Convert(0), 1);
    std::vector<std::pair<int, int>> starts; // (pitch, time) of each note's first piece
    for (CStemChunk* pStem : Chords(0, 0))
        for (CNoteChunk* pNote : pStem->GetNotes())
            if (pNote->GetTie(0) == nullptr)
                starts.emplace_back(pNote->GetSoundingPitch(true), pStem->GetVerticalEvent()->GetEventTime());
    std::sort(starts.begin(), starts.end());
    const int nMeasure = Manager()->GetSystem(0)->GetTimeSignature()->GetMeasureLength();
    EXPECT_EQ(starts, (std::vector<std::pair<int, int>>{{60, 0}, {64, nMeasure / 4}, {67, nMeasure / 2}}));
    for (int voice = 1; voice < CVerticalEventChunk::kVoiceSlots; ++voice)
        EXPECT_TRUE(Chords(0, 0, voice).empty()) << voice;
    EXPECT_EQ(Manager()->GetSystem(0)->GetContentDuration(), nMeasure);
}

TEST_F(MidiToScoreTest, ATrackNamingAnInstrumentTemplateIsWrittenAtItsTransposition)
{
    // A track named like a clarinet in B flat (letter case aside) with its
    // program takes that template and is written a tone above its sound; a
    // track with the same program under another name keeps its own name
    // and its pitches.
    std::vector<SmfTrackBytes> tracks(3);
    tracks[0].At(0, {0xFF, 0x58, 4, 4, 2, 24, 8});
    tracks[1].At(0, {0xFF, 0x03, 13, 'C', 'L', 'A', 'R', 'I', 'N', 'E', 'T', ' ', '(', 'B', 'B', ')'});
    tracks[1].At(0, {0xC0, 71});
    tracks[1].Note(0, 480, 60);
    tracks[2].At(0, {0xFF, 0x03, 4, 'L', 'e', 'a', 'd'});
    tracks[2].At(0, {0xC1, 71});
    tracks[2].Note(0, 480, 60, 1);
    ASSERT_TRUE(Read(SmfFile(1, tracks)));
    ASSERT_EQ(Convert(), 1);
    const CInstrumentTemplateSet& templates = m_target.GetScore()->GetInstrumentTemplates();
    const int nClarinet = FindInstrumentTemplate(templates, 71, CString("clarinet (bb)"));
    ASSERT_GE(nClarinet, 0);
    ASSERT_EQ(templates.GetTemplate(nClarinet).transposition, -2);
    const CStaff* pClarinet = Manager()->GetStaff(0);
    EXPECT_EQ(pClarinet->GetTemplate(), nClarinet);
    EXPECT_EQ(std::string(pClarinet->GetName().GetString()), templates.GetTemplate(nClarinet).name);
    EXPECT_EQ(Pitches(0, 0), std::vector<int>{62});
    EXPECT_EQ(std::string(Manager()->GetStaff(1)->GetName().GetString()), "Lead");
    EXPECT_EQ(Pitches(1, 0), std::vector<int>{60});
    EXPECT_EQ(FindInstrumentTemplate(templates, 70, CString("Clarinet (Bb)")), -1);
}

TEST_F(MidiToScoreTest, ADrumTrackGetsAStaffOfTheLinesItsDrumsNeed)
{
    // Bass drum, snare and closed hi-hat on the tenth channel: a staff of
    // three lines whose drum map holds the three, each note at its drum's
    // place.
    std::vector<SmfTrackBytes> tracks(2);
    tracks[0].At(0, {0xFF, 0x58, 4, 4, 2, 24, 8});
    for (int beat = 0; beat < 4; ++beat)
        tracks[1].Note(beat * 120, 120, beat % 2 == 0 ? 36 : 38, 9);
    tracks[1].Note(480, 480, 42, 9);
    ASSERT_TRUE(Read(SmfFile(1, tracks)));
    ASSERT_EQ(Convert(), 1);
    const CStaff* pStaff = Manager()->GetStaff(0);
    std::vector<int> drums;
    for (int m = 0; m < 2; ++m) {
        const CMeasure* pMeasure = Measure(0, m);
        EXPECT_EQ(pMeasure->GetClefAt(0)->GetType(), CClefChunk::TYPE_PERCUSSION) << m;
        EXPECT_EQ(pMeasure->GetVisibleLineCount(), 3) << m;
        for (CStemChunk* pStem : Chords(0, m))
            for (CNoteChunk* pNote : pStem->GetNotes())
                drums.push_back(pStaff->GetDrumSetMap().GetNote(pMeasure->GetVisibleLineCount(), pNote->GetPitchWord()));
    }
    EXPECT_EQ(drums, (std::vector<int>{36, 38, 36, 38, 42}));
}

TEST_F(MidiToScoreTest, MeasuresPerSystemFillsEachLineWithThatMany)
{
    std::vector<SmfTrackBytes> tracks(2);
    tracks[0].At(0, {0xFF, 0x58, 4, 4, 2, 24, 8});
    for (int m = 0; m < 5; ++m)
        tracks[1].Note(m * 480, 480, 64);
    ASSERT_TRUE(Read(SmfFile(1, tracks)));
    ASSERT_EQ(Convert(0, 2), 1);
    CPart* pPart = m_target.GetScore()->GetPart(0);
    m_target.GetScore()->RelayoutParts(pPart);
    ASSERT_GT(pPart->GetPageCount(), 0);
    const CScorePage* pPage = pPart->GetPage(0);
    ASSERT_EQ(pPage->GetLayoutCount(), 3);
    EXPECT_EQ(pPage->GetLayout(0)->GetColumnCount(), 2);
    EXPECT_EQ(pPage->GetLayout(1)->GetColumnCount(), 2);
    EXPECT_EQ(pPage->GetLayout(2)->GetColumnCount(), 1);
}

TEST_F(MidiToScoreTest, ACancelAnswersNothingDoneAndKeepsWhatWasBuilt)
{
    std::vector<SmfTrackBytes> tracks(2);
    tracks[0].At(0, {0xFF, 0x58, 4, 4, 2, 24, 8});
    for (int m = 0; m < 4; ++m)
        tracks[1].Note(m * 480, 480, 60 + m);
    ASSERT_TRUE(Read(SmfFile(1, tracks)));
    PrepareMidiTracksForNotation(m_pMidi.get(), true);
    m_target.SetScore(new CScore);
    m_target.CreateTransaction();
    CProgressDlg::SetWindowlessTasks(true);
    CProgressDlg progress;
    progress.SetCancelled();
    CMidiToScoreConverter converter(m_pMidi.get());
    EXPECT_EQ(converter.ConvertMidiToScoreJob(&progress, m_pMidi.get(), m_target.GetScore()), 0);
    CProgressDlg::SetWindowlessTasks(false);
    // The part and its first measure stay; the job stopped after it.
    ASSERT_EQ(m_target.GetScore()->GetPartCount(), 1);
    EXPECT_EQ(Pitches(0, 0), std::vector<int>{60});
    EXPECT_TRUE(Pitches(0, 1).empty());

    // A tie whose notes were not written (a measure not notated) is
    // passed over, and the list is used up.
    CMidiNote first(1, 60);
    CMidiNote second(2, 60);
    MidiTiePairs pairs{{&first, &second}};
    LinkTiesAcrossMeasures(m_target.GetTransaction(), &pairs, MidiWrittenNotes{});
    EXPECT_TRUE(pairs.empty());
}

TEST_F(MidiToScoreTest, EveryFileOfTheMidiSuiteConverts)
{
    const std::filesystem::path folder = std::filesystem::path(QV_SHARED_DATA_DIR) / "midi-suite";
    if (!std::filesystem::is_directory(folder))
        QV_MISSING_PREREQUISITE("the MIDI suite of the shared data folder is missing");
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".mid")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        if (!ReadFile(path.string()))
            continue; // a file the reader refuses has its own tests
        const auto start = std::chrono::steady_clock::now();
        QuantizeAsDefault();
        ASSERT_EQ(Convert(), 1);
        // A guard against a conversion that never ends, not a speed target.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
        // A column per bar (but for bars after the music that hold only
        // the end of a track), and no column holds more than its meter.
        EXPECT_LE(Manager()->GetSystemCount(), m_pMidi->GetPart(0)->GetSystemCount());
        EXPECT_GE(Manager()->GetSystemCount(), m_pMidi->GetPart(0)->GetSystemCount() - 1);
        for (int i = 0; i < Manager()->GetSystemCount(); ++i) {
            const CSystem* pSystem = Manager()->GetSystem(i);
            const CTimeSignatureChunk* pTime = pSystem->GetTimeSignature();
            if (pTime != nullptr)
                EXPECT_LE(pSystem->GetContentDuration(), pTime->GetMeasureLength()) << "column " << i + 1;
        }
        m_target.SetScore(nullptr);
    }
}
