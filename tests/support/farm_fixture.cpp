#include "tests/support/farm_fixture.h"

#include "engine/anim/animator.h"
#include "engine/core/mesh_renderer.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"

namespace testing_support {

FarmTest::FarmTest() {
  engine::Scene& s = scene();
  ground_ = s.CreateObject("Ground");
  ground_->transform().SetPosition({0.0f, -0.5f, 0.0f});
  ground_->AddComponent<engine::BoxCollider>()->size = {30.0f, 1.0f, 30.0f};

  engine::GameObject* farm = s.CreateObject("Farm");
  engine::GameObject* first = s.CreateObject("FirstCorner", &farm->transform());
  engine::GameObject* second = s.CreateObject("SecondCorner", &farm->transform());
  first->transform().SetPosition({-5.0f, 0.0f, -3.0f});
  second->transform().SetPosition({5.0f, 0.0f, 3.0f});
  restrictions_ = farm->AddComponent<game::FarmRestrictions>();
  restrictions_->SetCorners(&first->transform(), &second->transform());
}

game::AnimalMoving* FarmTest::AddWalker(const engine::Vector3& position, float speed) {
  engine::Scene& s = scene();
  engine::Scene::Batch batch(s);
  engine::GameObject* root = s.CreateObject("Walker");
  root->transform().SetPosition(position);
  root->SetLayer(kAnimalLayer);
  root->AddComponent<engine::Rigidbody>()->freezeRotation = true;
  root->AddComponent<engine::BoxCollider>()->size = {0.8f, 0.8f, 0.8f};
  auto* animator = root->AddComponent<engine::Animator>();
  animator->AddState("Idle", {});
  animator->AddState("Walk", {});
  animator->AddState("Egg", {});

  engine::GameObject* cube = s.CreateObject("CrowdBox", &root->transform());
  cube->transform().SetLocalScale({1.2f, 1.0f, 1.2f});
  auto* box = cube->AddComponent<engine::MeshRenderer>();

  auto* moving = root->AddComponent<game::AnimalMoving>();
  moving->SetSpeeds(speed, 6.0f);
  moving->SetCrowdingBox(box, 1u << kAnimalLayer);
  moving->SetRestrictions(restrictions_);
  return moving;
}

}  // namespace testing_support
