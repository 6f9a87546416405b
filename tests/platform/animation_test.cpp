/*
 * Exercises the animator from three sides: playback, event dispatch and the JSON controller
 * loader. The playback tests load a data file into the process-wide controller registry, build a
 * parent object with a child that carries the animator, and then move time on through Step for
 * whole frames or Advance for a single animator. Events raised by the child travel up to recording
 * components, whose logs are compared with expected names, counts and frames. The loader tests
 * work on text instead: they break a good controller in one place at a time and look for the
 * matching error. Registry, log capture and time scale are shared by the tests, so they are set or
 * cleared where a result depends on them.
 */
#include "platform/animation.h"

#include <gmock/gmock.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace cf {
namespace {

using Json = nlohmann::ordered_json;

// Records which named events reached it and in which frame.
class Recorder : public Component, public AnimationEventReceiver {
 public:
  std::vector<std::pair<std::string, uint64_t>> calls;
  void Listen(std::initializer_list<const char*> names) {
    // Each handler keeps the bare pointer n, not a copy of the text, so the names passed in must
    // outlive the component. String literals do.
    for (const char* n : names) On(n, [this, n] { calls.emplace_back(n, Time::frameCount()); });
  }
  int Count(const std::string& n) const {
    int c = 0;
    // The comparison yields 0 or 1, so the sum is the number of calls with that name.
    for (const auto& call : calls) c += call.first == n;
    return c;
  }
};

class AnimationTest : public test::WorldTest {
 protected:
  static constexpr double kDt = 0.125;  // exact in binary, so event frames are exact

  void SetUp() override {
    WorldTest::SetUp();
    // Emptied before loading, so a lookup by name can find nothing but what this data file
    // defines. The fatal assertion in SetUp keeps the test body from running without its
    // controllers.
    AnimatorControllers::Clear();
    ASSERT_TRUE(AnimatorControllers::LoadFile(CF_SOURCE_DIR "/tests/platform/data/test_animations.json"));
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the world with its animators goes first, then the
    // controllers they were given by name.
    WorldTest::TearDown();
    AnimatorControllers::Clear();
  }

  // A unit whose animated model is a child, the usual shape of a soldier.
  struct Unit {
    GameObject* root;
    Recorder* receiver;
    Animator* anim;
  };
  // Builds the pair with the receiver on the root and the animator on the child, so an event has
  // to climb one level to be recorded. The controller name may be unknown: the unit is still
  // returned, and BadNamesAreReportedAndChangeNothing relies on that.
  Unit MakeUnit(const char* controller) {
    GameObject* root = GameObject::Create("Unit");
    auto* rec = root->AddComponent<Recorder>();
    GameObject* model = GameObject::Create("Model", root->transform());
    auto* anim = model->AddComponent<Animator>();
    anim->SetController(controller);
    return {root, rec, anim};
  }
};

TEST_F(AnimationTest, TriggerEntersStateAndEventsFireAtTheirTimes) {
  Unit u = MakeUnit("TestSoldier");
  u.receiver->Listen({"OnAttack", "OnAttackEnd"});
  // The default state is in place as soon as the controller is set, before any frame has run.
  EXPECT_EQ(u.anim->stateName(), "Idle");

  u.anim->SetTrigger("Attack");
  Step(1, kDt);
  EXPECT_EQ(u.anim->stateName(), "Attack");
  EXPECT_FALSE(u.anim->GetTrigger("Attack")) << "the transition consumes its trigger";
  // The transition is taken before the frame's time is applied, so the new state already gets this
  // step: 0.125 s of a 1 s clip is 0.125. Were time applied first, this would read 0.
  EXPECT_FLOAT_EQ(u.anim->GetCurrentStateInfo().normalizedTime, 0.125f);

  Step(7, kDt);
  // 1 s clip: the hit at 0.5 lands in frame 4, the end at 1.0 in frame 8,
  // which also enters the follow-up state.
  using Calls = std::vector<std::pair<std::string, uint64_t>>;
  // The whole list is compared, so an extra, missing or swapped event fails as well as one in the
  // wrong frame.
  EXPECT_EQ(u.receiver->calls, (Calls{{"OnAttack", 4}, {"OnAttackEnd", 8}}));
  EXPECT_EQ(u.anim->stateName(), "Idle");
  // Eight steps of 0.125 s make exactly 1 s, so nothing is left over for Idle and it starts at its
  // beginning.
  EXPECT_NEAR(u.anim->phase(), 0.0f, 1e-6f);

  // Time left over past the end of a one-shot clip runs on in its follow-up.
  u.anim->SetTrigger("Attack");
  // Advance moves this animator alone and takes the pending trigger too. Of the 1.25 s, Attack
  // uses 1 s and the remaining 0.25 s goes to Idle within the same call.
  u.anim->Advance(1.25f);
  EXPECT_EQ(u.anim->stateName(), "Idle");
  EXPECT_FLOAT_EQ(u.anim->GetCurrentStateInfo().normalizedTime, 0.25f);
}

TEST_F(AnimationTest, LoopingEventsFireEveryLoopAtTheEffectiveRate) {
  struct Case {
    float speed, timeScale, atkSpeed;
    // For a clip of 1 s this is 2 * speed * timeScale * atkSpeed. With 0.5, 2 and 1 that gives 2
    // loops; a zero in any factor stops the clip and no event fires.
    int loopsIn2s;
  } cases[] = {
      {1, 1, 1, 2}, {2, 1, 1, 4}, {1, 0.5f, 1, 1}, {1, 1, 1.5f, 3}, {0.5f, 2, 1, 2}, {1, 0, 1, 0}, {0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " timeScale " << c.timeScale << " atkSpeed "
                                    << c.atkSpeed);
    Unit u = MakeUnit("TestShooter");
    u.receiver->Listen({"OnAttack", "OnAttackEnd"});
    u.anim->SetSpeed(c.speed);
    // The controller ties the attack state's rate to this parameter, so it multiplies with
    // SetSpeed and the global time scale instead of replacing them.
    u.anim->SetFloat("atkSpeed", c.atkSpeed);
    Time::SetTimeScale(c.timeScale);
    u.anim->SetTrigger("attack");
    // 16 * 0.125 s is exactly 2 s, so the last loop's end falls on the last step and must still be
    // counted. At atkSpeed 1.5 each step moves the clip 0.1875, and 16 of them reach exactly 3
    // loops.
    Step(16, kDt);
    // The time scale is global, so it is put back before the next case builds its unit.
    Time::SetTimeScale(1);
    EXPECT_EQ(u.receiver->Count("OnAttack"), c.loopsIn2s);
    EXPECT_EQ(u.receiver->Count("OnAttackEnd"), c.loopsIn2s);
    // Even positions must hold the hit and odd ones the end, which shows that the two alternate
    // across loop boundaries and not just that their totals agree.
    for (std::size_t i = 0; i < u.receiver->calls.size(); ++i)
      EXPECT_EQ(u.receiver->calls[i].first, i % 2 ? "OnAttackEnd" : "OnAttack");
    Destroy(u.root);
    // Runs a frame after Destroy with no time passing, so that the next case starts without this
    // unit and no clip moves meanwhile.
    Step(1, 0);
  }
}

TEST_F(AnimationTest, TriggerStaysSetUntilConsumedOrReset) {
  Unit u = MakeUnit("TestSoldier");

  u.anim->SetTrigger("Attack");
  u.anim->ResetTrigger("Attack");
  // Two frames rather than one, so a trigger that was merely delayed would also show up.
  Step(2, kDt);
  EXPECT_EQ(u.anim->stateName(), "Idle");

  u.anim->SetTrigger("Attack");
  u.anim->SetTrigger("Die");
  u.anim->ResetAllTriggers();
  Step(2, kDt);
  EXPECT_EQ(u.anim->stateName(), "Idle");

  // Run -> Run is not allowed, so the trigger waits, set, without restarting the clip.
  u.anim->Play("Run");
  u.anim->SetTrigger("Run");
  Step(3, kDt);
  EXPECT_EQ(u.anim->stateName(), "Run");
  // Three steps make 0.375 s, which is 0.75 of a 0.5 s clip.
  EXPECT_FLOAT_EQ(u.anim->GetCurrentStateInfo().normalizedTime, 0.75f);
  // The time above would also be 0.75 if the first step had restarted the clip at 0, so the
  // trigger still being set is what proves that no transition was taken.
  EXPECT_TRUE(u.anim->GetTrigger("Run"));
  // With Idle as the current state the transition to Run is allowed again, and the trigger set
  // before fires in the next step without being set anew.
  u.anim->Play("Idle");
  Step(1, kDt);
  EXPECT_EQ(u.anim->stateName(), "Run");
  EXPECT_FALSE(u.anim->GetTrigger("Run"));

  // Two set in one frame: one transition a frame, the other still fires next.
  u.anim->SetTrigger("Attack");
  u.anim->SetTrigger("Die");
  Step(1, kDt);
  EXPECT_EQ(u.anim->stateName(), "Attack");
  // Nothing sets Die again here: the trigger left over from the step before drives this transition
  // out of Attack.
  Step(1, kDt);
  EXPECT_EQ(u.anim->stateName(), "Die");
}

TEST_F(AnimationTest, HandlerThatChangesTheStateDropsTheRestOfTheAdvance) {
  Unit u = MakeUnit("TestSoldier");
  Animator* anim = u.anim;
  u.receiver->Listen({"OnAttackEnd", "OnDead"});
  // Registered by hand instead of through Listen because this handler must act on the animator
  // while it is still advancing. It captures locals by reference, which holds because the event is
  // raised from Advance inside this test.
  u.receiver->On("OnAttack", [&] {
    // The frame is entered as 0 since this test looks at counts alone.
    u.receiver->calls.emplace_back("OnAttack", 0);
    anim->Play("Die");
  });
  anim->SetTrigger("Attack");
  anim->Advance(2.0f);  // covers the hit and the end of the attack clip
  EXPECT_EQ(u.receiver->Count("OnAttack"), 1);
  EXPECT_EQ(u.receiver->Count("OnAttackEnd"), 0);
  EXPECT_EQ(anim->stateName(), "Die");
  // The hit comes 0.5 s into the advance and the other 1.5 s is discarded. If it were carried
  // over, Die would already be under way here and OnAttackEnd might have fired.
  EXPECT_FLOAT_EQ(anim->GetCurrentStateInfo().normalizedTime, 0.0f);

  // A one-shot clip without follow-up holds its last pose; its end event fires once.
  anim->Advance(2.0f);
  // The first call runs Die to its end and fires OnDead; the second finds the clip already
  // finished and must neither fire again nor move the phase past 1.
  anim->Advance(2.0f);
  EXPECT_EQ(u.receiver->Count("OnDead"), 1);
  EXPECT_EQ(anim->stateName(), "Die");
  EXPECT_FLOAT_EQ(anim->phase(), 1.0f);
}

TEST_F(AnimationTest, EventsGoToTheNearestReceiverUpTheHierarchy) {
  Unit u = MakeUnit("TestShooter");
  u.receiver->Listen({"OnAttack", "OnAttackEnd"});
  auto* onModel = u.anim->gameObject()->AddComponent<Recorder>();
  onModel->Listen({"OnAttack"});
  // Disabled but still holding a handler for OnAttackEnd, and closer to the animator than the
  // parent. The event must pass it by and reach the root.
  auto* disabled = u.anim->gameObject()->AddComponent<Recorder>();
  disabled->Listen({"OnAttackEnd"});
  disabled->SetEnabled(false);

  u.anim->SetTrigger("attack");
  Step(8, kDt);  // one loop
  EXPECT_EQ(onModel->Count("OnAttack"), 1);
  EXPECT_EQ(u.receiver->Count("OnAttack"), 0) << "the model's own receiver answers first";
  // The search is made for each event name separately: the model answering OnAttack does not keep
  // OnAttackEnd from going further up.
  EXPECT_EQ(u.receiver->Count("OnAttackEnd"), 1) << "the parent answers what the model does not";
  EXPECT_TRUE(disabled->calls.empty());

  // Nobody handles it any more: one clear error, not one per loop.
  u.receiver->RemoveHandler("OnAttackEnd");
  // 24 steps are three loops, so the unhandled end event comes up three times while the log may
  // hold one message. The disabled receiver's handler does not count as an answer.
  Step(24, kDt);
  EXPECT_EQ(Log::Count("animation event 'OnAttackEnd' of state 'attack' has no receiver"), 1u);
}

// The dispatch of one event is fixed before any handler runs: the receivers
// that handle it on the object and each one's handlers for that name, in
// registration order. A handler may add or remove handlers, or switch a
// later receiver off, and that changes what the next event reaches (a
// switched-off receiver is skipped at once). Single-receiver and
// single-handler dispatch take a shorter path; these cases cross both.
struct FanOutCase {
  // Also used as the suffix of the generated test's name, so it must be unique within the list and
  // made of letters and digits.
  const char* name;
  int receivers;     // on the model, each listening to OnAttack
  int handlersEach;  // OnAttack handlers per receiver
  // What the first handler of the first receiver does while it runs.
  enum Action { None, AddHandler, RemoveAll, DisableSecond, DisableSelf } action;
  std::vector<std::string> firstEvent, secondEvent;  // calls as "receiver.handler"
};

// Adds the case parameter to the common fixture, so each case gets a fresh world and freshly
// loaded controllers.
class EventFanOutTest : public AnimationTest, public ::testing::WithParamInterface<FanOutCase> {};

TEST_P(EventFanOutTest, DispatchIsFixedPerEventInRegistrationOrder) {
  const FanOutCase& c = GetParam();
  Unit u = MakeUnit("TestShooter");
  GameObject* model = u.anim->gameObject();
  std::vector<std::string> calls;
  std::vector<Recorder*> recs;
  // All receivers are created before any handler is registered, so recs is complete and its order
  // is the components' order on the model.
  for (int r = 0; r < c.receivers; ++r) recs.push_back(model->AddComponent<Recorder>());
  // The handlers take r and h by value because the loop variables are gone when an event fires.
  // Everything else is captured by reference and lives until the end of the test.
  for (int r = 0; r < c.receivers; ++r)
    for (int h = 0; h < c.handlersEach; ++h)
      recs[std::size_t(r)]->On("OnAttack", [&, r, h] {
        calls.push_back(std::to_string(r) + "." + std::to_string(h));
        // Handlers other than 0.0 just record themselves, so whatever changes between the two
        // events comes from this one.
        if (r != 0 || h != 0) return;
        switch (c.action) {
          case FanOutCase::AddHandler:
            // Runs again in the second event and adds another handler, which that event does not
            // reach either. This is why secondEvent lists a single 0.new.
            recs[0]->On("OnAttack", [&] { calls.push_back("0.new"); });
            break;
          case FanOutCase::RemoveAll:
            // Removes the handler that is running right now along with its siblings. In
            // twoHandlersRemove, 0.1 still runs in this event because the dispatch was already
            // fixed.
            recs[0]->RemoveHandler("OnAttack");
            break;
          case FanOutCase::DisableSecond:
            if (recs.size() > 1) recs[1]->SetEnabled(false);
            break;
          case FanOutCase::DisableSelf:
            // Handlers of the same event on later receivers still run: selfSwitchedOff expects 0.0
            // and 1.0 first, then 1.0 alone.
            recs[0]->SetEnabled(false);
            break;
          case FanOutCase::None:
            break;
        }
      });
  // The parent also takes OnAttackEnd, which no receiver on the model listens to, and OnAttack
  // once RemoveAll has emptied the model. Its calls go to its own list, so they never appear in
  // the expected strings.
  u.receiver->Listen({"OnAttack", "OnAttackEnd"});  // the parent: reached only when the model has none
  u.anim->SetTrigger("attack");
  Step(8, kDt);
  EXPECT_EQ(calls, c.firstEvent);
  // Eight steps are one loop and thus one OnAttack. Clearing here lets the second loop be compared
  // on its own.
  calls.clear();
  Step(8, kDt);
  EXPECT_EQ(calls, c.secondEvent);
}

// In pairsAdd, 0.0 adds a handler to receiver 0 during the first event, which still yields four
// calls. In the second event 0.new comes after 0.1 but before 1.0, because a receiver's handlers
// all run before the next receiver's. In secondSwitchedOff, 1.0 is missing from the first event
// already, since being enabled is checked when a receiver's turn comes.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventFanOutTest,
    ::testing::Values(
        FanOutCase{"one", 1, 1, FanOutCase::None, {"0.0"}, {"0.0"}},
        FanOutCase{"oneAdds", 1, 1, FanOutCase::AddHandler, {"0.0"}, {"0.0", "0.new"}},
        FanOutCase{"oneRemoves", 1, 1, FanOutCase::RemoveAll, {"0.0"}, {}},
        FanOutCase{"twoHandlersRemove", 1, 2, FanOutCase::RemoveAll, {"0.0", "0.1"}, {}},
        FanOutCase{"threeReceivers", 3, 1, FanOutCase::None, {"0.0", "1.0", "2.0"}, {"0.0", "1.0", "2.0"}},
        FanOutCase{"secondSwitchedOff", 3, 1, FanOutCase::DisableSecond, {"0.0", "2.0"}, {"0.0", "2.0"}},
        FanOutCase{"pairsAdd", 2, 2, FanOutCase::AddHandler, {"0.0", "0.1", "1.0", "1.1"},
                   {"0.0", "0.1", "0.new", "1.0", "1.1"}},
        FanOutCase{"selfSwitchedOff", 2, 1, FanOutCase::DisableSelf, {"0.0", "1.0"}, {"1.0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimationTest, BadNamesAreReportedAndChangeNothing) {
  Unit u = MakeUnit("TestSoldier");
  u.anim->Play("Run");
  u.anim->Play("Jump");
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "controller 'TestSoldier' has no state 'Jump'"));
  EXPECT_EQ(u.anim->stateName(), "Run");

  u.anim->SetTrigger("Jump");
  // Repeated on purpose: the count below must stay at one, so that code setting a wrong name each
  // frame does not flood the log.
  u.anim->SetTrigger("Jump");
  u.anim->ResetTrigger("Victory5");  // quiet: an unset trigger stays unset
  u.anim->SetFloat("jumpHeight", 2);
  EXPECT_EQ(Log::Count("has no trigger 'Jump'"), 1u);
  EXPECT_FALSE(Log::Contains("Victory5"));
  EXPECT_TRUE(Log::Contains(LogLevel::Warning, "has no float parameter 'jumpHeight'"));

  Unit none = MakeUnit("NoSuchController");
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "no animation controller named 'NoSuchController'"));
  // An animator whose controller was not found must accept calls and frames without effect. It
  // reports an empty state name and index -1.
  none.anim->SetTrigger("Attack");
  Step(4, kDt);
  EXPECT_EQ(none.anim->stateName(), "");
  EXPECT_EQ(none.anim->GetCurrentStateInfo().index, -1);
}

TEST_F(AnimationTest, DeactivationReturnsToDefaultsUnlessKept) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "reset");
    Unit u = MakeUnit("TestSoldier");
    u.anim->keepStateOnDisable = keep;
    u.anim->SetFloat("atkSpeed", 2);
    u.anim->SetTrigger("Die");
    // Play leaves the pending Die trigger alone, so it is the following step that consumes it, now
    // from Run.
    u.anim->Play("Run");
    Step(1, kDt);  // Die consumed: Run -> Die
    // Set after the step and therefore still pending at deactivation, which gives the kept and
    // reset cases a trigger to differ on.
    u.anim->SetTrigger("Attack");
    // The root is switched off, not the model, so the animator becomes inactive through its
    // parent.
    u.root->SetActive(false);
    Step(4, kDt);  // an inactive animator does not advance
    u.root->SetActive(true);
    if (keep) {
      EXPECT_EQ(u.anim->stateName(), "Die");
      // This is the one step Die got before deactivation. Had the four inactive steps counted, it
      // would be 0.625. No step follows reactivation, so the pending Attack has not been taken
      // yet.
      EXPECT_FLOAT_EQ(u.anim->GetCurrentStateInfo().normalizedTime, 0.125f);
      EXPECT_FLOAT_EQ(u.anim->GetFloat("atkSpeed"), 2);
      EXPECT_TRUE(u.anim->GetTrigger("Attack"));
    } else {
      EXPECT_EQ(u.anim->stateName(), "Idle");
      EXPECT_FLOAT_EQ(u.anim->GetFloat("atkSpeed"), 1);
      EXPECT_FALSE(u.anim->GetTrigger("Attack"));
    }
  }
}

// ----- loader -------------------------------------------------------------------

Json GoodController(const char* name) {
  Json c = Json::parse(R"({
    "name": "C",
    "parameters": { "triggers": ["Go"], "floats": { "f": 1 } },
    "states": [ { "name": "A", "length": 1, "loop": true },
                { "name": "B", "length": 0.5, "next": "A", "speedParameter": "f",
                  "events": [ { "time": 0.5, "function": "Hit" } ] } ],
    "transitions": [ { "from": "Any", "to": "B", "trigger": "Go" } ] })");
  // The name is replaced so that two of these can stand in one document without counting as
  // duplicates.
  c["name"] = name;
  return c;
}

TEST(AnimatorLoader, EachFaultNamesFilePathAndReason) {
  struct Case {
    const char* what;
    std::function<void(Json&)> edit;
    // The expected text without the file prefix. The path begins with controllers[1] because the
    // broken controller is placed second, after the good one.
    const char* error;
  } cases[] = {
      {"zero length", [](Json& c) { c["states"][0]["length"] = 0; },
       "controllers[1].states[0].length: must be greater than 0"},
      {"length text", [](Json& c) { c["states"][1]["length"] = "long"; },
       "controllers[1].states[1].length: must be a finite number"},
      {"no length", [](Json& c) { c["states"][0].erase("length"); }, "controllers[1].states[0].length: missing"},
      {"misspelt field", [](Json& c) { c["states"][0]["lenght"] = 2; },
       "controllers[1].states[0].lenght: unknown field"},
      {"event past the end", [](Json& c) { c["states"][1]["events"][0]["time"] = 1.5; },
       "controllers[1].states[1].events[0].time: must be a normalised time from 0 to 1"},
      {"event without function", [](Json& c) { c["states"][1]["events"][0].erase("function"); },
       "controllers[1].states[1].events[0].function: missing"},
      {"duplicate state", [](Json& c) { c["states"][1]["name"] = "A"; },
       "controllers[1].states[1].name: duplicate state 'A'"},
      {"state named Any", [](Json& c) { c["states"][0]["name"] = "Any"; },
       "controllers[1].states[0].name: 'Any' stands for every state in transitions and cannot name one"},
      {"no states", [](Json& c) { c["states"] = Json::array(); }, "controllers[1].states: needs at least one state"},
      {"unknown follow-up", [](Json& c) { c["states"][1]["next"] = "Z"; },
       "controllers[1].states[1].next: no state named 'Z'"},
      {"looping state with follow-up", [](Json& c) { c["states"][0]["next"] = "B"; },
       "controllers[1].states[0].next: a looping state never ends, so it cannot have a follow-up"},
      {"negative speed", [](Json& c) { c["states"][0]["speed"] = -1; },
       "controllers[1].states[0].speed: must not be negative"},
      {"undeclared speed parameter", [](Json& c) { c["states"][1]["speedParameter"] = "g"; },
       "controllers[1].states[1].speedParameter: no float parameter named 'g'"},
      {"undeclared trigger", [](Json& c) { c["transitions"][0]["trigger"] = "Jump"; },
       "controllers[1].transitions[0].trigger: no trigger named 'Jump'"},
      {"unknown target", [](Json& c) { c["transitions"][0]["to"] = "Z"; },
       "controllers[1].transitions[0].to: no state named 'Z'"},
      {"unknown source", [](Json& c) { c["transitions"][0]["from"] = "any"; },
       "controllers[1].transitions[0].from: no state named 'any' (or \"Any\")"},
      {"trigger twice", [](Json& c) { c["parameters"]["triggers"].push_back("Go"); },
       "controllers[1].parameters.triggers[1]: duplicate trigger 'Go'"},
      {"float named like a trigger", [](Json& c) { c["parameters"]["floats"]["Go"] = 0; },
       "controllers[1].parameters.floats.Go: 'Go' is already a trigger"},
      {"unknown default state", [](Json& c) { c["defaultState"] = "Z"; },
       "controllers[1].defaultState: no state named 'Z'"},
      {"same name as another", [](Json& c) { c["name"] = "Good"; }, "controllers[1].name: duplicate controller 'Good'"},
      {"no name", [](Json& c) { c.erase("name"); }, "controllers[1].name: missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so edits never add up.
    Json bad = GoodController("Bad");
    c.edit(bad);
    // The document is turned back into text, so the loader parses it just as it would the contents
    // of a file.
    Json doc = {{"controllers", Json::array({GoodController("Good"), bad})}};
    AnimatorLoadResult r = ParseAnimatorControllers(doc.dump(), "anim.json");
    // Looks for the message among all errors because one edit can break more than one rule:
    // renaming state B to A is a duplicate and also leaves the transition to B without a target.
    EXPECT_THAT(r.errors, testing::Contains(std::string("anim.json: ") + c.error));
    // The faulty controller is left out whole; the good one still loads.
    ASSERT_EQ(r.controllers.size(), 1u);
    EXPECT_EQ(r.controllers[0]->name, "Good");
  }
}

TEST(AnimatorLoader, BrokenDocumentsAndFiles) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"{\"controllers\": [", "anim.json: (document): not valid JSON"},
      {"[1, 2]", "anim.json: (document): must be an object with a \"controllers\" array"},
      {"{}", "anim.json: controllers: missing"},
      {"{\"controllers\": {}}", "anim.json: controllers: must be an array"},
      {"{\"controllers\": [], \"extra\": 1}", "anim.json: (document).extra: unknown field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AnimatorLoadResult r = ParseAnimatorControllers(c.text, "anim.json");
    ASSERT_FALSE(r.errors.empty());
    // rfind with position 0 can match at the very start alone, so this is a prefix test. It leaves
    // room for further detail after the expected text.
    EXPECT_EQ(r.errors[0].rfind(c.error, 0), 0u) << r.errors[0];
    EXPECT_TRUE(r.controllers.empty());
  }

  Log::SetEcho(false);
  // This test has no fixture to prepare the log, so earlier messages are dropped here; otherwise
  // Contains could match one from another test.
  Log::ClearCapture();
  // Emptied first, so the null lookup at the end reflects the failed load and not what an earlier
  // test left registered.
  AnimatorControllers::Clear();
  EXPECT_FALSE(AnimatorControllers::LoadFile("/nonexistent/animations.json"));
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "/nonexistent/animations.json: (document): cannot open"));
  EXPECT_EQ(AnimatorControllers::Find("TestSoldier"), nullptr);
}

TEST(AnimatorLoader, ReadsTheShippedTestControllers) {
  AnimatorLoadResult r = LoadAnimatorControllersFile(CF_SOURCE_DIR "/tests/platform/data/test_animations.json");
  // The streamed errors[0] is evaluated on failure only, so the empty list of a good load is not
  // indexed.
  ASSERT_TRUE(r.ok()) << r.errors[0];
  ASSERT_EQ(r.controllers.size(), 2u);
  const AnimatorController& s = *r.controllers[0];
  const AnimatorStateDef& attack = s.states[std::size_t(s.FindState("Attack"))];
  // The names written in the file are resolved to indexes on load, so links are compared with what
  // the Find functions return.
  EXPECT_EQ(attack.next, s.FindState("Idle"));
  EXPECT_EQ(attack.speedParameter, s.FindFloat("atkSpeed"));
  ASSERT_EQ(attack.events.size(), 2u);
  EXPECT_EQ(attack.events[0].function, "OnAttack") << "events are kept in time order";
  // Checks one transition with the flag off and one with it on. Both are picked by position, so
  // inserting a transition ahead of them shifts what is tested.
  EXPECT_FALSE(s.transitions[1].toSelf);
  EXPECT_TRUE(s.transitions[0].toSelf);
}

}  // namespace
}  // namespace cf
