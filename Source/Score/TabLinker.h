// Linking tablature staves with their notation staves. Printed guitar and
// bass music often puts a tablature staff under a notation staff carrying
// the same music; recognition reads rhythm well on the notation staff and
// poorly on the tablature. After a part is recognised, every tablature staff
// is paired with the notation staff just above it; when the two carry the
// same chords, each tablature chord takes the voice, value, dots and
// tuplets of its partner. The linker changes the score directly: it runs
// while the recognised score has no undo history.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <map>
#include <vector>

namespace qv {

class CMeasure;
class CNoteBaseChunk;
class CStaff;
class CSystemManager;
class CTupletChunkData;
class CVerticalEventChunk;

// The entry point: every tablature staff's chords take the durations their
// spacing suggests; then every tablature staff under a staff that is neither
// tablature nor percussion is linked with it.
void LinkTablatureStaves(CSystemManager* pManager);

class CTabLinker {
public:
    // One vertical event of a staff, its notes grouped by sounding pitch.
    struct Entry {
        CVerticalEventChunk* event = nullptr;
        Entry* partner = nullptr;
        // Lowest pitch first; in each group the notes by their chord's value
        // and dots.
        std::vector<std::vector<CNoteBaseChunk*>> groups;
        std::vector<int> pitches;
        int GroupCount() const { return int(groups.size()); }
    };
    using ChordList = std::vector<Entry>;

    // Builds the lists when they are empty, decides whether the staves
    // match and copies the rhythms measure by measure; false when they do
    // not match.
    bool Link(CStaff* pTablature, CStaff* pNotation);
    // More than half of the measures agree.
    bool StavesMatch(CStaff* pTablature, CStaff* pNotation);
    // Pairs the two entries when they match.
    static bool ChordsMatch(Entry* pTab, Entry* pNotation);
    void CopyMeasureRhythm(CMeasure* pTablatureMeasure, int nIndex);

    // The chord lists of a staff, one per measure in system order.
    static std::vector<ChordList> BuildChordLists(const CStaff* pStaff);
    const std::vector<ChordList>& GetTablatureLists() const { return m_tablature; }
    const std::vector<ChordList>& GetNotationLists() const { return m_notation; }

private:
    // Whether the measure's chords agree: a pass from the front, and one
    // from the back when the first leaves more than one chord unmatched.
    static bool MeasureAgrees(ChordList* pTab, ChordList* pNotation);
    void CopyTuplets(const CNoteBaseChunk* pModel, CNoteBaseChunk* pNote, CMeasure* pMeasure);

    std::vector<ChordList> m_notation;
    std::vector<ChordList> m_tablature;
    // The tuplet made on the tablature staff for each notation tuplet (by id).
    std::map<DWORD, CTupletChunkData*> m_tuplets;
};

} // namespace qv
