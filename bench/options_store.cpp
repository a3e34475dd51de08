// The options store as drags and saves use it: each write is a synced transaction on disk.
#include "host/OptionsDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A database in a fresh folder of the machine's disk, removed afterwards.
class DiskDatabase {
public:
    // mkdtemp needs a writable array whose name ends in six X characters, and it rewrites them in
    // place to make a unique folder name.
    DiskDatabase() {
        char name[] = "/var/tmp/tess-options-bench-XXXXXX";
        // When mkdtemp fails, the folder is /var/tmp itself.
        m_folder = mkdtemp(name) ? name : "/var/tmp";
        m_db = std::make_unique<host::OptionsDatabase>(m_folder + "/bench.sqlite");
    }
    ~DiskDatabase() {
        // The database is closed before its folder is removed, so the file is not deleted while
        // the database still holds it open.
        m_db.reset();
        // This overload of remove_all reports failure through the error code instead of throwing
        // from the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    host::OptionsDatabase& db() { return *m_db; }

private:
    std::string m_folder;
    std::unique_ptr<host::OptionsDatabase> m_db;
};

void BM_ReadStoredInteger(benchmark::State& state) {
    DiskDatabase disk;
    // The key is stored once before the loop, so only reads are timed and each read finds a value.
    disk.db().setInt("PIECES", 120);
    for (auto _ : state)
        benchmark::DoNotOptimize(disk.db().getInt("PIECES"));
}
BENCHMARK(BM_ReadStoredInteger);

void BM_WriteUnchangedInteger(benchmark::State& state) {
    DiskDatabase disk;
    disk.db().setInt("PIECES", 120);
    for (auto _ : state)
        disk.db().setInt("PIECES", 120);
}
BENCHMARK(BM_WriteUnchangedInteger);

void BM_WriteChangedInteger(benchmark::State& state) {
    DiskDatabase disk;
    // Pre-incrementing n makes every write differ from the one before: 1, 2, 3 and so on.
    int32_t n = 0;
    for (auto _ : state)
        disk.db().setInt("PIECES", ++n);
}
BENCHMARK(BM_WriteChangedInteger)->Unit(benchmark::kMillisecond);

void BM_Write64KiBData(benchmark::State& state) {
    DiskDatabase disk;
    std::vector<uint8_t> value(65536);
    uint8_t round = 0;
    for (auto _ : state) {
        // Changing the first byte makes each stored blob differ from the last; the uint8_t wraps
        // from 255 to 0, which still differs.
        value[0] = ++round;
        disk.db().setData("Travel:Lighthouse.jig", value.data(), value.size());
    }
}
BENCHMARK(BM_Write64KiBData)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, which runs every benchmark registered above.
BENCHMARK_MAIN();
