// Event parameters: what the event editor edits of one event, one object
// per column. A parameter holds a working value and the value it was
// loaded with, shows the value as text, says which characters may be
// typed, parses typed text (refusing what does not parse, holding numbers
// to their bounds) and finally hands itself to its event's SetParam, which
// records the change with the event's own undo atoms.
//
// The editing controls are the editor's; the parameters only answer what
// the controls need (the text, the valid characters, a chosen item).
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace qv {

class CMidiTrackEvent;
class CTransaction;

class CMidiParam {
public:
    // Every event passes an empty name: the editor labels a control with
    // the event's GetParamName.
    CMidiParam(CMidiTrackEvent* pEvent, int nKind, const CString& strName = CString());
    virtual ~CMidiParam() = default;

    CMidiTrackEvent* GetEvent() const { return m_pEvent; }
    int GetKind() const { return m_nKind; }
    const CString& GetName() const { return m_strName; }
    // 1 nominal times and durations, 0 performed; set before Reload.
    int GetTimeMode() const { return m_nTimeMode; }
    void SetTimeMode(int nMode) { m_nTimeMode = nMode; }

    // The characters a control lets the user type; empty for any.
    virtual CString GetValidChars() const { return CString(); }
    virtual CString GetText() const { return CString(); }
    virtual bool IsValidText(const CString& strText) const = 0;
    // Parses typed text into the working value; false, value unchanged,
    // when the text is refused.
    virtual bool SetText(const CString& strText) = 0;
    virtual bool IsModified() const { return true; }
    // Hands the parameter to its event; false without an event or when it
    // is unchanged. Reloads afterwards whatever the event answered.
    bool Apply(CTransaction* pTransaction);
    // The working value from the event again.
    virtual void Reload();

private:
    CMidiTrackEvent* m_pEvent;
    int m_nKind;
    CString m_strName;
    int m_nTimeMode = 1;
};

class CMidiNumericParam : public CMidiParam {
public:
    CMidiNumericParam(int nValue, CMidiTrackEvent* pEvent, int nKind, const CString& strName = CString(),
                      int nRadix = 10);

    // "+-0123456789", then the letters of a larger radix in both cases.
    CString GetValidChars() const override;
    CString GetText() const override;
    // A signed number in the radix (leading space allowed, parsing stops at
    // the first other character): valid when the number is not 0 or the
    // whole text was read. "12x" is valid, "x" is not, "" is.
    bool IsValidText(const CString& strText) const override;
    // Refuses a 0 that stopped on a character other than the end or white
    // space; else takes the number, ignoring what follows.
    bool SetText(const CString& strText) override;
    bool IsModified() const override { return m_nValue != m_nLoaded; }
    void Reload() override;

    int GetIntValue() const { return m_nValue; }
    int GetLoadedValue() const { return m_nLoaded; }
    virtual bool IsInRange(int) const { return true; }
    virtual void SetIntValue(int nValue) { m_nValue = nValue; }

protected:
    // The number at the start of the text; *pbRefused when it is a 0 that
    // stopped on anything but the end or white space.
    long ParseNumber(const CString& strText, bool* pbRefused, bool* pbWhole) const;
    void SetLoadedValue(int nValue) { m_nValue = m_nLoaded = nValue; }

    int m_nValue;
    int m_nLoaded;
    int m_nRadix;
};

// An integer with inclusive bounds. With a display property whose
// application value is 0 the value is shown and typed as a percentage of
// the range ("50 %" for 64 in 0-127).
class CMidiNumericBoundParam : public CMidiNumericParam {
public:
    // The value is stored as given, unclamped.
    CMidiNumericBoundParam(int nValue, int nMinimum, int nMaximum, CMidiTrackEvent* pEvent, int nKind,
                           const CString& strName = CString(), int nRadix = 10, int nDisplayProperty = 0);

    CString GetText() const override;
    // Plain: as the numeric parameter, then held to the bounds. Percentage:
    // the number at the start (no refusal) as a percentage of the range.
    bool SetText(const CString& strText) override;
    bool IsInRange(int nValue) const override { return nValue >= m_nMinimum && nValue <= m_nMaximum; }
    void SetIntValue(int nValue) override;
    // The items of the list that edits the parameter and the item its value
    // selects (-1 for none); false for a parameter edited as text.
    virtual bool GetListItems(std::vector<CString>* pItems, int* pnSelected) const;
    // What a list control's item stands for: the minimum plus its index.
    virtual void SelectItem(int nIndex) { SetIntValue(nIndex + m_nMinimum); }

    int GetMinimum() const { return m_nMinimum; }
    int GetMaximum() const { return m_nMaximum; }
    bool IsPercentageMode() const;

protected:
    int m_nMinimum;
    int m_nMaximum;
    int m_nDisplayProperty;
};

// A MIDI key, 0-127; its list runs from 127 down to 0.
class CMidiPitchParam : public CMidiNumericBoundParam {
public:
    CMidiPitchParam(int nValue, CMidiTrackEvent* pEvent, int nKind, const CString& strName = CString());
    CString GetValidChars() const override { return CString(); }
    // The note names from 127 down to 0.
    bool GetListItems(std::vector<CString>* pItems, int* pnSelected) const override;
    void SelectItem(int nIndex) override { SetIntValue(127 - nIndex); }
    void Reload() override;
};

// A MIDI channel 0-15, or a voice 0-3 for an event of a track that stands
// for a staff.
class CMidiChannelParam : public CMidiNumericBoundParam {
public:
    CMidiChannelParam(int nValue, CMidiTrackEvent* pEvent, int nKind, const CString& strName = CString());
    CString GetValidChars() const override { return CString(); }
    // " 1" to "16" (or " 1" to " 4" for a voice).
    bool GetListItems(std::vector<CString>* pItems, int* pnSelected) const override;
    void Reload() override;
    bool IsVoice() const { return m_bVoice; }

private:
    bool m_bVoice;
};

// A program number 0-127.
class CMidiInstrumentParam : public CMidiNumericBoundParam {
public:
    CMidiInstrumentParam(int nValue, CMidiTrackEvent* pEvent, int nKind, const CString& strName = CString());
    CString GetValidChars() const override { return CString(); }
    // The General MIDI instrument names.
    bool GetListItems(std::vector<CString>* pItems, int* pnSelected) const override;
    void Reload() override;
};

// The sharps (above 0) or flats (below 0) of a key signature, -7 to 7,
// shown as "3 b", "C" or "2 #".
class CMidiKeySignatureParam : public CMidiNumericBoundParam {
public:
    CMidiKeySignatureParam(CMidiTrackEvent* pEvent, int nKind, const CString& strName = CString());
    CString GetValidChars() const override { return CString(); }
    CString GetText() const override { return FormatKey(m_nValue); }
    // "7 b" ... "C" ... "7 #".
    bool GetListItems(std::vector<CString>* pItems, int* pnSelected) const override;
    void Reload() override;

    static CString FormatKey(int nSharpsFlats);
};

// The mode of a key signature: 0 major, 1 minor.
class CMidiTonalityParam : public CMidiNumericBoundParam {
public:
    CMidiTonalityParam(CMidiTrackEvent* pEvent, int nKind, const CString& strName = CString());
    CString GetValidChars() const override { return CString(); }
    CString GetText() const override { return FormatMode(m_nValue); }
    bool GetListItems(std::vector<CString>* pItems, int* pnSelected) const override;
    void Reload() override;

    // "major" for 0, "minor" for any other mode.
    static CString FormatMode(int nMode);
};

// The numerator of a time signature, 1 to 32.
class CMidiMetrumNumerator : public CMidiNumericBoundParam {
public:
    CMidiMetrumNumerator(CMidiTrackEvent* pEvent, int nKind, const CString& strName = CString());
    CString GetValidChars() const override { return CString(); }
    bool GetListItems(std::vector<CString>* pItems, int* pnSelected) const override;
    void Reload() override;
};

// The denominator of a time signature, 1 to 64; its list offers the
// powers of two only.
class CMidiMetrumDenominator : public CMidiNumericBoundParam {
public:
    CMidiMetrumDenominator(CMidiTrackEvent* pEvent, int nKind, const CString& strName = CString());
    CString GetValidChars() const override { return CString(); }
    // "1", "2", "4" ... "64"; none selected for a value that is no power of two.
    bool GetListItems(std::vector<CString>* pItems, int* pnSelected) const override;
    void SelectItem(int nIndex) override { SetIntValue(nIndex >= 0 && nIndex < 31 ? 1 << nIndex : m_nMaximum); }
    void Reload() override;
};

// An absolute time in ticks, shown as bar:beat:tick (from 1) or, under
// application property 1282 = 1, as plain ticks.
class CMidiTimeParam : public CMidiNumericParam {
public:
    CMidiTimeParam(CMidiTrackEvent* pEvent, int nKind, const CString& strName = CString());
    CString GetValidChars() const override;
    CString GetText() const override;
    // "bar:beat:tick", missing fields 1, 1 and 0; bar and beat above 0.
    bool IsValidText(const CString& strText) const override;
    bool SetText(const CString& strText) override;
    void Reload() override;
    void SetIntValue(int nValue) override { m_nValue = nValue < 0 ? 0 : nValue; }

protected:
    static bool UsesPlainTicks();
    // The three fields of a "%d:%d:%d" text with the starting values.
    static void ReadFields(const CString& strText, int* pFirst, int* pSecond, int* pThird);
};

// A duration in ticks, shown as measures:beats:ticks (from 0) of the
// event's column, or as plain ticks under property 1282 = 1. A note's is
// the length of its whole tie chain.
class CMidiDurationParam : public CMidiTimeParam {
public:
    CMidiDurationParam(CMidiTrackEvent* pEvent, int nKind, const CString& strName = CString());
    CString GetText() const override;
    bool IsValidText(const CString& strText) const override;
    bool SetText(const CString& strText) override;
    void Reload() override;
};

class CMidiStringParam : public CMidiParam {
public:
    // A maximum length of -1 is none.
    CMidiStringParam(const CString& strText, CMidiTrackEvent* pEvent, int nKind, const CString& strName = CString(),
                     int nMaxLength = -1);
    CString GetText() const override { return m_strText; }
    bool IsValidText(const CString&) const override { return true; }
    // Cut to the maximum length.
    bool SetText(const CString& strText) override;
    bool IsModified() const override { return m_strText != m_strLoaded; }
    void Reload() override;

private:
    CString m_strText;
    CString m_strLoaded;
    int m_nMaxLength;
};

// A byte string typed as upper-case hexadecimal pairs: "F0 07 AB ".
class CMidiHexDataParam : public CMidiParam {
public:
    CMidiHexDataParam(const std::vector<BYTE>& bytes, CMidiTrackEvent* pEvent, int nKind,
                      const CString& strName = CString());
    // "0123456789ABCDEF ".
    CString GetValidChars() const override;
    // Every byte as "%02X ".
    CString GetText() const override;
    // Only valid characters: lower-case digits make the text invalid.
    bool IsValidText(const CString& strText) const override;
    // A byte for every token of one or two digits; a longer token (more
    // than a byte holds) refuses the text and leaves the bytes unchanged.
    bool SetText(const CString& strText) override;
    bool IsModified() const override { return m_bytes != m_loaded; }
    void Reload() override;

    const std::vector<BYTE>& GetBytes() const { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
    std::vector<BYTE> m_loaded;
};

} // namespace qv
