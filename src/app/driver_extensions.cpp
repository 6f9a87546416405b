/*
 * Adds the driver commands of the layers by calling their registration functions one after
 * another, so a caller needs this one function and none of the layer headers.
 */
#include "app/driver_extensions.h"

#include "app/collection_commands.h"
#include "app/challenge_commands.h"
#include "app/consent_commands.h"
#include "app/driver_ads.h"
#include "app/driver_board.h"
#include "app/driver_ui.h"
#include "app/level_commands.h"
#include "app/meta_commands.h"
#include "app/popup_commands.h"
#include "app/reward_commands.h"
#include "app/runner_commands.h"
#include "app/save_commands.h"

namespace cf {

// Defined in driver_render.cpp, which includes no header declaring it, so a rename there must be
// repeated here.
void RegisterRenderDriverCommands();

void RegisterDriverExtensions() {
  // One line per layer.
  RegisterUiDriverCommands();
  RegisterSaveDriverCommands();
  RegisterRenderDriverCommands();
  RegisterLevelDriverCommands();
  RegisterPopupDriverCommands();
  RegisterAdDriverCommands();
  RegisterBoardDriverCommands();
  RegisterRunnerDriverCommands();
  RegisterRewardDriverCommands();
  RegisterConsentDriverCommands();
  RegisterCollectionDriverCommands();
  RegisterMetaDriverCommands();
  RegisterChallengeDriverCommands();
}

}  // namespace cf
