// Atoms of the score's own settings. Their target path stays empty: each
// keeps the score it was built for (which lives as long as the document and
// its history) and changes it directly. The constructor takes the score's
// present value as the old one; the inverse is the same class with the
// score's value at that moment as its old value and this atom's old value
// as its new one. None of them merges.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/DrumPatternList.h"
#include "Score/ETextStyleMgr.h"
#include "Score/InstrumentTemplates.h"
#include "Score/Operations/ScoreAtomOperation.h"

namespace qv {

class CPart;
class CScore;

// The default tempo: beat unit (a duration code), its dots and the rate.
class COpScoreDefaultTempo : public CScoreAtomOperation {
public:
    COpScoreDefaultTempo(CScore* pScore, int nUnit, int nDots, int nRate);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    int m_nNewUnit, m_nNewDots, m_nNewRate;
    CScore* m_pTargetScore;
    int m_nOldUnit = 4, m_nOldDots = 0, m_nOldRate = 100;
};

// One of the score's settings (CScore::GetParam).
class COpScoreParam : public CScoreAtomOperation {
public:
    COpScoreParam(CScore* pScore, int nParam, int nValue);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    int m_nParam;
    int m_nOldValue;
    int m_nNewValue;
    CScore* m_pTargetScore;
};

// The whole table of text styles.
class COpScoreTextStylesChange : public CScoreAtomOperation {
public:
    COpScoreTextStylesChange(CScore* pScore, const CETextStyleMgr& newStyles);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    CETextStyleMgr m_oldStyles;
    CETextStyleMgr m_newStyles;
    CScore* m_pTargetScore;
};

// The whole set of voice and instrument templates.
class COpScoreVoicesChange : public CScoreAtomOperation {
public:
    COpScoreVoicesChange(CScore* pScore, const CInstrumentTemplateSet& newSet);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    CInstrumentTemplateSet m_oldSet;
    CInstrumentTemplateSet m_newSet;
    CScore* m_pTargetScore;
};

// The automatic drum track (its entries and the dialog's selection) and the
// part that plays it, kept by id: a part removed since gives no part.
class COpScoreDrumTrack : public CScoreAtomOperation {
public:
    static constexpr DWORD kNoPart = 0xFFFFFFFF;

    COpScoreDrumTrack(CScore* pScore, const CDrumPatternList& newTrack, CPart* pDrumPart);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpScoreDrumTrack(CScore* pScore, const CDrumPatternList& newTrack, DWORD nNewPartId);

    CDrumPatternList m_oldTrack;
    CDrumPatternList m_newTrack;
    DWORD m_nOldPartId = kNoPart;
    DWORD m_nNewPartId;
    CScore* m_pTargetScore;
};

// The score's title and composer.
class COpScoreTitleComposer : public CScoreAtomOperation {
public:
    COpScoreTitleComposer(CScore* pScore, const CString& strTitle, const CString& strComposer);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    CString m_strNewTitle, m_strOldTitle, m_strNewComposer, m_strOldComposer;
    CScore* m_pTargetScore;
};

} // namespace qv
