// Places music-font glyphs on a staff exactly as the renderer's glyph
// primitives do (character height staffSpace * 440 / 75, the primitive's
// point and alignment) and probes the pixels: heads centred on their line or
// space, flags joined to their stems, clefs on their reference lines,
// accidentals, rests, time signatures, dots, tremolo strokes, and the
// repeated wave glyphs joining up. The rendered staves are written to
// "Velmar12-staff-<space>.png" among the test artefacts for people to look at.

#include "MusicFontSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// A five-line staff; positions count half staff spaces up from the bottom line.
struct Staff
{
    int space;
    int bottom;
    // The product is formed before the halving, so an odd staff space is truncated once per
    // position: with space 31, position 3 gives 93 / 2 = 46 pixels above the bottom line.
    // Positions below 0 lie under the staff and those above 8 over it.
    int Y(int position) const { return bottom - position * space / 2; }
    int Middle() const { return Y(4); }
};

// centreY is the height the ink must be centred on, and edgeX the column where its stem side must
// end. rightEdge tells which side of the ink is compared, true for heads standing left of their
// stem.
struct HeadProbe { std::string what; QRect area; int centreY; int edgeX; bool rightEdge; };
// The stem rectangle is what was really painted, so the flag test can start its search inside
// known ink. tipY is the far end, the top for up stems and the bottom for down stems.
struct FlagProbe { std::string what; QRect stem; int tipY; bool up; };
struct BoxProbe { std::string what; QRect area; int referenceY; };
// farY is the stem's free end and nearY the end at the head. probeX is a column beside the stem
// where the strokes can be counted without meeting stem or head.
struct TremoloProbe { int strokes; bool down; int probeX; int farY; int nearY; };
struct JoinProbe { std::string what; QRect expected; };

// Everything the tests need from one rendering: the picture, and for each glyph the area to search
// for ink with the coordinates expected there. RenderSheet fills it in one pass, and the tests
// afterwards just read it.
struct StaffSheet
{
    QImage image;
    int space = 0;
    std::vector<Staff> rows;     // heads; flags; tremolos and clefs; accidentals; the rest
    Staff lower{};               // the last row
    // The areas must hold nothing but the glyph in question, because the tests measure all the ink
    // they find inside. Spacing and area sizes in RenderSheet therefore have to be changed
    // together.
    std::vector<HeadProbe> heads;
    std::vector<FlagProbe> flags;
    std::vector<BoxProbe> centredClefs, gClefs, fClefs;
    std::vector<BoxProbe> centredAccidentals, parenthesised;
    std::vector<std::pair<BoxProbe, double>> flats;     // with their scale
    std::map<int, QRect> rests;
    // The breve head and the longa heads (stem up, stem down) written at
    // the same point, and the middle line of their staff.
    QRect breve, longaUp, longaDown;
    int longaY = 0;
    QRect numerator, denominator, commonTime, multiRest, measureRepeat;
    std::vector<BoxProbe> dots;
    std::vector<TremoloProbe> tremolos;
    std::vector<JoinProbe> joins;
    std::vector<std::pair<BoxProbe, int>> accidentalRightEdges;
};

// Adding 4 rounds to the nearest eighth of a space, with one pixel as the least: spaces of 12, 20
// and 31 give pens of 2, 3 and 4 pixels.
int PenWidth(int space) { return std::max(1, (space + 4) / 8); }

// The renderer's glyph primitives, reduced to where they put each glyph.
class Primitives
{
public:
    Primitives(QPainter& painter, int space)
        : writer_(painter, space), painter_(painter), s_(space), pen_(PenWidth(space))
    {
    }

    void NoteHead(int x, int y, unsigned char byte, bool leftOfStem)
    {
        // The same left edge as in Stem, so head and stem share the pen's columns. A head left of
        // the stem is right-aligned at left + pen_, one past the stem's last column; with space 20
        // the stem covers x - 1 to x + 1 and the alignment point is x + 2.
        const int left = x - pen_ / 2;
        const int baseline = y + (s_ + 1) / 2 + 1;
        if (leftOfStem)
            writer_.Write(byte, left + pen_, baseline, Align::BaselineRight);
        else
            writer_.Write(byte, left, baseline, Align::BaselineLeft);
    }
    void WholeHead(int x, int y, int code)
    {
        // The breve (code 1) gets a baseline a further quarter space down, rounded. With space 20
        // the whole head's baseline is y + 11 and the breve's y + 16.
        const int baseline = y + (s_ + 1) / 2 + 1 + (code == 1 ? (s_ + 2) / 4 : 0);
        writer_.Write(code == 1 ? 0x45 : 0x44, x + (pen_ + 1) / 2 - s_ / 4, baseline);
    }
    void LongaHead(int x, int y, bool down)
    {
        // Uses the same point as WholeHead does for code 1, which lets the test lay the longa's
        // ink over the breve's. If one offset changes, the other has to follow.
        writer_.Write(down ? 0xE1 : 0xE0, x + (pen_ + 1) / 2 - s_ / 4, y + (s_ + 1) / 2 + 1 + (s_ + 2) / 4);
    }
    void GraceHead(int x, int y) { writer_.Write(0x5B, x - pen_ / 2, y + s_ / 4); }
    QRect Stem(int x, int y0, int y1)
    {
        // Both end rows belong to the stem, hence the + 1 in the height. The ends may come in
        // either order, since up stems pass the smaller y last and down stems the larger.
        const QRect stem(x - pen_ / 2, std::min(y0, y1), pen_, std::abs(y1 - y0) + 1);
        painter_.fillRect(stem, Qt::black);
        return stem;
    }
    void NoteFlags(int x, int farY, int count, bool down)
    {
        // count must be 1 to 5, as it indexes the tables unchecked. The two directions need
        // different baselines: three spaces below the tip for up stems, half a space below it for
        // down stems.
        static const unsigned char up[] = {0x46, 0x47, 0x48, 0x49, 0x4A};
        static const unsigned char dn[] = {0x54, 0x55, 0x56, 0x57, 0x58};
        if (down)
            writer_.Write(dn[count - 1], x, farY + s_ / 2);
        else
            writer_.Write(up[count - 1], x, farY + 3 * s_);
    }
    void ListFlags(int x, int farY, int count, const unsigned char (&list)[3])
    {
        // Unlike NoteFlags, this writes at the stem's tip without an offset and clamps the count,
        // so 0 takes the first glyph and anything over 3 the last.
        writer_.Write(list[std::clamp(count - 1, 0, 2)], x, farY);
    }
    void Accidental(int xRight, int y, unsigned char byte) { writer_.Write(byte, xRight, y, Align::BaselineRight); }
    // These two bytes are written one staff space further right than the other clefs; the height
    // is the caller's reference line for all of them.
    void Clef(unsigned char byte, int x, int y) { writer_.Write(byte, byte == 0xB3 || byte == 0xB8 ? x + s_ : x, y); }
    void LongaRest(int x, int middleY) { writer_.Write(0xE2, x, middleY); }
    void Rest(int x, int middleY, int code)
    {
        // Indexed by code - 1, so code must be 1 to 9. The first two bytes are not in numerical
        // order: code 1 writes 0x62 and code 2 writes 0x61.
        static const unsigned char bytes[] = {0x62, 0x61, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69};
        int y = middleY;
        // Starting from the middle line, code 2 moves up to the fourth line, while codes 4 to 9
        // move down by one, one and a half or two spaces. Codes 1 and 3 stay put. With space 31
        // the one and a half spaces come to 31 + 15 = 46 pixels.
        if (code == 2) y -= s_;
        if (code == 4 || code == 6 || code == 7 || code == 8) y += s_ + s_ / 2;
        if (code == 5) y += s_;
        if (code == 9) y += 2 * s_;
        writer_.Write(bytes[code - 1], x, y);
    }
    void TimeSignature(int x, int middleY, int numerator, int denominator)
    {
        // A denominator of 0 stands for a single sign in place of two numbers; the numerator then
        // just chooses between two glyphs, and the early return keeps the digits from being drawn.
        if (denominator == 0) {
            writer_.Write(numerator == 2 ? 0x6B : 0x6A, x, middleY + s_, Align::BaselineCentre);
            return;
        }
        // The numerator stands on the middle line and the denominator on the bottom line, two
        // spaces lower, so each number has its own half of the staff.
        writer_.Write(Digits(numerator), x, middleY, Align::BaselineCentre);
        writer_.Write(Digits(denominator), x, middleY + 2 * s_, Align::BaselineCentre);
    }
    void Dot(int x, int y) { writer_.Write(0x42, x, y + s_ / 3, Align::BaselineCentre); }
    void Tremolo(int x, int y, int strokes, bool onStem)
    {
        // Stroke counts map to consecutive bytes, 1 to 0x8F up to 4 to 0x92. The glyph hangs by
        // its top or stands on its bottom depending on onStem, and in the top-aligned case the
        // point also drops half a space per added stroke: with space 20, one stroke gives y - 100
        // and four give y - 70.
        const unsigned char byte = static_cast<unsigned char>(0x8E + strokes);
        if (onStem)
            writer_.Write(byte, x, y + s_ + s_ / 2, Align::BottomCentre);
        else
            writer_.Write(byte, x, y + (s_ / 2) * (strokes - 5) - 3 * s_, Align::TopCentre);
    }
    void MultiRest(int x, int middleY) { writer_.Write(0x7B, x, middleY + s_ / 4 + s_ / 2, Align::BaselineCentre); }
    void MeasureMark(int x, int middleY) { writer_.Write(0x8B, x, middleY, Align::BaselineCentre); }
    // The waves go out as one string, so their distance is the font's own advance width. The
    // expected width in RenderSheet is built from that same advance.
    void TrillWave(int x, int y, int waves) { writer_.Write(QString(waves, MusicChar(0x5E)), x, y); }
    void Arpeggio(int x, int top, int bottom)
    {
        // Glyphs are stacked upwards from the bottom, one step apart, and g shares the overshoot
        // between both ends. With space 12 and a height of 48, step is 28 and g is (28 - 20) / 2 =
        // 4, so two glyphs are written, at bottom + 4 and bottom - 24, spanning 56 pixels.
        const int step = int(s_ * 2.35);
        const int g = (step - (bottom - top) % step) / 2;
        for (int h = bottom; h >= top - g; h -= step)
            writer_.Write(0x60, x, h + g, Align::BaselineRight);
    }

private:
    static QString Digits(int n)
    {
        // Each decimal digit is mapped through MusicChar on its own, so numbers of several digits
        // become one string that is centred as a whole.
        QString text;
        for (QChar c : QString::number(n))
            text += MusicChar(static_cast<unsigned char>(c.unicode()));
        return text;
    }

    GlyphWriter writer_;
    QPainter& painter_;
    int s_;
    int pen_;
};

void DrawStaffLines(QPainter& painter, const Staff& staff, int width)
{
    // One pixel is the least thickness; spaces of 12 and 20 give 1 and a space of 31 gives 2.
    // Lines are painted in kGuideColor, not in the black of the stems, and before any glyph.
    const int t = std::max(1, staff.space / 12);
    for (int line = 0; line < 5; ++line)
        painter.fillRect(0, staff.Y(2 * line) - t / 2, width, t, kGuideColor);
}

StaffSheet RenderSheet(int s)
{
    StaffSheet sheet;
    sheet.space = s;
    // The width has to hold the longest row, the first, whose x ends at 97 spaces. Each row is 16
    // spaces high with the bottom line at 10, leaving six spaces above and six below the staff for
    // flags, clefs and rests.
    const int width = 104 * s, rowCount = 5;
    sheet.image = NewCanvas(width, rowCount * 16 * s);
    for (int row = 0; row < rowCount; ++row)
        sheet.rows.push_back(Staff{s, 10 * s + row * 16 * s});
    sheet.lower = sheet.rows.back();
    QPainter painter(&sheet.image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Staff& staff : sheet.rows)
        DrawStaffLines(painter, staff, width);
    Primitives draw(painter, s);
    const int pen = PenWidth(s);
    // These pointers refer into sheet.rows, so the vector must not grow from here on. All rows
    // were added above.
    const Staff* up = &sheet.rows[0];
    const Staff* lo = &sheet.rows[0];
    // x is the running position in the current row. It is advanced after each glyph and set back
    // to one space at the start of a row.
    int x = s;

    // Black heads on every line and space, right of their (unseen) stem.
    for (int pos = -2; pos <= 10; ++pos, x += 2 * s) {
        draw.NoteHead(x, up->Y(pos), 0x4D, false);
        // The area runs from half a space left of x for two spaces, which is also the distance
        // between heads, so neighbouring areas touch but do not overlap.
        sheet.heads.push_back({"black head at position " + std::to_string(pos),
                               QRect(x - s / 2, up->Y(pos) - s, 2 * s, 2 * s), up->Y(pos), x - pen / 2, false});
    }
    // Other heads, alternately left of the stem.
    const struct { unsigned char byte; const char* what; } others[] = {
        {0x4F, "half head"}, {0xC4, "triangle head"}, {0xC5, "open triangle head"},
        {0xC6, "diamond head"}, {0xC7, "open diamond head"}, {0xC8, "cross head"},
        {0xD3, "square head"}, {0xD5, "circle-x head"}, {0xD7, "open inverted triangle head"},
        {0xD9, "open arrow up head"}, {0xF6, "cluster head"}, {0xFB, "open fa head"}};
    bool left = true;
    for (const auto& o : others) {
        // Heads left of the stem go in a space (3) and those right of it on a line (6), so both
        // kinds of position are covered.
        const int pos = left ? 3 : 6;
        draw.NoteHead(x, up->Y(pos), o.byte, left);
        // The head may lie on either side of x, so the area reaches two spaces both ways. For a
        // head on the left the expected edge is the stem's last pixel column, with space 20 x - 1
        // + 3 - 1 = x + 1.
        sheet.heads.push_back({o.what, QRect(x - 2 * s, up->Y(pos) - s, 4 * s, 2 * s), up->Y(pos),
                               left ? x - pen / 2 + pen - 1 : x - pen / 2, left});
        left = !left;
        x += 4 * s; // clear of the area the next head is looked for in
    }
    for (int code : {2, 1}) {
        draw.WholeHead(x, up->Y(5), code);
        sheet.heads.push_back({code == 1 ? "breve head" : "whole head",
                               QRect(x - s, up->Y(5) - s, 4 * s, 2 * s), up->Y(5),
                               x + (pen + 1) / 2 - s / 4, false});
        x += 4 * s;
    }
    // The breve and the two longas on the middle line, a staff space apart.
    sheet.longaY = up->Y(4);
    // Five spaces above and below the middle line leave room for a stem of three and a half in
    // either direction. The left edge is relative to the head's x and is moved into place by
    // translated().
    const QRect longaArea(-s, up->Y(4) - 5 * s, 4 * s, 10 * s);
    for (QRect* pArea : {&sheet.breve, &sheet.longaUp, &sheet.longaDown}) {
        if (pArea == &sheet.breve)
            draw.WholeHead(x, up->Y(4), 1);
        else
            draw.LongaHead(x, up->Y(4), pArea == &sheet.longaDown);
        *pArea = longaArea.translated(x, 0);
        x += 4 * s;
    }
    draw.GraceHead(x, up->Y(3));
    sheet.heads.push_back({"grace head", QRect(x - s / 2, up->Y(3) - s, 2 * s, 2 * s), up->Y(3), x - pen / 2, false});
    x += 2 * s;

    up = &sheet.rows[1];
    x = s;
    // Stems with one to five flags, up and down (stem 3.5 spaces), then grace
    // stems (1.75 spaces) with both grace flag sets.
    for (int count = 1; count <= 5; ++count) {
        // Three and a half spaces in whole pixels: 70 for a space of 20, 108 for 31. The same tip
        // goes to the stem, the flags and the probe, so they cannot drift apart.
        const int tipUp = up->Y(2) - 7 * s / 2;
        sheet.flags.push_back({std::to_string(count) + " flags up", draw.Stem(x, up->Y(2), tipUp), tipUp, true});
        draw.NoteFlags(x, tipUp, count, false);
        x += 2 * s;
        const int tipDown = up->Y(6) + 7 * s / 2;
        sheet.flags.push_back({std::to_string(count) + " flags down", draw.Stem(x, up->Y(6), tipDown), tipDown, false});
        draw.NoteFlags(x, tipDown, count, true);
        x += 2 * s;
    }
    static const unsigned char slashedUp[3] = {0x3A, 0xB4, 0xB6}, slashedDown[3] = {0x3B, 0xB5, 0xB7};
    static const unsigned char smallUp[3] = {0xC9, 0xCB, 0xCD}, smallDown[3] = {0xCA, 0xCC, 0xCE};
    for (int count = 1; count <= 3; ++count) {
        for (bool slashed : {true, false}) {
            const std::string kind = slashed ? " slashed grace flags" : " small grace flags";
            const int tipUp = up->Y(3) - 7 * s / 4;
            // The stem is painted while the probe's arguments are evaluated, and its rectangle is
            // stored at once. ListFlags then gets the matching three-entry table; both choices
            // have the same array type, so its reference parameter still binds.
            sheet.flags.push_back({std::to_string(count) + kind + " up", draw.Stem(x, up->Y(3), tipUp), tipUp, true});
            draw.ListFlags(x, tipUp, count, slashed ? slashedUp : smallUp);
            x += 2 * s;
            const int tipDown = up->Y(5) + 7 * s / 4;
            sheet.flags.push_back({std::to_string(count) + kind + " down", draw.Stem(x, up->Y(5), tipDown), tipDown, false});
            draw.ListFlags(x, tipDown, count, slashed ? slashedDown : smallDown);
            x += 2 * s;
        }
    }

    up = &sheet.rows[2];
    x = s;
    // Tremolo strokes: one staff space inside the stem's far end.
    for (int strokes = 1; strokes <= 4; ++strokes) {
        for (bool down : {false, true}) {
            // Up stems start low in the staff and down stems high, so that both run across it. The
            // far end is three and a half spaces away.
            const int nearY = down ? up->Y(7) : up->Y(1);
            const int farY = down ? nearY + 7 * s / 2 : nearY - 7 * s / 2;
            draw.NoteHead(x, nearY, 0x4D, !down);
            draw.Stem(x, nearY, farY);
            // The point passed is already one space inside the far end, and down stems use the
            // bottom-aligned form of the glyph.
            draw.Tremolo(x, down ? farY - s : farY + s, strokes, down);
            // The head is left of an up stem and right of a down stem, so the column lies a third
            // of a space beyond the stem on the other side: with space 20, x + 7 for up and x - 7
            // for down.
            sheet.tremolos.push_back({strokes, down, down ? x - pen / 2 - s / 3 : x + pen / 2 + s / 3, farY, nearY});
            x += 3 * s;
        }
    }

    // Clefs on their reference lines.
    lo = &sheet.rows[2];
    const struct { unsigned char byte; int pos; } clefs[] = {
        {0x6F, 2}, {0x70, 6}, {0x71, 4}, {0xB3, 4}, {0x6C, 2}, {0x6D, 6}, {0x6E, 4}, {0xB8, 4}};
    for (const auto& c : clefs) {
        draw.Clef(c.byte, x, lo->Y(c.pos));
        // Twelve spaces high, from four above the top line to four below the bottom line, because
        // some clefs reach past the staff.
        const BoxProbe probe{"clef " + std::to_string(c.byte), QRect(x, lo->Y(8) - 4 * s, 4 * s, 12 * s), lo->Y(c.pos)};
        // The order of the table matters here: 0x6F comes before 0x6C, so gClefs[0] is the
        // full-size clef and gClefs[1] the one the test measures at 0.8 of its size.
        if (c.byte == 0x6F || c.byte == 0x6C)
            sheet.gClefs.push_back(probe);
        else if (c.byte == 0x70 || c.byte == 0x6D)
            sheet.fClefs.push_back(probe);
        else
            sheet.centredClefs.push_back(probe);
        x += 4 * s;
    }

    lo = &sheet.rows[3];
    x = s;
    // Accidentals, right-aligned against a note at x.
    // Flats are measured by their bowl (scale: 1 or that of the small set),
    // accidentals in parentheses by their left parenthesis.
    enum Kind { Centred, Flat, Parens };
    const struct { unsigned char byte; Kind kind; double scale; } accidentals[] = {
        {0x72, Centred, 1}, {0x73, Centred, 1}, {0x74, Flat, 1}, {0x75, Flat, 1}, {0x76, Centred, 1},
        {0xA0, Parens, 1}, {0xA1, Parens, 1}, {0xA2, Parens, 1}, {0xA3, Parens, 1}, {0xA4, Parens, 1},
        {0xA5, Centred, 0.6}, {0xA6, Centred, 0.6}, {0xA7, Flat, 0.6}, {0xA8, Flat, 0.6},
        {0xA9, Centred, 0.6}, {0xAA, Parens, 0.6}, {0xAB, Parens, 0.6}, {0xAC, Parens, 0.6},
        {0xAD, Parens, 0.6}, {0xAE, Parens, 0.6}};
    int pos = 3;
    for (const auto& a : accidentals) {
        // Advanced before drawing, since x is the right edge and the glyph extends leftwards from
        // it.
        x += 4 * s;
        draw.Accidental(x, lo->Y(pos), a.byte);
        // From three and a half spaces left of x to half a space right of it, so ink that runs
        // past x is still seen by the right-edge check.
        const QRect area(x - 3 * s - s / 2, lo->Y(pos) - 3 * s, 4 * s, 5 * s);
        const BoxProbe probe{"accidental " + std::to_string(a.byte), area, lo->Y(pos)};
        // The parenthesised ones get a narrower area that leaves out the last space before x,
        // scaled for the small set. With space 20 and scale 1 it is 70 - 20 = 50 pixels wide,
        // keeping the left parenthesis in and the right end out.
        if (a.kind == Flat)
            sheet.flats.push_back({probe, a.scale});
        else if (a.kind == Parens)
            sheet.parenthesised.push_back({probe.what, QRect(area.left(), area.top(), x - area.left() - int(a.scale * s), area.height()), probe.referenceY});
        else
            sheet.centredAccidentals.push_back(probe);
        // Recorded for all three kinds with the full area, not the narrowed one, since the right
        // edge is what this list is for.
        sheet.accidentalRightEdges.push_back({probe, x});
        pos = pos == 3 ? 6 : 3;
    }

    lo = &sheet.rows[4];
    x = s;
    // Rests of codes 1 to 9 on the middle line, then the longa's (code -1).
    for (int code = 1; code <= 9; ++code) {
        draw.Rest(x, lo->Middle(), code);
        // Three spaces above and below the staff are searched as well, so a rest that is too high
        // or too low is measured, not cut off.
        sheet.rests[code] = QRect(x - s / 2, lo->Y(8) - 3 * s, 3 * s, 10 * s);
        x += 3 * s;
    }
    draw.LongaRest(x, lo->Middle());
    sheet.rests[-1] = QRect(x - s / 2, lo->Y(8) - 3 * s, 3 * s, 10 * s);
    x += 3 * s;

    // Time signatures 3/4 and common time, and dots in the spaces.
    x += s;
    draw.TimeSignature(x, lo->Middle(), 3, 4);
    // The two areas meet at the middle line, which keeps either digit from being measured with the
    // other. Above and below they reach one space past the staff.
    sheet.numerator = QRect(QPoint(x - 2 * s, lo->Y(8) - s), QPoint(x + 2 * s, lo->Middle()));
    sheet.denominator = QRect(QPoint(x - 2 * s, lo->Middle()), QPoint(x + 2 * s, lo->Y(0) + s));
    x += 3 * s;
    // A denominator of 0 selects the single sign, and a numerator other than 2 gives 0x6A.
    draw.TimeSignature(x, lo->Middle(), 4, 0);
    sheet.commonTime = QRect(x - 2 * s, lo->Y(8) - s, 4 * s, 6 * s);
    x += 3 * s;
    // x does not move inside the loop: the four dots stand above one another. Each area is
    // therefore just s - 1 pixels high, so that the dots of the neighbouring spaces stay outside.
    for (int dotPos : {1, 3, 5, 7}) {
        draw.Dot(x, lo->Y(dotPos));
        sheet.dots.push_back({"dot at position " + std::to_string(dotPos),
                              QRect(x - s, lo->Y(dotPos) - s / 2 + 1, 2 * s, s - 1), lo->Y(dotPos)});
    }
    x += 3 * s;

    // Multimeasure-rest bar and measure-repeat sign on the middle line.
    draw.MultiRest(x + 2 * s, lo->Middle());
    sheet.multiRest = QRect(x - s, lo->Y(8) - s, 6 * s, 6 * s);
    x += 6 * s;
    draw.MeasureMark(x + s, lo->Middle());
    sheet.measureRepeat = QRect(x - s, lo->Y(8) - s, 4 * s, 6 * s);
    x += 4 * s;

    // Repeated glyphs must join: an arpeggio over the whole staff and a trill
    // wave of eight waves above the staff.
    draw.Arpeggio(x + s, lo->Y(8), lo->Y(0));
    // The glyphs are right-aligned at x + s, so the expected strip lies to the left of that and
    // covers the staff's full height of four spaces.
    sheet.joins.push_back({"arpeggio", QRect(x, lo->Y(8), s, lo->Y(0) - lo->Y(8))});
    x += 2 * s;
    // Measured from the font, so the expected length follows the glyph's advance and is not a
    // fixed number of spaces.
    const int waveWidth = GlyphWriter(painter, s).Advance(0x5E);
    draw.TrillWave(x, lo->Y(8) - 2 * s, 8);
    sheet.joins.push_back({"trill wave", QRect(x, lo->Y(8) - 3 * s, 8 * waveWidth, 2 * s)});

    // The painter has to let go of the image before the sheet is returned, because a paint device
    // must not be moved or destroyed while a painter is active on it.
    painter.end();
    return sheet;
}

const StaffSheet& Sheet(int space)
{
    // One sheet per staff space is rendered on first use and then shared by all tests, with the
    // picture saved at that moment. References stay valid because std::map does not move its
    // elements when others are added. The font must be loaded before the first call, which SetUp
    // sees to.
    static std::map<int, StaffSheet> sheets;
    auto it = sheets.find(space);
    if (it == sheets.end()) {
        it = sheets.emplace(space, RenderSheet(space)).first;
        it->second.image.save(ArtefactPath(QString("Velmar12-staff-%1.png").arg(space)));
    }
    return it->second;
}

class MusicFontPlacement : public ::testing::TestWithParam<int>
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no sheet is rendered and
    // cached with a substitute font.
    void SetUp() override { ASSERT_EQ(LoadMusicFont(), "Velmar12"); }
    int s() const { return GetParam(); }
    // Rounding of the font size and of the primitives' pixel offsets.
    double Tolerance() const { return 1.5 + 0.05 * s(); }
    const StaffSheet& sheet() const { return Sheet(GetParam()); }
};

// QRect's bottom() is the last row inside the rectangle, so rows 10 to 13 have their centre at
// 11.5. The division is by 2.0 to keep that half.
double CentreY(const QRect& r) { return (r.top() + r.bottom()) / 2.0; }

TEST_P(MusicFontPlacement, HeadsAreCentredOnTheirLineOrSpaceBesideTheStem)
{
    for (const auto& h : sheet().heads) {
        const QRect ink = InkBox(sheet().image, h.area);
        ASSERT_FALSE(ink.isNull()) << h.what;
        EXPECT_NEAR(CentreY(ink), h.centreY, Tolerance()) << h.what;
        if (h.rightEdge)
            EXPECT_NEAR(ink.right(), h.edgeX, Tolerance()) << h.what << " should end at the stem's right edge";
        else
            EXPECT_NEAR(ink.left(), h.edgeX, Tolerance()) << h.what << " should start at the stem's left edge";
        // Matches names that begin with "black head". Other shapes may differ in height, but these
        // must be within a quarter of a space: 15 to 25 pixels for a space of 20.
        if (h.what.rfind("black head", 0) == 0)
            EXPECT_NEAR(ink.height(), s(), 0.25 * s()) << h.what << " should fill one staff space";
    }
}

// A longa is the breve's head with a stem three and a half spaces long, up
// on its right or down on its left, as other notes have theirs.
TEST_P(MusicFontPlacement, LongaHeadsAreTheBrevesWithAStemOnTheRight)
{
    const StaffSheet& sh = sheet();
    const QRect breve = InkBox(sh.image, sh.breve);
    ASSERT_FALSE(breve.isNull());
    const double t = Tolerance();
    for (const bool down : {false, true}) {
        const QRect area = down ? sh.longaDown : sh.longaUp;
        // Moved sideways into the breve's coordinates, so the edges can be compared directly. A
        // null rectangle stays null when moved, so the check below still catches missing ink.
        const QRect ink = InkBox(sh.image, area).translated(sh.breve.left() - area.left(), 0);
        ASSERT_FALSE(ink.isNull()) << down;
        EXPECT_NEAR(ink.left(), breve.left(), t) << down;
        EXPECT_NEAR(ink.right(), breve.right(), t) << down;
        EXPECT_NEAR(down ? ink.top() : ink.bottom(), down ? breve.top() : breve.bottom(), t) << down;
        // The stem's end is measured from the middle line, not from the head's edge. With space 20
        // it is expected 70 pixels away, within 5 + 2.5.
        EXPECT_NEAR(down ? ink.bottom() : ink.top(), sh.longaY + (down ? 3.5 : -3.5) * s(), 0.25 * s() + t) << down;
        // A space beyond the head only the stem's side is inked.
        const int beyond = down ? breve.bottom() + s() : breve.top() - s();
        // Back from the breve's coordinates to this longa's own place on the sheet, since the
        // strips below are looked up in the image.
        const int left = area.left() + (breve.left() - sh.breve.left());
        const int right = area.left() + (breve.right() - sh.breve.left());
        // Both strips are one pixel high. The stem must leave ink in the outer quarter space on
        // its side, while the half space on the opposite side has to be empty; the part between is
        // not checked.
        const QRect stemSide = down ? QRect(left, beyond, s() / 4, 1) : QRect(right - s() / 4, beyond, s() / 4, 1);
        const QRect otherSide = down ? QRect(right - s() / 2, beyond, s() / 2, 1) : QRect(left, beyond, s() / 2, 1);
        EXPECT_FALSE(InkBox(sh.image, stemSide).isNull()) << down;
        EXPECT_TRUE(InkBox(sh.image, otherSide).isNull()) << down;
    }
}

TEST_P(MusicFontPlacement, FlagsStartAtTheStemEndAndJoinTheStem)
{
    for (const auto& f : sheet().flags) {
        // Everything connected to the stem: the stem itself and its flags.
        const QPoint seed(f.stem.center().x(), f.up ? f.stem.top() + 2 : f.stem.bottom() - 2);
        // The seed lies two pixels inside the stem's free end, so it is on ink whatever the flags
        // look like. Flags that do not touch the stem are missing from the result.
        const QRect joined = ConnectedInk(sheet().image, seed);
        ASSERT_FALSE(joined.isNull()) << f.what;
        // Flags point right for both stem directions, so the joined shape has to reach at least a
        // quarter space past the stem's right edge.
        EXPECT_GE(joined.right(), f.stem.right() + s() / 4) << f.what << ": no flag joins the stem";
        if (f.up)
            EXPECT_GE(joined.top(), f.tipY - 1.5) << f.what << " rises above the stem's end";
        else
            EXPECT_LE(joined.bottom(), f.tipY + 1.5) << f.what << " hangs below the stem's end";
        // The flag itself begins at the stem's end, not further down the stem.
        const QRect right(f.stem.right() + 2, f.stem.top() - s(), s(), f.stem.height() + 2 * s());
        // Starts two pixels right of the stem to leave its own ink out, and extends a space past
        // both ends. The side compared is the one at the free end, within 0.8 of a space because
        // flags curve away from the tip.
        const QRect flag = InkBox(sheet().image, right);
        ASSERT_FALSE(flag.isNull()) << f.what;
        EXPECT_NEAR(f.up ? flag.top() : flag.bottom(), f.tipY, 0.8 * s()) << f.what;
    }
}

TEST_P(MusicFontPlacement, ClefsSitOnTheirReferenceLines)
{
    const StaffSheet& sh = sheet();
    for (const auto& c : sh.centredClefs) {     // C clefs and the percussion clefs
        const QRect ink = InkBox(sh.image, c.area);
        ASSERT_FALSE(ink.isNull()) << c.what;
        EXPECT_NEAR(CentreY(ink), c.referenceY, Tolerance()) << c.what;
    }
    for (const auto& c : sh.fClefs) {           // the two dots straddle the F line
        const QRect ink = InkBox(sh.image, c.area);
        ASSERT_FALSE(ink.isNull()) << c.what;
        std::vector<int> dots;
        // An eighth of a space in from the right edge the column should cross the two dots and
        // nothing else. This is a non-fatal check, so the size is tested again before the entries
        // are used.
        EXPECT_EQ(InkRunsInColumn(sh.image, ink.right() - s() / 8, ink.top(), ink.bottom(), &dots), 2) << c.what;
        if (dots.size() == 2) {
            EXPECT_NEAR((dots[0] + dots[1]) / 2.0, c.referenceY, Tolerance()) << c.what;
            EXPECT_GT(dots[1] - dots[0], s() / 2) << c.what;
        }
        EXPECT_LT(ink.top(), c.referenceY - s() / 2) << c.what;
    }
    for (size_t i = 0; i < sh.gClefs.size(); ++i) { // curl round the G line, reaching past the staff
        const auto& c = sh.gClefs[i];
        // The second entry is the small clef; all limits shrink with it. With space 20 the
        // full-size clef must reach 72 to 104 pixels above the G line and 32 to 60 below.
        const double k = i == 0 ? 1.0 : 0.8;
        const QRect ink = InkBox(sh.image, c.area);
        ASSERT_FALSE(ink.isNull()) << c.what;
        EXPECT_GT(c.referenceY - ink.top(), 3.6 * k * s()) << c.what;
        EXPECT_LT(c.referenceY - ink.top(), 5.2 * k * s()) << c.what;
        EXPECT_GT(ink.bottom() - c.referenceY, 1.6 * k * s()) << c.what;
        EXPECT_LT(ink.bottom() - c.referenceY, 3.0 * k * s()) << c.what;
    }
}

TEST_P(MusicFontPlacement, AccidentalsStandOnTheirNoteAndEndAtTheGivenX)
{
    const StaffSheet& sh = sheet();
    for (const auto& a : sh.centredAccidentals) {
        const QRect ink = InkBox(sh.image, a.area);
        ASSERT_FALSE(ink.isNull()) << a.what;
        EXPECT_NEAR(CentreY(ink), a.referenceY, Tolerance()) << a.what;
    }
    for (const auto& [a, k] : sh.flats) {       // the bowl sits on the note: ink bottom just below it
        const QRect ink = InkBox(sh.image, a.area);
        ASSERT_FALSE(ink.isNull()) << a.what;
        // The limits scale with the set, with one pixel of slack for rounding. With space 20 and
        // scale 1 the ink must end between 7 and 19 pixels below the note and start more than 28
        // above it.
        EXPECT_GT(ink.bottom() - a.referenceY, 0.4 * k * s() - 1) << a.what;
        EXPECT_LT(ink.bottom() - a.referenceY, 0.9 * k * s() + 1) << a.what;
        EXPECT_GT(a.referenceY - ink.top(), 1.4 * k * s()) << a.what;
    }
    for (const auto& a : sh.parenthesised) {    // the left parenthesis is centred on the note
        const QRect ink = InkBox(sh.image, a.area);
        ASSERT_FALSE(ink.isNull()) << a.what;
        // A narrow strip at the left end of the ink holds just the parenthesis: 2, 3 and 5 pixels
        // for spaces of 12, 20 and 31. Its centre is used because the accidental inside need not
        // be symmetrical.
        const QRect paren = InkBox(sh.image, QRect(ink.left(), a.area.top(), std::max(2, s() / 6), a.area.height()));
        EXPECT_NEAR(CentreY(paren), a.referenceY, Tolerance()) << a.what;
    }
    for (const auto& [a, xRight] : sh.accidentalRightEdges) {
        const QRect ink = InkBox(sh.image, a.area);
        EXPECT_NEAR(ink.right(), xRight, Tolerance()) << a.what;
    }
}

TEST_P(MusicFontPlacement, RestsTakeTheirPlacesAroundTheMiddleLine)
{
    const StaffSheet& sh = sheet();
    const Staff& lo = sh.lower;
    const double t = Tolerance();
    // Looks up the area by rest code, with -1 for the longa rest; at() throws for a code that
    // RenderSheet did not draw.
    auto ink = [&](int code) { return InkBox(sh.image, sh.rests.at(code)); };
    EXPECT_NEAR(ink(1).top(), lo.Y(6), t) << "breve rest fills the third space";
    EXPECT_NEAR(ink(1).bottom(), lo.Y(4), t) << "breve rest fills the third space";
    EXPECT_NEAR(ink(2).top(), lo.Y(6), t) << "whole rest hangs from the fourth line";
    EXPECT_NEAR(ink(2).height(), 0.6 * s(), t) << "whole rest hangs from the fourth line";
    EXPECT_NEAR(ink(3).bottom(), lo.Y(4), t) << "half rest sits on the middle line";
    EXPECT_NEAR(ink(3).height(), 0.6 * s(), t) << "half rest sits on the middle line";
    EXPECT_NEAR(ink(-1).top(), lo.Y(6), t) << "longa rest fills the second and third spaces";
    EXPECT_NEAR(ink(-1).bottom(), lo.Y(2), t) << "longa rest fills the second and third spaces";
    for (int code = 4; code <= 9; ++code) {
        const QRect r = ink(code);
        ASSERT_FALSE(r.isNull()) << "rest code " << code;
        // Looser than the usual tolerance, as these shapes are not symmetrical: 16 pixels for a
        // space of 20, and 24 for code 9, the tallest allowance.
        EXPECT_NEAR(CentreY(r), lo.Middle(), (code == 9 ? 1.2 : 0.8) * s()) << "rest code " << code;
        EXPECT_GT(r.top(), lo.Y(8) - s()) << "rest code " << code << " sticks out above the staff";
        EXPECT_LT(r.bottom(), lo.Y(0) + 2.2 * s()) << "rest code " << code;
    }
    // The top hook of flagged rests lies in the space where their dot goes:
    // above the middle line up to the 16th, in the top space from the 32nd.
    for (int code = 5; code <= 9; ++code) {
        // Position 5 is the space just above the middle line and 7 the top space. The ink must
        // begin in the upper half of that space: for code 5 between Y(6), less the tolerance, and
        // Y(5).
        const int dotSpace = code <= 6 ? 5 : 7;
        EXPECT_GT(ink(code).top(), lo.Y(dotSpace + 1) - t) << "rest code " << code;
        EXPECT_LT(ink(code).top(), lo.Y(dotSpace)) << "rest code " << code;
    }
}

TEST_P(MusicFontPlacement, TimeSignatureDigitsFillTheirHalfOfTheStaff)
{
    const StaffSheet& sh = sheet();
    const Staff& lo = sh.lower;
    const QRect top = InkBox(sh.image, sh.numerator);
    const QRect bottom = InkBox(sh.image, sh.denominator);
    ASSERT_FALSE(top.isNull());
    ASSERT_FALSE(bottom.isNull());
    EXPECT_NEAR(top.top(), lo.Y(8), Tolerance());
    EXPECT_NEAR(top.bottom(), lo.Y(4), Tolerance());
    EXPECT_NEAR(bottom.top(), lo.Y(4), Tolerance());
    EXPECT_NEAR(bottom.bottom(), lo.Y(0), Tolerance());
    const QRect common = InkBox(sh.image, sh.commonTime);
    ASSERT_FALSE(common.isNull());
    EXPECT_NEAR(CentreY(common), lo.Middle(), Tolerance());
}

TEST_P(MusicFontPlacement, DotsAreCentredInTheirSpace)
{
    for (const auto& d : sheet().dots) {
        const QRect ink = InkBox(sheet().image, d.area);
        ASSERT_FALSE(ink.isNull()) << d.what;
        EXPECT_NEAR(CentreY(ink), d.referenceY, Tolerance()) << d.what;
    }
}

TEST_P(MusicFontPlacement, TremoloStrokesCrossTheStemOneSpaceInsideItsEnd)
{
    const StaffSheet& sh = sheet();
    for (const auto& t : sh.tremolos) {
        const std::string what = std::to_string(t.strokes) + (t.down ? " strokes, stem down" : " strokes, stem up");
        // A column beside the stem, on the side away from the head.
        std::vector<int> strokes;
        // The far end is above the head for up stems and below it for down stems, so the two are
        // sorted before use as a range.
        const int top = std::min(t.farY, t.nearY), bottom = std::max(t.farY, t.nearY);
        // The column is followed one space past both ends of the stem, so a misplaced stroke is
        // still found and then reported by the range check below.
        EXPECT_EQ(InkRunsInColumn(sh.image, t.probeX, top - s(), bottom + s(), &strokes), t.strokes) << what;
        ASSERT_FALSE(strokes.empty()) << what;
        // Runs are taken as listed from top to bottom, so the stroke closest to the free end is
        // the last one for down stems and the first for up stems. With space 20 it must lie 13 to
        // 27 pixels from that end.
        const int nearest = t.down ? strokes.back() : strokes.front();
        EXPECT_NEAR(std::abs(nearest - t.farY), s(), 0.35 * s()) << what;
        for (int y : strokes)
            EXPECT_TRUE(y > top && y < bottom) << what << ": a stroke lies off the stem";
    }
}

TEST_P(MusicFontPlacement, CentredSignsSitOnTheMiddleLine)
{
    const StaffSheet& sh = sheet();
    const QRect bar = InkBox(sh.image, sh.multiRest);
    ASSERT_FALSE(bar.isNull());
    EXPECT_NEAR(CentreY(bar), sh.lower.Middle(), Tolerance()) << "multimeasure-rest bar";
    const QRect sign = InkBox(sh.image, sh.measureRepeat);
    ASSERT_FALSE(sign.isNull());
    EXPECT_NEAR(CentreY(sign), sh.lower.Middle(), Tolerance()) << "measure-repeat sign";
}

TEST_P(MusicFontPlacement, RepeatedWaveGlyphsJoinIntoOneLine)
{
    for (const auto& j : sheet().joins) {
        // Start from the ink nearest the middle of the line's first quarter.
        const bool across = j.expected.width() > j.expected.height();
        // Only the first quarter is searched, so the seed belongs to the beginning of the line and
        // the joined ink has to grow from there to the other end.
        const QRect first = across ? QRect(j.expected.left(), j.expected.top(), j.expected.width() / 4, j.expected.height())
                                   : QRect(j.expected.left(), j.expected.top(), j.expected.width(), j.expected.height() / 4);
        const QRect seedBox = InkBox(sheet().image, first);
        ASSERT_FALSE(seedBox.isNull()) << j.what;
        QPoint seed = seedBox.topLeft();
        // The corner of an ink box need not itself be inked. Walking along the box's top row, or
        // down its left column for the arpeggio, must meet ink, because a tight box has some on
        // each side.
        while (!IsInk(sheet().image.pixel(seed)))
            seed += across ? QPoint(1, 0) : QPoint(0, 1);
        const QRect joined = ConnectedInk(sheet().image, seed);
        if (across) {
            // One space may be missing for the shape of the end glyphs. The arpeggio at space 20
            // is thus required to be joined over at least 60 of its 80 pixels.
            EXPECT_GE(joined.width(), j.expected.width() - s()) << j.what << " is broken";
        } else {
            EXPECT_GE(joined.height(), j.expected.height() - s()) << j.what << " is broken";
        }
    }
}

// Each test runs once per staff space. The three sizes give three different pen widths, and 31 is
// odd, so the truncation of half spaces comes into play.
INSTANTIATE_TEST_SUITE_P(StaffSpaces, MusicFontPlacement, ::testing::Values(12, 20, 31));

} // namespace
} // namespace qv::test
