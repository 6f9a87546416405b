#include "core/level_record.h"

namespace cf {
namespace {
std::unique_ptr<LevelRecord>& Slot() {
  static std::unique_ptr<LevelRecord> r = std::make_unique<PlainLevelRecord>();
  return r;
}
}  // namespace

LevelRecord& LevelRecord::Current() { return *Slot(); }
void LevelRecord::Install(std::unique_ptr<LevelRecord> record) {
  Slot() = record ? std::move(record) : std::make_unique<PlainLevelRecord>();
}

}  // namespace cf
