#pragma once

// A linked GLSL ES 3.00 program whose uniform locations are looked up once, at creation, so frames
// never search uniforms by name.

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/gl.h"

namespace engine::render {

class ShaderProgram {
 public:
  // Compiles and links; null with a "render: ..." log line (and the driver's message) on failure.
  // `uniforms` are the names Location() indexes, in that order; a name the linker dropped as
  // unused gets location -1, which GL ignores.
  // `attributes` binds vertex attribute names to locations before linking.
  static std::unique_ptr<ShaderProgram> Create(std::string_view name, const char* vertex_source,
                                               const char* fragment_source,
                                               std::initializer_list<std::pair<const char*, GLuint>> attributes,
                                               std::initializer_list<const char*> uniforms);
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  void Use() const { glUseProgram(program_); }
  GLint Location(int index) const { return locations_[static_cast<std::size_t>(index)]; }

 private:
  ShaderProgram() = default;
  GLuint program_ = 0;
  std::vector<GLint> locations_;
};

}  // namespace engine::render
