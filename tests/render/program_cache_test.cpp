// Compiled shader programs kept in a cache folder, on the real GL backend through SDL's offscreen
// driver: whatever state the cache is in (missing, current, stale, damaged, refused by the driver),
// the program that comes back draws what its sources say.
#include "engine/render/shader_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/frame/cache_file.h"
#include "engine/log/log.h"
#include "engine/render/device.h"
#include "engine/render/driver_pin.h"
#include "engine/render/gl.h"

namespace {

namespace fs = std::filesystem;
using namespace engine::render;

// A triangle over the whole target, from the vertex index alone: no buffers to set up.
constexpr const char* kVertex = R"(#version 300 es
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  gl_Position = vec4(p, 0.0, 1.0);
}
)";
constexpr const char* kTinted = R"(#version 300 es
precision mediump float;
uniform vec4 u_tint;
out vec4 o_color;
void main() { o_color = u_tint; }
)";
// The same program changed: it turns the tint round.
constexpr const char* kTurned = R"(#version 300 es
precision mediump float;
uniform vec4 u_tint;
out vec4 o_color;
void main() { o_color = vec4(u_tint.bgr, 1.0); }
)";

std::vector<std::uint8_t> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncation matters when the bytes got fewer: after a resize to 30 the file holds 30 bytes, with
// no old tail behind them. The temporary stream closes at the end of the statement, so the next
// Make reads a finished file.
void Put(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                static_cast<std::streamsize>(bytes.size()));
}

// One GL device serves the whole suite, while each test that is not skipped starts without a cache
// folder. Tests judge a program twice: by where its origin says it came from, and by the pixel
// Draws reads back.
class ProgramCache : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DeviceOptions options;
    options.width = 8;
    options.height = 8;
    options.offscreen = true;
    // Ownership passes from the unique_ptr to the static pointer, and TearDownTestSuite deletes
    // it. If creation failed the pointer is null, which SetUp turns into a skip.
    device_ = RenderDevice::Create(options).release();
    PinGlDrivers();
  }
  static void TearDownTestSuite() {
    delete device_;
    device_ = nullptr;
  }
  void SetUp() override {
    if (device_ == nullptr) GTEST_SKIP() << "no GL ES 3 context could be made (see the render: line above)";
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    // OpenGL ES 3 lets a driver offer zero binary formats. Nothing could then be loaded back, and
    // every kFromCache expectation would fail.
    if (formats == 0) GTEST_SKIP() << "the driver offers no program binaries; programs are always compiled";
    // The process id keeps test runs going on at the same time out of each other's folders.
    // Removing the folder first drops leftovers of an earlier run that had the same id.
    folder_ = fs::temp_directory_path() / ("program_cache_test_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The scope ends when Make returns, so it covers this one Create call. u_tint is the first name
  // in the uniform list, which is why Draws sets it through Location(0).
  std::unique_ptr<ShaderProgram> Make(const char* fragment) {
    const ProgramCacheScope scope(folder_);
    return ShaderProgram::Create("probe", kVertex, fragment, {}, {"u_tint"});
  }
  fs::path File() const { return folder_ / "program-probe.bin"; }

  // The colour `program` draws with the tint (0.8, 0.4, 0.2), read back from a target of its own.
  static glm::ivec3 Draws(const ShaderProgram& program) {
    GLuint framebuffer = 0, colour = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glViewport(0, 0, 4, 4);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Black equals neither kTint nor kTurnedTint, so a draw that leaves the target untouched fails
    // the comparison.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    program.Use();
    glUniform4f(program.Location(0), 0.8f, 0.4f, 0.2f, 1.0f);
    glBindVertexArray(0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::uint8_t pixel[4] = {};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return {pixel[0], pixel[1], pixel[2]};
  }

  static RenderDevice* device_;
  fs::path folder_;
};
RenderDevice* ProgramCache::device_ = nullptr;

// An 8-bit channel holds the value times 255: 0.8 gives 204, 0.4 gives 102 and 0.2 gives 51.
// kTurned swaps red and blue, so those two channels tell the programs apart while green stays 102.
const glm::ivec3 kTint{204, 102, 51};
const glm::ivec3 kTurnedTint{51, 102, 204};

TEST_F(ProgramCache, TheSecondMakeLoadsTheDriversBinaryAndDrawsTheSame) {
  engine::LogCapture log;
  std::unique_ptr<ShaderProgram> first = Make(kTinted);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->origin(), ShaderProgram::Origin::kCompiled);
  ASSERT_TRUE(fs::exists(File()));
  std::unique_ptr<ShaderProgram> second = Make(kTinted);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->origin(), ShaderProgram::Origin::kFromCache);
  EXPECT_EQ(Draws(*first), kTint);
  EXPECT_EQ(Draws(*second), kTint) << "uniform locations are found in a loaded binary too";
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST_F(ProgramCache, ChangedSourcesAreCompiledAndCachedAnew) {
  // Leaves a file under the same program name but from other sources. The log capture starts
  // afterwards, so it covers what happens when kTurned meets that file.
  ASSERT_NE(Make(kTinted), nullptr);
  engine::LogCapture log;
  std::unique_ptr<ShaderProgram> changed = Make(kTurned);
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->origin(), ShaderProgram::Origin::kCompiled);
  EXPECT_EQ(Draws(*changed), kTurnedTint);
  EXPECT_TRUE(log.Lines().empty()) << "a stale cache is no news: " << log.Lines().front();
  // A load from the cache that draws the turned colour shows that the stale file was replaced, not
  // merely passed over.
  std::unique_ptr<ShaderProgram> again = Make(kTurned);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->origin(), ShaderProgram::Origin::kFromCache);
  EXPECT_EQ(Draws(*again), kTurnedTint);
}

TEST_F(ProgramCache, DamagedOrRefusedBinariesAreCompiledWithOneLogLine) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* line;
  };
  const auto resealed = [this](const std::function<void(std::vector<std::uint8_t>&)>& change) {
    // Rewritten under its own key with a matching hash, so only the driver can tell.
    std::uint64_t key = 0;
    // The key is lifted from bytes 8 to 15 of the file, so the test need not know how it is
    // computed. The hit required below would fail if those bytes were not the key.
    std::memcpy(&key, Bytes(File()).data() + 8, sizeof key);
    std::vector<std::uint8_t> payload;
    ASSERT_EQ(ReadCacheFile(File(), "PLPROG", key, payload), CacheRead::kHit);
    change(payload);
    std::string error;
    ASSERT_TRUE(WriteCacheFile(File(), "PLPROG", key, payload, error)) << error;
  };
  // The first two cases change the file without resealing it, so its contents no longer fit
  // together. The other two reseal a changed payload: one leaves bytes 0 to 3 alone and alters all
  // the rest, the other alters byte 0 alone, and each expects its own message. XOR with a nonzero
  // value is sure to change a byte.
  const std::vector<Case> cases = {
      {"a flipped byte", [this] { auto b = Bytes(File()); b[b.size() / 2] ^= 0x10; Put(File(), b); },
       "render: the cached probe program " },
      {"cut short", [this] { auto b = Bytes(File()); b.resize(30); Put(File(), b); }, "is damaged; compiling it again"},
      {"a binary the driver refuses",
       [&] { resealed([](std::vector<std::uint8_t>& p) { for (std::size_t i = 4; i < p.size(); ++i) p[i] ^= 0x5A; }); },
       "render: the driver refused the cached probe program; compiling it again"},
      {"a format the driver does not offer",
       [&] { resealed([](std::vector<std::uint8_t>& p) { p[0] ^= 0x77; }); },
       "render: the driver no longer offers the format of the cached probe program; compiling it again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    ASSERT_NE(Make(kTinted), nullptr);
    c.spoil();
    // Capturing starts after the spoiling, so the single line counted below comes from the Make
    // that meets the bad file.
    engine::LogCapture log;
    std::unique_ptr<ShaderProgram> program = Make(kTinted);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->origin(), ShaderProgram::Origin::kCompiled);
    EXPECT_EQ(Draws(*program), kTint);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(c.line)) << (log.Lines().empty() ? "" : log.Lines()[0]);
    std::unique_ptr<ShaderProgram> again = Make(kTinted);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->origin(), ShaderProgram::Origin::kFromCache) << "the compiled program was written back";
    EXPECT_EQ(Draws(*again), kTint);
  }
}

TEST_F(ProgramCache, AFolderThatCannotBeWrittenStillGivesWorkingPrograms) {
  fs::create_directories(folder_);
  // A regular file stands where a parent folder is needed, so creating the cache folder fails even
  // for a user whom permission bits would not stop.
  Put(folder_ / "blocked", {1});
  engine::LogCapture log;
  // This scope is held across both passes, where Make would open a new one per call; the count of
  // one log line depends on that.
  const ProgramCacheScope scope(folder_ / "blocked" / "cache");
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<ShaderProgram> program = ShaderProgram::Create("probe", kVertex, kTinted, {}, {"u_tint"});
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(Draws(*program), kTint);
  }
  EXPECT_EQ(log.Lines().size(), 1u) << "said once per scope, not per program";
  EXPECT_TRUE(log.Contains("render: cannot keep compiled shader programs (probe): cannot make"));
}

}  // namespace
