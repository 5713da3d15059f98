#include "game/look/set_text_str.h"

#include "engine/core/game_object.h"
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
  if (m_Content_3D) m_Content_3D->SetText(shown_);
  else if (m_Content) m_Content->text = shown_;
}

SetTextStr* SetKeyedText(lb::GameObject* go, const std::string& key) {
  if (!go) return nullptr;
  SetTextStr* t = go->GetComponent<SetTextStr>();
  if (!t) t = go->AddComponent<SetTextStr>();
  t->SettingKey(key);
  return t;
}
