// Cost of saving a full record: a 15-soldier army, 3 missions, 6 statues.
// SaveData to the memory store measures serialising and the store update;
// to the folder store it adds the two crash-safe file writes (backup and
// main, each fsynced and renamed). Every iteration changes the gold so no
// save is skipped as unchanged.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "boot/persistent_managers.h"
#include "core/data_manager.h"
#include "platform/file_store.h"
#include "platform/log.h"
#include "platform/world.h"

using namespace cf;

namespace {

void FillFullRecord(GameSave& s) {
  for (int i = 0; i < 15; ++i) s.soldiersSaveMatrix.emplace_back(i % 5, i / 5, SoldierType(i % 2), 1 + i % 9);
  for (int i = 0; i < 3; ++i) s.saveMission.emplace_back(1 + i, 5 + i, false);
  for (int i = 0; i < 6; ++i) s.SaveStatues.emplace_back(1 + i, 10 * i);
}

void RunSaves(benchmark::State& st, std::unique_ptr<KeyValueStore> store) {
  Log::SetEcho(false);
  Store::Set(std::move(store));
  World w;
  CreatePersistentManagers();
  DataManager& dm = *DataManager::instanceOrNull();
  dm.LoadData();
  FillFullRecord(*dm.gameSave);
  for (auto _ : st) {
    dm.gameSave->gold += 1;
    dm.SaveData();
  }
  st.counters["record_bytes"] = double(WriteGameSave(*dm.gameSave).size());
  Store::Set(std::make_unique<MemoryStore>());
}

void BM_SaveDataMemoryStore(benchmark::State& st) { RunSaves(st, std::make_unique<MemoryStore>()); }
BENCHMARK(BM_SaveDataMemoryStore);

void BM_SaveDataFolderStore(benchmark::State& st) {
  std::string dir = std::filesystem::temp_directory_path() / "cf_save_bench";
  std::filesystem::remove_all(dir);
  std::string error;
  auto store = FolderStore::Open(dir, error);
  if (!store) {
    st.SkipWithError(error.c_str());
    return;
  }
  RunSaves(st, std::move(store));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveDataFolderStore)->Unit(benchmark::kMicrosecond);

void BM_ReadGameSave(benchmark::State& st) {
  GameSave s(20810, 499450);
  FillFullRecord(s);
  const std::string text = WriteGameSave(s);
  for (auto _ : st) {
    std::string why;
    benchmark::DoNotOptimize(ReadGameSave(text, s, why));
  }
  st.counters["record_bytes"] = double(text.size());
}
BENCHMARK(BM_ReadGameSave);

}  // namespace
