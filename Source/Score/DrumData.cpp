/*
 * Keeps a drum style as a list of steps, converts steps between ticks and thousandths of a beat,
 * and loads and saves styles as small binary files. Loading finds a file by the style's name,
 * checks it and feeds its steps through AddStep, which also keeps the measure and beat counts
 * large enough. For playback, BeginMeasure picks the pattern measure for a score measure and
 * NextStep then returns its steps one by one. That walk is state of the object itself, even though
 * both methods are const, so only one walk per style can run at a time.
 */
#include "Score/DrumData.h"

#include "Mac/MacMFC/IO/Paths.h"
#include "Mac/MacMFC/IO/WholeFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace qv {

namespace {

constexpr char kMagic[4] = {'Q', 'V', 'D', 'P'};
// Magic 4, version 2, style 1, beats 2, measures 2 and step count 4 bytes make 15. A step's 9
// bytes are measure 2, beat 1, offset 2, key 1, length 2 and velocity 1. Both sizes must follow
// any change in Save and ReadFile.
constexpr int kHeaderSize = 15;
constexpr int kStepSize = 9;
constexpr WORD kVersion = 1;
// The largest style file read: far above the largest built-in style.
constexpr size_t kLargestStyleFile = size_t(1) << 20;

// Little-endian fields of a style file.
class LittleEndianReader {
public:
    explicit LittleEndianReader(const std::string& bytes)
        : m_bytes(bytes)
    {
    }
    // Does no bounds check: the caller must know that nWidth bytes remain. The bytes 34 12 (hex)
    // read as 0x1234. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended
    // over the higher ones.
    unsigned Read(int nWidth)
    {
        unsigned value = 0;
        for (int i = 0; i < nWidth; ++i)
            value |= unsigned(static_cast<unsigned char>(m_bytes[m_position + size_t(i)])) << (8 * i);
        m_position += size_t(nWidth);
        return value;
    }

private:
    // Only a reference, so the string must outlive the reader.
    const std::string& m_bytes;
    size_t m_position = 0;
};

} // namespace

// The offset counts thousandths of a beat. In a measure of 1920 ticks with 4 beats, a beat has 480
// ticks, so beat 2 with offset 500 lies at 960 + 240 = 1200. With no beats the result is 0.
int DrumStep::GetOffset(int nMeasureTicks, int nBeats) const
{
    const int ticksPerBeat = nBeats > 0 ? nMeasureTicks / nBeats : 0;
    return ticksPerBeat * beat + ticksPerBeat * offset / 1000;
}

int DrumStep::GetLength(int nMeasureTicks, int nBeats) const
{
    const int ticksPerBeat = nBeats > 0 ? nMeasureTicks / nBeats : 0;
    const int ticks = ticksPerBeat * length / 1000;
    // A length that rounds down to nothing still lasts one tick; with 480 ticks per beat, a length
    // of 1 would otherwise give 0.
    return ticks == 0 ? 1 : ticks;
}

// The reverse of GetOffset and GetLength: tick 1200 at 480 ticks per beat gives beat 2 and offset
// 500. Divisions round down. Measure, key and velocity are not touched, and without a usable beat
// length the whole step stays as it was.
void DrumStep::SetFromTicks(int nTick, int nDuration, int nMeasureTicks, int nBeats)
{
    const int ticksPerBeat = nBeats > 0 ? nMeasureTicks / nBeats : 0;
    if (ticksPerBeat <= 0)
        return;
    beat = BYTE(nTick / ticksPerBeat);
    offset = WORD(nTick % ticksPerBeat * 1000 / ticksPerBeat);
    length = WORD(static_cast<long long>(nDuration) * 1000 / ticksPerBeat);
}

void CDrumData::SetNameFromFileName(const CString& strFileName)
{
    const int dot = strFileName.Find('.');
    // Cuts at the first dot, so "Funk.A.qvd" becomes "Funk"; GetFilePath adds the extension again.
    m_strName = dot < 0 ? strFileName : strFileName.Left(dot);
}

CString CDrumData::GetRangeText() const
{
    CString text;
    // The open-end marker is tested first because it is not a measure number. Measures are stored
    // from 0 and shown from 1: a range of 0 to 7 reads as 1 - 8.
    if (m_nEndMeasure == DRUM_RANGE_OPEN_END)
        text.Format("%3i - ...\t%s", m_nStartMeasure + 1, m_strName.GetString());
    else
        text.Format("%3i - %-3i\t%s", m_nStartMeasure + 1, m_nEndMeasure + 1, m_strName.GetString());
    return text;
}

CString CDrumData::GetGenreName(int nGenre)
{
    static const char* const kGenres[] = {
        "Rock",         "Pop",          "Rock & Roll", "Rhytm & Blues",     "Blues",          "Dance",
        "Disco",        "Triad Jazz",   "Contemp Jazz", "Latin",            "Caribbean",      "Country & Western",
        "World Music",  "Ballroom Standard", "Ballroom Latin", "Classic",   "Swing",          "Easy Jazz",
        "Rap",          "House",        "Trance",      "AfroCuban",         "New Country",    "Waltz"};
    // The position in the table is the genre's number, from 0 for Rock to 23 for Waltz, so
    // inserting a name in the middle would rename those after it.
    return nGenre >= 0 && nGenre < int(std::size(kGenres)) ? CString(kGenres[nGenre]) : CString("Unknown");
}

// Leaves the measure and beat counts alone. With the name empty, Load returns true without reading
// anything.
void CDrumData::Clear()
{
    m_strName.Empty();
    m_steps.clear();
}

// Measures and beats count from 0, so a step in measure 3 needs a count of 4. The counts are only
// ever raised here, never lowered.
void CDrumData::AddStep(const DrumStep& step)
{
    m_steps.push_back(step);
    if (m_nMeasures <= step.measure)
        m_nMeasures = WORD(step.measure + 1);
    if (m_nBeats <= step.beat)
        m_nBeats = WORD(step.beat + 1);
}

void CDrumData::BeginMeasure(unsigned nScoreMeasure) const
{
    // A measure count of 0 is never kept (loading makes it 1), but a style
    // built in code could still be walked.
    const unsigned nMeasures = std::max<unsigned>(m_nMeasures, 1);
    // The pattern repeats from the style's start measure: with a start of 4 and 2 pattern
    // measures, score measure 9 plays pattern measure 5 % 2 = 1.
    m_nCurrentMeasure = int((nScoreMeasure - unsigned(m_nStartMeasure)) % nMeasures);
    m_nCursor = 0;
}

// Steps come in stored order, and null marks the end until BeginMeasure resets the cursor. A
// negative current measure lets every step through. The pointer refers into the step list, so
// adding steps or loading during a walk can leave it dangling.
const DrumStep* CDrumData::NextStep() const
{
    while (m_nCursor < m_steps.size()) {
        const DrumStep& step = m_steps[m_nCursor++];
        if (m_nCurrentMeasure < 0 || step.measure == m_nCurrentMeasure)
            return &step;
    }
    return nullptr;
}

void CDrumData::SetMinMeasures(WORD nMeasures)
{
    if (nMeasures > m_nMeasures)
        m_nMeasures = nMeasures;
}

CString CDrumData::GetFolder(int nPlace)
{
    switch (nPlace) {
    case PLACE_BUILT_IN:
        // A path starting with ":/" belongs to Qt's resource system, which is read-only; this is
        // why Save writes to the user's folder instead.
        return ":/drum_patterns";
    case PLACE_USER:
        return GetAppDataPath("Style");
    case PLACE_PROGRAM:
        return GetModuleDirectory("Style");
    default:
        return CString();
    }
}

CString CDrumData::GetFilePath(int nPlace, bool bCreateFolder) const
{
    const CString strFolder = GetFolder(nPlace);
    // With the application-data folder too: a user who never saved
    // anything there yet would otherwise lose the style without a word.
    if (bCreateFolder)
        QDir().mkpath(strFolder.ToQString());
    return strFolder + "/" + m_strName + ".qvd";
}

bool CDrumData::UserFileExists() const
{
    // Tests by opening the file for reading, so one that exists but cannot be read does not count.
    // Built-in styles are left out.
    for (int place : {PLACE_USER, PLACE_PROGRAM})
        if (QFile file(GetFilePath(place).ToQString()); file.open(QIODevice::ReadOnly))
            return true;
    return false;
}

bool CDrumData::Save() const
{
    std::string bytes(kMagic, sizeof(kMagic));
    const auto put = [&bytes](unsigned value, int nWidth) {
        for (int i = 0; i < nWidth; ++i)
            bytes.push_back(char(value >> (8 * i) & 0xFF));
    };
    // Field order and widths must match ReadFile exactly. A style with two steps takes 15 + 2 * 9
    // = 33 bytes.
    put(kVersion, 2);
    put(m_nStyle, 1);
    put(m_nBeats, 2);
    put(m_nMeasures, 2);
    put(unsigned(m_steps.size()), 4);
    for (const DrumStep& step : m_steps) {
        put(step.measure, 2);
        put(step.beat, 1);
        put(step.offset, 2);
        put(step.key, 1);
        put(step.length, 2);
        put(step.velocity, 1);
    }
    return WriteWholeFile(GetFilePath(PLACE_USER, true).GetString(), bytes.data(), bytes.size());
}

// The first place with a readable file decides, so a built-in style wins over a user's style of
// the same name. If that file proves invalid the result is false and later places are not tried.
// No name or no file at all still returns true, with an empty step list.
bool CDrumData::Load(bool bWithSteps)
{
    if (m_strName.IsEmpty())
        return true;
    m_steps.clear();
    for (int place : {PLACE_BUILT_IN, PLACE_USER, PLACE_PROGRAM}) {
        std::string content;
        if (!ReadWholeFile(GetFilePath(place).GetString(), &content, kLargestStyleFile))
            continue;
        return ReadFile(content, bWithSteps);
    }
    return true;
}

// A wrong magic or a newer version is rejected before any member changes. The steps are appended
// to the list, so the caller has to empty it first, as Load does.
bool CDrumData::ReadFile(const std::string& content, bool bWithSteps)
{
    if (content.size() < size_t(kHeaderSize) || std::memcmp(content.data(), kMagic, sizeof(kMagic)) != 0)
        return false;
    LittleEndianReader reader(content);
    // Moves past the magic, already compared above, to the version field.
    reader.Read(4);
    if (reader.Read(2) > kVersion)
        return false;
    m_nStyle = BYTE(reader.Read(1));
    m_nBeats = WORD(reader.Read(2));
    m_nMeasures = WORD(reader.Read(2));
    // Playback counts pattern measures modulo this number: a header of 0
    // measures plays as one.
    if (m_nMeasures == 0)
        m_nMeasures = 1;
    // The count is checked by dividing the remaining size, since multiplying a huge count by the
    // step size could overflow: 33 bytes leave room for (33 - 15) / 9 = 2 steps.
    const unsigned count = reader.Read(4);
    if (!bWithSteps)
        return true;
    // A file shorter than its step count says is cut short: no steps at all.
    if ((content.size() - size_t(kHeaderSize)) / kStepSize < count)
        return false;
    for (unsigned i = 0; i < count; ++i) {
        DrumStep step;
        step.measure = WORD(reader.Read(2));
        step.beat = BYTE(reader.Read(1));
        step.offset = WORD(reader.Read(2));
        step.key = BYTE(reader.Read(1));
        step.length = WORD(reader.Read(2));
        step.velocity = BYTE(reader.Read(1));
        // Going through AddStep raises the header's counts when a step lies beyond them.
        AddStep(step);
    }
    return true;
}

} // namespace qv
