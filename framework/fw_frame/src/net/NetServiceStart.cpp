// The main control's network start: a loader lives for the start only; the
// threads, elements and links it starts stay.
#include "MainCtrlNetSeam.h"
#include "NetStartup.h"

namespace BP {

bool LoadNetServiceFromConfig(const std::string& netXmlPath) {
    CLoadNetServcieByConfig loader;
    return loader.LoadService(netXmlPath);
}

}  // namespace BP
