/*
 * A bilevel image goes in and text lines of small component images come out, through one fixed
 * sequence of passes started by Run. Extraction empties the image as it goes, and the passes after
 * it share one component list kept in order of top edge. That order lets the distance loops stop
 * early, and joining keeps it because the earlier component's top stays the top of the union. The
 * gaps between components are measured before joining, whose rules weigh them against each other.
 * Line building comes last and copies the joined components into lines.
 */
#include "Recognition/ocr/TextComponents.h"

#include "Image/Image.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <utility>

namespace qv {

namespace {

constexpr int kMaxComponentWidth = 350;
constexpr int kMaxComponentHeight = 250;
// Joining and line building look at most this far down.
constexpr int kReach = 100;

// The leftmost pixel is the highest bit of its byte: x = 10 is read from byte 1 with a shift of 5.
bool Bit(const BYTE* pRow, int x)
{
    return (pRow[x >> 3] >> (7 - (x & 7))) & 1;
}

void ClearBit(BYTE* pRow, int x)
{
    pRow[x >> 3] = BYTE(pRow[x >> 3] & ~(0x80 >> (x & 7)));
}

// A new image of the size with no ink.
std::shared_ptr<CImage> BlankImage(int nWidth, int nHeight)
{
    auto image = std::make_shared<CImage>(nWidth, nHeight);
    image->Fill(0);
    return image;
}

int CentreY(const TextComponent& c)
{
    return c.y + c.height / 2;
}

} // namespace

// The union is drawn into a new image because copies of the record share the old one. Boxes
// spanning columns 10 to 14 and 12 to 20 give a width of 20 - 10 + 1 = 11. The gaps and the umlaut
// mark stay those of this component.
void TextComponent::Absorb(const TextComponent& other)
{
    const int nLeft = std::min(x, other.x), nTop = std::min(y, other.y);
    const int nRight = std::max(Right(), other.Right()), nBottom = std::max(Bottom(), other.Bottom());
    std::shared_ptr<CImage> joined = BlankImage(nRight - nLeft + 1, nBottom - nTop + 1);
    // Both components' ink is kept where their boxes overlap: a dot inside a
    // letter's box must not blank the letter's pixels there.
    for (const TextComponent* part : std::initializer_list<const TextComponent*>{this, &other}) {
        if (!part->image)
            continue;
        for (int j = 0; j < part->height; ++j)
            for (int i = 0; i < part->width; ++i)
                if (part->image->GetPixel(i, j))
                    joined->SetPixel(part->x - nLeft + i, part->y - nTop + j, 1);
    }
    // The box may change only now: the loop above reads this component's old position while
    // copying its pixels.
    x = nLeft;
    y = nTop;
    width = nRight - nLeft + 1;
    height = nBottom - nTop + 1;
    image = std::move(joined);
    // The joined component's ink is both parts', so that the reader's test
    // for ink lost to a neighbour compares like with like.
    inkCount += other.inkCount;
    // The shape has changed, so the cached dot answer no longer holds and the test must run again.
    dotLike = -1;
}

// Each set pixel met in the scan starts a breadth-first fill that gathers everything touching it,
// diagonals included. An image without pixel data gives an empty list.
std::vector<TextComponent> ExtractComponents(CImage& image)
{
    std::vector<TextComponent> components;
    if (!image.GetImage())
        return components;
    const int nWidth = image.GetWidth(), nHeight = image.GetHeight();
    const int nRowBytes = (nWidth + 7) / 8;
    std::deque<std::pair<int, int>> queue;
    std::vector<std::pair<int, int>> points;
    for (int y = 0; y < nHeight; ++y) {
        BYTE* pRow = image.GetRow(y);
        for (int nByte = 0; nByte < nRowBytes; ++nByte) {
            if (pRow[nByte] == 0)
                continue;
            // The last byte of a row can hold bits beyond the width; the limit keeps them from
            // being read as pixels.
            for (int x = nByte * 8; x < std::min(nByte * 8 + 8, nWidth); ++x) {
                if (!Bit(pRow, x))
                    continue;
                points.clear();
                queue.clear();
                queue.emplace_back(x, y);
                // A pixel is cleared when it is queued, not when it is taken out. Otherwise
                // several neighbours could queue it and the ink count would be too high.
                ClearBit(pRow, x);
                int minX = x, maxX = x, minY = y, maxY = y;
                while (!queue.empty()) {
                    const auto [px, py] = queue.front();
                    queue.pop_front();
                    points.emplace_back(px, py);
                    for (int ny = std::max(py - 1, 0); ny <= std::min(py + 1, nHeight - 1); ++ny) {
                        BYTE* pNeighbours = image.GetRow(ny);
                        for (int nx = std::max(px - 1, 0); nx <= std::min(px + 1, nWidth - 1); ++nx) {
                            if (!Bit(pNeighbours, nx))
                                continue;
                            ClearBit(pNeighbours, nx);
                            queue.emplace_back(nx, ny);
                            minX = std::min(minX, nx);
                            maxX = std::max(maxX, nx);
                            minY = std::min(minY, ny);
                            maxY = std::max(maxY, ny);
                        }
                    }
                }
                const int w = maxX - minX + 1, h = maxY - minY + 1;
                // A shape that is too large is skipped only after its fill, so its pixels are gone
                // and the scan does not meet it again.
                if (w > kMaxComponentWidth || h > kMaxComponentHeight)
                    continue;
                TextComponent component;
                component.x = minX;
                component.y = minY;
                component.width = w;
                component.height = h;
                component.image = BlankImage(w, h);
                for (const auto& [px, py] : points)
                    component.image->SetPixel(px - minX, py - minY, 1);
                component.inkCount = int(points.size());
                components.push_back(std::move(component));
            }
        }
    }
    return components;
}

TextComponentSet::TextComponentSet() = default;

TextComponentSet::~TextComponentSet() = default;

void TextComponentSet::SetImage(std::unique_ptr<CImage> image)
{
    m_image = std::move(image);
    m_imageHeight = m_image && m_image->GetImage() ? m_image->GetHeight() : 0;
}

void TextComponentSet::SetAreas(const std::list<CRect>& areas)
{
    m_areas = areas;
}

// A dot is nearly square and almost full of ink once its rim is left out. A 10 by 10 component
// loses 2 pixels on each side, and of the 36 left at least 33 must be set.
bool TextComponentSet::IsDotLike(TextComponent& c) const
{
    if (c.dotLike >= 0)
        return c.dotLike == 1;
    // The no is stored first, so that each early return below leaves it cached.
    c.dotLike = 0;
    const double r = double(c.width) / c.height;
    // Larger shapes must be closer to square: 10 by 8 (1.25) is refused, while 9 by 7 (1.29)
    // passes under the wider limits.
    const bool bLarge = std::max(c.width, c.height) > 9;
    if (bLarge ? (r < 0.8 || r > 1.2) : (r < 0.65 || r > 1.4))
        return false;
    // At least two image rows must lie below the component.
    if (c.y + c.height > m_imageHeight - 2)
        return false;
    const int border = c.width > 4 && c.height > 4 ? 2 : c.width > 2 && c.height > 2 ? 1 : 0;
    const int w = c.width - 2 * border, h = c.height - 2 * border;
    if (w <= 0 || h <= 0 || !c.image)
        return false;
    int n = 0;
    for (int j = border; j < c.height - border; ++j)
        for (int i = border; i < c.width - border; ++i)
            n += c.image->GetPixel(i, j);
    c.dotLike = n >= 0.9 * w * h ? 1 : 0;
    return c.dotLike == 1;
}

// The image has no ink left after a run, so another run needs a new SetImage first.
void TextComponentSet::Run()
{
    m_components.clear();
    m_lines.clear();
    if (!m_image)
        return;
    m_components = ExtractComponents(*m_image);
    // The measure is the box, not the ink: 2 by 4 goes, 3 by 3 stays.
    std::erase_if(m_components, [](const TextComponent& c) { return c.width * c.height < 9; });
    auto byY = [](const TextComponent& a, const TextComponent& b) { return a.y < b.y; };
    std::sort(m_components.begin(), m_components.end(), byY);
    FilterByAreas();
    std::sort(m_components.begin(), m_components.end(), byY);
    MeasureGapsBelow();
    JoinMarks();
    ExtractLines();
}

void TextComponentSet::FilterByAreas()
{
    if (m_areas.empty())
        return;
    auto area = m_areas.begin();
    std::vector<TextComponent> kept;
    kept.reserve(m_components.size());
    for (TextComponent& c : m_components) {
        // Components come by growing top, so once one starts below the last area, no later one can
        // lie inside any.
        if (c.y > area->bottom && ++area == m_areas.end())
            break;
        // Components that straddle an area's edge (a note's stem reaching
        // out of a staff) are not text.
        if (c.y >= area->top && c.Bottom() <= area->bottom)
            kept.push_back(std::move(c));
    }
    m_components = std::move(kept);
}

void TextComponentSet::MeasureGapsBelow()
{
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        TextComponent& p = m_components[i];
        for (std::size_t j = i + 1; j < m_components.size(); ++j) {
            const TextComponent& q = m_components[j];
            // The distance is one more than the blank rows between: p at y 10 with height 5 and q
            // at y 20 give 6. It is zero or negative where the two share rows.
            const int d = q.y - (p.y + p.height) + 1;
            if (d > kReach)
                break;
            if (p.x >= q.x && p.Right() <= q.x + q.width + 4)
                p.gapBelow = std::min(p.gapBelow, d);
        }
    }
}

// A component takes in at most one other during its turn. The break after a join is also needed
// because the erase has moved the later components down one index.
void TextComponentSet::JoinMarks()
{
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        for (std::size_t j = i + 1; j < m_components.size(); ++j) {
            TextComponent& q = m_components[i];
            TextComponent& r = m_components[j];
            const int h = r.y - (q.y + q.height) + 1;
            if (h > kReach)
                break;
            if (q.x < r.x && r.y < q.y + q.height - 1 && q.y < r.y - r.height)
                r.gapLeft = std::min(r.gapLeft, r.x - q.Right());
            // A component lying farther down than the nearest one that covers q is not tried.
            if (q.gapBelow >= h && TryJoin(i, j, h))
                break;
        }
    }
}

// Needs qi < ri, so that q is the upper one and its index survives the erase of r. The rules
// depend on order: a pair side by side first, then r wholly below q, then r inside q's box.
bool TextComponentSet::TryJoin(std::size_t qi, std::size_t ri, int h)
{
    TextComponent& q = m_components[qi];
    TextComponent& r = m_components[ri];
    auto join = [&] {
        q.Absorb(r);
        m_components.erase(m_components.begin() + std::ptrdiff_t(ri));
    };

    // The two dots of an umlaut, side by side.
    if (IsDotLike(q) && IsDotLike(r) && 2 * (r.y - q.y) < std::min(q.height, r.height)) {
        const int o = 2 * std::min(q.height, r.height);
        // The list is sorted by top only, so either dot may be the left one. Dots 4 pixels high
        // may have up to 7 columns from edge to edge.
        const bool bBeside = q.Right() < r.x ? r.x - q.Right() < o : r.Right() < q.x && q.x - r.Right() < o;
        if (bBeside) {
            join();
            q.umlaut = 0;
            // After the erase, ri is the component that followed r, where the search for the
            // letter starts.
            MarkUmlautLetter(qi, ri);
            return true;
        }
    }
    // For example, a dot at y 10, 6 high, over a letter at y 20, 30 high, has h = 5 and passes the
    // height rules. Its gapLeft must still exceed 5, so a mark closer to a tall letter on its left
    // is not taken for an i's dot.
    if (r.y >= q.y + q.height) {
        // A dot above a letter (q the dot).
        if (q.x >= r.x && q.Right() <= r.x + r.width + 4 && 2 * h < r.height && h < q.gapLeft && h < 3 * q.height
            && 2 * q.height < r.height) {
            if (!IsDotLike(q))
                return false;
            join();
            return true;
        }
        // A dot below a letter (r the dot).
        if (r.x >= q.x - 5 && r.Right() <= q.x + q.width + 4 && 2 * h < q.height && h < r.gapBelow
            && h < 3 * r.height && 2 * r.height < q.height) {
            // The test against gapBelow has already left out a dot that is as near or nearer to
            // something beneath it.
            if (!IsDotLike(r))
                return false;
            join();
            return true;
        }
        // Two dots one above the other: a colon.
        if (q.x >= r.x - 5 && q.Right() <= r.x + r.width + 4 && h < 2 * r.height && IsDotLike(q) && IsDotLike(r)) {
            join();
            return true;
        }
        return false;
    }
    // A dot inside a letter's box.
    if (h < 0 && r.x >= q.x && r.Right() <= q.Right() && -h < q.height && IsDotLike(r)) {
        join();
        return true;
    }
    return false;
}

// The letter is only marked, not joined, and the first one that fits the proportions of a dot
// above a letter is taken.
void TextComponentSet::MarkUmlautLetter(std::size_t qi, std::size_t from)
{
    const TextComponent& q = m_components[qi];
    for (std::size_t k = from; k < m_components.size(); ++k) {
        TextComponent& s = m_components[k];
        const int F = s.y - (q.y + q.height);
        if (F < 0)
            continue;
        if (s.x - 5 <= q.x && q.Right() <= s.x + s.width + 4 && 2 * (F + 1) < s.height && F + 1 < q.gapLeft
            && F + 1 < 3 * q.height && 2 * q.height < s.height) {
            // The letter starts below the dots, so the value is always positive and cannot be
            // confused with 0 or -1.
            s.umlaut = s.y - q.y;
            return;
        }
    }
}

// Lines are built greedily from the top: estimate height and base, start at the leftmost component
// that fits, then walk right.
void TextComponentSet::ExtractLines()
{
    const std::size_t n = m_components.size();
    if (n == 0)
        return;
    long long sumHeight = 0;
    for (const TextComponent& c : m_components)
        sumHeight += c.height;
    const int a = int(sumHeight / (long long)n);
    std::vector<bool> taken(n, false);
    std::size_t nLeft = n;

    while (nLeft > 0) {
        int top = INT_MAX;
        for (std::size_t i = 0; i < n; ++i)
            if (!taken[i])
                top = std::min(top, m_components[i].y);
        // The line's height and base from the components that start at its top.
        double sumTop = 0, sumBottom = 0;
        int nTaken = 0;
        for (std::size_t i = 0; i < n && nTaken < 100; ++i)
            if (!taken[i] && m_components[i].y < top + 8) {
                sumTop += m_components[i].y;
                sumBottom += m_components[i].Bottom();
                ++nTaken;
            }
        // The component that set top is among those counted, so nTaken is at least 1.
        const double mT = sumTop / nTaken, mB = sumBottom / nTaken;
        int l = int(mB - mT + 0.5);
        double m = mB;
        // Few components measure a line poorly, so the mean height of the whole set has an equal
        // say: a local 10 and a mean of 20 give 15.
        if (nTaken <= 7) {
            l = (a + l) / 2;
            m = l + mT;
        }
        std::size_t first = n;
        for (std::size_t i = 0; i < n; ++i)
            if (!taken[i] && CentreY(m_components[i]) <= int(m + 0.5)
                && (first == n || m_components[i].x < m_components[first].x))
                first = i;
        // No component can start a line, so those still untaken stay out of the lines.
        if (first == n)
            break;
        std::vector<TextComponent> line;
        taken[first] = true;
        --nLeft;
        line.push_back(m_components[first]);
        int curX = m_components[first].x;
        // D is the running centre. Each larger component pulls it a quarter of the way, from 100
        // to 102 for a centre at 108, so the walk can follow a sloping line.
        int D = int((mB + mT) * 0.5 + 0.5);
        for (;;) {
            std::size_t next = n;
            for (std::size_t i = 0; i < n; ++i) {
                if (taken[i])
                    continue;
                const TextComponent& c = m_components[i];
                // With l = 20, a centre must lie less than 15 rows from D. The horizontal gap has
                // no limit; words are not separated here.
                if (std::abs(CentreY(c) - D) < 0.75 * l && c.x >= curX
                    && (next == n || c.x < m_components[next].x))
                    next = i;
            }
            if (next == n)
                break;
            const TextComponent& c = m_components[next];
            taken[next] = true;
            --nLeft;
            line.push_back(c);
            curX = c.x;
            // Small marks (dots, commas) do not move the line's centre.
            if (c.width > 5 || c.height > l / 2)
                D = (c.height / 2 + 3 * D + c.y) / 4;
        }
        m_lines.push_back(std::move(line));
    }
}

} // namespace qv
