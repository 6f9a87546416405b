// The managers that live for the whole run (DataManager, FirebaseManager, MaxManager):
// created once, kept across scene loads. The start-up sequence calls
// CreatePersistentManagers from the first scene; tests call it directly.
// A second call finds them alive and makes nothing.
#pragma once

namespace cf {

void CreatePersistentManagers();

}  // namespace cf
