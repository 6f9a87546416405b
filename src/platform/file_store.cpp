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

bool SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::unique_ptr<FolderStore> FolderStore::Open(const std::string& folder, std::string& error) {
  if (folder.empty()) {
    error = "the data folder name is empty";
    return nullptr;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    error = "data folder '" + folder + "' cannot be used: " + (ec ? ec.message() : "not a folder");
    return nullptr;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    error = "data folder '" + folder + "' is not writable: " + Errno();
    return nullptr;
  }
  std::unique_ptr<FolderStore> store(new FolderStore(folder));
  store->Load();
  return store;
}

bool FolderStore::ReadText(const std::string& text, std::string& reason) {
  auto j = ParseJson(text, &reason);
  if (!j) return false;
  if (!j->is_object()) {
    reason = "the file holds " + KindName(*j) + ", not an object of keys";
    return false;
  }
  std::map<std::string, Value, std::less<>> values;
  for (auto& [key, v] : j->items()) {
    if (v.is_string()) {
      values.emplace(key, Value(v.get<std::string>()));
    } else if (IsInt32(v)) {
      values.emplace(key, Value(v.get<int>()));
    } else {
      reason = "key '" + key + "' holds " + KindName(v) + ", not a string or a 32-bit integer";
      return false;
    }
  }
  values_ = std::move(values);
  return true;
}

std::string FolderStore::KeepAside(const std::string& path) {
  for (int n = 1; n < 100000; ++n) {
    std::string aside = path + ".unreadable-" + std::to_string(n);
    std::error_code ec;
    if (fs::exists(aside, ec)) continue;
    if (::rename(path.c_str(), aside.c_str()) == 0) {
      SyncFolder(folder_);
      return aside;
    }
    Log::Error("store: cannot put '" + path + "' aside: " + Errno());
    return "";
  }
  return "";
}

void FolderStore::Load() {
  const std::string main = mainPath(), bak = backupPath();
  std::error_code ec;
  const bool haveMain = fs::exists(main, ec);
  if (haveMain) {
    std::string why;
    auto text = ReadTextFile(main, &why);
    if (text && ReadText(*text, why)) {
      durableText_ = *text;
      return;
    }
    keptAside_ = KeepAside(main);
    Log::Error("store: '" + main + "' is unreadable (" + why + "); kept aside as '" + keptAside_ +
               "', reading the backup");
  }
  if (!fs::exists(bak, ec)) {
    if (haveMain) Log::Error("store: no backup '" + bak + "'; starting with an empty store");
    return;
  }
  std::string why;
  auto text = ReadTextFile(bak, &why);
  if (text && ReadText(*text, why)) {
    if (!haveMain) Log::Warning("store: '" + main + "' is missing; read the backup '" + bak + "'");
    // store.json is gone or put aside, so the backup stays the previous good version.
    return;
  }
  std::string aside = KeepAside(bak);
  Log::Error("store: the backup '" + bak + "' is unreadable too (" + why + "); kept aside as '" + aside +
             "', starting with an empty store");
  values_.clear();
}

bool FolderStore::WriteAtomically(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Error("store: cannot write '" + tmp + "': " + Errno());
    return false;
  }
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  std::string why = ok ? "" : Errno();
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = Errno();
  }
  if (!ok) {
    Log::Error("store: cannot write '" + tmp + "': " + why);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    Log::Error("store: cannot replace '" + path + "': " + Errno());
    ::unlink(tmp.c_str());
    return false;
  }
  if (!SyncFolder(folder_)) {
    Log::Error("store: cannot sync the folder '" + folder_ + "': " + Errno());
    return false;
  }
  return true;
}

bool FolderStore::Save() {
  ++saves_;
  Json j = Json::object();
  for (const auto& [key, v] : values_) {
    if (auto* s = std::get_if<std::string>(&v))
      j[key] = *s;
    else
      j[key] = std::get<int>(v);
  }
  std::string text = DumpCompact(j);
  if (text == durableText_) return true;
  if (!durableText_.empty() && !WriteAtomically(backupPath(), durableText_)) return false;
  if (!WriteAtomically(mainPath(), text)) return false;
  durableText_ = std::move(text);
  return true;
}

std::string DesktopDataDir() {
  // Relative XDG values are ignored, as the base-directory rules require:
  // they would move the save with the working directory.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/') return std::string(x) + "/crowdforge";
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') return std::string(h) + "/.local/share/crowdforge";
  return "./crowdforge-data";
}

}  // namespace cf
