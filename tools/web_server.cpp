// cf_web_server: the small static server behind `./play --web` and the web
// test. Serves one folder (the web build) on a loopback address with the
// MIME types a WebAssembly page needs, and prints the address it listens on
// (port 0 picks a free port, which the test uses).
//
// Every file goes out compressed when the browser accepts it: brotli
// (quality 11) before gzip (level 9), with Content-Encoding and
// Vary: Accept-Encoding, so a phone downloads what the page's size budget
// counts. The compressed forms are made once per file version (size and
// modification time) and kept in memory; the page's files are compressed
// in parallel as soon as the server listens (a request for a file not yet
// done waits for it), so the address is printed at once, and "ready" once
// they are all done: a real host sends files compressed ahead, so a timed
// load waits for that line. Caching: each answer carries an ETag of its bytes and
// "no-cache" (revalidate: a rebuilt page is picked up on reload, an
// unchanged one costs a 304); the service worker keeps the offline copy.
// Only files inside the folder are served.
//
//   cf_web_server DIR [--host 127.0.0.1] [--port 8080]
#include <brotli/encode.h>
#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Variants {
  fs::file_time_type mtime;
  std::uintmax_t size = 0;
  std::string identity, gzip, brotli, etag;
};

std::string Gzip(const std::string& in) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out(deflateBound(&z, uLong(in.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = uInt(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END ? out : std::string();
}

std::string Brotli(const std::string& in) {
  std::size_t n = BrotliEncoderMaxCompressedSize(in.size());
  if (n == 0) n = in.size() + 1024;
  std::string out(n, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                             reinterpret_cast<const uint8_t*>(in.data()), &n, reinterpret_cast<uint8_t*>(out.data())))
    return {};
  out.resize(n);
  return out;
}

std::string Etag(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  char buf[24];
  std::snprintf(buf, sizeof buf, "\"%016llx\"", static_cast<unsigned long long>(h));
  return buf;
}

std::string MimeOf(const fs::path& p) {
  static const std::map<std::string, std::string> kTypes = {{".html", "text/html; charset=utf-8"},
                                                            {".js", "text/javascript; charset=utf-8"},
                                                            {".mjs", "text/javascript; charset=utf-8"},
                                                            {".wasm", "application/wasm"},
                                                            {".data", "application/octet-stream"},
                                                            {".json", "application/json"},
                                                            {".webmanifest", "application/manifest+json"},
                                                            {".svg", "image/svg+xml"},
                                                            {".png", "image/png"},
                                                            {".ttf", "font/ttf"},
                                                            {".css", "text/css; charset=utf-8"},
                                                            {".txt", "text/plain; charset=utf-8"}};
  auto it = kTypes.find(p.extension().string());
  return it == kTypes.end() ? "application/octet-stream" : it->second;
}

class Files {
 public:
  explicit Files(fs::path root) : root_(fs::weakly_canonical(std::move(root))) {}

  // The file under the root for a request path, or empty when it is not one.
  fs::path Resolve(const std::string& requestPath) const {
    std::string rel = requestPath.empty() || requestPath == "/" ? "index.html" : requestPath.substr(1);
    std::error_code ec;
    fs::path p = fs::weakly_canonical(root_ / rel, ec);
    if (ec) return {};
    auto [r, _] = std::mismatch(root_.begin(), root_.end(), p.begin(), p.end());
    if (r != root_.end() || !fs::is_regular_file(p, ec)) return {};
    return p;
  }

  std::shared_ptr<const Variants> Get(const fs::path& p) {
    std::error_code ec;
    auto mtime = fs::last_write_time(p, ec);
    auto size = fs::file_size(p, ec);
    if (ec) return nullptr;
    std::shared_ptr<Entry> e;
    {
      std::lock_guard<std::mutex> lock(mu_);
      auto& slot = cache_[p.string()];
      if (!slot) slot = std::make_shared<Entry>();
      e = slot;
    }
    // One compression per file version: a request that comes while it is
    // being made waits for it rather than making it again beside it.
    std::lock_guard<std::mutex> lock(e->mu);
    if (e->v && e->v->mtime == mtime && e->v->size == size) return e->v;
    auto v = std::make_shared<Variants>();
    v->mtime = mtime;
    v->size = size;
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    v->identity = ss.str();
    v->etag = Etag(v->identity);
    v->gzip = Gzip(v->identity);
    v->brotli = Brotli(v->identity);
    e->v = v;
    return v;
  }

  // Compresses the page's files (the folder's own, not its build
  // leftovers), one thread each.
  void Warm() {
    static const std::vector<std::string> kPage = {".html", ".js", ".wasm", ".data", ".webmanifest", ".svg", ".png"};
    std::vector<std::thread> work;
    for (const auto& e : fs::directory_iterator(root_))
      if (e.is_regular_file() && std::find(kPage.begin(), kPage.end(), e.path().extension().string()) != kPage.end())
        work.emplace_back([this, p = e.path()] { Get(p); });
    for (auto& t : work) t.join();
  }

 private:
  fs::path root_;
  struct Entry {
    std::mutex mu;
    std::shared_ptr<const Variants> v;
  };
  std::mutex mu_;
  std::map<std::string, std::shared_ptr<Entry>> cache_;
};

bool Accepts(const httplib::Request& req, const char* coding) {
  const std::string a = req.get_header_value("Accept-Encoding");
  std::size_t at = a.find(coding);
  if (at == std::string::npos) return false;
  // "br;q=0" refuses it.
  std::size_t end = a.find(',', at);
  std::string item = a.substr(at, end == std::string::npos ? std::string::npos : end - at);
  return item.find("q=0") == std::string::npos || item.find("q=0.") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: cf_web_server DIR [--host 127.0.0.1] [--port 8080]\n";
    return 2;
  }
  std::string dir = argv[1], host = "127.0.0.1";
  int port = 8080;
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--host")
      host = argv[i + 1];
    else if (a == "--port")
      port = std::atoi(argv[i + 1]);
    else {
      std::cerr << "cf_web_server: unknown option " << a << "\n";
      return 2;
    }
  }
  if (!fs::exists(fs::path(dir) / "index.html")) {
    std::cerr << "cf_web_server: " << dir << " has no index.html (build the web preset first)\n";
    return 1;
  }
  Files files(dir);
  httplib::Server server;
  server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/index.html"); });
  server.Get(R"(/.*)", [&files](const httplib::Request& req, httplib::Response& res) {
    fs::path p = files.Resolve(req.path);
    std::shared_ptr<const Variants> v = p.empty() ? nullptr : files.Get(p);
    if (!v) {
      res.status = 404;
      res.set_content("not found\n", "text/plain");
      return;
    }
    res.set_header("Cache-Control", "no-cache");
    res.set_header("Vary", "Accept-Encoding");
    res.set_header("ETag", v->etag);
    if (req.get_header_value("If-None-Match") == v->etag) {
      res.status = 304;
      return;
    }
    const std::string* body = &v->identity;
    if (!v->brotli.empty() && v->brotli.size() < v->identity.size() && Accepts(req, "br")) {
      body = &v->brotli;
      res.set_header("Content-Encoding", "br");
    } else if (!v->gzip.empty() && v->gzip.size() < v->identity.size() && Accepts(req, "gzip")) {
      body = &v->gzip;
      res.set_header("Content-Encoding", "gzip");
    }
    // A provider of known length goes out as it is (the library compresses
    // only bodies it is handed whole, and these already are).
    res.set_content_provider(body->size(), MimeOf(p),
                             [v, body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               sink.write(body->data() + offset, length);
                               return true;
                             });
  });
  if (port == 0)
    port = server.bind_to_any_port(host);
  else if (!server.bind_to_port(host, port))
    port = -1;
  if (port < 0) {
    std::cerr << "cf_web_server: cannot listen on " << host << "\n";
    return 1;
  }
  std::cout << "Serving " << dir << " on http://" << host << ":" << port << "/" << std::endl;
  std::thread warm([&files] {
    files.Warm();
    // What a measurement waits for: from here no request waits on compression.
    std::cout << "Compressed the page's files: ready" << std::endl;
  });
  const bool ok = server.listen_after_bind();
  warm.join();
  return ok ? 0 : 1;
}
