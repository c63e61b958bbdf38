// Preference store: reads come from memory (against a bare map of the same keys), an idle commit
// costs nothing, and a commit of one changed key costs one small transaction with its fsync.
// While the disk is full, a frame that writes and commits costs about what the write alone does:
// the commit waits out its pause instead of trying the disk every frame.

#include "platform/core/Log.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "tests/platform/prefs/FaultyVfs.h"
#include "tests/platform/prefs/TempFolder.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>

namespace {

const char* const kKeys[] = {"agree",      "music",     "sound",       "Total_Currency", "Mission1", "ModeNumber",
                             "UnlockMode", "MyPlayers", "PlayerPrice", "car1",           "car2",     "car3",
                             "car4",       "car5",      "car6",        "car7",           "Buyed"};

void fill(cb::PrefStore& store) {
    int n = 0;
    for (const char* key : kKeys) store.setInt(key, ++n);
    store.commit();
}

void prefs_read(benchmark::State& state) {
    cb::test::TempFolder folder;
    cb::SqlitePrefStore store(folder / "prefs.sqlite");
    fill(store);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.getInt(kKeys[i], 0));
        i = (i + 1) % std::size(kKeys);
    }
}

void map_read_baseline(benchmark::State& state) {
    std::map<std::string, int, std::less<>> values;
    int n = 0;
    for (const char* key : kKeys) values.emplace(key, ++n);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto it = values.find(std::string_view(kKeys[i]));
        benchmark::DoNotOptimize(it == values.end() ? 0 : it->second);
        i = (i + 1) % std::size(kKeys);
    }
}

void prefs_commit_idle(benchmark::State& state) {
    cb::test::TempFolder folder;
    cb::SqlitePrefStore store(folder / "prefs.sqlite");
    fill(store);
    for (auto _ : state) store.commit();
}

void prefs_commit_one_key(benchmark::State& state) {
    cb::test::TempFolder folder;
    cb::SqlitePrefStore store(folder / "prefs.sqlite");
    fill(store);
    int coins = 0;
    for (auto _ : state) {
        store.setInt("Total_Currency", coins += 20);
        store.commit();
    }
}

void prefs_write_baseline(benchmark::State& state) {
    cb::test::TempFolder folder;
    cb::SqlitePrefStore store(folder / "prefs.sqlite");
    fill(store);
    int coins = 0;
    for (auto _ : state) store.setInt("Total_Currency", coins += 20);
}

void prefs_commit_disk_full(benchmark::State& state) {
    cb::test::TempFolder folder;
    cb::Log::setSink([](cb::LogLevel, std::string_view) {});  // the one warning is expected
    {
        cb::SqlitePrefStore store(folder / "prefs.sqlite", {.vfs = cb::test::FaultyVfs::name()});
        fill(store);
        cb::test::FaultyVfs::failFrom(cb::test::StorageFault::DiskFull);
        int coins = 0;
        for (auto _ : state) {
            store.setInt("Total_Currency", coins += 20);
            store.commit();
        }
        cb::test::FaultyVfs::heal();
    }
    cb::Log::setSink({});
}

}  // namespace

BENCHMARK(map_read_baseline);
BENCHMARK(prefs_read);
BENCHMARK(prefs_commit_idle);
BENCHMARK(prefs_commit_one_key);
BENCHMARK(prefs_write_baseline);
BENCHMARK(prefs_commit_disk_full);
