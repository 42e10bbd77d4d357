// kindsheet OUT.png [SCALE]
//
// Draws one staff per notation family through the drawing context's routines,
// as the page drawing would call them, and writes the page as a PNG: heads and
// ledger lines (up to 25 either way), stems, flags and tremolos, rests and
// dots, articulations, clefs with the octave "8", key and time signatures,
// every barline type 0 to 8 with repeat dots, endings, measure numbers and
// multi-measure rests, guitar chord diagrams, beams and tremolo bars,
// tablature frets and rhythm, slurs clipped at segment edges, hairpins,
// tuplets in modes 0 to 3, extension lines, ottavas, trills and pedal
// brackets, dynamics, marks, jumps, tempo marks, texts and lyrics with an
// extender, and a bracketed and braced pair of staves. SCALE is
// device pixels per 100 layout units (default 3: a 19-pixel staff space).

#include "Mac/MacMFC/GDI/DC.h"
#include "Score/ETextStyleMgr.h"
#include "Score/GuitarChunkData.h"
#include "Score/TextLines.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/GuitarChordChunkDrawer.h"
#include "Score/Pagging/MusicFont.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qv;

namespace {

constexpr int kSpace = 640;      // layout units: the staff space (1.8 mm)
constexpr int kWidth = 40000;    // layout units: the staff lines' width
constexpr int kLeft = 4000;      // layout units: the staff lines' left edge on the page
constexpr int kBottom = 0x8000;  // the five lines' positions
constexpr int kTop = 0x8008;
constexpr int kNone = 0x10000;   // a ledger side without heads: above everything ...
constexpr int kNoneBelow = 0;    // ... and below everything

int Pos(int p)
{
    return POSITION_CURRENT_STAFF | p;
}

struct Family {
    const char* name;
    int gapAbove; // in staff spaces
    int gapBelow;
    bool connectsAbove;
    std::function<void(CDrawContext&)> draw; // origin at the staff's left edge
    int lineCount = 5;
};

// A note as a chord draw would place it: ledger lines, head, accidental.
void Note(CDrawContext& dc, int x, int code, int position, int accidental = 0, bool leftOfStem = false)
{
    const int low = position < kBottom ? position : kNone;
    const int high = position > kTop ? position : kNoneBelow;
    dc.DrawLedgerLines(x, leftOfStem ? low : kNone, leftOfStem ? high : kNoneBelow, leftOfStem ? kNone : low,
                       leftOfStem ? kNoneBelow : high, code <= 2 ? 2 : 0, kBottom, kTop);
    dc.DrawNoteHead(x, code, Pos(position), leftOfStem, 0);
    if (accidental != 0)
        dc.DrawAccidental(x - kSpace / 2, Pos(position), accidental);
}

void Heads(CDrawContext& dc)
{
    int x = 3800;
    for (int position : {kBottom - 50, kBottom - 9, 0x7FF7, 0x7FF6, 0x8003, 0x8009, 0x800C, kTop + 50}) {
        Note(dc, x, 4, position);
        x += 2800;
    }
    Note(dc, x, 2, 0x8004);
    Note(dc, x += 2800, 1, 0x7FFE);
    Note(dc, x += 3300, 3, 0x8005, 128);
    dc.DrawDots(x + kSpace, 1, {Pos(0x8005)});
    Note(dc, x += 3300, 4, 0x8002, 32);
    Note(dc, x, 4, 0x8003, 0, true); // a second beside the stem: heads on both sides
    dc.DrawStem(x, 4, Pos(0x8002), Pos(0x8003), 7 * 256, 0, 0);
    dc.DrawGraceHead(x += 3300, Pos(0x8006), false);
    dc.DrawGraceAccidental(x - kSpace / 4, Pos(0x8006), 8);
}

void Stems(CDrawContext& dc)
{
    int x = 3800;
    for (int code = 3; code <= 9; ++code, x += 2300) {
        dc.DrawNoteHead(x, code, Pos(0x8002), false, 0);
        dc.DrawStem(x, code, Pos(0x8002), Pos(0x8002), 7 * 256, 0, 0);
    }
    for (int code = 5; code <= 9; ++code, x += 2300) {
        dc.DrawNoteHead(x, code, Pos(0x8007), true, 0);
        dc.DrawStem(x, code, Pos(0x8007), Pos(0x8007), -7 * 256, 0, 0);
    }
    for (int strokes = 1; strokes <= 3; ++strokes, x += 2300) {
        dc.DrawNoteHead(x, 4, Pos(0x8001), false, 0);
        dc.DrawStem(x, 4, Pos(0x8001), Pos(0x8001), 7 * 256, 0, strokes);
    }
    for (int grace = 1; grace <= 2; ++grace, x += 2300) {
        dc.DrawGraceHead(x, Pos(0x8004), false);
        dc.DrawStem(x, 5, Pos(0x8004), Pos(0x8004), 5 * 256, grace, 0);
    }
}

void Rests(CDrawContext& dc)
{
    int x = 3800;
    for (int code = 1; code <= 9; ++code, x += 3300) {
        dc.DrawRest(x, code, Pos(0x8004));
        dc.DrawDots(x + 1500, 1, {Pos(0x8005)});
    }
    dc.DrawRest(x, 4, Pos(0x8004));
    dc.DrawArticulations(x + kSpace / 2, Pos(0x800A), Pos(0x7FFC), nullptr, -1);
}

void Articulations(CDrawContext& dc)
{
    int x = 3800;
    const auto chord = [&](std::initializer_list<std::pair<int, int>> bytes, int fermata) {
        BYTE record[15] = {};
        for (const auto& [index, value] : bytes)
            record[index] = BYTE(value);
        dc.DrawNoteHead(x, 4, Pos(0x8004), false, 0);
        dc.DrawStem(x, 4, Pos(0x8004), Pos(0x8004), -7 * 256, 0, 0);
        dc.DrawArticulations(x + kSpace * 9 / 16, Pos(0x8004 + 3), Pos(0x8004 - 3 - 7), record, fermata);
        x += 3800;
    };
    chord({{0, 0xFF}, {4, 0xFF}}, 0);          // staccato and tenuto above
    chord({{0, 1}, {4, 1}}, 0);                // ... below
    chord({{1, 0xFF}, {2, 1}}, 0);             // accent above, strong accent below
    chord({{5, 0xFF}, {13, 32}}, 0);           // inverted mordent with its sharp
    chord({{6, 0xFF}, {14, 128}}, 0);          // mordent with its flat
    chord({{3, 0xFF}, {13, 32}, {14, 128}}, 0); // turn with both
    chord({{8, 255}}, -1);                     // down-bow and fermata
    chord({{8, 2}, {9, 2}}, 1);                // up-bow below, fermata below, sfz
}

void Clefs(CDrawContext& dc)
{
    int x = 1500;
    for (int kind : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
        int pitch = 0;
        const int type = CDrawContext::ClefDrawType(kind, false, &pitch);
        dc.DrawClef(type, x, Pos(pitch), false);
        x += 3000;
    }
    for (int type : {1, 6, 7, 9}) {
        int pitch = 0;
        CDrawContext::ClefDrawType(type == 1 ? 1 : type, false, &pitch);
        dc.DrawClef(type, x, Pos(pitch), true);
        x += 2600;
    }
}

void Signatures(CDrawContext& dc)
{
    const std::vector<int> sharps = {Pos(0x8008), Pos(0x8005), Pos(0x8009), Pos(0x8006), Pos(0x8003)};
    const std::vector<int> flats = {Pos(0x8004), Pos(0x8007), Pos(0x8003), Pos(0x8006)};
    // Code 128 is the sharp, 32 the flat.
    dc.DrawKeySignature(1500, 128, {}, sharps);
    dc.DrawKeySignature(7500, 32, {}, flats);
    dc.DrawKeySignature(12500, 128, {flats[0], flats[1]}, {sharps[0]});
    int x = 19000;
    for (const auto& [n, d] : std::vector<std::pair<int, int>>{{3, 4}, {6, 8}, {12, 16}, {4, 0}, {2, 0}}) {
        dc.DrawTimeSignature(x, n, d, false);
        x += 3300;
    }
}

// Measures of equal width, each ending in the barline of its type; the first
// has the opening barline.
void Barlines(CDrawContext& dc)
{
    const int width = kWidth / 9;
    const int origin = dc.GetOriginX();
    for (int type = 0; type <= 8; ++type) {
        dc.SetOriginX(origin + type * width);
        if (type == 3)
            dc.DrawMeasureBody(5, Pos(kBottom), 0, width, true, false, false, false);
        if (type == 5)
            dc.DrawMultiRestCount(width / 8, width * 7 / 8, 12);
        if (type == 6)
            dc.DrawMeasureBody(5, Pos(kBottom), 0b11011, width, false, true, false, false);
        dc.PushOrigin();
        if (type == 0) {
            dc.DrawBarline(1, true, false);
            dc.DrawMeasureNumber(1);
        }
        dc.SetOriginX(origin + (type + 1) * width);
        dc.DrawBarline(type, false, type == 8);
        dc.DrawMeasureNumber(type + 2);
        if (type == 2)
            dc.DrawBarlineExtras(false, false, 0b101, false);
        if (type == 4)
            dc.DrawBarlineExtras(false, false, 0, true);
        dc.PopOrigin();
    }
    dc.SetOriginX(origin);
}

// Chord diagrams above the staff as a score draws them: in score units,
// at the drawing scale, the name through the context.
void GuitarChords(CDrawContext& dc)
{
    const DrawStaffEntry* pStaff = dc.GetCurrentStaffEntry();
    dc.PrepareFonts(dc.GetDC(), pStaff->space, pStaff->space, dc.GetScale());
    LOGFONT font;
    std::memset(&font, 0, sizeof(font));
    std::strcpy(font.lfFaceName, "Times New Roman");
    font.lfHeight = -8;
    CGuitarChunkData am; // unset counts: 6 strings, 5 fret lines
    am.SetStringWord(0, 0x20);
    am.SetStringWord(1, 0x10);
    am.SetStringWord(2, 0x12);
    am.SetStringWord(3, 0x12);
    am.SetStringWord(4, 0x11);
    am.SetStringWord(5, 0x10);
    CGuitarChunkData f;
    f.bytes[22] = 0x65;
    f.bytes[23] = 5;
    f.SetStringWord(0, 0x81 | (5 << 12) | (1 << 8));
    f.SetStringWord(2, 0x13);
    f.SetStringWord(3, 0x13);
    f.SetStringWord(4, 0x12);
    int x = 6000;
    for (const auto& [chord, name] : {std::pair{&am, "Am"}, std::pair{&f, "Bbmaj7"}}) {
        CGuitarChordChunkDrawer drawer(chord, name, font, 0x006000);
        drawer.Draw(dc.GetDC(), &dc, dc.ToPixels(dc.GetOriginX() + x), pStaff->top - 2 * pStaff->space, 100,
                    dc.GetScale(), nullptr, nullptr, 0, 0, DRAW_ACTIVE, CGuitarChordChunkDrawer::MODE_DIAGRAM_AND_NAME);
        x += 8000;
    }
}

// A beamed group of eighths and sixteenths with a stub, a stem-down pair,
// grace beams, and tremolo bars between two half notes.
void Beams(CDrawContext& dc)
{
    const int rise = 2 * 256;
    const int xs[4] = {3800, 6000, 8200, 10400};
    for (int i = 0; i < 4; ++i) {
        const int pitch = 0x8002 + i / 2;
        dc.DrawNoteHead(xs[i], 4, Pos(pitch), false, 0);
        const int top = (0x8009 << 8) + rise * (xs[i] - xs[0]) / (xs[3] - xs[0]);
        dc.DrawStem(xs[i], 4, Pos(pitch), Pos(pitch), top - (pitch << 8), 0, 0);
    }
    const int f = (POSITION_CURRENT_STAFF | 0x8009) << 8;
    dc.DrawBeam(1, xs[3] - xs[0], rise, xs[0], 0, kWidth, f, false, false);
    // Sixteenths from the second to the third, and a stub on the fourth.
    const int second = f - 375 + rise * (xs[1] - xs[0]) / (xs[3] - xs[0]);
    dc.DrawBeam(1, xs[2] - xs[1], rise / 3, xs[1], 0, kWidth, second, false, false);
    const int stub = kSpace * 9 / 8;
    dc.DrawBeam(1, stub, rise * stub / (xs[3] - xs[0]), xs[3] - stub, 0, kWidth,
                f - 375 + rise * (xs[3] - stub - xs[0]) / (xs[3] - xs[0]), false, false);

    // Stem-down thirty-seconds: three bars stacking upward from the bottom edge.
    const int down = (POSITION_CURRENT_STAFF | 0x7FFE) << 8;
    for (int x : {14000, 16600}) {
        dc.DrawNoteHead(x, 4, Pos(0x8006), true, 0);
        dc.DrawStem(x, 4, Pos(0x8006), Pos(0x8006), down - (0x8006 << 8), 0, 0);
    }
    dc.DrawBeam(3, 2600, 0, 14000, 0, kWidth, down, true, false);

    // Grace eighths: small beams.
    for (int x : {19500, 20700}) {
        dc.DrawGraceHead(x, Pos(0x8005), false);
        dc.DrawStem(x, 4, Pos(0x8005), Pos(0x8005), 5 * 256, 1, 0);
    }
    dc.DrawBeam(2, 1200, 0, 19500, 0, kWidth, (POSITION_CURRENT_STAFF | 0x800A) << 8, false, true);

    // A three-bar tremolo between two half notes.
    for (int x : {24000, 29000}) {
        dc.DrawNoteHead(x, 3, Pos(0x8003), false, 0);
        dc.DrawStem(x, 3, Pos(0x8003), Pos(0x8003), 7 * 256, 0, 0);
    }
    // Between half notes no bar joins the stems.
    dc.DrawLongTremolo(3, 0, 5000, 0, 24000, 24000, 29000, (POSITION_CURRENT_STAFF | 0x8009) << 8, false);
}

// A six-line tablature staff: frets on their strings with the halo, the
// rhythm of voice 0 above and of voice 1 below, rests, and a typing frame.
void Tablature(CDrawContext& dc)
{
    dc.DrawTabClef(1200, Pos(0x8005), "TAB");
    int x = 4500;
    const int frets[6] = {0, 3, 2, 0, 1, 12};
    for (int string = 0; string < 6; ++string)
        dc.DrawTabFret(x, Pos(0x8000 + 2 * string), frets[string]);
    dc.DrawTabStem(x, 4, 0, true);
    x += 4000;
    for (int code = 2; code <= 7; ++code, x += 3000) {
        dc.DrawTabFret(x, Pos(0x8000 + 2 * (code % 6)), code + 5);
        dc.DrawTabStem(x, code, code == 4 ? 1 : 0, true);
        dc.DrawTabStem(x, code, 0, false);
    }
    dc.DrawTabRest(x, 4, 1, true);
    dc.DrawTabRest(x, 5, 0, false);
    x += 3000;
    dc.DrawTabFret(x, Pos(0x8004), 7);
    dc.DrawTabMark(x - kSpace / 2, (POSITION_CURRENT_STAFF | 0x8004) * 256 - 170 - 256, x + kSpace / 2,
                   (POSITION_CURRENT_STAFF | 0x8004) * 256 + 170 + 256);
}

// A slur over a measure boundary drawn in two segments, a tie, hairpins both
// ways, a glissando and an arpeggio.
void Curves(CDrawContext& dc)
{
    const auto fine = [](int p) { return (POSITION_CURRENT_STAFF | p) << 8; };
    const POINT slur[4] = {{2000, fine(0x800A)}, {5000, fine(0x800E)}, {9000, fine(0x800E)}, {12000, fine(0x800A)}};
    dc.PushStateColor(DRAW_ACTIVE | DRAW_SLUR, -1, 0);
    dc.DrawCurve(slur, 0, 7000);
    dc.DrawCurve(slur, 7000, 14000);
    dc.PopColor(1);
    const POINT tie[4] = {{14500, fine(0x7FFD)}, {15500, fine(0x7FFB)}, {17500, fine(0x7FFB)}, {18500, fine(0x7FFD)}};
    dc.DrawCurve(tie, 14000, 19000);
    dc.DrawHairpin(20000, 20000, 26000, 26000, true, fine(0x7FFA), fine(0x7FF6));
    dc.DrawHairpin(27000, 27000, 33000, 33000, false, fine(0x7FFA), fine(0x7FF6));
    dc.DrawNoteHead(34000, 4, Pos(0x8001), false, 0);
    dc.DrawNoteHead(37000, 4, Pos(0x8007), false, 0);
    dc.DrawGlissando(34900, fine(0x8000), 36800, fine(0x8006), 34000, 38000);
    dc.DrawArpeggio(39000, dc.GetCurrentStaffLine(), fine(0x8007), dc.GetCurrentStaffLine(), fine(0x8000), true);
}

// Tuplet brackets in modes 0 to 3 above and below, and the small form.
void Tuplets(CDrawContext& dc)
{
    const auto fine = [](int p) { return (POSITION_CURRENT_STAFF | p) << 8; };
    int x = 2000;
    for (int mode = 0; mode <= 3; ++mode, x += 9000) {
        dc.DrawTuplet(x, fine(0x800C), 0, kWidth, x + 3500, mode == 1 || mode == 2 ? fine(0x800E) : fine(0x800C),
                      "3", mode, false, false);
        dc.DrawTuplet(x + 4500, fine(0x7FFA), 0, kWidth, x + 8000, fine(0x7FFA), "5", mode, mode == 3, mode == 1);
    }
}

// Texts with their extension lines (in the hidden colour, as in nudge mode),
// an ottava over two segments, a trill, pedal brackets and a pedal line.
void Lines(CDrawContext& dc)
{
    const auto fine = [](int p) { return (POSITION_CURRENT_STAFF | p) << 8; };
    const UINT nudge = DRAW_ACTIVE | DRAW_NUDGE_MODE;
    dc.DrawTempoChangeMark(1500, fine(0x800D), 3, nudge, true, 1500, 1500, 6000, 9000);
    dc.DrawTempoChangeMark(1500, fine(0x800D), 3, nudge, true, 1500, 6000, 9000, 9000);
    dc.DrawCrescendoMark(10000, fine(0x7FF8), true, nudge, true, 10000, 10000, 19500, 19500);
    dc.DrawOttava(true, 20500, 20500, 26000, 31000, true, fine(0x800E));
    dc.DrawOttava(false, 20500, 26000, 31000, 31000, true, fine(0x800E));
    dc.DrawTrill(true, 32000, 32000, 40000, 39500, fine(0x800C), 128);
    dc.DrawPedalBracket(1500, 0, 14000, 13000, fine(0x7FF0), fine(0x7FF3), {4500, 9000});
    dc.DrawPedalLine(15000, 14000, 20000, 19500, fine(0x7FF0), fine(0x7FF3));
}

// Dynamics, expressions, breath and pedal marks, jumps, tempo marks and
// words, a text, and two lines of lyrics with a hyphen and an extender.
void Symbols(CDrawContext& dc)
{
    const auto fine = [](int p) { return (POSITION_CURRENT_STAFF | p) << 8; };
    int x = 1500;
    for (int kind : {3, 5, 7, 9, 10, 12, 15}) {
        dc.DrawDynamic(x, fine(0x7FF8), kind);
        x += 3000;
    }
    dc.DrawExpression(x, fine(0x7FF8), "dolce");
    dc.DrawBreathMark(x + 4000, fine(0x800A));
    dc.DrawPedal(x + 5500, fine(0x7FF6), 1);
    dc.DrawPedal(x + 8500, fine(0x7FF6), 0);
    dc.DrawProgramChange(x + 15500, fine(0x800C));
    dc.DrawTempoMark(1500, fine(0x8018), 4, 1, 96);
    dc.DrawTempoWord(8500, fine(0x8018), 5);
    dc.DrawTempoRubato(17000, fine(0x8018), 850);
    dc.DrawText(22000, fine(0x801C), CTextLines("Allegro con brio", 0));
    // Texts of types 1 to 5 and 7 and "To Coda" end at their x; the signs
    // and "D.C." stand on it.
    for (const auto& [type, jumpX] : std::vector<std::pair<int, int>>{
             {5, 3500}, {6, 6500}, {8, 9500}, {9, 19000}, {11, 23500}, {1, 35000}})
        dc.DrawJump(jumpX, fine(0x800D), type);
    // Lyrics: two verses, hyphens between syllables and an extender.
    const char* verse1[] = {"Glo", "ri", "a"};
    const char* verse2[] = {"Praise", "the", "Lord"};
    for (int i = 0; i < 3; ++i) {
        dc.DrawLyricSyllable(1500 + i * 4000, fine(0x7FEE), 0, 0, verse1[i]);
        dc.DrawLyricSyllable(1500 + i * 4000, fine(0x7FEE), 1, 0, verse2[i]);
        if (i < 2)
            dc.DrawLyricSyllable(3500 + i * 4000, fine(0x7FEE), 0, 0, "-");
    }
    dc.DrawLyricExtender(10300, 16000, fine(0x7FEE), 0, 0, "_", true);
}

void SystemPair(CDrawContext& dc)
{
    const int origin = dc.GetOriginX();
    Note(dc, 5000, 4, 0x8006);
    dc.PushOrigin();
    dc.DrawBarline(1, true, false);
    dc.SetOriginX(origin + kWidth / 2);
    dc.DrawBarline(2, false, false);
    dc.SetOriginX(origin + kWidth);
    dc.DrawBarline(5, false, true);
    dc.PopOrigin();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kindsheet OUT.png [SCALE]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const double scale = argc > 2 ? std::max(2.0, std::atof(argv[2])) : 3.0;
    if (RegisterMusicFont().isEmpty()) {
        std::fprintf(stderr, "kindsheet: the music font %s cannot be loaded\n", kMusicFontResource);
        return 1;
    }

    const std::vector<Family> families = {
        {"heads and ledger lines", 29, 28, false, Heads},
        {"stems, flags and tremolos", 6, 4, false, Stems},
        {"rests and dots", 5, 4, false, Rests},
        {"articulations", 8, 8, false, Articulations},
        {"clefs", 5, 4, false, Clefs},
        {"key and time signatures", 5, 4, false, Signatures},
        {"barlines 0 to 8, endings, numbers, measure bodies", 7, 4, false, Barlines},
        {"guitar chord diagrams", 14, 4, false, GuitarChords},
        {"beams, grace beams and tremolo bars", 7, 6, false, Beams},
        {"tablature: frets with halo, rhythm above and below, rests", 6, 5, false, Tablature, 6},
        {"slur across a segment edge, tie, hairpins, glissando, arpeggio", 8, 8, false, Curves},
        {"tuplets in modes 0 to 3", 7, 6, false, Tuplets},
        {"tempo change and crescendo lines, ottava, trill, pedals", 7, 10, false, Lines},
        {"dynamics, expressions, marks, jumps, tempo, text, lyrics", 15, 16, false, Symbols},
        {"bracketed and braced staves", 5, 3, false, SystemPair},
        {"", 0, 5, true, SystemPair},
    };

    CETextStyleMgr styles;
    CDrawContext context(&styles);
    context.SetScale(scale);
    context.Reset(ARRANGE_ROW);
    CScorePage page(0);
    int height = 3000;
    for (const Family& f : families)
        height += (f.gapAbove + f.gapBelow + f.lineCount - 1) * kSpace;
    context.AddPage(&page, kLeft + kWidth + 2500, height, kLeft, 0, 2500, 0, 0, 0, false);
    std::vector<std::unique_ptr<CStaffLine>> lines;
    for (size_t i = 0; i < families.size(); ++i) {
        StaffLineGeometry g;
        g.staffNumber = int(i);
        g.space = kSpace;
        g.gapAbove = families[i].gapAbove * kSpace;
        g.gapBelow = families[i].gapBelow * kSpace;
        g.connectsAbove = families[i].connectsAbove;
        g.lineCount = families[i].lineCount;
        g.topLinePos = kBottom + 2 * (g.lineCount - 1);
        g.connectsBelow = i + 1 < families.size() && families[i + 1].connectsAbove;
        g.isFirst = !g.connectsAbove;
        g.isLast = !g.connectsBelow;
        lines.push_back(std::make_unique<CStaffLine>());
        context.AddStaffLine(lines.back().get(), g);
    }
    context.ComputeTextStaffSpace();

    const CRect pageRect = context.GetPageRect(0);
    QImage image(pageRect.Width(), pageRect.Height(), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    {
        CDC dc(nullptr, new QPainter(&image), nullptr);
        dc.m_hDC->setRenderHint(QPainter::Antialiasing, true);
        dc.m_hDC->setRenderHint(QPainter::TextAntialiasing, true);
        dc.SetViewportOrg(-pageRect.left, -pageRect.top);
        context.Begin(&dc, false, false);
        for (size_t i = 0; i < families.size(); ++i) {
            context.SetCurrentStaffLine(lines[i].get());
            context.SetOriginToStaffLine();
            const DrawStaffEntry* pStaff = context.GetCurrentStaffEntry();
            if (*families[i].name != '\0') {
                context.PushColor(0xA00000);
                context.PrepareFonts(&dc, pStaff->space, pStaff->space, scale);
                context.TextLeft(context.ToPixels(context.GetOriginX()), pStaff->top - pStaff->gapAbove + 2 * pStaff->space,
                                 12, families[i].name);
                context.PopColor(1);
            }
            context.PushStateColor(DRAW_ACTIVE, -1, 0);
            context.DrawMeasureBody(families[i].lineCount, Pos(kBottom), 0, kWidth, false, false, false, false);
            families[i].draw(context);
            context.PopColor(1);
        }
        // The last two staves form a bracketed, braced group.
        context.PushStateColor(DRAW_ACTIVE, -1, 0);
        const CStaffLine* pFirst = lines[lines.size() - 2].get();
        const CStaffLine* pLast = lines.back().get();
        context.DrawSystemBracket(pFirst, pLast);
        context.DrawBrace(pFirst, pLast, true);
        context.DrawPageNumber(&page, false, 1000, kLeft, 2500, 0, 1);
        context.PopColor(1);
        context.End();
    }
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "kindsheet: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("wrote %s: %zu staves at scale %g\n", argv[1], families.size(), scale);
    return 0;
}
