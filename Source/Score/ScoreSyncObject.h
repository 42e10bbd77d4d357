// The links that pair every score object with its counterpart in the
// document's MIDI model. A score object and a MIDI object point at each other
// one to one, so that an edit on one side finds its partner at once; either
// side that goes away clears its partner's link back to it. Links are kept
// symmetric: whoever takes a new partner releases the old pairs on both
// sides, so no object is left pointing at one that no longer names it (and
// that might be destroyed without telling it).
#pragma once

namespace qv {

class CMidiSyncObject;

// Base of every score object: the pointer to its MIDI-side partner.
class CScoreSyncObject {
public:
    CScoreSyncObject() = default;
    CScoreSyncObject(const CScoreSyncObject&) = delete;
    CScoreSyncObject& operator=(const CScoreSyncObject&) = delete;
    // Clears the partner's link back, but only when it still names this object.
    virtual ~CScoreSyncObject();
    // Clears the partner's link (whatever it names) and this object's own;
    // returns the former partner, or null when there was none.
    virtual CMidiSyncObject* Unlink();

    CMidiSyncObject* GetMidiPartner() const { return m_pPartner; }

protected:
    friend class CMidiSyncObject;
    CMidiSyncObject* m_pPartner = nullptr;
};

// Base of every MIDI-model object: the pointer to its score-side partner.
class CMidiSyncObject {
public:
    CMidiSyncObject() = default;
    CMidiSyncObject(const CMidiSyncObject&) = delete;
    CMidiSyncObject& operator=(const CMidiSyncObject&) = delete;
    virtual ~CMidiSyncObject();
    virtual CScoreSyncObject* Unlink();

    CScoreSyncObject* GetScorePartner() const { return m_pPartner; }

protected:
    friend class CScoreSyncObject;
    friend class CScoreObject;
    // Pairs the two objects after both sides were released.
    static void Pair(CScoreSyncObject* pScore, CMidiSyncObject* pMidi)
    {
        pScore->m_pPartner = pMidi;
        pMidi->m_pPartner = pScore;
    }
    CScoreSyncObject* m_pPartner = nullptr;
};

} // namespace qv
