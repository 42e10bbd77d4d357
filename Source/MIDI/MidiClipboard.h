// CMidiClipboard: the program's one clipboard of MIDI material. It keeps
// what the MIDI views copy as a small MIDI model of its own, with its own
// instruments, so that the content outlives the document it came from:
// one part whose first track is a control track, then the copied tracks,
// one system per copied system with its time signature, and the copied
// events, the range-marked ones that can be copied. A note tied over bar
// lines is copied as one note of the chain's whole notated length.
#pragma once

#include <map>
#include <memory>

namespace qv {

class CMidi;
class CMidiInstrument;
class CMidiInstrumentList;
class CMidiMeasure;
class CMidiPart;
class CMidiTrack;
class CMidiTrackEvent;

class CMidiClipboard {
public:
    CMidiClipboard();
    ~CMidiClipboard();
    CMidiClipboard(const CMidiClipboard&) = delete;
    CMidiClipboard& operator=(const CMidiClipboard&) = delete;

    // The marked events of the part's tracks, from the first system with a
    // mark to the last; false (the old content kept) when nothing is marked.
    bool CopyPart(CMidiPart* pPart);
    // The marked events of one track; false (the old content kept) when no
    // event was copied.
    bool CopyTrack(CMidiTrack* pTrack);
    // No content, no part, or a part without systems.
    bool IsEmpty() const;

    CMidi* GetContent() const { return m_pMidi.get(); }
    // The index in its part of the first copied track.
    int GetFirstTrackIndex() const { return m_nFirstTrackIndex; }
    // The time of the first event and the span to the end of the last one.
    int GetStart() const { return m_nStart; }
    int GetLength() const { return m_nLength; }

private:
    // Copies the tracks nFirst..nLast of the part over the systems of the
    // range into a new model; answers the number of events copied, with
    // the new model in *ppMidi.
    int CopyRange(CMidiPart* pPart, int nFirst, int nLast, int nFirstSystem, int nLastSystem,
                  std::unique_ptr<CMidi>* ppMidi, std::unique_ptr<CMidiInstrumentList>* ppInstruments);
    bool CopyEvent(const CMidiTrackEvent* pEvent, CMidiMeasure* pTarget);
    void MeasureExtent();
    void TakeContent(std::unique_ptr<CMidi> pMidi, std::unique_ptr<CMidiInstrumentList> pInstruments, int nFirst);

    std::unique_ptr<CMidiInstrumentList> m_pInstruments;
    std::unique_ptr<CMidi> m_pMidi;
    // While copying: source instrument -> the clipboard's copy.
    std::map<const CMidiInstrument*, CMidiInstrument*> m_instrumentMap;
    CMidiInstrumentList* m_pCopyInstruments = nullptr;
    int m_nFirstTrackIndex = 0;
    int m_nStart = 0;
    int m_nLength = 0;
};

// The program's clipboard, made at its first use and kept for the run.
CMidiClipboard& GetMidiClipboard();

} // namespace qv
