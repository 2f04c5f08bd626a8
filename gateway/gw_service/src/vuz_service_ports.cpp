#include "VuzPortMgr.h"

namespace BP {

int VuzSendUsedPortlist() { return CVuzPortMgr::Instance().SendUsedPortlist(); }

}  // namespace BP
