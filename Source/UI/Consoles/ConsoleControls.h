// The MIDI console's own small controls over the window layer's wrappers:
// buttons and check boxes drawn from pictures that change with a state
// (CMCButton, CMCCheckBox), the channel button that shows a channel number
// on the channel's colour (CChanBox), and the value bridges that drive a
// form's slider through its CScrollBar wrapper (CMCScrollBar, CLScroll).
// The bridges build no window of their own: the form's slider is the
// control, and the bridge renumbers it, keeps its range and position and
// where its thumb stands. GUI thread only.
#pragma once

#include "Mac/MacMFC/Controls/Buttons.h"
#include "Mac/MacMFC/Windows/Wnd.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

class CScrollBar;

class CMCButton : public CButton {
public:
    static constexpr int kStateCount = 3;

    CMCButton() = default;

    // Attaches to the parent's control of the id; 1, or 0 without it.
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    void SetNormalAndPressedImages(int nNormal0, int nPressed0, int nNormal1, int nPressed1, int nNormal2,
                                   int nPressed2);
    void SetHoverImages(int nHover0, int nHover1, int nHover2);
    // Ignored outside 0..2 and for the current state.
    void SetState(int nState);
    int GetState() const { return m_nState; }
    // The state's pictures become the widget's style sheet; a state without
    // a normal picture leaves the sheet as it is.
    virtual void ApplyState(int nState);

protected:
    enum Row { kNormal = 0, kPressed = 1, kDisabled = 2, kHover = 3 };
    int m_images[4][kStateCount] = {};
    int m_nState = 0;
};

class CMCCheckBox : public CMCButton {
public:
    void SetDisabledImages(int nDisabled0, int nDisabled1, int nDisabled2);
    // The check box's indicator: unchecked, checked, hover and disabled.
    void ApplyState(int nState) override;
};

class CChanBox : public CButton {
public:
    // "%2d" of the channel + 1; empty for a negative channel.
    void SetChannel(int nChannel);
    // The background; the text is white on dark colours (R + 2G + B at most
    // 384) and black on light ones.
    void SetColor(COLORREF color);
    void SetChannelAndColor(int nChannel, COLORREF color);
    int GetChannel() const { return m_nChannel; }
    COLORREF GetTextColor() const { return m_textColor; }

private:
    int m_nChannel = -1;
    COLORREF m_textColor = 0;
};

class CMCScrollBar {
public:
    CMCScrollBar() = default;
    virtual ~CMCScrollBar() = default;
    CMCScrollBar(const CMCScrollBar&) = delete;
    CMCScrollBar& operator=(const CMCScrollBar&) = delete;

    // The scroll bar reports with twice its control id from now on (a form
    // slider 20888 becomes 41776), so that its owner tells the bridged
    // sliders from plain ones.
    void Attach(CScrollBar* pBar);
    CScrollBar* GetAttached() const { return m_pBar; }
    bool IsHorizontal() const { return m_bHorizontal; }

    // Every value operation does nothing and answers 0 without a scroll bar.
    int GetScrollPos() const;
    void GetScrollRange(int* pMin, int* pMax) const;
    void SetScrollRange(int nMin, int nMax);
    int SetScrollPos(int nPos);
    void SetPageStep(int nStep);
    void SetSingleStep(int nStep);
    // Where the thumb starts along the track, in pixels of the bar.
    int GetThumbStart() const { return m_nThumbStart; }

protected:
    CScrollBar* m_pBar = nullptr;
    bool m_bHorizontal = true;
    int m_nTrackLength = 0;
    int m_nThumbLength = 0;
    int m_nThumbStart = 0;
};

class CLScroll : public CMCScrollBar {
public:
    // The attached slider's pictures: groove, handle and its states.
    void SetStyle(int a, int b, int c, int d, int e);
};

} // namespace qv
