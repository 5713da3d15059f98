/*
 * Brings up the lasting managers in a fixed order when the first scene wakes: sound is initialised
 * before init runs, and init then reuses the musicCenter made here instead of building another.
 */
#include "game/flow/game_root_scene.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/flow/game_manager.h"
#include "game/gameplay/point_count.h"


void GameRootScene::Awake() {
  lb::Log::Info("In Game Root Scene");
  Instance = this;
  CoinStarManager::Instance()->StartInit();
  GameManager* gm = GameManager::Instance();
  if (!gm->musicCenter && GameManager::MakeServices) gm->musicCenter = GameManager::MakeServices();
  if (gm->musicCenter) gm->musicCenter->InitSound();
  gm->init();
  lb::DontDestroyOnLoad(gameObject());
}

void GameRootScene::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}
