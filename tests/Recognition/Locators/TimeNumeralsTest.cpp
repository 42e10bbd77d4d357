// Time signatures read digit by digit on a drawn staff of space 20 (lines
// at rows 100, 120, ... 180): the digits are blocks, and the classifier
// names each by the column it starts at, so that what is tested is how the
// ink is cut into digits and the digits into a fraction.
#include "Recognition/Locators/TimeNumerals.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {
namespace {

struct DrawnDigit {
    int left, right, value;
    bool upper;
};

struct FractionCase {
    std::string name;
    std::vector<DrawnDigit> digits;
    std::pair<int, int> fraction;
};

} // namespace

TEST(TimeNumerals, StackedNumbersAreCutIntoDigitsAndReadAsAFraction)
{
    const std::vector<FractionCase> cases = {
        {"one digit over one", {{100, 130, 3, true}, {100, 130, 4, false}}, {3, 4}},
        {"two digits apart", {{100, 124, 1, true}, {128, 160, 6, true}, {114, 146, 4, false}}, {16, 4}},
        // Set touching, the two are cut at their thinnest column.
        {"two digits touching", {{100, 132, 2, true}, {132, 164, 4, true}, {116, 148, 4, false}}, {24, 4}},
        // 3+2 over 8: the plus sign between lies on a line but for specks.
        {"digits a space apart", {{100, 124, 3, true}, {150, 174, 2, true}, {124, 150, 8, false}}, {-1, -1}},
        {"a denominator no power of two", {{100, 130, 3, true}, {100, 130, 3, false}}, {-1, -1}},
        {"no denominator", {{100, 130, 3, true}}, {-1, -1}},
        {"numbers not over each other", {{100, 130, 3, true}, {190, 220, 4, false}}, {-1, -1}},
    };
    const std::vector<int> lines = {100, 120, 140, 160, 180};
    for (const FractionCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestPage page(300, 260);
        for (int y : lines)
            page.Fill(0, y - 1, 300, y + 2);
        std::map<std::pair<int, bool>, int> values;
        IntRect run;
        for (const DrawnDigit& d : c.digits) {
            const int top = d.upper ? 101 : 142, bottom = d.upper ? 139 : 180;
            page.Fill(d.left, top, d.right, bottom);
            // The digit is thinner at its edges, as a numeral's curves are.
            page.Fill(d.left, top, d.left + 2, bottom, false);
            page.Fill(d.left, top + 8, d.left + 2, bottom - 8);
            values[{d.left, d.upper}] = d.value;
            const IntRect r{d.left, top, d.right, bottom};
            run = run.IsEmpty() ? r : IntRect{std::min(run.left, r.left), std::min(run.top, r.top),
                                               std::max(run.right, r.right), std::max(run.bottom, r.bottom)};
        }
        const CTimeNumeralReader reader([&](int x, int y) { return x >= 0 && y >= 0 && x < 300 && y < 260 && page.Get(x, y); },
                                        lines, 20, [&](const IntRect& digit, const IntRect&) {
                                            // The cut may fall a column or two off the drawn edge.
                                            for (const auto& [key, value] : values)
                                                if (std::abs(digit.left - key.first) <= 3 &&
                                                    key.second == (digit.top < 140))
                                                    return value;
                                            return -1;
                                        });
        EXPECT_EQ(reader.Read(run), c.fraction);
    }
}

} // namespace qv::test
