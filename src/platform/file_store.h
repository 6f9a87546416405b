// FolderStore: the key-value store as one JSON file in a folder (headless
// with --data, the desktop under $XDG_DATA_HOME/crowdforge/).
//
// The file is `store.json`: one object whose members are the keys, a string
// value for SetString and an integer for SetInt. Save() is all-or-nothing:
// the new text goes to a fresh temp file in the same folder, is fsynced,
// renamed over `store.json`, and the folder is fsynced so the rename itself
// is durable. Before that the previous good text is written the same way to
// `store.json.bak`, so a file damaged behind our back (a disk fault, a user
// edit) costs at most the last save. The backup is a second line only: when
// it cannot be written (a folder in its place, no permission) the error is
// logged once and the main file is saved all the same.
//
// Opening reads `store.json` (a regular file within kMaxStoreFileBytes);
// if it is missing or unreadable it falls back to `store.json.bak`. An
// unreadable file — or a folder, FIFO or device in its place — is renamed
// aside to `store.json.unreadable-N` (the first free N) and never
// overwritten, so whatever it held can still be rescued by hand.
//
// A file can parse and still hold a damaged value (the save record inside it
// may be unreadable); only the game can tell. KeepCurrentAside() is its way
// to say so: the copy that was read is put aside like an unreadable file and
// is never rotated over the backup, and OlderValue() hands the game the
// backup's value to restore from.
//
// A folder that cannot be written to (read-only, no permission) still opens:
// its values are read, every Save() answers false, and writable() says so, so
// the game can keep playing and tell the player progress is not kept.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/store.h"

namespace cf {

class FolderStore : public MemoryStore {
 public:
  // Creates the folder if needed; nullptr with `error` when it is not a folder
  // or cannot be created. A folder that exists but is not writable opens read-only.
  static std::unique_ptr<FolderStore> Open(const std::string& folder, std::string& error);

  bool Save() override;
  std::optional<std::string> OlderValue(std::string_view key) const override;
  void KeepCurrentAside(const std::string& reason) override;
  bool writable() const override { return writable_; }

  const std::string& folder() const { return folder_; }
  std::string mainPath() const { return folder_ + "/store.json"; }
  std::string backupPath() const { return folder_ + "/store.json.bak"; }
  // Where an unreadable file of this session was put aside ("" if none).
  const std::string& keptAsidePath() const { return keptAside_; }

 private:
  explicit FolderStore(std::string folder) : folder_(std::move(folder)) {}
  void Load();
  // The values of a store file's text; nullopt with `reason` when it is not
  // an object of strings and integers.
  static std::optional<std::map<std::string, Value, std::less<>>> ReadText(const std::string& text,
                                                                           std::string& reason);
  std::string KeepAside(const std::string& path);
  bool WriteAtomically(const std::string& path, const std::string& text, std::string& why);
  void RemoveStaleTemps();

  std::string folder_;
  bool writable_ = true;
  bool readFromBackup_ = false;  // the values came from store.json.bak
  std::string durableText_;      // what store.json holds now, when it is known good
  std::optional<std::map<std::string, Value, std::less<>>> backupValues_;  // the older copy, when read
  std::string keptAside_;
  bool backupFailureLogged_ = false;
  bool readOnlyLogged_ = false;
};

// $XDG_DATA_HOME/crowdforge (else ~/.local/share/crowdforge): the desktop's save folder.
std::string DesktopDataDir();

}  // namespace cf
