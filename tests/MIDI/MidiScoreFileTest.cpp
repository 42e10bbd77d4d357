// A score's Standard MIDI File is what the score sounds like: its repeats,
// endings and jumps unfolded as playback plays them, every written length
// kept, its keys and tempo as marked. Scores written here as MusicXML are
// opened as the program opens them and their files read by python3-mido.
#include "MidiScoreXml.h"

#include "MIDI/Files/MidiFileWriter.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiTrackEvent.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/PlayOrder.h"
#include "Score/Score.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace qv {
namespace {

// The notes of a file as mido reads them, in order of their starts:
// "PITCH@TICK+LENGTH" separated by spaces; then, each on a line of its own,
// "division N", the tempo changes "tempo TICK MICROSECONDS" and the key
// signatures "key TICK NAME".
std::string ReadScoreFileWithMido(const QString& strPath)
{
    QProcess process;
    process.start("/usr/bin/python3",
                  {"-c",
                   "import sys, mido\n"
                   "f = mido.MidiFile(sys.argv[1])\n"
                   "t = 0; held = {}; notes = []; lines = ['division %d' % f.ticks_per_beat]\n"
                   "for m in mido.merge_tracks(f.tracks):\n"
                   "    t += m.time\n"
                   "    if m.type == 'note_on' and m.velocity > 0:\n"
                   "        held[(m.channel, m.note)] = t\n"
                   "    elif m.type in ('note_on', 'note_off') and (m.channel, m.note) in held:\n"
                   "        start = held.pop((m.channel, m.note))\n"
                   "        notes.append((start, m.note, t - start))\n"
                   "    elif m.type == 'set_tempo':\n"
                   "        lines.append('tempo %d %d' % (t, m.tempo))\n"
                   "    elif m.type == 'key_signature':\n"
                   "        lines.append('key %d %s' % (t, m.key))\n"
                   "print(' '.join('%d@%d+%d' % (n, s, l) for s, n, l in sorted(notes)))\n"
                   "print('\\n'.join(lines))\n",
                   strPath});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return "mido failed: " + process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().trimmed().toStdString();
}

class MidiScoreFileTest : public ::testing::Test {
protected:
    bool Open(CQuavermill4Doc* pDocument, const QByteArray& xml)
    {
        return OpenMusicXmlScoreDocument(pDocument, xml, m_dir.filePath("score.xml"));
    }
    // Writes the score's MIDI file as the save does (performed) and reads it.
    std::string WriteAndRead(const QByteArray& xml, int nFormat = 1)
    {
        CQuavermill4Doc document;
        if (!Open(&document, xml))
            return "score not imported";
        document.AttachMidiToScore();
        if (document.GetMidi() == nullptr)
            return "no model";
        document.GetMidi()->SetFileFormat(nFormat);
        const QString strMidi = m_dir.filePath("score.mid");
        CMidiFileWriter writer(document.GetMidi());
        if (!writer.Write(MIDI_MODE_PERFORMED, CString(strMidi.toStdString().c_str())))
            return "MIDI file not written";
        return ReadScoreFileWithMido(strMidi);
    }
    QTemporaryDir m_dir;
};

TEST_F(MidiScoreFileTest, RepeatsAndEndingsAreWrittenAsTheyArePlayed)
{
    // Bars 1, 2, 1, 3, 4: the first ending once, the repeat taken (a whole
    // note is 3840 ticks of the file's 960 a quarter).
    for (int nFormat : {0, 1}) {
        SCOPED_TRACE(nFormat);
        const std::string strRead = WriteAndRead(ScoreXml(RepeatedScoreMeasures(false)), nFormat);
        EXPECT_EQ(strRead.substr(0, strRead.find('\n')),
                  "60@0+3840 62@3840+3840 60@7680+3840 64@11520+3840 65@15360+3840");
    }
}

TEST_F(MidiScoreFileTest, ADaCapoAlFineIsWrittenAlongThePlayOrder)
{
    // The file holds one whole note for each bar the play order passes, in
    // its order, a bar after the other: what playback plays.
    CQuavermill4Doc document;
    ASSERT_TRUE(Open(&document, ScoreXml(RepeatedScoreMeasures(true))));
    CPlayOrder order;
    BuildPlayOrder(document.GetScore()->GetPart(0), &order);
    const int kPitches[] = {60, 62, 64, 65};
    std::string strExpected;
    for (size_t i = 0; i < order.size(); ++i)
        strExpected += (i == 0 ? "" : " ") + std::to_string(kPitches[order[i].nIndex]) + "@"
                       + std::to_string(3840 * i) + "+3840";
    // Bars 1, 2, 1, 3, 4, then from the start without the repeat: 1, 3 to Fine.
    std::vector<int> systems;
    for (const CPlayOrderEntry& entry : order)
        systems.push_back(entry.nIndex);
    EXPECT_EQ(systems, (std::vector<int>{0, 1, 0, 2, 3, 0, 2}));
    const std::string strRead = WriteAndRead(ScoreXml(RepeatedScoreMeasures(true)));
    EXPECT_EQ(strRead.substr(0, strRead.find('\n')), strExpected);
}

// The file counts 960 ticks a quarter, which hold every value down to the
// 128th and its dot (at 120 a 128th was 3 ticks, 3.75 written, and every
// note after it came early); the next bar starts on its tick.
TEST_F(MidiScoreFileTest, ShortValuesKeepTheirLengthsAndTheBarAfterThemStartsOnTime)
{
    const auto shortNote = [](const char* pszStep, int nDivisions, const char* pszType, int nDots = 0) {
        return Note(pszStep, 4, nDivisions, pszType, nDots);
    };
    const std::string strMeasures
        = std::string("<measure number=\"1\"><attributes><divisions>64</divisions><key><fifths>0</fifths></key>"
                      "<time><beats>1</beats><beat-type>32</beat-type></time>"
                      "<clef><sign>G</sign><line>2</line></clef></attributes>")
          + shortNote("C", 2, "128th") + shortNote("D", 6, "64th", 1) + "</measure><measure number=\"2\">"
          + "<attributes><time><beats>1</beats><beat-type>16</beat-type></time></attributes>"
          + shortNote("F", 3, "128th", 1) + shortNote("G", 2, "128th") + shortNote("A", 6, "64th", 1)
          + shortNote("B", 2, "128th") + Note("C", 5, 3, "128th", 1) + "</measure>";
    const std::string strRead = WriteAndRead(ScoreXml(strMeasures));
    EXPECT_EQ(strRead.substr(0, strRead.find('\n')), "60@0+30 62@30+90 65@120+45 67@165+30 69@195+90 71@285+30 72@315+45");
    EXPECT_NE(strRead.find("division 960"), std::string::npos) << strRead;
}

// A longa lasts sixteen quarters (15,360 ticks), dotted and double-dotted
// half and three quarters again; the notes after them start on time (they
// were written as breves, and every later note came early).
TEST_F(MidiScoreFileTest, LongasLastSixteenQuartersAndTheirDotsAddAsForAnyValue)
{
    const auto meter = [](int nBeats) {
        return "<attributes><time><beats>" + std::to_string(nBeats) + "</beats><beat-type>4</beat-type></time></attributes>";
    };
    const std::string strMeasures
        = std::string("<measure number=\"1\"><attributes><divisions>1</divisions><key><fifths>0</fifths></key>"
                      "<time><beats>16</beats><beat-type>4</beat-type></time>"
                      "<clef><sign>G</sign><line>2</line></clef></attributes>")
          + Note("C", 4, 16, "long") + "</measure><measure number=\"2\">" + meter(24) + Note("D", 4, 24, "long", 1)
          + "</measure><measure number=\"3\">" + meter(28) + Note("E", 4, 28, "long", 2)
          + "</measure><measure number=\"4\">" + meter(4) + Note("F", 4, 1, "quarter") + "</measure>";
    const std::string strRead = WriteAndRead(ScoreXml(strMeasures));
    EXPECT_EQ(strRead.substr(0, strRead.find('\n')), "60@0+15360 62@15360+23040 64@38400+26880 65@65280+960");
}

TEST_F(MidiScoreFileTest, KeyChangesAndOneTempoOfEachKindAtATick)
{
    // C major, then two sharps from bar 2; one tempo at the start.
    const std::string strMeasures = std::string("<measure number=\"1\">") + kFirstAttributes
                                    + Note("C", 4, 4, "whole") + "</measure><measure number=\"2\">"
                                    + "<attributes><key><fifths>2</fifths></key></attributes>"
                                    + Note("D", 4, 4, "whole") + "</measure>";
    for (int nFormat : {0, 1}) {
        SCOPED_TRACE(nFormat);
        const std::string strRead = WriteAndRead(ScoreXml(strMeasures), nFormat);
        EXPECT_EQ(strRead, "60@0+3840 62@3840+3840\ndivision 960\ntempo 0 600000\nkey 0 C\nkey 3840 D");
    }
}

} // namespace
} // namespace qv
