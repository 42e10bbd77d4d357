// The chord diagram control of the chord dialogs: one guitar chord drawn as
// a fretboard diagram by the score's own chord-diagram drawer, so that the
// dialogs show the diagram as the score prints it. Without a chord it steps
// aside for a placeholder (an explanatory label). At each paint it records
// where the strings and the grid lines were drawn, which the chord editor
// uses to map the mouse to a string and a row. GUI thread only.
#pragma once

#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/Strings/CString.h"

#include <array>

class QWidget;

namespace qv {

class CGuitarChordChunk;

class CGuchCtrl : public CStatic {
public:
    static constexpr COLORREF kMarkColour = 128;       // dots, circles, crosses, barres
    static constexpr COLORREF kGridColour = 0xA00000;  // strings, frets, first-fret label
    // The diagram of a chord starting above the second fret stands this far
    // from the left edge, leaving room for its "%dfr." label.
    static constexpr int kLeftMargin = 9;

    CGuchCtrl();
    ~CGuchCtrl() override;

    // The chord shown (not owned; null for none). The window text is kept
    // while a chord is shown and given back when none is; repaints.
    void SetChord(CGuitarChordChunk* pChord);
    CGuitarChordChunk* GetChord() const { return m_pChord; }
    // Shown while no chord is set (not owned).
    void SetPlaceholder(QWidget* pPlaceholder) { m_pPlaceholder = pPlaceholder; }
    void SetColours(COLORREF crMarks, COLORREF crGrid);

    void OnDraw(CDC* pDC) override;

    // Positions of the last paint with a chord: x of every string and y of
    // every horizontal grid line, nut first (client coordinates).
    const std::array<int, 16>& StringPositions() const { return m_stringX; }
    const std::array<int, 16>& LinePositions() const { return m_lineY; }
    const CString& GetSavedCaption() const { return m_strSavedCaption; }

private:
    CGuitarChordChunk* m_pChord = nullptr;
    COLORREF m_crMarks = kMarkColour;
    COLORREF m_crGrid = kGridColour;
    CString m_strSavedCaption;
    bool m_bCaptionSaved = false;
    QWidget* m_pPlaceholder = nullptr;
    std::array<int, 16> m_stringX{};
    std::array<int, 16> m_lineY{};
};

} // namespace qv
