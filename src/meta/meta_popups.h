// The level-rise milestones and the lucky box.
//
// Milestones come from content/level_rise.json (one every 4 levels won, in
// increasing order); a broken table logs its problem and falls back to the
// built-in ten rows so the HUD's notification and the scroll formula still
// agree. The lucky box hides nine shuffled prize factors of
// content/lucky_box.json times a best prize that grows with the soldiers
// bought with gold; each key opens one box and credits it at once.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "core/content_report.h"
#include "core/popup_base.h"
#include "platform/tween.h"

namespace cf {

class Text;
class Image;
class RectTransform;
class ScrollRect;
class FlyRewardSpawner;
class PopupLevelRise;
class PopupLuckyBox;

struct LevelRiseReward {
  int level = 0;
  int coin = 0;
};

std::vector<LevelRiseReward> LoadLevelRise(const std::string& path, ContentReport& r);
std::vector<float> LoadLuckyBox(const std::string& path, ContentReport& r);
const std::vector<LevelRiseReward>& LevelRiseTable();
const std::vector<float>& LuckyBoxTable();

// The level-rise popup was closed (the HUD refreshes its notification).
struct LevelRiseClosed {};

class LevelReward : public Component {
 public:
  Ref<Text> txt_Level, txt_Coin, txt_CoinAds, txt_currentLevel;
  Ref<GameObject> obj_Claim, obj_ClaimAds, obj_CannotClaim;
  Ref<Transform> claimTransform;
  Ref<Image> fillImage;
  int level = 0, coin = 0;
  Ref<PopupLevelRise> popup;
  TweenHandle claimTweener;
  int index_ = 0;

  void Init(PopupLevelRise* popup, int index, int level, int coin, bool isCollected, bool isAdsCollected);
  void Claim();
  void ClaimAds();

 private:
  void Pay(int amount, bool ads);
};

class PopupLevelRise : public PopupBase {
 public:
  Ref<Transform> levelRewardParent;
  Ref<FlyRewardSpawner> rewardSpawner;
  std::vector<LevelRiseReward> listReward;
  std::vector<Ref<LevelReward>> listShowReward;
  std::function<LevelReward*(Transform* parent)> rowTemplate;
  Ref<ScrollRect> scrollRect;
  bool isOpened = false;

  void Show() override;
  void Init();
  void UpdateReward();
  void Btn_Close();
  // The list's vertical position (0 bottom, 1 top) that centres the latest
  // reached milestone, for `rows` rows of `rowHeight` with `spacing` between
  // them in a viewport `viewHeight` tall; milestone 0 is the bottom row.
  static float ScrollPosition(int allLevelWin, int rows, float rowHeight, float spacing, float viewHeight);
};

class Box : public Component {
 public:
  std::function<void()> action;
  Ref<Text> goldAmountTMP;
  Ref<GameObject> boxObj, goldObj;
  Ref<PopupLuckyBox> popup;

  int GoldAmount() const { return goldAmount; }
  void SetGoldAmount(int v);
  void OnEnable() override;
  void Btn_OpenBox();

 private:
  int goldAmount = 0;
};

class PopupLuckyBox : public PopupBase {
 public:
  Ref<GameObject> obj_BtnGetMoreEnable, obj_BtnGetMoreDisable, obj_BtnContinue;
  Ref<Text> bestPriceTMP;
  std::array<Ref<GameObject>, 3> keys, emptyKeys;
  std::array<Ref<Box>, 9> boxes;
  std::vector<float> rewardPercent;
  int bestPrice = 0;
  int boxOpened = 0;
  int countKey = 0;

  void OnEnable() override;
  // Shows a fresh set of boxes; the banner gives way to the MREC.
  void Open();
  void Show() override;
  void ABoxOpened();
  void Btn_GetMore();
  void Btn_Continue();
  static int BestPrice(int boughtWithGold);

 private:
  void RefreshKeys();
};

}  // namespace cf
