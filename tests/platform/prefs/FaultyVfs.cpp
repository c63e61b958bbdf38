/*
 * Stands between SQLite and the default VFS, passing file calls on and returning an error where a
 * test has armed one. Opening a file pairs SQLite's record with one of the real VFS and installs a
 * method table, which brings later calls on that file back to the wrappers here. The wrappers for
 * writes, syncs and shared-memory maps, and the opening of a write-ahead log, first ask one shared
 * plan whether to refuse. That plan covers all files opened this way, so a fault can be armed or
 * healed while they are open, and its allowance is used up across them.
 */
#include "tests/platform/prefs/FaultyVfs.h"

#include <sqlite3.h>

#include <cstring>
#include <optional>

namespace cb::test {

namespace {

struct FaultPlan {
    // Empty means nothing is refused, whatever the counters hold.
    std::optional<StorageFault> fault;
    std::size_t allowed = 0;
    std::size_t refused = 0;
};
FaultPlan g_plan;

// Null until the first name() call, and so also the mark that registration is still to be done.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_faulty;

// Our file record; the real VFS's record follows it in the same block.
struct FaultyFile {
    // Must stay the first member: SQLite holds a plain sqlite3_file pointer, which realOf and
    // vfsOpen cast back to this struct.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<FaultyFile*>(file)->real; }

// Calls of another kind pass without using up the allowance. After failFrom(WriteError, 2), two
// writes bring `allowed` from 2 to 0, the third is refused and `refused` becomes 1; syncs in
// between count for nothing.
bool refuse(StorageFault kind) {
    if (!g_plan.fault) return false;
    const bool writes = *g_plan.fault == StorageFault::DiskFull || *g_plan.fault == StorageFault::WriteError;
    const bool applies = kind == StorageFault::DiskFull ? writes : *g_plan.fault == kind;
    if (!applies) return false;
    if (g_plan.allowed > 0) {
        --g_plan.allowed;
        return false;
    }
    ++g_plan.refused;
    return true;
}

int fileClose(sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); }
int fileRead(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    return realOf(f)->pMethods->xRead(realOf(f), data, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    // DiskFull stands here for either write fault, so the plan itself decides which code SQLite
    // gets.
    if (refuse(StorageFault::DiskFull))
        return *g_plan.fault == StorageFault::DiskFull ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    return realOf(f)->pMethods->xWrite(realOf(f), data, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); }
int fileSync(sqlite3_file* f, int flags) {
    if (refuse(StorageFault::SyncError)) return SQLITE_IOERR_FSYNC;
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int fileLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int fileUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int fileCheckReservedLock(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int fileControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int fileSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int fileDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int fileShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    if (refuse(StorageFault::NoSharedMemory)) return SQLITE_IOERR_SHMSIZE;
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int fileShmUnmap(sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); }
int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
}

// Three tables, one per version of the real file's methods, so that SQLite never calls a method
// the real file lacks.
sqlite3_io_methods methodsOfVersion(int version) {
    sqlite3_io_methods methods{};
    methods.iVersion = version;
    methods.xClose = fileClose;
    methods.xRead = fileRead;
    methods.xWrite = fileWrite;
    methods.xTruncate = fileTruncate;
    methods.xSync = fileSync;
    methods.xFileSize = fileSize;
    methods.xLock = fileLock;
    methods.xUnlock = fileUnlock;
    methods.xCheckReservedLock = fileCheckReservedLock;
    methods.xFileControl = fileControl;
    methods.xSectorSize = fileSectorSize;
    methods.xDeviceCharacteristics = fileDeviceCharacteristics;
    if (version >= 2) {
        methods.xShmMap = fileShmMap;
        methods.xShmLock = fileShmLock;
        methods.xShmBarrier = fileShmBarrier;
        methods.xShmUnmap = fileShmUnmap;
    }
    if (version >= 3) {
        methods.xFetch = fileFetch;
        methods.xUnfetch = fileUnfetch;
    }
    return methods;
}
// Indexed by version minus one.
const sqlite3_io_methods g_methods[3] = {methodsOfVersion(1), methodsOfVersion(2), methodsOfVersion(3)};

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* self = reinterpret_cast<FaultyFile*>(file);
    if ((flags & SQLITE_OPEN_WAL) != 0 && refuse(StorageFault::NoJournal)) {
        // A null method table tells SQLite that there is nothing to close after the failed open.
        file->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    // SQLite allocates szOsFile bytes for each file, which name() enlarged to hold both records.
    self->real = reinterpret_cast<sqlite3_file*>(self + 1);
    // Zeroed so that the check below reads null if the real open leaves its method table unset.
    std::memset(self->real, 0, static_cast<std::size_t>(g_real->szOsFile));
    const int rc = g_real->xOpen(g_real, name, self->real, flags, outFlags);
    const sqlite3_io_methods* realMethods = self->real->pMethods;
    if (rc != SQLITE_OK || realMethods == nullptr) {
        // SQLite will see a null table and not call xClose, so a half-opened real file has to be
        // closed here.
        if (realMethods != nullptr) realMethods->xClose(self->real);
        file->pMethods = nullptr;
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    // Clamped to the tables at hand: a version 4 file gets table 3, at index 2.
    const int version = realMethods->iVersion < 1 ? 1 : (realMethods->iVersion > 3 ? 3 : realMethods->iVersion);
    file->pMethods = &g_methods[version - 1];
    return SQLITE_OK;
}

}  // namespace

const char* FaultyVfs::name() {
    if (g_real == nullptr) {
        g_real = sqlite3_vfs_find(nullptr);
        // Everything but opening files goes straight to the real VFS (same data, same functions).
        g_faulty = *g_real;
        g_faulty.zName = "cellblock-faulty";
        g_faulty.szOsFile = static_cast<int>(sizeof(FaultyFile)) + g_real->szOsFile;
        g_faulty.xOpen = vfsOpen;
        g_faulty.pNext = nullptr;
        // The 0 keeps the real VFS as default, so stores opened without a VFS name are unaffected.
        sqlite3_vfs_register(&g_faulty, 0);
    }
    return g_faulty.zName;
}

// Leaves `refused` as it is: the count runs on over several armed faults until heal().
void FaultyVfs::failFrom(StorageFault fault, std::size_t after) {
    g_plan.fault = fault;
    g_plan.allowed = after;
}

void FaultyVfs::heal() { g_plan = FaultPlan{}; }

std::size_t FaultyVfs::refused() { return g_plan.refused; }

}  // namespace cb::test
