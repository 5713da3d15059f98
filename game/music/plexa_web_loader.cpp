#include "game/music/plexa_web_loader.h"

#include "engine/core/log.h"

namespace {

template <typename H>
lb::Task<void> Run(lb::WebRequestPtr request, std::function<void(H&)> success, PlexaWebLoader::Fail fail) {
  lb::Task<void> sent = request->SendAsync();
  co_await sent;
  if (request->result() != lb::WebRequestResult::Success) {
    lb::Log::Warning("download failed: {0}: {1}", lb::RedactedUrl(request->url()), request->error());
    if (fail) fail(RequestResultState::Error);
    co_return;
  }
  if (success) success(*request->template downloadHandlerAs<H>());
}

}  // namespace

lb::Task<void> PlexaWebLoader::LoadAsyncAudioClip(std::string url, lb::AudioType audioType,
                                                  std::function<void(lb::DownloadHandlerAudioClip&)> success, Fail fail) {
  return Run<lb::DownloadHandlerAudioClip>(lb::WebRequest::GetAudioClip(std::move(url), audioType), std::move(success), std::move(fail));
}

lb::Task<void> PlexaWebLoader::LoadAsyncTexture(std::string url, std::function<void(lb::DownloadHandlerTexture&)> success, Fail fail) {
  return Run<lb::DownloadHandlerTexture>(lb::WebRequest::GetTexture(std::move(url), true), std::move(success), std::move(fail));
}

lb::Task<void> PlexaWebLoader::LoadAsync(std::string url, std::function<void(lb::DownloadHandler&)> success, Fail fail) {
  return Run<lb::DownloadHandler>(lb::WebRequest::Get(std::move(url)), std::move(success), std::move(fail));
}
