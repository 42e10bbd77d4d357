// rozsweep: opens damaged variants of score files, each as the score-file
// fuzz target opens, saves and reopens them, and reports every variant that
// crashes or hangs.
//
//   rozsweep [--sample N] [--seed S] [--jobs J] [--timeout SECONDS] [--out DIR] FILE...
//
// The variants of a file of n bytes are its n truncations (lengths 0 to
// n - 1) and three single-byte changes at every offset (the lowest bit, the
// highest bit and every bit turned over): 4n in all. --sample N takes N of
// them per file, drawn with the seed, for a short sweep. Variants run in
// worker processes, a batch each; a worker announces each variant before
// it runs it, so a worker that dies or stops answering names its variant,
// and a new worker goes on after it. Each crashing or hanging variant is
// printed, and written to DIR when --out is given. Exit status 0 when no
// variant crashed or hung, 1 when one did, 2 for a usage or file error.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize);

namespace {

constexpr int kChangesPerOffset = 3;
constexpr int kBatch = 200;

struct Variant {
    int file = 0;
    // Below the file's size: a truncation to that length; otherwise change
    // (index - size) % 3 at offset (index - size) / 3.
    long long index = 0;
};

struct Options {
    long long sample = 0;
    unsigned long long seed = 1;
    int jobs = 1;
    int timeout = 20;
    std::string out;
    std::vector<std::string> files;
};

using Bytes = std::vector<uint8_t>;

Bytes MakeVariant(const Bytes& original, long long index, std::string* pName)
{
    const long long size = (long long)original.size();
    if (index < size) {
        *pName = "cut-" + std::to_string(index);
        return Bytes(original.begin(), original.begin() + index);
    }
    const long long offset = (index - size) / kChangesPerOffset;
    const int change = int((index - size) % kChangesPerOffset);
    static const uint8_t masks[kChangesPerOffset] = {0x01, 0x80, 0xFF};
    Bytes bytes = original;
    bytes[size_t(offset)] ^= masks[change];
    char name[64];
    std::snprintf(name, sizeof name, "byte-%lld-%02x", offset, bytes[size_t(offset)]);
    *pName = name;
    return bytes;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadFile(const std::string& path, Bytes* pBytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    pBytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// A worker process running variants [first, last) of the list, writing the
// number of each one to its pipe before it runs it.
struct Worker {
    pid_t pid = -1;
    int fd = -1;
    size_t first = 0;
    size_t last = 0;
    size_t current = 0; // the variant announced last
    bool announced = false;
    std::chrono::steady_clock::time_point since;
};

[[noreturn]] void RunWorker(int fd, const std::vector<Bytes>& files, const std::vector<Variant>& variants, size_t first,
                            size_t last)
{
    for (size_t i = first; i < last; ++i) {
        const uint32_t number = uint32_t(i);
        if (write(fd, &number, sizeof number) != ssize_t(sizeof number))
            _exit(3);
        std::string name;
        const Bytes bytes = MakeVariant(files[size_t(variants[i].file)], variants[i].index, &name);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    _exit(0);
}

bool Start(Worker* pWorker, const std::vector<Bytes>& files, const std::vector<Variant>& variants, size_t first,
           size_t last)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        RunWorker(fds[1], files, variants, first, last);
    }
    close(fds[1]);
    pWorker->pid = pid;
    pWorker->fd = fds[0];
    pWorker->first = first;
    pWorker->last = last;
    pWorker->current = first;
    pWorker->announced = false;
    pWorker->since = std::chrono::steady_clock::now();
    return true;
}

void Report(const Options& options, const std::vector<Bytes>& files, const Variant& variant, const char* pszWhat)
{
    std::string name;
    const Bytes bytes = MakeVariant(files[size_t(variant.file)], variant.index, &name);
    const std::string path = options.files[size_t(variant.file)];
    std::printf("%s: %s %s\n", pszWhat, path.c_str(), name.c_str());
    if (options.out.empty())
        return;
    const std::string out = options.out + "/" + BaseName(path) + "." + name + ".roz";
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool ParseOptions(int argc, char** argv, Options* pOptions)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--sample" && hasValue)
            pOptions->sample = std::atoll(argv[++i]);
        else if (arg == "--seed" && hasValue)
            pOptions->seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--jobs" && hasValue)
            pOptions->jobs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--timeout" && hasValue)
            pOptions->timeout = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--out" && hasValue)
            pOptions->out = argv[++i];
        else if (!arg.empty() && arg[0] == '-')
            return false;
        else
            pOptions->files.push_back(arg);
    }
    return !pOptions->files.empty();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: rozsweep [--sample N] [--seed S] [--jobs J] [--timeout SECONDS] [--out DIR] FILE...\n");
        return 2;
    }
    std::vector<Bytes> files(options.files.size());
    std::vector<Variant> variants;
    std::mt19937_64 random(options.seed);
    for (size_t f = 0; f < files.size(); ++f) {
        if (!ReadFile(options.files[f], &files[f])) {
            std::fprintf(stderr, "rozsweep: cannot read %s\n", options.files[f].c_str());
            return 2;
        }
        const long long count = (long long)files[f].size() * (1 + kChangesPerOffset);
        std::vector<long long> indices;
        if (options.sample > 0 && options.sample < count) {
            std::uniform_int_distribution<long long> pick(0, count - 1);
            for (long long i = 0; i < options.sample; ++i)
                indices.push_back(pick(random));
            std::sort(indices.begin(), indices.end());
            indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        } else {
            for (long long i = 0; i < count; ++i)
                indices.push_back(i);
        }
        for (long long index : indices)
            variants.push_back(Variant{int(f), index});
    }

    const auto started = std::chrono::steady_clock::now();
    std::vector<Worker> workers(size_t(options.jobs));
    size_t next = 0;
    int crashes = 0;
    int hangs = 0;
    // Gives the worker [first, last), or the next batch when that is empty;
    // false when nothing is left.
    const auto assign = [&](Worker* pWorker, size_t first, size_t last) {
        if (first >= last) {
            first = next;
            last = std::min(variants.size(), next + kBatch);
            next = last;
        }
        pWorker->pid = -1;
        if (first >= last)
            return false;
        if (!Start(pWorker, files, variants, first, last)) {
            std::fprintf(stderr, "rozsweep: cannot start a worker: %s\n", std::strerror(errno));
            std::exit(2);
        }
        return true;
    };
    for (Worker& worker : workers)
        assign(&worker, 0, 0);
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<Worker*> running;
        for (Worker& worker : workers) {
            if (worker.pid > 0) {
                fds.push_back(pollfd{worker.fd, POLLIN, 0});
                running.push_back(&worker);
            }
        }
        if (running.empty())
            break;
        poll(fds.data(), fds.size(), 200);
        const auto now = std::chrono::steady_clock::now();
        for (size_t w = 0; w < running.size(); ++w) {
            Worker& worker = *running[w];
            bool ended = false;
            bool failed = false;
            if (fds[w].revents != 0) {
                uint32_t number = 0;
                const ssize_t n = read(worker.fd, &number, sizeof number);
                if (n == ssize_t(sizeof number)) {
                    worker.current = number;
                    worker.announced = true;
                    worker.since = now;
                } else if (n == 0 || (n < 0 && errno != EINTR)) {
                    int status = 0;
                    waitpid(worker.pid, &status, 0);
                    ended = true;
                    failed = !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                }
            }
            if (!ended && worker.announced && now - worker.since > std::chrono::seconds(options.timeout)) {
                kill(worker.pid, SIGKILL);
                waitpid(worker.pid, nullptr, 0);
                Report(options, files, variants[worker.current], "hang");
                ++hangs;
                ended = failed = true;
            } else if (failed) {
                if (!worker.announced) {
                    std::fprintf(stderr, "rozsweep: a worker failed before its first variant\n");
                    return 2;
                }
                Report(options, files, variants[worker.current], "crash");
                ++crashes;
            }
            if (!ended)
                continue;
            close(worker.fd);
            // A worker cut short goes on after the variant that stopped it,
            // in a new process; one that finished takes the next batch.
            if (failed)
                assign(&worker, worker.current + 1, worker.last);
            else
                assign(&worker, 0, 0);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%zu variants of %zu files in %.1f s: %d crashing, %d hanging\n", variants.size(), files.size(),
                seconds, crashes, hangs);
    return crashes == 0 && hangs == 0 ? 0 : 1;
}
