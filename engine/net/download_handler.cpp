/*
 * Turns the bytes of a finished download into a texture or an audio clip. Both Complete methods
 * read data_, keep the result and, when decoding fails, return false with a reason in `error`.
 * Textures go through one decoder shared by all handlers, while audio goes to AudioClip::Decode
 * under a name cut from the URL.
 */
#include "engine/net/download_handler.h"

#include "engine/audio/audio.h"

namespace lb {
namespace {
DownloadHandlerTexture::Decoder& TextureDecoder() {
  static DownloadHandlerTexture::Decoder d;
  return d;
}

// The clip is named after the file it came from, as a loader would first see it.
std::string NameFromUrl(const std::string& url) {
  // The query goes first, since it may hold slashes and dots itself: "music/song.v2.ogg?x=1" gives
  // "song.v2". A name such as ".ogg" stays whole.
  std::string path = url.substr(0, url.find_first_of("?#"));
  auto slash = path.find_last_of('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = file.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}
}  // namespace

void DownloadHandlerTexture::SetDecoder(Decoder decoder) { TextureDecoder() = std::move(decoder); }
bool DownloadHandlerTexture::HasDecoder() { return static_cast<bool>(TextureDecoder()); }

bool DownloadHandlerTexture::Complete(std::string& error) {
  // Having no decoder counts as success: texture_ stays null and the caller uses data().
  if (!TextureDecoder()) return true;
  texture_ = TextureDecoder()(data_, name_);
  if (!texture_) {
    error = "the downloaded bytes are not a picture that can be decoded";
    return false;
  }
  return true;
}

DownloadHandlerAudioClip::DownloadHandlerAudioClip(std::string url, AudioType type) : name_(NameFromUrl(url)), type_(type) {}

bool DownloadHandlerAudioClip::Complete(std::string& error) {
  AudioDecodeOptions options;
  options.type = type_;
  clip_ = AudioClip::Decode(name_, data_, options, error);
  if (!clip_) {
    error = "the downloaded audio could not be decoded: " + error;
    return false;
  }
  return true;
}

}  // namespace lb
