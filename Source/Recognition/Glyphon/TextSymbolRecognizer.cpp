/*
 * Builds text lines from classified component boxes, then repairs the symbols in place at the end
 * of the shared output vector. Run gets the boxes from CollectCandidates, seeds and grows lines
 * with StartLine and LineAccepts, and appends the members from index start on. ResolvePairs sorts
 * that tail by x, joins pieces through BestMerge, which classifies union boxes anew, and then
 * calls ComposeMarks, which joins marks by code and position without another classification.
 * RemoveSpecks comes last because tiny marks may still serve the joining steps. The repairs erase
 * entries of output_, so an index must be adjusted after each erase.
 */
#include "Recognition/Glyphon/TextSymbolRecognizer.h"

#include "Recognition/Glyphon/Networks.h"

#include <algorithm>
#include <initializer_list>

namespace glyphon {

namespace {

using Symbol = TextSymbolRecognizer::Symbol;

// X + W is one past the last column and Y + H one past the last row; comparisons that need the
// last pixel itself subtract 1.
int X(const Symbol& s) { return s->box.x; }
int Y(const Symbol& s) { return s->box.y; }
int W(const Symbol& s) { return s->box.width; }
int H(const Symbol& s) { return s->box.height; }
// Reads the best class without a size check; the constructor's minimum of one candidate is what
// makes this valid.
SymbolCode Code(const Symbol& s) { return s->candidates[0].code; }
float Score(const Symbol& s) { return s->candidates[0].score; }

// Both sides must be under 5 pixels: 4 by 4 is a speck, 2 by 5 is not.
bool IsSpeck(const Symbol& s)
{
    return W(s) < 5 && H(s) < 5;
}

bool OneOf(SymbolCode c, std::initializer_list<SymbolCode> codes)
{
    return std::find(codes.begin(), codes.end(), c) != codes.end();
}

// Whether outer covers inner wholly.
bool Encloses(const Symbol& outer, const Symbol& inner)
{
    // Shared edges count as inside, so two equal boxes enclose each other.
    return X(inner) >= X(outer) && X(inner) + W(inner) <= X(outer) + W(outer) && Y(inner) >= Y(outer)
        && Y(inner) + H(inner) <= Y(outer) + H(outer);
}

// K lies wholly above or below S with fewer than S's height rows between them.
bool VerticallyNext(const Symbol& s, const Symbol& k)
{
    // Inclusive last rows. With S on rows 20 to 29, a K ending on row 11 is near enough (20 - 11 =
    // 9 < 10), one ending on row 10 is not.
    const int kBottom = Y(k) + H(k) - 1;
    const int sBottom = Y(s) + H(s) - 1;
    return (kBottom < Y(s) && Y(s) - kBottom < H(s)) || (sBottom < Y(k) && Y(k) - sBottom < H(s));
}

// One accepted split: the union must be classified as merged with a score strictly above
// scoreAbove, and both pieces must fit their side. A code may appear in several rules, each with
// its own limit.
struct PairRule {
    SymbolCode merged;
    float scoreAbove;
    std::initializer_list<SymbolCode> left;
    std::initializer_list<SymbolCode> right;
    bool leftMayBeUnsure = false; // also any left symbol scoring below 0.01
    bool rightMayBeUnsure = false;
};

// Characters that the component split breaks into two known pieces.
const PairRule kPairRules[] = {
    {3, 0.91f, {13}, {13}},
    {37, 0.91f, {18, 42, 77}, {10}},
    {48, 0.87f, {9, 45}, {10}},
    {69, 0.79f, {9}, {94}},
    {70, 0.25f, {9, 36}, {31, 34}},
    {73, 0.63f, {42, 77, 94}, {77, 85}},
    {78, 0.92f, {79}, {18, 77}},
    {79, 0.68f, {42, 77, 83}, {18, 77}, true, true},
    {85, 0.48f, {93}, {15}},
    {86, 0.21f, {42, 77}, {77}},
    {88, 0.93f, {16, 46}, {83}},
    {88, 0.91f, {18, 42, 77}, {10}},
    {90, 0.59f, {61}, {13}},
};

// Decides whether R, the class of the union box, is a better reading than the left piece Q and the
// right piece S kept apart. General score tests come first, then dots, then the table of known
// splits.
bool MergedPairHolds(const Symbol& r, const Symbol& q, const Symbol& s)
{
    // R wins if it repeats one piece's class at no lower score while the other piece is below
    // 0.99, or if it scores at least as high as both and both are below 0.67. Pieces of 0.5 and
    // 0.6 thus give way to a union of 0.6 or more.
    const bool sameAsOne = (Code(r) == Code(q) && Score(r) >= Score(q) && Score(s) < 0.99f)
        || (Code(r) == Code(s) && Score(r) >= Score(s) && Score(q) < 0.99f)
        || (Score(r) >= Score(q) && Score(r) >= Score(s) && Score(q) < 0.67f && Score(s) < 0.67f);
    // Classes 78 and 88 are held back from this general test; they can pass only through the dot
    // tests or a table rule.
    if (sameAsOne && IsAlphanumeric(Code(r)) && Code(r) != 78 && Code(r) != 88)
        return true;
    // A dot is swallowed only when the neighbour keeps its class and its score really rises; an
    // equal score leaves both.
    if (Code(s) == code::Dot && Code(r) == Code(q) && Score(r) > Score(q))
        return true;
    if (Code(q) == code::Dot && Code(r) == Code(s) && Score(r) > Score(s))
        return true;
    // The search goes on after a rule that does not fit, since a later one may name the same
    // merged code: 88 from 42 and 10 fails the row for 16 and 46 but can pass the next.
    for (const PairRule& rule : kPairRules) {
        if (Code(r) != rule.merged || !(Score(r) > rule.scoreAbove))
            continue;
        const bool leftFits = OneOf(Code(q), rule.left) || (rule.leftMayBeUnsure && Score(q) < 0.01f);
        const bool rightFits = OneOf(Code(s), rule.right) || (rule.rightMayBeUnsure && Score(s) < 0.01f);
        if (leftFits && rightFits)
            return true;
    }
    return false;
}

} // namespace

// The network, component list and output are held by reference, so they must outlive this task. A
// candidate count of 0 is raised to 1 because the code reads candidates[0] freely.
TextSymbolRecognizer::TextSymbolRecognizer(std::shared_ptr<Image> image, const SymbolBox& area, LearnedNet& network,
                                           const VerObjectList& components, std::vector<Symbol>& output,
                                           std::uint32_t candidateCount)
    : RecogTask(std::move(image)), area_(area), network_(network), components_(components), output_(output),
      candidateCount_(std::max(candidateCount, 1u))
{
}

TextSymbolRecognizer::~TextSymbolRecognizer() = default;

// Makes a new record for the box and lets the network fill it. It dereferences image_, which Run
// has checked beforehand.
Symbol TextSymbolRecognizer::ClassifyBox(const SymbolBox& box)
{
    auto symbol = std::make_shared<ComplexSymbolData>(box, candidateCount_);
    network_.Classify(*image_, *symbol);
    return symbol;
}

bool TextSymbolRecognizer::Run()
{
    if (!image_)
        return true;
    std::vector<TextLine> lines;
    std::vector<Symbol> others;
    // Only letters and digits above 0.95 may shape a line. The test LineAccepts also inserts the
    // symbol and moves the line's heights, and find_if stops at the first success, so a symbol
    // joins one line at most.
    for (const Symbol& candidate : CollectCandidates()) {
        if (Score(candidate) > 0.95f && IsAlphanumeric(Code(candidate))) {
            const auto accepting = std::find_if(lines.begin(), lines.end(),
                                                [&](TextLine& line) { return LineAccepts(line, candidate); });
            if (accepting == lines.end())
                lines.push_back(StartLine(candidate));
        } else {
            others.push_back(candidate);
        }
    }
    // The remaining symbols join the first line whose rows they overlap and whose ends they
    // approach within the widest seed or accepted character. With right = 200 and widest = 12, a
    // mark starting at 211 joins and one at 212 does not. Each addition stretches the line for
    // later marks; a symbol that fits no line is dropped.
    for (const Symbol& other : others) {
        for (TextLine& line : lines) {
            if (X(other) - line.widest < line.right && X(other) + W(other) + line.widest > line.left
                && Y(other) < line.descender && Y(other) + H(other) > line.ascender) {
                InsertByX(line.members, other);
                line.left = std::min(line.left, X(other));
                line.right = std::max(line.right, X(other) + W(other));
                break;
            }
        }
    }
    std::vector<Symbol> working;
    for (TextLine& line : lines) {
        RemoveEnclosedMarks(line);
        working.insert(working.end(), line.members.begin(), line.members.end());
    }
    // The output may already hold symbols. The repair steps get start as their lower bound so that
    // those earlier entries are neither moved nor merged.
    const std::size_t start = output_.size();
    output_.insert(output_.end(), working.begin(), working.end());
    ResolvePairs(start);
    RemoveSpecks(start);
    return true;
}

// The border test is strict on all four sides: in an area with x = 0 and width 100, a box must lie
// within columns 1 to 98.
std::vector<Symbol> TextSymbolRecognizer::CollectCandidates()
{
    std::vector<Symbol> candidates;
    for (const auto& component : components_) {
        const SymbolBox box = component->Bounds();
        // A component touching the area's border is not taken.
        if (area_.x < box.x && area_.y < box.y && box.x + box.width - 1 < area_.x + area_.width - 1
            && box.y + box.height - 1 < area_.y + area_.height - 1)
            candidates.push_back(ClassifyBox(box));
    }
    return candidates;
}

// Derives four height lines from one character, taking the zones above, within and below the small
// letters as equally high. A tall seed on 100 to 120, a tall descending one on 100 to 130, a
// descending one on 110 to 130 and a plain one on 110 to 120 all give 100, 110, 120 and 130.
TextSymbolRecognizer::TextLine TextSymbolRecognizer::StartLine(const Symbol& seed)
{
    TextLine line;
    line.left = X(seed);
    line.right = X(seed) + W(seed);
    line.widest = W(seed);
    line.members.push_back(seed);
    const int t = Y(seed);
    const int b = Y(seed) + H(seed);
    const int m = (t + b) / 2;
    const bool tall = IsTallCharacter(Code(seed));
    const bool descends = HasDescender(Code(seed));
    if (tall && !descends) {
        line.ascender = t;
        line.meanline = m;
        line.baseline = b;
        line.descender = 2 * b - m;
    } else if (tall) {
        line.ascender = t;
        line.meanline = (2 * t + b) / 3;
        line.baseline = 2 * line.meanline - t;
        line.descender = b;
    } else if (descends) {
        line.ascender = 2 * t - m;
        line.meanline = t;
        line.baseline = m;
        line.descender = b;
    } else {
        line.ascender = 2 * t - b;
        line.meanline = t;
        line.baseline = b;
        line.descender = 2 * b - t;
    }
    return line;
}

// Tests only the vertical fit, so characters far apart in x can share a line. On success it
// changes the line; on failure the line is untouched.
bool TextSymbolRecognizer::LineAccepts(TextLine& line, const Symbol& symbol)
{
    const int t = Y(symbol);
    const int b = Y(symbol) + H(symbol);
    const bool tall = IsTallCharacter(Code(symbol));
    const bool descends = HasDescender(Code(symbol));
    const bool topFits = tall ? t < line.meanline : (line.ascender < t && t < line.baseline);
    const bool bottomFits = descends ? b > line.baseline : (line.meanline < b && b < line.descender);
    if (!topFits || !bottomFits)
        return false;
    // Ascender and descender only move outwards, while meanline and baseline drift halfway to the
    // new edge: a meanline of 110 and a top of 114 give 112.
    InsertByX(line.members, symbol);
    if (tall)
        line.ascender = std::min(line.ascender, t);
    else if (line.meanline != t)
        line.meanline = (line.meanline + t) / 2;
    if (descends)
        line.descender = std::max(line.descender, b);
    else if (line.baseline != b)
        line.baseline = (line.baseline + b) / 2;
    line.left = std::min(line.left, X(symbol));
    line.right = std::max(line.right, X(symbol) + W(symbol));
    line.widest = std::max(line.widest, W(symbol));
    return true;
}

void TextSymbolRecognizer::InsertByX(std::vector<Symbol>& members, const Symbol& symbol)
{
    // Inserting before the first larger x keeps the list sorted, with equal x in order of arrival.
    // RemoveEnclosedMarks relies on this order.
    const auto at = std::find_if(members.begin(), members.end(), [&](const Symbol& m) { return X(m) > X(symbol); });
    members.insert(at, symbol);
}

// Drops marks whose box lies inside another member, such as fragments within a letter. Letters and
// digits are never dropped here. Both scans stop at the first member that does not overlap the
// mark in x.
void TextSymbolRecognizer::RemoveEnclosedMarks(TextLine& line)
{
    std::vector<Symbol>& members = line.members;
    for (std::size_t i = 0; i < members.size();) {
        const Symbol& mark = members[i];
        bool enclosed = false;
        if (!IsAlphanumeric(Code(mark))) {
            for (std::size_t k = i; k-- > 0 && !enclosed;) {
                if (!(X(members[k]) + W(members[k]) > X(mark)))
                    break;
                enclosed = Encloses(members[k], mark);
            }
            for (std::size_t k = i + 1; k < members.size() && !enclosed; ++k) {
                if (!(X(members[k]) < X(mark) + W(mark)))
                    break;
                enclosed = Encloses(members[k], mark);
            }
        }
        if (enclosed)
            members.erase(members.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}

void TextSymbolRecognizer::ResolvePairs(std::size_t start)
{
    // Symbols of all the lines are now mixed by x, so neighbours in the vector may lie on
    // different rows; the pair searches therefore test rows themselves.
    std::stable_sort(output_.begin() + std::ptrdiff_t(start), output_.end(), [](const Symbol& a, const Symbol& b) {
        return X(a) != X(b) ? X(a) < X(b) : Y(a) < Y(b);
    });
    for (std::size_t i = start; i < output_.size();) {
        const std::optional<Merge> merge = BestMerge(start, i);
        if (!merge) {
            ++i;
            continue;
        }
        // Replacing comes before erasing, because the erase can shift the replace index. When slot
        // i itself was replaced, i is not advanced, so a joined piece can join again and a
        // character in three parts can grow step by step.
        output_[merge->replace] = merge->symbol;
        output_.erase(output_.begin() + std::ptrdiff_t(merge->remove));
        if (merge->replace != i)
            ++i;
    }
    ComposeMarks(start);
}

// Finds the merge for the entry b without changing the list. The result names the slot to
// overwrite and the slot to erase. It looks ahead recursively: a partner p that would itself merge
// with k2 competes with the pair b and p. The recursion ends because MergeNeighbour returns an
// index above b.
std::optional<TextSymbolRecognizer::Merge> TextSymbolRecognizer::BestMerge(std::size_t start, std::size_t b)
{
    const Symbol q0 = output_[b];
    // Symbols of five rows or fewer do not search for a dot or tail; a taller part has to find
    // them.
    if (H(q0) > 5) {
        if (const std::optional<Partner> r = MergeDotOrTail(start, b))
            return Merge{r->symbol, b, r->index};
    }
    const std::optional<Partner> q = MergeNeighbour(b);
    if (!q)
        return std::nullopt;
    const std::size_t p = q->index;
    const std::optional<Merge> r2 = BestMerge(start, p);
    if (r2 && r2->replace == p) {
        const std::size_t k2 = r2->remove;
        // A nearly unreadable b beside a good k2 is taken as a fragment of p, so k2 stays on its
        // own.
        if (Score(q0) < 0.1f && Score(output_[k2]) > 0.5f && Score(q->symbol) > 0.5f)
            return Merge{q->symbol, b, p};
        // Tries all three pieces as one. If the class stays that of b and p joined, the wide box
        // is taken; p keeps its slot for now, with its box inside the new one.
        const Symbol t = ClassifyBox(UnionBox(UnionBox(q0->box, output_[p]->box), output_[k2]->box));
        if (Code(t) == Code(q->symbol)
            || (Code(t) == 78 && Score(t) > 0.96f && Code(q->symbol) == 79 && Code(r2->symbol) == 86))
            return Merge{t, b, k2};
        // Compares the two ways to split three pieces by their score sums. For b 0.3 with p+k2 0.9
        // against b+p 0.7 with k2 0.2, 1.2 beats 0.9, so p and k2 are joined and b stays.
        if (Score(q0) + Score(r2->symbol) > Score(q->symbol) + Score(output_[k2]))
            return Merge{r2->symbol, p, k2};
        return Merge{q->symbol, b, p};
    }
    return Merge{q->symbol, b, p};
}

// Looks to the right of b for a piece sharing at least one row, and returns the surviving symbol
// with the index to remove.
std::optional<TextSymbolRecognizer::Partner> TextSymbolRecognizer::MergeNeighbour(std::size_t b)
{
    const Symbol q = output_[b];
    for (std::size_t j = b + 1; j < output_.size(); ++j) {
        const Symbol s = output_[j];
        // Up to 4 empty columns are bridged. Since the list is sorted by x, a wider gap ends the
        // search.
        if (X(s) - (X(q) + W(q)) > 4)
            return std::nullopt;
        if (Y(q) + H(q) - 1 < Y(s) || Y(s) + H(s) <= Y(q))
            continue; // no row in common
        // An enclosed box needs no new classification: the outer symbol is kept as it is if the
        // inner one is a speck, scores lower or has one of the listed codes. Otherwise both stay
        // and the search moves on.
        if (X(q) <= X(s) && Encloses(q, s)) {
            if (IsSpeck(s) || Score(q) > Score(s) || Code(s) == code::Dot || Code(s) == code::Greater)
                return Partner{q, j};
            continue;
        }
        if (X(s) <= X(q) && Encloses(s, q)) {
            if (IsSpeck(q) || Score(s) > Score(q) || Code(q) == code::Dot)
                return Partner{s, j};
            continue;
        }
        const SymbolBox u = UnionBox(q->box, s->box);
        // Unions under 6 pixels in either direction are not offered to the network.
        if (u.width < 6 || u.height < 6)
            continue;
        const Symbol r = ClassifyBox(u);
        if (MergedPairHolds(r, q, s))
            return Partner{r, j};
    }
    return std::nullopt;
}

// Joins a stroke with a piece wholly above or below it. Only doubtful symbols or the listed
// stroke-like codes start the costly trial classifications.
std::optional<TextSymbolRecognizer::Partner> TextSymbolRecognizer::MergeDotOrTail(std::size_t start, std::size_t d)
{
    const Symbol s = output_[d];
    const int lastColumn = X(s) + W(s) - 1;
    // Dots of i and j.
    if (Score(s) < 0.01f || OneOf(Code(s), {10, 13, 18, 42, 43, 61, 62, 65, 77, 85, 93})) {
        // Steps back to the first entry starting less than 10 columns left of S, as a dot may
        // begin before its stem: for x = 20 that reaches back to x = 11. If there is none, the
        // search starts after d.
        std::size_t c = d + 1;
        for (std::size_t k = d; k-- > start;) {
            if (!(X(s) - X(output_[k]) < 10))
                break;
            c = k;
        }
        for (std::size_t k = c; k < output_.size() && X(output_[k]) <= lastColumn; ++k) {
            if (k == d || !VerticallyNext(s, output_[k]))
                continue;
            const Symbol t = ClassifyBox(UnionBox(s->box, output_[k]->box));
            if (Score(t) > 0.21f && (Code(t) == 74 || Code(t) == 75))
                return Partner{t, k};
        }
    }
    // Tails of g.
    if (Score(s) < 0.01f || Code(s) == 78) {
        // Unlike the dot search, this one looks only at entries after d.
        for (std::size_t k = d + 1; k < output_.size() && X(output_[k]) <= lastColumn; ++k) {
            if (!VerticallyNext(s, output_[k]))
                continue;
            const Symbol t = ClassifyBox(UnionBox(s->box, output_[k]->box));
            if (Score(t) > 0.46f && Code(t) == 72)
                return Partner{t, k};
        }
    }
    return std::nullopt;
}

// Marks are composed after the pairs are settled. The index goes by reference into each helper,
// because erasing an earlier entry moves the current symbol down by one. A composed quote, colon
// or semicolon skips the remaining tests.
void TextSymbolRecognizer::ComposeMarks(std::size_t start)
{
    for (std::size_t i = start; i < output_.size(); ++i) {
        if (!(Score(output_[i]) > 0.4f))
            continue;
        if (ComposeDoubleQuote(start, i) || ComposeColon(start, i) || ComposeSemicolon(start, i))
            continue;
        MarkDiaeresis(start, i);
        ComposeExclamation(start, i);
    }
}

// Keeps i on the same symbol: with i = 5, erasing entry 2 makes it 4, while erasing entry 7 leaves
// it.
void TextSymbolRecognizer::EraseAt(std::size_t k, std::size_t& i)
{
    output_.erase(output_.begin() + std::ptrdiff_t(k));
    if (k < i)
        --i;
}

void TextSymbolRecognizer::Compose(std::size_t& i, std::size_t k, SymbolCode code)
{
    // A copy of the pointer, not a reference into the vector. The shared record is changed in
    // place and keeps its old score.
    const Symbol r = output_[i];
    r->candidates[0].code = code;
    r->box = UnionBox(r->box, output_[k]->box);
    EraseAt(k, i);
}

bool TextSymbolRecognizer::ComposeDoubleQuote(std::size_t start, std::size_t& i)
{
    const Symbol r = output_[i];
    if (!(Score(r) >= 0.9f) || !OneOf(Code(r), {8, 13, 65}))
        return false;
    for (std::size_t k = start; k < output_.size(); ++k) {
        const Symbol& p = output_[k];
        if (k == i || !(Score(p) >= 0.75f) || !OneOf(Code(p), {8, 13, 65}))
            continue;
        // The second mark must start between R's last column and one further width, and stay
        // within half R's height above and below. For x = 10 and width 4, it may start at columns
        // 13 to 17.
        if (X(r) + W(r) - 1 <= X(p) && X(p) <= X(r) + 2 * W(r) - 1 && Y(p) >= Y(r) - H(r) / 2
            && Y(p) + H(p) - 1 <= Y(r) + H(r) + H(r) / 2 - 1) {
            Compose(i, k, code::DoubleQuote);
            return true;
        }
    }
    return false;
}

bool TextSymbolRecognizer::ComposeColon(std::size_t start, std::size_t& i)
{
    const Symbol r = output_[i];
    if (!(Score(r) >= 0.9f) || Code(r) != code::Dot)
        return false;
    auto columnsFit = [&](const Symbol& p) {
        return X(p) >= X(r) - W(r) / 2 && X(p) + W(p) - 1 <= X(r) + W(r) + W(r) / 2 - 1;
    };
    auto isPartner = [&](std::size_t k) {
        const Symbol& p = output_[k];
        return k != i && Score(p) >= 0.75f && Code(p) == code::Dot && columnsFit(p);
    };
    // Looks for the lower dot first, then for an upper one. With R on rows 50 to 53, a lower dot
    // may start on rows 54 to 61 and an upper one may end on rows 42 to 49.
    for (std::size_t k = start; k < output_.size(); ++k) {
        const Symbol& p = output_[k];
        if (isPartner(k) && Y(r) + H(r) - 1 < Y(p) && Y(p) <= Y(r) + 3 * H(r) - 1) {
            Compose(i, k, code::Colon);
            return true;
        }
    }
    for (std::size_t k = start; k < output_.size(); ++k) {
        const Symbol& p = output_[k];
        if (isPartner(k) && Y(r) - 2 * H(r) <= Y(p) + H(p) - 1 && Y(p) + H(p) - 1 < Y(r)) {
            Compose(i, k, code::Colon);
            return true;
        }
    }
    return false;
}

// R is the upper dot here and the partner below it must have a comma-like code; the reverse order
// is not searched, so the mark is composed only when i reaches the dot.
bool TextSymbolRecognizer::ComposeSemicolon(std::size_t start, std::size_t& i)
{
    const Symbol r = output_[i];
    if (!(Score(r) >= 0.9f) || Code(r) != code::Dot)
        return false;
    for (std::size_t k = start; k < output_.size(); ++k) {
        const Symbol& p = output_[k];
        if (k == i || !(Score(p) >= 0.75f) || !OneOf(Code(p), {8, 13, 65}))
            continue;
        if (X(p) >= X(r) - W(r) / 2 && X(p) + W(p) - 1 <= X(r) + W(r) + W(r) / 2 - 1 && Y(r) + H(r) - 1 < Y(p)
            && Y(p) <= Y(r) + 3 * H(r) - 1) {
            Compose(i, k, code::Semicolon);
            return true;
        }
    }
    return false;
}

bool TextSymbolRecognizer::ComposeExclamation(std::size_t start, std::size_t& i)
{
    const Symbol r = output_[i];
    if (!(Score(r) >= 0.9f) || !OneOf(Code(r), {18, 42, 77, 93}))
        return false;
    // The dot's top may lie at most half the stroke's height below its last row: a stroke on rows
    // 10 to 29 takes a dot starting on rows 30 to 39. The cast drops a fraction.
    const int lowest = static_cast<int>(float(H(r)) * 0.5f + float(Y(r) + H(r) - 1));
    for (std::size_t k = start; k < output_.size(); ++k) {
        const Symbol& p = output_[k];
        if (k == i || !(Score(p) >= 0.75f) || Code(p) != code::Dot)
            continue;
        if (X(p) >= X(r) - 1 && X(p) + W(p) - 1 <= X(r) + W(r) && Y(r) + H(r) - 1 < Y(p) && Y(p) <= lowest) {
            Compose(i, k, code::Exclamation);
            return true;
        }
    }
    return false;
}

// Needs two marks within the letter's columns, ending between half a letter height above its top
// and its top row. With fewer than two, nothing changes.
bool TextSymbolRecognizer::MarkDiaeresis(std::size_t start, std::size_t& i)
{
    const Symbol r = output_[i];
    if (!(Score(r) >= 0.9f) || !OneOf(Code(r), {34, 48, 54, 66, 80, 86}))
        return false;
    std::vector<std::size_t> marks;
    for (std::size_t k = start; k < output_.size() && marks.size() < 2; ++k) {
        const Symbol& p = output_[k];
        if (k == i || !(Score(p) > 0.75f) || !OneOf(Code(p), {8, 13, 15, 65}))
            continue;
        const int bottom = Y(p) + H(p) - 1;
        if (X(p) >= X(r) && X(p) + W(p) - 1 <= X(r) + W(r) - 1 && bottom >= Y(r) - H(r) / 2 && bottom <= Y(r))
            marks.push_back(k);
    }
    if (marks.size() < 2)
        return false;
    // The letter keeps its code and only gains the flag. The box grows upwards while its bottom
    // stays, and top is read before the marks are erased.
    r->candidates[0].flags |= kCandidateDiaeresis;
    const int bottom = Y(r) + H(r);
    const int top = std::min(Y(output_[marks[0]]), Y(output_[marks[1]]));
    r->box.y = std::min(r->box.y, top);
    r->box.height = bottom - r->box.y;
    EraseAt(marks[1], i); // the later one first, so the earlier index stays valid
    EraseAt(marks[0], i);
    return true;
}

// Tiny symbols survive only with one of the listed codes; larger ones stay whatever their code.
void TextSymbolRecognizer::RemoveSpecks(std::size_t start)
{
    for (std::size_t k = start; k < output_.size();) {
        if (IsSpeck(output_[k]) && !OneOf(Code(output_[k]), {8, 13, 15, 65}))
            output_.erase(output_.begin() + std::ptrdiff_t(k));
        else
            ++k;
    }
}

} // namespace glyphon
