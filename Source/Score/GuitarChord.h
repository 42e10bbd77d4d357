// CGuitarChordChunk ('guch'): a chord symbol above a staff, a chord name
// and/or a fretboard diagram, freely placed in a measure. Its musical content
// is one chord record, the same the chord library keeps, so that chords move
// between the score, the library and the chord dialogs unchanged. How it
// shows (name, diagram, both, nothing) and its fonts and sizes come from the
// score's chord-symbol settings, which one chord may override.
//
// Two chords live for the whole program: the chord last chosen in a chord
// dialog (LastGuitarChord) and the fingering clipboard of the chord editor
// (ChordFingeringClipboard).
#pragma once

#include "Ids/ToolIds.h"
#include "Mac/MacMFC/GDI/Font.h"
#include "Score/GuitarChunkData.h"
#include "Score/MeasureChunk.h"

#include <string>

namespace qv {

class CGuchLibrary;
class CVerticalEventChunk;

inline constexpr DWORD TAG_GUITAR_CHORD = MakeTag("guch");

class CGuitarChordChunk : public CMeasureSimplePosChunk {
public:
    // Two steps above the top line of the own staff.
    static constexpr DWORD kDefaultPitchPos = 0x08800C00;
    // Appearances: the score's setting, or an override of n - 1.
    enum Appearance { APPEARANCE_NAME_AND_DIAGRAM = 0, APPEARANCE_DIAGRAM = 1, APPEARANCE_NAME = 2, APPEARANCE_NONE = 3 };
    // Chord dialog modes of RefreshFromLibrary.
    enum RefreshMode { REFRESH_QUIET = 0, REFRESH_ASK_WHEN_UNKNOWN = 1, REFRESH_ASK = 2 };
    // The first file versions that store the override and the encoding byte.
    static constexpr int kFirstVersionWithAppearance = 515;

    // The program-wide chords (id 0, no property owner).
    CGuitarChordChunk();
    explicit CGuitarChordChunk(DWORD nId);

    // The positioned chunk's fields, root, bass, the three texts as strings
    // of their whole field, grid, first fret, one word per string, and the
    // appearance override from version 515 on.
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override;
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
               int nFlags) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    int GetToolId(CDrawnItem*) override { return ID_TOOL_GUITAR_CHORD; }
    // The score's properties through the measure; without a measure the
    // property owner given to the chord.
    IPropertiesOwner* GetDocumentProperties() const override;
    // One step "Delete guitar chord": the record, appearance and height are
    // recorded, so that undo brings the chord back as it was.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    // A pasted chord: a new chord at the offset x with the record,
    // appearance and height of this one.
    void InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                            const BYTE* pOptions, int nOffsetX) override;
    // The time point the chord is written for: the measure's time point
    // (grace notes aside) nearest its place; null without one.
    const CVerticalEventChunk* GetTimePoint() const;
    // How far the chord's name and diagram reach left and right of its x,
    // in page units, on a staff of that space.
    void GetHorizontalReach(int nStaffSpace, int* pLeft, int* pRight) const;
    // Steps placement adds above and below the chord's extent.
    virtual int GetStepsAbove() const { return 2; }
    virtual int GetStepsBelow() const { return 0; }

    // Inserts a chord at x with the record and appearance override, in the
    // transaction's current step; the new chord, or null.
    static CGuitarChordChunk* InsertUndoable(CTransaction* pTransaction, CMeasure* pMeasure, int x,
                                             const CGuitarChunkData& chord, int nAppearance);

    // ---------------------------------------------------------- fields
    CGuitarChunkData& GetChordData() { return m_data; }
    const CGuitarChunkData& GetChordData() const { return m_data; }
    void SetChordData(const CGuitarChunkData& data) { m_data = data; }
    int GetAppearanceOverride() const { return m_nAppearanceOverride; }
    void SetAppearanceOverride(int nValue) { m_nAppearanceOverride = nValue; }
    // The appearance drawn: the override less one, else the score's setting.
    int GetAppearance() const;
    int GetDefaultStringCount() const { return m_nDefaultStringCount; }
    void SetPropertyOwner(IPropertiesOwner* pOwner) { m_pPropertyOwner = pOwner; }
    int GetDialogFlags() const { return m_nDialogFlags; }
    void SetDialogFlags(int nMask, int nValue) { m_nDialogFlags = nValue | (m_nDialogFlags & ~nMask); }
    int GetDialogPercent() const { return m_nDialogPercent; }
    // Clamped to 1..100.
    void SetDialogPercent(int nPercent);
    // Every field of the other chord, the chunk's own (place, height, hidden
    // flag) included.
    void CopyFrom(const CGuitarChordChunk& other);

    // ---------------------------------------------------------- settings
    // Property 8203 of the chord's settings (100 without).
    int GetDiagramScale() const;
    // Property 8196 (true without settings).
    bool UsesLongTonality() const;

    // ---------------------------------------------------------- name
    CString GetChordName(bool bLongTonality) const;
    CString GetChordNameForScore() const { return GetChordName(UsesLongTonality()); }
    // Stores root and bass and each text that is given (the tonality in its
    // long form); true when anything changed. A null text leaves its field.
    bool SetName(BYTE nRoot, BYTE nBass, const char* pszTonality, const char* pszExtension,
                 const char* pszAugmentation);
    // Root C, no bass; true when that changed anything.
    bool SetDefaultRoot();

    // ---------------------------------------------------------- diagram
    // String i's row and marks; throws std::out_of_range "string index out
    // of bounds" for a string the grid does not have.
    void GetString(int i, int* pRow, int* pMarks) const;
    // Row (clamped to the last row) and marks of string i (clamped to the
    // last string); its barre bits stay.
    void SetStringFret(int i, int nRow, int nMarks);
    // A barre starting at string i (clamped to the last string but one) at
    // the row (clamped to the last row); its end is cleared.
    void SetBarre(int i, int nRow);
    // The last string the barre of string i covers (only above i).
    void SetBarreEnd(int i, int nEnd);
    // String i's word becomes 0 (a string beyond the grid: the last but one).
    void ClearString(int i);
    // Barres without an end string are taken away.
    void DropOpenBarres();
    void ClearDiagram() { m_data.ClearDiagram(); }
    void ResetDiagram() { m_data.ResetDiagram(); }
    // Whether the other chord has this one's fingering at the same or a
    // higher position.
    bool SameShape(const CGuitarChordChunk& other) const;

    // ---------------------------------------------------------- library
    // The name of the library chord of this shape whose name (short or long
    // form) shares the longest start with the recognised text; true when one
    // shares at least one character.
    bool NameFromLibraryByText(const CGuchLibrary& library, const CString& strText);
    // The name of the first library chord of this shape, or of the first one
    // spelt as preferred; see the definition for the walk.
    bool NameFromLibraryByShape(const CGuchLibrary& library, bool bPreferSharp, bool bPreferFlat);
    // After a transposition: looks the chord up in the user's library and,
    // when the exact chord is not there, takes the first variant of its
    // label (the chord dialog is asked first in mode 2, or in mode 1 when
    // the label is missing). The library index, or -1.
    int RefreshFromLibrary(CTransaction* pTransaction, int nMode);
    // The chord dialog on this chord; on OK one step "Insert guitar chord"
    // gives the chord the chosen record, appearance and hidden flag. False
    // when the dialog was cancelled (nothing changes).
    bool EditWithDialogUndoable(CTransaction* pTransaction);

private:
    // The reach left and right of the chord's x (page units) and its top and
    // bottom (fine positions) on a staff of that space.
    void ComputeReach(int nStaffSpace, int* pLeft, int* pRight, int* pTop, int* pBottom) const;
    // How far the chord stands above its place (fine positions): over the
    // chords before it in the measure that its name or diagram would meet.
    int StackRaise(int nStaffSpace) const;
    // The record's label and fingering from a library chord; the grid byte stays.
    void TakeNameAndFingering(const CGuitarChunkData& source);

    int m_nDefaultStringCount = 6;
    int m_nAppearanceOverride = 0;
    CGuitarChunkData m_data;
    IPropertiesOwner* m_pPropertyOwner = nullptr;
    int m_nDialogFlags = 0;
    int m_nDialogPercent = 100;
};

// The chord editor's fingering clipboard: a chord of its own class.
class CGuchClipboard : public CGuitarChordChunk {
public:
    CGuchClipboard()
        : CGuitarChordChunk(DWORD(-1))
    {
    }
};

// The augmentation of the last chosen chord before any was chosen.
inline constexpr const char* kNothingChosenYet = "undefined";
// The chord last chosen in a chord dialog, and the editor's fingering clipboard.
CGuitarChordChunk& LastGuitarChord();
CGuchClipboard& ChordFingeringClipboard();

// Zeroes the chord's string words (grid and first fret stay); 1, 0 without a chord.
int ClearFingering(CGuitarChordChunk* pChord);
// Copies grid, first fret and string words; 1, 0 without a source.
int CopyFingering(CGuitarChordChunk* pDestination, const CGuitarChordChunk* pSource);

// Fills a font description for chord names: height size x (-10 for the
// name-only appearance, else -8) / 100, bold weight 700.
void SetChordFont(LOGFONT* pFont, const CString& strFace, bool bBold, bool bItalic, int nSizePercent,
                  int nAppearance);

// The chord dialog, which comes with the chord dialogs: it runs modally on
// the working chord and library and answers IDOK with the chosen library
// index, or IDCANCEL. Until one is registered every call is cancelled.
using GuitarChordDialogFunction = int (*)(CGuitarChordChunk* pWorking, CGuchLibrary* pLibrary, int* pIndex);
void SetGuitarChordDialog(GuitarChordDialogFunction pfnDialog);
int RunGuitarChordDialog(CGuitarChordChunk* pWorking, CGuchLibrary* pLibrary, int* pIndex);

} // namespace qv
