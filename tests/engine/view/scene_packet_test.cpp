/*
 * Builds small scenes, turns each into a frame packet and checks what the packet holds. A packet
 * has one pass per active camera, and each pass carries its own meshes, shadows, labels, outlines,
 * billboards and lights, with the canvas output kept beside the passes. The fixture supplies
 * cameras and two-piece models, so expected mesh counts are twice the number of visible models.
 * Scenes with particles or canvases run a frame before building. The last test reuses one packet
 * to show that refilling it needs no new memory.
 */
#include "engine/view/scene_packet.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/camera.h"
#include "engine/core/light.h"
#include "engine/core/mesh_renderer.h"
#include "engine/core/screen.h"
#include "engine/core/blob_shadow.h"
#include "engine/core/outline.h"
#include "engine/fx/particle_effect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/core/world_text.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/scene_fixture.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;
using engine::render::FramePacket;

// A layer is a bit position in a camera's culling mask, so it is used below as 1u << 8.
constexpr int kGroundLayer = 8;

class ScenePacketTest : public testing_support::SceneTest {
 protected:
  // The small, uneven size makes pixel viewports easy to work out and would expose swapped width
  // and height.
  ScenePacketTest() { engine::Screen::SetSize(200, 400); }

  engine::Camera* AddCamera(const char* name, float depth) {
    auto* camera = scene().CreateObject(name)->AddComponent<engine::Camera>();
    camera->depth = depth;
    return camera;
  }

  // A renderer with two material slots and one piece per slot, the second piece lifted by one.
  engine::MeshRenderer* AddModel(const char* name, Vector3 position, engine::Transform* parent = nullptr) {
    GameObject* o = scene().CreateObject(name, parent);
    o->transform().SetPosition(position);
    auto* r = o->AddComponent<engine::MeshRenderer>();
    // Slot 0 is red and slot 1 is blue, so a mesh's colour shows which slot it was drawn with.
    r->materials = {{Color(1, 0, 0), {}}, {Color(0, 0, 1), {}}};
    // The fields are the primitive, the flat-shading switch, the matrix within the object and the
    // material slot.
    r->pieces.push_back({engine::Primitive::Box, false, glm::mat4(1.0f), 0});
    r->pieces.push_back(
        {engine::Primitive::Sphere, true, glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0)), 1});
    return r;
  }

  // Each call starts from an empty packet; the allocation test avoids this helper because it has
  // to keep the buffers between builds.
  FramePacket Build() {
    FramePacket packet;
    engine::render::BuildScenePacket(scene(), packet);
    return packet;
  }
};

TEST_F(ScenePacketTest, OnePassPerActiveCameraInDepthOrder) {
  auto* front = AddCamera("Front", 5.0f);
  // The viewport is in fractions of the screen: 0.5 and 0.25 of 200 by 400 give the pixel rect
  // 100, 0, 100, 100 checked below.
  front->viewport = {0.5f, 0.0f, 0.5f, 0.25f};
  front->clearColor.reset();
  auto* back = AddCamera("Back", -1.0f);
  // Its depth lies between the other two, so if it were not skipped it would show up as a pass in
  // the middle.
  AddCamera("Off", 0.0f)->gameObject()->SetActive(false);
  back->gameObject()->transform().SetPosition({0, 2, -5});

  FramePacket packet = Build();
  ASSERT_EQ(packet.passes.size(), 2u);
  EXPECT_EQ(packet.size, glm::ivec2(200, 400));
  // The cameras were created front first, so finding the back camera here proves sorting by depth,
  // not creation order.
  const auto& first = packet.passes[0];
  const auto& second = packet.passes[1];
  EXPECT_LT(first.depth, second.depth);
  EXPECT_EQ(first.view, back->ViewMatrix());
  EXPECT_EQ(first.projection, back->ProjectionMatrix());
  ASSERT_TRUE(first.clear.has_value());
  EXPECT_EQ(*first.clear, back->clearColor->ToVec4());
  EXPECT_EQ(second.viewport, glm::ivec4(100, 0, 100, 100));
  EXPECT_FALSE(second.clear.has_value()) << "a camera without a clear colour draws over what is below";
}

TEST_F(ScenePacketTest, PiecesArePlacedByTheObjectAndColouredByTheirSlot) {
  AddCamera("Camera", 0);
  engine::MeshRenderer* model = AddModel("Model", {1, 2, 3});
  model->transform().SetLocalScale({2, 2, 2});
  model->pieces.push_back({engine::Primitive::Cone, false, glm::mat4(1.0f), 7});  // no such slot

  FramePacket packet = Build();
  const auto& meshes = packet.passes.at(0).meshes;
  ASSERT_EQ(meshes.size(), 3u);
  EXPECT_EQ(meshes[0].mesh.primitive, engine::render::Primitive::Box);
  EXPECT_EQ(meshes[0].color, glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(meshes[1].mesh.primitive, engine::render::Primitive::Sphere);
  EXPECT_EQ(meshes[1].mesh.shading, engine::render::Shading::Flat);
  EXPECT_EQ(meshes[1].color, glm::vec4(0, 0, 1, 1));
  // The lifted piece sits one local unit up, scaled by two: world y 2 + 2.
  EXPECT_EQ(glm::vec3(meshes[1].model[3]), glm::vec3(1, 4, 3));
  EXPECT_EQ(meshes[2].color, glm::vec4(1, 0, 0, 1)) << "a missing slot falls back to the first";
}

TEST_F(ScenePacketTest, CamerasDrawOnlyTheLayersTheyCullFor) {
  AddCamera("Everything", 0);
  // Clears only bit 8, so this camera still draws the animal on its own layer.
  AddCamera("NoGround", 1)->cullingMask = ~(1u << kGroundLayer);
  GameObject* ground = AddModel("Ground", {0, 0, 0})->gameObject();
  ground->SetLayer(kGroundLayer);
  // The shadow and the label sit on the same object as the ground's mesh, so all three have to
  // follow its layer.
  ground->AddComponent<engine::BlobShadow>();
  ground->AddComponent<engine::WorldText>()->text = "grass";
  AddModel("Animal", {0, 0, 0});

  FramePacket packet = Build();
  ASSERT_EQ(packet.passes.size(), 2u);
  // Two models with two pieces each; the second camera loses the ground's two and keeps the
  // animal's.
  EXPECT_EQ(packet.passes[0].meshes.size(), 4u);
  EXPECT_EQ(packet.passes[0].shadows.size(), 1u);
  EXPECT_EQ(packet.passes[0].texts.size(), 1u);
  EXPECT_EQ(packet.passes[1].meshes.size(), 2u);
  EXPECT_TRUE(packet.passes[1].shadows.empty());
  EXPECT_TRUE(packet.passes[1].texts.empty());
}

TEST_F(ScenePacketTest, InactiveObjectsAndDisabledRenderersDrawNothing) {
  AddCamera("Camera", 0);
  AddModel("Hidden", {0, 0, 0})->gameObject()->SetActive(false);
  AddModel("Disabled", {0, 0, 0})->SetEnabled(false);
  GameObject* parent = scene().CreateObject("Parent");
  // The child is itself active; only its parent's state hides it, so the build has to respect the
  // whole chain of parents.
  AddModel("Child", {0, 0, 0}, &parent->transform());
  parent->SetActive(false);

  EXPECT_TRUE(Build().passes.at(0).meshes.empty());
}

TEST_F(ScenePacketTest, OutlineSurroundsTheObjectWithItsActiveChildren) {
  AddCamera("Camera", 0);
  engine::MeshRenderer* body = AddModel("Body", {0, 0, 0});
  AddModel("Head", {0, 1, 0}, &body->transform());
  AddModel("Hat", {0, 2, 0}, &body->transform())->gameObject()->SetActive(false);
  auto* outline = body->gameObject()->AddComponent<engine::Outline>();
  outline->color = Color(1, 1, 0);
  // A disabled outline must add no entry, yet its object still draws its own two meshes.
  AddModel("Bystander", {3, 0, 0})->gameObject()->AddComponent<engine::Outline>()->SetEnabled(false);

  FramePacket packet = Build();
  const auto& pass = packet.passes.at(0);
  ASSERT_EQ(pass.outlines.size(), 1u);
  EXPECT_EQ(pass.outlines[0].partCount, 4u) << "body and head, two pieces each; the hidden hat is left out";
  EXPECT_EQ(pass.outlines[0].color, glm::vec4(1, 1, 0, 1));
  EXPECT_GT(pass.outlines[0].width, 0.0f);
  EXPECT_EQ(pass.outlineParts.size(), 4u);
  // Body, head and bystander give two meshes each; the inactive hat gives none.
  EXPECT_EQ(pass.meshes.size(), 6u) << "the outline adds a rim; the parts still draw as meshes";
}

TEST_F(ScenePacketTest, ShadowsLightParticlesAndLabelsComeFromTheirComponents) {
  AddCamera("Camera", 0);
  GameObject* sun = scene().CreateObject("Sun");
  // Turning 90 degrees about x points the forward axis straight down, hence the expected direction
  // y of -1.
  sun->transform().SetRotation(engine::math::Euler(90, 0, 0));
  auto* light = sun->AddComponent<engine::DirectionalLight>();
  light->intensity = 0.7f;
  light->skyColor = Color(0.1f, 0.2f, 0.3f);

  GameObject* animal = scene().CreateObject("Animal");
  animal->transform().SetPosition({2, 3, 4});
  // Width and depth are scaled by 1.5 while height stays 1, so the shadow radius becomes 0.4 * 1.5
  // = 0.6.
  animal->transform().SetLocalScale({1.5f, 1, 1.5f});
  auto* shadow = animal->AddComponent<engine::BlobShadow>();
  shadow->radius = 0.4f;
  // Twice the full strength, to show that the packet holds it clamped to 1.
  shadow->strength = 2.0f;
  animal->AddComponent<engine::WorldText>()->text = "Moo";
  auto* hearts = animal->AddComponent<engine::ParticleEffect>();
  hearts->shape = engine::ParticleShape::Heart;
  hearts->burst = 5;
  // The frame lets the burst spawn its particles; without any, the billboard check below would
  // have nothing to compare.
  Frames(1);

  FramePacket packet = Build();
  const auto& pass = packet.passes.at(0);
  EXPECT_NEAR(pass.lights.sun.direction.y, -1.0f, 1e-5f) << "the sun shines along its forward";
  EXPECT_FLOAT_EQ(pass.lights.sun.intensity, 0.7f);
  EXPECT_EQ(pass.lights.ambient.sky, glm::vec3(0.1f, 0.2f, 0.3f));

  ASSERT_EQ(pass.shadows.size(), 1u);
  EXPECT_NEAR(pass.shadows[0].position.x, 2.0f, 1e-5f);
  EXPECT_NEAR(pass.shadows[0].position.y, 0.0f, 0.05f) << "on the ground, not at the animal's height";
  EXPECT_FLOAT_EQ(pass.shadows[0].radius, 0.6f) << "grows with the object";
  EXPECT_FLOAT_EQ(pass.shadows[0].strength, 1.0f);

  ASSERT_EQ(pass.texts.size(), 1u);
  EXPECT_EQ(pass.texts[0].text, "Moo");
  EXPECT_EQ(pass.texts[0].position, glm::vec3(2, 3, 4));

  ASSERT_EQ(pass.billboards.size(), hearts->particles().size());
  // Equal sizes would also hold for two empty lists, so this rules that out before the first
  // billboard is read.
  ASSERT_FALSE(pass.billboards.empty());
  EXPECT_EQ(pass.billboards[0].shape, engine::render::SpriteShape::Heart);
}

TEST_F(ScenePacketTest, CanvasesFollowThePasses) {
  AddCamera("Camera", 0);
  GameObject* hud = scene().CreateObject("HUD");
  hud->AddComponent<engine::Canvas>();
  auto* panel = scene().CreateObject("Panel", &hud->transform())->AddComponent<engine::RectTransform>();
  panel->gameObject()->AddComponent<engine::Image>();
  Frames(1);

  // Only emptiness is checked: the image's panel under the canvas must leave something in the
  // packet's UI part.
  EXPECT_FALSE(Build().ui.empty());
}

TEST_F(ScenePacketTest, ASteadySceneRefillsThePacketWithoutAllocating) {
  AddCamera("Camera", 0);
  for (int i = 0; i < 10; ++i) {
    engine::MeshRenderer* r = AddModel("Model", {static_cast<float>(i), 0, 0});
    r->gameObject()->AddComponent<engine::BlobShadow>();
    // The text is too long for a string's inline buffer, so building a fresh copy of it would
    // allocate and be counted; reusing the packet's old string would not.
    r->gameObject()->AddComponent<engine::WorldText>()->text = "a name long enough to live on the heap";
  }
  GameObject* outlined = AddModel("Outlined", {0, 0, 5})->gameObject();
  AddModel("Part", {0, 1, 5}, &outlined->transform());
  outlined->AddComponent<engine::Outline>();
  Frames(1);

  FramePacket packet;
  engine::render::BuildScenePacket(scene(), packet);
  // The same packet is filled twice before measuring, so its buffers have grown to the size this
  // scene needs.
  engine::render::BuildScenePacket(scene(), packet);
  // Nothing but the third build may come between the two readings of the counter, or its
  // allocations would be counted too.
  const auto before = testing_support::AllocationCount();
  engine::render::BuildScenePacket(scene(), packet);
  EXPECT_EQ(testing_support::AllocationCount() - before, 0u);
  // Ten models, the outlined one and its part make 12, at two pieces each. This also shows that a
  // refill replaces the old contents: appending over three builds would give 72.
  EXPECT_EQ(packet.passes.at(0).meshes.size(), 24u);
}

}  // namespace
