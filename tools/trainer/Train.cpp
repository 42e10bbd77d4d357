// Trains one network of the engine on exported samples and writes its weight
// array (the engine's layout) and a manifest with the data, the held-out
// accuracy and confusion, and the SHA-256 of the array.
//
//   glyphon_train --net <path name> --train a.glys,b.glys --heldout c.glys
//                 --out <folder> [--epochs 20] [--lr 0.01] [--seed 1] [--batch 32]
//                 [--threads 4] [--balance 0.5] [--epoch-samples 40000] [--checkpoint N]
//                 [--init earlier.bin] [--loss crossentropy|squared] [--data-seed N] [--data "text"]
//                 [--heldout-data "text"]
//
// --balance p draws each class with a weight of its sample count to the
// power p: 0 draws every class alike, 1 as often as the data holds it.
// The learning rate falls linearly from --lr to a tenth of it at the last epoch.

#include "SampleFile.h"
#include "TrainerNet.h"

#include "Recognition/Glyphon/Networks.h"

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
#include <random>
#include <sstream>
#include <string>
#include <thread>

using namespace glyphon::trainer;

namespace {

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
    std::string init;
    bool squaredError = false;
    int threads = 4;
    float balance = 0.5f;
    std::string dataSeed;
    std::string data;
    std::string heldoutData;
};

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
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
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
        else if (key == "--init") o.init = value;
        else if (key == "--loss") o.squaredError = value == "squared";
        else if (key == "--threads") o.threads = std::stoi(value);
        else if (key == "--balance") o.balance = std::stof(value);
        else if (key == "--data-seed") o.dataSeed = value;
        else if (key == "--data") o.data = value;
        else if (key == "--heldout-data") o.heldoutData = value;
        else {
            std::cerr << "unknown option " << key << "\n";
            return false;
        }
    }
    return !o.net.empty() && !o.train.empty();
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
    std::vector<Sample> train, heldout;
    std::string error;
    for (const auto& f : o.train)
        if (!ReadSamples(f, train, error)) { std::cerr << error << "\n"; return 1; }
    for (const auto& f : o.heldout)
        if (!ReadSamples(f, heldout, error)) { std::cerr << error << "\n"; return 1; }
    for (const Sample& s : train)
        if (s.label >= classes) { std::cerr << "class index " << s.label << " out of range\n"; return 1; }
    for (const Sample& s : heldout)
        if (s.label >= classes) { std::cerr << "class index " << s.label << " out of range\n"; return 1; }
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

    const auto started = std::chrono::steady_clock::now();
    // An epoch is a fixed number of drawn samples (at most the training set).
    const long epochSize = std::min<long>(long(train.size()), o.epochSamples);
    const int steps = int(epochSize / o.batch) + 1;
    auto finish = [&](int epochsDone, const std::vector<Sample>& evalSet, bool interim) -> bool {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const std::vector<Sample>& heldout = evalSet;

        // What the program answers: the engine's own forward pass over the array,
        // one engine network per thread.
        std::vector<std::vector<int>> confusion(static_cast<std::size_t>(classes), std::vector<int>(static_cast<std::size_t>(classes), 0));
        std::vector<std::vector<std::vector<int>>> partConfusion(static_cast<std::size_t>(threads), confusion);
        std::vector<double> partDifference(static_cast<std::size_t>(threads), 0.0);
        {
            std::vector<std::thread> workers;
            for (int t = 0; t < threads; ++t) {
                workers.emplace_back([&, t] {
                    ArrayNet engineNet(*model, weights);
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
                        ++partConfusion[t][s.label][std::size_t(Argmax(outputs))];
                    }
                });
            }
            for (auto& worker : workers)
                worker.join();
        }
        std::size_t right = 0;
        double maxDifference = 0;
        for (int t = 0; t < threads; ++t) {
            maxDifference = std::max(maxDifference, partDifference[t]);
            for (int i = 0; i < classes; ++i)
                for (int j = 0; j < classes; ++j)
                    confusion[i][j] += partConfusion[t][i][j];
        }
        for (int c = 0; c < classes; ++c)
            right += std::size_t(confusion[c][c]);
        const double accuracy = heldout.empty() ? 0.0 : double(right) / double(heldout.size());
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
        QJsonArray trainCounts, heldoutCounts;
        std::vector<int> hc(std::size_t(classes), 0);
        for (const Sample& s : heldout)
            ++hc[s.label];
        for (int c = 0; c < classes; ++c) {
            trainCounts.append(int(byClass[c].size()));
            heldoutCounts.append(hc[c]);
        }
        manifest["training_samples"] = qint64(train.size());
        manifest["training_samples_per_class"] = trainCounts;
        manifest["heldout_samples"] = qint64(heldout.size());
        manifest["heldout_samples_per_class"] = heldoutCounts;
        manifest["heldout_accuracy"] = accuracy;
        manifest["training_accuracy"] = trainAccuracy;
        QJsonArray confusionRows;
        for (const auto& row : confusion) {
            QJsonArray r;
            for (int v : row)
                r.append(v);
            confusionRows.append(r);
        }
        manifest["heldout_confusion"] = confusionRows; // rows: true class, columns: answer
        manifest["engine_vs_trainer_max_output_difference"] = maxDifference;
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
        training["loss"] = o.squaredError ? "squared error to +1 (true class) and -1 (others) through tanh outputs" : "cross-entropy of (output + 1) / 2 against +1 (true class) and -1 (others)";
        training["seconds"] = int(seconds);
        manifest["training"] = training;
        QFile file(QString::fromStdString(o.out + "/" + o.net + ".manifest.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(manifest).toJson()) < 0) {
            std::cerr << "cannot write the manifest\n";
            return false;
        }
        std::printf("%s: %sheld-out accuracy %.4f on %zu samples (training %.4f), %.0f s\n", o.net.c_str(), interim ? "interim " : "", accuracy,
                    heldout.size(), trainAccuracy, seconds);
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
            for (std::size_t i = 0; i < weights.size(); ++i) {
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
        std::fflush(stdout);
        // Interim weights (measured on a part of the held-out set) for a run
        // that has to stop early.
        if (o.checkpoint > 0 && (epoch + 1) % o.checkpoint == 0 && epoch + 1 < o.epochs) {
            std::vector<Sample> part;
            for (std::size_t i = 0; i < heldout.size(); i += std::max<std::size_t>(1, heldout.size() / 5000))
                part.push_back(heldout[i]);
            if (!finish(epoch + 1, part, true))
                return 1;
        }
    }
    if (!finish(o.epochs, heldout, false))
        return 1;
    return 0;
}
