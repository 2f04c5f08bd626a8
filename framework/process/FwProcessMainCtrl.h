// Main control of the generic framework process: the database pools when the
// unit has a database, then the base start-up, the service plug-ins and the network.
#pragma once

#include "MainCtrl.h"

namespace BP {

class CFwProcessMainCtrl : public CMainCtrl {
public:
    CFwProcessMainCtrl() = default;
    ~CFwProcessMainCtrl() override = default;

    int Init() override;
};

}  // namespace BP
