/*
 * Carries the time and key signatures of the MIDI model as meta events: their data bytes,
 * parameter texts and undoable edits. The time signature keeps no metrum of its own; it reads it
 * from the column its measure stands in and writes it back there, so it needs a place in a measure
 * before its data can take effect. The key signature holds its accidentals and mode itself, but
 * where a score measure stands behind it an edit of the key goes to the score. Parameter kinds
 * from 5 up are answered here and the others passed to CMidiMetaEvent, except that kind 2 is
 * withheld in a column that plays a score.
 */
#include "MIDI/MidiSignatureEvents.h"

#include "Ids/StringIds.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiSystem.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Operations/OpMidiStructure.h"
#include "Score/Operations/Transaction.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

// The time parameter of a signature: none in a column that plays a score,
// where the signature belongs to the start of its bar.
bool PlaysScoreColumn(const CMidiTrackEvent* pEvent)
{
    const CMidiSystem* pSystem = pEvent->GetMeasure() != nullptr ? pEvent->GetMeasure()->GetSystem() : nullptr;
    return pSystem != nullptr && pSystem->GetScoreSystem() != nullptr;
}

} // namespace

CMidiTrackEvent* CMidiTimeSignature::Clone() const
{
    // Only the times are copied: the metrum belongs to the column, so the copy reports that of
    // whichever column it is put in, and 4/4 until then.
    auto* pCopy = new CMidiTimeSignature(GetId());
    pCopy->SetTimes(GetTimeOffset(), GetNominalTimeOffset());
    return pCopy;
}

bool CMidiTimeSignature::SetTime(int)
{
    // The requested time is dropped, which holds the event at the start of its measure;
    // SetNominalTime does the same.
    return CMidiMetaEvent::SetTime(0);
}

bool CMidiTimeSignature::SetNominalTime(int)
{
    return CMidiMetaEvent::SetNominalTime(0);
}

DWORD CMidiTimeSignature::GetMessage(int) const
{
    // Backward (a negative index) the word is the same: the first time
    // signature at or after this one's time in its track is this one, as a
    // column holds one, at its start.
    const MidiMetrum metrum = GetMetrum();
    // Numerator in bits 16 to 23, the denominator's power of two in bits 8 to 15: 6/8 gives
    // 0x93060300.
    return 0x93000000u | (DWORD(metrum.numerator) & 0xFF) << 16
           | (DWORD(GetDenominatorPower(metrum.denominator)) & 0xFF) << 8;
}

MidiMetrum CMidiTimeSignature::GetMetrum() const
{
    const CMidiSystem* pSystem = GetMeasure() != nullptr ? GetMeasure()->GetSystem() : nullptr;
    // The fallback keeps the readers working for an event that has no measure or column yet.
    return pSystem != nullptr ? pSystem->GetMetrum() : MidiMetrum{4, 4, 120, 8};
}

int CMidiTimeSignature::GetDenominatorPower(int nDenominator)
{
    // Counts halvings, rounding down: 8 gives 3, 6 gives 2, and 1 or less gives 0.
    int nPower = 0;
    for (; nDenominator > 1; nDenominator /= 2)
        ++nPower;
    return nPower;
}

std::vector<BYTE> CMidiTimeSignature::GetData() const
{
    const MidiMetrum metrum = GetMetrum();
    return {BYTE(metrum.numerator), BYTE(GetDenominatorPower(metrum.denominator)), BYTE(metrum.clocks),
            BYTE(metrum.thirtySeconds)};
}

bool CMidiTimeSignature::ReadData(int nLength, CMidiReadBytes bytes)
{
    // Both the stated length and the bytes really there must cover the four values; extra bytes
    // are ignored.
    if (nLength < 4 || bytes.size() < 4)
        return false;
    CMidiSystem* pSystem = GetMeasure() != nullptr ? GetMeasure()->GetSystem() : nullptr;
    // The second byte is a power of two, so 3 becomes 8; the remainder keeps the shift within an
    // int's 32 bits. Without a column the values are dropped, yet the read still succeeds.
    if (pSystem != nullptr)
        pSystem->SetMetrum(bytes[0], (1 << (bytes[1] % 32)) & 0xFF, bytes[2], bytes[3]);
    return true;
}

CString CMidiTimeSignature::GetParamName(int nKind) const
{
    if (nKind < 5 || nKind > 8)
        return CMidiMetaEvent::GetParamName(nKind);
    CString strName;
    strName.LoadString(UINT(25022 + nKind - 5)); // "Numerator", "Denominator", "MIDI clocks", "Notated 32nds"
    return strName;
}

CString CMidiTimeSignature::GetParamText(int nKind, int nMode) const
{
    if (nKind < 5 || nKind > 8)
        return CMidiMetaEvent::GetParamText(nKind, nMode);
    const MidiMetrum metrum = GetMetrum();
    // The order must match kinds 5 to 8, since the kind less 5 is the index; SetParam relies on
    // the same order.
    const int values[] = {metrum.numerator, metrum.denominator, metrum.clocks, metrum.thirtySeconds};
    CString strText;
    strText.Format("%d", values[nKind - 5]);
    return strText;
}

CMidiParam* CMidiTimeSignature::CreateParam(int nKind)
{
    if (nKind == 2 && PlaysScoreColumn(this))
        return nullptr;
    if (nKind == 5)
        return new CMidiMetrumNumerator(this, 5, GetParamName(5));
    if (nKind == 6)
        return new CMidiMetrumDenominator(this, 6, GetParamName(6));
    if (nKind < 7 || nKind > 8)
        return CMidiMetaEvent::CreateParam(nKind);
    const MidiMetrum metrum = GetMetrum();
    // The bounds 0 to 255 match the single byte GetData writes for each of these two values.
    return new CMidiNumericBoundParam(nKind == 7 ? metrum.clocks : metrum.thirtySeconds, 0, 255, this, nKind,
                                      GetParamName(nKind));
}

bool CMidiTimeSignature::SetParam(CTransaction* pTransaction, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetKind() < 5 || pParam->GetKind() > 8)
        return CMidiMetaEvent::SetParam(pTransaction, pParam);
    const auto* pValue = dynamic_cast<const CMidiNumericParam*>(pParam);
    // Refused before the transaction begins, so a parameter of the wrong type opens no undo step.
    if (pValue == nullptr || pTransaction == nullptr)
        return false;
    MidiMetrum metrum = GetMetrum();
    // The pointers lead into the local copy; the column stays untouched until ChangeMetrum gets
    // the whole metrum, with the three other values as they were.
    int* values[] = {&metrum.numerator, &metrum.denominator, &metrum.clocks, &metrum.thirtySeconds};
    *values[pParam->GetKind() - 5] = pValue->GetIntValue();
    pTransaction->Begin(IDS_UNDO_CHANGE_TIME_SIGNATURE);
    ChangeMetrum(pTransaction, metrum);
    pTransaction->End();
    return true;
}

CMidiTrackEvent* CMidiMetaKeySignature::Clone() const
{
    auto* pCopy = new CMidiMetaKeySignature(GetId());
    pCopy->SetTimes(GetTimeOffset(), GetNominalTimeOffset());
    pCopy->SetSharpsFlats(m_nSharpsFlats);
    pCopy->SetMode(m_nMode);
    // Must come after SetSharpsFlats, which overwrites the read value with the clamped one.
    pCopy->m_nReadSharpsFlats = m_nReadSharpsFlats;
    return pCopy;
}

void CMidiMetaKeySignature::SetSharpsFlats(int nSharpsFlats)
{
    // Positive counts are sharps, negative ones flats.
    m_nSharpsFlats = std::clamp(nSharpsFlats, -7, 7);
    m_nReadSharpsFlats = m_nSharpsFlats;
}

void CMidiMetaKeySignature::SetMode(int nMode)
{
    m_nMode = std::clamp(nMode, 0, 1);
}

std::vector<BYTE> CMidiMetaKeySignature::GetData() const
{
    // A negative count goes out as two's complement: three flats, -3, become 0xFD. The clamped
    // count is written, not the one read.
    return {BYTE(m_nSharpsFlats), BYTE(m_nMode)};
}

bool CMidiMetaKeySignature::ReadData(int nLength, CMidiReadBytes bytes)
{
    if (nLength < 2 || bytes.size() < 2)
        return false;
    // The sign must be restored from the byte, or flats would look like large positive counts.
    const int nRead = static_cast<signed char>(bytes[0]);
    SetSharpsFlats(nRead);
    // Keeps the count as it was read beside the clamped one: 0xF7 is read as -9, held as -7 and
    // remembered as -9. Set after SetSharpsFlats, which would otherwise replace it.
    m_nReadSharpsFlats = nRead;
    SetMode(bytes[1] != 0 ? 1 : 0);
    return true;
}

CString CMidiMetaKeySignature::GetParamName(int nKind) const
{
    if (nKind != 5 && nKind != 6)
        return CMidiMetaEvent::GetParamName(nKind);
    CString strName;
    strName.LoadString(nKind == 5 ? 25013 : 25014); // "Key", "Tonality"
    return strName;
}

CString CMidiMetaKeySignature::GetParamText(int nKind, int nMode) const
{
    if (nKind == 5)
        return CMidiKeySignatureParam::FormatKey(m_nSharpsFlats);
    if (nKind == 6)
        return CMidiTonalityParam::FormatMode(m_nMode);
    return CMidiMetaEvent::GetParamText(nKind, nMode);
}

CMidiParam* CMidiMetaKeySignature::CreateParam(int nKind)
{
    if (nKind == 2 && PlaysScoreColumn(this))
        return nullptr;
    if (nKind == 5)
        return new CMidiKeySignatureParam(this, 5, GetParamName(5));
    if (nKind == 6)
        return new CMidiTonalityParam(this, 6, GetParamName(6));
    return CMidiMetaEvent::CreateParam(nKind);
}

bool CMidiMetaKeySignature::SetParam(CTransaction* pTransaction, CMidiParam* pParam)
{
    if (pParam == nullptr || (pParam->GetKind() != 5 && pParam->GetKind() != 6))
        return CMidiMetaEvent::SetParam(pTransaction, pParam);
    const auto* pValue = dynamic_cast<const CMidiNumericParam*>(pParam);
    if (pValue == nullptr || pTransaction == nullptr)
        return false;
    // Held as the event holds them: the score takes no more than seven
    // accidentals either.
    const int nValue = pParam->GetKind() == 5 ? std::clamp(pValue->GetIntValue(), -7, 7)
                                              : std::clamp(pValue->GetIntValue(), 0, 1);
    CMidiMeasure* pMeasure = GetMeasure();
    pTransaction->Begin(IDS_UNDO_CHANGE_KEY_SIGNATURE);
    // An unchanged value, or an event without a measure, executes nothing, though the call still
    // returns true.
    if (pParam->GetKind() == 5 && pMeasure != nullptr && nValue != m_nSharpsFlats) {
        // The score holds the key of a measure that plays it; the event
        // follows the score when the step ends.
        if (CMeasure* pScoreMeasure = pMeasure->GetScoreMeasure()) {
            // The score takes a count and a kind apart: -3 becomes 3 with KIND_FLATS, 2 becomes 2
            // with KIND_SHARPS, and 0 goes as no accidentals with KIND_FLATS.
            pScoreMeasure->SetKeySignatureUndoable(
                pTransaction, std::abs(nValue),
                nValue < 1 ? CKeySignatureChunk::KIND_FLATS : CKeySignatureChunk::KIND_SHARPS, false);
        } else {
            pTransaction->Execute(new COpMidiKeySignatureChg(this, nValue, m_nMode));
        }
    } else if (pParam->GetKind() == 6 && pMeasure != nullptr && nValue != m_nMode) {
        // The mode is changed on the event even when a score measure stands behind it; the
        // accidentals are handed on unchanged because the operation takes both values.
        pTransaction->Execute(new COpMidiKeySignatureChg(this, m_nSharpsFlats, nValue));
    }
    pTransaction->End();
    return true;
}

} // namespace qv
