// FolderStore: the key-value store as one JSON file in a folder (headless
// with --data, the desktop under $XDG_DATA_HOME/crowdforge/).
//
// The file is `store.json`: one object whose members are the keys, a string
// value for SetString and an integer for SetInt. Save() is all-or-nothing:
// the new text goes to a temp file in the same folder, is fsynced, renamed
// over `store.json`, and the folder is fsynced so the rename itself is
// durable. Before that the previous good text is written the same way to
// `store.json.bak`, so a file damaged behind our back (a disk fault, a user
// edit) costs at most the last save.
//
// Opening reads `store.json`; if it is missing or unreadable it falls back to
// `store.json.bak`. An unreadable file is renamed aside to
// `store.json.unreadable-N` (the first free N) and never overwritten, so
// whatever it held can still be rescued by hand.
#pragma once

#include <memory>
#include <string>

#include "platform/store.h"

namespace cf {

class FolderStore : public MemoryStore {
 public:
  // Creates the folder if needed; nullptr with `error` when it cannot be used.
  static std::unique_ptr<FolderStore> Open(const std::string& folder, std::string& error);

  bool Save() override;

  const std::string& folder() const { return folder_; }
  std::string mainPath() const { return folder_ + "/store.json"; }
  std::string backupPath() const { return folder_ + "/store.json.bak"; }
  // Where an unreadable file of this session was put aside ("" if none).
  const std::string& keptAsidePath() const { return keptAside_; }

 private:
  explicit FolderStore(std::string folder) : folder_(std::move(folder)) {}
  void Load();
  // True when `text` is a store file: an object of strings and integers.
  bool ReadText(const std::string& text, std::string& reason);
  std::string KeepAside(const std::string& path);
  bool WriteAtomically(const std::string& path, const std::string& text);

  std::string folder_;
  std::string durableText_;  // what store.json holds now, when it is known good
  std::string keptAside_;
};

// $XDG_DATA_HOME/crowdforge (else ~/.local/share/crowdforge): the desktop's save folder.
std::string DesktopDataDir();

}  // namespace cf
