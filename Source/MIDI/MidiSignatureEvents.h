// The time-signature (type 0x58) and key-signature (type 0x59) meta events.
// A time signature keeps no values of its own: it writes the metrum of its
// column, and reading one sets that metrum. A key signature keeps its key
// in fifths and its mode.
#pragma once

#include "MIDI/MidiMetaEvent.h"

namespace qv {

class CTransaction;
struct MidiMetrum;

class CMidiTimeSignature : public CMidiMetaEvent {
public:
    explicit CMidiTimeSignature(int nId) : CMidiMetaEvent(nId, 0x58) {}

    CMidiTrackEvent* Clone() const override;
    // A time signature always stands at the start of its column: any time
    // it is given is stored as 0.
    bool SetTime(int nOffset) override;
    bool SetNominalTime(int nOffset) override;
    // One playback word for the sequencer, unlike the other meta events:
    // 0x93 on top, the numerator in bits 16-23 and the power of two of the
    // denominator in bits 8-15 (the column's metrum; 4/4 outside one).
    int GetMessageCount() const override { return 1; }
    DWORD GetMessage(int nIndex) const override;
    // Numerator, power of two of the denominator, MIDI clocks a click and
    // notated 32nds a quarter, each its low eight bits.
    std::vector<BYTE> GetData() const override;
    // False when the length or the remaining bytes fall short of four;
    // otherwise, in a measure of a column, the column's metrum follows the
    // bytes (a power above 7 gives a denominator of 0).
    bool ReadData(int nLength, CMidiReadBytes bytes) override;
    int GetParamCount() const override { return 9; }
    CString GetParamName(int nKind) const override;
    CString GetParamText(int nKind, int nMode) const override;
    // Kinds 5 and 6: numerator (1-32) and denominator (1-64, listed as the
    // powers of two); 7 and 8: MIDI clocks and 32nds (0-255); no time
    // (kind 2) in a column that plays a score.
    CMidiParam* CreateParam(int nKind) override;
    // Kinds 5 to 8: the metrum with that value replaced, one step "Change
    // time signature" through ChangeMetrum. Others as the base.
    bool SetParam(CTransaction* pTransaction, CMidiParam* pParam) override;
    // Undoably (MidiStructureEditing.cpp): a column that plays a score
    // changes the score's time signature (numerator and denominator only),
    // any other its own metrum. Nothing when the metrum is the same or the
    // event is in no column.
    void ChangeMetrum(CTransaction* pTransaction, const MidiMetrum& metrum);
    // Undoably (MidiStructureEditing.cpp): in a column that plays a score
    // the score's time signature of that column goes (nothing when the
    // column only follows an earlier one), and the event with it when the
    // step ends; any other event goes as one step "Delete midi event".
    void Delete(CTransaction* pTransaction) override;
    // The event's metrum at the measure's column (CTransaction::InsertMidiTimeSignature).
    CMidiTrackEvent* InsertCopy(CTransaction* pTransaction, CMidiMeasure* pMeasure, int nOffset) override;

    // The metrum of the event's column; 4/4, 120 clocks and 8 32nds outside one.
    MidiMetrum GetMetrum() const;
    // How often the denominator can be halved while above 1 (0 for 1 or less).
    static int GetDenominatorPower(int nDenominator);
};

class CMidiMetaKeySignature : public CMidiMetaEvent {
public:
    explicit CMidiMetaKeySignature(int nId) : CMidiMetaEvent(nId, 0x59) {}

    CMidiTrackEvent* Clone() const override;
    // The key as a signed byte, then the mode.
    std::vector<BYTE> GetData() const override;
    // False when the length or the remaining bytes fall short of two;
    // otherwise the key (clamped to -7..7) and the mode (any but 0 is minor).
    bool ReadData(int nLength, CMidiReadBytes bytes) override;
    int GetParamCount() const override { return 7; }
    CString GetParamName(int nKind) const override;
    // Kind 5 the key ("3 b", "C", "2 #"), kind 6 "major" or "minor".
    CString GetParamText(int nKind, int nMode) const override;
    // Kind 5 the key (-7 to 7), kind 6 the mode; no time (kind 2) in a
    // column that plays a score, whose key stands at its bar's start.
    CMidiParam* CreateParam(int nKind) override;
    // Kinds 5 and 6, one step "Change key signature": a measure that plays a
    // score changes the score's key only (the event follows it), any other
    // the event; the mode is always the event's own. False without a
    // parameter, a transaction or, for kinds 5 and 6, a number.
    bool SetParam(CTransaction* pTransaction, CMidiParam* pParam) override;

    // Sharps (positive) or flats (negative), -7 to 7.
    int GetSharpsFlats() const { return m_nSharpsFlats; }
    void SetSharpsFlats(int nSharpsFlats);
    // 0 major, 1 minor.
    int GetMode() const { return m_nMode; }
    void SetMode(int nMode);
    // The key byte as it was read, before clamping: a file's key beyond seven
    // accidentals is turned into a score key by its own rule.
    int GetReadSharpsFlats() const { return m_nReadSharpsFlats; }
    // Undoably (MidiStructureEditing.cpp); nothing when both are the same
    // or the event is in no measure.
    void ChangeKey(CTransaction* pTransaction, int nSharpsFlats, int nMode);
    // Undoably (MidiStructureEditing.cpp): in a measure that plays a score
    // the score measure's own key signature goes (nothing when it only
    // follows an earlier one), and the event with it when the step ends;
    // any other event goes as one step "Delete midi event".
    void Delete(CTransaction* pTransaction) override;
    // The same key and mode at the offset of the measure
    // (CTransaction::InsertMidiKeySignature).
    CMidiTrackEvent* InsertCopy(CTransaction* pTransaction, CMidiMeasure* pMeasure, int nOffset) override;

private:
    int m_nSharpsFlats = 0;
    int m_nMode = 0;
    int m_nReadSharpsFlats = 0;
};

} // namespace qv
