#pragma once
// The Chinese names the design gave the game's assets, each with its English gloss: picture
// folders and sprites of the packaged Resources, sound effects and pooled object names. The
// game and the sprite tool (tools/sprites) read the names from here; game/NAMES.md explains
// the rest of the vocabulary. The keys are kept as designed: stored content, the catalogue
// and the sound labels are found by them.
#include <cstddef>
#include <string>
#include <string_view>

struct AssetName {
  const char* key;
  const char* gloss;
};

namespace asset_names {

// Numbered picture folders under Resources, one per screen family, each with its "/".
inline constexpr const char kSkinFolder[] = "03.皮肤/";
inline constexpr const char kSkinBallFolder[] = "03.皮肤/球/";
inline constexpr const char kSongListFolder[] = "04.歌曲列表/";
// Country flags of the leaderboard rows, by country code ("Aearth" where none is known).
inline constexpr const char kFlagFolder[] = "22排行-切图/国旗/";

inline constexpr AssetName kFolders[] = {
    {"01.主场景", "01. main scene: the level (track, tiles, ball, lives, score bar)"},
    {"02.结算界面", "02. results screen"},
    {"03.皮肤", "03. skins: per-skin hit effects (03.皮肤/N/...) and ball surfaces (03.皮肤/球/...)"},
    {"04.歌曲列表", "04. song list (the song hall's rows)"},
    {"05.排行榜", "05. leaderboard"},
    {"06.界面", "06. interface: panels, buttons and rings shared by the screens"},
    {"07.新手引导", "07. new-player guide: the arrows and the tapping hand"},
    {"10.每日签到", "10. daily sign-in (the daily bonus)"},
    {"22排行-切图/国旗", "22. leaderboard cut-outs / flags: one picture per country code"},
    {"歌曲列表", "song list (folder without a number: the default cover)"},
};

// The level's sprites.
inline constexpr const char kMiss[] = "01.主场景/miss";
inline constexpr const char kMissSideLight[] = "01.主场景/miss边光";
inline constexpr const char kCircle1[] = "01.主场景/圆1";
inline constexpr const char kCircle2[] = "01.主场景/圆2";
inline constexpr const char kTrail[] = "01.主场景/拖尾";
inline constexpr const char kTile[] = "01.主场景/方块";
inline constexpr const char kLitStar[] = "01.主场景/星星（点亮）";
inline constexpr const char kUnlitStar[] = "01.主场景/未点亮星星";
inline constexpr const char kFlatBall[] = "01.主场景/球";
inline constexpr const char kBallSurface[] = "01.主场景/球面";
inline constexpr const char kLife[] = "01.主场景/生命";
inline constexpr const char kBackground1[] = "01.主场景/背景1";
inline constexpr const char kBackground2[] = "01.主场景/背景2";
inline constexpr const char kTrack[] = "01.主场景/跑道";
inline constexpr const char kTrackLine[] = "01.主场景/跑道线";
inline constexpr const char kProgressBar[] = "01.主场景/进度条";
inline constexpr const char kProgressBarFill[] = "01.主场景/进度条填充";
inline constexpr const char kHeavyTile[] = "01.主场景/重方块";
inline constexpr const char kCoin[] = "01.主场景/金币";
inline constexpr const char kLongTile[] = "01.主场景/长方块";
inline constexpr const char kLongTileFill[] = "01.主场景/长方块填充";
// The other screens' sprites.
inline constexpr const char kResultsLitStar[] = "02.结算界面/点亮星星";
inline constexpr const char kSkin1BaseCircle[] = "03.皮肤/1/底圆";
inline constexpr const char kListUnlitStar[] = "04.歌曲列表/未点亮星星";
inline constexpr const char kListClassic[] = "04.歌曲列表/classic";
inline constexpr const char kMedalPrefix[] = "05.排行榜/rank";  // + 1, 2 or 3
inline constexpr const char kCountdownRing[] = "06.界面/倒计时环";
inline constexpr const char kButton[] = "06.界面/按钮";
inline constexpr const char kPauseButton[] = "06.界面/暂停";
inline constexpr const char kSecondaryButton[] = "06.界面/次按钮";
inline constexpr const char kLaneHeadGlow[] = "06.界面/跑道头光";
inline constexpr const char kPanel[] = "06.界面/面板";
inline constexpr const char kGuideArrow[] = "07.新手引导/箭头";
inline constexpr const char kGuideTap[] = "07.新手引导/点击";
inline constexpr const char kBonusCoinPrefix[] = "10.每日签到/金币";  // + the day's pile: 1, 2, 4, 5, 6
inline constexpr const char kBonusCoin1[] = "10.每日签到/金币1";
inline constexpr const char kDefaultCover[] = "歌曲列表/DefaultCover";
// A skin's effect sprites, under kSkinFolder and the background variant: SkinSprite(1, kSideLight).
inline constexpr const char kSideLight[] = "两边光";
inline constexpr const char kBaseCircle[] = "底圆";
inline constexpr const char kSpreadCircle[] = "扩散圆";

// Every sprite the sprite tool draws, by resource path (no extension).
inline constexpr AssetName kSprites[] = {
    {kMiss, "miss: the red flash where the ball came down beside a tile"},
    {kMissSideLight, "miss side light: the red glow at the screen's edges on a miss"},
    {kCircle1, "circle 1: the ring behind the far end of the track"},
    {kCircle2, "circle 2: the second ring"},
    {kTrail, "trail: the streak behind the ball"},
    {kTile, "tile: a plain (light) tile"},
    {kLitStar, "star (lit): an earned star on the score bar and by the star total"},
    {kUnlitStar, "unlit star: a star not yet earned"},
    {kFlatBall, "ball: the flat ball picture"},
    {kBallSurface, "ball surface: the default ball's wrap-around surface"},
    {kLife, "life: one heart of the three lives"},
    {kBackground1, "background 1: the level's sky"},
    {kBackground2, "background 2: the sky after a colour change"},
    {kTrack, "track: one lane's floor"},
    {kTrackLine, "track line: the glowing line between lanes"},
    {kProgressBar, "progress bar: the score bar's back"},
    {kProgressBarFill, "progress bar fill"},
    {kHeavyTile, "heavy tile"},
    {kCoin, "coin: a coin of the coin field and the coin icon"},
    {kLongTile, "long tile: the tile the ball rides and holds"},
    {kLongTileFill, "long tile fill: what fills a held long tile"},
    {kResultsLitStar, "lit star of the results screen"},
    {"03.皮肤/1/great", "skin 1: the GREAT word"},
    {"03.皮肤/1/perfect", "skin 1: the PERFECT word"},
    {"03.皮肤/1/两边光", "skin 1: side lights of a lit lane"},
    {kSkin1BaseCircle, "skin 1: base circle under a landing"},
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
    {kListClassic, "song list: the CLASSIC badge"},
    {"04.歌曲列表/hot", "song list: the HOT badge"},
    {"04.歌曲列表/new", "song list: the NEW badge"},
    {kListUnlitStar, "song list: unlit star"},
    {"05.排行榜/rank1", "leaderboard: first-place medal"},
    {"05.排行榜/rank2", "leaderboard: second-place medal"},
    {"05.排行榜/rank3", "leaderboard: third-place medal"},
    {kCountdownRing, "interface: countdown ring (the revive offer)"},
    {kButton, "interface: button (the main, pink one)"},
    {kPauseButton, "interface: pause button"},
    {kSecondaryButton, "interface: secondary button"},
    {kLaneHeadGlow, "interface: track head light (a lit lane's glow at its far end)"},
    {kPanel, "interface: panel (the neon card behind pop-ups)"},
    {kGuideArrow, "new-player guide: the arrow that shows which way to slide"},
    {kGuideTap, "new-player guide: the tapping hand"},
    {kBonusCoin1, "daily sign-in: one coin"},
    {"10.每日签到/金币2", "daily sign-in: a pile of two coins"},
    {"10.每日签到/金币4", "daily sign-in: a pile of coins (fourth day)"},
    {"10.每日签到/金币5", "daily sign-in: a pile of coins (fifth day)"},
    {"10.每日签到/金币6", "daily sign-in: a heap of coins (sixth day)"},
    {kDefaultCover, "song list: the cover shown until a song's own cover has loaded"},
};

// Sound effects, each the name of a packaged clip labelled "Sound".
inline constexpr const char kSoundBack[] = "返回按钮";
inline constexpr const char kSoundReviveCountdown[] = "复活倒计时";
inline constexpr const char kSoundBigSwitch[] = "大功能切换";
inline constexpr const char kSoundSmallSwitch[] = "小分页切换";
inline constexpr const char kSoundButtonClick[] = "按钮点击";
inline constexpr const char kSoundReward[] = "获得奖励";
inline constexpr const char kSoundVictory[] = "胜利结算";
inline constexpr const char kSoundFailure[] = "失败结算";
inline constexpr const char kSoundCoinCollect[] = "金币收集";
inline constexpr const char kSoundCoinGain[] = "金币获得";
inline constexpr const char kSoundCoinAppear[] = "金币出现";
inline constexpr const char kSoundRewardProgress[] = "奖励进度积累";
inline constexpr const char kSoundGreenDot[] = "绿点点亮叮";

// The sound effects in the order of EnumSoundName (game/music/enum_sound_name.h).
inline constexpr AssetName kSounds[] = {
    {kSoundBack, "back button"},
    {kSoundReviveCountdown, "revive countdown (ticks while the revive offer runs out)"},
    {kSoundBigSwitch, "big feature switch (the home screen's main tabs)"},
    {kSoundSmallSwitch, "small page switch (a tab inside a screen)"},
    {"oneStar", "one star earned"},
    {"twoStar", "two stars earned"},
    {"threeStar", "three stars earned"},
    {kSoundButtonClick, "button click"},
    {kSoundReward, "reward received"},
    {kSoundVictory, "victory results (a won level's results screen)"},
    {kSoundFailure, "failure results (a lost level's results screen)"},
    {kSoundCoinCollect, "coin collected (a coin of the field touched)"},
    {kSoundCoinGain, "coin gained (a flying coin reaches the counter)"},
    {kSoundCoinAppear, "coin appears"},
    {kSoundRewardProgress, "reward progress accumulating (a bar filling)"},
    {kSoundGreenDot, "green dot lights up, ding"},
};

// Names of pooled objects (the pool groups objects by name).
inline constexpr const char kCoinClone[] = "金币(Clone)";
inline constexpr AssetName kObjects[] = {
    {kCoinClone, "coin (clone): a coin of the coin field, as the engine names a template's copy"},
};

// A skin's effect sprite for a background variant: "03.皮肤/<variant>/<name>".
inline std::string SkinSprite(int variant, std::string_view name) {
  return std::string(kSkinFolder) + std::to_string(variant) + "/" + std::string(name);
}

namespace detail {
template <size_t N> constexpr std::string_view Find(const AssetName (&table)[N], std::string_view key) {
  for (const AssetName& a : table)
    if (key == a.key) return a.gloss;
  return {};
}
}  // namespace detail

// The gloss of a key of any of the tables above, or empty. A picture of a folder whose
// pictures are named by code (the flags) has its folder's gloss.
constexpr std::string_view Gloss(std::string_view key) {
  for (std::string_view g : {detail::Find(kFolders, key), detail::Find(kSprites, key), detail::Find(kSounds, key),
                             detail::Find(kObjects, key)})
    if (!g.empty()) return g;
  if (key.starts_with(kFlagFolder)) return detail::Find(kFolders, key.substr(0, key.rfind('/')));
  return {};
}

}  // namespace asset_names
