#include "MIDI/MidiDurationNotation.h"

#include <algorithm>
#include <bit>
#include <map>
#include <set>

namespace qv {

namespace {

// (normal, actual) counts in the order they are tried.
constexpr int kTupletRatios[][2] = {{2, 3}, {3, 4}, {4, 5}, {4, 6}, {4, 7}};

// The highest set bit among bits 11 (a longa) down to 2 (a 128th), -1 when
// none.
int HighestValueBit(int nUnits)
{
    for (int bit = 11; bit >= 2; --bit)
        if (nUnits & (1 << bit))
            return bit;
    return -1;
}

// A plain value: its highest value bit is set and the one below is clear.
bool IsPlainValueBits(int nUnits)
{
    const int bit = HighestValueBit(nUnits);
    return bit >= 0 && !(nUnits & (1 << (bit - 1)));
}

// The point inside (a, b) on the coarsest grid of halvings that crosses it:
// where a stretch that is no one value parts into values that keep to the
// bar's beats (five quarters from a bar's start: a whole, then a quarter).
int CoarsestPointInside(int a, int b)
{
    for (int grid = int(std::bit_floor(unsigned(b))); grid > 1; grid /= 2) {
        const int point = CeilToGrid(a + 1, grid);
        if (point < b)
            return point;
    }
    return a + 1;
}

struct PendingTupletNote {
    int index;
    const MidiNotationEvent* event;
};

// Writes one voice; keeps the event points, the stems written so far and the
// note pieces.
class VoiceNotator {
public:
    VoiceNotator(IMidiNotationSink& sink, int nVoice) : m_sink(sink), m_voice(nVoice)
    {
    }

    std::vector<int> points;

    MidiNotePieces SplitNoteAtGrid(int pitch, int s, int L, int g, const std::vector<int>* pts)
    {
        if (g <= 0 || L <= 0)
            return {};
        const int e = s + L;
        const int l = s & ~(g - 1);
        const int m = e & ~(g - 1);
        if (l == m)
            return NotateNoteInCell(pitch, s, L, g, pts);
        auto piece = [&](int a, int b) {
            if (a >= b)
                return MidiNotePieces{};
            return IsWritableValue(b - a) ? InsertNotePieces(pitch, a, b - a, g, pts)
                                          : SplitNoteAtGrid(pitch, a, b - a, g / 2, nullptr);
        };
        // On the grid at both ends, a finer grid would cut nothing: the note
        // was lost (five quarters from a bar's start), or longer than a longa
        // it was written as one.
        if (l == s && m == e && !IsWritableValue(L)) {
            const int point = CoarsestPointInside(s, e);
            const MidiNotePieces head = piece(s, point);
            const MidiNotePieces tail = piece(point, e);
            TiePieces(head, tail);
            return Join({head, tail});
        }
        MidiNotePieces head, middle, tail;
        if (m == l + g) {
            head = piece(s, m);
            tail = piece(m, e);
        } else {
            const int t = CeilToGrid(s, g);
            head = piece(s, t);
            middle = piece(t, m);
            tail = piece(m, e);
        }
        TiePieces(head, middle);
        TiePieces(middle, tail);
        if (middle.first < 0)
            TiePieces(head, tail);
        return Join({head, middle, tail});
    }

    MidiNotePieces NotateNoteInCell(int pitch, int s, int L, int g, const std::vector<int>* pts)
    {
        if (g <= 0 || L <= 0)
            return {};
        if (!IsWritableValue(L))
            return SplitNoteAtGrid(pitch, s, L, g / 2, nullptr);
        return InsertNotePieces(pitch, s, L, g, pts);
    }

    MidiNotePieces InsertNotePieces(int pitch, int s, int L, int g, const std::vector<int>* pts)
    {
        MidiNotePieces result;
        for (const auto& [a, b] : CutAtPoints(s, s + L, pts)) {
            MidiNotePieces piece;
            if (!IsWritableValue(b - a))
                piece = SplitNoteAtGrid(pitch, a, b - a, g, nullptr);
            else {
                const int note = InsertNote(pitch, a, b - a);
                piece = {note, note};
            }
            TiePieces(result, piece);
            result = Join({result, piece});
        }
        return result;
    }

    void SplitRestAtGrid(int s, int L, int g, const std::vector<int>* pts)
    {
        if (g <= 0 || L <= 0)
            return;
        const int e = s + L;
        const int l = s & ~(g - 1);
        const int m = e & ~(g - 1);
        if (l == m) {
            NotateRestInCell(s, L, g, pts);
        } else if (l == s && m == e && !IsWritableValue(L)) {
            // As for a note: a finer grid would cut nothing.
            const int point = CoarsestPointInside(s, e);
            NotateRestInCell(s, point - s, g, pts);
            NotateRestInCell(point, e - point, g, pts);
        } else if (m == l + g) {
            NotateRestInCell(s, m - s, g, pts);
            NotateRestInCell(m, e - m, g, pts);
        } else {
            const int t = CeilToGrid(s, g);
            NotateRestInCell(s, t - s, g, pts);
            NotateRestInCell(t, m - t, g, pts);
            NotateRestInCell(m, e - m, g, pts);
        }
    }

    void NotateRestInCell(int s, int L, int g, const std::vector<int>* pts)
    {
        if (g <= 0 || L <= 0)
            return;
        if (!IsWritableValue(L))
            SplitRestAtGrid(s, L, g / 2, pts);
        else
            InsertRestPieces(s, L, g, pts);
    }

    void InsertRestPieces(int s, int L, int g, const std::vector<int>* pts)
    {
        for (const auto& [a, b] : CutAtPoints(s, s + L, pts)) {
            if (IsWritableValue(b - a))
                m_sink.InsertRest(a, b - a, m_voice);
            else
                SplitRestAtGrid(a, b - a, g, nullptr);
        }
    }

    // A note starting where this voice already has a stem of another length
    // is written with that stem's length, as a chord tone of it: the score
    // puts one stem per voice and time, and would otherwise drop the note.
    int InsertNote(int pitch, int start, int length)
    {
        const auto [it, added] = m_stemLengths.try_emplace(start, length);
        return m_sink.InsertNote(pitch, start, added ? length : it->second, m_voice);
    }

    void TiePieces(const MidiNotePieces& from, const MidiNotePieces& to)
    {
        if (from.last >= 0 && to.first >= 0)
            m_sink.Tie(from.last, to.first);
    }

private:
    static MidiNotePieces Join(std::initializer_list<MidiNotePieces> parts)
    {
        MidiNotePieces joined;
        for (const MidiNotePieces& part : parts) {
            if (part.first < 0)
                continue;
            if (joined.first < 0)
                joined.first = part.first;
            joined.last = part.last;
        }
        return joined;
    }

    std::vector<std::pair<int, int>> CutAtPoints(int a, int b, const std::vector<int>* pts) const
    {
        std::vector<std::pair<int, int>> pieces;
        if (pts) {
            for (int point : *pts) {
                if (point > a && point < b) {
                    pieces.emplace_back(a, point);
                    a = point;
                }
            }
        }
        pieces.emplace_back(a, b);
        return pieces;
    }

    IMidiNotationSink& m_sink;
    int m_voice;
    std::map<int, int> m_stemLengths;
};

} // namespace

int MidiNotationMeasure::TimeUnits(int nTicks) const
{
    return beatTicks > 0 ? static_cast<int>(static_cast<double>(nTicks) * UnitsPerBeat() / beatTicks) : 0;
}

int MidiNotationMeasure::DurationUnits(int nTicks) const
{
    const double whole = static_cast<double>(beatTicks) * denominator;
    return whole > 0 ? static_cast<int>(nTicks * 512.0 / whole) : 0;
}

bool IsSimpleNoteValue(int nUnits)
{
    if (nUnits <= 0)
        return false;
    const unsigned bits = static_cast<unsigned>(nUnits) >> std::countr_zero(static_cast<unsigned>(nUnits));
    return (bits & (bits + 1)) == 0;
}

bool IsWritableValue(int nUnits)
{
    return IsSimpleNoteValue(nUnits) && int(std::bit_floor(unsigned(nUnits))) <= NOTATION_LONGEST;
}

int CeilToGrid(int nValue, int nGrid)
{
    if (nGrid <= 0)
        return nValue;
    const int rest = nValue % nGrid;
    return rest == 0 ? nValue : nValue - rest + nGrid;
}

int SnapToWritable(int nUnits)
{
    const int rest = nUnits % NOTATION_SHORTEST;
    return rest <= NOTATION_SHORTEST / 2 ? nUnits - rest : nUnits - rest + NOTATION_SHORTEST;
}

bool DetectTuplet(int* pNormal, int* pActual, int* pUnit, float x, int nTicks)
{
    const int b = static_cast<int>(static_cast<float>(nTicks) * x);
    // A note longer than a longa is tied values, never a tuplet's member.
    if ((IsSimpleNoteValue(b) && IsPlainValueBits(b)) || b > NOTATION_LONGEST)
        return false;
    auto untupled = [&](const int* ratio) {
        return static_cast<int>(static_cast<float>(nTicks * ratio[1] / ratio[0]) * x);
    };
    const int* accepted = nullptr;
    for (const auto& ratio : kTupletRatios) {
        if (IsPlainValueBits(untupled(ratio))) {
            accepted = ratio;
            break;
        }
    }
    if (!accepted) {
        for (const auto& ratio : kTupletRatios) {
            const int f = untupled(ratio);
            // Only a unit the score can write: a group of values shorter than
            // a 128th would come out as quarters.
            if (IsSimpleNoteValue(f) && f >= NOTATION_SHORTEST) {
                accepted = ratio;
                break;
            }
        }
    }
    if (!accepted)
        return false;
    *pNormal = accepted[0];
    *pActual = accepted[1];
    *pUnit = untupled(accepted);
    return true;
}

std::vector<MidiNotePieces> NotateVoice(const std::vector<MidiNotationEvent>& events,
                                        const MidiNotationMeasure& measure, IMidiNotationSink& sink, int nVoice,
                                        int nTransposition)
{
    VoiceNotator notator(sink, nVoice);
    // Notes and rests are cut where anything of this voice starts or ends.
    for (const MidiNotationEvent& event : events)
        notator.points.push_back(SnapToWritable(measure.TimeUnits(event.time)));
    std::sort(notator.points.begin(), notator.points.end());
    notator.points.erase(std::unique(notator.points.begin(), notator.points.end()), notator.points.end());

    const int beat = measure.UnitsPerBeat();
    const float x = static_cast<float>(beat) / static_cast<float>(std::max(1, measure.beatTicks));
    int noteCount = 0;
    for (const MidiNotationEvent& event : events)
        noteCount += event.kind == MidiNotationEvent::NoteOn;
    std::vector<MidiNotePieces> pieces(noteCount);

    auto notateNote = [&](int index, const MidiNotationEvent& note) {
        const int start = SnapToWritable(measure.TimeUnits(note.time));
        // Start and end on the same grid, so that the pieces meet the rests
        // and the event points exactly.
        int length = SnapToWritable(measure.TimeUnits(note.time + note.duration)) - start;
        // A sounding note shorter than the shortest value is still written.
        if (length <= 0 && note.duration > 0)
            length = NOTATION_SHORTEST;
        const int pitch = note.pitch - nTransposition;
        pieces[index] = IsWritableValue(length) ? notator.InsertNotePieces(pitch, start, length, beat, &notator.points)
                                                : notator.SplitNoteAtGrid(pitch, start, length, beat, &notator.points);
    };

    std::vector<PendingTupletNote> group;
    int groupNormal = 0, groupActual = 0, groupUnit = 0;
    auto flushGroup = [&] {
        for (const PendingTupletNote& pending : group)
            notateNote(pending.index, *pending.event);
        group.clear();
    };
    // Tuplet notes stand at their own times, off the grid of the shortest
    // value; a lyric of such a note goes with it.
    std::set<int> tupletTicks;
    auto notateTuplet = [&] {
        bool complete = true;
        for (const PendingTupletNote& pending : group) {
            tupletTicks.insert(pending.event->time);
            const int note = notator.InsertNote(pending.event->pitch - nTransposition,
                                                measure.TimeUnits(pending.event->time), groupUnit);
            pieces[pending.index] = {note, note};
            complete = complete && note >= 0;
        }
        if (complete)
            sink.CreateTuplet(pieces[group.front().index].first, pieces[group.back().index].first, nVoice, groupNormal,
                              groupActual);
        group.clear();
    };

    std::vector<const MidiNotationEvent*> lyricEvents;
    const int lengthUnits = measure.DurationUnits(measure.systemLength);
    int covered = 0;
    int index = 0;
    for (const MidiNotationEvent& event : events) {
        switch (event.kind) {
        case MidiNotationEvent::NoteOn: {
            const int start = SnapToWritable(measure.TimeUnits(event.time));
            if (covered < start) {
                notator.SplitRestAtGrid(covered, start - covered, NOTATION_WHOLE, &notator.points);
                covered = start;
            }
            int normal = 0, actual = 0, unit = 0;
            if (!DetectTuplet(&normal, &actual, &unit, x, event.duration)) {
                flushGroup();
                notateNote(index, event);
            } else {
                if (group.empty() || normal != groupNormal || actual != groupActual || unit != groupUnit) {
                    flushGroup();
                    groupNormal = normal;
                    groupActual = actual;
                    groupUnit = unit;
                }
                group.push_back({index, &event});
                if (static_cast<int>(group.size()) == groupActual)
                    notateTuplet();
            }
            // The note's pieces reach its end whether or not its end event
            // lies in this measure; a note tied on into the next measure
            // must not get a rest written over its tail.
            covered = std::max(covered, SnapToWritable(measure.TimeUnits(event.time + event.duration)));
            ++index;
            break;
        }
        case MidiNotationEvent::NoteEnd:
            covered = std::max(covered, SnapToWritable(measure.TimeUnits(event.time)));
            break;
        case MidiNotationEvent::Lyric:
            lyricEvents.push_back(&event);
            break;
        }
    }
    flushGroup();

    if (covered == 0 && notator.points.empty())
        sink.InsertMeasureRest();
    else if (covered < lengthUnits)
        notator.SplitRestAtGrid(covered, lengthUnits - covered, NOTATION_WHOLE, &notator.points);

    std::map<int, std::string> lyrics;
    for (const MidiNotationEvent* pLyric : lyricEvents) {
        const int units = measure.TimeUnits(pLyric->time);
        lyrics.try_emplace(tupletTicks.count(pLyric->time) != 0 ? units : SnapToWritable(units), pLyric->text);
    }
    const std::pair<const int, std::string>* previous = nullptr;
    for (const auto& lyric : lyrics) {
        if (lyric.second.empty()) {
            // An extender: the syllable before it is held.
            if (previous)
                sink.SetLyric(previous->first, previous->second, '_');
            sink.SetLyric(lyric.first, "_", ' ');
        } else {
            sink.SetLyric(lyric.first, lyric.second, lyric.second.back() == ' ' ? ' ' : '-');
        }
        previous = &lyric;
    }
    return pieces;
}

} // namespace qv
