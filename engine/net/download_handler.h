#pragma once
// What a web request does with the body it receives: keep the bytes (and text), or turn
// them into a texture or an audio clip once the transfer has succeeded.
#include "engine/audio/audio_clip.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace lb {

class Texture2D;

class DownloadHandler {
public:
  virtual ~DownloadHandler() = default;
  const std::vector<uint8_t>& data() const { return data_; }
  std::string text() const { return std::string(data_.begin(), data_.end()); }
  bool isDone() const { return done_; }
  // Why the received bytes could not be used (empty when they could).
  const std::string& error() const { return error_; }

protected:
  friend class WebRequest;
  friend struct WebRequestAccess;
  virtual void ReceiveData(const uint8_t* bytes, size_t n) { data_.insert(data_.end(), bytes, bytes + n); }
  // Runs once the transfer has succeeded; false (with the reason) when the bytes are unusable.
  virtual bool Complete(std::string& /*error*/) { return true; }
  // Heavy work (decoding a song) runs on the worker thread instead of the frame.
  virtual bool CompletesOffMainThread() const { return false; }

  std::vector<uint8_t> data_;
  std::string error_;
  bool done_ = false;
};

class DownloadHandlerBuffer : public DownloadHandler {};

// The render engine registers how bytes become a texture; until it does, or when the
// caller prefers, data() holds the picture's bytes for decoding elsewhere.
class DownloadHandlerTexture : public DownloadHandler {
public:
  using Decoder = std::function<std::shared_ptr<Texture2D>(std::span<const uint8_t> bytes, const std::string& name)>;
  static void SetDecoder(Decoder decoder);
  static bool HasDecoder();

  explicit DownloadHandlerTexture(bool readable = true) : readable_(readable) {}
  bool readable() const { return readable_; }
  // Null when no decoder is registered (see data()) or before completion.
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  void SetName(std::string name) { name_ = std::move(name); }

protected:
  bool Complete(std::string& error) override;

private:
  bool readable_;
  std::string name_;
  std::shared_ptr<Texture2D> texture_;
};

// Decodes the whole download (not streamed) into a clip at the output rate.
class DownloadHandlerAudioClip : public DownloadHandler {
public:
  DownloadHandlerAudioClip(std::string url, AudioType type);
  AudioType audioType() const { return type_; }
  const AudioClipPtr& audioClip() const { return clip_; }

protected:
  bool Complete(std::string& error) override;
  bool CompletesOffMainThread() const override { return true; }

private:
  std::string name_;
  AudioType type_;
  AudioClipPtr clip_;
};

}  // namespace lb
