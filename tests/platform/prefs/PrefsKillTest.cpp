// Crash safety of the preference store: a child process plays "frames" that write progress and
// commit, and is killed with SIGKILL at a random moment; the parent then reopens the store.
//
// The child tells the parent, through a pipe, each frame's writes before it commits them and the
// outcome after. A pipe write of up to PIPE_BUF bytes is atomic, so a kill never leaves half a
// message. After the kill the store must hold exactly one of two states:
// - the state at the last commit the child saw succeed, or
// - when the kill came during a commit, the state that commit was writing (all of it).
// Nothing in between: a value written but not committed may read old or new only together with
// the rest of its commit, and a value committed before never reads otherwise. No other key may
// appear, the store must open without being reset, and no side file may be left behind (the
// store's lock file is part of it).
//
// Every few rounds the disk "fills up" (writes refused through a fault-injecting SQLite VFS) at
// random frames: commits fail, the child plays on and the values stay pending until the disk
// has room again; the same two-state rule holds.
//
// Usage: prefs_kill_test [--rounds N] [--seed S] [--full-every K] [--max-delay-ms D] [--dir PATH]

#include "platform/core/Log.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "tests/platform/prefs/FaultyVfs.h"
#include "tests/platform/prefs/TempFolder.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using State = std::map<std::string, cb::PrefValue, std::less<>>;

struct Settings {
    int rounds = 1000;
    std::uint64_t seed = 1;
    int fullEvery = 4;  // every K-th round fills the disk now and then; 0: never
    int maxDelayMs = 25;
    fs::path dir;
};

const char* const kKeys[] = {"agree",       "music",      "sound",      "Total_Currency",
                             "Mission1",    "ModeNumber", "UnlockMode", "MyPlayers",
                             "PlayerPrice", "car1",       "car2",       "car3",
                             "car4",        "car5",       "car6",       "car7",
                             "Buyed",       "k0",         "k1",         "k2",
                             "k3",          "k4",         "k5",         "k6"};

cb::PrefValue randomValue(std::mt19937_64& random) {
    switch (random() % 6) {
        case 0: return cb::PrefValue(static_cast<int>(random() % 200) - 100);
        case 1: return cb::PrefValue(static_cast<int>(static_cast<std::uint32_t>(random())));
        case 2: {
            const float specials[] = {0.0f, -0.0f, 1.0f, INFINITY, -INFINITY, 1e-45f, 3.4028235e38f};
            return cb::PrefValue(specials[random() % std::size(specials)]);
        }
        case 3: return cb::PrefValue(static_cast<float>(random() % 1001) / 1000.0f);
        default: {
            float value;
            do value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
            while (std::isnan(value));
            return cb::PrefValue(value);
        }
    }
}

void sendAll(int fd, const std::string& message) {
    // One write: atomic on a pipe up to PIPE_BUF, which every message stays under.
    if (::write(fd, message.data(), message.size()) != static_cast<ssize_t>(message.size())) std::_Exit(3);
}

[[noreturn]] void playChild(const fs::path& path, std::uint64_t seed, bool fillsDisk, int out) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    cb::Log::setSink([](cb::LogLevel, std::string_view) {});  // failed commits are expected here
    std::mt19937_64 random(seed);
    // A clock that leaps an hour at every look: every commit is tried, with no pause after a
    // failed one, so that kills land in commits right after the disk has room again.
    auto leaps = std::make_shared<cb::SqlitePrefStore::Clock::time_point>();
    cb::SqlitePrefStore store(
        path, {.vfs = cb::test::FaultyVfs::name(), .clock = [leaps] { return *leaps += std::chrono::hours(1); }});
    if (store.wasReset() || !store.isPersistent()) std::_Exit(4);
    for (;;) {
        std::string frame = "F";
        const int writes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < writes; ++i) {
            if (random() % 250 == 0) {
                store.clear();
                frame += " x";
                continue;
            }
            const char* key = kKeys[random() % std::size(kKeys)];
            const cb::PrefValue value = randomValue(random);
            store.set(key, value);
            frame += std::string(" s ") + key + (value.isInt() ? " i " : " f ") +
                     std::to_string(value.isInt() ? static_cast<std::uint32_t>(*value.intValue())
                                                  : std::bit_cast<std::uint32_t>(*value.floatValue()));
        }
        sendAll(out, frame + "\n");
        if (fillsDisk) {
            const auto roll = random() % 10;
            if (roll < 3) {
                cb::test::FaultyVfs::failFrom(
                    random() % 2 ? cb::test::StorageFault::DiskFull : cb::test::StorageFault::WriteError, random() % 4);
            } else if (roll < 6) {
                cb::test::FaultyVfs::heal();
            }
        }
        store.commit();
        sendAll(out, store.hasUnsavedChanges() ? "E\n" : "C\n");
    }
}

struct Model {
    State committed;  // what the last acknowledged commit saved
    State memory;     // what the child holds
    bool inFlight = false;
    int commits = 0, refused = 0;

    bool apply(const std::string& line) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "C") {
            committed = memory;
            inFlight = false;
            ++commits;
        } else if (word == "E") {
            inFlight = false;
            ++refused;
        } else if (word == "F") {
            while (in >> word) {
                if (word == "x") {
                    memory.clear();
                    continue;
                }
                std::string key, type;
                std::uint32_t bits = 0;
                if (!(in >> key >> type >> bits)) return false;
                memory.insert_or_assign(key, type == "i" ? cb::PrefValue(static_cast<int>(bits))
                                                         : cb::PrefValue(std::bit_cast<float>(bits)));
            }
            inFlight = true;
        } else {
            return false;
        }
        return true;
    }
};

bool identical(const State& expected, const std::vector<std::pair<std::string, cb::PrefValue>>& actual) {
    if (expected.size() != actual.size()) return false;
    auto it = expected.begin();
    for (const auto& [key, value] : actual) {
        if (it->first != key || !it->second.identicalTo(value)) return false;
        ++it;
    }
    return true;
}

std::string describe(const State& state) {
    std::ostringstream out;
    for (const auto& [key, value] : state) out << ' ' << key << '=' << value;
    return out.str();
}

struct Totals {
    int passed = 0, failed = 0;
    int commits = 0, refused = 0;
    int killsInCommit = 0, landedInFlight = 0;
};

// Plays one round on the store at dir/prefs.sqlite, whose content the caller knows as `state`;
// leaves in `state` what the store holds now. Returns why the round failed, or nothing.
std::optional<std::string> playRound(const Settings& settings, int index, State& state, std::mt19937_64& random,
                                     Totals& totals) {
    const fs::path path = settings.dir / "prefs.sqlite";
    const bool fillsDisk = settings.fullEvery > 0 && index % settings.fullEvery == settings.fullEvery - 1;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe: " + std::string(std::strerror(errno));
    const std::uint64_t childSeed = random();
    std::cout.flush();
    const pid_t child = ::fork();
    if (child < 0) return "no fork: " + std::string(std::strerror(errno));
    if (child == 0) {
        ::close(pipeEnds[0]);
        playChild(path, childSeed, fillsDisk, pipeEnds[1]);
    }
    ::close(pipeEnds[1]);

    // Read while the child plays, so that it never waits on a full pipe, then kill it.
    std::string received;
    char buffer[4096];
    const auto delay =
        std::chrono::microseconds(random() % (static_cast<std::uint64_t>(settings.maxDelayMs) * 1000 + 1));
    const auto deadline = std::chrono::steady_clock::now() + delay;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0) break;
        pollfd poller{pipeEnds[0], POLLIN, 0};
        if (::poll(&poller, 1, static_cast<int>(left.count())) > 0 && (poller.revents & POLLIN) != 0) {
            const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        } else if (left.count() == 0) {
            break;
        }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);

    Model model;
    model.committed = state;
    model.memory = state;
    std::istringstream lines(received);
    for (std::string line; std::getline(lines, line);) {
        if (!model.apply(line)) return "unreadable message: " + line;
    }
    totals.commits += model.commits;
    totals.refused += model.refused;
    totals.killsInCommit += model.inFlight ? 1 : 0;

    cb::LogCapture capture;
    std::vector<std::pair<std::string, cb::PrefValue>> found;
    bool reset = false;
    {
        cb::SqlitePrefStore store(path);
        reset = store.wasReset();
        found = store.entries();
    }
    state = State(found.begin(), found.end());
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        return "the child ended by itself (status " + std::to_string(status) + ")";
    if (reset) return "the store was found damaged and reset: " + capture.lines().front().text;
    if (!capture.lines().empty()) return "log: " + capture.lines().front().text;
    std::string files;
    for (const auto& item : fs::directory_iterator(settings.dir))
        if (item.path().filename() != "prefs.sqlite" && item.path().filename() != "prefs.sqlite.lock")
            files += " " + item.path().filename().string();
    if (!files.empty()) return "files left:" + files;

    if (identical(model.committed, found)) return std::nullopt;
    if (model.inFlight && identical(model.memory, found)) {
        ++totals.landedInFlight;
        return std::nullopt;
    }
    return "the store holds" + describe(state) + "\n  last commit:" + describe(model.committed) +
           (model.inFlight ? "\n  commit in flight:" + describe(model.memory) : std::string());
}

bool parse(int argc, char** argv, Settings& settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--rounds" && hasValue) settings.rounds = std::atoi(argv[++i]);
        else if (arg == "--seed" && hasValue) settings.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--full-every" && hasValue) settings.fullEvery = std::atoi(argv[++i]);
        else if (arg == "--max-delay-ms" && hasValue) settings.maxDelayMs = std::atoi(argv[++i]);
        else if (arg == "--dir" && hasValue) settings.dir = argv[++i];
        else return false;
    }
    return settings.rounds > 0 && settings.fullEvery >= 0 && settings.maxDelayMs >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parse(argc, argv, settings)) {
        std::cerr
            << "usage: prefs_kill_test [--rounds N] [--seed S] [--full-every K] [--max-delay-ms D] [--dir PATH]\n";
        return 2;
    }
    std::optional<cb::test::TempFolder> own;
    if (settings.dir.empty()) {
        own.emplace();
        settings.dir = own->path();
    } else {
        std::error_code ec;
        fs::create_directories(settings.dir, ec);
        fs::remove(settings.dir / "prefs.sqlite", ec);
    }
    if (settings.dir.empty() || !fs::is_directory(settings.dir)) {
        std::cerr << "prefs_kill_test: no folder to work in\n";
        return 2;
    }

    std::mt19937_64 random(settings.seed);
    State state;
    Totals totals;
    for (int index = 0; index < settings.rounds; ++index) {
        if (const auto failure = playRound(settings, index, state, random, totals)) {
            ++totals.failed;
            std::cerr << "round " << index + 1 << " (seed " << settings.seed << ") failed: " << *failure << "\n";
            // Start the next round from what the store holds, with no side files of this one.
            std::error_code ec;
            for (const auto& item : fs::directory_iterator(settings.dir, ec))
                if (item.path().filename() != "prefs.sqlite" && item.path().filename() != "prefs.sqlite.lock")
                    fs::remove_all(item.path(), ec);
        } else {
            ++totals.passed;
        }
    }
    std::cout << "commits acknowledged: " << totals.commits << ", refused by a full disk: " << totals.refused
              << "; kills during a commit: " << totals.killsInCommit << " (" << totals.landedInFlight
              << " of those commits had landed)\n";
    std::cout << "kill test: " << totals.passed << " passed, " << totals.failed << " failed" << std::endl;
    return totals.failed == 0 ? 0 : 1;
}
