// Drum pattern styles: a short percussion figure of one or more measures,
// kept as a small ".qvd" file, that the automatic drum track of a score
// repeats over a range of measures. A style is found by name in the
// program's built-in folder, then in the user's and the program's "Style"
// folders.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <climits>
#include <vector>

namespace qv {

// The end measure of a range that runs to the end of the score.
inline constexpr int DRUM_RANGE_OPEN_END = INT_MAX;

// One percussion note of a style; beat positions in thousandths of a beat.
struct DrumStep {
    WORD measure = 0;
    BYTE beat = 0;
    WORD offset = 0;
    BYTE key = 0;
    WORD length = 0;
    BYTE velocity = 0;

    // The step's start within a measure of nMeasureTicks with nBeats beats.
    int GetOffset(int nMeasureTicks, int nBeats) const;
    // Its length in ticks, at least 1.
    int GetLength(int nMeasureTicks, int nBeats) const;
    // Beat, offset and length from a note at nTick lasting nDuration ticks
    // in such a measure; each cut to its field's width.
    void SetFromTicks(int nTick, int nDuration, int nMeasureTicks, int nBeats);
};

class CDrumData {
public:
    // Where style files are looked for, in this order.
    enum Place : int { PLACE_BUILT_IN = 0, PLACE_USER = 1, PLACE_PROGRAM = 2 };

    CDrumData() = default;

    const CString& GetName() const { return m_strName; }
    void SetName(const CString& strName) { m_strName = strName; }
    // The file name cut before its first '.'.
    void SetNameFromFileName(const CString& strFileName);
    BYTE GetStyle() const { return m_nStyle; }
    void SetStyle(BYTE nStyle) { m_nStyle = nStyle; }
    WORD GetMeasures() const { return m_nMeasures; }
    WORD GetBeats() const { return m_nBeats; }
    void SetBeats(WORD nBeats) { m_nBeats = nBeats; }
    // Measures become n when n is more.
    void SetMinMeasures(WORD nMeasures);
    int GetStartMeasure() const { return m_nStartMeasure; }
    int GetEndMeasure() const { return m_nEndMeasure; }
    void SetStartMeasure(int nMeasure) { m_nStartMeasure = nMeasure; }
    void SetEndMeasure(int nMeasure) { m_nEndMeasure = nMeasure; }
    const std::vector<DrumStep>& GetSteps() const { return m_steps; }
    // The name of a genre index ("Rock" ... "Waltz"); "Unknown" outside 0..23.
    static CString GetGenreName(int nGenre);
    // The entry's line in the drum track list: "  1 - 4  \tSwing" (measures
    // counted from 1), or "  9 - ...\tMambo" when it runs to the end.
    CString GetRangeText() const;

    // Reads the style named by the name from the first place that has its
    // file (with bWithSteps false, the header only). True for an empty name,
    // and with no steps when no place has the file; false for a file that is
    // no style or is cut short, whose steps are then empty.
    bool Load(bool bWithSteps);
    // Writes the style into the user's folder (made when missing), replacing
    // a file of that name; false, with no file left half written, when it
    // cannot be written.
    bool Save() const;
    // A file of this name in the user's or the program's folder (the
    // built-in styles are not asked).
    bool UserFileExists() const;
    // Empties the name and the steps; header and range stay.
    void Clear();
    // Appends the step, raising measures and beats to hold it.
    void AddStep(const DrumStep& step);
    bool HasSteps() const { return !m_steps.empty(); }
    // The walk over the steps of the pattern measure that plays in a score
    // measure: (score measure - start measure) mod measures. The walk is
    // no part of the style's value, so a style shared read-only is walked.
    void BeginMeasure(unsigned nScoreMeasure) const;
    // The next step of that pattern measure in list order; null at the end.
    const DrumStep* NextStep() const;

    // The folder of a place; empty for any other number.
    static CString GetFolder(int nPlace);
    // With bCreateFolder the place's folder is made when missing.
    CString GetFilePath(int nPlace, bool bCreateFolder = false) const;

private:
    // Reads one style file; false when it is no style or is cut short.
    bool ReadFile(const std::string& content, bool bWithSteps);

    std::vector<DrumStep> m_steps;
    CString m_strName;
    BYTE m_nStyle = 0;
    WORD m_nMeasures = 1;
    WORD m_nBeats = 1;
    int m_nStartMeasure = 0;
    int m_nEndMeasure = DRUM_RANGE_OPEN_END;
    mutable size_t m_nCursor = 0;
    // -1 walks every step.
    mutable int m_nCurrentMeasure = -1;
};

} // namespace qv
