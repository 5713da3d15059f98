#pragma once
// The pattern under ClipLoader, CoverLoader and MusicJsonLoader, written once: a song's asset
// is read from its cache file or downloaded from the content host (one transfer per song at a
// time, later requests join it), or loaded from packaged content; bytes are checked (they
// must decode or parse) before anything is held or cached; a loader that goes while a load is
// in flight leaves its continuation nothing to touch. Failures are logged once per streak of
// failures of one song, and once more when it loads again.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/content/addressables.h"
#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/net/web_request.h"
#include "engine/storage/background_worker.h"
#include "game/music/asset_info.h"
#include "game/music/remote_cache.h"

// How long a download may stall and how large each kind of body may be. Tests shorten them.
struct DownloadLimits {
  int stallSeconds = lb::WebRequest::kDefaultStallSeconds;
  uint64_t audioBytes = 64ull << 20;
  uint64_t coverBytes = 8ull << 20;
  uint64_t beatMapBytes = 8ull << 20;
  static DownloadLimits& Current() {
    static DownloadLimits limits;
    return limits;
  }
};

// Where one asset of one song comes from.
struct AssetSource {
  std::string id;
  AddressType type = AddressType::Http;
  std::string httpPath;
  std::string cachePath;  // empty: the remote name is unsafe and nothing may be cached
  std::string packagedPath;
};

template <typename Asset>
struct AssetKind {
  const char* noun;  // "audio", "cover", "beat map": the log lines' word for it
  uint64_t DownloadLimits::*cap;
  // The asset made from downloaded or packaged bytes, or empty with the problem. Runs on the
  // worker thread, so it must hold no state.
  Asset (*make)(const std::string& id, std::span<const uint8_t> bytes, std::string& problem);
  // The addressables type of packaged bytes (their decoding is this kind's make); empty when
  // the kind is never packaged.
  const char* packagedType;
  bool downloadReplaces;  // a download replaces a held asset, else it only adds
};

template <typename Asset>
class CachedLoader {
public:
  using Held = std::unordered_map<std::string, Asset>;
  using Pending = std::unordered_map<std::string, lb::Task<void>>;
  using Handles = std::unordered_map<std::string, lb::AssetHandle>;
  using Hand = std::function<void(const Asset&)>;
  using Fail = std::function<void()>;

  // The maps are the owning loader's fields (the names callers know); handles may be null
  // for a kind without packaged content.
  CachedLoader(AssetKind<Asset> kind, Held& held, Pending& pending, Handles* handles)
      : kind_(kind), held_(held), pending_(pending), handles_(handles) {}
  CachedLoader(const CachedLoader&) = delete;
  CachedLoader& operator=(const CachedLoader&) = delete;

  bool Holds(const std::string& id) const {
    auto it = held_.find(id);
    return it != held_.end() && Present(it->second);
  }

  // Loads src (the caller has found it not held). On success `hand` gets the held asset, on
  // failure `fail`: a request that joined another's download gets its answer too, since
  // callers wait for one. Neither runs once the loader is gone.
  lb::Task<void> Load(AssetSource src, Hand hand, Fail fail) {
    const std::weak_ptr<Streaks> alive = streaks_;
    const std::string id = src.id;
    if (src.type == AddressType::Local && kind_.packagedType && handles_) {
      if (!handles_->count(id)) (*handles_)[id] = lb::Addressables::LoadAsync(src.packagedPath, kind_.packagedType);
      lb::AssetHandle handle = (*handles_)[id];
      co_await handle;
      if (alive.expired()) co_return;
      TakePackaged(src, handle, hand, fail);
      co_return;
    }
    if (src.cachePath.empty()) {
      Failed(id, lb::RedactedUrl(src.httpPath), "the address names no file that can be cached");
      if (fail) fail();
      co_return;
    }
    const bool joined = pending_.count(id) > 0;
    if (!joined) pending_[id] = Download(src, fail);
    lb::Task<void> pending = pending_[id];
    co_await pending;
    if (alive.expired()) co_return;
    auto it = pending_.find(id);
    if (it != pending_.end() && it->second.IsCompleted()) pending_.erase(it);
    if (Holds(id)) {
      if (hand) hand(held_.at(id));
    } else if (joined && fail) {
      fail();  // the download's own requester heard of it there
    }
  }

  // What went wrong last for a song, with the address or file; empty once it has loaded.
  std::string Problem(const std::string& id) const {
    auto it = streaks_->find(id);
    return it == streaks_->end() ? std::string() : it->second.problem;
  }

private:
  struct Streak {
    int failures = 0;
    std::string problem;
  };
  using Streaks = std::unordered_map<std::string, Streak>;

  static bool Present(const Asset& a) {
    if constexpr (std::is_same_v<Asset, std::string>) return true;
    else return a != nullptr;
  }

  void Failed(const std::string& id, const std::string& where, const std::string& problem) {
    Streak& s = (*streaks_)[id];
    s.problem = "the " + std::string(kind_.noun) + " from " + where + ": " + problem;
    if (s.failures++ == 0)
      lb::Log::Warning("{0}: {1} could not be loaded ({2}); it is tried again, and this is not logged again until it loads", id,
                       "the " + std::string(kind_.noun) + " from " + where, problem);
  }
  void Loaded(const std::string& id, const std::string& where) {
    auto it = streaks_->find(id);
    if (it == streaks_->end()) return;
    if (it->second.failures > 0)
      lb::Log::Info("{0}: the {1} loaded from {2} after {3} failed attempts", id, kind_.noun, where, it->second.failures);
    streaks_->erase(it);
  }

  void TakePackaged(const AssetSource& src, lb::AssetHandle& handle, const Hand& hand, const Fail& fail) {
    const std::string& id = src.id;
    std::string problem = "the packaged file could not be read or decoded";
    Asset asset{};
    if (handle.Status() == lb::AsyncStatus::Succeeded) {
      if constexpr (std::is_same_v<Asset, std::string>) {
        const std::string text = handle.Text();
        asset = kind_.make(id, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), problem);
      } else {
        asset = handle.template Result<typename Asset::element_type>();
        if (asset) problem.clear();
      }
    }
    if (!problem.empty() || !Present(asset)) {
      const auto file = lb::Addressables::ResolveFile(src.packagedPath);
      Failed(id, file ? file->string() : "packaged \"" + src.packagedPath + "\"", problem);
      // Forgotten, so that the next request reads the file again.
      auto it = handles_->find(id);
      if (it != handles_->end() && it->second == handle) {
        lb::Addressables::Release(it->second);
        handles_->erase(it);
      }
      if (fail) fail();
      return;
    }
    Loaded(id, "packaged content");
    held_[id] = asset;  // packaged: replaces
    if (hand) hand(held_[id]);
  }

  lb::Task<void> Download(AssetSource src, Fail fail) {
    const std::string id = src.id;
    const RemoteSource source = RemoteCache::Pick(src.httpPath, src.cachePath);
    const std::weak_ptr<Streaks> alive = streaks_;
    // Copied: after a co_await nothing of the loader may be read until `alive` says it is there.
    const auto make = kind_.make;
    lb::WebRequestPtr request = lb::WebRequest::Get(source.url);
    request->SetMaxBodyBytes(DownloadLimits::Current().*(kind_.cap));
    request->SetStallTimeout(DownloadLimits::Current().stallSeconds);
    // Named locals: temporaries inside a co_await expression are not reliably destroyed by GCC 12.
    lb::Task<void> sent = request->SendAsync();
    co_await sent;
    struct Made {
      Asset asset{};
      std::string problem;
    };
    auto made = std::make_shared<Made>();
    auto bytes = std::make_shared<std::vector<uint8_t>>(request->downloadHandler()->data());
    if (request->result() != lb::WebRequestResult::Success) {
      made->problem = request->error();
    } else {
      // Decoding and parsing run on the worker: a song's audio takes longer than a frame.
      lb::TaskCompletionSource<void> checked;
      lb::BackgroundWorker::Post([make, id, bytes, made, checked] {
        made->asset = make(id, *bytes, made->problem);
        if (made->problem.empty() && !Present(made->asset)) made->problem = "nothing usable came";
        checked.SetResult();
      });
      lb::Task<void> done = checked.GetTask();
      co_await done;
    }
    const std::string where = source.save ? lb::RedactedUrl(source.url) : source.cachePath;
    if (!made->problem.empty()) {
      RemoteCache::DropBrokenCache(source, id);
      if (alive.expired()) co_return;
      Failed(id, where, made->problem);
      pending_.erase(id);
      if (fail) fail();
      co_return;
    }
    // Checked bytes are worth keeping even when nobody is left to use them.
    RemoteCache::Keep(source, *bytes);
    if (alive.expired()) co_return;
    Loaded(id, where);
    if (kind_.downloadReplaces || !Holds(id)) held_[id] = made->asset;
  }

  AssetKind<Asset> kind_;
  Held& held_;
  Pending& pending_;
  Handles* handles_;
  // Also the alive guard: continuations hold it weakly and stop once the loader has gone.
  std::shared_ptr<Streaks> streaks_ = std::make_shared<Streaks>();
};
