/*
 * Checks which analytics and attribution lines the game's operations write, and in which build
 * modes. Each fixture test boots the managers, sets the mode or save fields it needs, calls a
 * manager or publishes a game event, and then reads back what EventRecorder holds. The recorder is
 * shared state that keeps growing, so tests clear it before each case they want to judge alone.
 * Lines are compared as compact JSON text, which makes key order and value types part of what is
 * checked. The last tests go below the managers to the local clients, and above them to the
 * published level events.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/game_events.h"
#include "core/game_settings.h"
#include "core/save_fixture.h"
#include "platform/world.h"
#include "services/appsflyer_event_register.h"
#include "services/firebase_manager.h"

namespace cf {
namespace {

using AF = AppsflyerEventRegister;

// Starts each test with running managers and an empty recorder. Lines() gives the full text of
// every record, for exact checks, while Names() keeps just the event names, for checks of order
// and presence.
class AnalyticsEventsTest : public test::SaveTest {
 protected:
  // The order matters: the step lets the managers' Start run, and the clear comes last so that
  // nothing recorded during start-up shows up in a test's own list.
  void SetUp() override {
    SaveTest::SetUp();
    Start();
    Step();  // the managers' Start: the ad-revenue module
    EventRecorder::Clear();
  }
  // Dereferences without a null check, so it may be called only while a manager instance exists,
  // which SetUp's Start() provides.
  FirebaseManager& fm() { return *FirebaseManager::instanceOrNull(); }
  static std::vector<std::string> Lines() {
    std::vector<std::string> v;
    for (const auto& l : EventRecorder::All()) v.push_back(DumpCompact(l));
    return v;
  }
  // Ad revenue records have no "event" key and are listed as "adRevenue". A record with neither
  // key, such as a user property, becomes "?", so it still takes its place in the list and breaks
  // an exact comparison.
  static std::vector<std::string> Names() {
    std::vector<std::string> v;
    for (const auto& l : EventRecorder::All())
      v.push_back(l.value("event", l.contains("adRevenue") ? "adRevenue" : "?"));
    return v;
  }
};

// The modes in which an operation still writes its lines: kReleaseOnly needs both flags off,
// kUnlessDevelopment also allows a debug build, and kAlways ignores the mode.
enum Sent { kReleaseOnly, kUnlessDevelopment, kAlways };

// Each operation with the lines it writes in a release build, and which modes still send it.
TEST_F(AnalyticsEventsTest, OperationsSendTheirEventsUnderTheirGuards) {
  // The expected lines below show where each field ends up: country, ad source, ad unit,
  // placement, revenue and ad format, in that order.
  ImpressionData imp{"VN", "LocalNet", "unit-under-test", "scene_main", 0.0125, "REWARDED"};
  const std::string platform = Settings().mediationPlatformName;
  const std::string display = Settings().mediationPlatformDisplayName;
  // `lines` holds everything one call writes, in order. The attribution operations are static, so
  // their lambdas ignore the manager they are handed.
  struct Case {
    const char* what;
    std::function<void(FirebaseManager&)> call;
    Sent sent;
    std::vector<std::string> lines;
  };
  // `params` is pasted in as raw JSON, so it must already be a valid object with its keys in the
  // order they are sent.
  auto A = [](const std::string& name, const std::string& params) {
    return R"({"service":"analytics","event":")" + name + R"(","params":)" + params + "}";
  };
  // Attribution records carry "values" where analytics records carry "params"; an event without
  // any values still writes an empty object.
  auto B = [](const std::string& name, const std::string& values = "{}") {
    return R"({"service":"attribution","event":")" + name + R"(","values":)" + values + "}";
  };
  // Both impression events share these parameters. Here the platform is the plain name and the
  // value is a number, whereas the attribution record's "extra" map uses the display name and the
  // value as text, "0.0125".
  const std::string impParams =
      R"({"ad_platform":")" + platform +
      R"(","ad_source":"LocalNet","ad_unit_name":"unit-under-test","currency":"USD",)"
      R"("value":0.0125,"placement":"scene_main","country_code":"VN","ad_format":"REWARDED"})";
  // Some rows sit on a boundary. A display count of 15 adds a numbered event beside the general
  // one and 16 does not; finishing level 6 adds "level_completed_5", in line with
  // LevelMilestone(6) being 5. The revenue row expects three lines from one call: two analytics
  // events, then the attribution record.
  const Case cases[] = {
      {"earn",
       [](auto& f) { f.earn_virtual_currency("Gold", 250, "EndLevel"); },
       kReleaseOnly,
       {A("earn_virtual_currency", R"({"virtual_currency_name":"Gold","value":250,"source":"EndLevel"})")}},
      {"spend",
       [](auto& f) { f.spend_virtual_currency("Brick", 5, "Statue"); },
       kReleaseOnly,
       {A("spend_virtual_currency", R"({"virtual_currency_name":"Brick","value":5,"item_name":"Statue"})")}},
      {"reward click",
       [](auto& f) { f.Ads_Reward_Click("scene_main", "x2_coin"); },
       kUnlessDevelopment,
       {A("ads_reward_click", R"({"scene":"scene_main","button_name":"x2_coin"})")}},
      {"reward show",
       [](auto& f) { f.Ads_Reward_Show("scene_main", "x2_coin"); },
       kUnlessDevelopment,
       {A("ads_reward_show", R"({"scene":"scene_main","button_name":"x2_coin"})")}},
      {"reward fail",
       [](auto& f) { f.Ads_Reward_Fail("scene_main", "x2_coin", "no fill"); },
       kUnlessDevelopment,
       {A("ads_reward_fail", R"({"scene":"scene_main","button_name":"x2_coin","error":"no fill"})")}},
      {"reward complete",
       [](auto& f) { f.Ads_Reward_Complete("scene_main", "x2_coin"); },
       kUnlessDevelopment,
       {A("ads_reward_complete", R"({"scene":"scene_main","button_name":"x2_coin"})")}},
      {"inter click", [](auto& f) { f.ads_inter_click(); }, kReleaseOnly, {A("ads_inter_click", "{}")}},
      {"inter load", [](auto& f) { f.ads_inter_load(); }, kReleaseOnly, {A("ads_inter_load", "{}")}},
      {"inter load fail",
       [](auto& f) { f.ads_inter_load_fail("timeout"); },
       kReleaseOnly,
       {A("ads_inter_load_fail", R"({"errormsg":"timeout"})")}},
      {"inter start", [](auto& f) { f.ads_inter_start_show(); }, kReleaseOnly, {A("ads_inter_start_show", "{}")}},
      {"inter shown", [](auto& f) { f.ads_inter_displayed(); }, kReleaseOnly, {A("ads_inter_displayed", "{}")}},
      {"inter fail",
       [](auto& f) { f.ads_inter_fail("display"); },
       kReleaseOnly,
       {A("ads_inter_fail", R"({"errormsg":"display"})")}},
      {"mrec click", [](auto& f) { f.ads_mrecs_click(); }, kReleaseOnly, {A("ads_mrecs_click", "{}")}},
      {"mrec show", [](auto& f) { f.ads_mrecs_show(); }, kReleaseOnly, {A("ads_mrecs_show", "{}")}},
      {"mrec fail",
       [](auto& f) { f.ads_mrecs_fail("none"); },
       kReleaseOnly,
       {A("ads_mrecs_fail", R"({"errormsg":"none"})")}},
      {"level start",
       [](auto& f) { f.Level_Start("7", "2"); },
       kUnlessDevelopment,
       {A("level_start", R"({"level_id":"7","level_retry":"2"})")}},
      {"level end",
       [](auto& f) { f.Level_End("7", "1", "42", "win"); },
       kUnlessDevelopment,
       {A("level_end", R"({"level_id":"7","level_retry":"1","ingame_duration":"42","result":"win"})")}},
      {"level win",
       [](auto& f) { f.Level_Win("7", "1", "42"); },
       kUnlessDevelopment,
       {A("level_win", R"({"level_id":"7","level_retry":"1","ingame_duration":"42"})")}},
      {"level fail",
       [](auto& f) { f.Level_Fail("7", "1", "42"); },
       kUnlessDevelopment,
       {A("level_fail", R"({"level_id":"7","level_retry":"1","ingame_duration":"42"})")}},
      {"revenue",
       [imp](auto& f) { f.ADS_RevenuePain(imp); },
       kReleaseOnly,
       {A("ad_impression", impParams), A("ad_impression_zef", impParams),
        R"({"service":"attribution","adRevenue":{"network":"LocalNet","mediation":")" + display +
            R"(","amount":0.0125,"currency":"USD","extra":{"ad_platform":")" + display +
            R"(","ad_source":"LocalNet","ad_unit_name":"unit-under-test","ad_format":"REWARDED",)"
            R"("placement":"scene_main","value":"0.0125","currency":"USD"}}})"}},
      {"af level",
       [](auto&) { AF::af_Level_Achived(6, 0, 33, 2); },
       kAlways,
       {B("af_level_achieved",
          R"({"af_ingame_duration":"33","af_level":"6","af_level_retry":"0","af_session_start":"2"})"),
        B("level_completed_5")}},
      {"af inter eligible", [](auto&) { AF::af_inters_ad_eligible(); }, kAlways, {B("af_inters_ad_eligible")}},
      {"af inter called", [](auto&) { AF::af_inters_api_called(); }, kAlways, {B("af_inters_api_called")}},
      {"af inter shown 15",
       [](auto&) { AF::af_inters_displayed(15); },
       kAlways,
       {B("af_inters_displayed"), B("inter_ad_displayed_15")}},
      {"af inter shown 16", [](auto&) { AF::af_inters_displayed(16); }, kAlways, {B("af_inters_displayed")}},
      {"af reward eligible", [](auto&) { AF::af_rewarded_ad_eligible(); }, kAlways, {B("af_rewarded_ad_eligible")}},
      {"af reward called", [](auto&) { AF::af_rewarded_api_called(); }, kAlways, {B("af_rewarded_api_called")}},
      {"af reward shown 3",
       [](auto&) { AF::af_rewarded_displayed(3); },
       kAlways,
       {B("af_rewarded_displayed"), B("rw_ad_displayed_3")}},
      {"af reward shown 16", [](auto&) { AF::af_rewarded_displayed(16); }, kAlways, {B("af_rewarded_displayed")}},
      {"af reward done", [](auto&) { AF::af_rewarded_ad_completed(); }, kAlways, {B("af_rewarded_ad_completed")}},
  };
  struct Mode {
    const char* name;
    bool debugBuild, development;
  };
  // The flags are tried one at a time; both set together is not covered.
  const Mode modes[] = {{"release", false, false}, {"debug build", true, false}, {"development", false, true}};
  for (const Mode& m : modes) {
    SetMode(m.debugBuild, m.development);
    for (const Case& c : cases) {
      // Lines() returns everything recorded so far, so without this clear each case would also see
      // the lines of those before it.
      EventRecorder::Clear();
      c.call(fm());
      // For example, "level start" is kUnlessDevelopment: in a debug build the first two terms are
      // false but the third holds, so it is expected; in development all three fail and the
      // recorder must stay empty.
      const bool expectSent =
          c.sent == kAlways || (!m.debugBuild && !m.development) || (c.sent == kUnlessDevelopment && !m.development);
      if (expectSent)
        EXPECT_EQ(Lines(), c.lines) << m.name << ": " << c.what;
      else
        EXPECT_TRUE(Lines().empty()) << m.name << ": " << c.what;
    }
  }
}

// totalSession counts from zero while the numbered event counts from one: 0 gives
// "session_start_1" and 4 gives "session_start_5". At 5 the numbered and detail events stop and
// just "af_session_start" remains. "first_open_detail" belongs to a count of 0.
TEST_F(AnalyticsEventsTest, SessionEventsOfTheFirstLaunchesOnly) {
  struct Case {
    int totalSession;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {0, {"first_open_detail", "session_start_detail", "af_session_start", "session_start_1"}},
      {4, {"session_start_detail", "af_session_start", "session_start_5"}},
      {5, {"af_session_start"}},
  };
  for (const Case& c : cases) {
    EventRecorder::Clear();
    save().totalSession = c.totalSession;
    fm().session_start();
    AF::af_Session_Start();
    EXPECT_EQ(Names(), c.names) << c.totalSession;
  }
  EventRecorder::Clear();
  save().totalSession = 0;
  fm().session_start();
  // Index 1 is the detail event, because at a count of 0 "first_open_detail" is written before it.
  // Its parameter is the raw count, not the count plus one.
  EXPECT_EQ(DumpCompact(EventRecorder::All()[1]["params"]), R"({"session_start":0})");
}

// The argument is the level reached and the result is the number reported, with -1 for none. Up to
// 46 the result is one less than the level (2 gives 1, 11 gives 10), but 51 gives 51 and 50 gives
// nothing, so subtracting one is not a general rule.
TEST_F(AnalyticsEventsTest, LevelMilestones) {
  const std::pair<int, int> cases[] = {{1, -1},  {2, 1},   {3, -1},  {5, -1},  {6, 5},   {11, 10},
                                       {45, -1}, {46, 45}, {50, -1}, {51, 51}, {56, -1}, {61, -1}};
  for (auto [level, milestone] : cases) EXPECT_EQ(AF::LevelMilestone(level), milestone) << level;
}

// A start is reported once however often the level is retried, and winning it lets the next
// level's start through. Level 61 is outside the reported checkpoints: neither its end nor its
// start adds a name.
TEST_F(AnalyticsEventsTest, CheckpointStartOnceUntilTheLevelIsWon) {
  SetMode(true, false);       // a debug build still reports checkpoints
  fm().Check_Point_Start(5);  // lost
  fm().Check_Point_Start(5);  // lost again
  fm().Check_Point_Start(5);
  fm().Check_Point_End(5);  // won
  fm().Check_Point_Start(6);
  fm().Check_Point_End(61);
  fm().Check_Point_Start(61);
  EXPECT_EQ(Names(), (std::vector<std::string>{"checkpoint_start_5", "checkpoint_end_5", "checkpoint_start_6"}));
  EXPECT_EQ(DumpCompact(EventRecorder::All()[0]["params"]), R"({"level":"5"})");
  // The saved flag has to be down here even though the last end and start, both for level 61,
  // wrote no event.
  EXPECT_FALSE(save().triggerCheckPoint);

  // In development the end of a checkpoint is not sent, and the flag must stay down all the same.
  SetMode(false, true);
  EventRecorder::Clear();
  fm().Check_Point_End(6);
  EXPECT_TRUE(Names().empty());
  EXPECT_FALSE(save().triggerCheckPoint);
}

// The property names differ from the save fields: rewarded ads watched go out as "paying_type" and
// levels won as "level_played". Three days played keeps the first-day property out of this exact
// list.
TEST_F(AnalyticsEventsTest, UserPropertiesInAReleaseBuild) {
  save().daysPlayed = 3;
  save().amountRewardWatched = 4;
  save().allLevelWin = 9;
  save().totalSession = 2;
  fm().StartGame_UserProperty();
  std::vector<std::string> got;
  for (const auto& l : EventRecorder::All())
    got.push_back(l["userProperty"].get<std::string>() + "=" + l["value"].get<std::string>());
  EXPECT_EQ(got, (std::vector<std::string>{"days_played=3", "paying_type=4", "level_played=9", "session_start=2"}));
  EventRecorder::Clear();
  // User properties are stricter than checkpoints and level events: a debug build already silences
  // them.
  SetMode(true, false);
  fm().StartGame_UserProperty();
  EXPECT_TRUE(EventRecorder::All().empty());
}

TEST_F(AnalyticsEventsTest, TheFirstDaysLevelsAreReportedOnTheFirstDayOnly) {
  // A fresh record as the first start leaves it: no day count set by hand.
  ASSERT_EQ(save().daysPlayed, 1);
  struct Case {
    int daysPlayed;
    bool sent;
  } cases[] = {{1, true}, {2, false}, {30, false}};
  for (const Case& c : cases) {
    save().daysPlayed = c.daysPlayed;
    save().allLevelWin = 6;
    EventRecorder::Clear();
    fm().StartGame_UserProperty();
    // Turns true only if the property carries the win count as text, so the day 1 case checks the
    // value as well as the presence.
    bool sent = false;
    for (const auto& l : EventRecorder::All())
      if (l.value("userProperty", "") == "level_played_1stday") sent = l["value"].get<std::string>() == "6";
    EXPECT_EQ(sent, c.sent) << "days played " << c.daysPlayed;
  }
}

// Fails on both calls of the client interface, so any manager code that reaches analytics has to
// deal with an exception.
class ThrowingAnalytics : public AnalyticsClient {
 public:
  void LogEvent(std::string_view, const std::vector<AnalyticsParameter>&) override { throw std::runtime_error("down"); }
  void SetUserProperty(std::string_view, std::string_view) override { throw std::runtime_error("down"); }
};

// The two impression events fail and are logged separately, which shows that the first exception
// does not skip the second event or the attribution record. The client that throws records
// nothing, so "adRevenue" is the only name left.
TEST_F(AnalyticsEventsTest, ServiceFailuresAreLoggedAndNeverReachTheGame) {
  Analytics::Set(std::make_unique<ThrowingAnalytics>());
  ImpressionData imp{"VN", "LocalNet", "unit", "p", 0.5, "INTER"};
  EXPECT_NO_THROW(fm().ADS_RevenuePain(imp));
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "Lỗi ADS_RevenuePain:down"));
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "Lỗi ad_impression_zef:down"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"adRevenue"}));  // the attribution side still ran
  EXPECT_NO_THROW(fm().StartGame_UserProperty());
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "Lỗi OnSetProperty: days_played"));
  EXPECT_NO_THROW(fm().Level_Start("1", "0"));
  EXPECT_NO_THROW(dm().ChangeCurrency(Currency::Gold, 5, "X"));
  // The 5 gold are kept on top of the 200 held before, although reporting the change meets the
  // failing client.
  EXPECT_EQ(save().gold, 205);
}

// A new client is needed because SetUp's step has already started the module on the previous one.
// Restart alone must not start it; that waits for the first step, when the manager's Start runs.
TEST_F(AnalyticsEventsTest, TheAdRevenueModuleStartsWithTheManager) {
  Attribution::Set(std::make_unique<LocalAttributionClient>());
  Restart();
  EXPECT_FALSE(Attribution::Get().adRevenueStarted());
  Step();
  EXPECT_TRUE(Attribution::Get().adRevenueStarted());
}

TEST(LocalClientsTest, LinesGoToTheFileAndTheRecorder) {
  // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/cf_events_XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  // The "state" folder does not exist yet, so the client has to create it for the file to be
  // readable below.
  const std::string file = std::string(tmpl) + "/state/analytics.jsonl";
  EventRecorder::Clear();
  {
    // The client lives in its own block so that it is destroyed, and its file closed, before the
    // file is read.
    LocalAnalyticsClient c(file);
    c.LogEvent(
        "a", {{"n", AnalyticsValue(int64_t(1))}, {"x", AnalyticsValue(0.5)}, {"s", AnalyticsValue(std::string("t"))}});
    c.SetUserProperty("k", "v");
  }
  // A missing file reads as empty text and fails the comparison. The integer, the fraction and the
  // string must each keep their own JSON type.
  EXPECT_EQ(ReadTextFile(file).value_or(""),
            "{\"service\":\"analytics\",\"event\":\"a\",\"params\":{\"n\":1,\"x\":0.5,\"s\":\"t\"}}\n"
            "{\"service\":\"analytics\",\"userProperty\":\"k\",\"value\":\"v\"}\n");
  // Taking the records also moves the mark, so the second call finds nothing new.
  EXPECT_EQ(EventRecorder::TakeSinceMark().size(), 2u);
  EXPECT_TRUE(EventRecorder::TakeSinceMark().empty());
  std::filesystem::remove_all(tmpl);
}

}  // namespace
}  // namespace cf

namespace cf {
namespace {

// The level's announcements reach the analytics once each, in the order
// the reports have always gone out, and each is logged by its full name.
TEST_F(AnalyticsEventsTest, ALevelsStartAndEndAreReportedFromItsAnnouncements) {
  // A debug build still sends level and checkpoint events, so every logged call below has a
  // matching record.
  SetMode(true, false);
  Log::ClearCapture();
  // The start carries level and retry; the end carries won, level, retry, duration and the session
  // number passed on to attribution.
  Publish(LevelStarted{3, 1});
  Publish(LevelEnded{true, 3, 1, 42, 5});
  Publish(LevelEnded{false, 4, 0, 7, 5});
  std::vector<std::string> logged;
  // rfind with position 0 tests for a prefix, which keeps other captured log lines out of the
  // list.
  for (const LogLine& l : Log::Captured())
    if (l.text.rfind("FirebaseManager.", 0) == 0 || l.text.rfind("AppsflyerEventRegister.", 0) == 0)
      logged.push_back(l.text);
  EXPECT_EQ(logged, (std::vector<std::string>{
                        "FirebaseManager.Check_Point_Start(3)",
                        "FirebaseManager.Level_Start(3, 1)",
                        "FirebaseManager.Level_End(3, 1, 42, win)",
                        "FirebaseManager.Level_Win(3, 1, 42)",
                        "AppsflyerEventRegister.af_Level_Achived(3, 1, 42, 5)",
                        "FirebaseManager.Check_Point_End(3)",
                        "FirebaseManager.Level_End(4, 0, 7, lose)",
                        "FirebaseManager.Level_Fail(4, 0, 7)",
                    }));
  // Matches the log one for one. The lost level 4 has neither an attribution event nor a
  // checkpoint end, and level 3 is no milestone, so no "level_completed" event follows its win.
  EXPECT_EQ(Names(), (std::vector<std::string>{"checkpoint_start_3", "level_start", "level_end", "level_win",
                                               "af_level_achieved", "checkpoint_end_3", "level_end", "level_fail"}));
}

// A feature can publish an event by name without a manager method for it; the name and parameters
// must arrive unchanged, as exactly one record.
TEST_F(AnalyticsEventsTest, AFeaturesOwnEventIsSentAsItIs) {
  Publish(AnalyticsEvent{"challenge_start", {{"level", std::string("3")}}});
  ASSERT_EQ(EventRecorder::All().size(), 1u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"challenge_start"}));
  EXPECT_EQ(DumpCompact(EventRecorder::All()[0]["params"]), R"({"level":"3"})");
}

}  // namespace
}  // namespace cf
