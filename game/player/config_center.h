#pragma once
// Device preferences: vibration, effects, drag sensitivity and the first-play flag. Each
// getter reads the store and caches the value; each setter writes both (not flushed).
class ConfigCenter {
public:
  ConfigCenter() = default;

  bool IsNewPlayer();
  void SetIsNewPlayer(bool value);
  bool IsVibration();
  void SetIsVibration(bool value);
  bool IsEffect();
  void SetIsEffect(bool value);
  float Sensitive();
  void SetSensitive(float value);

  bool _isNewPlayer = true;
  bool isVibration = true;
  bool isEffect = true;
  float SensitiveValue = 30;
};
