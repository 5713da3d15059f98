#include "engine/storage/player_prefs.h"

#include "engine/core/log.h"
#include "engine/storage/file_io.h"
#include "engine/storage/persistent_data.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>

namespace lb {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
    " value) WITHOUT ROWID";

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
  ~StepScope() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

class Store {
public:
  ~Store() { Close(); }

  bool Open(const std::filesystem::path& dir) {
    Close();
    dir_ = dir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path file = dir / PlayerPrefs::kFileName;
    std::string why;
    OpenResult result = ec ? OpenResult::Failed : OpenFile(file, &why);
    if (result == OpenResult::Ok) return true;
    if (result == OpenResult::NotADatabase) {
      // Kept for whoever wants to recover it; the game goes on with a fresh store.
      std::filesystem::path aside = MoveAside(file);
      for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path side = file;
        side += suffix;
        if (std::filesystem::exists(side)) {
          std::filesystem::path sideAside = aside;
          sideAside += suffix;
          std::filesystem::rename(side, sideAside, ec);
        }
      }
      Log::Error("stored settings {0} are not a readable database ({1}); moved to {2}, starting a fresh store",
                 file.string(), why, aside.string());
      if (!aside.empty() && OpenFile(file, &why) == OpenResult::Ok) return true;
    }
    Log::Error("cannot open stored settings in {0} ({1}); settings are kept in memory for this run", dir.string(),
               ec ? ec.message() : why);
    OpenFile(":memory:", &why);
    return false;
  }

  void Close() {
    if (!db_) return;
    Commit();
    for (Statement* s : {&select_, &upsert_, &remove_, &removeAll_, &begin_, &commit_}) s->Reset();
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }

  bool IsOpen() const { return db_ != nullptr; }
  const std::filesystem::path& Dir() const { return dir_; }

  void Put(std::string_view key, const char* type, auto bind) {
    if (!Begin()) return;
    sqlite3_stmt* s = upsert_.get();
    StepScope scope{s};
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, type, -1, SQLITE_STATIC);
    bind(s, 3);
    if (sqlite3_step(s) != SQLITE_DONE) Log::Error("cannot store setting \"{0}\": {1}", key, sqlite3_errmsg(db_));
  }

  // Calls read(statement) with the value in column 1 when the key holds `type` (empty: any).
  template <typename T, typename Read>
  std::optional<T> Get(std::string_view key, std::string_view type, Read read) {
    sqlite3_stmt* s = select_.get();
    StepScope scope{s};
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      auto stored = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      if (stored && (type.empty() || type == stored)) return read(s);
      return std::nullopt;
    }
    if (rc != SQLITE_DONE) Log::Error("cannot read setting \"{0}\": {1}", key, sqlite3_errmsg(db_));
    return std::nullopt;
  }

  bool Has(std::string_view key) {
    return Get<bool>(key, "", [](sqlite3_stmt*) { return true; }).has_value();
  }

  void Delete(std::string_view key) {
    if (!Begin()) return;
    sqlite3_stmt* s = remove_.get();
    StepScope scope{s};
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s) != SQLITE_DONE) Log::Error("cannot delete setting \"{0}\": {1}", key, sqlite3_errmsg(db_));
  }

  void DeleteAll() {
    if (!Begin()) return;
    sqlite3_stmt* s = removeAll_.get();
    StepScope scope{s};
    if (sqlite3_step(s) != SQLITE_DONE) Log::Error("cannot delete the stored settings: {0}", sqlite3_errmsg(db_));
  }

  void Commit() {
    if (!db_ || sqlite3_get_autocommit(db_)) return;
    sqlite3_stmt* s = commit_.get();
    StepScope scope{s};
    if (sqlite3_step(s) != SQLITE_DONE) {
      // A busy file keeps the transaction open for the next frame; anything else has rolled back.
      Log::Error("cannot commit stored settings: {0}", sqlite3_errmsg(db_));
    }
  }

private:
  enum class OpenResult { Ok, NotADatabase, Failed };

  OpenResult OpenFile(const std::filesystem::path& file, std::string* why) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      *why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      return Fail();
    }
    sqlite3_busy_timeout(db_, 2000);
    // FULL: a committed frame survives a power cut too, not only a killed process.
    const char* setup[] = {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", kSchema};
    for (const char* sql : setup) {
      if (!Exec(sql, why)) return Fail();
    }
    if (OpenResult checked = Check(why); checked != OpenResult::Ok) return checked;
    bool prepared = select_.Prepare(db_, "SELECT type, value FROM prefs WHERE key = ?1") &&
                    upsert_.Prepare(db_,
                                    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                                    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value") &&
                    remove_.Prepare(db_, "DELETE FROM prefs WHERE key = ?1") &&
                    removeAll_.Prepare(db_, "DELETE FROM prefs") && begin_.Prepare(db_, "BEGIN IMMEDIATE") &&
                    commit_.Prepare(db_, "COMMIT");
    if (!prepared) {
      *why = sqlite3_errmsg(db_);
      return Fail();
    }
    return OpenResult::Ok;
  }

  // Only a file SQLite calls damaged is moved aside; a locked or unwritable one is left alone.
  OpenResult Fail(OpenResult result = OpenResult::Failed) {
    if (result == OpenResult::Failed && db_) {
      int code = sqlite3_errcode(db_) & 0xff;
      if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) result = OpenResult::NotADatabase;
    }
    for (Statement* s : {&select_, &upsert_, &remove_, &removeAll_, &begin_, &commit_}) s->Reset();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return result;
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
    if (size_t end = why->find('\n'); end != std::string::npos) *why = why->substr(0, end) + " ...";
    bool ok = text && *why == "ok";
    sqlite3_finalize(s);
    if (ok) return OpenResult::Ok;
    return text ? Fail(OpenResult::NotADatabase) : Fail();
  }

  bool Begin() {
    if (!sqlite3_get_autocommit(db_)) return true;
    sqlite3_stmt* s = begin_.get();
    StepScope scope{s};
    if (sqlite3_step(s) == SQLITE_DONE) return true;
    Log::Error("cannot start a stored-settings transaction: {0}", sqlite3_errmsg(db_));
    return false;
  }

  sqlite3* db_ = nullptr;
  std::filesystem::path dir_;
  Statement select_, upsert_, remove_, removeAll_, begin_, commit_;
};

std::recursive_mutex gMutex;

// The object itself, without opening the default store (Open, Close, EndFrame).
Store& RawStore() {
  static Store store;
  return store;
}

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

std::filesystem::path PlayerPrefs::Directory() {
  std::lock_guard lock(gMutex);
  return TheStore().Dir();
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
  std::lock_guard lock(gMutex);
  TheStore().Put(key, "int", [value](sqlite3_stmt* s, int i) { sqlite3_bind_int(s, i, value); });
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
  std::lock_guard lock(gMutex);
  // SQLite keeps NaN as NULL; reading NULL back as NaN keeps the value round-tripping.
  TheStore().Put(key, "float", [value](sqlite3_stmt* s, int i) {
    if (std::isnan(value)) {
      sqlite3_bind_null(s, i);
    } else {
      sqlite3_bind_double(s, i, static_cast<double>(value));
    }
  });
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(gMutex);
  TheStore().Put(key, "string", [value](sqlite3_stmt* s, int i) {
    sqlite3_bind_text(s, i, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  });
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  std::lock_guard lock(gMutex);
  return TheStore().Get<int>(key, "int", [](sqlite3_stmt* s) { return sqlite3_column_int(s, 1); }).value_or(defaultValue);
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  std::lock_guard lock(gMutex);
  return TheStore()
      .Get<float>(key, "float",
                  [](sqlite3_stmt* s) {
                    if (sqlite3_column_type(s, 1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
                    return static_cast<float>(sqlite3_column_double(s, 1));
                  })
      .value_or(defaultValue);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  std::lock_guard lock(gMutex);
  auto value = TheStore().Get<std::string>(key, "string", [](sqlite3_stmt* s) {
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, 1))) : std::string();
  });
  return value ? std::move(*value) : std::string(defaultValue);
}

bool PlayerPrefs::HasKey(std::string_view key) {
  std::lock_guard lock(gMutex);
  return TheStore().Has(key);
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
  RawStore().Commit();
}

}  // namespace lb
