// The network start-up that the main control calls from LoadNetService():
// builds the communication threads, element managers, elements and the
// configured client links from the given net.xml. True on success.
// Defined by the network start-up code.
#pragma once

#include <string>

namespace BP {

bool LoadNetServiceFromConfig(const std::string& netXmlPath);

}  // namespace BP
