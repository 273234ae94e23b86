#pragma once
// The main menu's items of the online QSL services: one upload item per
// service with an upload file ("UploadTo<service>Menu"), one download item
// per service that offers downloads ("Download<service>Menu"), the combined
// upload and download over the services checked for them, and the checks of
// the upload before closing the log. The items come from the service list.
// Main thread only.

#include "online/QSLServiceBackEnds.h"
#include "ui/gui/MainForm.h"

#include <memory>
#include <vector>

using TQSLServices = std::vector<std::unique_ptr<TQSLServiceBackEnd>>;

// The services that support Offers, in upload order.
TQSLServices QSLServicesThat(bool TQSLServiceSupport::*Offers);
// Adds the items' commands to the main form's table.
void AddQSLServiceMenuCommands(TMenuCommands& Commands);
// The combined items name the services checked for them (" LoTW, eQSL,
// Clublog") and are hidden while none is checked.
void UpdateCombinedServiceMenus(TMainForm& Form);
