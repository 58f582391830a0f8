#pragma once

// A linked GLSL ES 3.00 program whose uniform locations are looked up once, at creation, so frames
// never search uniforms by name.
//
// Programs made while a ProgramCacheScope is alive are kept compiled in its folder, one file each
// ("program-<name>.bin", other characters than letters and digits as '-'; see
// engine/frame/cache_file.h), and later starts load the driver's binary
// instead of compiling. The file's key is a hash of the driver's vendor, renderer and version
// strings, the program's sources and its attribute bindings: a new driver or changed shaders make
// the file stale and it is compiled and written again. A damaged file, or a binary the driver
// refuses to link, is logged once and compiled as if there were no cache; a folder that cannot be
// written is logged and the program works as compiled. Drivers that offer no binary formats compile
// every time.

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/gl.h"

namespace engine::render {

// While alive (on the thread that owns the GL context), ShaderProgram::Create caches in `folder`;
// an empty folder caches nothing. Scopes do not nest.
class ProgramCacheScope {
 public:
  explicit ProgramCacheScope(std::filesystem::path folder);
  ~ProgramCacheScope();
  ProgramCacheScope(const ProgramCacheScope&) = delete;
  ProgramCacheScope& operator=(const ProgramCacheScope&) = delete;
};

class ShaderProgram {
 public:
  enum class Origin { kCompiled, kFromCache };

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
  Origin origin() const { return origin_; }

 private:
  ShaderProgram() = default;
  GLuint program_ = 0;
  Origin origin_ = Origin::kCompiled;
  std::vector<GLint> locations_;
};

}  // namespace engine::render
