/*
 * Fills, queries, clears and streams the two byte arrays that hold a chord's articulation marks.
 * The sign of a mark gives its side, so the queries and the clearing methods test signs over bytes
 * 0 to 6 and further marks 0 to 8, and treat bowing and sforzato apart. Read and Write handle the
 * fixed bytes. ReadFurther and WriteFurther handle the optional tail, which must come last in its
 * record, because its presence is told only by data being left.
 */
#include "Score/ArticulationSet.h"

#include "Ids/PropertyIds.h"
#include "Score/ApplicationProperty.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/RozStream.h"

namespace qv {

namespace {

// The sign loops stop here: the bytes from TREMOLO_STROKES on are not plain marks with a side.
constexpr int kLastMark = ArticulationSet::INVERTED_MORDENT;

} // namespace

void ArticulationSet::Init()
{
    bytes.fill(0);
    further.fill(0);
    // The amounts live in signed bytes, so a property value must lie within -128 to 127 to survive
    // the cast.
    bytes[AMOUNT_10] = static_cast<signed char>(ApplicationIntProperty(PROP_ARTICULATION_AMOUNT_10, 50));
    bytes[AMOUNT_11] = static_cast<signed char>(ApplicationIntProperty(PROP_ARTICULATION_AMOUNT_11, 30));
    bytes[AMOUNT_12] = static_cast<signed char>(ApplicationIntProperty(PROP_ARTICULATION_AMOUNT_12, 15));
}

bool ArticulationSet::HasFurther() const
{
    for (signed char mark : further) {
        if (mark != 0)
            return true;
    }
    return false;
}

bool ArticulationSet::HasAbove() const
{
    for (int i = 0; i <= kLastMark; ++i) {
        if (bytes[size_t(i)] < 0)
            return true;
    }
    for (int i = 0; i < kFirstLine; ++i) {
        if (further[size_t(i)] < 0)
            return true;
    }
    return bytes[BOWING] < 0 || bytes[SFORZATO] != 0;
}

bool ArticulationSet::HasBelow() const
{
    for (int i = 0; i <= kLastMark; ++i) {
        if (bytes[size_t(i)] > 0)
            return true;
    }
    // Stops before SCOOP: the lines beside the heads are stored as 1 and would otherwise count as
    // marks below.
    for (int i = 0; i < kFirstLine; ++i) {
        if (further[size_t(i)] > 0)
            return true;
    }
    return false;
}

void ArticulationSet::ClearAbove()
{
    for (int i = 0; i <= kLastMark; ++i) {
        if (bytes[size_t(i)] < 0)
            bytes[size_t(i)] = 0;
    }
    for (int i = 0; i < kFirstLine; ++i) {
        if (further[size_t(i)] < 0)
            further[size_t(i)] = 0;
    }
    bytes[BOWING] = 0;
}

void ArticulationSet::ClearBelow()
{
    for (int i = 0; i <= kLastMark; ++i) {
        if (bytes[size_t(i)] > 0)
            bytes[size_t(i)] = 0;
    }
    for (int i = 0; i < kFirstLine; ++i) {
        if (further[size_t(i)] > 0)
            further[size_t(i)] = 0;
    }
}

void ArticulationSet::Read(CRozReader* pReader)
{
    for (int i = STACCATO; i <= BOWING; ++i)
        pReader->ReadRaw(&bytes[size_t(i)], 1);
    const int version = pReader->GetVersion();
    // Version 512 has no byte here; reading one anyway would shift the amounts that follow.
    if (version >= kSforzatoVersion)
        pReader->ReadRaw(&bytes[SFORZATO], 1);
    pReader->ReadRaw(&bytes[AMOUNT_12], 1);
    pReader->ReadRaw(&bytes[AMOUNT_10], 1);
    pReader->ReadRaw(&bytes[AMOUNT_11], 1);
    if (version >= kOrnamentAccidentalVersion) {
        pReader->ReadRaw(&bytes[ORNAMENT_ACCIDENTAL_ABOVE], 1);
        pReader->ReadRaw(&bytes[ORNAMENT_ACCIDENTAL_BELOW], 1);
    }
}

void ArticulationSet::Write(CRozWriter* pWriter) const
{
    for (int i = STACCATO; i <= SFORZATO; ++i)
        pWriter->WriteRaw(&bytes[size_t(i)], 1);
    for (int i : {AMOUNT_12, AMOUNT_10, AMOUNT_11, ORNAMENT_ACCIDENTAL_ABOVE, ORNAMENT_ACCIDENTAL_BELOW})
        pWriter->WriteRaw(&bytes[size_t(i)], 1);
}

void ArticulationSet::ReadFurther(CRozReader* pReader)
{
    // Cleared first, so that a record without the tail leaves no marks from an earlier use of the
    // set.
    further.fill(0);
    if (!pReader->InRecord())
        return;
    BYTE count = 0;
    pReader->ReadRaw(&count, 1);
    for (int i = 0; i < int(count) && pReader->InRecord(); ++i) {
        signed char mark = 0;
        pReader->ReadRaw(&mark, 1);
        // With a count of 15, bytes 13 and 14 are still read but dropped, which leaves the reader
        // behind the whole tail.
        if (i < kFurtherSize)
            further[size_t(i)] = mark;
    }
}

void ArticulationSet::WriteFurther(CRozWriter* pWriter) const
{
    if (!HasFurther())
        return;
    const BYTE count = kFurtherSize;
    pWriter->WriteRaw(&count, 1);
    for (const signed char& mark : further)
        pWriter->WriteRaw(&mark, 1);
}

} // namespace qv
