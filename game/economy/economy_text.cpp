/*
 * Passes the economy screens' text keys on to LanguageManager.
 */
#include "game/economy/economy_text.h"

#include "game/look/language_manager.h"

std::string economy::Text(const std::string& key) { return LanguageManager::Text(key); }
