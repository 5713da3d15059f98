#pragma once
// Addressable assets: loaded by address or by label through the catalogue
// <content>/aa/catalog.json, asynchronously. Files are read (and, by default, decoded) on
// the background worker; completions always run on the main thread on a later frame, never
// inside the call that started the load. Main thread only.
//
//   auto h = lb::Addressables::LoadAsync("Json/EN001");
//   h.Completed([](const lb::AssetHandle& h) { if (auto text = h.Result<std::string>()) ...; });
//
// Payloads: "text" gives std::string, "bytes" std::vector<std::uint8_t>; "texture" and
// "audio" give whatever the decoder that the render and audio code registered makes.
#include "engine/content/catalog.h"

#include <coroutine>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace lb {

enum class AsyncStatus { None, Succeeded, Failed };

namespace detail {
struct AssetState;
struct LabelState;
}  // namespace detail

class AssetHandle {
public:
  AssetHandle() = default;
  explicit AssetHandle(std::shared_ptr<detail::AssetState> state) : state_(std::move(state)) {}

  // Made by a load and not released yet.
  bool IsValid() const;
  bool IsDone() const;
  AsyncStatus Status() const;  // None while loading
  const std::string& Address() const;
  const std::string& Type() const;  // the catalogue type; empty for an unknown address

  // The loaded asset if it is a T, else null (also while loading, after a failure or release).
  template <typename T>
  std::shared_ptr<T> Result() const {
    return std::static_pointer_cast<T>(RawResult(typeid(T)));
  }
  // The text of a "text" or "bytes" asset, empty otherwise.
  std::string Text() const;

  // Runs fn on the main thread once the load is done; a handle already done runs it on the
  // next frame. Not run for a released handle.
  void Completed(std::function<void(const AssetHandle&)> fn) const;

  // co_await in a Task: resumes on the main thread once done, or on the frame after a
  // Release (then with no result), so no awaiting coroutine is stranded.
  bool await_ready() const { return IsDone(); }
  void await_suspend(std::coroutine_handle<> h) const;
  AssetHandle await_resume() const { return *this; }

  bool operator==(const AssetHandle& other) const { return state_ == other.state_; }
  const std::shared_ptr<detail::AssetState>& state() const { return state_; }

private:
  std::shared_ptr<void> RawResult(std::type_index type) const;
  std::shared_ptr<detail::AssetState> state_;
};

class LabelHandle {
public:
  LabelHandle() = default;
  explicit LabelHandle(std::shared_ptr<detail::LabelState> state) : state_(std::move(state)) {}

  bool IsValid() const;
  bool IsDone() const;
  // Succeeded when every asset of the label loaded; Failed when one did not or none has it.
  AsyncStatus Status() const;
  const std::string& Label() const;
  // One handle per asset carrying the label, in catalogue order.
  const std::vector<AssetHandle>& Assets() const;
  void Completed(std::function<void(const LabelHandle&)> fn) const;

  bool await_ready() const { return IsDone(); }
  void await_suspend(std::coroutine_handle<> h) const;
  LabelHandle await_resume() const { return *this; }

  const std::shared_ptr<detail::LabelState>& state() const { return state_; }

private:
  std::shared_ptr<detail::LabelState> state_;
};

enum class DecodeOn { Worker, MainThread };

class Addressables {
public:
  template <typename T>
  using Decoder = std::function<std::shared_ptr<T>(std::span<const std::uint8_t> bytes, const std::string& address)>;

  // The decoder for a catalogue type other than text and bytes ("texture", "audio"). A
  // decoder that needs the main thread (GPU textures) says so; others run on the worker.
  // A null result or an exception fails the load.
  template <typename T>
  static void RegisterDecoder(const std::string& type, Decoder<T> decode, DecodeOn where = DecodeOn::Worker) {
    RegisterErased(type, typeid(T),
                   [decode = std::move(decode)](std::span<const std::uint8_t> bytes, const std::string& address) {
                     return std::shared_ptr<void>(decode(bytes, address));
                   },
                   where);
  }
  static void UnregisterDecoder(const std::string& type);

  // Starts loading one asset. `type`, when given, must match the catalogue's (text and bytes
  // are interchangeable). An unknown address or a wrong type completes with none and a log line.
  static AssetHandle LoadAsync(std::string_view address, std::string_view type = {});

  // Loads every asset carrying `label`. `each` runs for every asset that loaded, as it
  // arrives; `completion` once all are done.
  static LabelHandle LoadAllByLabel(std::string_view label, std::function<void(const AssetHandle&)> each,
                                    std::function<void(const LabelHandle&)> completion = {});

  // Drops the handle's asset; its pending callbacks will not run (awaiters resume, seeing no
  // result). Releasing twice is logged.
  static void Release(AssetHandle& handle);
  static void Release(LabelHandle& handle);

  // The catalogue of the current content folder, read on first use and again when the
  // content folder changes.
  static const Catalog& GetCatalog();
  static void ReloadCatalog();
  static bool Exists(std::string_view address);
  // The file behind an address, for code that streams it itself.
  static std::optional<std::filesystem::path> ResolveFile(std::string_view address);

private:
  using ErasedDecoder = std::function<std::shared_ptr<void>(std::span<const std::uint8_t>, const std::string&)>;
  static void RegisterErased(const std::string& type, std::type_index resultType, ErasedDecoder decode, DecodeOn where);
};

}  // namespace lb
