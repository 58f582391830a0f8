/*
 * Builds GL programs from source and, while a ProgramCacheScope lives, keeps their linked binaries
 * on disk so a later start can skip compiling. Create first tries the cache file, whose key must
 * match the driver and the sources. If that yields no program, it compiles, links and writes the
 * binary back. Both routes then look up the uniforms, so callers see no difference but the origin.
 * The scope and Create share g_cache, and all of it needs a current GL context.
 */
#include "engine/render/shader_program.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "engine/frame/cache_file.h"
#include "engine/log/log.h"

namespace engine::render {
namespace {

// Raised whenever the cache's layout changes, so older files read as stale.
constexpr std::uint32_t kCacheVersion = 1;
constexpr const char* kCacheMagic = "PLPROG";

// State of the living scope, on the heap so that a null g_cache can mean that nothing is cached.
struct ActiveCache {
  std::filesystem::path folder;
  // Set at the first failed write, so an unwritable folder gives one warning per scope instead of
  // one per program.
  bool warnedWrite = false;
};
ActiveCache* g_cache = nullptr;

// The length GL reports counts the terminator. With no log it is 0: the string then holds one zero
// byte, GL writes nothing into it, and the trimming loop leaves it empty.
std::string InfoLog(GLuint object, bool is_program) {
  GLint length = 0;
  if (is_program) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  if (is_program) {
    glGetProgramInfoLog(object, length, nullptr, log.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, log.data());
  }
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) {
    log.pop_back();
  }
  return log;
}

// Returns 0, which never names a shader, after logging the driver's message; the failed shader is
// already deleted by then.
GLuint Compile(std::string_view name, GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    LogError("render", std::string(name) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                           " shader does not compile: " + InfoLog(shader, false));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

bool Linked(GLuint program) {
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  return ok == GL_TRUE;
}

std::uint64_t HashGlString(GLenum which, std::uint64_t seed) {
  const auto* text = reinterpret_cast<const char*>(glGetString(which));
  // The terminator too, so "ab" + "c" and "a" + "bc" differ.
  return text ? HashBytes(text, std::char_traits<char>::length(text) + 1, seed) : HashText("?", seed);
}

// What a binary depends on: the driver that made it and everything the program is made from.
std::uint64_t CacheKey(std::string_view name, const char* vertex_source, const char* fragment_source,
                       std::initializer_list<std::pair<const char*, GLuint>> attributes) {
  // Each hash seeds the next, so the result depends on the order of the parts as well as on their
  // content. Reordering these steps makes existing cache files stale.
  std::uint64_t key = HashBytes(&kCacheVersion, sizeof kCacheVersion);
  for (GLenum which : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) key = HashGlString(which, key);
  // The name as given, not the file's stem: "ui glyph" and "ui-glyph" share program-ui-glyph.bin,
  // but their keys differ, so neither loads the other's binary.
  key = HashText(name, key);
  key = HashBytes(vertex_source, std::char_traits<char>::length(vertex_source) + 1, key);
  key = HashBytes(fragment_source, std::char_traits<char>::length(fragment_source) + 1, key);
  for (const auto& [attribute, location] : attributes) {
    key = HashBytes(attribute, std::char_traits<char>::length(attribute) + 1, key);
    key = HashBytes(&location, sizeof location, key);
  }
  return key;
}

bool DriverOffersFormat(GLenum format) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
  if (count <= 0) return false;
  std::vector<GLint> formats(static_cast<std::size_t>(count));
  glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, formats.data());
  return std::find(formats.begin(), formats.end(), static_cast<GLint>(format)) != formats.end();
}

bool DriverOffersBinaries() {
  GLint count = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
  return count > 0;
}

// The program from a cached binary, or 0 (logged when the file was there but of no use).
GLuint LoadCached(std::string_view name, const std::filesystem::path& file, std::uint64_t key) {
  std::vector<std::uint8_t> payload;
  const CacheRead read = ReadCacheFile(file, kCacheMagic, key, payload);
  // Ordinary cases, such as a first start or a changed shader, so they pass without a warning.
  if (read == CacheRead::kMissing || read == CacheRead::kStale) return 0;
  CacheReader in(payload);
  std::uint32_t format = 0;
  if (read == CacheRead::kDamaged || !in.U32(format) || in.Remaining() == 0) {
    LogWarning("render", "the cached " + std::string(name) + " program " + file.string() +
                             " is damaged; compiling it again");
    return 0;
  }
  // Asked beforehand because glProgramBinary raises a GL error for a format the driver does not
  // list.
  if (!DriverOffersFormat(format)) {
    LogWarning("render", "the driver no longer offers the format of the cached " + std::string(name) +
                             " program; compiling it again");
    return 0;
  }
  const GLuint program = glCreateProgram();
  // The payload is the 4-byte format, then the binary: of 1004 bytes, the 1000 from offset 4 on go
  // to the driver. StoreCached writes the same layout.
  glProgramBinary(program, format, payload.data() + sizeof format, static_cast<GLsizei>(in.Remaining()));
  // glProgramBinary reports a refusal through the link status, just as glLinkProgram does.
  if (Linked(program)) return program;
  glDeleteProgram(program);
  // A refusal may leave an error behind; it is not the frame's.
  while (glGetError() != GL_NO_ERROR) {
  }
  LogWarning("render", "the driver refused the cached " + std::string(name) + " program; compiling it again");
  return 0;
}

// Call only while g_cache is set, as it is read without a check when a write fails. A program that
// yields no binary is skipped silently.
void StoreCached(std::string_view name, GLuint program, const std::filesystem::path& file, std::uint64_t key) {
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::vector<std::uint8_t> payload(sizeof(std::uint32_t) + static_cast<std::size_t>(length));
  GLenum format = 0;
  GLsizei written = 0;
  glGetProgramBinary(program, length, &written, &format, payload.data() + sizeof(std::uint32_t));
  if (written <= 0) return;
  const auto format32 = static_cast<std::uint32_t>(format);
  std::copy_n(reinterpret_cast<const std::uint8_t*>(&format32), sizeof format32, payload.begin());
  // Cut to what the driver really wrote, which may be less than the length it announced.
  payload.resize(sizeof(std::uint32_t) + static_cast<std::size_t>(written));
  std::string error;
  if (!WriteCacheFile(file, kCacheMagic, key, payload, error) && !g_cache->warnedWrite) {
    g_cache->warnedWrite = true;
    LogWarning("render", "cannot keep compiled shader programs (" + std::string(name) + "): " + error);
  }
}

}  // namespace

ProgramCacheScope::ProgramCacheScope(std::filesystem::path folder) {
  g_cache = folder.empty() ? nullptr : new ActiveCache{std::move(folder)};
}

ProgramCacheScope::~ProgramCacheScope() {
  delete g_cache;
  g_cache = nullptr;
}

std::unique_ptr<ShaderProgram> ShaderProgram::Create(
    std::string_view name, const char* vertex_source, const char* fragment_source,
    std::initializer_list<std::pair<const char*, GLuint>> attributes, std::initializer_list<const char*> uniforms) {
  std::unique_ptr<ShaderProgram> program(new ShaderProgram());
  // Decided once, so that loading, the retrievable hint and storing agree for the whole call.
  const bool caching = g_cache != nullptr && DriverOffersBinaries();
  std::filesystem::path file;
  std::uint64_t key = 0;
  if (caching) {
    // "ui glyph" -> program-ui-glyph.bin: names stay plain file names.
    std::string stem(name);
    // The cast matters: isalnum is undefined for negative values, which a plain char above 127 can
    // have.
    for (char& c : stem)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    file = g_cache->folder / ("program-" + stem + ".bin");
    key = CacheKey(name, vertex_source, fragment_source, attributes);
    program->program_ = LoadCached(name, file, key);
    if (program->program_ != 0) program->origin_ = Origin::kFromCache;
  }

  if (program->program_ == 0) {
    // Both stages are compiled before either is checked, so one run logs the errors of both.
    const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertex_source);
    const GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragment_source);
    if (vs == 0 || fs == 0) {
      // One of the two may be 0, which glDeleteShader ignores.
      glDeleteShader(vs);
      glDeleteShader(fs);
      return nullptr;
    }
    program->program_ = glCreateProgram();
    glAttachShader(program->program_, vs);
    glAttachShader(program->program_, fs);
    // Bindings take effect at the next link, so they must come before glLinkProgram.
    for (const auto& [attribute, location] : attributes) {
      glBindAttribLocation(program->program_, location, attribute);
    }
    // Also read at link time: it tells the driver that StoreCached will ask for the binary.
    if (caching) glProgramParameteri(program->program_, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(program->program_);
    // Still attached, so GL only marks them and frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!Linked(program->program_)) {
      LogError("render", std::string(name) + " shader does not link: " + InfoLog(program->program_, true));
      // The unique_ptr's destructor deletes the program that failed to link.
      return nullptr;
    }
    if (caching) StoreCached(name, program->program_, file, key);
  }
  // Done for cached programs too. Pushing in list order, with -1 for dropped names, keeps
  // Location's indices in step with `uniforms`.
  for (const char* uniform : uniforms) {
    program->locations_.push_back(glGetUniformLocation(program->program_, uniform));
  }
  return program;
}

// When compiling failed program_ is still 0, which glDeleteProgram ignores.
ShaderProgram::~ShaderProgram() { glDeleteProgram(program_); }

}  // namespace engine::render
