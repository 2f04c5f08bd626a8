// Installs the gateway service's side of the link manager's hooks: the
// framework's link factory, the port report, the cluster shift-in and the
// cloud configuration flag. The adapter plug-in registration is the plug-in
// manager's and is left to it.
#pragma once

namespace BP {
void InstallVuzLinkHooks();
}
