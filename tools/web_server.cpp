// cf_web_server: the small static server behind `./play --web` and the web
// test. Serves one folder (the web build) on a loopback address with the
// MIME types a WebAssembly page needs, and prints the address it listens on
// (port 0 picks a free port, which the test uses).
//
//   cf_web_server DIR [--host 127.0.0.1] [--port 8080]
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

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
  if (!std::filesystem::exists(std::filesystem::path(dir) / "index.html")) {
    std::cerr << "cf_web_server: " << dir << " has no index.html (build the web preset first)\n";
    return 1;
  }
  httplib::Server server;
  server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
  server.set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
  server.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
  server.set_file_extension_and_mimetype_mapping("svg", "image/svg+xml");
  if (!server.set_mount_point("/", dir)) {
    std::cerr << "cf_web_server: cannot serve " << dir << "\n";
    return 1;
  }
  // Nothing is cached: a rebuilt page is picked up on reload.
  server.set_post_routing_handler(
      [](const httplib::Request&, httplib::Response& res) { res.set_header("Cache-Control", "no-store"); });
  server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/index.html"); });
  if (port == 0)
    port = server.bind_to_any_port(host);
  else if (!server.bind_to_port(host, port))
    port = -1;
  if (port < 0) {
    std::cerr << "cf_web_server: cannot listen on " << host << "\n";
    return 1;
  }
  std::cout << "Serving " << dir << " on http://" << host << ":" << port << "/" << std::endl;
  return server.listen_after_bind() ? 0 : 1;
}
