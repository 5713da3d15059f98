/*
 * Reads and writes four device preferences through Stored, the three switches as flags and the
 * drag sensitivity as an encrypted float. The defaults passed here repeat those in the register of
 * stored_keys.cpp, so change both together. A public field read directly shows only what the last
 * getter or setter call left there.
 */
#include "game/player/config_center.h"

#include "game/player/stored_keys.h"

bool ConfigCenter::IsNewPlayer() { return _isNewPlayer = Stored::GetFlag("isNewPlayer", true); }
void ConfigCenter::SetIsNewPlayer(bool value) {
  _isNewPlayer = value;
  Stored::SetFlag("isNewPlayer", value);
}
bool ConfigCenter::IsVibration() { return isVibration = Stored::GetFlag("isVibration", true); }
void ConfigCenter::SetIsVibration(bool value) {
  isVibration = value;
  Stored::SetFlag("isVibration", value);
}
bool ConfigCenter::IsEffect() { return isEffect = Stored::GetFlag("isEffect", true); }
void ConfigCenter::SetIsEffect(bool value) {
  isEffect = value;
  Stored::SetFlag("isEffect", value);
}
float ConfigCenter::Sensitive() { return SensitiveValue = Stored::GetEncryptedFloat("SensitiveValue", 30.f); }
void ConfigCenter::SetSensitive(float value) {
  SensitiveValue = value;
  Stored::SetEncryptedFloat("SensitiveValue", value);
}
