#pragma once

// GLSL ES 3.00 sources of every program the renderer uses. Vertex inputs carry explicit locations,
// matching the attribute setup in scene_renderer.cpp and ui_renderer.cpp.

namespace engine::render::shaders {

// The lighting both lit programs share, per vertex in the mesh program and per pixel in the round
// one: colours arrive linear, and the result is encoded back.
inline constexpr const char* kLighting = R"(
uniform vec3 u_to_light;     // unit, towards the sun
uniform vec3 u_light_color;  // linear, times intensity
uniform vec3 u_sky;          // linear
uniform vec3 u_ground;       // linear
// x^(1/2.2) on [0, 1] from three square roots, within a ninth of a level of 255 of pow(x, 1 / 2.2)
// everywhere: a software rasterizer's pow is a logarithm and an exponential for every channel of
// every vertex, its square root one instruction.
vec3 Encode(vec3 x) {
  vec3 s = sqrt(x);
  vec3 q = sqrt(s);
  return 1.01643956 * s + 0.09344019 * q - 0.01219481 * sqrt(q) + (0.05462900 * s - 0.15187488) * x;
}
// Wrapped Lambert (the terminator slides past 90 degrees so shapes stay readable and soft), sky
// and ground ambient, and a rim towards the edges seen from `to_eye`; `n` and `to_eye` unit.
vec3 Light(vec3 base, vec3 n, vec3 to_eye) {
  const float wrap = 0.4;
  float diffuse = max((dot(n, u_to_light) + wrap) / (1.0 + wrap), 0.0);
  vec3 ambient = mix(u_ground, u_sky, n.y * 0.5 + 0.5);
  float facing = 1.0 - clamp(dot(n, to_eye), 0.0, 1.0);
  float rim = facing * facing * facing;
  vec3 lit = base * (ambient + u_light_color * diffuse) + rim * 0.22 * (u_sky + base) * 0.5;
  return Encode(clamp(lit, 0.0, 1.0));
}
)";

// Instanced lit meshes. Colours arrive linear (the renderer converts each draw's sRGB colour once
// instead of every vertex doing it); lighting happens in linear light and the result is encoded
// back, which keeps the falloff from the sun soft instead of muddy. It is all worked out per vertex: the parts are tessellated finely enough for their size on screen that per-pixel lighting
// looks the same, and on a software rasterizer the pixels are what the frame pays for.
// The same program lights the ground, which also darkens itself under the blob shadows lying on
// it (SHADOWED): their coverage comes from a small top-down map the renderer fills every frame, so
// the meadow is coloured once instead of once more per shadow quad blended over it.
// Without its #version line and kLighting, which Init puts first with SHADOWED (the ground) or
// FACETED (flat shapes, whose corners are shared between faces) defined, or neither.
inline constexpr const char* kMeshVertexBody = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
layout(location = 7) in vec4 a_color;  // linear
uniform mat4 u_view_projection;
uniform vec3 u_camera;
#ifdef FACETED
flat out vec4 v_color;  // the lead (last) corner's, which carries the face's normal
#else
out vec4 v_color;
#endif
#ifdef SHADOWED
uniform vec4 u_shadow_map_transform;  // world x, z to the map's u, v: scale x, offset x, scale z, offset z
uniform float u_shadow_plane;         // world y of the shadow quads this stands in for
out vec2 v_shadow_uv;
#endif
void main() {
  mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
  vec4 world = model * vec4(a_position, 1.0);
  // The cofactor matrix is the inverse transpose up to scale: right for non-uniform scales without
  // an inverse per vertex. A mirroring scale flips it, hence the sign.
  mat3 m = mat3(model);
  mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  float det = dot(m[0], cofactor[0]);
  vec3 n = normalize(cofactor * a_normal * (det < 0.0 ? -1.0 : 1.0));
  v_color = vec4(Light(a_color.rgb, n, normalize(u_camera - world.xyz)), a_color.a);
#ifdef SHADOWED
  // Where the eye sees the quads' plane through this point: a quad floating a hair above the
  // ground showed there, and the ground's top is flat, so this is exact across it.
  vec3 to_camera = u_camera - world.xyz;
  float t = to_camera.y > 1e-3 ? clamp((u_shadow_plane - world.y) / to_camera.y, 0.0, 1.0) : 0.0;
  vec2 seen = world.xz + to_camera.xz * t;
  v_shadow_uv = seen * u_shadow_map_transform.xz + u_shadow_map_transform.yw;
#endif
  gl_Position = u_view_projection * world;
}
)";

// Without its #version line, which Init puts first with FACETED defined or not.
inline constexpr const char* kMeshFragmentBody = R"(
precision mediump float;
#ifdef FACETED
flat in vec4 v_color;
#else
in vec4 v_color;
#endif
out vec4 o_color;
void main() { o_color = v_color; }
)";

// What blending the shadow colour over the ground with each shadow's alpha in turn gives, in one
// step: the map holds 1 - the product of (1 - alpha) over the shadows at each spot.
inline constexpr const char* kGroundFragment = R"(#version 300 es
precision mediump float;
in vec4 v_color;
in vec2 v_shadow_uv;
uniform sampler2D u_shadow_map;
uniform vec3 u_shadow_color;
out vec4 o_color;
void main() {
  // At its one level, with no derivatives worked out for a level that is never chosen.
  float coverage = textureLod(u_shadow_map, v_shadow_uv, 0.0).r;
  o_color = vec4(mix(v_color.rgb, u_shadow_color, coverage), v_color.a);
}
)";

// The outline shell: each vertex pushed `u_width` pixels outwards on screen along its outline normal.
inline constexpr const char* kOutlineVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec3 a_outline;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
uniform mat4 u_view_projection;
uniform vec2 u_viewport_size;
uniform float u_width;
void main() {
  mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
  vec4 world = model * vec4(a_position, 1.0);
  vec4 clip = u_view_projection * world;
  mat3 m = mat3(model);
  mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  float det = dot(m[0], cofactor[0]);
  vec3 world_normal = cofactor * a_outline * (det < 0.0 ? -1.0 : 1.0);
  // The screen direction of the normal, taken at this vertex so perspective bends it correctly.
  float nl = length(world_normal);
  vec4 ahead = u_view_projection * (world + vec4(world_normal / max(nl, 1e-12) * 0.01, 0.0));
  vec2 dir = (ahead.xy / ahead.w - clip.xy / clip.w) * u_viewport_size;
  float len = clip.w > 0.0 && ahead.w > 0.0 ? length(dir) : 0.0;
  if (len > 1e-6 && u_width > 0.0) {
    clip.xy += dir / len * (u_width * 2.0) / u_viewport_size * clip.w;
  }
  gl_Position = clip;
}
)";

inline constexpr const char* kOutlineFragment = R"(#version 300 es
precision mediump float;
uniform vec4 u_color;
out vec4 o_color;
void main() { o_color = u_color; }
)";

// Blob shadows: a horizontal quad per shadow, a radial falloff in the fragment shader.
inline constexpr const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec2 a_corner;  // -1..1
layout(location = 1) in vec4 a_centre_radius;
layout(location = 2) in float a_strength;
uniform mat4 u_view_projection;
out vec2 v_local;
out float v_strength;
void main() {
  v_local = a_corner;
  v_strength = a_strength;
  // Lifted a hair above its ground so it does not fight the ground's depth.
  vec3 world = a_centre_radius.xyz + vec3(a_corner.x, 0.0, a_corner.y) * a_centre_radius.w + vec3(0.0, 0.01, 0.0);
  gl_Position = u_view_projection * vec4(world, 1.0);
}
)";

inline constexpr const char* kShadowFragment = R"(#version 300 es
precision mediump float;
in vec2 v_local;
in float v_strength;
uniform vec3 u_color;
out vec4 o_color;
void main() {
  float d2 = dot(v_local, v_local);
  float falloff = clamp(1.0 - d2, 0.0, 1.0);
  o_color = vec4(u_color, clamp(v_strength, 0.0, 1.0) * falloff * falloff);
}
)";

// Camera-facing sprites from the sprite array; the shape is the layer.
inline constexpr const char* kBillboardVertex = R"(#version 300 es
layout(location = 0) in vec2 a_corner;  // -1..1
layout(location = 1) in vec4 a_centre_size;  // size is half the width
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_shape;
uniform mat4 u_view;
uniform mat4 u_projection;
out vec3 v_uv;
out vec4 v_color;
void main() {
  vec4 eye = u_view * vec4(a_centre_size.xyz, 1.0);
  eye.xy += a_corner * a_centre_size.w;
  v_uv = vec3(a_corner.x * 0.5 + 0.5, 0.5 - a_corner.y * 0.5, a_shape);
  v_color = a_color;
  gl_Position = u_projection * eye;
}
)";

inline constexpr const char* kBillboardFragment = R"(#version 300 es
precision mediump float;
precision mediump sampler2DArray;
in vec3 v_uv;
in vec4 v_color;
uniform sampler2DArray u_sprites;
out vec4 o_color;
void main() {
  float coverage = texture(u_sprites, v_uv).r;
  o_color = vec4(v_color.rgb, v_color.a * coverage);
}
)";

// Screen space: rounded rectangles, solid or textured, and distance-field glyphs. One vertex shader
// and a fragment shader per kind: a software rasterizer runs every side of a branch for every pixel,
// so one program for all three would fetch both textures for a plain panel. Output is premultiplied
// alpha.
inline constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;  // pixels from the top-left
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_shape;     // position from the rect's centre, half size
layout(location = 4) in vec2 a_params;    // corner radius (glyphs: softness), kind (unused by the shaders)
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shape;
out float v_radius;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_shape = a_shape;
  v_radius = a_params.x;
  gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// What the three UI fragment shaders share: the vertex shader's outputs and premultiplied output.
inline constexpr const char* kUiFragmentHead = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shape;
in float v_radius;
out vec4 o_color;
)";

// The rounded rectangle's coverage, antialiased over one pixel: solid and over an image.
inline constexpr const char* kUiRectCoverage = R"(
float RectCoverage() {
  float r = v_radius;
  vec2 q = abs(v_shape.xy) - v_shape.zw + r;
  float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  return clamp(0.5 - dist, 0.0, 1.0);
}
)";

// Each after kUiFragmentHead, the two rectangles' with kUiRectCoverage between.
inline constexpr const char* kUiSolidFragmentBody = R"(
void main() { o_color = vec4(v_color.rgb * v_color.a, v_color.a) * RectCoverage(); }
)";

inline constexpr const char* kUiImageFragmentBody = R"(
uniform sampler2D u_texture;  // premultiplied
void main() { o_color = vec4(v_color.rgb * v_color.a, v_color.a) * texture(u_texture, v_uv) * RectCoverage(); }
)";

// The radius slot softens the edge and grows the glyph a little (used for text shadows).
inline constexpr const char* kUiGlyphFragmentBody = R"(
uniform sampler2D u_font;  // distance field in red
void main() {
  float soft = v_radius;
  float d = texture(u_font, v_uv).r;
  float w = max(fwidth(d) * 0.75, 1.0 / 255.0);
  float edge = 0.5 - soft * 0.5;
  o_color = vec4(v_color.rgb * v_color.a, v_color.a) * smoothstep(edge - w - soft, edge + w, d);
}
)";

// What the round and prism programs' vertex shaders share: the instance, the ray and unit space
// the fragment shaders work in, and the screen rectangle of an end (a sphere, or a disc: the unit
// sphere under `t`, which may flatten it). The renderer draws only bodies wholly ahead of the
// eye, so d33 < 0 and both roots exist.
// Without its #version line, which Init puts first; the body after it has the program's own.
inline constexpr const char* kCastVertexHead = R"(
layout(location = 0) in vec2 a_corner;  // -1..1
layout(location = 1) in vec4 a_model0;
layout(location = 2) in vec4 a_model1;
layout(location = 3) in vec4 a_model2;
layout(location = 4) in vec4 a_model3;
layout(location = 5) in vec4 a_color;  // linear
layout(location = 6) in vec4 a_shape;
uniform mat4 u_view_projection;
uniform mat4 u_inverse_view_projection;
uniform vec3 u_camera;
out vec3 v_ray;             // from the eye through this pixel, unit space, up to scale
flat out vec3 v_eye;        // the eye in unit space
flat out vec4 v_color;
flat out mat3 v_to_normal;  // unit-space normals to world ones, up to scale
flat out mat3 v_to_world;   // unit-space directions to world ones
flat out vec4 v_clip_z;     // rows of T for clip z and w
flat out vec4 v_clip_w;
vec4 Row(mat4 m, int i) { return vec4(m[0][i], m[1][i], m[2][i], m[3][i]); }
float Dual(vec4 a, vec4 b) { return dot(a.xyz, b.xyz) - a.w * b.w; }
// The screen rectangle (low x, low y, high x, high y) of the unit sphere under `t`.
vec4 Outline(mat4 t) {
  vec4 rx = Row(t, 0), ry = Row(t, 1), rw = Row(t, 3);
  float d03 = Dual(rx, rw), d00 = Dual(rx, rx), d13 = Dual(ry, rw), d11 = Dual(ry, ry), d33 = Dual(rw, rw);
  vec2 centre = vec2(d03, d13) / d33;
  vec2 half_size = sqrt(max(vec2(d03 * d03 - d00 * d33, d13 * d13 - d11 * d33), 0.0)) / abs(d33);
  return vec4(centre - half_size, centre + half_size);
}
// This corner of the rectangle from `low` to `high`, for the unit space whose axes are `m` about
// `origin` and which `t` maps to clip space. Unit space comes from world space by the cofactors
// (the inverse is their transpose over the determinant), so no 4x4 inverse per vertex: the
// frame's inverse view-projection is a uniform.
void Cast(mat3 m, vec3 origin, mat4 t, vec2 low, vec2 high) {
  vec2 ndc = mix(low, high, a_corner * 0.5 + 0.5);
  mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  float det = dot(m[0], cofactor[0]);
  mat3 to_unit = transpose(cofactor) / det;
  vec4 far_world = u_inverse_view_projection * vec4(ndc, 0.0, 1.0);
  v_eye = to_unit * (u_camera - origin);
  v_ray = to_unit * (far_world.xyz - u_camera * far_world.w);
  v_color = a_color;
  v_to_normal = cofactor * (det < 0.0 ? -1.0 : 1.0);
  v_to_world = m;
  v_clip_z = Row(t, 2);
  v_clip_w = Row(t, 3);
  gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

// Smooth round bodies (spheres and capsules, with any scale and turn) drawn as the screen
// rectangle their outline fits in, each pixel finding where its ray meets the surface: a software
// rasterizer pays for every triangle's setup and for every 4x4 block each small triangle touches,
// so two triangles with more work per pixel cost a fraction of the hundreds a round mesh needs,
// and the outline and the lighting are exact at any size. Lit as the mesh program lights (per
// pixel instead of per vertex), and the depth written is the surface's, so bodies sunk in each
// other (pupils in eyeballs) cut where the surfaces meet.
//
// Unit space is the body's at half scale: an axis segment from y = -L to L (a_shape.x: 0 for a
// sphere, 1 for a capsule) swept by a radius of 1. `T` maps it to clip space. The rectangle holds
// both end spheres' outlines, found exactly from their dual quadrics, and the body is their hull.
// Without its first lines: the #version line and kCastVertexHead.
inline constexpr const char* kRoundVertexBody = R"(
flat out float v_half_length;
void main() {
  mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
  mat3 m = mat3(model) * 0.5;
  mat4 unit = mat4(vec4(m[0], 0.0), vec4(m[1], 0.0), vec4(m[2], 0.0), model[3]);
  mat4 t = u_view_projection * unit;
  mat4 top = t;
  top[3] = t * vec4(0.0, a_shape.x, 0.0, 1.0);
  mat4 bottom = t;
  bottom[3] = t * vec4(0.0, -a_shape.x, 0.0, 1.0);
  vec4 a = Outline(top), b = Outline(bottom);
  Cast(m, model[3].xyz, t, min(a.xy, b.xy), max(a.zw, b.zw));
  v_half_length = a_shape.x;
}
)";

// What the round and prism programs' fragment shaders share: what kCastVertexHead hands them.
inline constexpr const char* kCastFragmentHead = R"(
in vec3 v_ray;
flat in vec3 v_eye;
flat in vec4 v_color;
flat in mat3 v_to_normal;
flat in mat3 v_to_world;
flat in vec4 v_clip_z;
flat in vec4 v_clip_w;
uniform float u_min_coverage;
out vec4 o_color;
)";

// The ray meets the side (the infinite cylinder about y) where it enters it within the axis
// segment, else the end sphere on that side. Both are worked out and the right one picked, with no
// branches: a software rasterizer runs both sides of one anyway. Coverage of edge pixels comes
// from how far the ray passes the surface, in pixels: with multisampling it turns into samples
// (alpha to coverage), without it a pixel is in or out.
// Without its first lines: "#version 300 es", "precision highp float;", kLighting and
// kCastFragmentHead.
inline constexpr const char* kRoundFragmentBody = R"(
flat in float v_half_length;
void main() {
  vec3 o = v_eye, d = v_ray;
  float half_length = v_half_length;
  // The side. `reach` is how far inside the surface the ray passes (negative: it misses), scaled
  // so that its change from pixel to pixel measures pixels.
  float a = max(dot(d.xz, d.xz), 1e-20);
  float b = dot(o.xz, d.xz);
  float side_reach = (b * b - a * (dot(o.xz, o.xz) - 1.0)) / (a * a);
  float side_t = -b / a - sqrt(max(side_reach, 0.0));
  float side_y = o.y + side_t * d.y;
  bool along_side = abs(side_y) <= half_length;
  // The end on the side the ray reaches.
  vec3 centre = vec3(0.0, side_y >= 0.0 ? half_length : -half_length, 0.0);
  vec3 oc = o - centre;
  float sa = dot(d, d);
  float sb = dot(oc, d);
  float end_reach = (sb * sb - sa * (dot(oc, oc) - 1.0)) / (sa * sa);
  float end_t = -sb / sa - sqrt(max(end_reach, 0.0));
  float reach = along_side ? side_reach : end_reach;
  float coverage = clamp(0.5 + reach / max(fwidth(reach), 1e-20), 0.0, 1.0);
  if (coverage <= u_min_coverage) discard;
  vec3 hit = o + (along_side ? side_t : end_t) * d;
  vec3 normal = along_side ? vec3(hit.x, 0.0, hit.z) : hit - centre;
  vec4 at = vec4(hit, 1.0);
  gl_FragDepth = clamp(0.5 + 0.5 * dot(v_clip_z, at) / dot(v_clip_w, at), 0.0, 1.0);
  o_color = vec4(Light(v_color.rgb, normalize(v_to_normal * normal), normalize(v_to_world * (o - hit))), coverage);
}
)";

// Smooth cylinders (any scale and turn) drawn as the screen rectangle their outline fits in, each
// pixel meeting its ray with the very prism their mesh makes, of `sides` faces around and a flat
// end at each side. The round program's reasons hold for them (a leg's 32 triangles become 2), but
// they are cast as their facets rather than as the true round surface, so their depth is their
// mesh's: the scenery stacks discs and tucks posts behind coins so closely that only the facets,
// lying inside the circle, keep one in front of the other. Lit per pixel with the normal their
// mesh's vertices would give at that angle around.
//
// Unit space is the mesh's: y from -1 to 1, the corners of the sides at radius 0.5 and angles
// 2 pi j / sides (cos in x, sin in z). The rectangle holds both end discs' outlines (the unit
// sphere flattened in y), found from their dual quadrics, and the prism is their hull.
// a_shape.x: the sides. Without its first lines: the #version line and kCastVertexHead.
inline constexpr const char* kPrismVertexBody = R"(
flat out vec3 v_sides;  // sides; the first side's middle (cos, sin), at half a side's angle
flat out vec2 v_turn;   // cos and sin of the angle from one side to the next
void main() {
  mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
  mat4 t = u_view_projection * model;
  mat4 disc = mat4(vec4(0.5, 0.0, 0.0, 0.0), vec4(0.0), vec4(0.0, 0.0, 0.5, 0.0), vec4(0.0, 1.0, 0.0, 1.0));
  vec4 a = Outline(t * disc);
  disc[3].y = -1.0;
  vec4 b = Outline(t * disc);
  Cast(mat3(model), model[3].xyz, t, min(a.xy, b.xy), max(a.zw, b.zw));
  float step = 6.28318531 / a_shape.x;
  v_sides = vec3(a_shape.x, cos(0.5 * step), sin(0.5 * step));
  v_turn = vec2(cos(step), sin(step));
}
)";

// The ray is clipped by every face's plane (n . p <= h) in turn: it enters the prism where it
// crosses the last plane it enters through and leaves at the first it leaves through, and misses
// when it leaves before it enters. How long it stays inside, scaled so its change from pixel to
// pixel measures pixels, gives edge pixels their coverage, as the round program's reach does; but
// where a side runs along the ray that length jumps from pixel to pixel, so the coverage is also
// held to the round cylinder's through the corners, whose measure is smooth everywhere and which
// lies at most half a pixel outside the prism (the level of detail sees to that).
// Without its first lines: "#version 300 es", "precision highp float;", kLighting and
// kCastFragmentHead.
inline constexpr const char* kPrismFragmentBody = R"(
flat in vec3 v_sides;
flat in vec2 v_turn;
float enter = -1e30, leave = 1e30;
bool side = false;  // entered through a side, not an end
void Clip(vec3 o, vec3 d, vec3 n, float h, bool is_side) {
  float along = dot(n, d);
  // A ray along the plane enters at -inf when inside it and at +inf (a miss) when outside.
  float t = (h - dot(n, o)) / (along == 0.0 ? -1e-30 : along);
  if (along <= 0.0) {
    if (t > enter) {
      enter = t;
      side = is_side;
    }
  } else {
    leave = min(leave, t);
  }
}
void main() {
  vec3 o = v_eye, d = v_ray;
  // The sides' planes stand at the middle of each side, 0.5 cos(half a side's angle) from the axis.
  float inner = 0.5 * v_sides.y;
  vec2 around = v_sides.yz;
  int sides = int(v_sides.x + 0.5);
  for (int i = 0; i < sides; ++i) {
    Clip(o, d, vec3(around.x, 0.0, around.y), inner, true);
    around = vec2(around.x * v_turn.x - around.y * v_turn.y, around.y * v_turn.x + around.x * v_turn.y);
  }
  Clip(o, d, vec3(0.0, 1.0, 0.0), 1.0, false);
  Clip(o, d, vec3(0.0, -1.0, 0.0), 1.0, false);
  float reach = leave - enter;
  float coverage = clamp(0.5 + reach / max(fwidth(reach), 1e-20), 0.0, 1.0);
  // The round cylinder's: its side where the ray meets it between the ends, else the end facing
  // the eye.
  float a = max(dot(d.xz, d.xz), 1e-20);
  float b = dot(o.xz, d.xz);
  float side_reach = (b * b - a * (dot(o.xz, o.xz) - 0.25)) / (a * a);
  float side_y = o.y + (-b / a - sqrt(max(side_reach, 0.0))) * d.y;
  float dy = abs(d.y) > 1e-20 ? d.y : 1e-20;
  vec2 across = o.xz + ((o.y >= 0.0 ? 1.0 : -1.0) - o.y) / dy * d.xz;
  float round_reach = abs(side_y) <= 1.0 ? side_reach : 0.25 - dot(across, across);
  coverage = min(coverage, clamp(0.5 + round_reach / max(fwidth(round_reach), 1e-20), 0.0, 1.0));
  if (coverage <= u_min_coverage) discard;
  vec3 hit = o + enter * d;
  // As the mesh's vertices: along a side, outwards at the hit's angle; on an end, straight up or
  // down.
  vec2 out_xz = hit.xz / max(length(hit.xz), 1e-12);
  vec3 normal = side ? vec3(out_xz.x, 0.0, out_xz.y) : vec3(0.0, hit.y > 0.0 ? 1.0 : -1.0, 0.0);
  // A hair farther than the facet itself: cast bodies are drawn before the meshes, and where a
  // facet touches a mesh's face exactly (a post in its coin) the mesh drawn after it wins, as it
  // would against the post's mesh; the depth worked out here and the one the rasterizer
  // interpolates round differently in their last bits, which would let the post through.
  vec4 at = vec4(hit, 1.0);
  gl_FragDepth = clamp(0.5 + 0.5 * dot(v_clip_z, at) / dot(v_clip_w, at) + 1.0 / 1048576.0, 0.0, 1.0);
  o_color = vec4(Light(v_color.rgb, normalize(v_to_normal * normal), normalize(v_to_world * (o - hit))), coverage);
}
)";

}  // namespace engine::render::shaders
