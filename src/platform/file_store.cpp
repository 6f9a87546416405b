/*
 * Stores string and integer values as one JSON file in a folder, with the previous version as a
 * backup. Open prepares the folder and calls Load, which tries the main file, then the backup,
 * then starts empty; files it cannot read are renamed aside where the folder allows it. Save
 * writes the last durable text to the backup before replacing the main file, each through a temp
 * file and a rename. durableText_ and readFromBackup_ tie the steps together: they record what the
 * main file holds and whether the values came from the backup instead.
 */
#include "platform/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/json.h"
#include "platform/log.h"

namespace cf {
namespace fs = std::filesystem;

namespace {

std::string Errno() { return std::strerror(errno); }

bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  // write may accept only part of the text, so the loop continues from where it stopped; a call
  // interrupted by a signal is repeated.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= std::size_t(n);
  }
  return true;
}

// A rename is a change to the folder, so the folder itself must be synced for the new name to
// survive a power loss.
bool SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

// Returns null with error set only when there is no usable folder. A folder that cannot be written
// still gives a store that reads.
std::unique_ptr<FolderStore> FolderStore::Open(const std::string& folder, std::string& error) {
  if (folder.empty()) {
    error = "the data folder name is empty";
    return nullptr;
  }
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) fs::create_directories(folder, ec);
  if (!fs::is_directory(folder)) {
    error = "data folder '" + folder + "' cannot be used: " + (ec ? ec.message() : "not a folder");
    return nullptr;
  }
  std::unique_ptr<FolderStore> store(new FolderStore(folder));
  // Creating and renaming files in a folder needs both write and search permission. This runs
  // before Load, which consults writable_ before it touches any file.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    store->writable_ = false;
    Log::Error("store: data folder '" + folder + "' is not writable (" + Errno() +
               "); reading it, but progress cannot be saved");
  }
  store->Load();
  return store;
}

// All or nothing: one value of another kind, such as the list in {"a": 1, "b": []}, rejects the
// whole text, and reason names the key.
std::optional<std::map<std::string, MemoryStore::Value, std::less<>>> FolderStore::ReadText(const std::string& text,
                                                                                            std::string& reason) {
  auto j = ParseJson(text, &reason);
  if (!j) return std::nullopt;
  if (!j->is_object()) {
    reason = "the file holds " + KindName(*j) + ", not an object of keys";
    return std::nullopt;
  }
  std::map<std::string, Value, std::less<>> values;
  for (auto& [key, v] : j->items()) {
    if (v.is_string()) {
      values.emplace(key, Value(v.get<std::string>()));
    } else if (IsInt32(v)) {
      values.emplace(key, Value(v.get<int>()));
    } else {
      reason = "key '" + key + "' holds " + KindName(v) + ", not a string or a 32-bit integer";
      return std::nullopt;
    }
  }
  return values;
}

std::string FolderStore::KeepAside(const std::string& path) {
  if (!writable_) {
    Log::Error("store: cannot put '" + path + "' aside: the folder is not writable");
    return "";
  }
  for (int n = 1; n < 100000; ++n) {
    std::string aside = path + ".unreadable-" + std::to_string(n);
    std::error_code ec;
    // rename would silently replace an existing file, so the first free number is taken.
    // symlink_status makes a dangling link count as taken too.
    if (fs::exists(fs::symlink_status(aside, ec))) continue;
    if (::rename(path.c_str(), aside.c_str()) == 0) {
      SyncFolder(folder_);
      return aside;
    }
    Log::Error("store: cannot put '" + path + "' aside: " + Errno());
    return "";
  }
  return "";
}

void FolderStore::RemoveStaleTemps() {
  // A kill between creating a temp file and renaming it leaves the temp behind.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder_, ec)) {
    const std::string name = e.path().filename().string();
    // These prefixes match the temp names WriteAtomically builds and must change along with them.
    bool ours = name.rfind("store.json.tmp", 0) == 0 || name.rfind("store.json.bak.tmp", 0) == 0;
    if (ours && e.is_regular_file(ec)) fs::remove(e.path(), ec);
  }
}

void FolderStore::Load() {
  const std::string main = mainPath(), bak = backupPath();
  if (writable_) RemoveStaleTemps();
  std::error_code ec;
  auto present = [&](const std::string& p) { return fs::exists(fs::symlink_status(p, ec)); };
  const bool haveMain = present(main);
  if (haveMain) {
    std::string why;
    auto text = ReadTextFile(main, &why, kMaxStoreFileBytes);
    std::optional<std::map<std::string, Value, std::less<>>> values;
    if (text) values = ReadText(*text, why);
    if (values) {
      values_ = std::move(*values);
      // Keeps the exact text of the file, for Save to compare with and to write to the backup.
      durableText_ = std::move(*text);
      // The backup is the older copy the game may restore a damaged value from.
      if (present(bak)) {
        std::string bakWhy;
        // An unreadable backup is no error here, since the main file was good; OlderValue then
        // simply has nothing to offer.
        if (auto bakText = ReadTextFile(bak, &bakWhy, kMaxStoreFileBytes)) backupValues_ = ReadText(*bakText, bakWhy);
      }
      return;
    }
    keptAside_ = KeepAside(main);
    Log::Error("store: '" + main + "' is unreadable (" + why + "); kept aside as '" + keptAside_ +
               "', reading the backup");
  }
  if (!present(bak)) {
    if (haveMain) Log::Error("store: no backup '" + bak + "'; starting with an empty store");
    return;
  }
  std::string why;
  auto text = ReadTextFile(bak, &why, kMaxStoreFileBytes);
  std::optional<std::map<std::string, Value, std::less<>>> values;
  if (text) values = ReadText(*text, why);
  if (values) {
    if (!haveMain) Log::Warning("store: '" + main + "' is missing; read the backup '" + bak + "'");
    // store.json is gone or put aside, so the backup stays the previous good version.
    values_ = std::move(*values);
    // durableText_ stays empty on this path, so the next Save leaves the backup alone and writes
    // only the main file.
    readFromBackup_ = true;
    return;
  }
  std::string aside = KeepAside(bak);
  Log::Error("store: the backup '" + bak + "' is unreadable too (" + why + "); kept aside as '" + aside +
             "', starting with an empty store");
  values_.clear();
}

std::optional<std::string> FolderStore::OlderValue(std::string_view key) const {
  // Values that came from the backup have no older copy behind them.
  if (readFromBackup_ || !backupValues_) return std::nullopt;
  auto it = backupValues_->find(key);
  if (it == backupValues_->end()) return std::nullopt;
  // Only strings are handed out; an integer under this key gives nullopt.
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::nullopt;
}

// Puts aside whichever file the current values were read from; the values in memory stay as they
// are. A second call before the next successful save does nothing, because the first one clears
// both marks.
void FolderStore::KeepCurrentAside(const std::string& reason) {
  const std::string path = readFromBackup_ ? backupPath() : mainPath();
  if (!readFromBackup_ && durableText_.empty()) return;  // nothing on disk was read
  std::string aside = KeepAside(path);
  if (!aside.empty()) keptAside_ = aside;
  Log::Error("store: '" + path + "' holds a damaged value (" + reason + "); kept aside as '" + aside + "'");
  // Never rotated over the backup: the next save writes store.json alone.
  durableText_.clear();
  // Values read from the backup came from the copy just put aside; the backup file itself,
  // when it was the older copy, is still there to restore from.
  if (readFromBackup_) backupValues_.reset();
  readFromBackup_ = false;
}

bool FolderStore::WriteAtomically(const std::string& path, const std::string& text, std::string& why) {
  // A fresh name each time: a folder or a stale file at a fixed temp name cannot block the save.
  std::string tmpl = path + ".tmp-XXXXXX";
  // Replaces the X's in tmpl with the name it picked. The temp file sits beside its target because
  // rename cannot cross file systems.
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) {
    why = "cannot create a temp file beside '" + path + "': " + Errno();
    return false;
  }
  const std::string tmp = tmpl;
  ::fchmod(fd, 0644);
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  // Taken now because close and unlink may overwrite errno.
  std::string err = ok ? "" : Errno();
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = Errno();
  }
  if (!ok) {
    why = "cannot write '" + tmp + "': " + err;
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    why = "cannot replace '" + path + "': " + Errno();
    ::unlink(tmp.c_str());
    return false;
  }
  // The new file is already in place at this point, but false is returned because the rename may
  // not be durable yet.
  if (!SyncFolder(folder_)) {
    why = "cannot sync the folder '" + folder_ + "': " + Errno();
    return false;
  }
  return true;
}

bool FolderStore::Save() {
  ++saves_;
  if (!writable_) {
    if (!readOnlyLogged_) Log::Error("store: '" + folder_ + "' is not writable; this progress is not saved");
    readOnlyLogged_ = true;
    return false;
  }
  Json j = Json::object();
  for (const auto& [key, v] : values_) {
    if (auto* s = std::get_if<std::string>(&v))
      j[key] = *s;
    else
      j[key] = std::get<int>(v);
  }
  std::string text = DumpCompact(j);
  // values_ is a sorted map, so equal contents give equal text and an unchanged store costs no
  // write.
  if (text == durableText_) return true;
  std::string why;
  // The backup is written first, so while the main file is being replaced a complete older copy
  // exists. With no durable text there is nothing to rotate.
  if (!durableText_.empty() && !WriteAtomically(backupPath(), durableText_, why)) {
    // The backup is a second line; the save itself must not depend on it.
    if (!backupFailureLogged_) Log::Error("store: " + why + "; saving without a fresh backup");
    backupFailureLogged_ = true;
  }
  if (!WriteAtomically(mainPath(), text, why)) {
    Log::Error("store: " + why);
    return false;
  }
  // Updated only after success, so a failed save is tried again by the next call even if no value
  // changed.
  durableText_ = std::move(text);
  readFromBackup_ = false;
  return true;
}

std::string DesktopDataDir() {
  // Relative XDG values are ignored, as the base-directory rules require:
  // they would move the save with the working directory.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/') return std::string(x) + "/crowdforge";
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') return std::string(h) + "/.local/share/crowdforge";
  // Last resort without an absolute path in either variable; this one does depend on the working
  // directory.
  return "./crowdforge-data";
}

}  // namespace cf
