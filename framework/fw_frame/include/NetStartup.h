// Network start of a framework process: the main control starts the network
// of its net.xml with
//
//   BP::CLoadNetServcieByConfig loader;
//   bool ok = loader.LoadService(configFolder + "/net.xml");
//
// The threads, elements and links started stay when the loader is destroyed.
#pragma once

#include "NetConfig.h"
