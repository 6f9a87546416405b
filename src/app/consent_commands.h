#pragma once

namespace cf {

// `consent yes|no [TIMEOUT]`: waits for the consent panel and taps its answer.
void RegisterConsentDriverCommands();

}  // namespace cf
