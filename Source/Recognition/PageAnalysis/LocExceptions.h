// The exceptions with which page analysis and the locators give up one item
// (a stave, a stem, a beam, a note) without giving up the page. They are
// thrown by value and caught by reference around each item.
//
// Two roots: CLocExc, which the per-item handlers catch, and CLocExc_BadNum,
// a number outside its table, which they deliberately do not catch.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Recognition/PageAnalysis/PageRects.h"

#include <cstdint>

namespace qv {

class CLocExc {
public:
    virtual CString GetText() const { return CString("CLocExc - unknown"); }
};

class CLocExc_BadNum {
public:
    CLocExc_BadNum() = default;
    explicit CLocExc_BadNum(int32_t number) : m_number(number) {}
    int32_t GetNumber() const { return m_number; }
    virtual CString GetText() const { return Formatted("CLocExc_BadNum(%d)"); }

protected:
    CString Formatted(const char* format) const
    {
        CString text;
        text.Format(format, int(m_number));
        return text;
    }

private:
    int32_t m_number = 0;
};

#define QV_LOC_EXCEPTION(Name)                                     \
    class Name : public CLocExc {                                  \
    public:                                                        \
        CString GetText() const override { return CString(#Name); } \
    }

#define QV_LOC_BADNUM_EXCEPTION(Name)                                          \
    class Name : public CLocExc_BadNum {                                       \
    public:                                                                    \
        Name() = default;                                                      \
        explicit Name(int32_t number) : CLocExc_BadNum(number) {}              \
        CString GetText() const override { return Formatted(#Name "(%d)"); }   \
    }

QV_LOC_EXCEPTION(CLocExc_BadStaveParamsTrBuf);
QV_LOC_EXCEPTION(CLocExc_BadStaveParamsCut);
QV_LOC_EXCEPTION(CLocExc_NoStemsInBeam);
QV_LOC_EXCEPTION(CLocExc_NoMemory);
QV_LOC_EXCEPTION(CLocExc_NoEmptyStem);
QV_LOC_EXCEPTION(CLocExc_BadStaveParams);
QV_LOC_EXCEPTION(CLocExc_NoEmptyNote);
QV_LOC_EXCEPTION(CLocExc_NoTakenNote);
QV_LOC_EXCEPTION(CLocExc_NoEmptyNoteTry);
// A search started on an empty rectangle; the text names its edges.
class CLocExc_BadRect : public CLocExc {
public:
    CLocExc_BadRect() = default;
    explicit CLocExc_BadRect(const IntRect& rect) : m_rect(rect) {}
    const IntRect& Rect() const { return m_rect; }
    CString GetText() const override
    {
        CString text;
        text.Format("CLocExc_BadRect(%d,%d,%d,%d)", int(m_rect.left), int(m_rect.top), int(m_rect.right),
                    int(m_rect.bottom));
        return text;
    }

private:
    IntRect m_rect;
};
QV_LOC_EXCEPTION(CLocExc_NotRecognizedBeam);

QV_LOC_BADNUM_EXCEPTION(CLocExc_BadStaveParamsTrBufNum);
QV_LOC_BADNUM_EXCEPTION(CLocExc_BadNumStem);
QV_LOC_BADNUM_EXCEPTION(CLocExc_BadNumStave);
QV_LOC_BADNUM_EXCEPTION(CLocExc_BadNumNote);

#undef QV_LOC_EXCEPTION
#undef QV_LOC_BADNUM_EXCEPTION

} // namespace qv
