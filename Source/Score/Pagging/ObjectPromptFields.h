// The fields of the objects' properties dialogs (IScoreEditPrompts): what
// the editing code sets before it asks and reads back after OK. Each dialog
// holds its fields as a base, so the defaults here are the dialog's.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

class CDurationChunk;
class CNoteChunk;
class CStemChunk;

// The passes an alternative ending is played on, bit i for pass i + 1.
struct AltEndRepFields {
    DWORD m_nMask = 0;
};

struct ArpeggioFields {
    static constexpr int kPositions = 5;
    static constexpr int kFactoryValue = 32;

    // A stored spread as a slider position (a spread between the steps
    // opens at the middle), and a position as the stored spread.
    static int PositionOfValue(int nValue);
    static int ValueOfPosition(int nPosition);
    void SetValue(int nValue) { m_nPosition = PositionOfValue(nValue); }
    int GetValue() const { return ValueOfPosition(m_nPosition); }

    int m_nPosition = 0;
    int m_bApplyToAll = FALSE;
    int m_bFutureFiles = FALSE;
};

struct BarlineFields {
    // The repeat list starts at two passes.
    static constexpr int kFirstRepeatCount = 2;

    // 0 the beats of the current time signature, 1 as written.
    int m_nPlayback = 0;
    // 0 default, 1 break the page here, 2 never break the system here.
    int m_nPageLayout = 0;
    int m_bInvisible = FALSE;
    int m_bSplitSystems = FALSE;
    int m_bSplitEnabled = TRUE;
    int m_bRepeatEnabled = FALSE;
    int m_bPlaybackEnabled = TRUE;
    // The repeat count less two.
    int m_nRepeat = 0;
};

// The values dialog of dynamics, hairpins, slurs and tempo changes: a start
// and an end row, their texts and ranges, the defaults and what to apply.
struct DynaChunkFields {
    // The none box's text starts as "None".
    DynaChunkFields();

    // ---- configuration, set by the opener before asking
    CString m_strTitle;
    CString m_strStartLabel;
    CString m_strEndLabel;
    CString m_strApplyToAllText;
    CString m_strNoneText;
    int m_nMinimum = 0;
    int m_nMaximum = 0;
    // What "Back to default" shows and what "Reset Defaults" makes the defaults.
    int m_nDefaultStart = 0;
    int m_nDefaultEnd = 0;
    int m_nFactoryStart = 0;
    int m_nFactoryEnd = 0;
    // The none box's state that "Back to default" and "Reset Defaults" give.
    int m_bDefaultNone = FALSE;
    int m_bFactoryNone = FALSE;
    // A range whose end may not fall below (rise above) its start: moving
    // one value past the other takes the other with it.
    bool m_bEndAtLeastStart = false;
    bool m_bEndAtMostStart = false;
    bool m_bHideStartRow = false;
    bool m_bHideEndRow = false;
    bool m_bNoNoneBox = true;
    bool m_bShowUncommonName = false;
    bool m_bShowPercent = false;
    bool m_bShowApplyToAll = true;
    bool m_bShowFutureFiles = true;
    bool m_bShowReset = true;
    // Set by "Reset Defaults"; read by the opener.
    bool m_bResetRequested = false;

    // ---- exchanged values
    int m_bApplyToAll = FALSE;
    int m_bFutureFiles = FALSE;
    int m_bNone = FALSE;
    int m_nStart = 0;
    int m_nEnd = 0;
    CString m_strUncommonName;
};

struct ExpressionFields {
    // Set before asking (the expression's words), read after OK.
    CString m_strTerm;
};

struct KeySignatureFields {
    // The list item without accidentals; flats before it, sharps after.
    static constexpr int kNoAccidentalsIndex = 7;

    // A key signature's count and kind (flats 32, sharps 128) as a list item.
    static int IndexOfKey(int nCount, int nKind);
    // The count and kind a list item stands for ("-" is sharps without any).
    static int CountOfIndex(int nIndex);
    static int KindOfIndex(int nIndex);

    int m_bHideChange = FALSE;
    int m_nKeyIndex = kNoAccidentalsIndex;
};

// The measures of a multi-measure rest.
struct RestMeasuresFields {
    int m_nMeasures = 0;
    // The dialog edits a rest of the score, not the palette's custom tool.
    bool m_bEditsScoreRest = false;
};

// A note's or a chord's properties: duration, dots, head, half beam, the
// ornament's accidentals and the playback of its marks.
struct StemFields {
    // The articulation kinds of the playback tabs.
    enum Kind { KIND_STACCATO = 0, KIND_TENUTO = 1, KIND_FERMATA = 2, KIND_ACCENTS = 3, kKinds = 4 };
    // Bit 7 of a playback byte: the effect is switched off.
    static constexpr int kDontUseBit = 0x80;

    // The ornament accidental code of a list item (0 none, 128 sharp, 32
    // flat, 8 natural) and back; codes the list lacks show as none.
    static int AccidentalCodeOfIndex(int nIndex);
    static int IndexOfAccidentalCode(int nCode);
    // The duration code of an item of the duration list (the longa, then
    // the double whole note to the 128th) and back: 0 and -1 outside it.
    static int DurationCodeOfIndex(int nIndex);
    static int IndexOfDurationCode(int nCode);

    // ---- inputs (borrowed)
    CDurationChunk* m_pDuration = nullptr;
    CStemChunk* m_pStem = nullptr;
    CNoteChunk* m_pNote = nullptr;

    // ---- exchanged values
    int m_nDurationIndex = 0;
    int m_nDots = 0;
    int m_nHeadType = 0;
    int m_nHalfBeamSide = 0;
    int m_nUpperAccidental = 0;
    int m_nLowerAccidental = 0;
    int m_bApplySimilar = FALSE;
    int m_bApplySelected = FALSE;

    // After OK, per kind of mark: whether the object has it, the playback
    // byte chosen and whether it goes to every such mark of the score.
    bool m_bPresent[kKinds] = {};
    int m_nPlaybackByte[kKinds] = {};
    bool m_bKindToAll[kKinds] = {};
};

struct TempoFields {
    // Duration code of the beat: 3 half, 4 quarter, 5 eighth.
    int m_nBeatUnit = 4;
    int m_nDots = 0;
    int m_nTempo = 120;
};

struct TimeSignatureFields {
    int m_nNumerator = 4;
    int m_nDenominator = 4;
    CString m_strSignature;
    int m_bHideChange = FALSE;
};

struct TrillFields {
    static constexpr int kMinimumLevel = 1;
    static constexpr int kMaximumLevel = 32;
    static constexpr int kFactoryLevel = 8;
    static constexpr int kLevelMask = 0x3F;

    int m_nLevel = 4;
    int m_nNumber = 4;
    int m_nCounts[5] = {};
    int m_bFutureFiles = FALSE;
    int m_bApplyToAll = FALSE;
};

struct TupletFields {
    int m_nDivision = 0;
    int m_nValue = 0;
    int m_bHideValueNumber = FALSE;
    // 0 this tuplet, 1 every tuplet of the same numbers.
    int m_nValueNumberScope = 0;
    int m_bHideSymbol = FALSE;
    // 0 this tuplet, 1 this one and those of the same numbers after it.
    int m_nSymbolScope = 0;
};

} // namespace qv
