/*
 * Settles on one language and turns text keys into words in it. Init takes the stored name, or the
 * system's on a first run, reduces it to a known language, writes it back and hands it to
 * SetLanguageType, which runs the callbacks. Look-ups go from a key or id to a table row and then
 * to that row's column for m_Language. The callbacks and their owners sit in two vectors that
 * share indexes. The last part splits UTF-8 words into the letters a reader sees.
 */
#include "game/look/language_manager.h"

#include <algorithm>
#include <string_view>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "game/player/stored_keys.h"
#include "game/tables/all_tables.h"

namespace {
using Tessel::Excel2Json::Export::EnumLanguageType;
using Tessel::Excel2Json::Export::TableLanguage;

struct NamedLanguage { const char* name; EnumLanguageType language; };
// Two names lead to Chinese; a name that is not listed here becomes English in LanguageOfName.
constexpr NamedLanguage kNames[] = {
    {"Chinese", EnumLanguageType::Chinese},       {"ChineseSimplified", EnumLanguageType::Chinese},
    {"English", EnumLanguageType::English},       {"Portuguese", EnumLanguageType::Portuguese},
    {"Spanish", EnumLanguageType::Spanish},       {"Vietnamese", EnumLanguageType::Vietnamese},
    {"German", EnumLanguageType::German},         {"Italian", EnumLanguageType::Italian},
    {"French", EnumLanguageType::French},         {"Turkish", EnumLanguageType::Turkish},
    {"Thai", EnumLanguageType::Thai},             {"Russian", EnumLanguageType::Russian},
};
constexpr NamedLanguage kShowNames[] = {
    {"简体中文", EnumLanguageType::Chinese},   {"English", EnumLanguageType::English},
    {"Português", EnumLanguageType::Portuguese}, {"Español", EnumLanguageType::Spanish},
    {"Tiếng Việt", EnumLanguageType::Vietnamese}, {"Deutsch", EnumLanguageType::German},
    {"Italiano", EnumLanguageType::Italian},    {"Français", EnumLanguageType::French},
    {"Türkçe", EnumLanguageType::Turkish},      {"ประเทศไทย", EnumLanguageType::Thai},
    {"русский", EnumLanguageType::Russian},
};

// An exception from the table access becomes null, which the callers treat as "no row" and answer
// with their fallback.
const Tessel::Excel2Json::Export::AllTables* Tables() {
  try {
    return &Tessel::TableTool::TableHelper::AllTables();
  } catch (const std::exception&) {
    return nullptr;
  }
}

const TableLanguage* Row(const std::string& key) {
  const auto* t = Tables();
  // Has is asked before the find, so an absent key ends as null here.
  if (!t || !t->language.Has("name", key)) return nullptr;
  return &t->FindTableLanguageByName(key);
}
const TableLanguage* Row(int id) {
  const auto* t = Tables();
  if (!t || !t->language.Has("id", id)) return nullptr;
  return &t->FindTableLanguageById(id);
}
std::string Column(const TableLanguage* row, EnumLanguageType lang) {
  const int i = static_cast<int>(lang);
  // The columns run from 0 to 10, one for each of the eleven languages; a null row or a value
  // outside that range gives empty text.
  if (!row || i < 0 || i > 10) return {};
  return row->Text(lang);
}
}  // namespace

void LanguageManager::Awake() {
  // Set before Init, because Init runs callbacks and they may look for the live manager.
  live = this;
  Init();
}
void LanguageManager::OnDestroy() {
  // A newer manager that has already taken the place is left there.
  if (live.get() == this) live = nullptr;
}

void LanguageManager::Init() {
  systemLanguage = lb::Application::systemLanguage();
  userLanguage = Stored::GetEncryptedString("userLanguage", "NoSet");
  // "NoSet" marks a store without a choice; the system's name is then saved as the first one.
  if (userLanguage == "NoSet") {
    userLanguage = systemLanguage;
    Stored::SetEncryptedString("userLanguage", userLanguage);
  }
  // Reduces the name to one spelling: "ChineseSimplified" is stored again as the name of Chinese,
  // and an unlisted name as that of English.
  const EnumLanguageType lang = LanguageOfName(userLanguage);
  userLanguage = Tessel::Excel2Json::Export::ToString(lang);
  Stored::SetEncryptedString("userLanguage", userLanguage);
  SetLanguageType(lang);
  // Comes after the store is written, so the run's language never reaches it. A picker label is
  // tried first, then a language name; the callbacks run a second time.
  if (!RunLanguage.empty()) {
    EnumLanguageType shown;
    SetLanguageType(LanguageOfShowName(RunLanguage, &shown) ? shown : LanguageOfName(RunLanguage));
  }
  lb::Log::Info("language:{0}", GetNowLuaguage());
}

EnumLanguageType LanguageManager::LanguageOfName(const std::string& name) {
  for (const NamedLanguage& n : kNames)
    if (name == n.name) return n.language;
  return EnumLanguageType::English;
}

// Writes to out only on a match, so the caller may read it only after true.
bool LanguageManager::LanguageOfShowName(const std::string& label, EnumLanguageType* out) {
  for (const NamedLanguage& n : kShowNames)
    if (label == n.name) {
      *out = n.language;
      return true;
    }
  return false;
}

// Tells an unknown name from English, which LanguageOfName cannot do.
bool LanguageManager::IsLanguageName(const std::string& name) {
  EnumLanguageType l;
  if (LanguageOfShowName(name, &l)) return true;
  for (const NamedLanguage& n : kNames)
    if (name == n.name) return true;
  return false;
}

std::string LanguageManager::ShowName(EnumLanguageType language) {
  const auto* t = Tables();
  const int id = static_cast<int>(language);
  // Without the table or the row, the enumerator name serves as the label.
  if (!t || !t->languageType.Has("id", id)) return Tessel::Excel2Json::Export::ToString(language);
  return t->FindTableLanguageTypeById(id).ShowName;
}

EnumLanguageType LanguageManager::GetUserLanguageType() const {
  // Reads the store and not m_Language, so the two differ while a run language is shown. "NoSet"
  // is not in kNames and gives English.
  return LanguageOfName(Stored::GetEncryptedString("userLanguage", "NoSet"));
}

void LanguageManager::SetLanguageType(EnumLanguageType language) {
  m_Language = language;
  // A callback may add others (a screen built on a language change): run by index.
  for (size_t i = 0; i < CallBack.size(); ++i) {
    // Works on a copy, since an Add or Remove inside the callback can move or destroy the stored
    // function while it runs.
    auto action = CallBack[i];
    if (action) action();
  }
}

std::string LanguageManager::GetValue(const std::string& key) const { return Column(Row(key), m_Language); }
std::string LanguageManager::GetValue(int id) const { return Column(Row(id), m_Language); }

std::string LanguageManager::GetValueToKey(const std::string& key) const {
  const TableLanguage* row = Row(key);
  // Only a missing row falls back to the key; a row whose column is empty gives empty text.
  return row ? Column(row, m_Language) : key;
}
std::string LanguageManager::GetValueToKey(int id) const {
  const TableLanguage* row = Row(id);
  return row ? Column(row, m_Language) : std::to_string(id);
}

bool LanguageManager::HasKey(const std::string& key) { return !key.empty() && Row(key) != nullptr; }

void LanguageManager::Add(std::function<void()> action, const void* owner) {
  for (const void* o : owners_)
    if (o == owner) return;
  // Both vectors grow together, so index i means the same entry in each; Remove erases from both
  // for the same reason.
  owners_.push_back(owner);
  CallBack.push_back(std::move(action));
}

void LanguageManager::Remove(const void* owner) {
  for (size_t i = 0; i < owners_.size(); ++i)
    if (owners_[i] == owner) {
      owners_.erase(owners_.begin() + static_cast<long>(i));
      CallBack.erase(CallBack.begin() + static_cast<long>(i));
      return;
    }
}

std::string LanguageManager::GetUserLanguage() const { return Stored::GetEncryptedString("userLanguage", "NoSet"); }
// Stores the name only; the shown language changes with SetLanguageType or the next Init.
void LanguageManager::SetUserLanguage(const std::string& name) {
  userLanguage = name;
  Stored::SetEncryptedString("userLanguage", name);
}
std::string LanguageManager::GetNowLuaguage() const { return Tessel::Excel2Json::Export::ToString(m_Language); }

std::string LanguageManager::LoadingWord() {
  // Lengths are in bytes: the single ellipsis character takes three in UTF-8, the same as three
  // dots.
  std::string word = Text("Loading");
  for (std::string_view tail : {"\u2026", "..."})
    if (word.size() >= tail.size() && word.compare(word.size() - tail.size(), tail.size(), tail) == 0)
      word.resize(word.size() - tail.size());
  return word;
}

// With the word "Loading", 42 gives "Loading...42%".
std::string LanguageManager::LoadingPercent(int p) { return LoadingWord() + "..." + std::to_string(p) + "%"; }

namespace {
// Marks drawn on the letter before them in the scripts of the eleven languages.
bool IsCombiningMark(char32_t c) {
  // Thai SARA AM is a spacing letter, but half of it (the nikhahit) sits on the consonant before.
  return (c >= 0x0300 && c <= 0x036F) || c == 0x0E31 || c == 0x0E33 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E) ||
         (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0xFE20 && c <= 0xFE2F);
}


// The code point at word[i] and its length in bytes (a broken sequence reads byte by byte).
char32_t Decode(const std::string& word, size_t i, size_t* len) {
  // Unsigned, so bytes from 0x80 up do not turn negative in the tests below.
  const auto b = static_cast<unsigned char>(word[i]);
  // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. The length is then
  // cut at the end of the word, so no read goes past it.
  const size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  *len = std::min(n, word.size() - i);
  // Keeps the lead byte's payload bits, then adds six from each further byte: C3 A9 gives 3, then
  // (3 << 6) | 0x29 = 0xE9, "é".
  char32_t c = *len == 1 ? b : b & (0x7F >> *len);
  for (size_t k = 1; k < *len; ++k) c = (c << 6) | (static_cast<unsigned char>(word[i + k]) & 0x3F);
  return c;
}
}  // namespace

bool LanguageManager::IsWideLetter(const std::string& letter) {
  if (letter.empty()) return false;
  size_t len = 0;
  // The first code point alone decides; marks joined to it by Letters do not count.
  const char32_t c = Decode(letter, 0, &len);
  return (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60);
}

std::vector<std::string> LanguageManager::Letters(const std::string& word) {
  std::vector<std::string> letters;
  for (size_t i = 0; i < word.size();) {
    size_t len = 0;
    const char32_t c = Decode(word, i, &len);
    const std::string piece = word.substr(i, len);
    // A mark with no letter before it becomes a piece of its own.
    if (IsCombiningMark(c) && !letters.empty()) letters.back() += piece;
    else letters.push_back(piece);
    i += len;
  }
  return letters;
}

std::string LanguageManager::Text(const std::string& key) {
  LanguageManager* lm = Instance();
  return lm ? lm->GetValueToKey(key) : key;
}
