#pragma once
// The render and visibility phases of the frame. The UI adds its canvases as an overlay
// pass, so the world renderer needs to know nothing about it.
#include <functional>

#include "engine/core/math.h"

namespace lb::render {

// Installs the visibility and render hooks on the current engine (idempotent).
void EnsureSystems();

// Passes drawn after the world, in rising order.
void AddOverlayPass(int order, std::function<void()> pass);

// Draws one frame now (the render hook calls it; tests may too).
void RenderFrame();

// Light that shades Lit materials, in world space, pointing from the light.
void SetLightDirection(Vector3 dir);
Vector3 LightDirection();

}  // namespace lb::render
