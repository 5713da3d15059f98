/*
 * Advances the animation player each frame, reports when it signals an end, and draws the current
 * skin as a single quad, or a dot texture when no picture is found for the skin.
 */
#include "engine/ui/skeleton_graphic.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/render/particle_system.h"

namespace lb {

void SkeletonGraphic::Update() {
  if (state.Advance(Time::deltaTime())) Complete.Invoke(state.animationName());
}

void SkeletonGraphic::Populate(VertexHelper& vh, float) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  // The quad scales about its centre: phase 0.25 gives 1.06 and phase 0.75 gives 0.94.
  float pulse = 1.f + 0.06f * std::sin(state.phase() * 2 * Mathf::PI);
  Vector2 c = r.center();
  float hw = r.width * 0.5f * pulse, hh = r.height * 0.5f * pulse;
  Vector2 p[4] = {{c.x - hw, c.y - hh}, {c.x - hw, c.y + hh}, {c.x + hw, c.y + hh}, {c.x + hw, c.y - hh}};
  auto it = skins.find(state.skinName());
  if (it != skins.end() && it->second) {
    Rect uv = it->second->uv();
    // Corners run from bottom left clockwise; v grows downwards, so the bottom corners take uv.y +
    // uv.height.
    Vector2 q[4] = {{uv.x, uv.y + uv.height}, {uv.x, uv.y}, {uv.x + uv.width, uv.y}, {uv.x + uv.width, uv.y + uv.height}};
    vh.AddQuad(it->second->texture().get(), p, q, color);
    return;
  }
  Vector2 q[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  vh.AddQuad(ParticleSystem::DotTexture().get(), p, q, color);
}

}  // namespace lb
