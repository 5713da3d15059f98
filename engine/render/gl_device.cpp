#include "engine/render/gl_device.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace lb::render::gl {

namespace {

// One vertex layout for the UI and the world: x, y in frame pixels (y down) and w, the view
// depth (1 for flat drawing), so the GPU interpolates colour and texture in perspective.
struct GpuVertex {
  float x, y, w;
  float r, g, b, a;
  float u, v;
  float slot;  // which of the batch's textures
};

constexpr int kSlots = 4;

const char* kVertexShader = R"(#version 300 es
uniform vec2 uFrame;   // frame size in pixels
uniform float uNear2;  // twice the near plane in the world, 0 for flat drawing
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
layout(location = 3) in float aSlot;
out vec4 vColor;
out vec2 vUv;
flat out int vSlot;
void main() {
  vec2 ndc = vec2(aPos.x / uFrame.x * 2.0 - 1.0, 1.0 - aPos.y / uFrame.y * 2.0);
  // Depth after the divide is 1 - 2 near / z: -1 on the near plane, towards 1 far away,
  // linear in 1/z across the screen like the picture itself.
  gl_Position = vec4(ndc * aPos.z, aPos.z - uNear2, aPos.z);
  vColor = aColor;
  vUv = aUv;
  vSlot = int(aSlot);
}
)";

const char* kFragmentShader = R"(#version 300 es
precision highp float;
// Up to four textures per draw call, so text in several fonts and the pictures between
// them go in one batch; sampler arrays take only constant indices here.
uniform sampler2D uTex[4];
in vec4 vColor;
in vec2 vUv;
flat in int vSlot;
out vec4 oColor;
void main() {
  vec4 t = vSlot == 0 ? texture(uTex[0], vUv) : vSlot == 1 ? texture(uTex[1], vUv) : vSlot == 2 ? texture(uTex[2], vUv) : texture(uTex[3], vUv);
  vec4 c = vColor * t;
  // Fully clear texels leave depth and colour alone (the cut-out edges of sprites).
  if (c.a <= 0.004) discard;
  oColor = c;
}
)";

enum class Mode { Flat, WorldOpaque, WorldTranslucent };

struct GpuTexture { GLuint id = 0; uint64_t revision = 0; };

struct State {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface pbuffer = EGL_NO_SURFACE;
  SDL_Window* window = nullptr;
  SDL_GLContext sdlContext = nullptr;
  bool active = false;
  int width = 0, height = 0;
  GLuint fbo = 0, colorRb = 0, depthRb = 0;
  GLuint program = 0, vao = 0, vbo = 0, ibo = 0;
  GLint uFrame = -1, uNear2 = -1;
  GLuint samplerNearestRepeat = 0, samplerNearestClamp = 0, samplerLinearClamp = 0;
  GLuint imageTex = 0;
  int imageW = 0, imageH = 0;
  std::unordered_map<const Texture2D*, GpuTexture> textures;

  // The batch being gathered: one texture, one sampler, one mode.
  std::vector<GpuVertex> vertices;
  std::vector<uint32_t> indices;
  GLuint batchTex[kSlots] = {}, batchSampler[kSlots] = {};
  int slotsUsed = 0;
  Mode batchMode = Mode::Flat;
  Mode appliedMode = Mode::Flat;
  float nearPlane = 0.f;
  std::optional<RectInt> clip;
  FrameStats stats, lastStats;
};
State s;

GLuint Compile(GLenum type, const char* src, std::string& why) {
  GLuint sh = glCreateShader(type);
  glShaderSource(sh, 1, &src, nullptr);
  glCompileShader(sh);
  GLint ok = 0;
  glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(sh, sizeof log, nullptr, log);
    why = std::string("shader does not compile: ") + log;
    glDeleteShader(sh);
    return 0;
  }
  return sh;
}

GLuint MakeSampler(GLint filter, GLint wrap) {
  GLuint id = 0;
  glGenSamplers(1, &id);
  glSamplerParameteri(id, GL_TEXTURE_MIN_FILTER, filter);
  glSamplerParameteri(id, GL_TEXTURE_MAG_FILTER, filter);
  glSamplerParameteri(id, GL_TEXTURE_WRAP_S, wrap);
  glSamplerParameteri(id, GL_TEXTURE_WRAP_T, wrap);
  return id;
}

// Everything that does not depend on how the context was made.
bool Setup(int w, int h, std::string& why) {
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, why);
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, kFragmentShader, why) : 0;
  if (!vs || !fs) return false;
  s.program = glCreateProgram();
  glAttachShader(s.program, vs);
  glAttachShader(s.program, fs);
  glLinkProgram(s.program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(s.program, GL_LINK_STATUS, &ok);
  if (!ok) {
    why = "shaders do not link";
    return false;
  }
  glUseProgram(s.program);
  s.uFrame = glGetUniformLocation(s.program, "uFrame");
  s.uNear2 = glGetUniformLocation(s.program, "uNear2");
  const GLint units[kSlots] = {0, 1, 2, 3};
  glUniform1iv(glGetUniformLocation(s.program, "uTex"), kSlots, units);
  glUniform2f(s.uFrame, static_cast<float>(w), static_cast<float>(h));
  glUniform1f(s.uNear2, 0.f);

  glGenVertexArrays(1, &s.vao);
  glBindVertexArray(s.vao);
  glGenBuffers(1, &s.vbo);
  glGenBuffers(1, &s.ibo);
  glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, x)));
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, r)));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, u)));
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, slot)));

  s.samplerNearestRepeat = MakeSampler(GL_NEAREST, GL_REPEAT);
  s.samplerNearestClamp = MakeSampler(GL_NEAREST, GL_CLAMP_TO_EDGE);
  s.samplerLinearClamp = MakeSampler(GL_LINEAR, GL_CLAMP_TO_EDGE);

  glGenFramebuffers(1, &s.fbo);
  glGenRenderbuffers(1, &s.colorRb);
  glGenRenderbuffers(1, &s.depthRb);
  glBindRenderbuffer(GL_RENDERBUFFER, s.colorRb);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, s.depthRb);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.colorRb);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depthRb);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    why = "the frame buffer is incomplete";
    return false;
  }
  glViewport(0, 0, w, h);
  glEnable(GL_BLEND);
  // Straight alpha "over", the alpha channel accumulating coverage.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthFunc(GL_LEQUAL);
  glActiveTexture(GL_TEXTURE0);
  s.width = w;
  s.height = h;
  s.active = true;
  return true;
}

void ApplyMode(Mode m) {
  if (m == s.appliedMode) return;
  s.appliedMode = m;
  if (m == Mode::Flat) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glUniform1f(s.uNear2, 0.f);
    return;
  }
  glEnable(GL_DEPTH_TEST);
  glUniform1f(s.uNear2, 2.f * s.nearPlane);
  // Opaque surfaces fill the depth buffer; translucent ones only test against it.
  glDepthMask(m == Mode::WorldOpaque ? GL_TRUE : GL_FALSE);
  if (m == Mode::WorldOpaque) glDisable(GL_BLEND);
  else glEnable(GL_BLEND);
}

void Flush() {
  if (s.indices.empty()) {
    s.vertices.clear();
    return;
  }
  ApplyMode(s.batchMode);
  for (int k = 0; k < s.slotsUsed; ++k) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(k));
    glBindTexture(GL_TEXTURE_2D, s.batchTex[k]);
    glBindSampler(static_cast<GLuint>(k), s.batchSampler[k]);
  }
  glActiveTexture(GL_TEXTURE0);
  // Orphaning each time lets the driver hand out fresh storage instead of waiting.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.vertices.size() * sizeof(GpuVertex)), s.vertices.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.indices.size() * sizeof(uint32_t)), s.indices.data(), GL_STREAM_DRAW);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.indices.size()), GL_UNSIGNED_INT, nullptr);
  s.stats.drawCalls++;
  s.stats.triangles += static_cast<int>(s.indices.size() / 3);
  s.vertices.clear();
  s.indices.clear();
  s.slotsUsed = 0;
}

GLuint TextureOf(const Texture2D* t) {
  if (!t) t = Texture2D::White().get();
  const SDL_Surface* surf = const_cast<Texture2D*>(t)->Surface();
  if (!surf) return 0;
  GpuTexture& e = s.textures[t];
  if (e.id && e.revision == t->revision()) return e.id;
  Flush();  // the batch may still sample the old pixels
  if (!e.id) glGenTextures(1, &e.id);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, surf->pitch / 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, surf->w, surf->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, surf->pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  e.revision = t->revision();
  return e.id;
}

// The batch's slot for a texture; a new batch starts when the mode changes or the slots
// are full.
float Use(GLuint tex, GLuint sampler, Mode mode) {
  if (mode != s.batchMode) Flush();
  s.batchMode = mode;
  for (int k = 0; k < s.slotsUsed; ++k)
    if (s.batchTex[k] == tex && s.batchSampler[k] == sampler) return static_cast<float>(k);
  if (s.slotsUsed == kSlots) Flush();
  s.batchTex[s.slotsUsed] = tex;
  s.batchSampler[s.slotsUsed] = sampler;
  return static_cast<float>(s.slotsUsed++);
}

void ApplyClip() {
  if (!s.clip) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  // Frame rows run down, GL's run up.
  glScissor(s.clip->x, s.height - s.clip->y - std::max(0, s.clip->height), std::max(0, s.clip->width), std::max(0, s.clip->height));
}

bool StartEgl(int w, int h, std::string& why) {
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay) s.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (s.display == EGL_NO_DISPLAY) s.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  EGLint major = 0, minor = 0;
  if (s.display == EGL_NO_DISPLAY || !eglInitialize(s.display, &major, &minor)) {
    why = "no EGL display";
    s.display = EGL_NO_DISPLAY;
    return false;
  }
  eglBindAPI(EGL_OPENGL_ES_API);
  const char* exts = eglQueryString(s.display, EGL_EXTENSIONS);
  bool surfaceless = exts && std::strstr(exts, "EGL_KHR_surfaceless_context");
  const EGLint configAttrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT,
                                EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(s.display, configAttrs, &config, 1, &count) || count < 1) {
    why = "no EGL configuration for OpenGL ES 3";
    return false;
  }
  const EGLint contextAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  s.context = eglCreateContext(s.display, config, EGL_NO_CONTEXT, contextAttrs);
  if (s.context == EGL_NO_CONTEXT) {
    why = "no OpenGL ES 3 context";
    return false;
  }
  if (!surfaceless) {
    const EGLint pbAttrs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    s.pbuffer = eglCreatePbufferSurface(s.display, config, pbAttrs);
  }
  if (!eglMakeCurrent(s.display, s.pbuffer, s.pbuffer, s.context)) {
    why = "the EGL context cannot be made current";
    return false;
  }
  return Setup(w, h, why);
}

}  // namespace

bool StartHeadless(int w, int h, std::string& why) {
  Stop();
  if (StartEgl(w, h, why)) return true;
  Stop();
  return false;
}

bool StartWindow(SDL_Window* window, int w, int h, std::string& why) {
  Stop();
  s.sdlContext = SDL_GL_CreateContext(window);
  if (!s.sdlContext) {
    why = SDL_GetError();
    return false;
  }
  s.window = window;
  SDL_GL_MakeCurrent(window, s.sdlContext);
  // Presenting waits for the display; with no sync the frame loop's own pacing rules.
  if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
  if (Setup(w, h, why)) return true;
  Stop();
  return false;
}

void Stop() {
  if (s.active) {
    for (auto& [t, e] : s.textures) glDeleteTextures(1, &e.id);
    if (s.imageTex) glDeleteTextures(1, &s.imageTex);
    GLuint samplers[3] = {s.samplerNearestRepeat, s.samplerNearestClamp, s.samplerLinearClamp};
    glDeleteSamplers(3, samplers);
    glDeleteBuffers(1, &s.vbo);
    glDeleteBuffers(1, &s.ibo);
    glDeleteVertexArrays(1, &s.vao);
    glDeleteProgram(s.program);
    glDeleteFramebuffers(1, &s.fbo);
    glDeleteRenderbuffers(1, &s.colorRb);
    glDeleteRenderbuffers(1, &s.depthRb);
  }
  if (s.sdlContext) SDL_GL_DeleteContext(s.sdlContext);
  if (s.display != EGL_NO_DISPLAY) {
    eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (s.pbuffer != EGL_NO_SURFACE) eglDestroySurface(s.display, s.pbuffer);
    if (s.context != EGL_NO_CONTEXT) eglDestroyContext(s.display, s.context);
    eglTerminate(s.display);
  }
  s = State{};
}

bool Active() { return s.active; }
FrameStats LastFrameStats() { return s.lastStats; }

void ForgetTexture(const Texture2D* texture) {
  if (!s.active) return;
  auto it = s.textures.find(texture);
  if (it == s.textures.end()) return;
  for (int k = 0; k < s.slotsUsed; ++k)
    if (s.batchTex[k] == it->second.id) Flush();
  glDeleteTextures(1, &it->second.id);
  s.textures.erase(it);
}

void BeginFrame(Color clear) {
  if (!s.active) return;
  s.stats = {};
  s.vertices.clear();
  s.indices.clear();
  s.slotsUsed = 0;
  s.clip.reset();
  glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
  glViewport(0, 0, s.width, s.height);
  glDisable(GL_SCISSOR_TEST);
  s.appliedMode = Mode::WorldOpaque;
  ApplyMode(Mode::Flat);
  glClearColor(clear.r, clear.g, clear.b, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Draw(const Texture2D* texture, std::span<const DrawVertex> vertices, std::span<const int> indices) {
  if (!s.active) return;
  const Texture2D* t = texture ? texture : Texture2D::White().get();
  GLuint id = TextureOf(t);
  if (!id) return;
  float slot = Use(id, t->filterMode == FilterMode::Point ? s.samplerNearestClamp : s.samplerLinearClamp, Mode::Flat);
  auto base = static_cast<uint32_t>(s.vertices.size());
  for (const DrawVertex& v : vertices) s.vertices.push_back({v.x, v.y, 1.f, v.color.r, v.color.g, v.color.b, v.color.a, v.u, v.v, slot});
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    bool ok = true;
    for (int k = 0; k < 3; ++k)
      if (indices[i + k] < 0 || static_cast<size_t>(indices[i + k]) >= vertices.size()) ok = false;
    if (!ok) continue;  // a broken triangle is skipped, not drawn from stray memory
    for (int k = 0; k < 3; ++k) s.indices.push_back(base + static_cast<uint32_t>(indices[i + k]));
  }
}

void SetClip(std::optional<RectInt> clip) {
  if (!s.active || clip == s.clip) return;
  Flush();
  s.clip = clip;
  ApplyClip();
}

void DrawImage(const uint8_t* rgba, int w, int h, RectInt region, bool opaque) {
  if (!s.active) return;
  Flush();
  if (!s.imageTex || s.imageW != w || s.imageH != h) {
    if (!s.imageTex) glGenTextures(1, &s.imageTex);
    glBindTexture(GL_TEXTURE_2D, s.imageTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    s.imageW = w;
    s.imageH = h;
  }
  glBindTexture(GL_TEXTURE_2D, s.imageTex);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
  glTexSubImage2D(GL_TEXTURE_2D, 0, region.x, region.y, region.width, region.height, GL_RGBA, GL_UNSIGNED_BYTE,
                  rgba + (static_cast<size_t>(region.y) * static_cast<size_t>(w) + static_cast<size_t>(region.x)) * 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  Use(s.imageTex, s.samplerNearestClamp, Mode::Flat);  // the batch was flushed: slot 0
  float x0 = static_cast<float>(region.x), y0 = static_cast<float>(region.y);
  float x1 = x0 + static_cast<float>(region.width), y1 = y0 + static_cast<float>(region.height);
  float u0 = x0 / static_cast<float>(w), u1 = x1 / static_cast<float>(w), v0 = y0 / static_cast<float>(h), v1 = y1 / static_cast<float>(h);
  s.vertices = {{x0, y0, 1, 1, 1, 1, 1, u0, v0, 0}, {x1, y0, 1, 1, 1, 1, 1, u1, v0, 0}, {x1, y1, 1, 1, 1, 1, 1, u1, v1, 0}, {x0, y1, 1, 1, 1, 1, 1, u0, v1, 0}};
  s.indices = {0, 1, 2, 0, 2, 3};
  if (opaque) glDisable(GL_BLEND);
  Flush();
  if (opaque) glEnable(GL_BLEND);
}

void BeginWorld(RectInt viewport, std::optional<Color> background, float nearPlane) {
  if (!s.active) return;
  Flush();
  s.nearPlane = nearPlane;
  s.appliedMode = Mode::WorldTranslucent;  // the near plane may have changed: set it again below
  ApplyMode(Mode::Flat);
  auto saved = s.clip;
  s.clip = viewport;
  ApplyClip();
  if (background) glClearColor(background->r, background->g, background->b, 1.f);
  glClear(GL_DEPTH_BUFFER_BIT | (background ? GL_COLOR_BUFFER_BIT : 0));
  s.clip = saved;
  ApplyClip();
}

void WorldTriangle(const RasterVertex v[3], const Texture2D* texture, bool translucent) {
  const Texture2D* t = texture ? texture : Texture2D::White().get();
  GLuint id = TextureOf(t);
  if (!id) return;
  float slot = Use(id, s.samplerNearestRepeat, translucent ? Mode::WorldTranslucent : Mode::WorldOpaque);
  auto base = static_cast<uint32_t>(s.vertices.size());
  for (int k = 0; k < 3; ++k) {
    float w = 1.f / v[k].q;
    s.vertices.push_back({v[k].x, v[k].y, w, v[k].c.r, v[k].c.g, v[k].c.b, v[k].c.a, v[k].uq * w, v[k].vq * w, slot});
    s.indices.push_back(base + static_cast<uint32_t>(k));
  }
}

void EndWorld() {
  if (!s.active) return;
  Flush();
  ApplyMode(Mode::Flat);
}

void EndFrame() {
  if (!s.active) return;
  Flush();
  s.lastStats = s.stats;
  if (!s.window) {
    glFlush();
    return;
  }
  // Letterboxed into the window at its drawable size.
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(s.window, &dw, &dh);
  float scale = std::min(static_cast<float>(dw) / static_cast<float>(s.width), static_cast<float>(dh) / static_cast<float>(s.height));
  int bw = static_cast<int>(static_cast<float>(s.width) * scale), bh = static_cast<int>(static_cast<float>(s.height) * scale);
  int bx = (dw - bw) / 2, by = (dh - bh) / 2;
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
  glBlitFramebuffer(0, 0, s.width, s.height, bx, by, bx + bw, by + bh, GL_COLOR_BUFFER_BIT, bw == s.width ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(s.window);
  glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
  ApplyClip();
}

SDL_Surface* ReadFrame() {
  if (!s.active) return nullptr;
  Flush();
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, s.width, s.height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return nullptr;
  std::vector<uint8_t> rows(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  size_t stride = static_cast<size_t>(s.width) * 4;
  for (int y = 0; y < s.height; ++y)
    std::memcpy(static_cast<uint8_t*>(out->pixels) + static_cast<ptrdiff_t>(y) * out->pitch, rows.data() + static_cast<size_t>(s.height - 1 - y) * stride, stride);
  return out;
}

Color ReadPixel(int x, int y) {
  if (!s.active || x < 0 || y < 0 || x >= s.width || y >= s.height) return Color::Clear();
  Flush();
  uint8_t p[4] = {};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
  glReadPixels(x, s.height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

}  // namespace lb::render::gl
