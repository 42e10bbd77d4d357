// The palette's spanners, drawn with the rubber band: at the release of a
// band drawn with a slur, hairpin, crescendo, tempo-change, tuplet, trill,
// ottava, arpeggio or pedal-line tool the spanner is made over the selected
// chords of the current staff line, in one undo step.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/Pagging/ScoreToolFamily.h"

namespace qv {

class CLongChunkData;
class CMeasure;
class CScoreSelection;
class CStemListManager;

class SpannerTools : public ScoreToolFamily {
public:
    using ScoreToolFamily::ScoreToolFamily;

    // A spanner with its start and end markers, three consecutive ids; the
    // new data (null when it cannot be made).
    CLongChunkData* CreateSpanner(DWORD nTag, DWORD nStartTag, DWORD nEndTag, CMeasure* pFirst, int nFirstPlace,
                                  CMeasure* pLast, int nLastPlace, int nValue);
    // The release of a spanner rubber band: the spanner of the palette's
    // tool over the selected chords of the current staff line.
    void InsertRubberBandSpanner(CScoreSelection* pSelection);
    void InsertLegato(CScoreSelection* pSelection, bool bHidden);
    void InsertTrill(CScoreSelection* pSelection, bool bHidden);
    void InsertHairpin(CScoreSelection* pSelection, int nTool, bool bHidden);
    void InsertCrescendoText(CScoreSelection* pSelection, int nTool, bool bHidden);
    void InsertTempoChange(CScoreSelection* pSelection, int nTool, bool bHidden);
    void InsertTuplet(CScoreSelection* pSelection, int nTool, int nFirst, int nSecond, bool bHidden);
    // The pedal line (16534) or bracket (16535) tool's band: a pedal line
    // from the measure under the band's start to the one under its end, at
    // the height of the higher end, in one step "Insert pedal".
    void InsertPedalLine(CScoreSelection* pSelection, int nTool, bool bHidden);
    void InsertOttava(CScoreSelection* pSelection, int nTool, bool bHidden);
    void InsertArpeggio(CScoreSelection* pSelection);

private:
    // The band's chords on the current staff, sorted; false, with nothing
    // to span, when they are fewer than nAtLeast.
    bool CollectStaffChords(CScoreSelection* pSelection, int nAtLeast, CStemListManager& chords) const;
    // A spanner of the tags from before the first chord to after the last.
    CLongChunkData* CreateSpannerOverChords(const CStemListManager& chords, DWORD nTag, DWORD nStartTag, DWORD nEndTag);

    // The last tuplet inserted in each voice slot: the same one twice in a
    // row offers it for all like groups.
    struct LastTuplet {
        CString strText;
        int nTool = 0;
        int nFirst = 0;
        int nSecond = 0;
    };
    LastTuplet m_lastTuplets[4];
};

} // namespace qv
