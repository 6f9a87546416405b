// What the app loop asks of a backend (headless, desktop, web): poll the
// device at step 1, give the real frame time, and draw / mix at step 10.
// The simulation never waits on a backend; it only reads the scene.
#pragma once

#include <string>

namespace cf {

class World;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;
  // Step 1. Returns false when the device asked the app to close.
  virtual bool PollEvents(World& w) = 0;
  // Real seconds since the previous frame.
  virtual double FrameDeltaSeconds() = 0;
  // Step 10.
  virtual void Present(World& /*w*/) {}
  // True when the backend installed the save store itself (the web page's
  // localStorage); the app then keeps it instead of opening a folder store.
  virtual bool providesStore() const { return false; }
  // Writes the current frame as PNG; false with a reason when this backend cannot.
  virtual bool Screenshot(World& /*w*/, const std::string& /*path*/, std::string& error) {
    error = "this backend cannot take screenshots";
    return false;
  }
};

}  // namespace cf
