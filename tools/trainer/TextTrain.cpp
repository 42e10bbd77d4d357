// Text trainer: makes the own text engine's trained data (the 133 classifier
// machines, the class-range table, the digit and italic models) from
// characters rendered in the text fonts the engravers use, upright and
// italic, at the sizes text has on 200 to 400 dpi pages, clean and degraded.
// Every character is cut at its ink and measured by the engine's own
// picture and feature code, so training sees what recognition sees.
//
//   text_train OUT.bin MANIFEST.json [--seed N] [--heldout-features FILE]
//   text_train measure HELDOUT.txt
//
// Training writes the data file, a manifest (seed, fonts, sizes, sample
// counts) and, with --heldout-features, the held-out characters (rendered
// with another seed at other sizes, thresholds and noise; one line each: the
// label and the 183 values). measure reads such a file with the data the
// program was built with and prints, as JSON, the accuracy per class of the
// engine's character flow (tree, reject marker and range test), of the
// digit classifier and of the italic test. Run it niced: it uses at most 3
// threads.
#include "ImageEditor/Image.h"
#include "Recognition/ocr/CharFeatures.h"
#include "Recognition/ocr/DigitItalicClassifiers.h"
#include "Recognition/ocr/OcrContext.h"
#include "Recognition/ocr/Svm.h"
#include "Recognition/ocr/TextOcrData.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace qv;

namespace {

constexpr int F = kCharFeatureCount;

struct Font {
    const char* path;
    bool italic;
};

// The engravers' text fonts and the system's others: DejaVu, Liberation,
// the URW base fonts (Nimbus Roman for Times, C059 for Century Schoolbook,
// P052 for Palatino, Nimbus Sans for Helvetica).
const Font kFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", false},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf", true},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf", true},
    {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", false},
    {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf", true},
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", false},
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf", true},
    {"/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf", false},
    {"/usr/share/fonts/opentype/urw-base35/NimbusRoman-Italic.otf", true},
    {"/usr/share/fonts/opentype/urw-base35/C059-Roman.otf", false},
    {"/usr/share/fonts/opentype/urw-base35/C059-Italic.otf", true},
    {"/usr/share/fonts/opentype/urw-base35/P052-Roman.otf", false},
    {"/usr/share/fonts/opentype/urw-base35/P052-Italic.otf", true},
    {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", false},
    {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Italic.otf", true},
};

// The classes of the tree and the characters printed for each.
std::map<std::string, QString> ClassTexts()
{
    std::map<std::string, QString> texts;
    for (char c = '1'; c <= '9'; ++c)
        texts[std::string(1, c)] = QString(QChar(c));
    for (char c = 'a'; c <= 'z'; ++c)
        texts[std::string(1, c)] = QString(QChar(c));
    // Capitals without a class of their own share the lower-case class.
    for (const char* p = "copsuvwxz"; *p; ++p)
        texts[std::string(1, *p)] += QChar(QChar::toUpper(char32_t(*p)));
    for (const char* p = "ABDEFGHIJKLMNQRTY"; *p; ++p)
        texts[std::string("_") + *p] = QString(QChar(*p));
    const std::pair<const char*, QString> signs[] = {
        {"sa", "'"}, {"sd", "."}, {"se", "!"}, {"sf", QString(QChar(0x266D))}, {"sh", "#"}, {"si", ":"},
        {"sj", ";"}, {"sl", "("}, {"sm", "-"}, {"sn", "&"}, {"sq", "?"}, {"sr", ")"}, {"ss", "/"}, {"st", "="},
        {"gs", QString(QChar(0xDF))}};
    for (const auto& [label, text] : signs)
        texts[label] = text;
    return texts;
}

struct Sample {
    std::string label; // a class, "*" for the reject samples, "0" for the digit zero
    bool italic = false;
    std::vector<double> x;
};

struct RenderParams {
    int pixelSize;
    int threshold;
    int noise;
};

std::vector<double> CutAndMeasure(const QImage& grey, const RenderParams& p, std::mt19937& rng, int cropMode);

// Renders the text, thresholds it (with noise for degraded print), cuts it
// at its ink and measures it as the engine does. Empty when no ink is left.
std::vector<double> Measure(const QFont& font, const QString& text, const RenderParams& p, std::mt19937& rng,
                            int cropMode = 0)
{
    const int side = p.pixelSize * (2 + text.size());
    QImage grey(side, p.pixelSize * 3, QImage::Format_Grayscale8);
    grey.fill(255);
    {
        QPainter painter(&grey);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(p.pixelSize * 0.5, p.pixelSize * 2.0), text);
    }
    return CutAndMeasure(grey, p, rng, cropMode);
}

// Thresholds a grey picture (with noise for degraded print), cuts it at its
// ink and measures it. Empty when no ink is left.
std::vector<double> CutAndMeasure(const QImage& grey, const RenderParams& p, std::mt19937& rng, int cropMode)
{
    std::uniform_int_distribution<int> noise(-p.noise, p.noise);
    int left = grey.width(), top = grey.height(), right = -1, bottom = -1;
    CImage image(grey.width(), grey.height());
    image.Fill(0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            const int v = row[x] + (p.noise ? noise(rng) : 0);
            if (v < p.threshold) {
                image.SetPixel(x, y, 1);
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    // Fragments: the left or the top half of the character alone.
    if (cropMode == 1)
        right = left + (right - left) / 2;
    else if (cropMode == 2)
        bottom = top + (bottom - top) / 2;
    const CRect rect(0, 0, right - left + 1, bottom - top + 1);
    if (rect.Height() < 2 || rect.Width() > 350)
        return {};
    CNormalizedPictureInterface picture;
    picture.SetImage(&image, rect, left, top);
    CharFeatureExtractor extractor;
    extractor.SetPicture(&picture);
    extractor.UpdateFeatures();
    CVector features(F);
    int w = 0, h = 0;
    extractor.AssembleFeatures(F, features, w, h);
    return std::vector<double>(features.GetData(), features.GetData() + F);
}

struct FontSet {
    std::vector<std::pair<QFont, bool>> fonts; // font, italic
    std::vector<std::string> names;
};

FontSet LoadFonts()
{
    FontSet set;
    for (const Font& f : kFonts) {
        const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(f.path));
        if (id < 0) {
            std::fprintf(stderr, "text_train: cannot load %s, left out\n", f.path);
            continue;
        }
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        QFont font(families.value(0));
        font.setItalic(f.italic);
        set.fonts.emplace_back(font, f.italic);
        set.names.push_back(QFileInfo(QString::fromUtf8(f.path)).fileName().toStdString());
    }
    return set;
}

// Characters of every class, digit zero and rejects (touching pairs,
// fragments, specks and pieces of music symbols), over fonts x sizes x
// print conditions.
std::vector<Sample> MakeSamples(const FontSet& fonts, const std::vector<int>& sizes, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<Sample> samples;
    std::map<std::string, QString> texts = ClassTexts();
    texts["0"] = "0";
    std::uniform_int_distribution<int> thresholds(100, 190);
    const char* pairs[] = {"rn", "ab", "th", "ow", "ee", "ll", "fi", "ri", "12", "ct", "mm", "wa", "AB", "Th"};
    for (const auto& [font, italic] : fonts.fonts) {
        for (const int size : sizes) {
            QFont sized = font;
            sized.setPixelSize(size);
            for (int variant = 0; variant < 2; ++variant) {
                const RenderParams p{size, thresholds(rng), variant ? 60 : 0};
                for (const auto& [label, chars] : texts)
                    for (const QChar ch : chars) {
                        std::vector<double> x = Measure(sized, QString(ch), p, rng);
                        if (!x.empty())
                            samples.push_back({label, italic, std::move(x)});
                    }
                for (const char* pair : pairs) {
                    std::vector<double> x = Measure(sized, QString::fromLatin1(pair), p, rng);
                    if (!x.empty())
                        samples.push_back({"*", italic, std::move(x)});
                }
                for (const char* fragment : {"m", "w", "H", "g", "B"}) {
                    std::vector<double> x = Measure(sized, QString::fromLatin1(fragment), p, rng, 1 + variant);
                    if (!x.empty())
                        samples.push_back({"*", italic, std::move(x)});
                }
            }
        }
    }
    // Pieces of music symbols: noteheads, stems with a flag, beams, slur
    // arcs and specks, drawn at the sizes of the text.
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n = 0; n < 1200; ++n) {
        const int size = sizes[std::size_t(n) % sizes.size()];
        QImage grey(size * 3, size * 3, QImage::Format_Grayscale8);
        grey.fill(255);
        {
            QPainter painter(&grey);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(Qt::black, std::max(1.0, size * 0.08)));
            painter.setBrush(Qt::black);
            const double s = size;
            switch (n % 5) {
            case 0: painter.drawEllipse(QRectF(s, s, s * (0.6 + 0.3 * unit(rng)), s * 0.45)); break;
            case 1:
                painter.drawLine(QPointF(s, s * 0.3), QPointF(s, s * 2.2));
                painter.drawLine(QPointF(s, s * 0.3), QPointF(s * 1.6, s * (0.9 + 0.4 * unit(rng))));
                break;
            case 2:
                painter.drawPolygon(QPolygonF({QPointF(s * 0.3, s), QPointF(s * 2.5, s * (0.6 + unit(rng))),
                                               QPointF(s * 2.5, s * (0.9 + unit(rng))), QPointF(s * 0.3, s * 1.3)}));
                break;
            case 3:
                painter.setBrush(Qt::NoBrush);
                painter.drawArc(QRectF(s * 0.3, s, s * 2.4, s * (0.5 + unit(rng))), 0, 180 * 16);
                break;
            default: {
                const double r = 1 + unit(rng) * s * 0.12;
                painter.drawEllipse(QPointF(s, s), r, r * (0.5 + unit(rng)));
            }
            }
        }
        std::vector<double> x = CutAndMeasure(grey, RenderParams{size, 128, 0}, rng, 0);
        if (!x.empty())
            samples.push_back({"*", false, std::move(x)});
    }
    return samples;
}

// The leaf classes below a machine.
void LeafClasses(const CSVM& machine, std::set<std::string>& classes)
{
    if (!machine.GetFirstChild()) {
        for (const CString& label : {machine.GetFirstLabel(), machine.GetSecondLabel()})
            if (label != CString("*"))
                classes.insert(label.GetString());
        return;
    }
    LeafClasses(*machine.GetFirstChild(), classes);
    LeafClasses(*machine.GetSecondChild(), classes);
}

struct TrainedMachine {
    textocr::MachineData data;
    double trainAccuracy = 0;
};

// A linear support-vector machine (hinge loss, dual coordinate descent) on
// features scaled by their full scale, with the offset as a constant
// feature. The scaling is folded into the stored vectors (each value over
// its full scale squared), so that the engine's plain inner product with
// the raw features gives the trained decision value. Positive samples are
// the side a decision value above 0 selects.
TrainedMachine TrainMachine(const std::string& name, const std::vector<const std::vector<double>*>& positives,
                            const std::vector<const std::vector<double>*>& negatives, int positiveLabel,
                            int negativeLabel, unsigned seed)
{
    std::vector<const std::vector<double>*> xs(positives);
    xs.insert(xs.end(), negatives.begin(), negatives.end());
    const std::size_t n = xs.size(), nPos = positives.size();
    double fullScale[F];
    for (int j = 0; j < F; ++j)
        fullScale[j] = CharFeatureFullScale(j);
    std::vector<std::vector<double>> scaled(n, std::vector<double>(F + 1));
    std::vector<double> qii(n);
    for (std::size_t i = 0; i < n; ++i) {
        double q = 0;
        for (int j = 0; j < F; ++j) {
            scaled[i][std::size_t(j)] = (*xs[i])[std::size_t(j)] / fullScale[j];
            q += scaled[i][std::size_t(j)] * scaled[i][std::size_t(j)];
        }
        scaled[i][F] = 1.0;
        qii[i] = q + 1.0;
    }
    // Balance the two sides: each side's loss weighs as much as the other's.
    const double C = 20.0;
    const double cPos = C * double(n) / (2.0 * std::max<std::size_t>(nPos, 1));
    const double cNeg = C * double(n) / (2.0 * std::max<std::size_t>(n - nPos, 1));
    std::vector<double> alpha(n, 0.0), w(F + 1, 0.0);
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    std::mt19937 rng(seed);
    for (int epoch = 0; epoch < 200; ++epoch) {
        std::shuffle(order.begin(), order.end(), rng);
        double maxChange = 0;
        for (const std::size_t i : order) {
            const double y = i < nPos ? 1.0 : -1.0;
            const double upper = i < nPos ? cPos : cNeg;
            double g = 0;
            for (int j = 0; j <= F; ++j)
                g += w[std::size_t(j)] * scaled[i][std::size_t(j)];
            g = y * g - 1.0;
            const double old = alpha[i];
            const double next = std::clamp(old - g / qii[i], 0.0, upper);
            if (next != old) {
                const double d = (next - old) * y;
                for (int j = 0; j <= F; ++j)
                    w[std::size_t(j)] += d * scaled[i][std::size_t(j)];
                alpha[i] = next;
                maxChange = std::max(maxChange, std::abs(next - old));
            }
        }
        if (maxChange < 1e-4)
            break;
    }
    TrainedMachine result;
    textocr::MachineData& data = result.data;
    data.name = name;
    data.modelLabels[0] = positiveLabel;
    data.modelLabels[1] = negativeLabel;
    for (int side = 0; side < 2; ++side)
        for (std::size_t i = side ? nPos : 0; i < (side ? n : nPos); ++i) {
            if (alpha[i] <= 0)
                continue;
            for (int j = 0; j < F; ++j)
                data.supportVectors.push_back((*xs[i])[std::size_t(j)] / (fullScale[j] * fullScale[j]));
            data.coefficients.push_back(side ? -alpha[i] : alpha[i]);
            ++data.vectorCounts[side];
        }
    data.l = data.vectorCounts[0] + data.vectorCounts[1];
    if (data.l == 0) {
        data.supportVectors.assign(F, 0.0);
        data.coefficients.assign(1, 0.0);
        data.vectorCounts[0] = data.l = 1;
    }
    data.rho = -w[F];
    std::size_t correct = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double s = 0;
        for (int j = 0; j <= F; ++j)
            s += w[std::size_t(j)] * scaled[i][std::size_t(j)];
        correct += (s > 0) == (i < nPos);
    }
    result.trainAccuracy = n ? double(correct) / double(n) : 1.0;
    return result;
}

struct MachineJob {
    const CSVM* machine;
    std::vector<const std::vector<double>*> positives;
    std::vector<const std::vector<double>*> negatives;
    int positiveLabel = 1;
    int negativeLabel = 2;
};

// One job per machine: an inner machine separates the samples of its two
// sub-trees, a leaf its class from the other classes and the rejects.
void CollectJobs(const CSVM& machine, const std::vector<Sample>& samples, std::vector<MachineJob>& jobs)
{
    MachineJob job;
    job.machine = &machine;
    const bool bPositiveFirst = machine.GetModel().modelLabels[0] == machine.GetFirstValue();
    job.positiveLabel = bPositiveFirst ? machine.GetFirstValue() : machine.GetSecondValue();
    job.negativeLabel = bPositiveFirst ? machine.GetSecondValue() : machine.GetFirstValue();
    std::set<std::string> first, second;
    if (machine.GetFirstChild()) {
        LeafClasses(*machine.GetFirstChild(), first);
        LeafClasses(*machine.GetSecondChild(), second);
    } else {
        first.insert(machine.GetFirstLabel().GetString());
        second.insert(machine.GetSecondLabel().GetString());
    }
    const bool bLeaf = !machine.GetFirstChild();
    std::set<std::string> all;
    LeafClasses(machine, all);
    for (const Sample& sample : samples) {
        if (sample.label == "0")
            continue;
        bool inFirst = first.count(sample.label) > 0, inSecond = second.count(sample.label) > 0;
        if (bLeaf) {
            // The "*" side holds every other class and the rejects.
            if (!inFirst && !inSecond) {
                inFirst = first.count("*") > 0;
                inSecond = second.count("*") > 0;
            }
        }
        if (!inFirst && !inSecond)
            continue;
        (inFirst == bPositiveFirst ? job.positives : job.negatives).push_back(&sample.x);
    }
    jobs.push_back(std::move(job));
    if (machine.GetFirstChild()) {
        CollectJobs(*machine.GetFirstChild(), samples, jobs);
        CollectJobs(*machine.GetSecondChild(), samples, jobs);
    }
}

// Logistic regression by gradient descent on features scaled to 0..1.
std::vector<double> TrainLogistic(const std::vector<std::vector<double>>& xs, const std::vector<int>& ys, int epochs)
{
    const std::size_t d = xs.empty() ? 0 : xs[0].size();
    std::vector<double> w(d + 1, 0.0);
    std::size_t nPos = 0;
    for (int y : ys)
        nPos += std::size_t(y);
    const double wPos = ys.size() / (2.0 * std::max<std::size_t>(nPos, 1));
    const double wNeg = ys.size() / (2.0 * std::max<std::size_t>(ys.size() - nPos, 1));
    for (int epoch = 0; epoch < epochs; ++epoch) {
        std::vector<double> grad(d + 1, 0.0);
        for (std::size_t i = 0; i < xs.size(); ++i) {
            double s = w[d];
            for (std::size_t j = 0; j < d; ++j)
                s += w[j] * xs[i][j];
            const double p = 1.0 / (1.0 + std::exp(-s));
            const double e = (p - ys[i]) * (ys[i] ? wPos : wNeg);
            for (std::size_t j = 0; j < d; ++j)
                grad[j] += e * xs[i][j];
            grad[d] += e;
        }
        for (std::size_t j = 0; j <= d; ++j)
            w[j] -= 2.0 * grad[j] / double(xs.size()) + (j < d ? 1e-4 * w[j] : 0.0);
    }
    return w;
}

// Scale and offset mapping each feature's training range onto 0..1.
void RangeScaling(const std::vector<const Sample*>& samples, const std::vector<int>& features,
                  std::vector<double>& scale, std::vector<double>& offset)
{
    scale.assign(features.size(), 0.0);
    offset.assign(features.size(), 0.0);
    for (std::size_t k = 0; k < features.size(); ++k) {
        double lo = 1e300, hi = -1e300;
        for (const Sample* s : samples) {
            lo = std::min(lo, s->x[std::size_t(features[k])]);
            hi = std::max(hi, s->x[std::size_t(features[k])]);
        }
        if (hi > lo) {
            scale[k] = 1.0 / (hi - lo);
            offset[k] = -lo / (hi - lo);
        }
    }
}

// What the engine's character flow makes of a vector: the label stored for
// an accepted character, "*" for a rejected one.
std::string FlowLabel(OcrContext& context, const CVector& x)
{
    const CString label = ClassifyLabel(context, x);
    if (label.GetLength() == 0 || label[0] == '*')
        return "*";
    if ((unsigned char)label[0] == 0xA7)
        return "gs";
    const bool outside = label.GetLength() == 1 ? IsOutsideClassRange(x, 0, label[0])
                                                : IsOutsideClassRange(x, label[0], label[1]);
    return outside ? "*" : std::string(label.GetString());
}

int Usage()
{
    std::fprintf(stderr, "usage: text_train OUT.bin MANIFEST.json [--seed N] [--heldout-features FILE]\n"
                         "       text_train measure HELDOUT.txt\n");
    return 2;
}

struct Tally {
    int correct = 0;
    int total = 0;
};

int Measure(const char* pszPath)
{
    std::ifstream in(pszPath);
    if (!in) {
        std::fprintf(stderr, "text_train: cannot read %s\n", pszPath);
        return 2;
    }
    OcrContext context;
    std::map<std::string, Tally> flow, digit;
    Tally italic, letters;
    std::string label;
    while (in >> label) {
        int italicFlag = 0;
        in >> italicFlag;
        CVector x(F);
        for (int j = 0; j < F; ++j) {
            double v = 0;
            in >> v;
            x.Set(j, v);
        }
        if (!in)
            break;
        if (label != "0") {
            Tally& t = flow[label];
            ++t.total;
            const std::string read = FlowLabel(context, x);
            t.correct += read == label;
            if (label != "*") {
                ++letters.total;
                letters.correct += read == label;
                ++italic.total;
                italic.correct += IsItalic(x) == italicFlag;
            }
        }
        if (label.size() == 1 && label[0] >= '0' && label[0] <= '9') {
            // The digit classifier reads the features the extractor holds:
            // score them as it does, from the stored values.
            const textocr::DigitModel& model = textocr::TrainedData().digit;
            double best = 0;
            int bestDigit = -1;
            for (int d = 0; d < 10; ++d) {
                double score = -model.bias[std::size_t(d)];
                for (int j = 0; j < 69; ++j)
                    score += (x[j] * model.scale[std::size_t(j)] + model.offset[std::size_t(j)])
                        * model.weights[std::size_t(j * 10 + d)];
                if (score > best) {
                    best = score;
                    bestDigit = d;
                }
            }
            if (bestDigit >= 0) {
                const int lo = model.aspectRanges[std::size_t(2 * bestDigit) * F];
                const int hi = model.aspectRanges[std::size_t(2 * bestDigit + 1) * F];
                if (x[0] <= lo - 1 || x[0] >= hi + 1)
                    bestDigit = -1;
            }
            Tally& t = digit[label];
            ++t.total;
            t.correct += bestDigit == label[0] - '0';
        }
    }
    auto print = [](const std::map<std::string, Tally>& tallies) {
        std::string out;
        for (const auto& [name, t] : tallies) {
            char line[96];
            std::snprintf(line, sizeof line, "%s\"%s\": %.4f", out.empty() ? "" : ", ", name.c_str(),
                          t.total ? double(t.correct) / t.total : 0.0);
            out += line;
        }
        return out;
    };
    std::printf("{\"characters\": %.4f, \"italic\": %.4f,\n \"per_class\": {%s},\n \"digits\": {%s}}\n",
                letters.total ? double(letters.correct) / letters.total : 0.0,
                italic.total ? double(italic.correct) / italic.total : 0.0, print(flow).c_str(), print(digit).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "measure") == 0)
        return Measure(argv[2]);
    if (argc < 3)
        return Usage();
    unsigned seed = 1;
    std::string heldoutPath;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--heldout-features") == 0 && i + 1 < argc)
            heldoutPath = argv[++i];
        else
            return Usage();
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const FontSet fonts = LoadFonts();
    // 8 to 24 pt at 200 to 400 dpi: 22 to 133 pixels per em. Held out:
    // sizes in between and other thresholds and noise.
    const std::vector<int> trainSizes = {22, 28, 36, 46, 58, 72, 96, 130};
    const std::vector<int> heldoutSizes = {25, 32, 41, 52, 65, 84, 112};
    std::printf("rendering with %zu fonts...\n", fonts.fonts.size());
    std::fflush(stdout);
    const std::vector<Sample> train = MakeSamples(fonts, trainSizes, seed);
    const std::vector<Sample> heldout = MakeSamples(fonts, heldoutSizes, seed + 1000);
    std::printf("%zu training and %zu held-out characters\n", train.size(), heldout.size());
    std::fflush(stdout);

    textocr::Data data;
    const std::unique_ptr<CSVM> tree = MakeClassifierTree();
    std::vector<MachineJob> jobs;
    CollectJobs(*tree, train, jobs);
    // Inner machines first; then every training character is routed down
    // the trained inner machines, and a leaf learns to tell its class from
    // what actually arrives there (other classes and rejects), as in use.
    std::map<const CSVM*, TrainedMachine> trained;
    auto trainAll = [&](bool bLeaves) {
        std::vector<MachineJob*> todo;
        for (MachineJob& job : jobs)
            if (!job.machine->GetFirstChild() == bLeaves)
                todo.push_back(&job);
        std::vector<TrainedMachine> results(todo.size());
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < 3; ++t)
            threads.emplace_back([&, t] {
                for (std::size_t k = t; k < todo.size(); k += 3)
                    results[k] = TrainMachine(todo[k]->machine->GetName(), todo[k]->positives, todo[k]->negatives,
                                              todo[k]->positiveLabel, todo[k]->negativeLabel, seed + unsigned(k));
            });
        for (std::thread& thread : threads)
            thread.join();
        for (std::size_t k = 0; k < todo.size(); ++k)
            trained[todo[k]->machine] = std::move(results[k]);
    };
    trainAll(false);
    std::map<const CSVM*, std::vector<double>> weights;
    for (const auto& [machine, result] : trained) {
        std::vector<double> w(F, 0.0);
        for (int i = 0; i < result.data.l; ++i)
            for (int j = 0; j < F; ++j)
                w[std::size_t(j)] += result.data.coefficients[std::size_t(i)]
                    * result.data.supportVectors[std::size_t(i) * F + std::size_t(j)];
        weights[machine] = std::move(w);
    }
    std::map<const CSVM*, std::vector<const std::vector<double>*>> arrivals;
    for (const Sample& sample : train) {
        if (sample.label == "0")
            continue;
        const CSVM* at = tree.get();
        while (at->GetFirstChild()) {
            const TrainedMachine& m = trained[at];
            double s = -m.data.rho;
            const std::vector<double>& w = weights[at];
            for (int j = 0; j < F; ++j)
                s += w[std::size_t(j)] * sample.x[std::size_t(j)];
            const int value = s > 0 ? m.data.modelLabels[0] : m.data.modelLabels[1];
            at = value == at->GetFirstValue() ? at->GetFirstChild() : at->GetSecondChild();
        }
        arrivals[at].push_back(&sample.x);
    }
    std::vector<const std::vector<double>*> rejects;
    for (const Sample& sample : train)
        if (sample.label == "*")
            rejects.push_back(&sample.x);
    for (MachineJob& job : jobs) {
        if (job.machine->GetFirstChild())
            continue;
        const bool bClassPositive = job.machine->GetModel().modelLabels[0] == job.machine->GetFirstValue()
            ? job.machine->GetFirstLabel() != CString("*")
            : job.machine->GetSecondLabel() != CString("*");
        std::vector<const std::vector<double>*>& mine = bClassPositive ? job.positives : job.negatives;
        std::vector<const std::vector<double>*>& others = bClassPositive ? job.negatives : job.positives;
        const std::set<const std::vector<double>*> classSet(mine.begin(), mine.end());
        others.clear();
        for (const std::vector<double>* x : arrivals[job.machine])
            if (!classSet.count(x))
                others.push_back(x);
        // A leaf nothing else reaches still learns to refuse the rejects.
        if (others.size() < 50)
            others.insert(others.end(), rejects.begin(), rejects.end());
    }
    trainAll(true);
    std::size_t nVectors = 0;
    for (auto& [machine, result] : trained) {
        nVectors += std::size_t(result.data.l);
        std::printf("%s %d (%d + %d) training %.4f\n", result.data.name.c_str(), result.data.l,
                    result.data.vectorCounts[0], result.data.vectorCounts[1], result.trainAccuracy);
        data.machines.push_back(std::move(result.data));
    }
    std::printf("%zu machines, %zu support vectors\n", data.machines.size(), nVectors);

    // Class ranges, widened by a tenth of the full scale each way so that
    // print unlike the rendered characters is not rejected as novel.
    data.classRanges.assign(std::size_t(textocr::kClassRangeRows) * F, 0);
    for (int j = 0; j < F; ++j) {
        data.classRanges[std::size_t(132) * F + std::size_t(j)] = CharFeatureFullScale(j);
        for (int k = 0; k < 66; ++k) {
            data.classRanges[std::size_t(2 * k) * F + std::size_t(j)] = CharFeatureFullScale(j);
            data.classRanges[std::size_t(2 * k + 1) * F + std::size_t(j)] = 0;
        }
    }
    for (const Sample& sample : train) {
        if (sample.label == "*" || sample.label == "0" || sample.label == "gs")
            continue;
        const int k = sample.label.size() == 1 ? ClassRangeSlot(0, sample.label[0])
                                               : ClassRangeSlot(sample.label[0], sample.label[1]);
        for (int j = 0; j < F; ++j) {
            int& lo = data.classRanges[std::size_t(2 * k) * F + std::size_t(j)];
            int& hi = data.classRanges[std::size_t(2 * k + 1) * F + std::size_t(j)];
            lo = std::min(lo, int(std::floor(sample.x[std::size_t(j)])));
            hi = std::max(hi, int(std::ceil(sample.x[std::size_t(j)])));
        }
    }
    for (int k = 0; k < 66; ++k)
        for (int j = 0; j < F; ++j) {
            const int margin = std::max(1, CharFeatureFullScale(j) / 10);
            int& lo = data.classRanges[std::size_t(2 * k) * F + std::size_t(j)];
            int& hi = data.classRanges[std::size_t(2 * k + 1) * F + std::size_t(j)];
            lo = std::max(0, lo - margin);
            hi = hi + margin;
        }

    // Digits: one linear score per digit over the first 69 features.
    std::vector<const Sample*> digits;
    for (const Sample& s : train)
        if (s.label.size() == 1 && s.label[0] >= '0' && s.label[0] <= '9')
            digits.push_back(&s);
    std::vector<int> digitFeatures(69);
    for (int j = 0; j < 69; ++j)
        digitFeatures[std::size_t(j)] = j;
    RangeScaling(digits, digitFeatures, data.digit.scale, data.digit.offset);
    std::vector<std::vector<double>> dx;
    for (const Sample* s : digits) {
        std::vector<double> v(69);
        for (int j = 0; j < 69; ++j)
            v[std::size_t(j)] = s->x[std::size_t(j)] * data.digit.scale[std::size_t(j)] + data.digit.offset[std::size_t(j)];
        dx.push_back(std::move(v));
    }
    data.digit.weights.assign(690, 0.0);
    data.digit.bias.assign(10, 0.0);
    data.digit.aspectRanges.assign(20 * F, 0);
    for (int d = 0; d < 10; ++d) {
        std::vector<int> ys;
        int lo = 99, hi = 0;
        for (const Sample* s : digits) {
            ys.push_back(s->label[0] - '0' == d);
            if (s->label[0] - '0' == d) {
                lo = std::min(lo, int(s->x[0]));
                hi = std::max(hi, int(s->x[0]));
            }
        }
        const std::vector<double> w = TrainLogistic(dx, ys, 400);
        for (int j = 0; j < 69; ++j)
            data.digit.weights[std::size_t(j * 10 + d)] = w[std::size_t(j)];
        data.digit.bias[std::size_t(d)] = -w[69];
        data.digit.aspectRanges[std::size_t(2 * d) * F] = std::max(0, lo - 2);
        data.digit.aspectRanges[std::size_t(2 * d + 1) * F] = std::min(99, hi + 2);
    }

    // Italics: every accepted character of the classes, italic fonts against upright.
    std::vector<const Sample*> letters;
    for (const Sample& s : train)
        if (s.label != "*")
            letters.push_back(&s);
    std::vector<int> italicFeatures;
    for (int j = 0; j < F; ++j)
        if (j != 146)
            italicFeatures.push_back(j);
    RangeScaling(letters, italicFeatures, data.italic.scale, data.italic.offset);
    std::vector<std::vector<double>> ix;
    std::vector<int> iy;
    for (const Sample* s : letters) {
        std::vector<double> v(italicFeatures.size());
        for (std::size_t k = 0; k < italicFeatures.size(); ++k)
            v[k] = s->x[std::size_t(italicFeatures[k])] * data.italic.scale[k] + data.italic.offset[k];
        ix.push_back(std::move(v));
        iy.push_back(s->italic);
    }
    const std::vector<double> iw = TrainLogistic(ix, iy, 400);
    data.italic.weights.assign(iw.begin(), iw.end() - 1);
    data.italic.bias = -iw.back();
    data.trained = true;

    const std::vector<unsigned char> bytes = textocr::SerializeData(data);
    {
        std::ofstream out(argv[1], std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "text_train: cannot write %s\n", argv[1]);
            return 1;
        }
    }

    textocr::Data parsed;
    if (!textocr::ParseData(bytes.data(), bytes.size(), parsed)) {
        std::fprintf(stderr, "text_train: the data written does not read back\n");
        return 1;
    }
    std::ofstream manifest(argv[2]);
    manifest << "{\n  \"tool\": \"tools/trainer/text_train\",\n  \"seed\": " << seed << ",\n  \"heldout_seed\": "
             << seed + 1000 << ",\n  \"fonts\": [";
    for (std::size_t i = 0; i < fonts.names.size(); ++i)
        manifest << (i ? ", " : "") << "\"" << fonts.names[i] << "\"";
    manifest << "],\n  \"train_pixel_sizes\": [22, 28, 36, 46, 58, 72, 96, 130],\n"
             << "  \"heldout_pixel_sizes\": [25, 32, 41, 52, 65, 84, 112],\n"
             << "  \"training_characters\": " << train.size() << ",\n  \"heldout_characters\": " << heldout.size()
             << ",\n  \"support_vectors\": " << nVectors << "\n}\n";

    if (!heldoutPath.empty()) {
        std::ofstream out(heldoutPath);
        for (std::size_t i = 0; i < heldout.size(); ++i) {
            out << heldout[i].label << ' ' << int(heldout[i].italic);
            for (double v : heldout[i].x)
                out << ' ' << v;
            out << '\n';
        }
    }
    return 0;
}
