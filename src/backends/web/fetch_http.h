// The web build's HTTP client: emscripten_fetch with a timeout and a cap
// on the answer. The browser calls back on the main thread between frames;
// results wait in a queue until Deliver() hands them over in the frame.
#pragma once

#include <vector>

#include "platform/http.h"

namespace cf {

class FetchHttpClient : public HttpClient {
 public:
  void PostEmptyForm(const HttpRequest& req, std::function<void(HttpResponse)> done) override;
  void Deliver() override;

  struct Done {
    std::function<void(HttpResponse)> callback;
    HttpResponse response;
  };
  std::vector<Done> finished;
};

}  // namespace cf
