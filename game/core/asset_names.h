#pragma once
// The Chinese names the design gave the game's assets, each with its English gloss: picture
// folders and sprites of the packaged Resources, sound effects and pooled object names. The
// game and the sprite tool (tools/sprites) read the names from here; game/NAMES.md explains
// the rest of the vocabulary. The keys are kept as designed: stored content, the catalogue
// and the sound labels are found by them.
#include <cstddef>
#include <string_view>

struct AssetName {
  const char* key;
  const char* gloss;
};

namespace asset_names {

// Numbered picture folders under Resources, one per screen family.
inline constexpr AssetName kFolders[] = {
    {"01.主场景", "01. main scene: the level (track, tiles, ball, lives, score bar)"},
    {"02.结算界面", "02. results screen"},
    {"03.皮肤", "03. skins: per-skin hit effects (03.皮肤/N/...) and ball surfaces (03.皮肤/球/...)"},
    {"04.歌曲列表", "04. song list (the song hall's rows)"},
    {"05.排行榜", "05. leaderboard"},
    {"06.界面", "06. interface: panels, buttons and rings shared by the screens"},
    {"10.每日签到", "10. daily sign-in (the daily bonus)"},
    {"歌曲列表", "song list (folder without a number: the default cover)"},
};

// Sprites the level and the flow screens show.
inline constexpr const char kUnlitStar[] = "01.主场景/未点亮星星";
inline constexpr const char kLitStar[] = "01.主场景/星星（点亮）";
inline constexpr const char kResultsLitStar[] = "02.结算界面/点亮星星";
inline constexpr const char kCoin[] = "01.主场景/金币";
inline constexpr const char kLife[] = "01.主场景/生命";
inline constexpr const char kMiss[] = "01.主场景/miss";
inline constexpr const char kDefaultCover[] = "歌曲列表/DefaultCover";

// Every sprite the sprite tool draws, by resource path (no extension).
inline constexpr AssetName kSprites[] = {
    {kMiss, "miss: the red flash where the ball came down beside a tile"},
    {"01.主场景/miss边光", "miss side light: the red glow at the screen's edges on a miss"},
    {"01.主场景/圆1", "circle 1: the ring behind the far end of the track"},
    {"01.主场景/圆2", "circle 2: the second ring"},
    {"01.主场景/拖尾", "trail: the streak behind the ball"},
    {"01.主场景/方块", "tile: a plain (light) tile"},
    {kLitStar, "star (lit): an earned star on the score bar and by the star total"},
    {kUnlitStar, "unlit star: a star not yet earned"},
    {"01.主场景/球", "ball: the flat ball picture"},
    {"01.主场景/球面", "ball surface: the default ball's wrap-around surface"},
    {kLife, "life: one heart of the three lives"},
    {"01.主场景/背景1", "background 1: the level's sky"},
    {"01.主场景/背景2", "background 2: the sky after a colour change"},
    {"01.主场景/跑道", "track: one lane's floor"},
    {"01.主场景/跑道线", "track line: the glowing line between lanes"},
    {"01.主场景/进度条", "progress bar: the score bar's back"},
    {"01.主场景/进度条填充", "progress bar fill"},
    {"01.主场景/重方块", "heavy tile"},
    {kCoin, "coin: a coin of the coin field and the coin icon"},
    {"01.主场景/长方块", "long tile: the tile the ball rides and holds"},
    {"01.主场景/长方块填充", "long tile fill: what fills a held long tile"},
    {kResultsLitStar, "lit star of the results screen"},
    {"03.皮肤/1/great", "skin 1: the GREAT word"},
    {"03.皮肤/1/perfect", "skin 1: the PERFECT word"},
    {"03.皮肤/1/两边光", "skin 1: side lights of a lit lane"},
    {"03.皮肤/1/底圆", "skin 1: base circle under a landing"},
    {"03.皮肤/1/扩散圆", "skin 1: spreading circle (the landing ripple)"},
    {"03.皮肤/2/great", "skin 2: the GREAT word"},
    {"03.皮肤/2/perfect", "skin 2: the PERFECT word"},
    {"03.皮肤/2/两边光", "skin 2: side lights of a lit lane"},
    {"03.皮肤/2/底圆", "skin 2: base circle under a landing"},
    {"03.皮肤/2/扩散圆", "skin 2: spreading circle (the landing ripple)"},
    {"03.皮肤/3/great", "skin 3: the GREAT word"},
    {"03.皮肤/3/perfect", "skin 3: the PERFECT word"},
    {"03.皮肤/3/两边光", "skin 3: side lights of a lit lane"},
    {"03.皮肤/3/底圆", "skin 3: base circle under a landing"},
    {"03.皮肤/3/扩散圆", "skin 3: spreading circle (the landing ripple)"},
    {"03.皮肤/球/Basketball", "balls: the basketball surface"},
    {"03.皮肤/球/Soccer", "balls: the football surface"},
    {"04.歌曲列表/classic", "song list: the CLASSIC badge"},
    {"04.歌曲列表/hot", "song list: the HOT badge"},
    {"04.歌曲列表/new", "song list: the NEW badge"},
    {"04.歌曲列表/未点亮星星", "song list: unlit star"},
    {"05.排行榜/rank1", "leaderboard: first-place medal"},
    {"05.排行榜/rank2", "leaderboard: second-place medal"},
    {"05.排行榜/rank3", "leaderboard: third-place medal"},
    {"06.界面/倒计时环", "interface: countdown ring (the revive offer)"},
    {"06.界面/按钮", "interface: button (the main, pink one)"},
    {"06.界面/暂停", "interface: pause button"},
    {"06.界面/次按钮", "interface: secondary button"},
    {"06.界面/跑道头光", "interface: track head light (a lit lane's glow at its far end)"},
    {"06.界面/面板", "interface: panel (the neon card behind pop-ups)"},
    {"10.每日签到/金币1", "daily sign-in: one coin"},
    {"10.每日签到/金币2", "daily sign-in: a pile of two coins"},
    {"10.每日签到/金币4", "daily sign-in: a pile of coins (fourth day)"},
    {"10.每日签到/金币5", "daily sign-in: a pile of coins (fifth day)"},
    {"10.每日签到/金币6", "daily sign-in: a heap of coins (sixth day)"},
    {kDefaultCover, "song list: the cover shown until a song's own cover has loaded"},
};

// Sound effects, in the order of EnumSoundName (game/music/enum_sound_name.h): each is the
// name of a packaged clip labelled "Sound".
inline constexpr AssetName kSounds[] = {
    {"返回按钮", "back button"},
    {"复活倒计时", "revive countdown (ticks while the revive offer runs out)"},
    {"大功能切换", "big feature switch (the home screen's main tabs)"},
    {"小分页切换", "small page switch (a tab inside a screen)"},
    {"oneStar", "one star earned"},
    {"twoStar", "two stars earned"},
    {"threeStar", "three stars earned"},
    {"按钮点击", "button click"},
    {"获得奖励", "reward received"},
    {"胜利结算", "victory results (a won level's results screen)"},
    {"失败结算", "failure results (a lost level's results screen)"},
    {"金币收集", "coin collected (a coin of the field touched)"},
    {"金币获得", "coin gained (a flying coin reaches the counter)"},
    {"金币出现", "coin appears"},
    {"奖励进度积累", "reward progress accumulating (a bar filling)"},
    {"绿点点亮叮", "green dot lights up, ding"},
};

// Names of pooled objects (the pool groups objects by name).
inline constexpr AssetName kObjects[] = {
    {"金币(Clone)", "coin (clone): a coin of the coin field, as the engine names a template's copy"},
};

namespace detail {
template <size_t N> constexpr std::string_view Find(const AssetName (&table)[N], std::string_view key) {
  for (const AssetName& a : table)
    if (key == a.key) return a.gloss;
  return {};
}
}  // namespace detail

// The gloss of a key of any of the tables above, or empty.
constexpr std::string_view Gloss(std::string_view key) {
  for (std::string_view g : {detail::Find(kFolders, key), detail::Find(kSprites, key), detail::Find(kSounds, key),
                             detail::Find(kObjects, key)})
    if (!g.empty()) return g;
  return {};
}

}  // namespace asset_names
