#include "game/look/set_text_str.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/look/language_manager.h"

void SetTextStr::Awake() {
  lb::Ref<SetTextStr> self(this);
  if (LanguageManager* lm = LanguageManager::Instance())
    lm->Add([self] { if (self) self->GetValueToKey(); }, this);
  if (!m_Content_3D) m_Content_3D = gameObject()->GetComponent<TextSlot>();
  if (!m_Content) m_Content = gameObject()->GetComponent<lb::Text>();
  GetValueToKey();
}

void SetTextStr::OnEnable() {
  if (!Key.empty()) GetValueToKey();
}

void SetTextStr::OnDestroy() {
  if (LanguageManager* lm = LanguageManager::live) lm->Remove(this);
}

void SetTextStr::SettingKey(const std::string& key) {
  Key = key;
  Write();
}

void SetTextStr::GetValueToKey() {
  // A text whose key is not given yet keeps what it shows; so does one the screen has since
  // written itself (a label that began as a key and now shows a count).
  if (Key.empty()) return;
  const std::string now = m_Content_3D ? m_Content_3D->text() : m_Content ? m_Content->text : shown_;
  if (!shown_.empty() && now != shown_) {
    Key.clear();
    return;
  }
  Write();
}

void SetTextStr::Write() {
  if (Key.empty()) return;
  // A label built hidden is keyed before its Awake: find its displays now, or the text it
  // was built with would later read as one the screen wrote itself.
  if (!m_Content_3D) m_Content_3D = gameObject()->GetComponent<TextSlot>();
  if (!m_Content) m_Content = gameObject()->GetComponent<lb::Text>();
  shown_ = LanguageManager::Text(Key);
  if (!Args.empty()) {
    fmt::dynamic_format_arg_store<fmt::format_context> values;
    for (const std::string& a : Args) values.push_back(a);
    try {
      shown_ = fmt::vformat(shown_, values);
    } catch (const fmt::format_error& e) {
      lb::Log::Error("text \"{0}\": its places do not fit: {1}", Key, e.what());
    }
  }
  if (m_Content_3D) m_Content_3D->SetText(shown_);
  else if (m_Content) m_Content->text = shown_;
}

SetTextStr* SetKeyedText(lb::GameObject* go, const std::string& key, std::vector<std::string> args) {
  if (!go) return nullptr;
  SetTextStr* t = go->GetComponent<SetTextStr>();
  if (!t) t = go->AddComponent<SetTextStr>();
  t->Args = std::move(args);
  t->SettingKey(key);
  return t;
}
