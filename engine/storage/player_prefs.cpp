/*
 * Keeps typed settings in a memory map and a SQLite file, and writes companion files in step with
 * them. Each PlayerPrefs call locks one mutex and works on a single static store, which reads and
 * writes open on first use. A changed value starts a transaction if none is open, goes to SQLite,
 * then into the map that reads use. The transaction ends in Commit, reached from Save, EndFrame,
 * the last CommitScope or Close, and only then do staged files replace those in the folder. If the
 * folder cannot be locked or the database opened, the same calls work on the maps alone.
 */
#include "engine/storage/player_prefs.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/storage/file_io.h"
#include "engine/storage/persistent_data.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>
#include <variant>

namespace lb {
namespace {

// IF NOT EXISTS lets this text run at every open; a store that has only prefs gains staged_files
// that way. The value column has no declared type, so SQLite keeps what was bound without
// converting it.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL,"  // 'int', 'float' or 'string'; a CHECK here would cost a statement journal per write
    " value) WITHOUT ROWID;"
    // The last committed bytes of each file written with the settings (WriteFileWithSettings).
    "CREATE TABLE IF NOT EXISTS staged_files ("
    " name TEXT PRIMARY KEY NOT NULL,"
    " bytes BLOB NOT NULL) WITHOUT ROWID";

// A plain file name: no folder parts, nothing that climbs out of the store's folder.
bool IsPlainName(std::string_view name) {
  // A NUL would cut the name short once it is passed on as a C string. "scores.dat" passes; "a/b",
  // ".." and an empty name do not.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Owns one prepared statement. Copying is deleted because two owners would finalize the same
// handle twice.
class Statement {
public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { Reset(); }
  bool Prepare(sqlite3* db, const char* sql) {
    Reset();
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) == SQLITE_OK;
  }
  void Reset() {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
  sqlite3_stmt* get() const { return stmt_; }

private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Leaves a statement ready for the next use whichever way the caller returns.
struct StepScope {
  sqlite3_stmt* s;
  // The bindings are made with SQLITE_STATIC and point into the caller's strings. sqlite3_reset
  // keeps bindings, so they are cleared as well before those strings go away.
  ~StepScope() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

using Value = std::variant<int, float, std::string>;

// is_transparent, together with std::equal_to<> in the map, lets find take a string_view without
// building a std::string for each lookup.
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view k) const { return std::hash<std::string_view>{}(k); }
};

// The whole store is mirrored in memory (it is a few hundred small values), so reads never
// reach SQLite; every write goes to both, and SQLite's open transaction makes it durable at
// the end of the frame.
class Store {
public:
  ~Store() { Close(); }

  bool Open(const std::filesystem::path& dir) {
    // Also drops our own folder lock. flock treats a second descriptor in the same process as a
    // rival, so reopening the same folder would otherwise be refused.
    Close();
    dir_ = dir;
    heldElsewhere_ = false;
    heldPid_ = 0;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path file = dir / PlayerPrefs::kFileName;
    std::string why;
    if (ec) {
      why = ec.message();
    } else if (!Lock(&why)) {
      // Any other lock failure falls through to the general message at the end, which prints why.
      if (heldElsewhere_) {
        Log::Error("the data folder {0} is in use by another lanebeat (process {1}); its stored settings are left alone",
                   dir.string(), heldPid_);
        return KeepInMemoryAfterFailure();
      }
    } else {
      // Only the folder's owner may clean: another game's writes in flight are not left-overs.
      if (int removed = RemoveTemporaryFiles(dir); removed > 0)
        Log::Info("removed {0} temporary files left by an earlier run in {1}", removed, dir.string());
      OpenResult result = OpenOrCreate(file, &why);
      if (result == OpenResult::NotADatabase) {
        // Kept for whoever wants to recover it; the game goes on with a fresh store.
        std::filesystem::path aside = MoveAside(file);
        // The side files must leave with the database: an old -wal next to the fresh store would
        // belong to another file. They take the new name plus the same suffix.
        for (const char* suffix : {"-wal", "-shm"}) {
          std::filesystem::path side = file;
          side += suffix;
          if (!aside.empty() && std::filesystem::exists(side)) {
            std::filesystem::path sideAside = aside;
            sideAside += suffix;
            std::filesystem::rename(side, sideAside, ec);
          }
        }
        Log::Error("stored settings {0} are not a readable database ({1}); moved to {2}, starting a fresh store",
                   file.string(), why, aside.string());
        // If the damaged file could not be moved, no fresh store is tried in its place and the run
        // goes on in memory.
        result = aside.empty() ? OpenResult::Failed : OpenOrCreate(file, &why);
      }
      if (result == OpenResult::Ok) {
        // Runs before Open returns, so callers read companion files that already match the last
        // commit.
        RestoreStagedFiles();
        return true;
      }
    }
    Log::Error("cannot open stored settings in {0} ({1}); settings are kept in memory for this run", dir.string(), why);
    return KeepInMemoryAfterFailure();
  }

  bool InMemory() const { return memory_; }
  bool HeldElsewhere(long* pid) const {
    if (pid) *pid = heldPid_;
    return heldElsewhere_;
  }

  // Unlike KeepInMemoryAfterFailure, this leaves values_ and staged_ filled, so reads still see
  // everything set so far. The folder lock also stays held until Close.
  void KeepInMemory(std::string_view why) {
    if (memory_) return;
    Log::Error("stored settings in {0}: {1}; nothing more is written to disk in this run", dir_.string(), why);
    // sqlite3_get_autocommit returns 0 between BEGIN and COMMIT or ROLLBACK. The store uses it as
    // its only record of an open transaction.
    if (db_ && !sqlite3_get_autocommit(db_)) {
      std::string ignored;
      Exec("ROLLBACK", &ignored);
    }
    CloseDatabase();
    memory_ = true;
  }

  void Hold() { ++holds_; }
  // Scopes nest by count: with two alive, the first end goes 2 to 1 and does nothing, the second
  // goes 1 to 0 and commits. The test for holds_ > 0 covers a scope that outlives Close, which has
  // already zeroed the count.
  void Release() {
    if (holds_ > 0 && --holds_ == 0) Commit();
  }

  // fn runs inside the loop over values_, so it must not add or delete keys; that could invalidate
  // the iterator.
  void ForEachString(const std::function<void(std::string_view, std::string_view)>& fn) const {
    for (const auto& [key, value] : values_)
      if (const std::string* text = std::get_if<std::string>(&value)) fn(key, *text);
  }

  bool WriteFileWithSettings(std::string_view name, std::string_view bytes) {
    if (!IsPlainName(name)) {
      Log::Error("\"{0}\" is not a plain file name; not written", name);
      return false;
    }
    if (memory_) {
      // In memory mode this map is the only copy of the bytes, and ReadFileWithSettings answers
      // from it.
      staged_[std::string(name)] = std::string(bytes);
      return true;
    }
    if (!Begin()) return false;
    sqlite3_stmt* s = stage_.get();
    StepScope scope{s};
    sqlite3_bind_text(s, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_blob(s, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    if (sqlite3_step(s) != SQLITE_DONE) {
      Log::Error("cannot store the file {0} with the settings: {1}", name, sqlite3_errmsg(db_));
      return false;
    }
    // Staged only after SQLite took the row, so the bytes written to the folder later are the ones
    // the commit holds. A second write of the same name in a frame replaces the first in both
    // places.
    staged_[std::string(name)] = std::string(bytes);
    return true;
  }

  std::optional<std::string> ReadFileWithSettings(std::string_view name, size_t maxBytes, bool* tooLarge) const {
    if (tooLarge) *tooLarge = false;
    if (!IsPlainName(name)) return std::nullopt;
    // Bytes not yet on disk win over the file, which still has the previous content until the
    // commit.
    if (auto it = staged_.find(std::string(name)); it != staged_.end()) return it->second;
    return ReadFile(dir_ / std::string(name), maxBytes, tooLarge);
  }

  void Close() {
    // Commit returns early while a scope is held, so the count is zeroed first or the pending
    // writes would not be committed here.
    holds_ = 0;
    if (db_) {
      Commit();
      // Called for its teardown only: it closes the database and clears the values, and passing Ok
      // skips the error check.
      Fail(OpenResult::Ok);
    }
    values_.clear();
    staged_.clear();
    memory_ = false;
    // Comes after the database is closed, so another process cannot get the folder while this one
    // still has the file open.
    Unlock();
  }

  // Memory mode counts as open, so TheStore does not try the disk again on every call.
  bool IsOpen() const { return db_ != nullptr || memory_; }
  const std::filesystem::path& Dir() const { return dir_; }

  void Put(std::string_view key, Value value) {
    auto it = values_.find(key);
    // An unchanged value returns before Begin, so setting the same values every frame opens no
    // transaction. The index test must come first, since SameBits would throw on two different
    // types.
    if (it != values_.end() && it->second.index() == value.index() && SameBits(it->second, value)) return;
    if (memory_) {
      if (it != values_.end()) it->second = std::move(value);
      else values_.emplace(std::string(key), std::move(value));
      return;
    }
    if (!Begin()) return;
    sqlite3_stmt* s = upsert_.get();
    StepScope scope{s};
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 2, TypeName(value), -1, SQLITE_STATIC);
    BindValue(s, 3, value);
    // The map changes only after SQLite accepts the row; on failure both keep the old value.
    if (sqlite3_step(s) != SQLITE_DONE) {
      Log::Error("cannot store setting \"{0}\": {1}", key, sqlite3_errmsg(db_));
      return;
    }
    if (it != values_.end()) {
      it->second = std::move(value);
    } else {
      values_.emplace(std::string(key), std::move(value));
    }
  }

  // The pointer stays good until its key is erased or the map is cleared, as rehashing does not
  // move elements. The getters copy from it while they hold the mutex.
  const Value* Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
  }

  void Delete(std::string_view key) {
    auto it = values_.find(key);
    // A missing key returns before Begin and so costs no transaction.
    if (it == values_.end()) return;
    if (memory_) {
      values_.erase(it);
      return;
    }
    if (!Begin()) return;
    sqlite3_stmt* s = remove_.get();
    StepScope scope{s};
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (sqlite3_step(s) != SQLITE_DONE) {
      Log::Error("cannot delete setting \"{0}\": {1}", key, sqlite3_errmsg(db_));
      return;
    }
    values_.erase(it);
  }

  // Clears the prefs table only, including rows LoadAll skipped for an unknown type. Staged files
  // and their stored bytes stay.
  void DeleteAll() {
    if (memory_) {
      values_.clear();
      return;
    }
    if (!Begin()) return;
    sqlite3_stmt* s = removeAll_.get();
    StepScope scope{s};
    if (sqlite3_step(s) != SQLITE_DONE) {
      Log::Error("cannot delete the stored settings: {0}", sqlite3_errmsg(db_));
      return;
    }
    values_.clear();
  }

  void Commit() {
    // Does nothing while a scope is held, in memory mode, or when no write has begun a
    // transaction.
    if (holds_ > 0 || !db_ || sqlite3_get_autocommit(db_)) return;
    sqlite3_stmt* s = commit_.get();
    bool done;
    {
      // The inner block resets the COMMIT statement before files are written or values reloaded,
      // so a busy commit can be stepped again next frame.
      StepScope scope{s};
      done = sqlite3_step(s) == SQLITE_DONE;
    }
    if (done) {
      // The order matters: a kill between the commit and this call leaves the new bytes in
      // staged_files, and the next Open puts them in the folder.
      WriteStagedFiles();
      return;
    }
    Log::Error("cannot commit stored settings: {0}", sqlite3_errmsg(db_));
    // A busy file keeps the transaction open for the next frame; a rolled-back one means the
    // memory copy runs ahead of the file, so it is read again (the staged files went with it).
    if (sqlite3_get_autocommit(db_)) {
      LoadAll();
      staged_.clear();
    }
  }

private:
  enum class OpenResult { Ok, NotADatabase, Failed };

  static const char* TypeName(const Value& v) {
    // The order must match the alternatives of Value (0 int, 1 float, 2 string), and the words
    // must match those LoadAll compares with.
    static constexpr const char* names[] = {"int", "float", "string"};
    return names[v.index()];
  }

  static bool SameBits(const Value& a, const Value& b) {
    // With ==, a NaN would never equal itself and would be written on every call, while a change
    // from 0.0f to -0.0f would be dropped. Comparing bits handles both.
    if (const float* fa = std::get_if<float>(&a)) return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
  }

  static void BindValue(sqlite3_stmt* s, int i, const Value& v) {
    if (const int* n = std::get_if<int>(&v)) {
      sqlite3_bind_int(s, i, *n);
    } else if (const float* f = std::get_if<float>(&v)) {
      // SQLite keeps NaN as NULL; reading NULL back as NaN keeps the value round-tripping.
      if (std::isnan(*f)) {
        sqlite3_bind_null(s, i);
      } else {
        // Each float is exactly representable as a double, so the cast back in LoadAll returns the
        // same number.
        sqlite3_bind_double(s, i, static_cast<double>(*f));
      }
    } else {
      const std::string& text = std::get<std::string>(v);
      sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
  }

  OpenResult OpenFile(const std::filesystem::path& file, std::string* why) {
    // The file exists by now (OpenOrCreate made a missing one).
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    // NOMUTEX turns off SQLite's own locking of the connection, as gMutex already serialises the
    // calls. Without the CREATE flag a vanished file is an error. A failed open can still return a
    // handle, which carries the message and which Fail closes.
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      *why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      return Fail();
    }
    // Waits up to 2000 ms for another connection's lock before a step reports busy.
    sqlite3_busy_timeout(db_, 2000);
    // Nothing is written before the file is known to be a sound store of ours.
    if (OpenResult checked = Check(why); checked != OpenResult::Ok) return checked;
    // A missing table or column is a plain SQL error, which Fail does not count as damage, so the
    // file stays where it is.
    if (!LayoutIsOurs(why)) return Fail();
    // FULL: a committed frame survives a power cut too, not only a killed process.
    // The empty write transaction proves the store can take writes (no one else holds it).
    const char* setup[] = {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", kSchema, "BEGIN IMMEDIATE", "ROLLBACK"};
    // The tables must exist before the statements below are prepared, because SQLite looks up
    // table names at prepare time.
    for (const char* sql : setup) {
      if (!Exec(sql, why)) return Fail();
    }
    bool prepared = upsert_.Prepare(db_,
                                    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                                    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value") &&
                    remove_.Prepare(db_, "DELETE FROM prefs WHERE key = ?1") &&
                    removeAll_.Prepare(db_, "DELETE FROM prefs") && begin_.Prepare(db_, "BEGIN IMMEDIATE") &&
                    commit_.Prepare(db_, "COMMIT") &&
                    stage_.Prepare(db_,
                                   "INSERT INTO staged_files (name, bytes) VALUES (?1, ?2) "
                                   "ON CONFLICT (name) DO UPDATE SET bytes = excluded.bytes");
    if (!prepared || !LoadAll()) {
      *why = sqlite3_errmsg(db_);
      return Fail();
    }
    return OpenResult::Ok;
  }

  bool LoadAll() {
    values_.clear();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &s, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      auto key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      if (!key) continue;
      auto typeText = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      std::string_view type(typeText ? typeText : "");
      // The length comes from SQLite and not from a terminating NUL, so text with NUL bytes inside
      // keeps its full length.
      std::string k(key, static_cast<size_t>(sqlite3_column_bytes(s, 0)));
      if (type == "int") {
        values_[k] = sqlite3_column_int(s, 2);
      } else if (type == "float") {
        values_[k] = sqlite3_column_type(s, 2) == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                              : static_cast<float>(sqlite3_column_double(s, 2));
      } else if (type == "string") {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        values_[k] = text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, 2))) : std::string();
      } else {
        Log::Warning("stored setting \"{0}\" has an unknown type \"{1}\"; left as it is and not read", k, type);
      }
    }
    sqlite3_finalize(s);
    // A scan that stops on an error returns false, and OpenFile then refuses the store instead of
    // using half of its settings.
    return rc == SQLITE_DONE;
  }

  // Only a file SQLite calls damaged is moved aside; a locked or unwritable one is left alone.
  OpenResult Fail(OpenResult result = OpenResult::Failed) {
    if (result == OpenResult::Failed && db_) {
      // The low byte is the primary code: an extended code such as 267 (SQLITE_CORRUPT_VTAB)
      // becomes 11, SQLITE_CORRUPT. It has to be read before CloseDatabase drops the handle.
      int code = sqlite3_errcode(db_) & 0xff;
      if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) result = OpenResult::NotADatabase;
    }
    CloseDatabase();
    values_.clear();
    return result;
  }

  void CloseDatabase() {
    // Every statement must be in this list. sqlite3_close_v2 keeps the connection alive while any
    // statement on it is not finalized.
    for (Statement* s : {&upsert_, &remove_, &removeAll_, &begin_, &commit_, &stage_}) s->Reset();
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }

  bool KeepInMemoryAfterFailure() {
    CloseDatabase();
    values_.clear();
    staged_.clear();
    memory_ = true;
    return false;
  }

  // One game per data folder: a second one would write over the first one's progress.
  bool Lock(std::string* why) {
    std::filesystem::path file = dir_ / PlayerPrefs::kLockFileName;
    // O_CLOEXEC keeps child programs from inheriting the descriptor and with it the lock;
    // O_NOFOLLOW refuses a symbolic link at this name.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // flock also works on a read-only descriptor, so a lock file we may read but not write can
    // still be locked.
    if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
      *why = "cannot open " + file.string() + ": " + std::strerror(errno);
      return false;
    }
    // LOCK_NB fails at once instead of waiting for the holder. The kernel frees the lock when the
    // holder's process ends, so a killed game leaves none behind.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Saved because pread and close may overwrite errno before the message is built.
      int err = errno;
      if (err == EWOULDBLOCK) {
        heldElsewhere_ = true;
        char text[32] = {};
        // At most 31 bytes are read, so the zeroed buffer always ends in NUL for strtol. "4821\n"
        // gives 4821.
        ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        heldPid_ = n > 0 ? std::strtol(text, nullptr, 10) : 0;
      }
      ::close(fd);
      *why = "cannot lock " + file.string() + ": " + std::strerror(err);
      return false;
    }
    // The holder's process id, for the message the next game shows.
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
      // A lock file that cannot take the id still locks.
    }
    // The descriptor stays open for as long as the store is in use, since closing it gives up the
    // lock.
    lockFd_ = fd;
    return true;
  }

  void Unlock() {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
  }

  // A missing store is made under a temporary name and renamed into place, so a kill while
  // it is being made never leaves an empty file that reads as a damaged store.
  OpenResult OpenOrCreate(const std::filesystem::path& file, std::string* why) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link is refused below as not a file. Only ENOENT
    // leads to creating a store; other errors, such as no permission, stop here.
    if (::lstat(file.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        *why = std::strerror(errno);
        return OpenResult::Failed;
      }
      if (!CreateFresh(file, why)) return OpenResult::Failed;
    } else if (!S_ISREG(st.st_mode)) {
      *why = file.string() + " is not a file";
      return OpenResult::Failed;
    } else if (st.st_size == 0) {
      std::filesystem::path wal = file;
      wal += "-wal";
      std::error_code ec;
      // SQLite would accept a 0-byte file as a new, empty database. It counts as damaged unless a
      // non-empty -wal lies beside it, which may hold the committed pages. A missing -wal sets ec.
      if (std::filesystem::file_size(wal, ec) == 0 || ec) {
        *why = "the file is empty (0 bytes)";
        return OpenResult::NotADatabase;
      }
    }
    return OpenFile(file, why);
  }

  bool CreateFresh(const std::filesystem::path& file, std::string* why) {
    std::filesystem::path temp = file;
    temp += ".tmp-" + std::to_string(::getpid());
    std::error_code ec;
    // Left-overs of an earlier process with the same id are removed; an old -journal could be
    // rolled back into the new file.
    for (const char* side : {"", "-journal"}) {
      std::filesystem::path p = temp;
      p += side;
      std::filesystem::remove(p, ec);
    }
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    char* error = nullptr;
    // WAL mode is not set here but in OpenFile, so the finished store is one single file that a
    // rename can move.
    ok = ok && sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, &error) == SQLITE_OK &&
         sqlite3_exec(db, kSchema, nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok) *why = error ? error : (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_free(error);
    sqlite3_close_v2(db);
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
      ok = false;
      *why = std::strerror(errno);
    }
    if (!ok) {
      std::filesystem::remove(temp, ec);
      return false;
    }
    // The rename is recorded in the folder and not in the file, so the folder is synced after it.
    SyncFolder(dir_);
    return true;
  }

  // Puts back the committed bytes of a file written with the settings when the disk lost
  // them (a kill after the commit, or a damaged file set aside).
  void RestoreStagedFiles() {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name, bytes FROM staged_files", -1, &s, nullptr) != SQLITE_OK) return;
    while (sqlite3_step(s) == SQLITE_ROW) {
      auto name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      // The name becomes a path, so one read from the table passes the same test as one given by a
      // caller.
      if (!name || !IsPlainName(name)) continue;
      auto data = static_cast<const char*>(sqlite3_column_blob(s, 1));
      std::string_view bytes(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(s, 1)));
      std::filesystem::path path = dir_ / name;
      if (ReadFile(path) == bytes) continue;
      if (WriteFileAtomic(path, bytes)) Log::Info("restored {0} from the stored settings", path.string());
    }
    sqlite3_finalize(s);
  }

  void WriteStagedFiles() {
    for (const auto& [name, bytes] : staged_) WriteFileAtomic(dir_ / name, bytes);
    // Emptied so the next commit does not write the same files again; later reads go to the disk.
    staged_.clear();
  }

  bool Exec(const char* sql, std::string* why) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    *why = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    return false;
  }

  // The store is small, so a full page check at start is cheap and catches a damaged file
  // before the game reads defaults out of it and writes them back over the player's data.
  OpenResult Check(std::string* why) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &s, nullptr) != SQLITE_OK) {
      *why = sqlite3_errmsg(db_);
      return Fail();
    }
    int rc = sqlite3_step(s);
    auto text = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : nullptr;
    *why = text ? text : sqlite3_errmsg(db_);
    // A message of several lines is cut for the log: "a\nb" becomes "a ...".
    if (size_t end = why->find('\n'); end != std::string::npos) *why = why->substr(0, end) + " ...";
    bool ok = text && *why == "ok";
    sqlite3_finalize(s);
    if (ok) return OpenResult::Ok;
    // A reported problem means damage. With no row at all, the error code decides, so a locked
    // file is not taken for a broken one.
    return text ? Fail(OpenResult::NotADatabase) : Fail();
  }

  // A database of another layout (another program's, or a later version's) is left alone.
  bool LayoutIsOurs(std::string* why) {
    for (const char* sql : {"SELECT key, type, value FROM prefs LIMIT 0", "SELECT name, bytes FROM staged_files LIMIT 0"}) {
      sqlite3_stmt* s = nullptr;
      // Preparing is enough: SQLite resolves the table and column names then, and no row is read.
      const bool ok = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) == SQLITE_OK;
      sqlite3_finalize(s);
      if (ok) continue;
      std::string error = sqlite3_errmsg(db_);
      // Stores made before the files table existed get it added.
      if (error == "no such table: staged_files") continue;
      *why = "not a stored-settings layout: " + error;
      return false;
    }
    return true;
  }

  // The first write of a frame opens the transaction and later ones join it. IMMEDIATE takes the
  // write lock here, so a conflict shows before any row changes.
  bool Begin() {
    if (!sqlite3_get_autocommit(db_)) return true;
    HookIntoFrameLoop();
    sqlite3_stmt* s = begin_.get();
    StepScope scope{s};
    if (sqlite3_step(s) == SQLITE_DONE) return true;
    Log::Error("cannot start a stored-settings transaction: {0}", sqlite3_errmsg(db_));
    return false;
  }

  // The frame's writes commit after every other end-of-frame hook, and at engine shutdown.
  static void HookIntoFrameLoop() {
    // With no engine, or on another thread, no hook is added here; such writes wait for Save,
    // Close, a scope's end or a hook added earlier.
    if (!Engine::HasCurrent() || !MainThread::IsMainThread()) return;
    Engine& engine = Engine::Current();
    engine.EnsureHook("lb.PlayerPrefs.EndFrame", FramePhase::EndOfFrame, [] { PlayerPrefs::EndFrame(); }, 1 << 20);
    engine.EnsureHook("lb.PlayerPrefs.Shutdown", FramePhase::Shutdown, [] { PlayerPrefs::Save(); }, 1 << 20);
  }

  // Null when the store is closed or lives in memory.
  sqlite3* db_ = nullptr;
  std::filesystem::path dir_;
  std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
  // Files written with the settings and not yet on disk (all of them while in memory).
  std::map<std::string, std::string> staged_;
  Statement upsert_, remove_, removeAll_, begin_, commit_, stage_;
  bool memory_ = false;
  int holds_ = 0;
  int lockFd_ = -1;
  bool heldElsewhere_ = false;
  long heldPid_ = 0;
};

// Recursive because a ForEachString callback may call PlayerPrefs again on the same thread. Store
// has no locking of its own.
std::recursive_mutex gMutex;

// The object itself, without opening the default store (Open, Close, EndFrame).
Store& RawStore() {
  static Store store;
  return store;
}

// After Close, the next call through here opens the default folder, whichever folder was open
// before. A failed open leaves memory mode on, so it is not repeated.
Store& TheStore() {
  Store& store = RawStore();
  if (!store.IsOpen()) store.Open(PersistentDataPath());
  return store;
}


}  // namespace

bool PlayerPrefs::Open(const std::filesystem::path& dir) {
  std::lock_guard lock(gMutex);
  return RawStore().Open(dir);
}

void PlayerPrefs::Close() {
  std::lock_guard lock(gMutex);
  RawStore().Close();
}

bool PlayerPrefs::IsOpen() {
  std::lock_guard lock(gMutex);
  return RawStore().IsOpen();
}

bool PlayerPrefs::InMemory() {
  std::lock_guard lock(gMutex);
  return TheStore().InMemory();
}

bool PlayerPrefs::HeldByAnotherProcess(long* pid) {
  std::lock_guard lock(gMutex);
  return RawStore().HeldElsewhere(pid);
}

void PlayerPrefs::KeepInMemory(std::string_view why) {
  std::lock_guard lock(gMutex);
  TheStore().KeepInMemory(why);
}

void PlayerPrefs::ForEachString(const std::function<void(std::string_view, std::string_view)>& fn) {
  std::lock_guard lock(gMutex);
  TheStore().ForEachString(fn);
}

bool PlayerPrefs::WriteFileWithSettings(std::string_view name, std::string_view bytes) {
  std::lock_guard lock(gMutex);
  return TheStore().WriteFileWithSettings(name, bytes);
}

std::optional<std::string> PlayerPrefs::ReadFileWithSettings(std::string_view name, size_t maxBytes, bool* tooLarge) {
  std::lock_guard lock(gMutex);
  return TheStore().ReadFileWithSettings(name, maxBytes, tooLarge);
}

PlayerPrefs::CommitScope::CommitScope() {
  std::lock_guard lock(gMutex);
  // The store is opened before Hold, because Open runs Close, which sets the count to 0.
  TheStore().Hold();
}

PlayerPrefs::CommitScope::~CommitScope() {
  std::lock_guard lock(gMutex);
  // Uses the raw store so that a scope ending after Close does not open the default folder.
  RawStore().Release();
}

std::filesystem::path PlayerPrefs::Directory() {
  std::lock_guard lock(gMutex);
  return TheStore().Dir();
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
  std::lock_guard lock(gMutex);
  TheStore().Put(key, value);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
  std::lock_guard lock(gMutex);
  TheStore().Put(key, value);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(gMutex);
  TheStore().Put(key, std::string(value));
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  std::lock_guard lock(gMutex);
  const Value* v = TheStore().Find(key);
  // There is no conversion: a key stored as float 2.0 reads here as the default, although HasKey
  // says true.
  const int* n = v ? std::get_if<int>(v) : nullptr;
  return n ? *n : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  std::lock_guard lock(gMutex);
  const Value* v = TheStore().Find(key);
  const float* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  std::lock_guard lock(gMutex);
  const Value* v = TheStore().Find(key);
  const std::string* text = v ? std::get_if<std::string>(v) : nullptr;
  return text ? *text : std::string(defaultValue);
}

bool PlayerPrefs::HasKey(std::string_view key) {
  std::lock_guard lock(gMutex);
  return TheStore().Find(key) != nullptr;
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  std::lock_guard lock(gMutex);
  TheStore().Delete(key);
}

void PlayerPrefs::DeleteAll() {
  std::lock_guard lock(gMutex);
  TheStore().DeleteAll();
}

void PlayerPrefs::Save() {
  std::lock_guard lock(gMutex);
  TheStore().Commit();
}

void PlayerPrefs::EndFrame() {
  std::lock_guard lock(gMutex);
  // Uses the raw store, so a frame end does not open a store that nobody has used.
  RawStore().Commit();
}

}  // namespace lb
