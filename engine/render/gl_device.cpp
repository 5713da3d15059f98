#include "engine/render/gl_device.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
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
};

// COLOUR is "flat" for batches whose every triangle has one colour: a software GPU then sets
// the colour once a triangle instead of working it out for every pixel (about a twentieth of
// a level frame).
const char* kVertexShader = R"(
uniform vec2 uFrame;   // frame size in pixels
uniform float uNear2;  // twice the near plane in the world, 0 for flat drawing
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
COLOUR out vec4 vColor;
out vec2 vUv;
void main() {
  vec2 ndc = vec2(aPos.x / uFrame.x * 2.0 - 1.0, 1.0 - aPos.y / uFrame.y * 2.0);
  // Depth after the divide is 1 - 2 near / z: -1 on the near plane, towards 1 far away,
  // linear in 1/z across the screen like the picture itself.
  gl_Position = vec4(ndc * aPos.z, aPos.z - uNear2, aPos.z);
  vColor = aColor;
  vUv = aUv;
}
)";

// One texture per draw call at most: a software GPU runs every branch of a shader for
// every pixel, so choosing among several textures would sample them all. Plain colour
// needs no sample at all; small pictures share one atlas instead.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D uTex;
COLOUR in vec4 vColor;
in vec2 vUv;
out vec4 oColor;
void main() {
#if TEXTURED
  oColor = vColor * texture(uTex, vUv);
#else
  oColor = vColor;
#endif
}
)";

// Behind*: the layer behind the world, in perspective like it but with no depth.
enum class Mode { Flat, WorldOpaque, WorldTranslucent, BehindOpaque, BehindTranslucent };

struct GpuTexture { GLuint id = 0; uint64_t revision = 0; };

// Small pictures (text pieces, icons, the white of plain colour) live in one atlas so the
// UI goes in few draw calls. Each keeps a one-pixel border copied from its edge, so filtered
// sampling at the rim reads what clamping to the picture's own edge would.
constexpr int kAtlasSize = 2048, kAtlasMaxW = 1024, kAtlasMaxH = 256;
struct AtlasSpot { int x = 0, y = 0, w = 0, h = 0; uint64_t revision = 0; };

struct Program { GLuint id = 0; GLint uFrame = -1, uNear2 = -1; float near2 = 0.f; };

struct State {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface pbuffer = EGL_NO_SURFACE;
  SDL_Window* window = nullptr;
  SDL_GLContext sdlContext = nullptr;
  bool active = false;
  int width = 0, height = 0;
  GLuint fbo = 0, colorRb = 0, depthRb = 0;
  // Where the frame is drawn: the offscreen buffer, or the window's own (0) when that has
  // the frame's size, 8-bit colour and a depth buffer.
  GLuint target = 0;
  bool directCapable = false;
  // A finished frame handed to the rasteriser but not yet presented: presenting waits for its
  // pixels, so it is put off until the next frame's drawing starts and the game's own update
  // runs meanwhile.
  bool swapPending = false;
  Program programs[4];  // untextured, textured; then the same with one colour a triangle
  int programInUse = -1;
  GLuint vao = 0, vbo = 0, ibo = 0;
  // Vertex and index storage is filled front to back across frames and renewed only when
  // full, so no draw waits for an earlier one and the driver need not hand over (and clear)
  // fresh storage every frame.
  GLsizeiptr vboCap = 0, vboUsed = 0, iboCap = 0, iboUsed = 0;
  GLuint samplerNearestRepeat = 0, samplerNearestClamp = 0, samplerLinearClamp = 0;
  GLuint imageTex = 0;
  int imageW = 0, imageH = 0;
  std::unordered_map<const Texture2D*, GpuTexture> textures;

  GLuint atlasTex = 0;
  int shelfX = 0, shelfY = 0, shelfH = 0;
  std::unordered_map<const Texture2D*, AtlasSpot> spots;
  std::vector<uint8_t> padded;

  // The batch being gathered: one texture, one sampler, one mode.
  std::vector<GpuVertex> vertices;
  std::vector<uint32_t> indices;
  GLuint batchTex = 0, batchSampler = 0;
  bool batchPlain = true;  // every draw so far was plain colour
  bool batchFlat = true;   // every triangle so far has one colour at all three corners
  bool batchInside = true;  // every texture coordinate so far lies within [0, 1]
  float batchPlainArea = 0.f;  // frame pixels covered by its plain draws
  Mode batchMode = Mode::Flat;
  Mode appliedMode = Mode::Flat;
  float nearPlane = 0.f;
  std::optional<RectInt> clip;
  // Nothing drawn since the frame was cleared to this colour.
  bool untouched = false;
  Color clearColor;
  FrameStats stats, lastStats;
};
State s;

GLuint Compile(GLenum type, const char* prelude, const char* src, std::string& why) {
  GLuint sh = glCreateShader(type);
  const char* parts[2] = {prelude, src};
  glShaderSource(sh, 2, parts, nullptr);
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

bool Link(Program& p, bool textured, bool flatColour, int w, int h, std::string& why) {
  const std::string prelude = std::string("#version 300 es\n#define COLOUR") + (flatColour ? " flat\n" : "\n");
  GLuint vs = Compile(GL_VERTEX_SHADER, prelude.c_str(), kVertexShader, why);
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, (prelude + (textured ? "#define TEXTURED 1\n" : "#define TEXTURED 0\n")).c_str(), kFragmentShader, why) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    return false;
  }
  p.id = glCreateProgram();
  glAttachShader(p.id, vs);
  glAttachShader(p.id, fs);
  glLinkProgram(p.id);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    why = "shaders do not link";
    return false;
  }
  glUseProgram(p.id);
  p.uFrame = glGetUniformLocation(p.id, "uFrame");
  p.uNear2 = glGetUniformLocation(p.id, "uNear2");
  glUniform1i(glGetUniformLocation(p.id, "uTex"), 0);
  glUniform2f(p.uFrame, static_cast<float>(w), static_cast<float>(h));
  glUniform1f(p.uNear2, 0.f);
  p.near2 = 0.f;
  return true;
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
  for (int i = 0; i < 4; ++i)
    if (!Link(s.programs[i], i % 2 == 1, i >= 2, w, h, why)) return false;
  s.programInUse = 3;  // the last one linked is in use

  glGenVertexArrays(1, &s.vao);
  glBindVertexArray(s.vao);
  glGenBuffers(1, &s.vbo);
  glGenBuffers(1, &s.ibo);
  glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, x)));
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, r)));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, u)));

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
  s.target = s.fbo;
  glViewport(0, 0, w, h);
  glEnable(GL_BLEND);
  // Straight alpha "over", the alpha channel accumulating coverage.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthFunc(GL_LEQUAL);
  glActiveTexture(GL_TEXTURE0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  s.width = w;
  s.height = h;
  s.active = true;
  return true;
}

void UseProgram(int which) {
  Program& p = s.programs[which];
  if (s.programInUse != which) {
    glUseProgram(p.id);
    s.programInUse = which;
  }
  float near2 = s.appliedMode == Mode::Flat ? 0.f : 2.f * s.nearPlane;
  if (p.near2 != near2) {
    glUniform1f(p.uNear2, near2);
    p.near2 = near2;
  }
}

void ApplyMode(Mode m) {
  if (m == s.appliedMode) return;
  s.appliedMode = m;
  if (m == Mode::WorldOpaque || m == Mode::WorldTranslucent) glEnable(GL_DEPTH_TEST);
  else glDisable(GL_DEPTH_TEST);
  // Opaque surfaces fill the depth buffer; translucent ones only test against it.
  glDepthMask(m == Mode::WorldTranslucent ? GL_FALSE : GL_TRUE);
  if (m == Mode::WorldOpaque || m == Mode::BehindOpaque) glDisable(GL_BLEND);
  else glEnable(GL_BLEND);
}

// Copies `bytes` into the next unused stretch of `buffer` and returns where they went; no
// stretch is written twice before the storage is renewed, so the copy need not wait for
// earlier draws.
GLsizeiptr Append(GLenum target, GLsizeiptr& cap, GLsizeiptr& used, GLsizeiptr bytes, const std::function<void(void*)>& fill) {
  if (used + bytes > cap) {
    cap = std::max<GLsizeiptr>({cap, bytes, GLsizeiptr{1} << 20});
    glBufferData(target, cap, nullptr, GL_STREAM_DRAW);
    used = 0;
  }
  void* p = glMapBufferRange(target, used, bytes, GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
  if (!p) return -1;
  fill(p);
  glUnmapBuffer(target);
  GLsizeiptr at = used;
  used += bytes;
  return at;
}

void ResetBatch() {
  s.vertices.clear();
  s.indices.clear();
  s.batchTex = 0;
  s.batchPlain = true;
  s.batchFlat = true;
  s.batchInside = true;
  s.batchPlainArea = 0.f;
}

void Flush() {
  if (s.indices.empty()) {
    ResetBatch();
    return;
  }
  ApplyMode(s.batchMode);
  UseProgram((s.batchPlain ? 0 : 1) + (s.batchFlat ? 2 : 0));
  if (!s.batchPlain) {
    glBindTexture(GL_TEXTURE_2D, s.batchTex);
    // Wrapping is dear on a software GPU (for a picture whose sides are not powers of two
    // about a tenth of a level frame), and coordinates that stay within the picture
    // sample the same texels clamped.
    const bool unwrapped = s.batchSampler == s.samplerNearestRepeat && s.batchInside;
    glBindSampler(0, unwrapped ? s.samplerNearestClamp : s.batchSampler);
  }
  auto vbytes = static_cast<GLsizeiptr>(s.vertices.size() * sizeof(GpuVertex));
  GLsizeiptr vat = Append(GL_ARRAY_BUFFER, s.vboCap, s.vboUsed, vbytes, [](void* p) { std::memcpy(p, s.vertices.data(), s.vertices.size() * sizeof(GpuVertex)); });
  auto base = static_cast<uint32_t>(vat / static_cast<GLsizeiptr>(sizeof(GpuVertex)));
  GLsizeiptr iat = vat < 0 ? -1 : Append(GL_ELEMENT_ARRAY_BUFFER, s.iboCap, s.iboUsed, static_cast<GLsizeiptr>(s.indices.size() * sizeof(uint32_t)), [base](void* p) {
    auto* out = static_cast<uint32_t*>(p);
    for (size_t i = 0; i < s.indices.size(); ++i) out[i] = s.indices[i] + base;
  });
  if (iat >= 0) {
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.indices.size()), GL_UNSIGNED_INT, reinterpret_cast<void*>(iat));
    s.stats.drawCalls++;
    s.stats.triangles += static_cast<int>(s.indices.size() / 3);
    s.untouched = false;
  }
  ResetBatch();
}

GLuint TextureOf(const Texture2D* t) {
  const SDL_Surface* surf = t->Surface();
  if (!surf) return 0;
  GpuTexture& e = s.textures[t];
  if (e.id && e.revision == t->revision()) return e.id;
  if (e.id && e.id == s.batchTex) Flush();  // the batch still samples the old pixels
  if (!e.id) glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, surf->pitch / 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, surf->w, surf->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, surf->pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  e.revision = t->revision();
  return e.id;
}

// Filtered pictures only (the atlas is sampled smoothly), and the white of plain colour,
// which looks the same either way.
bool FitsAtlas(const Texture2D* t) {
  if (t == Texture2D::White().get()) return true;
  return t->filterMode == FilterMode::Bilinear && t->width() + 2 <= kAtlasMaxW && t->height() + 2 <= kAtlasMaxH;
}

// The atlas spot holding `t`'s current pixels, placed on first use; when the atlas is
// full it starts over empty (what was drawn from it this frame has been handed on).
const AtlasSpot* SpotOf(const Texture2D* t) {
  const SDL_Surface* surf = t->Surface();
  if (!surf) return nullptr;
  auto it = s.spots.find(t);
  if (it != s.spots.end() && it->second.revision == t->revision()) return &it->second;
  if (!s.atlasTex) {
    glGenTextures(1, &s.atlasTex);
    glBindTexture(GL_TEXTURE_2D, s.atlasTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, kAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }
  int w = surf->w, h = surf->h;
  AtlasSpot spot;
  // The batch gathered so far is drawn first wherever pixels it reads are replaced; a
  // fresh spot is not among them.
  if (it != s.spots.end() && it->second.w == w && it->second.h == h) {
    if (s.batchTex == s.atlasTex) Flush();
    spot = it->second;  // new pixels, same size: same place
  } else {
    if (s.shelfX + w + 2 > kAtlasSize) {
      s.shelfY += s.shelfH;
      s.shelfX = s.shelfH = 0;
    }
    if (s.shelfY + h + 2 > kAtlasSize) {
      if (s.batchTex == s.atlasTex) Flush();
      s.spots.clear();
      s.shelfX = s.shelfY = s.shelfH = 0;
    }
    spot = {s.shelfX, s.shelfY, w, h, 0};
    s.shelfX += w + 2;
    s.shelfH = std::max(s.shelfH, h + 2);
  }
  // The picture with its edge repeated one pixel all round.
  int pw = w + 2, ph = h + 2;
  s.padded.resize(static_cast<size_t>(pw) * static_cast<size_t>(ph) * 4);
  for (int y = 0; y < ph; ++y) {
    const auto* row = static_cast<const uint32_t*>(surf->pixels) + static_cast<ptrdiff_t>(std::clamp(y - 1, 0, h - 1)) * (surf->pitch / 4);
    auto* out = reinterpret_cast<uint32_t*>(s.padded.data()) + static_cast<ptrdiff_t>(y) * pw;
    out[0] = row[0];
    std::memcpy(out + 1, row, static_cast<size_t>(w) * 4);
    out[pw - 1] = row[w - 1];
  }
  glBindTexture(GL_TEXTURE_2D, s.atlasTex);
  glTexSubImage2D(GL_TEXTURE_2D, 0, spot.x, spot.y, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, s.padded.data());
  spot.revision = t->revision();
  return &(s.spots[t] = spot);
}

// Plain colour shares the atlas with pictures, so it would be drawn through the textured
// shader; a plain draw this large (frame pixels) is worth a draw call of its own, drawn at
// about half the cost a pixel.
constexpr float kPlainBatchArea = 8192.f;

// Joins the batch, or starts a new one when the mode or the texture changes, or when a large
// plain draw (`area` frame pixels) and pictures would share it.
void Use(GLuint tex, GLuint sampler, Mode mode, bool plain, float area = 0.f) {
  bool sameTexture = s.batchTex == 0 || (s.batchTex == tex && s.batchSampler == sampler);
  const bool split = !s.indices.empty() && plain != s.batchPlain && (plain ? area : s.batchPlainArea) >= kPlainBatchArea;
  if (mode != s.batchMode || !sameTexture || split) Flush();
  s.batchMode = mode;
  s.batchTex = tex;
  s.batchSampler = sampler;
  s.batchPlain = s.batchPlain && plain;
  if (plain) s.batchPlainArea += area;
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

void PresentPending() {
  if (!s.swapPending) return;
  s.swapPending = false;
  SDL_GL_SwapWindow(s.window);
}

void LetterboxIntoWindow() {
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
  glBindFramebuffer(GL_FRAMEBUFFER, s.target);
  ApplyClip();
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
  if (!Setup(w, h, why)) {
    Stop();
    return false;
  }
  // Drawing straight into the window's own buffer spares a full-frame copy each frame. Its
  // pixels are undefined once presented, but presenting waits for the next frame, so until
  // then screenshots and pixel reads still find the finished frame there.
  GLint red = 0, depth = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &red);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
  s.directCapable = red >= 8 && depth >= 24;
  glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
  return true;
}

void Stop() {
  if (s.active) {
    PresentPending();
    for (auto& [t, e] : s.textures) glDeleteTextures(1, &e.id);
    if (s.imageTex) glDeleteTextures(1, &s.imageTex);
    if (s.atlasTex) glDeleteTextures(1, &s.atlasTex);
    GLuint samplers[3] = {s.samplerNearestRepeat, s.samplerNearestClamp, s.samplerLinearClamp};
    glDeleteSamplers(3, samplers);
    glDeleteBuffers(1, &s.vbo);
    glDeleteBuffers(1, &s.ibo);
    glDeleteVertexArrays(1, &s.vao);
    for (Program& p : s.programs) glDeleteProgram(p.id);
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
bool DrawsIntoWindow() { return s.active && s.window && s.target == 0; }
FrameStats LastFrameStats() { return s.lastStats; }

void ForgetTexture(const Texture2D* texture) {
  if (!s.active) return;
  // An atlas spot is simply left unused until the atlas starts over.
  s.spots.erase(texture);
  auto it = s.textures.find(texture);
  if (it == s.textures.end()) return;
  if (s.batchTex == it->second.id) Flush();
  glDeleteTextures(1, &it->second.id);
  s.textures.erase(it);
}

void BeginFrame(Color clear) {
  if (!s.active) return;
  PresentPending();
  s.stats = {};
  ResetBatch();
  s.clip.reset();
  s.target = s.fbo;
  if (s.window && s.directCapable) {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(s.window, &dw, &dh);
    if (dw == s.width && dh == s.height) s.target = 0;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, s.target);
  glViewport(0, 0, s.width, s.height);
  glDisable(GL_SCISSOR_TEST);
  s.appliedMode = Mode::WorldOpaque;
  ApplyMode(Mode::Flat);
  // The depth buffer is cleared by the world that needs it.
  glClearColor(clear.r, clear.g, clear.b, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
  s.clearColor = {clear.r, clear.g, clear.b, 1.f};
  s.untouched = true;
}

void Draw(const Texture2D* texture, std::span<const DrawVertex> vertices, std::span<const int> indices) {
  if (!s.active) return;
  // Blending "over" at zero alpha leaves every pixel as it was: a faded-out picture costs
  // a software GPU its whole area for nothing.
  if (std::all_of(vertices.begin(), vertices.end(), [](const DrawVertex& v) { return v.color.a <= 0.f; })) return;
  const Texture2D* t = texture ? texture : Texture2D::White().get();
  bool plain = t == Texture2D::White().get();
  const AtlasSpot* spot = FitsAtlas(t) ? SpotOf(t) : nullptr;
  GLuint id = spot ? s.atlasTex : TextureOf(t);
  if (!id) return;
  float area = 0.f;
  if (plain) {
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      const auto at = [&](size_t k) { int j = indices[i + k]; return j >= 0 && static_cast<size_t>(j) < vertices.size() ? vertices[static_cast<size_t>(j)] : DrawVertex{}; };
      const DrawVertex a = at(0), b = at(1), c = at(2);
      area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
  }
  Use(id, spot || t->filterMode != FilterMode::Point ? s.samplerLinearClamp : s.samplerNearestClamp, Mode::Flat, plain, area);
  auto base = static_cast<uint32_t>(s.vertices.size());
  for (const DrawVertex& v : vertices) {
    float u = v.u, w = v.v;
    if (spot) {
      // Clamping inside the spot stands in for the texture's own clamp to its edge.
      u = (static_cast<float>(spot->x + 1) + Mathf::Clamp01(u) * static_cast<float>(spot->w)) / kAtlasSize;
      w = (static_cast<float>(spot->y + 1) + Mathf::Clamp01(w) * static_cast<float>(spot->h)) / kAtlasSize;
    }
    s.vertices.push_back({v.x, v.y, 1.f, v.color.r, v.color.g, v.color.b, v.color.a, u, w});
  }
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    bool ok = true;
    for (int k = 0; k < 3; ++k)
      if (indices[i + k] < 0 || static_cast<size_t>(indices[i + k]) >= vertices.size()) ok = false;
    if (!ok) continue;  // a broken triangle is skipped, not drawn from stray memory
    for (int k = 0; k < 3; ++k) s.indices.push_back(base + static_cast<uint32_t>(indices[i + k]));
    const Color& c0 = vertices[static_cast<size_t>(indices[i])].color;
    s.batchFlat = s.batchFlat && c0 == vertices[static_cast<size_t>(indices[i + 1])].color && c0 == vertices[static_cast<size_t>(indices[i + 2])].color;
  }
}

void SetClip(std::optional<RectInt> clip) {
  if (!s.active || clip == s.clip) return;
  Flush();
  s.clip = clip;
  ApplyClip();
}

void DrawImage(const uint8_t* rgba, int w, int h, RectInt region, bool opaque) {
  if (!s.active || w <= 0 || h <= 0 || region.width <= 0 || region.height <= 0) return;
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
  Use(s.imageTex, s.samplerNearestClamp, Mode::Flat, false);
  float x0 = static_cast<float>(region.x), y0 = static_cast<float>(region.y);
  float x1 = x0 + static_cast<float>(region.width), y1 = y0 + static_cast<float>(region.height);
  float u0 = x0 / static_cast<float>(w), u1 = x1 / static_cast<float>(w), v0 = y0 / static_cast<float>(h), v1 = y1 / static_cast<float>(h);
  s.vertices = {{x0, y0, 1, 1, 1, 1, 1, u0, v0}, {x1, y0, 1, 1, 1, 1, 1, u1, v0}, {x1, y1, 1, 1, 1, 1, 1, u1, v1}, {x0, y1, 1, 1, 1, 1, 1, u0, v1}};
  s.indices = {0, 1, 2, 0, 2, 3};
  ApplyMode(Mode::Flat);
  if (opaque) glDisable(GL_BLEND);
  Flush();
  if (opaque) glEnable(GL_BLEND);
}

void BeginWorld(RectInt viewport, std::optional<Color> background, float nearPlane) {
  if (!s.active) return;
  Flush();
  s.nearPlane = nearPlane;
  ApplyMode(Mode::Flat);
  // A world over the whole untouched frame in the frame's own colour needs no second clear.
  bool whole = viewport.x <= 0 && viewport.y <= 0 && viewport.x + viewport.width >= s.width && viewport.y + viewport.height >= s.height;
  bool clearColour = background && !(s.untouched && whole && Color{background->r, background->g, background->b, 1.f} == s.clearColor);
  auto saved = s.clip;
  s.clip = viewport;
  ApplyClip();
  if (clearColour) glClearColor(background->r, background->g, background->b, 1.f);
  glClear(GL_DEPTH_BUFFER_BIT | (clearColour ? GL_COLOR_BUFFER_BIT : 0));
  s.clip = saved;
  ApplyClip();
}

namespace {
void AddWorldTriangle(const RasterVertex v[3], const Texture2D* texture, Mode mode) {
  const bool translucent = mode == Mode::WorldTranslucent || mode == Mode::BehindTranslucent;
  if (translucent && v[0].c.a <= 0.f && v[1].c.a <= 0.f && v[2].c.a <= 0.f) return;
  const Texture2D* t = texture ? texture : Texture2D::White().get();
  GLuint id = TextureOf(t);
  if (!id) return;
  Use(id, s.samplerNearestRepeat, mode, t == Texture2D::White().get());
  s.batchFlat = s.batchFlat && v[0].c == v[1].c && v[0].c == v[2].c;
  auto base = static_cast<uint32_t>(s.vertices.size());
  for (int k = 0; k < 3; ++k) {
    float w = 1.f / v[k].q;
    const float u = v[k].uq * w, vv = v[k].vq * w;
    s.batchInside = s.batchInside && u >= 0.f && u <= 1.f && vv >= 0.f && vv <= 1.f;
    s.vertices.push_back({v[k].x, v[k].y, w, v[k].c.r, v[k].c.g, v[k].c.b, v[k].c.a, u, vv});
    s.indices.push_back(base + static_cast<uint32_t>(k));
  }
}
}  // namespace

void BehindTriangle(const RasterVertex v[3], const Texture2D* texture, bool translucent) {
  AddWorldTriangle(v, texture, translucent ? Mode::BehindTranslucent : Mode::BehindOpaque);
}

void WorldTriangle(const RasterVertex v[3], const Texture2D* texture, bool translucent) {
  AddWorldTriangle(v, texture, translucent ? Mode::WorldTranslucent : Mode::WorldOpaque);
}

void EndWorld() {
  if (!s.active) return;
  Flush();
  ApplyMode(Mode::Flat);
  // The rasteriser fills the world while the UI over it is still being handed over.
  glFlush();
}

void EndFrame() {
  if (!s.active) return;
  Flush();
  s.lastStats = s.stats;
  if (!s.window) {
    glFlush();
    return;
  }
  if (s.target != 0) LetterboxIntoWindow();
  // The rasteriser starts on this frame now; it is presented when the next one begins.
  glFlush();
  s.swapPending = true;
}

SDL_Surface* ReadFrame() {
  if (!s.active) return nullptr;
  Flush();
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, s.width, s.height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return nullptr;
  std::vector<uint8_t> rows(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.target);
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
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.target);
  glReadPixels(x, s.height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

}  // namespace lb::render::gl
