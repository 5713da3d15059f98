/*
 * Fills a ranking row from a RankingInfo and carries the player's edits back to storage and to the
 * list. Init dresses a leaderboard row with its place, medal and colours; SelfInit dresses the
 * player's own row with a percentage instead, and both go through ShowCommon. An edit is stored
 * and copied into info, then ShowAgain updates RankingList's selfInfo, redraws this row and has
 * the list shown anew. The picker and avatar hooks are static, so one assignment serves all rows,
 * and each is tested before it is called.
 */
#include "game/billboard/ranking_ui_item.h"

#include <cctype>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/rect_transform.h"
#include "engine/tween/shortcuts.h"
#include "game/billboard/ranking_list.h"
#include "game/player/stored_keys.h"

std::function<void(const std::string&, lb::Ref<SpriteSlot>)> RankingUIItem::LoadAvatar = [](const std::string& id, lb::Ref<SpriteSlot> into) {
  if (into) into->SetSprite("cover:" + id);
};
std::function<void(RankingUIItem*)> RankingUIItem::OpenCountryPicker;
std::function<void(RankingUIItem*)> RankingUIItem::OpenAvatarPicker;
std::function<void()> RankingUIItem::AvatarChanged;

namespace {

bool Blank(const std::string& s) {
  for (unsigned char c : s)
    if (!std::isspace(c)) return false;
  return true;
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Sets the field's own flag and one shared by the three kinds of edit. The checks in this class
// ask only whether the field's key exists, not what value it holds.
void MarkFirstEdit(const char* key) {
  Stored::SetInt(key, 1);
  Stored::SetInt("if_click_edit", 1);
}

}  // namespace

RankingUIItem::RankLook RankingUIItem::LookOf(int ranking) {
  switch (ranking) {
    case 1: return {"#ffa235", "#ffb535", true};
    case 2: return {"#4cd4bc", "#4cd4bc", true};
    case 3: return {"#2f8dea", "#2455d2", true};
    default: return {"#5c4ddc", "#7d50d9", false};
  }
}

lb::Color RankingUIItem::ParseColor(const std::string& hex) {
  const uint32_t rgb = static_cast<uint32_t>(std::strtoul(hex.c_str() + (hex.starts_with("#") ? 1 : 0), nullptr, 16));
  return lb::Color::Hex(rgb);
}

void RankingUIItem::ShowCommon(const RankingInfo& entry) {
  info = entry;
  if (country) country->SetSprite(std::string(kFlagSprite) + (entry.country.empty() ? kFallbackFlag : entry.country));
  if (username) username->SetText(entry.userName);
  if (score) score->SetText(std::to_string(entry.totalPoint));
  if (avatar) {
    if (!Blank(entry.head) && LoadAvatar) LoadAvatar(entry.head, avatar);
    else avatar->SetSprite("");
  }
}

// Every optional part is switched both on and off here, so a row object that is given another
// entry keeps no medal, sparkle or hidden place number from the one before.
void RankingUIItem::Init(const RankingInfo& entry) {
  ShowCommon(entry);
  if (rankingText) rankingText->SetText(std::to_string(entry.ranking));
  if (top1Effect) top1Effect->SetActive(entry.ranking == 1);
  const RankLook look = LookOf(entry.ranking);
  color1 = look.background;
  color2 = look.gradient;
  if (bgImg) bgImg->SetColor(ParseColor(color1));
  if (gradint) gradint->SetColor(ParseColor(color2));
  if (bgTex) {
    bgTex->SetSprite(look.medal ? kMedalSprite + std::to_string(entry.ranking) : "");
    bgTex->gameObject()->SetActive(look.medal);
  }
  // A medal carries the place itself.
  if (rankingText) rankingText->gameObject()->SetActive(!look.medal);
}

void RankingUIItem::SelfInit(const RankingInfo& entry) {
  ShowCommon(entry);
  if (rankingText) {
    rankingText->SetText(fmt::format("{0}%", entry.selfranking));
    rankingText->gameObject()->SetActive(true);
  }
  // Hints are only ever switched off here: once a field's key exists, its dot stays hidden each
  // time the row is filled.
  if (forAvatar && Stored::HasKey("click_edit_avatar")) forAvatar->SetActive(false);
  if (forCountry && Stored::HasKey("click_edit_country")) forCountry->SetActive(false);
  if (forUserName && Stored::HasKey("click_edit_username")) forUserName->SetActive(false);
}

void RankingUIItem::Play(int k) {
  // A slide still running must finish first. Otherwise the x read below would be a point halfway
  // along, and the row would come to rest there.
  if (anima.IsActive()) anima.Complete();
  auto* rt = dynamic_cast<lb::RectTransform*>(transform());
  if (!rt) return;
  const float target = rt->anchoredPosition().x;
  rt->SetAnchoredPosition({posx, rt->anchoredPosition().y});
  // With the default times, row k = 5 waits 0.06 x 5 = 0.3 s and then slides for 0.6 x 0.5 = 0.3
  // s, so the rows arrive one after another.
  anima = lb::DOAnchorPosX(rt, target, animTime * 0.5f).SetDelay(delayTime * static_cast<float>(k)).SetEase(lb::Ease::OutCubic);
}

void RankingUIItem::OnCountryButton() {
  if (!Stored::HasKey("click_edit_country")) {
    MarkFirstEdit("click_edit_country");
    if (forCountry) forCountry->SetActive(false);
  }
  if (OpenCountryPicker) OpenCountryPicker(this);
}

void RankingUIItem::OnAvatarButton() {
  if (!Stored::HasKey("click_edit_avatar")) {
    MarkFirstEdit("click_edit_avatar");
    if (forAvatar) forAvatar->SetActive(false);
  }
  if (OpenAvatarPicker) OpenAvatarPicker(this);
}

void RankingUIItem::EditName(const std::string& input) {
  if (!Stored::HasKey("click_edit_username")) MarkFirstEdit("click_edit_username");
  // Trim only decides whether anything was typed; the name is stored as entered. A blank input
  // stores nothing, and the read below brings back the stored name, or the shown one if none is
  // stored.
  if (!Trim(input).empty()) Stored::SetEncryptedString("userName", input);
  info.userName = Stored::GetEncryptedString("userName", info.userName);
  ShowAgain();
}

void RankingUIItem::EditCountry(const std::string& id) {
  Stored::SetEncryptedString("rankingCountry", id);
  info.country = id;
  ShowAgain();
}

void RankingUIItem::EditAvatar(const std::string& id) {
  Stored::SetEncryptedString("rankingAvatar", id);
  info.head = id;
  ShowAgain();
  // Told last, when storage and info already hold the new id.
  if (AvatarChanged) AvatarChanged();
}

// The own entry follows the edit, and the list shows it again where it was.
void RankingUIItem::ShowAgain() {
  // Only the three editable fields are copied, so the points and place in the list's selfInfo are
  // left alone. Without a list, just this row is redrawn.
  RankingList* list = RankingList::instance;
  if (list) {
    list->selfInfo.userName = info.userName;
    list->selfInfo.country = info.country;
    list->selfInfo.head = info.head;
  }
  SelfInit(info);
  if (list) list->ShowList("", true);
}
