#pragma once
// The game's sound effects. Each name is the name, up to its first ".", of a packaged clip
// carrying the label "Sound".
enum class EnumSoundName {
  返回按钮 = 0,
  复活倒计时 = 1,
  大功能切换 = 2,
  小分页切换 = 3,
  oneStar = 4,
  twoStar = 5,
  threeStar = 6,
  按钮点击 = 7,
  获得奖励 = 8,
  胜利结算 = 9,
  失败结算 = 10,
  金币收集 = 11,
  金币获得 = 12,
  金币出现 = 13,
  奖励进度积累 = 14,
  绿点点亮叮 = 15,
};

inline constexpr int kSoundNameCount = 16;

// The enumerator's name, which is also the effect's clip name.
const char* SoundName(EnumSoundName sound);
