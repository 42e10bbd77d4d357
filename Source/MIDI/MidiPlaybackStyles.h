// Playback styles: ways of playing a whole score that make it sound less
// mechanical, applied to each measure of the score's MIDI model before its
// note groups (accents, trills ...). They change only what is performed:
// the written times, lengths and velocities stay as the score has them.
// Swing plays pairs of beamed eighths long-short (two thirds and one
// third of the pair); the randomiser moves each note's start and velocity
// a little at random. A score document switches each on and off, as one
// undo step, through its properties.
//
// A style is a note group of no score object, shared: the model, each part
// and each ordinary track hold it in their styles group, each holding one
// reference, and the group that lets go of the last reference deletes it.
// Only the tracks' groups act, on their own measures; control and drum
// tracks take none.
#pragma once

#include "MIDI/MidiNoteGroup.h"

#include <vector>

namespace qv {

class CMeasure;
class CMidiMeasure;

class CMidiStyle : public CMidiNoteGroup {
public:
    static constexpr int kStylesGroup = 19;
    static constexpr int kSwing = 20;
    static constexpr int kRandom = 21;

    explicit CMidiStyle(int nKind) : CMidiNoteGroup(NoteGroupKind(nKind)) {}
    int GetReferenceCount() const { return m_nReferences; }
    void AddReference() { ++m_nReferences; }
    // True when no reference is left: the caller deletes the style.
    bool DropReference() { return --m_nReferences < 1; }

    // The style's work on a measure freshly filled from the score measure,
    // before the measure's own note groups; and after them.
    virtual void PreApply(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure) = 0;
    virtual void PostApply(CMeasure*, CMidiMeasure*) {}

private:
    int m_nReferences = 0;
};

class CStyleSwing : public CMidiStyle {
public:
    CStyleSwing() : CMidiStyle(kSwing) {}
    void PreApply(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure) override;
};

class CMidiRandomStyle : public CMidiStyle {
public:
    // Ticks and percent of 127 at most; the generator starts from the clock.
    CMidiRandomStyle(int nTimeRange, int nVelocityRange);
    int GetTimeRange() const { return m_nTimeRange; }
    int GetVelocityRange() const { return m_nVelocityRange; }
    void SetRanges(int nTimeRange, int nVelocityRange);
    void PreApply(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure) override;

private:
    int m_nTimeRange;
    int m_nVelocityRange;
};

class CMidiStylesGroup : public CMidiNoteGroup {
public:
    CMidiStylesGroup() : CMidiNoteGroup(NoteGroupKind(CMidiStyle::kStylesGroup)) {}
    ~CMidiStylesGroup() override { ReleaseAll(); }
    CMidiStylesGroup(const CMidiStylesGroup&) = delete;
    CMidiStylesGroup& operator=(const CMidiStylesGroup&) = delete;

    // Takes a reference. The randomiser goes last, any other style first,
    // so that swing plays before the randomiser moves the notes. Null is
    // ignored; a style added twice is held twice.
    void AddStyle(CMidiStyle* pStyle);
    // Lets go of the first style of the kind; nothing when none.
    void RemoveStyle(int nKind);
    CMidiStyle* FindStyle(int nKind) const;
    // The other group's styles in its order, each with a reference of
    // this group's, in place of this group's.
    void CopyFrom(const CMidiStylesGroup& other);
    void ReleaseAll();
    const std::vector<CMidiStyle*>& GetStyles() const { return m_styles; }
    bool IsEmpty() const { return m_styles.empty(); }

    void PreApply(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure) const;
    void PostApply(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure) const;

private:
    static void Release(CMidiStyle* pStyle);

    std::vector<CMidiStyle*> m_styles;
};

// The styles as a document's settings give them.
struct MidiPlaybackStyles {
    bool bSwing = false;
    bool bRandom = false;
    int nTimeAmount = 5;     // ticks at most, 1..50
    int nVelocityAmount = 15; // percent of 127 at most, 1..50
    bool operator==(const MidiPlaybackStyles&) const = default;
};

// A swung pair: the first eighth lasts 4/3 of its length and the second
// starts by the difference later and lasts 2/3 of its own (60 + 60 become
// 80 + 40, the second starting 20 later).
struct MidiSwingPair {
    int nFirstLength;
    int nSecondLength;
    int nShift;
    bool operator==(const MidiSwingPair&) const = default;
};
MidiSwingPair PlanMidiSwing(int nFirstLength, int nSecondLength);

// The randomiser's changes for draws u in [-1, 1): the time moves by
// s x u^2 x amount ticks (s the sign of u, +1 for 0), towards 0 more
// often than not; the velocity by 1.27 x u^2 x amount the other way
// (s -1 for u = 0, so that 0 changes nothing).
int PerformRandomTimeOffset(double u, int nAmount);
int PerformRandomVelocityChange(double u, int nAmount);
// The next draw of the shared generator, in [-1, 1); Seed starts it from
// the clock, as switching the randomiser on does.
double DrawMidiRandom();
void SeedMidiRandom();

// The styles of the measure's track applied to the freshly filled MIDI
// measure of the score measure (the performance fill calls it first).
void ApplyMidiPlaybackStyles(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure);

} // namespace qv
