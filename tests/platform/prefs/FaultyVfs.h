#pragma once
// A SQLite VFS that does real file I/O through the system's default VFS and fails writes on
// demand, so tests can fill the disk or break it under a real SQLite store.
//
// - `name()` registers it (once) and gives the name to pass as SqlitePrefStore::Options::vfs.
// - A fault armed with `failFrom(fault, after)` lets `after` writes (or syncs, journal opens,
//   shared-memory maps) through and refuses every later one until `heal()`.
// - Process-wide state; main thread only.

#include <cstddef>

namespace cb::test {

enum class StorageFault {
    DiskFull,    // writes fail with SQLITE_FULL
    WriteError,  // writes fail with SQLITE_IOERR_WRITE
    SyncError,   // writes pass, syncs fail with SQLITE_IOERR_FSYNC
    // The files beside the database: opening its write-ahead log fails with SQLITE_CANTOPEN, or
    // growing its shared-memory index with SQLITE_IOERR_SHMSIZE, as on a full disk.
    NoJournal,
    NoSharedMemory,
};

class FaultyVfs {
public:
    static const char* name();
    static void failFrom(StorageFault fault, std::size_t after = 0);
    static void heal();
    static std::size_t refused();  // writes and syncs refused since the last heal
};

}  // namespace cb::test
