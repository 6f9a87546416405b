// Results that reach the game by frame count: a slow answer and a fast one
// land on the same frame every run, in the order they were asked for; a
// client that never answers still ends in a failure.
#include "platform/frame_gated_http.h"

#include <string>
#include <vector>

#include "loopback_server.h"
#include "test_support.h"

namespace cf {
namespace {

class FrameGatedHttpTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    server = std::make_unique<test::LoopbackServer>();
    server->Answer("/fast", 200, "fast");
    server->server.Post("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      res.set_content("slow", "text/plain");
    });
    Http::SetClient(std::make_unique<FrameGatedHttpClient>(Http::TakeClient()));
  }
  void TearDown() override {
    server.reset();
    WorldTest::TearDown();
  }
  // Asks for `path`, noting "path@frame" when its answer reaches the game.
  void Ask(const std::string& path) {
    Http::PostEmptyForm({server->Url(path), 5, 1024}, [this, path](const HttpResponse& r) {
      got.push_back(path + "@" + std::to_string(frame) + (r.ok ? ":" + r.body : ":" + r.error));
    });
  }
  void Frame() {
    ++frame;
    Step();
  }

  std::unique_ptr<test::LoopbackServer> server;
  std::vector<std::string> got;
  int frame = 0;
};

TEST_F(FrameGatedHttpTest, AnswersArriveOnTheNextFrameInRequestOrderWhateverTheirSpeed) {
  Ask("/slow");
  Ask("/fast");
  Ask("/missing");  // a real 404 is a real failure, on the same frame
  Frame();
  EXPECT_EQ(got, (std::vector<std::string>{"/slow@1:slow", "/fast@1:fast", "/missing@1:HTTP 404"}));
  // A request made in a callback or between frames waits for the next frame.
  got.clear();
  Http::PostEmptyForm({server->Url("/fast"), 5, 1024}, [this](const HttpResponse&) {
    got.push_back("first@" + std::to_string(frame));
    Ask("/fast");
  });
  Frame();
  Frame();
  EXPECT_EQ(got, (std::vector<std::string>{"first@2", "/fast@3:fast"}));
}

// A client that takes requests and never answers.
class SilentClient : public HttpClient {
 public:
  void PostEmptyForm(const HttpRequest&, std::function<void(HttpResponse)>) override { ++asked; }
  void Deliver() override {}
  int awaitingAnswers() const override { return asked; }
  int asked = 0;
};

TEST_F(FrameGatedHttpTest, AClientThatNeverAnswersFailsTheRequestOnceItsTimeIsUp) {
  Http::SetClient(std::make_unique<FrameGatedHttpClient>(std::make_unique<SilentClient>(), 2));
  HttpResponse r;
  int calls = 0;
  Http::PostEmptyForm({"http://127.0.0.1:9/x", 0.05, 1024}, [&](const HttpResponse& a) {
    r = a;
    ++calls;
  });
  Step();
  EXPECT_EQ(calls, 0) << "due on the second frame";
  Step();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  EXPECT_TRUE(Log::Contains("HTTP: no answer from the client"));
}

}  // namespace
}  // namespace cf
