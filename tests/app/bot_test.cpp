#include "app/bot.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>

#include "app/bot_report.h"
#include "platform/http.h"
#include "test_support.h"

namespace cf {
namespace {

TEST(BotOptions, LevelRangesParseOrNameTheProblem) {
  struct Case {
    const char* text;
    int first, last;  // 0: refused
  };
  const Case cases[] = {{"1-60", 1, 60}, {"7", 7, 7},   {"12-12", 12, 12}, {"0-3", 0, 0},
                        {"3-1", 0, 0},   {"a-b", 0, 0}, {"1-", 0, 0},      {"-4", 0, 0}};
  for (const Case& c : cases) {
    std::string error;
    auto r = ParseLevelRange(c.text, error);
    if (c.first == 0) {
      EXPECT_FALSE(r) << c.text;
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
    } else {
      ASSERT_TRUE(r) << c.text << ": " << error;
      EXPECT_EQ(r->first, c.first);
      EXPECT_EQ(r->second, c.last);
    }
  }
}

TEST(BotOptions, OneLinePerAttempt) {
  BotAttempt a{4, true, 17, 123456, 590, 2700, 19.26};
  EXPECT_EQ(FormatBotLine(a), "level 4: won crowd=17 power=123456 enemy=590 gold=2700 time=19.3");
  a.won = false;
  EXPECT_EQ(FormatBotLine(a).substr(0, 14), "level 4: lost ");
}

int RunBotCommand(const std::string& args, std::string& out) {
  std::string cmd =
      std::string(CF_CROWDFORGE_BIN) + " --bot --settings " + test::OfflineSettings() + " " + args + " 2>&1";
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return -1;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), int(buf.size()), f)) out += buf.data();
  int status = pclose(f);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BotOptions, ARangeBeyondTheTableIsRefusedBeforePlaying) {
  std::string out;
  EXPECT_EQ(RunBotCommand("--levels 59-61", out), 1);
  EXPECT_NE(out.find("beyond the table's levels 1-60"), std::string::npos) << out;
  out.clear();
  EXPECT_EQ(RunBotCommand("--levels 3-1", out), 2) << out;
}

// The chart's point per level: a retried level keeps its last attempt and
// adds up what every attempt earned and spent (a lost try's soldiers were
// bought all the same); the gold panel draws both, side by side.
TEST(BotReport, ALevelsGoldSumsItsAttemptsAndIsDrawnEarnedBesideSpent) {
  std::vector<BotAttempt> attempts(3);
  attempts[0] = {4, false, 5, 100, 300, 900, 20.0, 200, 600};
  attempts[1] = {4, true, 9, 400, 300, 1500, 30.0, 1100, 500};
  attempts[2] = {5, true, 8, 500, 350, 2000, 25.0, 1300, 800};
  const std::vector<CampaignPoint> points = CampaignPoints(attempts);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].level, 4);
  EXPECT_TRUE(points[0].won);
  EXPECT_EQ(points[0].power, 400);
  EXPECT_EQ(points[0].gold, 1500);
  EXPECT_EQ(points[0].earned, 1300);
  EXPECT_EQ(points[0].spent, 1100);
  EXPECT_EQ(points[1].earned, 1300);
  EXPECT_EQ(points[1].spent, 800);
  const std::string svg = CampaignSvg(points);
  EXPECT_NE(svg.find("gold earned in the level"), std::string::npos);
  EXPECT_NE(svg.find("gold spent in the level"), std::string::npos);
  // Four bars (two levels, earned and spent), no two at the same place.
  std::set<std::string> xs;
  const std::regex bar(
      R"(<rect x='([0-9.]+)' y='[0-9.]+' width='([0-9.]+)' height='[0-9.]+' fill='#(3fa34d|d9412b)'/>)");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), bar); it != std::sregex_iterator(); ++it)
    if ((*it)[2] != "14") xs.insert((*it)[1]);  // 14 x 14: a legend's swatch
  EXPECT_EQ(xs.size(), 4u) << svg;
}

// Refuses every request, but only once it has been polled `late` times: a
// worker thread that gets the core late, as under a loaded machine.
class LateRefusals : public HttpClient {
 public:
  explicit LateRefusals(int late) : late_(late) {}
  void PostEmptyForm(const HttpRequest&, std::function<void(HttpResponse)> done) override {
    waiting_.push_back({polls_ + late_, std::move(done)});
  }
  void Deliver() override {
    ++polls_;
    while (!waiting_.empty() && waiting_.front().first <= polls_) {
      auto done = std::move(waiting_.front().second);
      waiting_.erase(waiting_.begin());
      done(HttpResponse{false, 0, "", "connection refused"});
    }
  }
  int awaitingAnswers() const override { return int(waiting_.size()); }

 private:
  int late_;
  long polls_ = 0;
  std::vector<std::pair<long, std::function<void(HttpResponse)>>> waiting_;
};

// However late the network answers, a seed plays one run: the bot's lines are
// what performance passes compare byte for byte.
TEST(BotRun, TheSameRunHoweverLateTheNetworkAnswers) {
  auto saved = Http::TakeClient();
  std::string first;
  for (int late : {1, 200, 2000}) {
    Http::SetClient(std::make_unique<LateRefusals>(late));
    BotOptions b;
    b.firstLevel = 1;
    b.lastLevel = 2;
    std::ostringstream out, err;
    EXPECT_EQ(RunBot(b, out, err), 0) << err.str();
    EXPECT_NE(dynamic_cast<LateRefusals*>(Http::client()), nullptr) << "the process's own client is given back";
    if (first.empty()) first = out.str();
    EXPECT_EQ(out.str(), first) << "answers after " << late << " polls";
  }
  Http::SetClient(std::move(saved));
}

// The executable plays the first levels from a fresh save and wins each.
TEST(ScenarioBot, PlaysTheFirstThreeLevelsFromAFreshSaveAndWins) {
  std::string out;
  EXPECT_EQ(RunBotCommand("--levels 1-3 --seed 1", out), 0) << out;
  const std::regex line(R"(level (\d+): (won|lost) crowd=(\d+) power=(\d+) enemy=(\d+) gold=(\d+) time=[0-9.]+)");
  std::istringstream in(out);
  std::string l;
  int expectLevel = 1;
  while (std::getline(in, l)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, line)) << "not a bot line: " << l;
    int level = std::stoi(m[1]);
    if (m[2] == "lost") {
      EXPECT_EQ(level, expectLevel) << "a loss is retried on the same level";
      continue;
    }
    EXPECT_EQ(level, expectLevel);
    EXPECT_GT(std::stoi(m[3]), 0) << "a won level reached the arena with a crowd";
    EXPECT_GT(std::stoll(m[4]), 0);
    EXPECT_GT(std::stoi(m[5]), 0);
    ++expectLevel;
  }
  EXPECT_EQ(expectLevel, 4) << out;
}

}  // namespace
}  // namespace cf
