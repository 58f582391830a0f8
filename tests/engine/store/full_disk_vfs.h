/*
 * Copies the default VFS table, swaps in its own xOpen and registers the copy as the default. Each
 * file opened through it gets a small header whose method table forwards calls to the real file
 * stored behind it, and the write call first checks a shared flag. The callbacks are static and
 * find the instance through one static pointer, so only one instance may exist at a time.
 */
#pragma once
// A disk that can be filled on demand: a thin wrapper round SQLite's default file system whose
// writes fail with SQLITE_FULL while full. It is the default file system for its lifetime, so a
// Store opened meanwhile uses it without knowing; close those stores before it goes.

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace engine::testing {

class FullDiskVfs {
 public:
  FullDiskVfs() {
    // Looked up before registering, since afterwards the default would be this wrapper and calls
    // would loop back into it.
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "full_disk_test";
    // SQLite allocates this many bytes per open file: with a 16-byte header and a real size of
    // 120, it reserves 136.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.xOpen = &Open;
    vfs_.pNext = nullptr;
    self_ = this;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FullDiskVfs() {
    sqlite3_vfs_unregister(&vfs_);
    self_ = nullptr;
  }
  FullDiskVfs(const FullDiskVfs&) = delete;
  FullDiskVfs& operator=(const FullDiskVfs&) = delete;

  // Takes effect at the next write, on files already open too.
  void SetFull(bool full) { full_ = full; }

 private:
  // base has to stay first, because SQLite handles the whole block as a sqlite3_file pointer.
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };
  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    auto* wrapped = reinterpret_cast<File*>(file);
    wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
    // Zeroed so that pMethods reads as null below if the real xOpen fails without setting it.
    std::memset(wrapped->real, 0, static_cast<std::size_t>(self_->real_->szOsFile));
    const int rc = self_->real_->xOpen(self_->real_, name, wrapped->real, flags, out_flags);
    // SQLite calls xClose after a failed open when pMethods is set, so null is passed on to avoid
    // closing a file that never opened.
    wrapped->base.pMethods = wrapped->real->pMethods != nullptr ? &kMethods : nullptr;
    return rc;
  }
  static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
  static int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    return Real(f)->pMethods->xRead(Real(f), p, n, at);
  }
  static int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    // Returns before touching the file, so its old bytes stay; reads, truncates and syncs still go
    // through.
    if (self_->full_) return SQLITE_FULL;
    return Real(f)->pMethods->xWrite(Real(f), p, n, at);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
  static int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
  static int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
  static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
  static int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
  static int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
  }
  static int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
  }
  static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
  static int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
  static int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
  }
  static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
  }
  static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
  static int ShmUnmap(sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); }
  static int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), at, n, out);
  }
  static int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
    return Real(f)->pMethods->xUnfetch(Real(f), at, p);
  }

  // Initialised by position, so the order must match sqlite3_io_methods. Version 3 tells SQLite
  // that the shared-memory calls, which WAL uses, and the fetch calls are present.
  static constexpr sqlite3_io_methods kMethods = {
      3,     &Close,    &Read,        &Write,      &Truncate,   &Sync,
      &FileSize, &Lock, &Unlock,      &CheckReservedLock, &FileControl, &SectorSize,
      &DeviceCharacteristics, &ShmMap, &ShmLock, &ShmBarrier, &ShmUnmap, &Fetch, &Unfetch};

  static inline FullDiskVfs* self_ = nullptr;
  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  // Atomic because a write may run on another thread than SetFull.
  std::atomic<bool> full_{false};
};

}  // namespace engine::testing
