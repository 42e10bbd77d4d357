/*
 * Implements the chord symbol of a measure: one chord record with name, grid and strings, plus a
 * position and an optional appearance of its own. Layout runs from the document's chord settings
 * through ComputeReach, which gives the symbol's extent, to StackRaise and Place, and Draw then
 * works from the placed entry. Edits to a chord in a score go through transaction operations,
 * while library lookups and the chord dialog work on a detached copy on the user-interface thread.
 * The dialog is a function registered with SetGuitarChordDialog; until that is done, each request
 * for it counts as cancelled. The last chord and the fingering clipboard are shared by the whole
 * program.
 */
#include "Score/GuitarChord.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Threads/GuiThread.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Score/ApplicationProperty.h"
#include "Score/DurationChunk.h"
#include "Score/GuchLibrary.h"
#include "Score/Measure.h"
#include "Score/Operations/OpGuitarChord.h"
#include "Score/Operations/OpMeasureChunk.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/GuitarChordChunkDrawer.h"
#include "Score/RozStream.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace qv {

namespace {

// The chord geometry's lengths are points scaled by the diagram scale: one
// centimetre in points.
constexpr double kUnitsPerScalePoint = 28.346456692913385;
// The gap between two strings in points, before the diagram scale is applied.
constexpr double kStringSpacing = 14.4;
constexpr int kDefaultNameSize = 100;
constexpr int kDefaultScale = 100;
// A point in layout units, and the mean width of a letter of a chord name
// in ems.
constexpr double kLayoutUnitsPerPoint = 9144.0 / 72.0;
constexpr double kAverageLetterEm = 0.6;
// Fine positions between chord symbols stacked one above the other.
constexpr int kStackedChordGap = 128;

// The chord-symbol settings, with their defaults where the score has none.
// The Chord symbols page declares them in the document's own set.
int IntSetting(const IPropertiesOwner* pProperties, int nId, int nDefault)
{
    // No set is found when nothing declares the property, and the caller's default then stands in;
    // the other setting readers work the same way.
    const CPropertySet* pSet = PropertySetDeclaring(pProperties, nId);
    return pSet != nullptr ? pSet->GetInt(PropertyId(nId)) : nDefault;
}

bool BoolSetting(const IPropertiesOwner* pProperties, int nId, bool bDefault)
{
    const CPropertySet* pSet = PropertySetDeclaring(pProperties, nId);
    return pSet != nullptr ? pSet->GetBool(PropertyId(nId)) != FALSE : bDefault;
}

DWORD ColourSetting(const IPropertiesOwner* pProperties)
{
    const CPropertySet* pSet = PropertySetDeclaring(pProperties, PROP_CHORD_COLOR);
    return pSet != nullptr ? pSet->GetDword(PropertyId(PROP_CHORD_COLOR)) : 0;
}

CString FaceSetting(const IPropertiesOwner* pProperties)
{
    const CPropertySet* pSet = PropertySetDeclaring(pProperties, PROP_CHORD_FONT_FACE);
    return pSet != nullptr ? pSet->GetString(PropertyId(PROP_CHORD_FONT_FACE)) : CString("Times New Roman");
}

// An appearance outside the four known ones shows nothing.
int KnownAppearance(int nAppearance)
{
    return nAppearance >= CGuitarChordChunk::APPEARANCE_NAME_AND_DIAGRAM
                   && nAppearance <= CGuitarChordChunk::APPEARANCE_NONE
               ? nAppearance
               : CGuitarChordChunk::APPEARANCE_NONE;
}

// Frets of a shape moved so that its lowest fretted string is at row 1; the
// rows it was moved by.
int NormaliseShape(const CGuitarChunkData& data, int nStrings, int* pRows)
{
    int lowest = 0;
    for (int i = 0; i < nStrings; ++i) {
        const int row = data.StringWord(i) & CGuitarChunkData::kRowMask;
        pRows[i] = row;
        // Row 0 takes no part in the minimum, or a single string without a fretted row would keep
        // the whole shape from moving.
        if (row != 0 && (lowest == 0 || row < lowest))
            lowest = row;
    }
    // Rows 0 5 7 7 6 5 have 5 as their lowest, so they move by 4 and become 0 1 3 3 2 1. A shape
    // that already starts at row 1, or has no fretted string, moves by 0.
    const int shift = lowest > 1 ? lowest - 1 : 0;
    for (int i = 0; i < nStrings; ++i) {
        if (pRows[i] != 0)
            pRows[i] -= shift;
    }
    return shift;
}

size_t CommonPrefix(const std::string& a, const CString& b)
{
    const std::string other = b.ToStdString();
    // The form with both end iterators stops at the end of the shorter text. The result counts
    // equal leading bytes and respects case: "Am7" and "Amaj" share 2.
    const auto mismatch = std::mismatch(a.begin(), a.end(), other.begin(), other.end());
    return size_t(mismatch.first - a.begin());
}

// Atomic, so that one thread can register the dialog while another reads the pointer without a
// lock.
std::atomic<GuitarChordDialogFunction> s_pfnDialog{nullptr};

} // namespace

// ------------------------------------------------------ CGuitarChordChunk

CGuitarChordChunk::CGuitarChordChunk()
    : CGuitarChordChunk(0)
{
}

CGuitarChordChunk::CGuitarChordChunk(DWORD nId)
    : CMeasureSimplePosChunk(TAG_GUITAR_CHORD, nId, kDefaultPitchPos)
{
    // A new chord gets the default grid at once, because the number of strings that can be stored,
    // read or edited follows from the grid.
    m_data.SetGrid(CGuitarChunkData::kDefaultGrid);
}

// Takes the fields in exactly the order WriteBody puts them out; a change to one side needs the
// same change on the other.
void CGuitarChordChunk::Read(CRozReader* pReader)
{
    CMeasureSimplePosChunk::Read(pReader);
    BYTE* pBytes = m_data.bytes.data();
    // Clearing the record first leaves zeros in the strings that the stream does not hold. The
    // pointer taken above stays valid, since the assignment overwrites the bytes in place.
    m_data = CGuitarChunkData();
    pReader->ReadRaw(pBytes + CGuitarChunkData::kRoot, 1);
    pReader->ReadRaw(pBytes + CGuitarChunkData::kBass, 1);
    pReader->ReadFixedString(reinterpret_cast<char*>(pBytes + CGuitarChunkData::kTonality),
                             CGuitarChunkData::kTonalityWidth, STREAM_ENCODING_UTF8);
    pReader->ReadFixedString(reinterpret_cast<char*>(pBytes + CGuitarChunkData::kExtension),
                             CGuitarChunkData::kExtensionWidth, STREAM_ENCODING_UTF8);
    pReader->ReadFixedString(reinterpret_cast<char*>(pBytes + CGuitarChunkData::kAugmentation),
                             CGuitarChunkData::kAugmentationWidth, STREAM_ENCODING_UTF8);
    pReader->ReadRaw(pBytes + CGuitarChunkData::kGrid, 1);
    pReader->ReadRaw(pBytes + CGuitarChunkData::kFirstFret, 1);
    // Only the strings of the grid are stored (16 at most).
    for (int i = 0; i < m_data.StoredStringCount(); ++i)
        m_data.SetStringWord(i, ReadScalar<WORD>(pReader));
    // Streams from before this field leave 0, which makes the chord follow the document's
    // appearance.
    m_nAppearanceOverride = 0;
    if (pReader->GetVersion() >= kFirstVersionWithAppearance)
        m_nAppearanceOverride = ReadScalar<BYTE>(pReader);
}

void CGuitarChordChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CMeasureSimplePosChunk::WriteBody(pWriter, bSelectionOnly);
    const BYTE* pBytes = m_data.bytes.data();
    pWriter->WriteRaw(pBytes + CGuitarChunkData::kRoot, 1);
    pWriter->WriteRaw(pBytes + CGuitarChunkData::kBass, 1);
    // Each text as a string of its whole field, padding included.
    pWriter->WriteStringBytes(reinterpret_cast<const char*>(pBytes + CGuitarChunkData::kTonality),
                              CGuitarChunkData::kTonalityWidth, STREAM_ENCODING_UTF8);
    pWriter->WriteStringBytes(reinterpret_cast<const char*>(pBytes + CGuitarChunkData::kExtension),
                              CGuitarChunkData::kExtensionWidth, STREAM_ENCODING_UTF8);
    pWriter->WriteStringBytes(reinterpret_cast<const char*>(pBytes + CGuitarChunkData::kAugmentation),
                              CGuitarChunkData::kAugmentationWidth, STREAM_ENCODING_UTF8);
    // The grid has to precede the strings, because the reader works out from it how many words
    // follow.
    pWriter->WriteRaw(pBytes + CGuitarChunkData::kGrid, 1);
    pWriter->WriteRaw(pBytes + CGuitarChunkData::kFirstFret, 1);
    for (int i = 0; i < m_data.StoredStringCount(); ++i)
        WriteScalar<WORD>(pWriter, m_data.StringWord(i));
    WriteScalar<BYTE>(pWriter, BYTE(m_nAppearanceOverride));
}

void CGuitarChordChunk::AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry)
{
    // The base class may add no item at all. Remembering the old count keeps the code below from
    // changing an item that belongs to another chunk.
    const int first = int(pIndices->size());
    CMeasureSimplePosChunk::AddHitItems(pPool, pIndices, pEntry);
    // The handle's reach: the diagram's width.
    if (int(pIndices->size()) > first)
        (*pPool)[pIndices->back()].spare[1] =
            int(m_data.StringCount() * kStringSpacing * GetDiagramScale() / 100.0);
}

int CGuitarChordChunk::GetAppearance() const
{
    // The override is stored one higher than the appearance, so that 0 can mean "use the
    // document's setting": an override of 3 gives appearance 2.
    const int appearance = m_nAppearanceOverride > 0
                               ? m_nAppearanceOverride - 1
                               : IntSetting(GetDocumentProperties(), PROP_CHORD_APPEARANCE, 0);
    return KnownAppearance(appearance);
}

// The vertical reach is thrown away here. Stacking need not be considered either, as it moves a
// chord only up.
void CGuitarChordChunk::GetHorizontalReach(int nStaffSpace, int* pLeft, int* pRight) const
{
    int top = 0;
    int bottom = 0;
    ComputeReach(nStaffSpace, pLeft, pRight, &top, &bottom);
}

void CGuitarChordChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
                              int)
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    ComputeReach(nStaffSpace, &left, &right, &top, &bottom);
    // Added to both bottom and top, so a stacked chord moves up without changing its height.
    const int raise = StackRaise(nStaffSpace);
    // A negative index means that no entry was to be had; the chord then adds nothing to the list.
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    const int x = nOriginX + GetX();
    (*pPool)[index].Set(this, x - left, bottom + raise, x + right, top + raise, x);
    pIndices->push_back(index);
}

const CVerticalEventChunk* CGuitarChordChunk::GetTimePoint() const
{
    if (m_pMeasure == nullptr)
        return nullptr;
    const CVerticalEventChunk* pNearest = nullptr;
    for (const CMeasureChunk* pChunk : m_pMeasure->GetChunks()) {
        if (pChunk->GetTag() != TAG_VERTICAL_EVENT)
            continue;
        const auto* pEvent = static_cast<const CVerticalEventChunk*>(pChunk);
        // Grace notes are passed over, so a chord written near one belongs to an ordinary event.
        if (pEvent->GetGraceKind() != GRACE_NONE)
            continue;
        // The comparison is strict, so at equal distance the event listed first stays: for a chord
        // at 100 and events at 80 and 120, the one at 80 if it comes first.
        if (pNearest == nullptr
            || std::abs(pEvent->GetPosition() - GetPosition()) < std::abs(pNearest->GetPosition() - GetPosition()))
            pNearest = pEvent;
    }
    return pNearest;
}

int CGuitarChordChunk::StackRaise(int nStaffSpace) const
{
    // Chords whose names or diagrams would meet (alternative names of one
    // harmony) stand one above the other: each over every chord before it in
    // the measure that it meets, the first lowest.
    if (m_pMeasure == nullptr)
        return 0;
    struct Stacked {
        long long left, right;
        int height, raise;
    };
    std::vector<Stacked> before;
    for (const CMeasureChunk* pChunk : m_pMeasure->GetChunks()) {
        // This chord itself is never skipped, even when it is hidden or shows nothing, because the
        // loop has to reach it to return its raise. Other chords that are not shown take up no
        // room.
        const auto* pChord = dynamic_cast<const CGuitarChordChunk*>(pChunk);
        if (pChord == nullptr || (pChord != this && (pChord->GetAppearance() == APPEARANCE_NONE
                                                      || (pChord->IsHidden() && !AreHiddenSymbolsShown()))))
            continue;
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
        pChord->ComputeReach(nStaffSpace, &left, &right, &top, &bottom);
        // The sides are computed in long long, so that a large position and reach cannot overflow
        // an int.
        Stacked stacked{pChord->GetX() - (long long)left, pChord->GetX() + (long long)right, std::max(top - bottom, 0), 0};
        for (const Stacked& other : before) {
            // Ranges that merely touch do not meet. If three chords of height 1000 all overlap,
            // their raises are 0, then 1000 + 128 = 1128, then 1128 + 1128 = 2256.
            if (other.left < stacked.right && stacked.left < other.right)
                stacked.raise = std::max(stacked.raise, other.raise + other.height + kStackedChordGap);
        }
        // Only chords listed earlier can lift this one, so the search ends here. Each chord
        // therefore works out the same raises for those before it, whichever is asked first.
        if (pChord == this)
            return stacked.raise;
        before.push_back(stacked);
    }
    return 0;
}

// Horizontal lengths are first measured from the leftmost string and moved at the end so that they
// count from the chord's x. Vertical ones are counted in half staff spaces and turned into fine
// positions, 256 to a step.
void CGuitarChordChunk::ComputeReach(int nStaffSpace, int* pLeft, int* pRight, int* pTop, int* pBottom) const
{
    const IPropertiesOwner* pProperties = GetDocumentProperties();
    const double scale = GetDiagramScale();
    // Layout units for one point of the diagram at its scale: about 28.35 at 100 percent and half
    // that at 50.
    const double k = scale * kUnitsPerScalePoint / 100.0;
    const int strings = m_data.StringCount();
    const int frets = m_data.FretLineCount();
    const int base = m_data.FirstFret();
    // The size is negative, as in a LOGFONT, and loses its fraction toward zero: 100 percent gives
    // -8 and 90 percent gives -7. The next line takes the magnitude.
    const int fontHeight = int(IntSetting(pProperties, PROP_CHORD_NAME_SIZE, kDefaultNameSize) * -8.0 / 100.0);
    const double fontSize = std::ceil(std::abs(double(fontHeight)));
    const int nameLength = GetChordNameForScore().GetLength();

    // From the first string to the last there is one gap fewer than strings. Six strings at scale
    // 100 give 5 * 14.4 = 72 points, or 2040 units.
    const int diagramWidth = int((strings - 1) * kStringSpacing * k);
    // Minus half the diagram's width, -1020 for six strings at scale 100. Taking it off the left
    // reach and adding it to the right one centres the diagram on x.
    const int shift = int((strings - 1) * -kStringSpacing * scale * kUnitsPerScalePoint / 200.0);
    // Counts one gap per string, so it is a gap wider than the diagram: 2449 units for six strings
    // at scale 100.
    const int m = int(k * strings * kStringSpacing);
    const int appearance = GetAppearance();
    // A staff space of 0 (a damaged measure) counts as one unit.
    const double half = nStaffSpace > 0 ? nStaffSpace * 0.5 : 0.5;

    int up = 0;
    int right = 0;
    int left = 0;
    int t = m;
    if (appearance == APPEARANCE_NAME_AND_DIAGRAM || appearance == APPEARANCE_DIAGRAM) {
        // The two additions build on each other: first fret 5 widens the right side by 40 and
        // first fret 12 by 60.
        if (base > 1)
            t += 40;
        if (base > 9)
            t += 20;
        const int nameWidth = appearance == APPEARANCE_NAME_AND_DIAGRAM ? nameLength * int(fontSize * 1.9) : 0;
        right = std::max(nameWidth / 2 + t / 2, t);
        // At least one string gap is kept to the left of the diagram. For six strings without a
        // name at scale 100 that is 408, and with the shift the chord reaches 1428 to the left and
        // 2449 - 1020 = 1429 to the right.
        left = std::max(nameWidth / 2 - diagramWidth / 2, int(k * kStringSpacing));
        // Negative, which is why the next line subtracts it. Five fret lines at scale 100 over a
        // half staff space of 250 units give -2267 / 250, cut to -9, so a diagram alone rises 1 +
        // 9 = 10 steps.
        const int gridRise = int(frets * -16.0 * k / half);
        up = appearance == APPEARANCE_DIAGRAM ? 1 - gridRise : int(fontSize * 3.7 / half) - gridRise + 1;
    } else if (appearance == APPEARANCE_NAME) {
        right = int(fontSize * 1.9 * kUnitsPerScalePoint * nameLength) / 2;
        up = int(fontSize * 2.7 / half);
        left = right - diagramWidth / 2 + 20;
        right += t / 2;
    }

    // The name is written centred on the chord's x in a font of its own
    // size in points (larger without a diagram): the reach covers it, and a
    // name alone stands as high as its letters.
    if (appearance == APPEARANCE_NAME_AND_DIAGRAM || appearance == APPEARANCE_NAME) {
        const double points = (appearance == APPEARANCE_NAME ? 10.0 : 8.0)
                              * IntSetting(pProperties, PROP_CHORD_NAME_SIZE, kDefaultNameSize) / 100.0;
        // An estimate from the letter count, not a measurement: three letters at 8 points give 3 *
        // 8 * 127 * 0.6, cut to 1828 units.
        const int nameWidth = int(nameLength * points * kLayoutUnitsPerPoint * kAverageLetterEm);
        // The shift is put in here because the last lines take it out again; each side then ends
        // at least half the name's width away from x.
        left = std::max(left, nameWidth / 2 + shift);
        right = std::max(right, nameWidth / 2 - shift);
        // GetStepsAbove() is subtracted because the top computed below adds it for every
        // appearance, and it would otherwise count twice.
        if (appearance == APPEARANCE_NAME)
            up = std::max(up, int(std::ceil(points * kLayoutUnitsPerPoint / half)) - GetStepsAbove());
    }
    *pLeft = left - shift;
    *pRight = shift + right;
    *pBottom = int(m_nPitchPos) - GetStepsBelow() * 256;
    *pTop = int(m_nPitchPos) + (up + GetStepsAbove()) * 256;
}

void CGuitarChordChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    // Drawing relies on an entry made by Place. That entry's bottom lies GetStepsBelow() steps
    // under the chord's own position, so the draw call adds the same steps back and arrives at the
    // pitch position plus the stacking raise.
    ChunkGraphicEntry* pFirst = GetFirstDrawnItem();
    if (pContext == nullptr || pFirst == nullptr)
        return;
    const int appearance = GetAppearance();
    if (appearance == APPEARANCE_NONE)
        return;
    UINT flags = UINT(nFlags);
    if (IsPendingSelected())
        flags |= DRAW_SELECTED;
    if (IsHidden())
        flags |= DRAW_HIDDEN;
    const IPropertiesOwner* pProperties = GetDocumentProperties();
    LOGFONT font;
    SetChordFont(&font, FaceSetting(pProperties), BoolSetting(pProperties, PROP_CHORD_BOLD, false),
                 BoolSetting(pProperties, PROP_CHORD_ITALIC, false),
                 IntSetting(pProperties, PROP_CHORD_NAME_SIZE, kDefaultNameSize),
                 IntSetting(pProperties, PROP_CHORD_APPEARANCE, 0));
    CGuitarChordChunkDrawer drawer(&m_data, GetChordNameForScore(), font, ColourSetting(pProperties));
    // Paired with the PopColor below. The early returns all come before this line, so the colour
    // stack stays balanced.
    pContext->PushStateColor(flags, GetVoice(), 0);
    // Drawn where the entry stands: the line lifts a chord clear of the
    // notes and marks under it.
    pContext->DrawGuitarChord(pFirst->anchor, pFirst->bottom + GetStepsBelow() * 256,
                              GetDiagramScale(), &drawer, flags, appearance);
    pContext->PopColor(1);
    (void)pEntry;
}

// The low option bit, mode bit 0x100 or kModeAll is enough alone. Removing accepts the chord tool
// or no tool, while inserting without a tool also needs the select bit.
bool CGuitarChordChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    return (nOption & 1) != 0 || ((nMode & kModeRemove) != 0 && (nTool == ID_TOOL_GUITAR_CHORD || nTool == 0))
           || (nMode & 0x100) != 0 || (nMode & kModeAll) != 0
           || ((nMode & kModeInsert) != 0
               && (nTool == ID_TOOL_GUITAR_CHORD || ((nMode & kModeSelect) != 0 && nTool == 0)));
}

// A chord outside a measure, such as the working copy given to the dialog, has no document to ask.
// It uses the owner set with SetPropertyOwner instead.
IPropertiesOwner* CGuitarChordChunk::GetDocumentProperties() const
{
    return m_pMeasure != nullptr ? CMeasureSimplePosChunk::GetDocumentProperties() : m_pPropertyOwner;
}

bool CGuitarChordChunk::DeleteUndoable(CTransaction* pTransaction)
{
    // Without a history there is nothing to record, so the chord is taken out of its measure
    // directly.
    if (pTransaction == nullptr || !pTransaction->HasHistory())
        return RemoveFromMeasure(m_pMeasure, true, nullptr);
    pTransaction->Begin(IDS_UNDO_DELETE_GUITAR_CHORD);
    CGuitarChunkData empty;
    empty.SetGrid(CGuitarChunkData::kDefaultGrid);
    // The contents, the position and the hidden state are reset by operations of their own before
    // the deletion, so that each has its own step to undo. Begin and End make them a single undo
    // entry.
    pTransaction->Execute(new COpGuitarChordChunkChange(this, empty, 0));
    SetPitchPosUndoable(pTransaction, 0);
    // Undo gives a hidden chord back hidden.
    if (IsHidden())
        pTransaction->Execute(new COpHideChunk(this, false));
    pTransaction->Execute(new COpGuitarChordChunkDel(this));
    pTransaction->End();
    return true;
}

void CGuitarChordChunk::InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                           const BYTE*, int nOffsetX)
{
    if (pTarget == nullptr || pTransaction == nullptr)
        return;
    const DWORD id = pTransaction->NewObjectId();
    // The insertion gets only the measure, the id and the position, so the new chord is looked up
    // by its id afterwards and then filled in by further operations.
    pTransaction->Execute(new COpGuitarChordChunkIns(pTarget, id, nOffsetX + m_nX));
    auto* pCopy = dynamic_cast<CGuitarChordChunk*>(pTarget->FindChunkById(id));
    if (pCopy == nullptr)
        return;
    pTransaction->Execute(new COpGuitarChordChunkChange(pCopy, m_data, m_nAppearanceOverride));
    pCopy->SetPitchPosUndoable(pTransaction, int(m_nPitchPos));
    // unused
    if (pMap != nullptr)
        pMap->Associate(m_nId, pCopy);
}

// Opens no undo group of its own, so a caller that wants a single undo entry calls Begin and End
// around it. The result is null when the insertion fails or the new chord cannot be found.
CGuitarChordChunk* CGuitarChordChunk::InsertUndoable(CTransaction* pTransaction, CMeasure* pMeasure, int x,
                                                     const CGuitarChunkData& chord, int nAppearance)
{
    if (pTransaction == nullptr || pMeasure == nullptr)
        return nullptr;
    const DWORD id = pTransaction->NewObjectId();
    if (!pTransaction->Execute(new COpGuitarChordChunkIns(pMeasure, id, x)))
        return nullptr;
    auto* pChord = dynamic_cast<CGuitarChordChunk*>(pMeasure->FindChunkById(id));
    if (pChord != nullptr)
        pTransaction->Execute(new COpGuitarChordChunkChange(pChord, chord, nAppearance));
    return pChord;
}

void CGuitarChordChunk::SetDialogPercent(int nPercent)
{
    // The lower limit is 1, so 0 or a negative percentage becomes 1 and anything above 100 becomes
    // 100.
    m_nDialogPercent = std::clamp(nPercent, 1, 100);
}

// The id and the measure are not copied, so the copy keeps its own identity and stays outside the
// score. Its property owner comes from the other chord, and a caller copying from a measure sets
// the document's owner afterwards.
void CGuitarChordChunk::CopyFrom(const CGuitarChordChunk& other)
{
    m_nX = other.m_nX;
    m_nPitchPos = other.m_nPitchPos;
    m_bHidden = other.m_bHidden;
    m_nDefaultStringCount = other.m_nDefaultStringCount;
    m_nAppearanceOverride = other.m_nAppearanceOverride;
    m_data = other.m_data;
    m_pPropertyOwner = other.m_pPropertyOwner;
    m_nDialogFlags = other.m_nDialogFlags;
    m_nDialogPercent = other.m_nDialogPercent;
}

int CGuitarChordChunk::GetDiagramScale() const
{
    return IntSetting(GetDocumentProperties(), PROP_CHORD_DIAGRAM_SCALE, kDefaultScale);
}

bool CGuitarChordChunk::UsesLongTonality() const
{
    return BoolSetting(GetDocumentProperties(), PROP_CHORD_LONG_TONALITY, true);
}

// ------------------------------------------------------------------- name

CString CGuitarChordChunk::GetChordName(bool bLongTonality) const
{
    return CString(GetChordLabel(m_data, bLongTonality));
}

bool CGuitarChordChunk::SetName(BYTE nRoot, BYTE nBass, const char* pszTonality, const char* pszExtension,
                                const char* pszAugmentation)
{
    // Compared before the setters below overwrite the old values.
    bool bChanged = m_data.Root() != nRoot || m_data.Bass() != nBass;
    m_data.SetRoot(nRoot);
    m_data.SetBass(nBass);
    // A null text leaves its part of the name alone. The setter stands before the "or", because
    // with bChanged in front a change of root would short-circuit the expression and the text
    // would never be stored.
    if (pszTonality != nullptr)
        bChanged = m_data.SetTonality(NormalizeTonality(pszTonality, true)) || bChanged;
    if (pszExtension != nullptr)
        bChanged = m_data.SetExtension(pszExtension) || bChanged;
    if (pszAugmentation != nullptr)
        bChanged = m_data.SetAugmentation(pszAugmentation) || bChanged;
    return bChanged;
}

bool CGuitarChordChunk::SetDefaultRoot()
{
    // Only root and bass are reset; the three name texts stay as they are.
    const bool bChanged = m_data.Root() != 1 || m_data.Bass() != 0;
    m_data.SetRoot(1);
    m_data.SetBass(0);
    return bChanged;
}

// ---------------------------------------------------------------- diagram

void CGuitarChordChunk::GetString(int i, int* pRow, int* pMarks) const
{
    // Reading a string outside the grid throws, whereas the setters below clamp the index to the
    // nearest one they can use.
    if (i < 0 || i >= m_data.StoredStringCount())
        throw std::out_of_range("string index out of bounds");
    const WORD word = m_data.StringWord(i);
    *pRow = word & CGuitarChunkData::kRowMask;
    *pMarks = word & CGuitarChunkData::kMarkMask;
}

void CGuitarChordChunk::SetStringFret(int i, int nRow, int nMarks)
{
    const int strings = m_data.StoredStringCount();
    const int rows = m_data.StoredFretLineCount();
    if (strings == 0)
        return;
    // On a six-string grid, index 9 becomes 5. The row is clamped as well, so five fret lines
    // allow rows 0 to 4.
    i = std::clamp(i, 0, strings - 1);
    const int row = std::clamp(nRow, 0, std::max(rows - 1, 0));
    // The low seven bits hold the row and the marks and are replaced; the barre bits above them
    // survive.
    const WORD keep = m_data.StringWord(i) & 0xFF80;
    m_data.SetStringWord(i, WORD(keep | (nMarks & CGuitarChunkData::kMarkMask) | row));
}

void CGuitarChordChunk::SetBarre(int i, int nRow)
{
    const int strings = m_data.StoredStringCount();
    if (strings < 2)
        return;
    // A barre needs a further string to end on, so it starts at the last but one at the latest:
    // index 4 of six strings.
    i = std::clamp(i, 0, strings - 2);
    const int row = std::clamp(nRow, 0, std::max(m_data.StoredFretLineCount() - 1, 0));
    // Keeps the row and marks of the string but drops an earlier barre together with its end.
    // SetBarreEnd has to follow, or DropOpenBarres takes the new barre away.
    const WORD keep = m_data.StringWord(i) & 0x007F;
    m_data.SetStringWord(i, WORD(keep | CGuitarChunkData::kBarre | (row << 8)));
}

void CGuitarChordChunk::SetBarreEnd(int i, int nEnd)
{
    const int strings = m_data.StoredStringCount();
    if (strings < 2)
        return;
    i = std::clamp(i, 0, strings - 2);
    const int end = std::clamp(nEnd, 0, strings - 1);
    // The end field is cleared first and filled only when the end lies behind the start. A barre
    // from string 1 to string 5 stores 5 << 12 = 0x5000, while an end at or before the start
    // leaves 0, which marks the barre as open.
    WORD word = m_data.StringWord(i) & WORD(~CGuitarChunkData::kBarreEndMask);
    if (i < end)
        word = WORD(word | (end << 12));
    m_data.SetStringWord(i, word);
}

void CGuitarChordChunk::ClearString(int i)
{
    const int strings = m_data.StoredStringCount();
    if (i >= strings)
        i = strings - 2;
    m_data.SetStringWord(i, 0);
}

void CGuitarChordChunk::DropOpenBarres()
{
    // Goes over every string slot, not just those of the current grid, so no open barre is left
    // behind in a slot outside it.
    for (int i = 0; i < CGuitarChunkData::kMaxStrings; ++i) {
        const WORD word = m_data.StringWord(i);
        if ((word & CGuitarChunkData::kBarre) != 0 && (word & CGuitarChunkData::kBarreEndMask) == 0)
            m_data.SetStringWord(i, WORD(word & 0x7F));
    }
}

bool CGuitarChordChunk::SameShape(const CGuitarChordChunk& other) const
{
    const int strings = m_data.StringCount();
    if (strings != other.m_data.StringCount())
        return false;
    // Only rows are collected, so marks and barres play no part in the comparison. Both arrays
    // have room for the largest grid.
    int mine[CGuitarChunkData::kMaxStrings] = {};
    int theirs[CGuitarChunkData::kMaxStrings] = {};
    const int myPosition = NormaliseShape(m_data, strings, mine);
    const int theirPosition = other.m_data.FirstFret() + NormaliseShape(other.m_data, strings, theirs);
    return theirPosition >= myPosition && std::equal(mine, mine + strings, theirs);
}

// ---------------------------------------------------------------- library

void CGuitarChordChunk::TakeNameAndFingering(const CGuitarChunkData& source)
{
    // The chord keeps its own grid while the name, the first fret and the strings come from the
    // source. That is why the copy is made in two ranges that leave the grid byte out.
    const BYTE grid = m_data.Grid();
    std::copy(source.bytes.begin(), source.bytes.begin() + CGuitarChunkData::kGrid, m_data.bytes.begin());
    std::copy(source.bytes.begin() + CGuitarChunkData::kFirstFret, source.bytes.end(),
              m_data.bytes.begin() + CGuitarChunkData::kFirstFret);
    m_data.SetGrid(grid);
}

bool CGuitarChordChunk::NameFromLibraryByText(const CGuchLibrary& library, const CString& strText)
{
    // A scratch chord, needed because SameShape compares whole chords and the library holds bare
    // records.
    CGuitarChordChunk candidate;
    int best = -1;
    size_t bestLength = 0;
    for (int i = 0; i < library.GetSize(); ++i) {
        candidate.m_data = library[i];
        if (!SameShape(candidate))
            continue;
        const size_t length = std::max(CommonPrefix(GetChordLabel(library[i], false), strText),
                                       CommonPrefix(GetChordLabel(library[i], true), strText));
        // Equal lengths keep the earlier record, and a label sharing no leading letter never wins,
        // so an empty text always gives false. For "Am7", a record labelled "Am" (2 letters) beats
        // one labelled "A" (1).
        if (length > bestLength) {
            bestLength = length;
            best = i;
        }
    }
    if (best < 0)
        return false;
    TakeNameAndFingering(library[best]);
    return true;
}

bool CGuitarChordChunk::NameFromLibraryByShape(const CGuchLibrary& library, bool bPreferSharp, bool bPreferFlat)
{
    CGuitarChordChunk candidate;
    bool bMetUnflat = false;
    for (int i = 0; i < library.GetSize(); ++i) {
        candidate.m_data = library[i];
        if (!SameShape(candidate))
            continue;
        const bool bFlat = (library[i].Root() & 0x80) != 0;
        const bool bSharp = (library[i].Root() & 0x40) != 0;
        const bool bPreferred = (bPreferFlat && bFlat) || (bPreferSharp && bSharp);
        // Records are taken until the first one that is not flat has been seen; after that only a
        // preferred one replaces it. When sharps are preferred and flat, plain and sharp matches
        // follow each other, each is taken in turn and the sharp one ends the search.
        if (!bMetUnflat || bPreferred)
            TakeNameAndFingering(library[i]);
        if (!bFlat)
            bMetUnflat = true;
        if ((!bPreferSharp && !bPreferFlat) || bPreferred)
            return true;
    }
    // With a preference set, false means only that no preferred spelling was found; the chord may
    // already carry the name of another match.
    return false;
}

int CGuitarChordChunk::RefreshFromLibrary(CTransaction* pTransaction, int nMode)
{
    // The lambda below fills these locals by reference, so it has to be finished before they are
    // read after the call.
    CGuitarChordChunk working;
    int index = -1;
    bool bExact = false;
    bool bCancelled = false;
    // The library and the dialog belong to the user-interface thread; a
    // transposition on the task thread waits for them.
    RunOnGuiThread([&] {
        // The working copy takes its appearance and dialog settings from the last chord, while its
        // record is replaced by this chord's own.
        working.CopyFrom(LastGuitarChord());
        working.SetPropertyOwner(GetDocumentProperties());
        working.m_data = m_data;
        CGuchLibrary library;
        library.LoadLibrary();
        index = library.Find(working.m_data);
        bExact = index >= 0;
        if (!bExact) {
            // Without an exact match, the first record with the same label replaces the working
            // record. When there is none either, GetAt is given -1 and leaves the record
            // unchanged.
            index = library.FindLabel(working.m_data, 0);
            library.GetAt(index, &working.m_data);
        }
        if (nMode == REFRESH_ASK || (nMode == REFRESH_ASK_WHEN_UNKNOWN && index < 0)) {
            int chosen = index;
            if (RunGuitarChordDialog(&working, &library, &chosen) == IDOK)
                index = chosen;
            else
                bCancelled = true;
        }
    });
    // A cancelled dialog leaves the chord as it was.
    if (!bExact && !bCancelled && index >= 0 && pTransaction != nullptr)
        pTransaction->Execute(new COpGuitarChordChunkChange(this, working.m_data, working.m_nAppearanceOverride));
    return index;
}

bool CGuitarChordChunk::EditWithDialogUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return false;
    CGuitarChordChunk working;
    int result = IDCANCEL;
    RunOnGuiThread([&] {
        // The dialog edits a detached copy, so cancelling needs no repair of the score and no undo
        // group is opened.
        working.CopyFrom(*this);
        working.SetPropertyOwner(GetDocumentProperties());
        CGuchLibrary library;
        int index = -1;
        result = RunGuitarChordDialog(&working, &library, &index);
    });
    if (result != IDOK)
        return false;
    // Hiding and contents are changed in one group, so a single undo takes back the whole result
    // of the dialog.
    pTransaction->Begin(IDS_UNDO_INSERT_GUITAR_CHORD);
    SetHiddenUndoable(pTransaction, working.IsHidden());
    pTransaction->Execute(new COpGuitarChordChunkChange(this, working.m_data, working.m_nAppearanceOverride));
    pTransaction->End();
    return true;
}

// ----------------------------------------------------- program-wide chords

CGuitarChordChunk& LastGuitarChord()
{
    // Until a chord dialog remembers a chord, the augmentation says so: the
    // dialog then starts from the library's second chord.
    static CGuitarChordChunk s_chord;
    // A static initialiser runs only once, so the marker is written on the first call. Setting it
    // on every call would overwrite the augmentation of the chord remembered since.
    static const bool s_bMarked = s_chord.GetChordData().SetAugmentation(kNothingChosenYet);
    (void)s_bMarked;
    return s_chord;
}

CGuchClipboard& ChordFingeringClipboard()
{
    // Created on first use and kept until the program ends, so each caller shares the same
    // clipboard.
    static CGuchClipboard s_clipboard;
    return s_clipboard;
}

int ClearFingering(CGuitarChordChunk* pChord)
{
    if (pChord == nullptr)
        return 0;
    pChord->GetChordData().ClearFingering();
    return 1;
}

int CopyFingering(CGuitarChordChunk* pDestination, const CGuitarChordChunk* pSource)
{
    if (pSource == nullptr || pDestination == nullptr)
        return 0;
    pDestination->GetChordData().CopyFingeringFrom(pSource->GetChordData());
    return 1;
}

void SetChordFont(LOGFONT* pFont, const CString& strFace, bool bBold, bool bItalic, int nSizePercent,
                  int nAppearance)
{
    // Zeroing the structure also supplies the end of the face name: strncpy below writes at most
    // one character less than the field holds.
    std::memset(pFont, 0, sizeof *pFont);
    // A name without a diagram is set larger: at 150 percent the height is -15 instead of -12. A
    // negative lfHeight asks for the height of the characters rather than of the line cell.
    const double factor = nAppearance == CGuitarChordChunk::APPEARANCE_NAME ? -10.0 : -8.0;
    pFont->lfHeight = int(nSizePercent * factor / 100.0);
    pFont->lfWeight = bBold ? 700 : 0;
    pFont->lfItalic = bItalic ? 1 : 0;
    std::strncpy(pFont->lfFaceName, strFace.GetString(), sizeof pFont->lfFaceName - 1);
}

void SetGuitarChordDialog(GuitarChordDialogFunction pfnDialog)
{
    s_pfnDialog = pfnDialog;
}

int RunGuitarChordDialog(CGuitarChordChunk* pWorking, CGuchLibrary* pLibrary, int* pIndex)
{
    // Read once, so that the test and the call use the same pointer even if another thread
    // registers a different dialog in between.
    const GuitarChordDialogFunction pfnDialog = s_pfnDialog;
    return pfnDialog != nullptr ? pfnDialog(pWorking, pLibrary, pIndex) : IDCANCEL;
}

} // namespace qv
