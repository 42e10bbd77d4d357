// The time- and key-signature meta events: their bytes, and the ones a
// score's key and time signatures make in its model, in a written file and
// back out again after Undo.
#include "Ids/StringIds.h"
#include "MIDI/Files/MidiFileReader.h"
#include "MIDI/Files/MidiFileWriter.h"
#include "MidiScoreDocument.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiClipboard.h"
#include "MIDI/MidiEventFactory.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiModelDump.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSignatureEvents.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/TempoMark.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace {

using SignatureBytes = std::vector<BYTE>;

SignatureBytes WrittenSignature(const CMidiTrackEvent& event)
{
    CMidiWriteBuffer buffer;
    EXPECT_TRUE(event.Write(&buffer, MIDI_MODE_PERFORMED));
    return SignatureBytes(buffer.begin(), buffer.end());
}

TEST(MidiSignatureEventsTest, KeySignaturesWriteAndReadTheirTwoBytes)
{
    struct Case {
        int sharpsFlats;
        int mode;
        SignatureBytes bytes;
    };
    for (const Case& c : {Case{-3, 1, {0xFF, 0x59, 0x02, 0xFD, 0x01}}, Case{0, 0, {0xFF, 0x59, 0x02, 0x00, 0x00}},
                          Case{7, 0, {0xFF, 0x59, 0x02, 0x07, 0x00}}, Case{-7, 1, {0xFF, 0x59, 0x02, 0xF9, 0x01}},
                          // Set beyond seven accidentals or two modes: held to them.
                          Case{12, 5, {0xFF, 0x59, 0x02, 0x07, 0x01}}}) {
        CMidiMetaKeySignature key(1);
        key.SetSharpsFlats(c.sharpsFlats);
        key.SetMode(c.mode);
        EXPECT_EQ(WrittenSignature(key), c.bytes) << c.sharpsFlats;
    }

    struct ReadCase {
        SignatureBytes data;
        int sharpsFlats;
        int mode;
        int readSharpsFlats;
    };
    for (const ReadCase& c : {ReadCase{{0xF9, 0x01}, -7, 1, -7}, ReadCase{{0x0A, 0x00}, 7, 0, 10},
                              ReadCase{{0x02, 0x05}, 2, 1, 2}, ReadCase{{0x80, 0x00}, -7, 0, -128},
                              ReadCase{{0xFD, 0x01, 0x44}, -3, 1, -3}}) {
        std::unique_ptr<CMidiTrackEvent> pEvent(CreateMidiMetaEvent(2, 0x59));
        auto* pKey = dynamic_cast<CMidiMetaKeySignature*>(pEvent.get());
        ASSERT_NE(pKey, nullptr);
        ASSERT_TRUE(pKey->ReadData(int(c.data.size()), c.data));
        EXPECT_EQ(pKey->GetSharpsFlats(), c.sharpsFlats);
        EXPECT_EQ(pKey->GetMode(), c.mode);
        EXPECT_EQ(pKey->GetReadSharpsFlats(), c.readSharpsFlats);
        std::unique_ptr<CMidiTrackEvent> pCopy(pKey->Clone());
        EXPECT_EQ(WrittenSignature(*pCopy), WrittenSignature(*pKey));
    }

    // Too short, by the length or by what remains: refused, nothing changes.
    CMidiMetaKeySignature key(3);
    key.SetSharpsFlats(4);
    const SignatureBytes one = {0xFD};
    const SignatureBytes two = {0xFD, 0x01};
    EXPECT_FALSE(key.ReadData(1, one));
    EXPECT_FALSE(key.ReadData(2, one));
    EXPECT_FALSE(key.ReadData(1, two));
    EXPECT_EQ(key.GetSharpsFlats(), 4);
    EXPECT_EQ(key.GetMode(), 0);
    EXPECT_EQ(std::string(key.GetParamText(5, 0)), "4 #");
    key.SetData({0xFE, 0x01});
    EXPECT_EQ(std::string(key.GetParamText(5, 0)), "2 b");
    EXPECT_EQ(std::string(key.GetParamText(6, 0)), "minor");
}

TEST(MidiSignatureEventsTest, TimeSignaturesWriteAndSetTheMetrumOfTheirColumn)
{
    CMidiInstrumentList instruments;
    CMidi midi;
    midi.SetOwnInstrumentList(&instruments);
    CMidiPart* pPart = midi.InsertNewPart(0);
    pPart->AppendTrack(new CMidiTrack(0, pPart, false));
    CMidiSystem* pFirst = pPart->AppendSystem(true);
    CMidiSystem* pSecond = pPart->AppendSystem(true);

    // Outside a column: 4/4, 120 clocks, 8 32nds.
    CMidiTimeSignature loose(1);
    EXPECT_EQ(WrittenSignature(loose), (SignatureBytes{0xFF, 0x58, 0x04, 0x04, 0x02, 0x78, 0x08}));
    // Its playback word: 0x93, the numerator, the denominator's power of two.
    EXPECT_EQ(loose.GetMessageCount(), 1);
    EXPECT_EQ(loose.GetMessage(1), 0x93040200u);
    // It stands at the start of its column whatever time it is given.
    loose.SetTimes(960, 960);
    EXPECT_EQ(loose.GetTimeOffset(), 0);
    EXPECT_EQ(loose.GetNominalTimeOffset(), 0);

    // The column's metrum, the denominator as its power of two.
    struct Case {
        MidiMetrum metrum;
        SignatureBytes data;
        DWORD dwWord;
    };
    for (const Case& c : {Case{{6, 8, 24, 8}, {0x06, 0x03, 0x18, 0x08}, 0x93060300u},
                          Case{{3, 4, 24, 8}, {0x03, 0x02, 0x18, 0x08}, 0x93030200u},
                          Case{{2, 1, 96, 8}, {0x02, 0x00, 0x60, 0x08}, 0x93020000u},
                          Case{{5, 6, 24, 8}, {0x05, 0x02, 0x18, 0x08}, 0x93050200u}}) {
        pFirst->SetMetrumRecord(c.metrum);
        auto* pTime = new CMidiTimeSignature(2);
        ASSERT_TRUE(pFirst->GetMeasure(0)->AddEvent(pTime));
        EXPECT_EQ(pTime->GetData(), c.data) << c.metrum.numerator << "/" << c.metrum.denominator;
        EXPECT_EQ(pTime->GetMessage(1), c.dwWord) << c.metrum.numerator << "/" << c.metrum.denominator;
        EXPECT_EQ(pTime->GetMessage(-1), c.dwWord) << c.metrum.numerator << "/" << c.metrum.denominator;
        pFirst->GetMeasure(0)->RemoveEvent(pTime, true);
    }

    // Read in the second column: that column takes the bytes; a power of 8
    // leaves no denominator; too short is refused and changes nothing.
    pFirst->SetMetrumRecord(MidiMetrum{4, 4, 120, 8});
    auto* pTime = new CMidiTimeSignature(3);
    ASSERT_TRUE(pSecond->GetMeasure(0)->AddEvent(pTime));
    pTime->SetData({0x03, 0x03, 0x18, 0x08});
    EXPECT_EQ(pSecond->GetMetrum(), (MidiMetrum{3, 8, 24, 8}));
    EXPECT_EQ(pFirst->GetMetrum(), (MidiMetrum{4, 4, 120, 8}));
    EXPECT_EQ(std::string(pTime->GetParamText(6, 0)), "8");
    const SignatureBytes three = {0x05, 0x02, 0x18};
    EXPECT_FALSE(pTime->ReadData(3, three));
    EXPECT_FALSE(pTime->ReadData(4, three));
    EXPECT_EQ(pSecond->GetMetrum(), (MidiMetrum{3, 8, 24, 8}));
    pTime->SetData({0x03, 0x08, 0x18, 0x08});
    EXPECT_EQ(pSecond->GetMetrum().denominator, 0);
}

// mido's reading of a written file: each time and key signature as
// "type tick value" on a line.
std::string ReadSignaturesWithMido(const QString& strPath)
{
    QProcess process;
    process.start("/usr/bin/python3",
                  {"-c",
                   "import sys, mido\n"
                   "t = 0\n"
                   "for m in mido.merge_tracks(mido.MidiFile(sys.argv[1]).tracks):\n"
                   "    t += m.time\n"
                   "    if m.type == 'time_signature':\n"
                   "        print('time', t, '%d/%d' % (m.numerator, m.denominator))\n"
                   "    elif m.type == 'key_signature':\n"
                   "        print('key', t, m.key)\n",
                   strPath});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return "mido failed: " + process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().trimmed().toStdString();
}

class MidiSignatureScoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(OpenMidiScoreDocument(&m_document, "score-notation")); }
    CMidi* Midi() { return m_document.GetMidi(); }
    CTransaction* T() { return m_document.GetTransaction(); }
    CSystem* ScoreSystem(int nIndex) { return m_document.GetScore()->GetPart(0)->GetSystemManager()->GetSystem(nIndex); }
    CMeasure* ScoreMeasure(int nSystem) { return ScoreSystem(nSystem)->GetMeasure(0); }
    // The signature events of a kind in a track, as (tick, data bytes).
    template <class Kind> std::vector<std::pair<int, SignatureBytes>> Signatures(int nTrack)
    {
        std::vector<std::pair<int, SignatureBytes>> found;
        for (CMidiMeasure* pMeasure = Midi()->GetPart(0)->GetTrack(nTrack)->GetFirstMeasure(); pMeasure != nullptr;
             pMeasure = pMeasure->GetNext()) {
            for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
                if (auto* pKind = dynamic_cast<Kind*>(pEvent))
                    found.emplace_back(pKind->GetTime(), pKind->GetData());
            }
        }
        return found;
    }
    std::vector<BYTE> RozBytes()
    {
        CRozWriter writer;
        m_document.GetScore()->Write(&writer, false);
        return std::vector<BYTE>(writer.GetBuffer(), writer.GetBuffer() + writer.GetLength());
    }
    std::string WriteAndReadWithMido()
    {
        QTemporaryDir dir;
        const QString strPath = dir.filePath("signatures.mid");
        CMidiFileWriter writer(Midi());
        if (!writer.Write(MIDI_MODE_PERFORMED, CString(strPath.toStdString().c_str())))
            return "not written";
        std::string strRead = ReadSignaturesWithMido(strPath);
        QFile file(strPath);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        m_file.assign(bytes.begin(), bytes.end());
        return strRead;
    }

    // The rates of the tempo marks in the measure of the score system.
    std::vector<int> TempoMarkRates(int nSystem)
    {
        std::vector<int> rates;
        for (const CMeasureChunk* pChunk : ScoreMeasure(nSystem)->GetChunks()) {
            if (const auto* pMark = dynamic_cast<const CTempoMarkChunk*>(pChunk)) {
                int nUnit = 0;
                int nDots = 0;
                int nRate = 0;
                pMark->GetData(&nUnit, &nDots, &nRate);
                rates.push_back(nRate);
            }
        }
        return rates;
    }
    // One step: 100 quarters a minute from the second bar's start, 3/4
    // and three flats there.
    void GiveTheSecondBarTempoTimeAndKey()
    {
        T()->Begin(IDS_UNDO_INSERT_MIDI_EVENT);
        T()->InsertMidiTempo(Midi()->GetPart(0)->GetTrack(1)->GetMeasure(1), 0, 600000);
        CTimeSignatureChunk* pTime = T()->InsertTimeSignature(ScoreSystem(1), T()->NewObjectId());
        ASSERT_NE(pTime, nullptr);
        ASSERT_TRUE(pTime->ChangeUndoable(T(), 3, 4, false));
        ASSERT_NE(ScoreMeasure(1)->SetKeySignatureUndoable(T(), 3, CKeySignatureChunk::KIND_FLATS, false), nullptr);
        T()->End();
        ASSERT_NE(Midi()->GetTempoEventAt(4 * kQuarter + 1), nullptr);
        ASSERT_EQ(Midi()->GetTempoEventAt(4 * kQuarter + 1)->GetTime(), 4 * kQuarter);
    }
    // The second bar's tempo, time and key events with whether the score
    // still has their partners; looked up afresh each time, as the model's
    // bar is made again after every step.
    struct FrameCase {
        std::function<CMidiTrackEvent*()> event;
        std::function<bool()> scoreHasIt;
    };
    std::vector<FrameCase> SecondBarFrameCases()
    {
        return {
            {[this]() -> CMidiTrackEvent* {
                 CMidiTempo* pTempo = Midi()->GetTempoEventAt(4 * kQuarter + 1);
                 return pTempo != nullptr && pTempo->GetTime() == 4 * kQuarter ? pTempo : nullptr;
             },
             [this] { return !TempoMarkRates(1).empty(); }},
            {[this] { return Midi()->GetPart(0)->GetTrack(0)->GetMeasure(1)->FindNextEvent(nullptr, 0xFF, 0x58); },
             [this] { return ScoreSystem(1)->OwnsTimeSignature(); }},
            {[this] { return Midi()->GetPart(0)->GetTrack(1)->GetMeasure(1)->FindNextEvent(nullptr, 0xFF, 0x59); },
             [this] { return ScoreMeasure(1)->OwnsKeySignature(); }},
        };
    }

    CQuavermill4Doc m_document;
    SignatureBytes m_file;
};

using SignatureList = std::vector<std::pair<int, SignatureBytes>>;

TEST_F(MidiSignatureScoreTest, KeyAndTimeChangesReachTheModelAndTheFileAndGoAfterUndo)
{
    const std::vector<BYTE> roz = RozBytes();
    const std::string dump = DumpMidiModel(*Midi(), "score");
    // As opened: the 4/4 at the start of the control track; the staff's key
    // (two sharps) at the start of its track.
    EXPECT_EQ(Signatures<CMidiTimeSignature>(0), (SignatureList{{0, {4, 2, 120, 8}}}));
    const SignatureList opened = Signatures<CMidiMetaKeySignature>(1);
    EXPECT_EQ(opened, (SignatureList{{0, {2, 0}}}));

    // Three flats and a 6/8 from the second bar on.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_NE(ScoreMeasure(1)->SetKeySignatureUndoable(T(), 3, CKeySignatureChunk::KIND_FLATS, false), nullptr);
    T()->End();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CTimeSignatureChunk* pTime = T()->InsertTimeSignature(ScoreSystem(1), T()->NewObjectId());
    ASSERT_NE(pTime, nullptr);
    ASSERT_TRUE(pTime->ChangeUndoable(T(), 6, 8, false));
    T()->End();
    EXPECT_EQ(Signatures<CMidiMetaKeySignature>(1), (SignatureList{{0, {2, 0}}, {4 * kQuarter, {0xFD, 0}}}));
    EXPECT_EQ(Signatures<CMidiTimeSignature>(0), (SignatureList{{0, {4, 2, 120, 8}}, {4 * kQuarter, {6, 3, 120, 8}}}));
    const auto* pKeyEvent = dynamic_cast<const CMidiMetaKeySignature*>(
        Midi()->GetPart(0)->GetTrack(1)->GetMeasure(1)->FindNextEvent(nullptr, 0xFF, 0x59));
    ASSERT_NE(pKeyEvent, nullptr);
    EXPECT_EQ(pKeyEvent->GetScorePartner(), static_cast<CScoreSyncObject*>(ScoreMeasure(1)->GetKeySignature()));

    // The file counts the model's 960 ticks a quarter: the second bar at 3840.
    EXPECT_EQ(WriteAndReadWithMido(), "time 0 4/4\nkey 0 D\ntime 3840 6/8\nkey 3840 Eb");
    // Read back, they are these kinds again with the same values.
    CMidiInstrumentList instruments;
    CMidi read;
    read.SetOwnInstrumentList(&instruments);
    CMidiFileReader reader(int(m_file.size()), m_file.data());
    ASSERT_TRUE(reader.Read(&read));
    int nKeys = 0;
    int nTimes = 0;
    for (int nTrack = 0; nTrack < read.GetPart(0)->GetTrackCount(); ++nTrack) {
        for (CMidiMeasure* pMeasure = read.GetPart(0)->GetTrack(nTrack)->GetFirstMeasure(); pMeasure != nullptr;
             pMeasure = pMeasure->GetNext()) {
            for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
                if (auto* pKey = dynamic_cast<CMidiMetaKeySignature*>(pEvent); pKey != nullptr && pKey->GetTime() == 4 * kQuarter) {
                    ++nKeys;
                    EXPECT_EQ(pKey->GetSharpsFlats(), -3);
                }
                if (auto* pRead = dynamic_cast<CMidiTimeSignature*>(pEvent); pRead != nullptr && pRead->GetTime() == 4 * kQuarter) {
                    ++nTimes;
                    EXPECT_EQ(pRead->GetMetrum(), (MidiMetrum{6, 8, 120, 8}));
                }
            }
        }
    }
    EXPECT_EQ(nKeys, 1);
    EXPECT_EQ(nTimes, 1);

    // Undo takes both away again: model, score and file as opened.
    ASSERT_TRUE(m_document.GetHistory().Undo());
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(Signatures<CMidiTimeSignature>(0), (SignatureList{{0, {4, 2, 120, 8}}}));
    EXPECT_EQ(Signatures<CMidiMetaKeySignature>(1), opened);
    EXPECT_EQ(RozBytes(), roz);
    EXPECT_EQ(DumpMidiModel(*Midi(), "score"), dump);
    EXPECT_EQ(WriteAndReadWithMido(), "time 0 4/4\nkey 0 D");
}

TEST_F(MidiSignatureScoreTest, AKeyThatOnlyRepeatsTheOneBeforeMakesNoEvent)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_NE(ScoreMeasure(1)->SetKeySignatureUndoable(T(), 3, CKeySignatureChunk::KIND_FLATS, false), nullptr);
    T()->End();
    ASSERT_EQ(Signatures<CMidiMetaKeySignature>(1), (SignatureList{{0, {2, 0}}, {4 * kQuarter, {0xFD, 0}}}));
    // The first bar takes the same key: the second bar's key now repeats it.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_NE(ScoreMeasure(0)->SetKeySignatureUndoable(T(), 3, CKeySignatureChunk::KIND_FLATS, false), nullptr);
    T()->End();
    ASSERT_TRUE(ScoreMeasure(1)->OwnsKeySignature());
    EXPECT_EQ(Signatures<CMidiMetaKeySignature>(1), (SignatureList{{0, {0xFD, 0}}}));
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(Signatures<CMidiMetaKeySignature>(1), (SignatureList{{0, {2, 0}}, {4 * kQuarter, {0xFD, 0}}}));
}

// The event editor's key and mode of a bar that plays the score: the key is
// the score's, which the event follows; the mode only the event's. No time
// is offered: the key stands at the start of its bar.
TEST_F(MidiSignatureScoreTest, KeyParameterChangesTheScoreAndTonalityOnlyTheEvent)
{
    const std::vector<BYTE> roz = RozBytes();
    const std::string dump = DumpMidiModel(*Midi(), "score");
    auto* pKey = dynamic_cast<CMidiMetaKeySignature*>(
        Midi()->GetPart(0)->GetTrack(1)->GetMeasure(0)->FindNextEvent(nullptr, 0xFF, 0x59));
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(std::unique_ptr<CMidiParam>(pKey->CreateParam(2)), nullptr);

    std::unique_ptr<CMidiParam> pMode(pKey->CreateParam(6));
    ASSERT_NE(dynamic_cast<CMidiTonalityParam*>(pMode.get()), nullptr);
    static_cast<CMidiTonalityParam*>(pMode.get())->SetIntValue(1);
    ASSERT_TRUE(pKey->SetParam(T(), pMode.get()));
    EXPECT_EQ(m_document.GetHistory().GetCurrentOperation()->GetLabelId(), IDS_UNDO_CHANGE_KEY_SIGNATURE);
    EXPECT_EQ(pKey->GetMode(), 1);
    EXPECT_EQ(RozBytes(), roz);
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(pKey->GetMode(), 0);

    // Three flats: the score's bar takes them and the event follows.
    std::unique_ptr<CMidiParam> pSharpsFlats(pKey->CreateParam(5));
    ASSERT_NE(dynamic_cast<CMidiKeySignatureParam*>(pSharpsFlats.get()), nullptr);
    static_cast<CMidiKeySignatureParam*>(pSharpsFlats.get())->SetIntValue(-3);
    ASSERT_TRUE(pKey->SetParam(T(), pSharpsFlats.get()));
    EXPECT_EQ(m_document.GetHistory().GetCurrentOperation()->GetLabelId(), IDS_UNDO_CHANGE_KEY_SIGNATURE);
    const CKeySignatureChunk* pScoreKey = ScoreMeasure(0)->GetKeySignature();
    ASSERT_NE(pScoreKey, nullptr);
    EXPECT_EQ(pScoreKey->GetAccidentalCount(), 3);
    EXPECT_EQ(pScoreKey->GetAccidentalKind(), CKeySignatureChunk::KIND_FLATS);
    EXPECT_EQ(Signatures<CMidiMetaKeySignature>(1), (SignatureList{{0, {0xFD, 0}}}));
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(RozBytes(), roz);
    EXPECT_EQ(DumpMidiModel(*Midi(), "score"), dump);
}

// Tempo, time and key events made in a score's model: the score takes
// them (a hidden metronome mark, the column's time signature, the bar's
// key) and the model follows when the step ends; Undo gives the score and
// the model back.
TEST_F(MidiSignatureScoreTest, TempoTimeAndKeyInsertedIntoTheModelGoIntoTheScore)
{
    const std::vector<BYTE> roz = RozBytes();
    const std::string dump = DumpMidiModel(*Midi(), "score");
    CMidiMeasure* pStaffMeasure = Midi()->GetPart(0)->GetTrack(1)->GetMeasure(1);
    const int nSteps = m_document.GetHistory().GetUndoCount();

    T()->Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    // The metre first: the tempo's place is that of its time in the new
    // bar.
    T()->InsertMidiTimeSignature(pStaffMeasure, 0, MidiMetrum{3, 4, 24, 8});
    T()->InsertMidiKeySignature(pStaffMeasure, 0, -3, 1);
    T()->InsertMidiTempo(pStaffMeasure, 2 * kQuarter, 600000);
    T()->End();
    EXPECT_EQ(m_document.GetHistory().GetUndoCount(), nSteps + 1);

    // Half way through the second bar: a quarter mark at 100, not printed.
    const CTempoMarkChunk* pMark = nullptr;
    for (const CMeasureChunk* pChunk : ScoreMeasure(1)->GetChunks()) {
        if (const auto* pFound = dynamic_cast<const CTempoMarkChunk*>(pChunk))
            pMark = pFound;
    }
    ASSERT_NE(pMark, nullptr);
    int nUnit = 0;
    int nDots = 0;
    int nRate = 0;
    pMark->GetData(&nUnit, &nDots, &nRate);
    EXPECT_EQ(std::vector<int>({nUnit, nDots, nRate}), std::vector<int>({4, 0, 100}));
    EXPECT_TRUE(pMark->IsHidden());
    CMidiTempo* pTempo = Midi()->GetTempoEventAt(6 * kQuarter + 1);
    ASSERT_NE(pTempo, nullptr);
    EXPECT_EQ(pTempo->GetTime(), 6 * kQuarter);
    EXPECT_EQ(pTempo->GetBPM(), 100);
    EXPECT_EQ(pTempo->GetScorePartner(), static_cast<const CScoreSyncObject*>(pMark));

    // 3/4 in the score from the second bar (the clocks are the model's);
    // three flats in the staff's bar, minor in its event.
    ASSERT_TRUE(ScoreSystem(1)->OwnsTimeSignature());
    EXPECT_EQ(ScoreSystem(1)->GetTimeSignature()->GetNumerator(), 3);
    EXPECT_EQ(Signatures<CMidiTimeSignature>(0), (SignatureList{{0, {4, 2, 120, 8}}, {4 * kQuarter, {3, 2, 120, 8}}}));
    ASSERT_TRUE(ScoreMeasure(1)->OwnsKeySignature());
    EXPECT_EQ(ScoreMeasure(1)->GetKeySignature()->GetAccidentalCount(), 3);
    EXPECT_EQ(Signatures<CMidiMetaKeySignature>(1), (SignatureList{{0, {2, 0}}, {4 * kQuarter, {0xFD, 0}}}));

    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(RozBytes(), roz);
    EXPECT_EQ(DumpMidiModel(*Midi(), "score"), dump);
}

// Deleting a tempo, time or key event of a score's model deletes what the
// score has for it, one step each, which Undo gives back; a bar that only
// follows an earlier key or metre has nothing to delete.
TEST_F(MidiSignatureScoreTest, DeletingTempoTimeAndKeyEventsDeletesTheirScorePartners)
{
    ASSERT_NO_FATAL_FAILURE(GiveTheSecondBarTempoTimeAndKey());
    const std::vector<BYTE> roz = RozBytes();
    const std::string dump = DumpMidiModel(*Midi(), "score");
    const int nSteps = m_document.GetHistory().GetUndoCount();

    const std::vector<FrameCase> cases = SecondBarFrameCases();
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(&c - cases.data());
        CMidiTrackEvent* pEvent = c.event();
        ASSERT_NE(pEvent, nullptr);
        ASSERT_TRUE(c.scoreHasIt());
        T()->Begin(IDS_UNDO_DELETE_MIDI_EVENT);
        pEvent->Delete(T());
        T()->End();
        EXPECT_EQ(m_document.GetHistory().GetUndoCount(), nSteps + 1);
        EXPECT_FALSE(c.scoreHasIt());
        EXPECT_EQ(c.event(), nullptr);
        ASSERT_TRUE(m_document.GetHistory().Undo());
        EXPECT_TRUE(c.scoreHasIt());
        EXPECT_EQ(RozBytes(), roz);
        EXPECT_EQ(DumpMidiModel(*Midi(), "score"), dump);
    }

    // The opening tempo is the score's default tempo: it stays.
    ASSERT_NE(Midi()->GetTempoEvent(), nullptr);
    T()->Begin(IDS_UNDO_DELETE_MIDI_EVENT);
    Midi()->GetTempoEvent()->Delete(T());
    T()->End();
    EXPECT_EQ(m_document.GetHistory().GetUndoCount(), nSteps);
    EXPECT_EQ(DumpMidiModel(*Midi(), "score"), dump);
}

// Cut and Delete of a score's marked tempo, time or key event: one step
// that takes the score's own object away (the event goes with it when the
// step ends), which Undo gives back.
TEST_F(MidiSignatureScoreTest, CutAndDeleteOfTempoTimeAndKeyEventsTakeTheirScorePartners)
{
    ASSERT_NO_FATAL_FAILURE(GiveTheSecondBarTempoTimeAndKey());
    const std::vector<BYTE> roz = RozBytes();
    const std::string dump = DumpMidiModel(*Midi(), "score");
    const int nSteps = m_document.GetHistory().GetUndoCount();

    CMidiClipboard clipboard;
    const std::vector<FrameCase> cases = SecondBarFrameCases();
    for (const bool bCut : {false, true}) {
        for (const FrameCase& c : cases) {
            SCOPED_TRACE(testing::Message() << (bCut ? "cut " : "delete ") << &c - cases.data());
            CMidiTrackEvent* pEvent = c.event();
            ASSERT_NE(pEvent, nullptr);
            Midi()->GetPart(0)->ClearMarkedAll(false);
            pEvent->SetMarked();
            CMidiTrack* pTrack = pEvent->GetMeasure()->GetTrack();
            EXPECT_TRUE(bCut ? clipboard.CutTrack(pTrack) : clipboard.DeleteTrackSelection(pTrack));
            EXPECT_EQ(m_document.GetHistory().GetUndoCount(), nSteps + 1);
            EXPECT_FALSE(c.scoreHasIt());
            EXPECT_EQ(c.event(), nullptr);
            ASSERT_TRUE(m_document.GetHistory().Undo());
            EXPECT_EQ(RozBytes(), roz);
            EXPECT_EQ(DumpMidiModel(*Midi(), "score"), dump);
        }
    }
}

// Tempo and key events pasted into a score's model go into the score (a
// tempo mark, the bar's key) in the one step "Paste", which Undo takes
// back to the score's bytes; pasted over a tempo, a tempo replaces it.
TEST_F(MidiSignatureScoreTest, PastedTempoAndKeyEventsGoIntoTheScore)
{
    ASSERT_NO_FATAL_FAILURE(GiveTheSecondBarTempoTimeAndKey());
    CMidiPart* pPart = Midi()->GetPart(0);
    T()->Begin(IDS_UNDO_INSERT_MIDI_EVENT);
    T()->InsertMidiTempo(pPart->GetTrack(1)->GetMeasure(0), 2 * kQuarter, 800000);
    T()->End();
    ASSERT_EQ(TempoMarkRates(0), std::vector<int>{75});
    const std::vector<BYTE> roz = RozBytes();
    const std::string dump = DumpMidiModel(*Midi(), "score");
    const int nSteps = m_document.GetHistory().GetUndoCount();

    struct Case {
        const char* what;
        std::function<CMidiTrackEvent*()> copied;
        int nTime;
        int nMode;
        std::function<void()> check;
    };
    const auto tempoAt = [&](int nTick) -> CMidiTrackEvent* { return Midi()->GetTempoEventAt(nTick + 1); };
    const auto expectTempo = [&](int nTick, int nBpm) {
        CMidiTempo* pTempo = Midi()->GetTempoEventAt(nTick + 1);
        ASSERT_NE(pTempo, nullptr);
        EXPECT_EQ(pTempo->GetTime(), nTick);
        EXPECT_EQ(pTempo->GetBPM(), nBpm);
    };
    const Case cases[] = {
        // The second bar's 100 into the first bar, before its 75.
        {"tempo added", [&] { return tempoAt(4 * kQuarter); }, kQuarter, MIDI_PASTE_ADD,
         [&] {
             std::vector<int> rates = TempoMarkRates(0);
             std::sort(rates.begin(), rates.end());
             EXPECT_EQ(rates, (std::vector<int>{75, 100}));
             expectTempo(kQuarter, 100);
             expectTempo(2 * kQuarter, 75);
         }},
        // ... and over the 75.
        {"tempo replacing", [&] { return tempoAt(4 * kQuarter); }, 2 * kQuarter, MIDI_PASTE_REPLACE,
         [&] {
             EXPECT_EQ(TempoMarkRates(0), std::vector<int>{100});
             expectTempo(2 * kQuarter, 100);
         }},
        // The second bar's three flats into the first bar.
        {"key", [&] { return pPart->GetTrack(1)->GetMeasure(1)->FindNextEvent(nullptr, 0xFF, 0x59); }, 0,
         MIDI_PASTE_ADD,
         [&] {
             ASSERT_TRUE(ScoreMeasure(0)->OwnsKeySignature());
             EXPECT_EQ(ScoreMeasure(0)->GetKeySignature()->GetAccidentalCount(), 3);
             EXPECT_EQ(ScoreMeasure(0)->GetKeySignature()->GetAccidentalKind(), CKeySignatureChunk::KIND_FLATS);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMidiTrackEvent* pEvent = c.copied();
        ASSERT_NE(pEvent, nullptr);
        pPart->ClearMarkedAll(false);
        pEvent->SetMarked();
        CMidiClipboard clipboard;
        ASSERT_TRUE(clipboard.CopyTrack(pEvent->GetMeasure()->GetTrack()));
        EXPECT_TRUE(clipboard.Paste(pPart, 1, c.nTime, clipboard.GetFirstTrackIndex(), c.nMode, false, false));
        EXPECT_EQ(m_document.GetHistory().GetUndoCount(), nSteps + 1);
        c.check();
        ASSERT_TRUE(m_document.GetHistory().Undo());
        EXPECT_EQ(RozBytes(), roz);
        EXPECT_EQ(DumpMidiModel(*Midi(), "score"), dump);
    }
}

} // namespace
} // namespace qv
