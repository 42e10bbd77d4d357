// Trains one network of the engine on exported samples and writes its weight
// array (the engine's layout) and a manifest with the data, the held-out
// accuracy and confusion, and the SHA-256 of the array.
//
//   glyphon_train --net <path name> --train a.glys,b.glys --heldout c.glys
//                 --out <folder> [--epochs 20] [--lr 0.01] [--seed 1] [--batch 32]
//                 [--threads 4] [--balance 0.5] [--epoch-samples 40000] [--checkpoint N]
//                 [--init earlier.bin] [--loss crossentropy|squared] [--data-seed N] [--data "text"]
//                 [--heldout-data "text"] [--validation v.glys,...] [--set-names "2=name;5=name"]
//                 [--select accuracy|class-mean|corrected-class-mean] [--same-input "18/77=where;42/77=where"]
//                 [--line-corrections "68>36=how;14>64=how"] [--boost "60=3,62=2"] [--average N] [--inked]
//                 [--train-outputs 107,150]
//   glyphon_train --net <path name> --measure weights.bin --manifest old.manifest.json
//                 --heldout c.glys,... --out <folder> [--heldout-data "text"] [--set-names ...]
//                 [--errors wrong.glys] [--same-input ...] [--line-corrections ...] [--digit-candidates 5]
//
// --validation names windows of pages kept apart from both training and the
// held-out set: the interim checkpoints are measured on them, so that
// training settings are chosen without looking at the held-out set.
// --set-names names the page sets by the group number of their samples; the
// manifest then gives the held-out accuracy of each set beside the total.
// --measure writes no new weights: it measures an existing array on the
// held-out windows and rewrites the held-out part of its manifest.
//
// --balance p draws each class with a weight of its sample count to the
// power p: 0 draws every class alike, 1 as often as the data holds it.
// --boost "code=factor,..." draws the classes of those codes that many times
// as often again, for rare classes that the class balance alone leaves to
// the frequent ones they resemble.
// --inked leaves out the training windows that hold no pixel darker than
// 128, what the text recogniser takes as ink: a thin character that a
// scan-like copy or an augmented copy (a pixel thinner, grey noise) lost
// comes out as a blank or faint window, which the program never cuts and
// which only teaches the network to answer a thin character for blank paper.
// --train-outputs "code,..." changes only those classes' output units (their
// weights from the hidden layer and their biases); the rest of the network
// stays as --init gave it. Two classes that the network confuses are then
// taught apart without moving any other class's answer, except where one of
// the two comes to outscore it.
// --average N also tries the mean of the weights at the end of each of the
// last N epochs: one more candidate for --select (the result without it).
// Averaging the last steps of one descent smooths out the epoch-to-epoch
// noise that choosing the best single checkpoint otherwise picks up.
// The learning rate falls linearly from --lr to a tenth of it at the last epoch.
//
// --select accuracy|class-mean|corrected-class-mean keeps, of the
// checkpoints and the last epoch, the weights that score best on the
// validation windows (their accuracy, or the mean of each class's accuracy,
// which weighs a rare class as much as a frequent one, strict or with the
// answers that --same-input and --line-corrections name counted as right).
// --errors FILE (with --measure) writes the held-out windows
// answered wrongly as a sample file: class index of the truth, and the class
// answered in place of the page set.
//
// --same-input names pairs of class codes that are one input once scaled
// into the window (measured by same_shapes.py), each with where that holds:
// the manifest then gives, beside the strict per-class figures, each such
// class's held-out accuracy when an answer inside its pairs counts as right
// (the caller tells those apart by what the window does not show).
// --line-corrections names answers that the text recogniser's line corrects
// afterwards, as "answer>class" code pairs, each with how (a small letter as
// tall as the line's capitals becomes its capital, a hyphen on the base line
// an underscore): the manifest then gives every class's held-out accuracy
// when such an answer on the class's windows, or an answer inside the
// class's one-input pairs, counts as right.
// --digit-candidates N gives the digit classes' held-out accuracy (in all
// and per page set) as a number's reader takes a character: the best digit
// among the network's first N answers, whatever letters or signs stand
// before it.

#include "SampleFile.h"
#include "TrainerNet.h"

#include "Recognition/Glyphon/Networks.h"
#include "Recognition/Glyphon/SymbolCodes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <thread>

using namespace glyphon::trainer;

namespace {

struct ClassPair {
    int first = 0;
    int second = 0;
    std::string note; // where the pair holds, or how it is told apart
};

struct Options {
    std::string net;
    std::vector<std::string> train;
    std::vector<std::string> heldout;
    std::string out = ".";
    int epochs = 20;
    float lr = 0.01f;
    float momentum = 0.9f;
    std::uint32_t seed = 1;
    int batch = 32;
    long epochSamples = 40000;
    int checkpoint = 0;
    int average = 0; // epochs at the end whose weights are averaged
    bool inked = false;
    std::string init;
    bool squaredError = false;
    int threads = 4;
    float balance = 0.5f;
    std::string dataSeed;
    std::string data;
    std::string heldoutData;
    std::vector<std::string> validation;
    std::map<int, std::string> setNames;
    std::string measure;
    std::string manifest;
    std::string select;
    std::string errors;
    std::vector<ClassPair> sameInput;
    std::vector<ClassPair> lineCorrections; // first: the answer, second: the class the line makes of it
    std::map<int, double> boost; // class code -> draw factor
    std::vector<int> trainOutputs; // class codes whose output units alone are trained
    int digitCandidates = 0; // a digit window also counted by the best digit among this many answers
};

std::map<int, std::string> ParseSetNames(const std::string& text)
{
    std::map<int, std::string> names;
    std::stringstream in(text);
    std::string entry;
    while (std::getline(in, entry, ';')) {
        const auto equals = entry.find('=');
        if (equals != std::string::npos && equals > 0)
            names[std::stoi(entry.substr(0, equals))] = entry.substr(equals + 1);
    }
    return names;
}

// "18/77=upright Nimbus Roman;42/77=DejaVu Sans": pairs of class codes
// parted by the separator, each with where or how it holds.
bool ParsePairs(const std::string& text, char separator, std::vector<ClassPair>& pairs)
{
    std::stringstream in(text);
    std::string entry;
    while (std::getline(in, entry, ';')) {
        if (entry.empty())
            continue;
        const auto equals = entry.find('=');
        const std::string codes = entry.substr(0, equals);
        const auto slash = codes.find(separator);
        if (slash == std::string::npos)
            return false;
        ClassPair pair;
        try {
            pair.first = std::stoi(codes.substr(0, slash));
            pair.second = std::stoi(codes.substr(slash + 1));
        } catch (const std::exception&) {
            return false;
        }
        pair.note = equals == std::string::npos ? std::string() : entry.substr(equals + 1);
        pairs.push_back(pair);
    }
    return true;
}

// "60=3,62=2.5": class codes, each with a factor above 0.
bool ParseBoost(const std::string& text, std::map<int, double>& boost)
{
    std::stringstream in(text);
    std::string entry;
    while (std::getline(in, entry, ',')) {
        const auto equals = entry.find('=');
        if (equals == std::string::npos)
            return false;
        try {
            std::size_t used = 0;
            const int code = std::stoi(entry.substr(0, equals), &used);
            const std::string factorText = entry.substr(equals + 1);
            std::size_t factorUsed = 0;
            const double factor = std::stod(factorText, &factorUsed);
            if (used != equals || factorUsed != factorText.size() || !(factor > 0.0))
                return false;
            boost[code] = factor;
        } catch (const std::exception&) {
            return false;
        }
    }
    return !boost.empty();
}

std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--inked") { // a flag without a value
            o.inked = true;
            --i;
            continue;
        }
        if (i + 1 == argc) {
            std::cerr << key << " wants a value\n";
            return false;
        }
        const std::string value = argv[i + 1];
        if (key == "--net") o.net = value;
        else if (key == "--train") o.train = SplitList(value);
        else if (key == "--heldout") o.heldout = SplitList(value);
        else if (key == "--out") o.out = value;
        else if (key == "--epochs") o.epochs = std::stoi(value);
        else if (key == "--lr") o.lr = std::stof(value);
        else if (key == "--momentum") o.momentum = std::stof(value);
        else if (key == "--seed") o.seed = std::uint32_t(std::stoul(value));
        else if (key == "--batch") o.batch = std::stoi(value);
        else if (key == "--epoch-samples") o.epochSamples = std::stol(value);
        else if (key == "--checkpoint") o.checkpoint = std::stoi(value);
        else if (key == "--average") o.average = std::stoi(value);
        else if (key == "--init") o.init = value;
        else if (key == "--loss") o.squaredError = value == "squared";
        else if (key == "--threads") o.threads = std::stoi(value);
        else if (key == "--balance") o.balance = std::stof(value);
        else if (key == "--data-seed") o.dataSeed = value;
        else if (key == "--data") o.data = value;
        else if (key == "--heldout-data") o.heldoutData = value;
        else if (key == "--validation") o.validation = SplitList(value);
        else if (key == "--set-names") o.setNames = ParseSetNames(value);
        else if (key == "--measure") o.measure = value;
        else if (key == "--manifest") o.manifest = value;
        else if (key == "--select") o.select = value;
        else if (key == "--errors") o.errors = value;
        else if (key == "--digit-candidates") o.digitCandidates = std::stoi(value);
        else if (key == "--same-input") {
            if (!ParsePairs(value, '/', o.sameInput)) {
                std::cerr << "--same-input wants pairs of class codes such as 18/77=where;42/77=where\n";
                return false;
            }
        } else if (key == "--line-corrections") {
            if (!ParsePairs(value, '>', o.lineCorrections)) {
                std::cerr << "--line-corrections wants answers and classes such as 68>36=how;14>64=how\n";
                return false;
            }
        } else if (key == "--train-outputs") {
            try {
                for (const std::string& code : SplitList(value))
                    o.trainOutputs.push_back(std::stoi(code));
            } catch (const std::exception&) {
                o.trainOutputs.clear();
            }
            if (o.trainOutputs.empty()) {
                std::cerr << "--train-outputs wants class codes such as 107,150\n";
                return false;
            }
        } else if (key == "--boost") {
            if (!ParseBoost(value, o.boost)) {
                std::cerr << "--boost wants class codes with factors above 0 such as 60=3,62=2\n";
                return false;
            }
        } else {
            std::cerr << "unknown option " << key << "\n";
            return false;
        }
    }
    if (!o.select.empty() && o.select != "accuracy" && o.select != "class-mean" && o.select != "corrected-class-mean")
        return false;
    if (o.average < 0 || o.average > o.epochs)
        return false;
    return !o.net.empty() && (!o.train.empty() || (!o.measure.empty() && !o.manifest.empty()));
}

// The engine's own network over a weight array, to measure what the program
// will answer.
class ArrayNet : public glyphon::LearnedNet {
public:
    ArrayNet(const glyphon::LearnedNet& model, std::vector<float> weights) : model_(model), weights_(std::move(weights)) {}
    std::uint32_t ClassCount() const override { return model_.ClassCount(); }
    glyphon::SymbolCode ClassCode(std::uint32_t i) const override { return model_.ClassCode(i); }
    void GetPath(std::string& out) const override { model_.GetPath(out); }
    std::size_t WeightCount() const override { return weights_.size(); }
    const float* Weights() const override { return weights_.data(); }

private:
    const glyphon::LearnedNet& model_;
    std::vector<float> weights_;
};

int Argmax(const std::vector<float>& v)
{
    return int(std::max_element(v.begin(), v.end()) - v.begin());
}

QJsonArray JsonArray(const std::vector<int>& values)
{
    QJsonArray array;
    for (int v : values)
        array.append(v);
    return array;
}

int ClassIndex(const glyphon::LearnedNet& model, int code)
{
    for (std::uint32_t c = 0; c < model.ClassCount(); ++c)
        if (int(model.ClassCode(c)) == code)
            return int(c);
    return -1;
}

using Partners = std::map<int, std::vector<int>>; // class index -> indices of the classes whose answer also counts

// Adds each pair to the partners of its second class (an answer of the
// first counts for it), and of its first too when both ways; returns the
// pairs as the manifest lists them, each pair's text under the key given.
QJsonArray AddPairs(const glyphon::LearnedNet& model, const std::vector<ClassPair>& pairs, bool bothWays, const char* textKey,
                    Partners& partners)
{
    QJsonArray pairList;
    for (const ClassPair& pair : pairs) {
        const int a = ClassIndex(model, pair.first), b = ClassIndex(model, pair.second);
        partners[b].push_back(a);
        if (bothWays)
            partners[a].push_back(b);
        QJsonObject entry;
        entry["codes"] = QJsonArray{pair.first, pair.second};
        entry[textKey] = QString::fromStdString(pair.note);
        pairList.append(entry);
    }
    for (auto& [c, others] : partners) {
        std::sort(others.begin(), others.end());
        others.erase(std::unique(others.begin(), others.end()), others.end());
    }
    return pairList;
}

QJsonArray CodesOf(const glyphon::LearnedNet& model, const std::vector<int>& indices)
{
    QJsonArray codes;
    for (int i : indices)
        codes.append(int(model.ClassCode(std::uint32_t(i))));
    return codes;
}

// A class's held-out windows and those answered with the class itself or
// one of its partners, from its row of the confusion.
std::pair<int, int> SamplesAndInside(const std::vector<int>& row, int c, const std::vector<int>& others)
{
    int samples = 0, inside = row[std::size_t(c)];
    for (int v : row)
        samples += v;
    for (int other : others)
        inside += row[std::size_t(other)];
    return {samples, inside};
}

QJsonValue Fraction(long part, long whole) // null where there is nothing to count
{
    return whole ? QJsonValue(double(part) / double(whole)) : QJsonValue();
}

// One paired class as the manifest lists it: its partners, its windows, the
// strict accuracy and the accuracy with an answer inside its pairs counted.
QJsonObject PairEntry(const glyphon::LearnedNet& model, int c, const char* partnersKey, const std::vector<int>& partners,
                      int samples, int right, const char* pairedKey, int inside)
{
    QJsonObject entry;
    entry["code"] = int(model.ClassCode(std::uint32_t(c)));
    entry[partnersKey] = CodesOf(model, partners);
    entry["samples"] = samples;
    entry["accuracy"] = Fraction(right, samples);
    entry[pairedKey] = Fraction(inside, samples);
    return entry;
}

// The figures of the classes that are one input with another class: for
// each, the strict held-out accuracy and the accuracy when an answer of a
// class it is paired with counts as right, from the confusion (rows: true
// class, columns: answer).
QJsonObject SameInputFigures(const glyphon::LearnedNet& model, const std::vector<std::vector<int>>& confusion,
                             const std::vector<ClassPair>& pairs)
{
    Partners partners;
    const QJsonArray pairList = AddPairs(model, pairs, true, "where", partners);
    QJsonArray classes;
    long right = 0, all = 0;
    for (const auto& [c, others] : partners) {
        const auto& row = confusion[std::size_t(c)];
        const auto [samples, inside] = SamplesAndInside(row, c, others);
        right += inside;
        all += samples;
        classes.append(PairEntry(model, c, "same_input_as", others, samples, row[std::size_t(c)], "accuracy_same_input", inside));
    }
    QJsonObject figures;
    figures["rule"] = "pairs of classes that are one input once each character's ink box is scaled into the window "
                      "(the distance of their windows under half the spread of one character's own windows, "
                      "tools/trainer/same_shapes.py); accuracy_same_input counts an answer inside the class's pairs "
                      "as right, accuracy is the strict figure";
    figures["pairs"] = pairList;
    figures["classes"] = classes;
    figures["accuracy_same_input"] = Fraction(right, all);
    return figures;
}

// What the text recogniser reads once its line has corrected the answers it
// can: every class's held-out accuracy when an answer the line turns into
// the class, or an answer inside the class's one-input pairs, counts as
// right.
QJsonObject LineCorrectionFigures(const glyphon::LearnedNet& model, const std::vector<std::vector<int>>& confusion,
                                  const std::vector<ClassPair>& corrections, const std::vector<ClassPair>& sameInput)
{
    Partners line;
    const QJsonArray pairList = AddPairs(model, corrections, false, "how", line);
    Partners both = line;
    AddPairs(model, sameInput, true, "where", both);
    QJsonArray classes, perClass;
    long right = 0, all = 0;
    double meanSum = 0;
    int meanCount = 0;
    for (int c = 0; c < int(confusion.size()); ++c) {
        const auto& row = confusion[std::size_t(c)];
        const auto partners = both.find(c);
        const auto [samples, inside] = SamplesAndInside(row, c, partners == both.end() ? std::vector<int>() : partners->second);
        right += inside;
        all += samples;
        perClass.append(Fraction(inside, samples));
        if (samples) {
            meanSum += double(inside) / samples;
            ++meanCount;
        }
        const auto own = line.find(c);
        if (own != line.end())
            classes.append(PairEntry(model, c, "corrected_from", own->second, samples, row[std::size_t(c)], "accuracy_corrected", inside));
    }
    QJsonObject figures;
    figures["rule"] = "answers that the text line corrects afterwards (first code: the answer, second: the class the line "
                      "makes of it), each with how; accuracy_corrected counts such an answer on the windows of the class "
                      "it becomes, or an answer inside the class's one-input pairs (heldout_same_input), as right, "
                      "accuracy is the strict figure";
    figures["pairs"] = pairList;
    figures["classes"] = classes;
    figures["accuracy_corrected"] = Fraction(right, all);
    figures["class_mean_corrected"] = meanCount ? QJsonValue(meanSum / meanCount) : QJsonValue();
    figures["accuracy_per_class_corrected"] = perClass; // in the order of class_codes
    return figures;
}

// What the program answers on the held-out windows, through the engine's own
// forward pass over the array (one engine network per thread): counts,
// accuracy in all and per class and page set, the confusion and the largest
// difference between the engine's and the trainer's outputs. Returns the
// accuracy.
double MeasureHeldOut(const glyphon::LearnedNet& model, const std::vector<float>& weights, const TrainerNet& net,
                      const std::vector<Sample>& heldout, int threads, const std::map<int, std::string>& setNames,
                      const std::vector<ClassPair>& sameInput, const std::vector<ClassPair>& lineCorrections, int digitCandidates,
                      QJsonObject& manifest, std::vector<Sample>* errors = nullptr)
{
    const int classes = int(model.ClassCount());
    std::vector<std::vector<int>> confusion(static_cast<std::size_t>(classes), std::vector<int>(static_cast<std::size_t>(classes), 0));
    std::vector<std::vector<std::vector<int>>> partConfusion(static_cast<std::size_t>(threads), confusion);
    std::vector<double> partDifference(static_cast<std::size_t>(threads), 0.0);
    // per page set and true class: windows answered right, all windows
    using ClassCounts = std::vector<std::pair<int, int>>;
    std::vector<std::map<int, ClassCounts>> partGroups(static_cast<std::size_t>(threads));
    auto isDigit = [&](int c) { return glyphon::IsDigitCode(glyphon::SymbolCode(model.ClassCode(std::uint32_t(c)))); };
    // A caller that reads a number takes the best digit among the answers
    // the engine returns for each character (best first), not the first
    // answer: per page set and digit class, windows read right so, all.
    std::vector<std::map<int, ClassCounts>> partDigits(static_cast<std::size_t>(threads));
    std::vector<std::vector<Sample>> partErrors(static_cast<std::size_t>(threads));
    {
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                ArrayNet engineNet(model, weights);
                engineNet.Load();
                Activations a;
                glyphon::Image input(29, 29, glyphon::Image::FormatGray);
                for (std::size_t k = std::size_t(t); k < heldout.size(); k += std::size_t(threads)) {
                    const Sample& s = heldout[k];
                    std::copy(s.pixels.begin(), s.pixels.end(), input.Data());
                    const std::vector<float> outputs = engineNet.Forward(input);
                    net.Forward(s.pixels.data(), a);
                    for (int c = 0; c < classes; ++c)
                        partDifference[t] = std::max(partDifference[t], double(std::fabs(outputs[c] - a.output[c])));
                    const int answer = Argmax(outputs);
                    ++partConfusion[t][s.label][std::size_t(answer)];
                    auto& group = partGroups[t][s.group];
                    group.resize(std::size_t(classes));
                    group[s.label].first += answer == s.label;
                    ++group[s.label].second;
                    if (digitCandidates > 0 && isDigit(s.label)) {
                        std::vector<int> order(std::size_t(classes), 0);
                        std::iota(order.begin(), order.end(), 0);
                        const auto n = std::min<std::size_t>(std::size_t(digitCandidates), order.size());
                        std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(n), order.end(),
                                          [&](int x, int y) { return outputs[std::size_t(x)] > outputs[std::size_t(y)]; });
                        const auto digit = std::find_if(order.begin(), order.begin() + std::ptrdiff_t(n), isDigit);
                        auto& counts = partDigits[t][s.group];
                        counts.resize(std::size_t(classes));
                        counts[s.label].first += digit != order.begin() + std::ptrdiff_t(n) && *digit == s.label;
                        ++counts[s.label].second;
                    }
                    if (errors && answer != s.label) {
                        Sample wrong = s;
                        wrong.group = std::uint16_t(answer);
                        partErrors[t].push_back(wrong);
                    }
                }
            });
        }
        for (auto& worker : workers)
            worker.join();
    }
    std::size_t right = 0;
    double maxDifference = 0;
    std::map<int, ClassCounts> groups;
    for (int t = 0; t < threads; ++t) {
        maxDifference = std::max(maxDifference, partDifference[t]);
        for (int i = 0; i < classes; ++i)
            for (int j = 0; j < classes; ++j)
                confusion[i][j] += partConfusion[t][i][j];
        for (const auto& [g, counts] : partGroups[t]) {
            ClassCounts& sum = groups[g];
            sum.resize(std::size_t(classes));
            for (int c = 0; c < classes; ++c) {
                sum[c].first += counts[c].first;
                sum[c].second += counts[c].second;
            }
        }
        if (errors)
            errors->insert(errors->end(), partErrors[t].begin(), partErrors[t].end());
    }
    std::vector<int> perClass(std::size_t(classes), 0);
    QJsonArray classAccuracy;
    for (int c = 0; c < classes; ++c) {
        right += std::size_t(confusion[c][c]);
        for (int v : confusion[c])
            perClass[c] += v;
        // null where the class has no held-out window
        classAccuracy.append(perClass[c] ? QJsonValue(double(confusion[c][c]) / perClass[c]) : QJsonValue());
    }
    const double accuracy = heldout.empty() ? 0.0 : double(right) / double(heldout.size());
    QJsonArray confusionRows;
    for (const auto& row : confusion)
        confusionRows.append(JsonArray(row));
    QJsonArray sets;
    for (const auto& [g, counts] : groups) {
        QJsonObject set;
        set["group"] = g;
        const auto name = setNames.find(g);
        set["pages"] = QString::fromStdString(name != setNames.end() ? name->second : std::string());
        int setRight = 0, setAll = 0;
        QJsonArray setClassAccuracy, setClassSamples;
        for (const auto& [classRight, classAll] : counts) {
            setRight += classRight;
            setAll += classAll;
            setClassAccuracy.append(classAll ? QJsonValue(double(classRight) / classAll) : QJsonValue());
            setClassSamples.append(classAll);
        }
        set["samples"] = setAll;
        set["accuracy"] = setAll ? double(setRight) / setAll : 0.0;
        // in the order of class_codes, null where the set has no window of the class
        set["accuracy_per_class"] = setClassAccuracy;
        // a set's figure for a class is read with its window count: one sign
        // on one page gives a rare class a couple of dozen windows
        set["samples_per_class"] = setClassSamples;
        sets.append(set);
    }
    manifest["heldout_samples"] = qint64(heldout.size());
    manifest["heldout_samples_per_class"] = JsonArray(perClass);
    manifest["heldout_accuracy"] = accuracy;
    manifest["heldout_accuracy_per_class"] = classAccuracy; // in the order of class_codes
    manifest["heldout_page_sets"] = sets;
    manifest["heldout_confusion"] = confusionRows; // rows: true class, columns: answer
    if (sameInput.empty())
        manifest.remove("heldout_same_input");
    else
        manifest["heldout_same_input"] = SameInputFigures(model, confusion, sameInput);
    if (lineCorrections.empty())
        manifest.remove("heldout_line_corrections");
    else
        manifest["heldout_line_corrections"] = LineCorrectionFigures(model, confusion, lineCorrections, sameInput);
    if (digitCandidates > 0) {
        std::map<int, ClassCounts> digits;
        for (const auto& part : partDigits)
            for (const auto& [g, counts] : part) {
                ClassCounts& sum = digits[g];
                sum.resize(std::size_t(classes));
                for (int c = 0; c < classes; ++c) {
                    sum[c].first += counts[c].first;
                    sum[c].second += counts[c].second;
                }
            }
        auto accuracies = [&](const ClassCounts& counts) {
            QJsonArray array;
            for (int c = 0; c < classes; ++c)
                array.append(counts[c].second ? QJsonValue(double(counts[c].first) / counts[c].second) : QJsonValue());
            return array;
        };
        ClassCounts all(static_cast<std::size_t>(classes));
        QJsonArray digitSets;
        for (const auto& [g, counts] : digits) {
            for (int c = 0; c < classes; ++c) {
                all[c].first += counts[c].first;
                all[c].second += counts[c].second;
            }
            QJsonObject set;
            set["group"] = g;
            set["accuracy_per_class"] = accuracies(counts);
            digitSets.append(set);
        }
        QJsonObject best;
        best["candidates"] = digitCandidates;
        // in the order of class_codes, null for the classes that are no digit
        best["accuracy_per_class"] = accuracies(all);
        best["page_sets"] = digitSets;
        manifest["heldout_best_digit"] = best;
    } else {
        manifest.remove("heldout_best_digit");
    }
    manifest["engine_vs_trainer_max_output_difference"] = maxDifference;
    return accuracy;
}

bool WriteManifest(const std::string& path, const QJsonObject& manifest)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(manifest).toJson()) < 0) {
        std::cerr << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::cerr << "usage: glyphon_train --net <path name> --train files --heldout files --out folder [options]\n";
        return 2;
    }
    const std::unique_ptr<glyphon::LearnedNet> model = glyphon::CreateNetByPath(o.net);
    if (!model) {
        std::cerr << "unknown network " << o.net << "\n";
        return 2;
    }
    const int classes = int(model->ClassCount());
    for (const auto& [option, pairs] : {std::pair{"--same-input", &o.sameInput}, std::pair{"--line-corrections", &o.lineCorrections}})
        for (const ClassPair& pair : *pairs)
            if (ClassIndex(*model, pair.first) < 0 || ClassIndex(*model, pair.second) < 0 || pair.first == pair.second) {
                std::cerr << option << ": " << pair.first << "/" << pair.second << " is no pair of " << o.net << "'s classes\n";
                return 2;
            }
    for (const auto& [code, factor] : o.boost)
        if (ClassIndex(*model, code) < 0) {
            std::cerr << "--boost: " << code << " is no class of " << o.net << "\n";
            return 2;
        }
    for (const int code : o.trainOutputs)
        if (ClassIndex(*model, code) < 0) {
            std::cerr << "--train-outputs: " << code << " is no class of " << o.net << "\n";
            return 2;
        }
    std::vector<Sample> train, heldout, validation;
    std::string error;
    for (const auto& f : o.train)
        if (!ReadSamples(f, train, error)) { std::cerr << error << "\n"; return 1; }
    for (const auto& f : o.heldout)
        if (!ReadSamples(f, heldout, error)) { std::cerr << error << "\n"; return 1; }
    for (const auto& f : o.validation)
        if (!ReadSamples(f, validation, error)) { std::cerr << error << "\n"; return 1; }
    for (const std::vector<Sample>* set : {&train, &heldout, &validation})
        for (const Sample& s : *set)
            if (s.label >= classes) { std::cerr << "class index " << s.label << " out of range\n"; return 1; }
    std::size_t inkless = 0;
    if (o.inked) {
        const auto before = train.size();
        std::erase_if(train, [](const Sample& s) {
            return *std::min_element(s.pixels.begin(), s.pixels.end()) >= 128;
        });
        inkless = before - train.size();
    }
    if (!o.measure.empty()) {
        // An existing array measured again: only the held-out part of its manifest changes.
        QFile bin(QString::fromStdString(o.measure)), old(QString::fromStdString(o.manifest));
        const QByteArray bytes = bin.open(QIODevice::ReadOnly) ? bin.readAll() : QByteArray();
        if (std::size_t(bytes.size()) != model->WeightCount() * 4 || !old.open(QIODevice::ReadOnly)) {
            std::cerr << "cannot measure " << o.measure << " with " << o.manifest << "\n";
            return 1;
        }
        std::vector<float> weights(model->WeightCount());
        std::memcpy(weights.data(), bytes.constData(), std::size_t(bytes.size()));
        TrainerNet net(classes);
        net.SetWeights(weights);
        QJsonObject manifest = QJsonDocument::fromJson(old.readAll()).object();
        if (manifest.value("sha256").toString() != QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())) {
            std::cerr << o.manifest << " does not describe " << o.measure << "\n";
            return 1;
        }
        std::vector<Sample> wrong;
        const double accuracy = MeasureHeldOut(*model, weights, net, heldout, std::max(1, o.threads), o.setNames, o.sameInput, o.lineCorrections,
                                               o.digitCandidates, manifest,
                                               o.errors.empty() ? nullptr : &wrong);
        if (!o.errors.empty() && !WriteSamples(o.errors, wrong, error)) {
            std::cerr << error << "\n";
            return 1;
        }
        if (!o.heldoutData.empty())
            manifest["heldout_data"] = QString::fromStdString(o.heldoutData);
        if (!WriteManifest(o.out + "/" + o.net + ".manifest.json", manifest))
            return 1;
        std::printf("%s: held-out accuracy %.4f on %zu samples (measured again)\n", o.net.c_str(), accuracy, heldout.size());
        return 0;
    }
    if (train.empty()) {
        std::cerr << "no training samples\n";
        return 1;
    }

    std::vector<std::vector<std::size_t>> byClass(static_cast<std::size_t>(classes));
    for (std::size_t i = 0; i < train.size(); ++i)
        byClass[train[i].label].push_back(i);
    std::vector<double> classWeight(std::size_t(classes), 0.0);
    for (int c = 0; c < classes; ++c)
        classWeight[c] = byClass[c].empty() ? 0.0 : std::pow(double(byClass[c].size()), o.balance);
    for (const auto& [code, factor] : o.boost)
        classWeight[std::size_t(ClassIndex(*model, code))] *= factor;
    std::discrete_distribution<int> pickClass(classWeight.begin(), classWeight.end());

    TrainerNet net(classes);
    net.Initialise(o.seed);
    if (!o.init.empty()) {
        // Go on from earlier weights of the same network.
        QFile file(QString::fromStdString(o.init));
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (std::size_t(bytes.size()) != net.Weights().size() * 4) {
            std::cerr << "cannot use " << o.init << " as starting weights\n";
            return 1;
        }
        std::vector<float> start(net.Weights().size());
        std::memcpy(start.data(), bytes.constData(), std::size_t(bytes.size()));
        net.SetWeights(start);
    }
    std::vector<float> weights = net.Weights();
    std::vector<float> velocity(weights.size(), 0.0f);
    // The weights a step may change: all, or the named classes' output units.
    std::vector<std::pair<std::size_t, std::size_t>> trained{{0, weights.size()}};
    if (!o.trainOutputs.empty()) {
        trained.clear();
        for (const int code : o.trainOutputs) {
            const std::size_t unit = layout::Output + 101 * std::size_t(ClassIndex(*model, code));
            trained.emplace_back(unit, unit + 101);
        }
    }
    const int threads = std::max(1, o.threads);
    std::vector<std::vector<float>> gradients(static_cast<std::size_t>(threads), std::vector<float>(weights.size()));
    std::mt19937 random(o.seed * 7919u + 17u);

    auto evaluate = [&](const TrainerNet& n, const std::vector<Sample>& set) {
        if (set.empty())
            return 0.0;
        std::size_t right = 0;
        Activations a;
        for (const Sample& s : set) {
            n.Forward(s.pixels.data(), a);
            right += Argmax(a.output) == s.label;
        }
        return double(right) / double(set.size());
    };
    // The validation windows' accuracy in all and the mean of the accuracy of
    // each class that has windows there, strict and with the answers inside
    // the one-input pairs and those the text line corrects counted as right;
    // the classes below 90 % (strict) are logged.
    struct Validation {
        double accuracy = -1.0;
        double classMean = -1.0;
        double correctedClassMean = -1.0;
    };
    std::vector<std::vector<bool>> alsoRight(std::size_t(classes), std::vector<bool>(std::size_t(classes), false));
    {
        Partners partners;
        AddPairs(*model, o.sameInput, true, "where", partners);
        AddPairs(*model, o.lineCorrections, false, "how", partners);
        for (const auto& [c, others] : partners)
            for (int other : others)
                alsoRight[std::size_t(c)][std::size_t(other)] = true;
    }
    auto validate = [&](const TrainerNet& n) {
        Validation v;
        if (validation.empty())
            return v;
        std::vector<int> right(std::size_t(classes), 0), corrected(std::size_t(classes), 0), all(std::size_t(classes), 0);
        Activations a;
        for (const Sample& s : validation) {
            n.Forward(s.pixels.data(), a);
            const int answer = Argmax(a.output);
            right[s.label] += answer == s.label;
            corrected[s.label] += answer == s.label || alsoRight[s.label][std::size_t(answer)];
            ++all[s.label];
        }
        int rightSum = 0, present = 0;
        double meanSum = 0, correctedSum = 0;
        std::string weak;
        for (int c = 0; c < classes; ++c) {
            rightSum += right[c];
            if (!all[c])
                continue;
            const double share = double(right[c]) / all[c];
            meanSum += share;
            correctedSum += double(corrected[c]) / all[c];
            ++present;
            if (share < 0.9) {
                char entry[32];
                std::snprintf(entry, sizeof entry, " %d:%.1f", int(model->ClassCode(std::uint32_t(c))), share * 100);
                weak += entry;
            }
        }
        v.accuracy = double(rightSum) / double(validation.size());
        v.classMean = meanSum / present;
        v.correctedClassMean = correctedSum / present;
        std::printf("  validation %.4f, class mean %.4f (corrected %.4f); below 90 %%:%s\n", v.accuracy, v.classMean,
                    v.correctedClassMean, weak.empty() ? " none" : weak.c_str());
        return v;
    };
    auto score = [&](const Validation& v) {
        return o.select == "class-mean" ? v.classMean : o.select == "corrected-class-mean" ? v.correctedClassMean : v.accuracy;
    };
    // With --select, the checkpoint (or the last epoch) that scores best on
    // the validation windows is the result.
    std::vector<float> bestWeights;
    int bestEpoch = 0;
    double bestScore = -1.0;
    std::vector<double> weightSum; // over the epochs that --average takes
    bool averaged = false;         // the result is the averaged weights

    const auto started = std::chrono::steady_clock::now();
    // An epoch is a fixed number of drawn samples (at most the training set).
    const long epochSize = std::min<long>(long(train.size()), o.epochSamples);
    const int steps = int(epochSize / o.batch) + 1;
    auto finish = [&](int epochsDone, const std::vector<Sample>& evalSet, bool interim, const Validation& checked) -> bool {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const std::vector<Sample>& heldout = evalSet;
        const double validationAccuracy = checked.accuracy;

        std::vector<Sample> trainSubset;
        for (std::size_t i = 0; i < train.size(); i += std::max<std::size_t>(1, train.size() / 20000))
            trainSubset.push_back(train[i]);
        const double trainAccuracy = evaluate(net, trainSubset);

        const std::string binPath = o.out + "/" + o.net + ".bin";
        QFile bin(QString::fromStdString(binPath));
        QByteArray bytes(reinterpret_cast<const char*>(weights.data()), qsizetype(weights.size() * 4)); // little-endian host
        if (!bin.open(QIODevice::WriteOnly) || bin.write(bytes) != bytes.size()) {
            std::cerr << "cannot write " << binPath << "\n";
            return false;
        }
        bin.close();

        QJsonObject manifest;
        manifest["network"] = QString::fromStdString(o.net);
        manifest["interim"] = interim;
        manifest["epochs_done"] = epochsDone;
        manifest["class_count"] = classes;
        QJsonArray codes;
        for (int c = 0; c < classes; ++c)
            codes.append(int(model->ClassCode(std::uint32_t(c))));
        manifest["class_codes"] = codes;
        manifest["weight_count"] = qint64(weights.size());
        manifest["sha256"] = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        manifest["data_seed"] = QString::fromStdString(o.dataSeed);
        manifest["training_data"] = QString::fromStdString(o.data);
        manifest["heldout_data"] = QString::fromStdString(o.heldoutData);
        std::vector<int> trainCounts;
        for (int c = 0; c < classes; ++c)
            trainCounts.push_back(int(byClass[c].size()));
        manifest["training_samples"] = qint64(train.size());
        if (o.inked)
            manifest["training_samples_without_ink_left_out"] = qint64(inkless);
        manifest["training_samples_per_class"] = JsonArray(trainCounts);
        const double accuracy = MeasureHeldOut(*model, weights, net, heldout, threads, o.setNames, o.sameInput, o.lineCorrections,
                                             o.digitCandidates, manifest);
        manifest["training_accuracy"] = trainAccuracy;
        if (!validation.empty()) {
            manifest["validation_accuracy"] = validationAccuracy;
            manifest["validation_class_mean_accuracy"] = checked.classMean;
            if (!o.sameInput.empty() || !o.lineCorrections.empty())
                manifest["validation_class_mean_accuracy_corrected"] = checked.correctedClassMean;
        }
        QJsonObject training;
        training["init_seed"] = qint64(o.seed);
        training["continued_from"] = QString::fromStdString(o.init.empty() ? std::string() : o.init.substr(o.init.find_last_of('/') + 1));
        training["epochs"] = o.epochs;
        training["learning_rate"] = o.lr;
        training["learning_rate_schedule"] = "linear from learning_rate to a tenth of it at the last epoch";
        training["momentum"] = o.momentum;
        training["batch"] = o.batch;
        training["samples_per_epoch"] = qint64(steps) * o.batch;
        training["class_balance_power"] = o.balance; // classes drawn by sample count ^ power
        if (!o.boost.empty()) {
            QJsonObject boost;
            for (const auto& [code, factor] : o.boost)
                boost[QString::number(code)] = factor;
            training["class_boost"] = boost; // those classes drawn that many times as often again
        }
        if (!o.trainOutputs.empty()) {
            QJsonArray outputs;
            for (const int code : o.trainOutputs)
                outputs.append(code);
            training["trained_outputs_only"] = outputs; // the rest of the network as it was continued from
        }
        training["loss"] = o.squaredError ? "squared error to +1 (true class) and -1 (others) through tanh outputs" : "cross-entropy of (output + 1) / 2 against +1 (true class) and -1 (others)";
        training["seconds"] = int(seconds);
        if (!o.select.empty()) {
            training["checkpoint_selection"] = QString::fromStdString(
                "every " + std::to_string(o.checkpoint) + " epochs and the last, the best " +
                (o.select == "class-mean"             ? "mean accuracy per class"
                 : o.select == "corrected-class-mean" ? "mean accuracy per class with the line's corrections and the one-input pairs counted"
                                                      : "accuracy") +
                " on the validation windows");
            training["chosen_epoch"] = epochsDone;
        }
        if (o.average > 0) {
            training["averaged_epochs"] = o.average;
            training["averaged_chosen"] = averaged; // the mean of the last epochs' weights is the result
        }
        manifest["training"] = training;
        if (!WriteManifest(o.out + "/" + o.net + ".manifest.json", manifest))
            return false;
        std::printf("%s: %sheld-out accuracy %.4f on %zu samples (training %.4f, validation %.4f), %.0f s\n", o.net.c_str(),
                    interim ? "interim " : "", accuracy, heldout.size(), trainAccuracy, validationAccuracy, seconds);
    return true;
    };
    for (int epoch = 0; epoch < o.epochs; ++epoch) {
        const float lr = o.lr * (0.1f + 0.9f * (1.0f - float(epoch) / float(o.epochs)));
        double error = 0;
        for (int step = 0; step < steps; ++step) {
            std::vector<std::size_t> batch(static_cast<std::size_t>(o.batch));
            for (auto& index : batch) {
                const auto& members = byClass[std::size_t(pickClass(random))];
                index = members[random() % members.size()];
            }
            std::vector<double> errors(static_cast<std::size_t>(threads), 0.0);
            auto work = [&](int t) {
                std::fill(gradients[t].begin(), gradients[t].end(), 0.0f);
                Activations a;
                for (std::size_t k = std::size_t(t); k < batch.size(); k += std::size_t(threads)) {
                    const Sample& s = train[batch[k]];
                    net.Forward(s.pixels.data(), a);
                    errors[t] += net.Backward(a, s.label, gradients[t], o.squaredError);
                }
            };
            if (threads == 1) {
                work(0); // no thread to start and join for every batch
            } else {
                std::vector<std::thread> workers;
                for (int t = 0; t < threads; ++t)
                    workers.emplace_back(work, t);
                for (auto& worker : workers)
                    worker.join();
            }
            for (int t = 0; t < threads; ++t)
                error += errors[t];
            const float scale = lr / float(o.batch);
            for (const auto& [from, to] : trained)
                for (std::size_t i = from; i < to; ++i) {
                    float g = 0;
                    for (int t = 0; t < threads; ++t)
                        g += gradients[t][i];
                    velocity[i] = o.momentum * velocity[i] - scale * g;
                    weights[i] += velocity[i];
                }
            net.SetWeights(weights);
        }
        std::printf("%s epoch %d: training error %.4f\n", o.net.c_str(), epoch + 1,
                    error / double(steps * o.batch));
        if (o.average > 0 && epoch + o.average >= o.epochs) {
            weightSum.resize(weights.size(), 0.0);
            for (std::size_t i = 0; i < weights.size(); ++i)
                weightSum[i] += weights[i];
        }
        std::fflush(stdout);
        // Interim weights (measured on a part of the held-out set) for a run
        // that has to stop early.
        if (o.checkpoint > 0 && (epoch + 1) % o.checkpoint == 0 && epoch + 1 < o.epochs) {
            // Measured on the validation windows when there are any, never
            // on the held-out set: checkpoints are where settings get chosen.
            std::vector<Sample> part;
            for (std::size_t i = 0; validation.empty() && i < heldout.size(); i += std::max<std::size_t>(1, heldout.size() / 5000))
                part.push_back(heldout[i]);
            const Validation checked = validate(net);
            if (!o.select.empty() && score(checked) > bestScore) {
                bestScore = score(checked);
                bestWeights = weights;
                bestEpoch = epoch + 1;
            }
            if (!finish(epoch + 1, part, true, checked))
                return 1;
        }
    }
    Validation last = validate(net);
    if (o.average > 0) {
        std::vector<float> mean(weights.size());
        for (std::size_t i = 0; i < weights.size(); ++i)
            mean[i] = float(weightSum[i] / o.average);
        TrainerNet averagedNet(classes);
        averagedNet.SetWeights(mean);
        std::printf("%s: the mean of the last %d epochs' weights\n", o.net.c_str(), o.average);
        const Validation meanChecked = validate(averagedNet);
        if (o.select.empty() || score(meanChecked) >= std::max(bestScore, score(last))) {
            weights = mean;
            net.SetWeights(weights);
            averaged = true;
            if (!finish(o.epochs, heldout, false, meanChecked))
                return 1;
            return 0;
        }
    }
    if (!o.select.empty() && bestScore > score(last)) {
        weights = bestWeights;
        net.SetWeights(weights);
        std::printf("%s: the checkpoint of epoch %d scores best on the validation windows\n", o.net.c_str(), bestEpoch);
        last = validate(net);
        if (!finish(bestEpoch, heldout, false, last))
            return 1;
        return 0;
    }
    if (!finish(o.epochs, heldout, false, last))
        return 1;
    return 0;
}
