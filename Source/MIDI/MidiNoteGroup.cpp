/*
 * Hands out one shared group object per performance kind and reads the kind back from an event
 * that such a group generated.
 */
#include "MIDI/MidiNoteGroup.h"

#include "MIDI/MidiTrackEvent.h"

#include <array>
#include <memory>

namespace qv {

CMidiNoteGroup* CMidiNoteGroup::GetPerformanceGroup(NoteGroupKind nKind)
{
    // Each group is made on first request and stays owned by this array, so callers must not
    // delete it.
    static std::array<std::unique_ptr<CMidiNoteGroup>, NOTE_GROUP_KIND_COUNT> s_groups;
    if (nKind < 0 || nKind >= NOTE_GROUP_KIND_COUNT)
        return nullptr;
    std::unique_ptr<CMidiNoteGroup>& pGroup = s_groups[size_t(nKind)];
    if (pGroup == nullptr)
        pGroup = std::make_unique<CMidiNoteGroup>(nKind);
    return pGroup.get();
}

int GetGeneratingKind(const CMidiTrackEvent* pEvent)
{
    const CMidiNoteGroup* pGroup = pEvent != nullptr ? pEvent->GetGeneratingGroup() : nullptr;
    return pGroup != nullptr ? int(pGroup->GetKind()) : -1;
}

} // namespace qv
