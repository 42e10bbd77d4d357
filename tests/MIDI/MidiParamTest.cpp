// Event parameters: how typed text is parsed, refused or held to bounds,
// and how each kind shows its value.
#include "MIDI/MidiParam.h"

#include <gtest/gtest.h>

#include <string>

using namespace qv;

namespace {

TEST(MidiParamTest, NumbersParseFromTheirStartAndBoundsHoldThem)
{
    // text -> accepted, value of a bounded 0-127 parameter that held 50.
    struct Case {
        const char* pszText;
        bool bAccepted;
        int nValue;
    };
    for (const Case& c : {Case{"200", true, 127}, Case{"-5", true, 0}, Case{"abc", false, 50}, Case{"12abc", true, 12},
                          Case{" 7", true, 7}, Case{"0", true, 0}, Case{"0x", false, 50}, Case{"", true, 0},
                          Case{"0 ", true, 0}}) {
        CMidiNumericBoundParam param(50, 0, 127, nullptr, 5);
        EXPECT_EQ(param.SetText(c.pszText), c.bAccepted) << c.pszText;
        EXPECT_EQ(param.GetIntValue(), c.nValue) << c.pszText;
    }
    CMidiNumericParam plain(0, nullptr, 5);
    EXPECT_TRUE(plain.IsValidText("12x"));
    EXPECT_FALSE(plain.IsValidText("x"));
    EXPECT_TRUE(plain.IsValidText(""));
    EXPECT_STREQ(plain.GetValidChars().GetString(), "+-0123456789");
    EXPECT_STREQ(CMidiNumericParam(0, nullptr, 5, CString(), 12).GetValidChars().GetString(), "+-0123456789aAbB");

    // Out-of-range values are held, not refused; the constructor keeps what
    // it is given.
    CMidiNumericBoundParam bound(300, 0, 127, nullptr, 5);
    EXPECT_EQ(bound.GetIntValue(), 300);
    EXPECT_FALSE(bound.IsInRange(300));
    bound.SetIntValue(-1);
    EXPECT_EQ(bound.GetIntValue(), 0);
    CMidiPitchParam pitch(60, nullptr, 4);
    pitch.SelectItem(0);
    EXPECT_EQ(pitch.GetIntValue(), 127) << "the pitch list runs downward";
}

TEST(MidiParamTest, AVelocityShowsPlainWithoutItsDisplayProperty)
{
    // Property 1283 switches velocities to percentages only where it is
    // registered as 0; without an application they show as values.
    CMidiNumericBoundParam velocity(64, 0, 127, nullptr, 5, CString(), 10, 1283);
    EXPECT_FALSE(velocity.IsPercentageMode());
    EXPECT_STREQ(velocity.GetText().GetString(), "64");
    EXPECT_TRUE(velocity.SetText("100"));
    EXPECT_EQ(velocity.GetIntValue(), 100);
}

TEST(MidiParamTest, HexDataTakesUpperCasePairs)
{
    struct Case {
        const char* pszText;
        bool bAccepted;
        std::vector<BYTE> bytes;
    };
    const std::vector<BYTE> kept{0x01};
    for (const Case& c : {Case{"F0 7 AB", true, {0xF0, 0x07, 0xAB}}, Case{"F0 7 ab", false, kept}, Case{"", true, {}},
                          Case{"  43  10 ", true, {0x43, 0x10}}, Case{"F0G", false, kept},
                          // More digits than a byte holds: refused whole.
                          Case{"F0 123", false, kept}}) {
        CMidiHexDataParam param(kept, nullptr, 5);
        EXPECT_EQ(param.IsValidText(c.pszText), c.bAccepted || std::string(c.pszText) == "F0 123") << c.pszText;
        EXPECT_EQ(param.SetText(c.pszText), c.bAccepted) << c.pszText;
        EXPECT_EQ(param.GetBytes(), c.bytes) << c.pszText;
        EXPECT_EQ(param.IsModified(), c.bytes != kept) << c.pszText;
    }
    EXPECT_STREQ(CMidiHexDataParam({0xF0, 0x07}, nullptr, 5).GetText().GetString(), "F0 07 ");
    EXPECT_STREQ(CMidiHexDataParam({}, nullptr, 5).GetText().GetString(), "");
}

TEST(MidiParamTest, TextsAreCutToTheirLengthAndUnchangedOnesApplyNothing)
{
    CMidiStringParam text("abc", nullptr, 5, CString(), 3);
    EXPECT_TRUE(text.SetText("hello"));
    EXPECT_STREQ(text.GetText().GetString(), "hel");
    EXPECT_TRUE(text.IsModified());
    CMidiStringParam unlimited("abc", nullptr, 5);
    EXPECT_TRUE(unlimited.SetText("hello"));
    EXPECT_STREQ(unlimited.GetText().GetString(), "hello");
    // Without an event, or unchanged, there is nothing to apply.
    EXPECT_FALSE(unlimited.Apply(nullptr));
    CMidiNumericParam same(4, nullptr, 5);
    EXPECT_FALSE(same.IsModified());
}

TEST(MidiParamTest, ListParametersOfferTheirItemsAndTakeTheChosenOne)
{
    // parameter, value -> item count, first item, selected item's text;
    // then choosing item nChoose gives nChosen.
    struct Case {
        const char* pszName;
        CMidiNumericBoundParam* pParam;
        int nValue;
        size_t nItems;
        const char* pszFirst;
        const char* pszSelected;
        int nChoose;
        int nChosen;
    };
    CMidiKeySignatureParam key(nullptr, 5);
    CMidiTonalityParam tonality(nullptr, 6);
    CMidiMetrumNumerator numerator(nullptr, 5);
    CMidiMetrumDenominator denominator(nullptr, 6);
    CMidiPitchParam pitch(0, nullptr, 4);
    CMidiChannelParam channel(0, nullptr, 1);
    for (const Case& c : {Case{"key", &key, -3, 15, "7 b", "3 b", 14, 7}, Case{"key C", &key, 0, 15, "7 b", "C", 0, -7},
                          Case{"key sharps", &key, 2, 15, "7 b", "2 #", 7, 0},
                          Case{"tonality", &tonality, 1, 2, "major", "minor", 0, 0},
                          Case{"numerator", &numerator, 6, 32, "1", "6", 31, 32},
                          Case{"denominator", &denominator, 8, 7, "1", "8", 3, 8},
                          Case{"denominator 64", &denominator, 64, 7, "1", "64", 0, 1},
                          Case{"pitch", &pitch, 60, 128, "G-10", "C-5", 127, 0},
                          Case{"channel", &channel, 9, 16, "  1", " 10", 15, 15}}) {
        c.pParam->SetIntValue(c.nValue);
        std::vector<CString> items;
        int nSelected = -2;
        ASSERT_TRUE(c.pParam->GetListItems(&items, &nSelected)) << c.pszName;
        ASSERT_EQ(items.size(), c.nItems) << c.pszName;
        EXPECT_STREQ(items.front().GetString(), c.pszFirst) << c.pszName;
        ASSERT_TRUE(nSelected >= 0 && size_t(nSelected) < items.size()) << c.pszName;
        EXPECT_STREQ(items[size_t(nSelected)].GetString(), c.pszSelected) << c.pszName;
        // Pitches and channels show their numbers; the others their item.
        if (c.pParam != &pitch && c.pParam != &channel)
            EXPECT_STREQ(c.pParam->GetText().GetString(), c.pszSelected) << c.pszName;
        c.pParam->SelectItem(c.nChoose);
        EXPECT_EQ(c.pParam->GetIntValue(), c.nChosen) << c.pszName;
    }
    // A denominator that is no power of two selects no item; out of range
    // it is held to 1..64 like any bounded value.
    denominator.SetIntValue(6);
    std::vector<CString> items;
    int nSelected = 0;
    denominator.GetListItems(&items, &nSelected);
    EXPECT_EQ(nSelected, -1);
    denominator.SetIntValue(100);
    EXPECT_EQ(denominator.GetIntValue(), 64);
    key.SetIntValue(-9);
    EXPECT_STREQ(key.GetText().GetString(), "7 b");
    // Plain numbers are edited as text.
    EXPECT_FALSE(CMidiNumericBoundParam(0, 0, 127, nullptr, 5).GetListItems(&items, &nSelected));
}

} // namespace

