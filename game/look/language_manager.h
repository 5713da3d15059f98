#pragma once
// The language the player reads: chosen once from the system language, stored as
// "userLanguage", and the key-to-text look-up every screen uses.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/static_reset.h"
#include "game/core/mono_singleton.h"
#include "game/tables/rows.h"

class LanguageManager : public MonoSingleton<LanguageManager> {
public:
  using EnumLanguageType = Tessel::Excel2Json::Export::EnumLanguageType;

  // Set for one run (the command line's --language); wins over the stored choice and is not
  // stored. Empty: the stored choice, else the system language.
  static inline std::string RunLanguage;

  std::string systemLanguage;
  std::string userLanguage;
  std::vector<std::function<void()>> CallBack;
  EnumLanguageType m_Language = EnumLanguageType::English;

  // The live manager, or none: never makes one (for texts going away at shutdown).
  static inline lb::InstancePtr<LanguageManager> live;

  void Awake() override;
  void OnDestroy() override;
  void Init();

  // The language of a language name ("Chinese", "ChineseSimplified", "Spanish", ...); any
  // other name is English.
  static EnumLanguageType LanguageOfName(const std::string& name);
  // The language of a picker label ("简体中文", "русский", ...); false for any other label.
  static bool LanguageOfShowName(const std::string& label, EnumLanguageType* out);
  // A name or picker label of one of the eleven languages.
  static bool IsLanguageName(const std::string& name);
  // The picker label of a language, from the languageType table.
  static std::string ShowName(EnumLanguageType language);

  EnumLanguageType GetUserLanguageType() const;
  EnumLanguageType LanguageType() const { return m_Language; }
  // Sets the language and runs every callback in the order added.
  void SetLanguageType(EnumLanguageType language);
  void InitLan(EnumLanguageType language) { SetLanguageType(language); }

  // The key's text in the current language; empty when there is no such row.
  std::string GetValue(const std::string& key) const;
  std::string GetValue(int id) const;
  // The same, but the key itself (the id in digits) when there is no such row.
  std::string GetValueToKey(const std::string& key) const;
  std::string GetValueToKey(int id) const;
  static bool HasKey(const std::string& key);

  // Adds a callback once: a second Add with the same owner is ignored.
  void Add(std::function<void()> action, const void* owner);
  // Drops the owner's callback (a text that is going away).
  void Remove(const void* owner);
  std::string GetUserLanguage() const;
  void SetUserLanguage(const std::string& name);
  // The current language's enumerator name.
  std::string GetNowLuaguage() const;

  // The text of a key in the running language, from anywhere (no instance needed by the caller).
  static std::string Text(const std::string& key);
  // A loading count: the word of "Loading" without its ellipsis, then "...", then p%.
  static std::string LoadingPercent(int p);
  // The word of "Loading" in the running language, without its ellipsis.
  static std::string LoadingWord();
  // The word's letters as a reader sees them: a combining mark (a Thai vowel or tone above
  // or below, a Latin accent written apart) stays with the letter it sits on.
  static std::vector<std::string> Letters(const std::string& word);
  // True for a letter drawn a full em wide (Chinese characters, full-width forms).
  static bool IsWideLetter(const std::string& letter);

private:
  std::vector<const void*> owners_;
};
