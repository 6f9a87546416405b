// The scenes of the game. A member's name is the name of the scene builder
// it loads, so a scene change never spells a name by hand.
#pragma once

#include <string_view>

namespace cf {

enum class Scene : int { Loading = 0, Home = 1, Main = 2, LevelChallenge = 3, Collection = 4, NewChallenge = 5 };

constexpr std::string_view SceneName(Scene s) {
  switch (s) {
    case Scene::Loading:
      return "Loading";
    case Scene::Home:
      return "Home";
    case Scene::Main:
      return "Main";
    case Scene::LevelChallenge:
      return "LevelChallenge";
    case Scene::Collection:
      return "Collection";
    case Scene::NewChallenge:
      return "NewChallenge";
  }
  return "Main";
}

}  // namespace cf
