// Driver printers of the save record and the analytics events:
//   print save        the stored "GameSave" text, one line
//   print field NAME  one field of the live record as JSON
//   print events      analytics and attribution lines recorded since the last `print events`
#pragma once

namespace cf {

void RegisterSaveDriverCommands();

}  // namespace cf
