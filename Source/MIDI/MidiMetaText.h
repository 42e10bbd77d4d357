// Text meta events: free text, markers, cue points, program and device
// names (types 1, 6, 7, 8, 9) keep their text; a lyric (type 5) stands for
// the first lyric line of a score vertical event when the model plays a
// score. The text is written as the event's data bytes.
#pragma once

#include "MIDI/MidiMetaEvent.h"
#include "Mac/MacMFC/Strings/CString.h"

namespace qv {

class CMidiMetaText : public CMidiMetaEvent {
public:
    CMidiMetaText(int nId, int nType);

    CMidiTrackEvent* Clone() const override;
    std::vector<BYTE> GetData() const override;
    bool ReadData(int nLength, CMidiReadBytes bytes) override;

    virtual CString GetText() const { return m_strText; }
    virtual void SetText(const CString& strText) { m_strText = strText; }
    // Kind 5: the text, edited as one step "Change text"; an unchanged text
    // changes nothing and answers false. A lyric that stands for a score's
    // syllable is edited in the score.
    CString GetParamText(int nKind, int nMode) const override;
    CMidiParam* CreateParam(int nKind) override;
    bool SetParam(CTransaction* pTransaction, CMidiParam* pParam) override;

private:
    CString m_strText;
};

class CMidiLyricText : public CMidiMetaText {
public:
    static constexpr int kMetaLyric = 0x05;

    explicit CMidiLyricText(int nId) : CMidiMetaText(nId, kMetaLyric) {}

    CMidiTrackEvent* Clone() const override;
};

} // namespace qv
