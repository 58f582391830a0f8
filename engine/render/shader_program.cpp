#include "engine/render/shader_program.h"

#include <string>

#include "engine/log/log.h"

namespace engine::render {
namespace {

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

}  // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::Create(
    std::string_view name, const char* vertex_source, const char* fragment_source,
    std::initializer_list<std::pair<const char*, GLuint>> attributes, std::initializer_list<const char*> uniforms) {
  const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertex_source);
  const GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragment_source);
  if (vs == 0 || fs == 0) {
    glDeleteShader(vs);
    glDeleteShader(fs);
    return nullptr;
  }
  std::unique_ptr<ShaderProgram> program(new ShaderProgram());
  program->program_ = glCreateProgram();
  glAttachShader(program->program_, vs);
  glAttachShader(program->program_, fs);
  for (const auto& [attribute, location] : attributes) {
    glBindAttribLocation(program->program_, location, attribute);
  }
  glLinkProgram(program->program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program->program_, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    LogError("render", std::string(name) + " shader does not link: " + InfoLog(program->program_, true));
    return nullptr;
  }
  for (const char* uniform : uniforms) {
    program->locations_.push_back(glGetUniformLocation(program->program_, uniform));
  }
  return program;
}

ShaderProgram::~ShaderProgram() { glDeleteProgram(program_); }

}  // namespace engine::render
