/*
 * Turns one field of a MIDI event into editable text or a list choice and back. Typed text or a
 * chosen item changes only the working value; Apply passes the parameter to its event's SetParam
 * and then calls Reload, which brings the working value back in line with the event or with the
 * value loaded before. The numeric, string and byte classes detect an edit by comparing the
 * working value with the loaded one, so a Reload that takes a new value from the event has to set
 * both. The time and duration classes also need the event's song or measure to convert between
 * text and ticks.
 */
#include "MIDI/MidiParam.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSignatureEvents.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "Score/ApplicationProperty.h"
#include "Score/InstrumentNames.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace qv {

namespace {

// Takes a long because strtol returns one, and where long is wider than int a plain cast would
// drop the high bits.
int MidiParamClamp(long nValue, int nMinimum, int nMaximum)
{
    return int(std::clamp<long>(nValue, nMinimum, nMaximum));
}

} // namespace

// ============================================================== CMidiParam

CMidiParam::CMidiParam(CMidiTrackEvent* pEvent, int nKind, const CString& strName)
    : m_pEvent(pEvent)
    , m_nKind(nKind)
    , m_strName(strName)
{
}

bool CMidiParam::Apply(CTransaction* pTransaction)
{
    // The base IsModified answers true, so a class that does not override it is handed to the
    // event on each Apply.
    if (m_pEvent == nullptr || !IsModified())
        return false;
    const bool bChanged = m_pEvent->SetParam(pTransaction, this);
    // Runs even when SetParam returned false, so a change the event turned down does not linger as
    // the working value.
    Reload();
    return bChanged;
}

void CMidiParam::Reload()
{
    // This sets the working value only. A class that keeps a loaded value needs its own Reload, or
    // it would still count as modified afterwards.
    if (m_pEvent != nullptr)
        SetText(m_pEvent->GetParamText(m_nKind, m_nTimeMode));
}

// ======================================================= CMidiNumericParam

CMidiNumericParam::CMidiNumericParam(int nValue, CMidiTrackEvent* pEvent, int nKind, const CString& strName,
                                     int nRadix)
    : CMidiParam(pEvent, nKind, strName)
    , m_nValue(nValue)
    , m_nLoaded(nValue)
    , m_nRadix(nRadix)
{
}

CString CMidiNumericParam::GetValidChars() const
{
    CString strChars("+-0123456789");
    // Radix 10 or less adds no letters; radix 16 runs i from 0 to 5 and adds "aA" to "fF". The
    // limit of 26 keeps the letters within the alphabet.
    for (int i = 0; i < m_nRadix - 10 && i < 26; ++i) {
        const char pair[3] = {char('a' + i), char('A' + i), 0};
        strChars += pair;
    }
    return strChars;
}

CString CMidiNumericParam::GetText() const
{
    CString strText;
    strText.Format("%d", m_nValue);
    return strText;
}

long CMidiNumericParam::ParseNumber(const CString& strText, bool* pbRefused, bool* pbWhole) const
{
    const char* pszText = strText.GetString();
    char* pszEnd = nullptr;
    // When nothing can be read, strtol returns 0 and leaves pszEnd at the start of the text, which
    // is how "x" is told from a real zero. "12x" gives 12, neither whole nor refused; "0 " gives
    // 0, also neither, because it stopped on white space.
    const long nNumber = std::strtol(pszText, &pszEnd, m_nRadix);
    *pbWhole = *pszEnd == 0;
    *pbRefused = nNumber == 0 && *pszEnd != 0 && !std::isspace(static_cast<unsigned char>(*pszEnd));
    return nNumber;
}

bool CMidiNumericParam::IsValidText(const CString& strText) const
{
    bool bRefused = false;
    bool bWhole = false;
    // An empty text passes because strtol meets the terminator at once: the number is 0, but the
    // whole text was read.
    return ParseNumber(strText, &bRefused, &bWhole) != 0 || bWhole;
}

bool CMidiNumericParam::SetText(const CString& strText)
{
    bool bRefused = false;
    bool bWhole = false;
    const long nNumber = ParseNumber(strText, &bRefused, &bWhole);
    if (bRefused)
        return false;
    // strtol holds an overlong number at the limit of long, and the clamp brings it down to int,
    // so 99999999999 is stored as 2147483647.
    m_nValue = MidiParamClamp(nNumber, INT_MIN, INT_MAX);
    return true;
}

void CMidiNumericParam::Reload()
{
    // SetText is virtual, so a bounded parameter reads the event's text under its own rules. When
    // the text is refused, both the working and the loaded value stay as they were.
    if (GetEvent() != nullptr && SetText(GetEvent()->GetParamText(GetKind(), GetTimeMode())))
        m_nLoaded = m_nValue;
}

// =================================================== CMidiNumericBoundParam

CMidiNumericBoundParam::CMidiNumericBoundParam(int nValue, int nMinimum, int nMaximum, CMidiTrackEvent* pEvent,
                                               int nKind, const CString& strName, int nRadix, int nDisplayProperty)
    : CMidiNumericParam(nValue, pEvent, nKind, strName, nRadix)
    , m_nMinimum(nMinimum)
    , m_nMaximum(nMaximum)
    , m_nDisplayProperty(nDisplayProperty)
{
}

bool CMidiNumericBoundParam::IsPercentageMode() const
{
    // Property number 0 stands for no display property, so such a parameter is shown as a plain
    // number without asking the application.
    return m_nDisplayProperty != 0 && ApplicationIntProperty(m_nDisplayProperty, 1) == 0;
}

CString CMidiNumericBoundParam::GetText() const
{
    // A range of a single value has no percentage and would divide by zero below, so it is shown
    // as a plain number.
    if (!IsPercentageMode() || m_nMaximum == m_nMinimum)
        return CMidiNumericParam::GetText();
    CString strText;
    // Adding 0.5 before the cut to int rounds to the nearest percent: 63 in 0-127 is 49.6 and
    // shows as "50 %".
    strText.Format("%d %%", int((m_nValue - m_nMinimum) * 100.0 / (m_nMaximum - m_nMinimum) + 0.5));
    return strText;
}

bool CMidiNumericBoundParam::SetText(const CString& strText)
{
    if (IsPercentageMode()) {
        const long nPercent = std::strtol(strText.GetString(), nullptr, 10);
        // The division cuts toward zero: 50 in 0-127 gives 6350 / 100 = 63, which GetText shows as
        // 50 again. The product is formed in long long so that a wide range does not overflow int,
        // and SetIntValue then holds the result to the bounds, so 200 lands on the maximum.
        SetIntValue(MidiParamClamp(m_nMinimum + (long long)(m_nMaximum - m_nMinimum) * nPercent / 100, INT_MIN,
                                   INT_MAX));
        return true;
    }
    if (!CMidiNumericParam::SetText(strText))
        return false;
    // The base class has already stored the number unbounded; passing it through SetIntValue
    // brings it inside the range.
    SetIntValue(m_nValue);
    return true;
}

void CMidiNumericBoundParam::SetIntValue(int nValue)
{
    // Only the working value moves, so IsModified can still compare it with the loaded one.
    // std::clamp needs the minimum to be no greater than the maximum.
    m_nValue = std::clamp(nValue, m_nMinimum, m_nMaximum);
}

bool CMidiNumericBoundParam::GetListItems(std::vector<CString>*, int*) const
{
    // Neither output is touched, so a caller may use them only after a true answer.
    return false;
}

namespace {

// One "%d" item for every value from the minimum to the maximum.
void MidiParamNumberItems(int nMinimum, int nMaximum, std::vector<CString>* pItems)
{
    // Rising without gaps puts minimum + i at index i, which is what SelectItem adds back.
    for (int n = nMinimum; n <= nMaximum; ++n) {
        CString strItem;
        strItem.Format("%d", n);
        pItems->push_back(strItem);
    }
}

} // namespace

// ========================================================== CMidiPitchParam

CMidiPitchParam::CMidiPitchParam(int nValue, CMidiTrackEvent* pEvent, int nKind, const CString& strName)
    : CMidiNumericBoundParam(nValue, 0, 127, pEvent, nKind, strName)
{
}

bool CMidiPitchParam::GetListItems(std::vector<CString>* pItems, int* pnSelected) const
{
    // Counting down puts the highest key first, so the index is 127 minus the value: pitch 60 is
    // item 67, and SelectItem(67) gives 127 - 67 = 60. Items are appended, so the index is right
    // only if pItems comes in empty.
    for (int nPitch = m_nMaximum; nPitch >= m_nMinimum; --nPitch)
        pItems->push_back(CMidiNote::GetNoteName(nPitch));
    *pnSelected = m_nMaximum - m_nValue;
    return true;
}

void CMidiPitchParam::Reload()
{
    // A key pressure keeps the key it was made with.
    if (const auto* pNote = dynamic_cast<const CMidiNote*>(GetEvent()))
        SetLoadedValue(pNote->GetPitch());
    else
        m_nValue = m_nLoaded;
}

// ======================================================== CMidiChannelParam

CMidiChannelParam::CMidiChannelParam(int nValue, CMidiTrackEvent* pEvent, int nKind, const CString& strName)
    : CMidiNumericBoundParam(nValue, 0, 15, pEvent, nKind, strName)
    , m_bVoice(pEvent != nullptr && pEvent->GetTrack() != nullptr && pEvent->GetTrack()->GetStaff() != nullptr)
{
    // The base constructor has already set the maximum to 15. The value itself is not clamped
    // here; the new bound takes effect from the next SetIntValue.
    if (m_bVoice)
        m_nMaximum = 3;
}

bool CMidiChannelParam::GetListItems(std::vector<CString>* pItems, int* pnSelected) const
{
    // The value counts from 0 and the text from 1: channel 9 is item 9 and reads 10.
    for (int i = m_nMinimum; i <= m_nMaximum; ++i) {
        CString strItem;
        strItem.Format(" %2d", i + 1);
        pItems->push_back(strItem);
    }
    *pnSelected = m_nValue - m_nMinimum;
    return true;
}

void CMidiChannelParam::Reload()
{
    const auto* pEvent = dynamic_cast<const CMidiEvent*>(GetEvent());
    // Also taken when there is no event, since a dynamic_cast of null gives null. Going back to
    // the loaded value drops the edit and leaves the parameter unmodified.
    if (pEvent == nullptr) {
        m_nValue = m_nLoaded;
        return;
    }
    // A voice is read from the event's instrument, a channel from the event itself. A negative
    // answer, or a missing instrument for a voice, becomes 0, the lowest value of the range.
    const CMidiInstrument* pInstrument = pEvent->GetInstrument();
    if (m_bVoice)
        SetLoadedValue(pInstrument != nullptr ? std::max(pInstrument->GetVoice(), 0) : 0);
    else
        SetLoadedValue(std::max(pEvent->GetChannel(), 0));
}

// ===================================================== CMidiInstrumentParam

CMidiInstrumentParam::CMidiInstrumentParam(int nValue, CMidiTrackEvent* pEvent, int nKind, const CString& strName)
    : CMidiNumericBoundParam(nValue, 0, 127, pEvent, nKind, strName)
{
}

bool CMidiInstrumentParam::GetListItems(std::vector<CString>* pItems, int* pnSelected) const
{
    // The minimum is 0, so an item's index is the program number itself.
    for (int nProgram = m_nMinimum; nProgram <= m_nMaximum; ++nProgram)
        pItems->push_back(GetInstrumentName(nProgram, BANK_GENERAL_MIDI));
    *pnSelected = m_nValue - m_nMinimum;
    return true;
}

void CMidiInstrumentParam::Reload()
{
    // A program change reports its own program. Any other CMidiEvent reports the low eight bits of
    // its instrument's program, so 0x105 reads as 5, or 0 when it has no instrument.
    if (const auto* pChange = dynamic_cast<const CMidiProgramChange*>(GetEvent()))
        SetLoadedValue(pChange->GetProgram());
    else if (const auto* pEvent = dynamic_cast<const CMidiEvent*>(GetEvent()))
        SetLoadedValue(pEvent->GetInstrument() != nullptr ? pEvent->GetInstrument()->GetProgram() & 0xFF : 0);
    else
        m_nValue = m_nLoaded;
}

// =================================================== CMidiKeySignatureParam

namespace {

// Null for a null event as well as for another kind of event, so callers need only one test before
// they fall back to a default.
const CMidiMetaKeySignature* MidiParamKeyOf(const CMidiTrackEvent* pEvent)
{
    return dynamic_cast<const CMidiMetaKeySignature*>(pEvent);
}

// Null for a null event or another kind of event; the constructors of both metrum parameters then
// start from 4.
const CMidiTimeSignature* MidiParamTimeSignatureOf(const CMidiTrackEvent* pEvent)
{
    return dynamic_cast<const CMidiTimeSignature*>(pEvent);
}

} // namespace

CMidiKeySignatureParam::CMidiKeySignatureParam(CMidiTrackEvent* pEvent, int nKind, const CString& strName)
    : CMidiNumericBoundParam(MidiParamKeyOf(pEvent) != nullptr ? MidiParamKeyOf(pEvent)->GetSharpsFlats() : 0, -7,
                             7, pEvent, nKind, strName)
{
}

CString CMidiKeySignatureParam::FormatKey(int nSharpsFlats)
{
    CString strText;
    // The sign moves into the letter, so a negative count is negated before printing: -3 becomes
    // "3 b".
    if (nSharpsFlats < 0)
        strText.Format("%d b", -nSharpsFlats);
    else if (nSharpsFlats > 0)
        strText.Format("%d #", nSharpsFlats);
    else
        strText = "C";
    return strText;
}

bool CMidiKeySignatureParam::GetListItems(std::vector<CString>* pItems, int* pnSelected) const
{
    // The range starts at -7, so the index is the value plus 7: three flats are item 4, C is item
    // 7 and two sharps are item 9.
    for (int nKey = m_nMinimum; nKey <= m_nMaximum; ++nKey)
        pItems->push_back(FormatKey(nKey));
    *pnSelected = m_nValue - m_nMinimum;
    return true;
}

void CMidiKeySignatureParam::Reload()
{
    // The count is taken as a number because the text form does not read back: "3 b" would parse
    // as 3 and lose its flat sign, and "C" would be refused.
    if (const CMidiMetaKeySignature* pKey = MidiParamKeyOf(GetEvent()))
        SetLoadedValue(pKey->GetSharpsFlats());
    else
        m_nValue = m_nLoaded;
}

// ======================================================= CMidiTonalityParam

CMidiTonalityParam::CMidiTonalityParam(CMidiTrackEvent* pEvent, int nKind, const CString& strName)
    : CMidiNumericBoundParam(MidiParamKeyOf(pEvent) != nullptr ? MidiParamKeyOf(pEvent)->GetMode() : 0, 0, 1, pEvent,
                             nKind, strName)
{
}

CString CMidiTonalityParam::FormatMode(int nMode)
{
    CString strText;
    strText.LoadString(nMode == 0 ? IDS_MAJOR : IDS_MINOR); // "major", "minor"
    return strText;
}

bool CMidiTonalityParam::GetListItems(std::vector<CString>* pItems, int* pnSelected) const
{
    // Two items in mode order, so the index equals the mode.
    for (int nMode = m_nMinimum; nMode <= m_nMaximum; ++nMode)
        pItems->push_back(FormatMode(nMode));
    *pnSelected = m_nValue - m_nMinimum;
    return true;
}

void CMidiTonalityParam::Reload()
{
    // Read as a number, since a mode name such as "major" does not parse as one. An event that is
    // no key signature puts the loaded value back.
    if (const CMidiMetaKeySignature* pKey = MidiParamKeyOf(GetEvent()))
        SetLoadedValue(pKey->GetMode());
    else
        m_nValue = m_nLoaded;
}

// ===================================================== CMidiMetrumNumerator

CMidiMetrumNumerator::CMidiMetrumNumerator(CMidiTrackEvent* pEvent, int nKind, const CString& strName)
    : CMidiNumericBoundParam(MidiParamTimeSignatureOf(pEvent) != nullptr
                                 ? MidiParamTimeSignatureOf(pEvent)->GetMetrum().numerator
                                 : 4,
                             1, 32, pEvent, nKind, strName)
{
}

bool CMidiMetrumNumerator::GetListItems(std::vector<CString>* pItems, int* pnSelected) const
{
    // The list starts at 1, so a numerator of 3 is item 2.
    MidiParamNumberItems(m_nMinimum, m_nMaximum, pItems);
    *pnSelected = m_nValue - m_nMinimum;
    return true;
}

void CMidiMetrumNumerator::Reload()
{
    // Takes the numerator directly from the signature and sets both values, so the parameter
    // counts as unmodified again.
    if (const CMidiTimeSignature* pSignature = MidiParamTimeSignatureOf(GetEvent()))
        SetLoadedValue(pSignature->GetMetrum().numerator);
    else
        m_nValue = m_nLoaded;
}

// =================================================== CMidiMetrumDenominator

CMidiMetrumDenominator::CMidiMetrumDenominator(CMidiTrackEvent* pEvent, int nKind, const CString& strName)
    : CMidiNumericBoundParam(MidiParamTimeSignatureOf(pEvent) != nullptr
                                 ? MidiParamTimeSignatureOf(pEvent)->GetMetrum().denominator
                                 : 4,
                             1, 64, pEvent, nKind, strName)
{
}

bool CMidiMetrumDenominator::GetListItems(std::vector<CString>* pItems, int* pnSelected) const
{
    *pnSelected = -1;
    // Doubling from 1 to 64 gives seven items, with 1 << i at index i, as SelectItem expects.
    for (int nDenominator = 1; nDenominator <= m_nMaximum; nDenominator *= 2) {
        // Compared before the item is added, when the size of the list is the index this item is
        // about to get: 8 is found at index 3. A value such as 6 meets no item and leaves -1.
        if (nDenominator == m_nValue)
            *pnSelected = int(pItems->size());
        CString strItem;
        strItem.Format("%d", nDenominator);
        pItems->push_back(strItem);
    }
    return true;
}

void CMidiMetrumDenominator::Reload()
{
    // The signature's denominator is taken as it is, without clamping, so it need not be one of
    // the list's powers of two.
    if (const CMidiTimeSignature* pSignature = MidiParamTimeSignatureOf(GetEvent()))
        SetLoadedValue(pSignature->GetMetrum().denominator);
    else
        m_nValue = m_nLoaded;
}

// =========================================================== CMidiTimeParam

CMidiTimeParam::CMidiTimeParam(CMidiTrackEvent* pEvent, int nKind, const CString& strName)
    : CMidiNumericParam(0, pEvent, nKind, strName, 10)
{
    // The time mode is still 1 here, so the nominal time is loaded. After SetTimeMode the caller
    // has to call Reload, because changing the mode does not fetch the time again. Without a
    // measure the value stays 0.
    if (pEvent != nullptr && pEvent->GetMeasure() != nullptr)
        SetLoadedValue(pEvent->GetTimeByMode(GetTimeMode()));
}

bool CMidiTimeParam::UsesPlainTicks()
{
    // Asked on each call instead of being stored, so showing, checking and parsing follow the
    // setting in force at that moment.
    return ApplicationIntProperty(PROP_MIDI_TIME_DISPLAY, MIDI_TIME_BAR_BEAT_TICK) == MIDI_TIME_TICKS;
}

void CMidiTimeParam::ReadFields(const CString& strText, int* pFirst, int* pSecond, int* pThird)
{
    // sscanf stops at the first field that does not match and leaves the remaining ones alone, so
    // the caller has to set all three beforehand. "3:2" changes the first two and keeps the third.
    std::sscanf(strText.GetString(), "%d:%d:%d", pFirst, pSecond, pThird);
}

CString CMidiTimeParam::GetValidChars() const
{
    return UsesPlainTicks() ? CString("0123456789") : CString("0123456789:");
}

CString CMidiTimeParam::GetText() const
{
    const CMidi* pMidi = GetEvent() != nullptr ? GetEvent()->GetMidi() : nullptr;
    // The stored value is plain ticks; the event's song lays it out. Without a song the text is
    // empty.
    return pMidi != nullptr ? pMidi->FormatTime(m_nValue) : CString();
}

bool CMidiTimeParam::IsValidText(const CString& strText) const
{
    if (UsesPlainTicks())
        return CMidiNumericParam::IsValidText(strText);
    // These starting values must match those in SetText, or a short text would be checked as one
    // time and stored as another. "5" is checked as 5:1:0.
    int nBar = 1;
    int nBeat = 1;
    int nTick = 0;
    ReadFields(strText, &nBar, &nBeat, &nTick);
    return nBar > 0 && nBeat > 0 && nTick >= 0;
}

bool CMidiTimeParam::SetText(const CString& strText)
{
    const CMidi* pMidi = GetEvent() != nullptr ? GetEvent()->GetMidi() : nullptr;
    // Checked before the display setting, so without a song even a plain tick count is refused.
    if (pMidi == nullptr)
        return false;
    if (UsesPlainTicks())
        return CMidiNumericParam::SetText(strText);
    int nBar = 1;
    int nBeat = 1;
    int nTick = 0;
    ReadFields(strText, &nBar, &nBeat, &nTick);
    if (nBar <= 0 || nBeat <= 0 || nTick < 0)
        return false;
    // The text counts bars and beats from 1, the song from 0, while ticks count from 0 in both:
    // "3:2:10" is passed on as 2, 1, 10.
    m_nValue = pMidi->BarBeatTickToTime(nBar - 1, nBeat - 1, nTick);
    return true;
}

void CMidiTimeParam::Reload()
{
    // The time is fetched in ticks rather than through text, so it does not depend on the display
    // setting. An event outside a measure gets its loaded value back.
    if (GetEvent() != nullptr && GetEvent()->GetMeasure() != nullptr)
        SetLoadedValue(GetEvent()->GetTimeByMode(GetTimeMode()));
    else
        m_nValue = m_nLoaded;
}

// ======================================================= CMidiDurationParam

namespace {

const CMidiSystem* MidiParamSystemOf(const CMidiTrackEvent* pEvent)
{
    // The checks run from left to right, so the measure is asked for only when there is an event,
    // and the system only when there is a measure.
    return pEvent != nullptr && pEvent->GetMeasure() != nullptr ? pEvent->GetMeasure()->GetSystem() : nullptr;
}

} // namespace

CMidiDurationParam::CMidiDurationParam(CMidiTrackEvent* pEvent, int nKind, const CString& strName)
    : CMidiTimeParam(pEvent, nKind, strName)
{
    // The base constructor may just have loaded the event's start time; for a note both values are
    // overwritten here with the length.
    if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent))
        SetLoadedValue(pNote->GetTotalDuration(GetTimeMode()));
}

CString CMidiDurationParam::GetText() const
{
    const CMidiSystem* pSystem = MidiParamSystemOf(GetEvent());
    CString strText;
    if (pSystem == nullptr)
        return strText;
    if (UsesPlainTicks())
        return CMidiNumericParam::GetText();
    int nBars = 0;
    int nBeats = 0;
    int nTicks = 0;
    // The split is left to the event's system, so the same number of ticks can read differently at
    // another place in the piece.
    pSystem->SplitDuration(m_nValue, &nBars, &nBeats, &nTicks);
    strText.Format("%d:%d:%04d", nBars, nBeats, nTicks);
    return strText;
}

bool CMidiDurationParam::IsValidText(const CString& strText) const
{
    if (UsesPlainTicks())
        return CMidiNumericParam::IsValidText(strText);
    int nBars = 1;
    int nBeats = 1;
    int nTicks = 0;
    ReadFields(strText, &nBars, &nBeats, &nTicks);
    // Zero is allowed in every field, unlike in a time, because these are lengths and not
    // positions: "0:0:240" is a duration shorter than a beat count of one.
    return nBars >= 0 && nBeats >= 0 && nTicks >= 0;
}

bool CMidiDurationParam::SetText(const CString& strText)
{
    const CMidiSystem* pSystem = MidiParamSystemOf(GetEvent());
    if (pSystem == nullptr)
        return false;
    if (UsesPlainTicks())
        return CMidiNumericParam::SetText(strText);
    // A lone number n keeps the beat field's starting 1: n measures and a beat.
    int nBars = 1;
    // The same starting values as in IsValidText, so a short text is stored as it was checked.
    int nBeats = 1;
    int nTicks = 0;
    ReadFields(strText, &nBars, &nBeats, &nTicks);
    if (nBars < 0 || nBeats < 0 || nTicks < 0)
        return false;
    // Nothing is subtracted, as lengths already count from 0: "0:2:0" is passed on as no measures
    // and two beats.
    m_nValue = pSystem->JoinDuration(nBars, nBeats, nTicks);
    return true;
}

void CMidiDurationParam::Reload()
{
    // SetTimeMode has to come before this call, since the mode decides which length the note
    // returns.
    if (const auto* pNote = dynamic_cast<const CMidiNote*>(GetEvent()))
        SetLoadedValue(pNote->GetTotalDuration(GetTimeMode()));
    else
        m_nValue = m_nLoaded;
}

// ========================================================= CMidiStringParam

CMidiStringParam::CMidiStringParam(const CString& strText, CMidiTrackEvent* pEvent, int nKind,
                                   const CString& strName, int nMaxLength)
    : CMidiParam(pEvent, nKind, strName)
    , m_strText(strText)
    , m_strLoaded(strText)
    , m_nMaxLength(nMaxLength)
{
}

bool CMidiStringParam::SetText(const CString& strText)
{
    // With a limit of 4, "Piano" is kept as "Pian". A negative limit switches the cut off, and 0
    // leaves an empty text.
    m_strText = m_nMaxLength >= 0 && strText.GetLength() > m_nMaxLength ? strText.Left(m_nMaxLength) : strText;
    return true;
}

void CMidiStringParam::Reload()
{
    // Assigned directly and not through SetText, so a text from the event that is longer than the
    // limit is kept whole until the user edits it.
    if (GetEvent() != nullptr)
        m_strText = m_strLoaded = GetEvent()->GetParamText(GetKind(), GetTimeMode());
}

// ======================================================== CMidiHexDataParam

CMidiHexDataParam::CMidiHexDataParam(const std::vector<BYTE>& bytes, CMidiTrackEvent* pEvent, int nKind,
                                     const CString& strName)
    : CMidiParam(pEvent, nKind, strName)
    , m_bytes(bytes)
    , m_loaded(bytes)
{
}

CString CMidiHexDataParam::GetValidChars() const
{
    return CString("0123456789ABCDEF ");
}

CString CMidiHexDataParam::GetText() const
{
    CString strText;
    for (BYTE nByte : m_bytes) {
        CString strByte;
        // Each byte takes two digits and a space, so the text ends in a space, which SetText
        // accepts. No bytes give an empty text.
        strByte.Format("%02X ", nByte);
        strText += strByte;
    }
    return strText;
}

bool CMidiHexDataParam::IsValidText(const CString& strText) const
{
    const CString strValid = GetValidChars();
    for (int i = 0; i < strText.GetLength(); ++i) {
        if (strValid.Find(strText[i]) < 0)
            return false;
    }
    return true;
}

bool CMidiHexDataParam::SetText(const CString& strText)
{
    // After this check the tokens below can hold only hexadecimal digits, so strtol has no sign,
    // prefix or stray letter to deal with.
    if (!IsValidText(strText))
        return false;
    // Collected apart from m_bytes, so a token refused halfway through leaves the parameter as it
    // was.
    std::vector<BYTE> bytes;
    const char* p = strText.GetString();
    while (*p != 0) {
        while (*p == ' ')
            ++p;
        const char* pStart = p;
        while (*p != 0 && *p != ' ')
            ++p;
        const long nDigits = p - pStart;
        // Reached when spaces end the text, as in what GetText writes: p is on the terminator and
        // the outer loop then stops.
        if (nDigits == 0)
            continue;
        // One byte holds two digits; a longer token is refused whole.
        if (nDigits > 2)
            return false;
        // For a single digit the second character is the terminator, so "7" is read as 0x07. "F0 7
        // AB " gives the bytes F0, 07 and AB.
        const char token[3] = {pStart[0], nDigits > 1 ? pStart[1] : char(0), 0};
        bytes.push_back(BYTE(std::strtol(token, nullptr, 16)));
    }
    m_bytes = std::move(bytes);
    return true;
}

void CMidiHexDataParam::Reload()
{
    if (GetEvent() == nullptr)
        return;
    // The event's text has to follow the typing rules too: upper-case digits, at most two to a
    // token, with spaces between them.
    SetText(GetEvent()->GetParamText(GetKind(), GetTimeMode()));
    // The two byte strings are now equal, so IsModified answers false until the next edit.
    m_loaded = m_bytes;
}

} // namespace qv
