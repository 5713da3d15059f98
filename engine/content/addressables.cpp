/*
 * Loads packaged assets by address or label through a catalogue file and reports back on the main
 * thread. LoadAsync looks the address up and picks a decoder, the background worker reads the
 * file, and the outcome returns through a main-thread post to Arrive and then Finish. Completion
 * needs both the arrival and a passed frame boundary, in either order. Handles share their state,
 * so a release through one copy shows in the others. States, decoders, catalogue and failure
 * counts carry no locks and must be used from the main thread.
 */
#include "engine/content/addressables.h"

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/storage/background_worker.h"
#include "engine/storage/file_io.h"

#include <exception>
#include <map>

#include <fmt/format.h>

namespace lb {

namespace detail {

// Shared by the handles and pending posts of one load. arrived and frameBoundaryPassed are the two
// halves of completion; done turns true once both are set, and released cuts off callbacks and
// results.
struct AssetState {
  std::string address;
  std::string type;
  AsyncStatus status = AsyncStatus::None;
  bool done = false;
  bool released = false;
  bool frameBoundaryPassed = false;
  bool arrived = false;
  std::shared_ptr<void> result;
  std::type_index resultType = typeid(void);
  std::vector<std::function<void(const AssetHandle&)>> callbacks;
  std::vector<std::coroutine_handle<>> waiters;
};

// remaining counts the assets whose completion has not been handled yet; a single failed one sets
// failed for the whole label.
struct LabelState {
  std::string label;
  std::vector<AssetHandle> assets;
  size_t remaining = 0;
  bool failed = false;
  bool done = false;
  bool released = false;
  AsyncStatus status = AsyncStatus::None;
  std::function<void(const AssetHandle&)> each;
  std::vector<std::function<void(const LabelHandle&)>> callbacks;
  std::vector<std::coroutine_handle<>> waiters;
};

}  // namespace detail

namespace {

using detail::AssetState;
using detail::LabelState;

struct DecoderEntry {
  std::type_index resultType = typeid(void);
  std::function<std::shared_ptr<void>(std::span<const std::uint8_t>, const std::string&)> decode;
  DecodeOn where = DecodeOn::Worker;
};

std::map<std::string, DecoderEntry, std::less<>>& Decoders() {
  static std::map<std::string, DecoderEntry, std::less<>> decoders;
  return decoders;
}

// file doubles as the cache key: a changed content directory yields another path and forces a new
// read.
struct CatalogCache {
  std::filesystem::path file;
  bool loaded = false;
  Catalog catalog;
};

CatalogCache& Cache() {
  static CatalogCache cache;
  return cache;
}

std::filesystem::path CatalogFile() { return Resources::ContentDir() / "aa" / "catalog.json"; }

// A released handle still resumes whoever awaits it (on the next frame, seeing no result),
// so that no coroutine is left suspended for ever.
void ResumeWaiters(std::vector<std::coroutine_handle<>>& waiters, bool later) {
  auto ready = std::move(waiters);
  waiters.clear();
  for (std::coroutine_handle<> h : ready) {
    if (later) {
      MainThread::Post([h] { h.resume(); });
    } else {
      h.resume();
    }
  }
}

// Called from both the arrival and the frame boundary; whichever comes second gets past the first
// line. done is set before the callbacks, so a Completed call made inside one is posted rather
// than added to the list.
void Finish(const std::shared_ptr<AssetState>& s) {
  if (s->done || !s->arrived || !s->frameBoundaryPassed) return;
  s->done = true;
  auto callbacks = std::move(s->callbacks);
  s->callbacks.clear();
  AssetHandle handle(s);
  for (auto& fn : callbacks) {
    // A callback may release the handle; the rest are then skipped, and Release has already posted
    // the waiters.
    if (s->released) break;
    fn(handle);
  }
  ResumeWaiters(s->waiters, false);
}

// Completion waits for at least one frame boundary after the call: the first post runs at the
// next continuation point, the second at the one after, whichever frame the call came from.
void PassFrameBoundary(std::function<void()> then) {
  MainThread::Post([then = std::move(then)]() mutable { MainThread::Post(std::move(then)); });
}

// Stores the outcome, which the handle shows from here on, possibly before IsDone turns true.
// After a release the result is dropped and the status stays as it was.
void Arrive(const std::shared_ptr<AssetState>& s, std::shared_ptr<void> result, std::type_index type) {
  s->arrived = true;
  if (s->released) return;
  s->result = std::move(result);
  s->resultType = type;
  s->status = s->result ? AsyncStatus::Succeeded : AsyncStatus::Failed;
  Finish(s);
}

void Fail(const std::shared_ptr<AssetState>& s) { Arrive(s, nullptr, typeid(void)); }

// Failures by address, main thread only. A broken packaged file fails the same way on every
// retry of the loaders above, so it is logged once per streak and once more when it loads.
std::map<std::string, int, std::less<>>& FailureStreaks() {
  static std::map<std::string, int, std::less<>> streaks;
  return streaks;
}

void Failed(const std::string& address, const std::string& line) {
  if (FailureStreaks()[address]++ == 0) Log::Error("{0} (not logged again until it loads)", line);
}

void Loaded(const std::string& address) {
  auto it = FailureStreaks().find(address);
  if (it == FailureStreaks().end()) return;
  Log::Info("addressable asset \"{0}\" loaded after {1} failed attempts", address, it->second);
  FailureStreaks().erase(it);
}

struct Decoded {
  std::shared_ptr<void> result;
  std::type_index type = typeid(void);
  std::string problem;  // the log line when there is no result
};

// Runs on the worker or the main thread; never touches the state itself.
Decoded Decode(const DecoderEntry& decoder, const std::vector<std::uint8_t>& bytes, const std::string& address,
               const std::string& type) {
  // A null result and a thrown std::exception end alike: no result, and a log line for the main
  // thread to print.
  try {
    std::shared_ptr<void> out = decoder.decode(std::span<const std::uint8_t>(bytes), address);
    if (out) return {std::move(out), decoder.resultType, {}};
    return {nullptr, typeid(void), fmt::format("addressable asset \"{0}\" could not be decoded as {1}", address, type)};
  } catch (const std::exception& e) {
    return {nullptr, typeid(void), fmt::format("addressable asset \"{0}\" could not be decoded as {1}: {2}", address, type, e.what())};
  }
}

// Counts the attempt before handing on, so a load decoded on the worker still updates the streak
// when its handle was released meanwhile.
void Arrive(const std::shared_ptr<AssetState>& s, Decoded decoded) {
  if (decoded.result) Loaded(s->address);
  else Failed(s->address, decoded.problem);
  Arrive(s, std::move(decoded.result), decoded.type);
}

DecoderEntry BuiltInDecoder(const std::string& type) {
  DecoderEntry d;
  if (type == "text") {
    d.resultType = typeid(std::string);
    d.decode = [](std::span<const std::uint8_t> bytes, const std::string&) {
      std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      return std::static_pointer_cast<void>(std::make_shared<std::string>(WithoutBom(text)));
    };
  } else {
    d.resultType = typeid(std::vector<std::uint8_t>);
    d.decode = [](std::span<const std::uint8_t> bytes, const std::string&) {
      return std::static_pointer_cast<void>(std::make_shared<std::vector<std::uint8_t>>(bytes.begin(), bytes.end()));
    };
  }
  return d;
}

// The worker uses copies of the address and type and leaves the state alone; changes to it wait
// for the main-thread posts.
void StartRead(const std::shared_ptr<AssetState>& s, std::filesystem::path file, DecoderEntry decoder) {
  BackgroundWorker::Post([s, file = std::move(file), decoder = std::move(decoder), address = s->address,
                          type = s->type]() mutable {
    std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(file);
    if (!bytes) {
      MainThread::Post([s, file] {
        Failed(s->address, fmt::format("addressable asset \"{0}\": cannot read {1}", s->address, file.string()));
        Fail(s);
      });
      return;
    }
    if (decoder.where == DecodeOn::MainThread) {
      MainThread::Post([s, decoder = std::move(decoder), bytes = std::move(*bytes)] {
        if (s->released) return;
        Arrive(s, Decode(decoder, bytes, s->address, s->type));
      });
      return;
    }
    // Decode sits in the capture list, so it runs here on the worker, and the post carries just
    // the finished outcome.
    MainThread::Post([s, decoded = Decode(decoder, *bytes, address, type)]() mutable { Arrive(s, std::move(decoded)); });
  });
}

// Runs after the last asset's callback, or after a frame boundary for a label without assets,
// which counts as failed.
void FinishLabel(const std::shared_ptr<LabelState>& s) {
  if (s->done) return;
  s->done = true;
  s->status = s->failed || s->assets.empty() ? AsyncStatus::Failed : AsyncStatus::Succeeded;
  auto callbacks = std::move(s->callbacks);
  s->callbacks.clear();
  LabelHandle handle(s);
  for (auto& fn : callbacks) {
    if (s->released) break;
    fn(handle);
  }
  ResumeWaiters(s->waiters, false);
}

}  // namespace

bool AssetHandle::IsValid() const { return state_ && !state_->released; }
bool AssetHandle::IsDone() const { return state_ && state_->done; }
AsyncStatus AssetHandle::Status() const { return state_ ? state_->status : AsyncStatus::None; }

const std::string& AssetHandle::Address() const {
  static const std::string empty;
  return state_ ? state_->address : empty;
}

const std::string& AssetHandle::Type() const {
  static const std::string empty;
  return state_ ? state_->type : empty;
}

// The untyped pointer is handed out just for the exact type the decoder declared; another type
// gets null.
std::shared_ptr<void> AssetHandle::RawResult(std::type_index type) const {
  if (!state_ || state_->released || state_->resultType != type) return nullptr;
  return state_->result;
}

std::string AssetHandle::Text() const {
  if (auto text = Result<std::string>()) return *text;
  if (auto bytes = Result<std::vector<std::uint8_t>>()) return std::string(WithoutBom({reinterpret_cast<const char*>(bytes->data()), bytes->size()}));
  return {};
}

// Before completion fn joins the list; afterwards it is posted, so it never runs inside this call.
// The post checks released again because a release may come first.
void AssetHandle::Completed(std::function<void(const AssetHandle&)> fn) const {
  if (!state_ || state_->released || !fn) return;
  if (!state_->done) {
    state_->callbacks.push_back(std::move(fn));
    return;
  }
  MainThread::Post([s = state_, fn = std::move(fn)] {
    if (!s->released) fn(AssetHandle(s));
  });
}

// An empty, released or finished handle also resumes through a post, so the awaiting coroutine
// does not continue inside this call.
void AssetHandle::await_suspend(std::coroutine_handle<> h) const {
  if (!state_ || state_->released || state_->done) {
    MainThread::Post([h] { h.resume(); });
  } else {
    state_->waiters.push_back(h);
  }
}

bool LabelHandle::IsValid() const { return state_ && !state_->released; }
bool LabelHandle::IsDone() const { return state_ && state_->done; }
AsyncStatus LabelHandle::Status() const { return state_ ? state_->status : AsyncStatus::None; }

const std::string& LabelHandle::Label() const {
  static const std::string empty;
  return state_ ? state_->label : empty;
}

const std::vector<AssetHandle>& LabelHandle::Assets() const {
  static const std::vector<AssetHandle> none;
  return state_ ? state_->assets : none;
}

void LabelHandle::Completed(std::function<void(const LabelHandle&)> fn) const {
  if (!state_ || state_->released || !fn) return;
  if (!state_->done) {
    state_->callbacks.push_back(std::move(fn));
    return;
  }
  MainThread::Post([s = state_, fn = std::move(fn)] {
    if (!s->released) fn(LabelHandle(s));
  });
}

void LabelHandle::await_suspend(std::coroutine_handle<> h) const {
  if (!state_ || state_->released || state_->done) {
    MainThread::Post([h] { h.resume(); });
  } else {
    state_->waiters.push_back(h);
  }
}

// Built-in names are refused because LoadAsync picks their decoder without looking in this table.
// For other names a second registration replaces the first.
void Addressables::RegisterErased(const std::string& type, std::type_index resultType, ErasedDecoder decode,
                                  DecodeOn where) {
  if (type == "text" || type == "bytes") {
    Log::Error("addressable type \"{0}\" is built in; its decoder cannot be replaced", type);
    return;
  }
  Decoders()[type] = DecoderEntry{resultType, std::move(decode), where};
}

void Addressables::UnregisterDecoder(const std::string& type) { Decoders().erase(type); }

const Catalog& Addressables::GetCatalog() {
  CatalogCache& cache = Cache();
  std::filesystem::path file = CatalogFile();
  if (cache.loaded && cache.file == file) return cache.catalog;
  cache.file = file;
  // Set before the read, so a missing file is cached too, as an empty catalogue: the warning does
  // not repeat until a reload or a change of directory.
  cache.loaded = true;
  std::optional<std::string> text = ReadFile(file);
  if (!text) {
    Log::Warning("no addressable catalogue at {0}; no addressable assets", file.string());
    cache.catalog = Catalog();
  } else {
    cache.catalog = Catalog::Parse(*text, file.string());
  }
  return cache.catalog;
}

// Marks the cache stale without reading; the next GetCatalog call reads the file. Clearing the
// streaks lets a still broken asset be logged again.
void Addressables::ReloadCatalog() {
  Cache().loaded = false;
  FailureStreaks().clear();
}

bool Addressables::Exists(std::string_view address) { return GetCatalog().Find(address) != nullptr; }

std::optional<std::filesystem::path> Addressables::ResolveFile(std::string_view address) {
  const CatalogEntry* entry = GetCatalog().Find(address);
  if (!entry) return std::nullopt;
  // Cache().file was brought up to date by the GetCatalog call above; entry paths are relative to
  // the catalogue's directory.
  return Cache().file.parent_path() / entry->file;
}

// Failures found here are stored in the state at once, but done and the callbacks wait for the
// frame boundary, so a caller can still register Completed on the returned handle.
AssetHandle Addressables::LoadAsync(std::string_view address, std::string_view type) {
  auto s = std::make_shared<AssetState>();
  s->address = std::string(address);
  // Posted ahead of the early returns, since without it Finish would never get past its check.
  PassFrameBoundary([s] {
    s->frameBoundaryPassed = true;
    Finish(s);
  });
  const CatalogEntry* entry = GetCatalog().Find(address);
  if (!entry) {
    Log::Warning("addressable asset \"{0}\" is not in the catalogue", address);
    Fail(s);
    return AssetHandle(s);
  }
  s->type = entry->type;
  bool textual = entry->type == "text" || entry->type == "bytes";
  // The two built-in types stand in for each other: asking for "text" on a "bytes" entry is
  // accepted, but the entry's own type picks the decoder.
  bool wanted = type.empty() || type == entry->type || (textual && (type == "text" || type == "bytes"));
  if (!wanted) {
    Log::Warning("addressable asset \"{0}\" is {1}, not {2}", address, entry->type, type);
    Fail(s);
    return AssetHandle(s);
  }
  DecoderEntry decoder;
  if (textual) {
    decoder = BuiltInDecoder(entry->type);
  } else if (auto it = Decoders().find(entry->type); it != Decoders().end()) {
    // Copied, so unregistering or replacing the decoder leaves a load already under way
    // unaffected.
    decoder = it->second;
  } else {
    Log::Error("addressable asset \"{0}\": no decoder registered for {1}", address, entry->type);
    Fail(s);
    return AssetHandle(s);
  }
  StartRead(s, Cache().file.parent_path() / entry->file, std::move(decoder));
  return AssetHandle(s);
}

// Starts a load per entry and counts the completions down. With three assets of which one fails,
// the each callback runs twice and the label ends as Failed. When the label has assets, keep the
// returned handle or a copy: the asset callbacks hold the label weakly, so once its last owner is
// gone neither each nor completion runs.
LabelHandle Addressables::LoadAllByLabel(std::string_view label, std::function<void(const AssetHandle&)> each,
                                         std::function<void(const LabelHandle&)> completion) {
  auto s = std::make_shared<LabelState>();
  s->label = std::string(label);
  s->each = std::move(each);
  if (completion) s->callbacks.push_back(std::move(completion));
  std::vector<const CatalogEntry*> entries = GetCatalog().WithLabel(label);
  if (entries.empty()) {
    Log::Warning("no addressable asset carries the label \"{0}\"", label);
    PassFrameBoundary([s] { FinishLabel(s); });
    return LabelHandle(s);
  }
  s->remaining = entries.size();
  for (const CatalogEntry* entry : entries) {
    AssetHandle asset = LoadAsync(entry->address);
    s->assets.push_back(asset);
    // The label state owns the assets; the callback refers back to it weakly.
    asset.Completed([weak = std::weak_ptr<LabelState>(s)](const AssetHandle& h) {
      auto s = weak.lock();
      if (!s || s->released) return;
      if (h.Status() == AsyncStatus::Succeeded) {
        if (s->each) s->each(h);
      } else {
        s->failed = true;
      }
      if (--s->remaining == 0) FinishLabel(s);
    });
  }
  return LabelHandle(s);
}

// Ends the load for all copies of the handle. The state drops its reference to the result, while
// code that took its own shared_ptr keeps the object. Waiters resume through a post, not inside
// this call.
void Addressables::Release(AssetHandle& handle) {
  const auto& s = handle.state();
  if (!s || s->released) {
    Log::Warning("release of an addressable handle that is not valid ({0})", s ? s->address : "empty handle");
    return;
  }
  s->released = true;
  s->result.reset();
  s->callbacks.clear();
  ResumeWaiters(s->waiters, true);
}

void Addressables::Release(LabelHandle& handle) {
  const auto& s = handle.state();
  if (!s || s->released) {
    Log::Warning("release of an addressable label handle that is not valid ({0})", s ? s->label : "empty handle");
    return;
  }
  s->released = true;
  s->callbacks.clear();
  s->each = nullptr;
  for (AssetHandle& asset : s->assets) {
    // An asset released on its own earlier is skipped, which avoids the warning for a second
    // release.
    if (asset.IsValid()) Release(asset);
  }
  ResumeWaiters(s->waiters, true);
}

}  // namespace lb
