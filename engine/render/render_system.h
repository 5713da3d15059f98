#pragma once
// The render and visibility phases of the frame. The UI adds its canvases as an overlay
// pass, so the world renderer needs to know nothing about it.
#include <functional>

#include "engine/core/math.h"

namespace lb {
class Camera;
}

namespace lb::render {

// Installs the visibility and render hooks on the current engine (idempotent).
void EnsureSystems();

// Passes drawn after the world, in rising order.
void AddOverlayPass(int order, std::function<void()> pass);

// Passes drawn for each camera, before its world geometry (backdrop canvases) and after it.
// A pass returns whether it drew anything.
void AddCameraPass(std::function<bool(Camera* camera, bool beforeWorld)> pass);

// Draws one frame now (the render hook calls it; tests may too).
void RenderFrame();

// World triangles drawn in the last frame (after culling and clipping).
int LastWorldTriangleCount();

// Light that shades Lit materials, in world space, pointing from the light.
void SetLightDirection(Vector3 dir);
Vector3 LightDirection();

}  // namespace lb::render
