// CVoicesStruct: which chunk of a vertical event should stand in which of
// its four voice slots. Recognition and editing fill the slots in no
// particular order; the proposal lets each voice continue the voice of the
// same number at the time point before (close in pitch, same stem
// direction, not onto a voice still sounding), without breaking fixed
// voices, tuplets, beams or ties.
#pragma once

#include <array>
#include <memory>

namespace qv {

class CDurationChunk;
class CVerticalEventChunk;

// One voice of one time point.
struct CVoiceEntry {
    // The highest and lowest pitch word (a rest's own place for both).
    long long high = 0;
    long long low = 0;
    // Score ticks of the event, and that plus the chunk's length.
    long long start = 0;
    long long end = 0;
    // Order of ending among the reference voices; -1 until ranked.
    int rank = -1;
    // +1 stem up, -1 stem down, 0 for rests, grace chords and whole notes.
    int stem = 0;
    const CDurationChunk* chunk = nullptr;

    explicit CVoiceEntry(const CDurationChunk* pChunk);
};

class CVoicesStruct {
public:
    static constexpr int kVoices = 4;
    using Order = std::array<int, kVoices>;

    // Voice k takes slot permutation[k] of the event (0, 1, 2, 3 for null);
    // an empty slot gives no entry.
    void Fill(const CVerticalEventChunk* pEvent, const Order* pPermutation);
    const CVoiceEntry* GetEntry(int nVoice) const { return m_entries[size_t(nVoice)].get(); }
    void SetEntry(int nVoice, const CDurationChunk* pChunk);
    const Order& GetPermutation() const { return m_permutation; }
    int GetCount() const;

    // The proposed order of the event's slots: new slot i takes old slot
    // order[i]. False (order untouched) without an event in a measure.
    static bool ProposeOrder(const CVerticalEventChunk* pEvent, Order* pOrder);

private:
    // Ranks the present entries by their end times; m is subtracted (never
    // below 0).
    void Rank(int m);
    // Whether some voice would break a fixed voice, tuplet, beam or tie.
    bool BreaksBinding() const;
    bool HoldsSameAs(const CVoicesStruct& other) const;
    long long Cost(const CVoicesStruct& reference, const Order& defaultOrder) const;
    static Order DefaultOrder(const CVerticalEventChunk* pEvent);

    std::array<std::unique_ptr<CVoiceEntry>, kVoices> m_entries;
    Order m_permutation{0, 1, 2, 3};
};

} // namespace qv
