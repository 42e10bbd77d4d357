// CMidiInstrumentList: every instrument of a document (or of a stand-alone
// model), in channel-assignment order after each assignment. The list owns
// its instruments, keeps the solo instrument, and runs the channel map's
// assignment when the set of used instruments has changed.
#pragma once

#include <list>

namespace qv {

class CMidi;
class CMidiInstrument;
class CMidiTrack;
class CTransaction;
class IScoreDocument;

class CMidiInstrumentList {
public:
    explicit CMidiInstrumentList(IScoreDocument* pDocument = nullptr);
    // Deletes every instrument.
    ~CMidiInstrumentList();
    CMidiInstrumentList(const CMidiInstrumentList&) = delete;
    CMidiInstrumentList& operator=(const CMidiInstrumentList&) = delete;

    const std::list<CMidiInstrument*>& GetInstruments() const { return m_instruments; }
    // Takes the instrument over (once).
    void Add(CMidiInstrument* pInstrument);
    // A new instrument of the list with an id from the model's counter.
    CMidiInstrument* CreateInstrument();
    // The instrument drum patterns play with, made on first use ("Percussion",
    // program and transposition 0); the list keeps it.
    CMidiInstrument* GetPercussionInstrument();
    // Takes it out and deletes it; nothing when absent.
    void Remove(CMidiInstrument* pInstrument);
    // The first instrument on the channel (the low 8 bits of the argument).
    CMidiInstrument* FindByChannel(int nChannel) const;
    // The instrument with the object id; null for 0 or an id not listed.
    CMidiInstrument* FindById(int nId) const;
    // The instrument new events of a track play through: for a staff's
    // track the staff's instrument of voice n (0-3); otherwise the first of
    // the list on channel n (0-15), else one inserted in the step with the
    // program and percussion flag, on the first selected output port and
    // locked to the channel, transposing nothing. Null when none is found
    // and the list has no model to insert into.
    CMidiInstrument* FindOrCreate(CTransaction* pTransaction, CMidiTrack* pTrack, int n, int nProgram,
                                  bool bPercussion);
    // Whether the channel is a percussion channel on the port a new
    // instrument of FindOrCreate goes to.
    bool IsNewInstrumentPercussion(int nChannel) const;
    // Deletes, as one level of the step, every instrument no channel event
    // plays through, except the percussion instrument and a staff's voice
    // instruments (the staff names them).
    void DeleteUnused(CTransaction* pTransaction);

    // The table that names programs: the kind the document's score chose
    // (its MIDI file settings); General MIDI (0) without a document or when
    // the document owns no score.
    int GetBankKind() const { return BankKindOf(m_pDocument); }
    static int BankKindOf(const IScoreDocument* pDocument);

    CMidiInstrument* GetSolo() const { return m_pSolo; }
    // Null, or an instrument of this list.
    void SetSolo(CMidiInstrument* pInstrument);

    // The document's model, else the stand-alone model that owns the list.
    CMidi* GetModel() const { return m_pOwnerModel; }
    void SetOwnerModel(CMidi* pMidi) { m_pOwnerModel = pMidi; }

    // While an instrument of the list sounds (is registered with the channel
    // map) nothing changes and the answer is false. Otherwise, when some
    // instrument's use changed since the last assignment, the list is put in
    // instrument order and the channel map hands out channels.
    bool AssignChannels();
    void MarkAllForAssignment();

    // Before playing from the tick: every used instrument takes pan, volume
    // and program from the last track of the model that uses it.
    void RefreshFromTracks(int nTick);
    // The set-up of every used instrument, in list order.
    void SendSetupAll() const;
    void SendSustainOffAll() const;

private:
    // The port FindOrCreate puts a new instrument on: the first selected
    // output port, else a new instrument's own.
    static int NewInstrumentPort();

    std::list<CMidiInstrument*> m_instruments;
    CMidiInstrument* m_pSolo = nullptr;
    CMidiInstrument* m_pPercussion = nullptr;
    IScoreDocument* m_pDocument;
    CMidi* m_pOwnerModel = nullptr;
};

} // namespace qv
