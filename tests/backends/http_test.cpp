// HTTP through libcurl against a loopback server in the test process.
#include "platform/http.h"

#include <httplib.h>

#include <chrono>
#include <thread>

#include "backends/net/curl_http.h"
#include "test_support.h"

namespace cf {
namespace {

TEST(HttpRules, OnlyHttpsOrLoopback) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://example.com/geo", true},
      {"HTTPS://Example.com", true},
      {"http://127.0.0.1:8080/x", true},
      {"http://localhost/x", true},
      {"http://[::1]:9/x", true},
      {"http://example.com/x", false},
      {"http://127.0.0.1.evil.com/", false},
      {"http://10.0.0.1/", false},
      {"ftp://127.0.0.1/", false},
      {"file:///etc/passwd", false},
      {"https://user:pw@example.com/", false},
      {"https://", false},
      // Loopback is the parsed address: numeric forms a resolver reads as 127/8 pass ...
      {"http://127.1/", true},
      {"http://2130706433/", true},
      {"http://0x7f.0.0.1/", true},
      {"http://0177.0.0.1/", true},
      {"http://127.255.255.254/", true},
      {"http://[0:0:0:0:0:0:0:1]/", true},
      {"http://[::ffff:127.0.0.1]/", true},
      {"http://LOCALHOST:80/", true},
      // ... and hosts that are not addresses go to DNS, so they are refused.
      {"http://127.0.0.999/", false},
      {"http://127.08.0.1/", false},
      {"http://127.0.0.1.1/", false},
      {"http://127.0.0.0x1g/", false},
      {"http://128.0.0.1/", false},
      {"http://0.0.0.0/", false},
      {"http://[::2]/", false},
      {"http://[::1%25eth0]/", false},
      {"http://[::ffff:10.0.0.1]/", false},
      {"http://localhost./", false},
      {"http://localhost.evil.com/", false},
      {"http://4294967296/", false},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(HttpUrlAllowed(c.url, why), c.allowed) << c.url << " " << why;
  }
  std::string why;
  EXPECT_EQ(NormalisedHttpUrl("http://127.1:8080/geo?x=1", why), "http://127.0.0.1:8080/geo?x=1");
  EXPECT_EQ(NormalisedHttpUrl("http://0x7f000001/", why), "http://127.0.0.1/");
  EXPECT_EQ(NormalisedHttpUrl("https://Example.com/A", why), "https://Example.com/A");
}

// Runs a real server on its own thread and a CurlHttpClient against it, while callbacks are
// awaited on the test's thread by stepping frames.
class HttpTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    server.Post("/geo", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"regionName":"California"})", "application/json");
    });
    server.Post("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'x'), "text/plain");
    });
    // Sleeps well past the 0.2 s timeout one test asks for, yet within Post's default of 5 s.
    server.Post("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      res.set_content("late", "text/plain");
    });
    // Binding comes before the thread starts, so the port is already known when Post builds its
    // URLs.
    port = server.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until stop(), so it needs a thread of its own.
    thread = std::thread([this] { server.listen_after_bind(); });
    // stop() before the listener runs would leave it running for ever.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Http::SetClient(std::make_unique<CurlHttpClient>());
  }
  void TearDown() override {
    Http::SetClient(nullptr);  // joins the workers
    server.stop();
    // A std::thread still joinable when destroyed ends the process, so the join has to happen
    // here, after stop() lets the listener return.
    thread.join();
    WorldTest::TearDown();
  }
  // Frames until the callback ran (results come on the main thread, in a frame).
  HttpResponse Post(const std::string& path, double timeout = 5, std::size_t cap = 1024) {
    HttpResponse got;
    bool done = false;
    Http::PostEmptyForm({"http://127.0.0.1:" + std::to_string(port) + path, timeout, cap}, [&](const HttpResponse& r) {
      got = r;
      done = true;
    });
    EXPECT_FALSE(done) << "delivered synchronously";
    // 600 rounds of at least 10 ms give 6 s or more, longer than the default 5 s timeout, so a
    // request that times out can still report it before the loop gives up.
    for (int i = 0; i < 600 && !done; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      Step();
    }
    EXPECT_TRUE(done);
    return got;
  }
  httplib::Server server;
  std::thread thread;
  int port = 0;
};

TEST_F(HttpTest, AnswersErrorsCapAndTimeout) {
  HttpResponse ok = Post("/geo");
  EXPECT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, R"({"regionName":"California"})");

  // No handler is registered for this path, so the server itself answers 404; the status is kept
  // although the request counts as failed.
  HttpResponse missing = Post("/nothing");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.error, "HTTP 404");

  // The 5000-byte body exceeds Post's default cap of 1024.
  HttpResponse big = Post("/big");
  EXPECT_FALSE(big.ok);
  EXPECT_NE(big.error.find("larger than 1024 bytes"), std::string::npos) << big.error;

  HttpResponse slow = Post("/slow", 0.2);
  EXPECT_FALSE(slow.ok);
  EXPECT_NE(slow.error.find("timed out"), std::string::npos) << slow.error;
}

// The refusal takes the same route as an answer: nothing during the call, then the callback within
// a single Step, with no waiting on a network.
TEST_F(HttpTest, RefusedAddressFailsInTheNextFrame) {
  HttpResponse got;
  bool done = false;
  Http::PostEmptyForm({"http://example.com/geo"}, [&](const HttpResponse& r) {
    got = r;
    done = true;
  });
  EXPECT_FALSE(done);
  Step();
  ASSERT_TRUE(done);
  EXPECT_FALSE(got.ok);
  EXPECT_NE(got.error.find("use HTTPS"), std::string::npos);
}

}  // namespace
}  // namespace cf
