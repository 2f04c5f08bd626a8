// WS-Discovery answers of the simulator: a probe on 239.255.255.250:3702
// received on the interface of `host` gets a ProbeMatch naming the device
// service address. BuildProbeMatch does no I/O.
#pragma once

#include <string>

// The ProbeMatches envelope for a probe text (its MessageID is echoed in
// RelatesTo; empty when the probe has none).
std::string BuildProbeMatch(const std::string& probe, const std::string& deviceUrl);

// Joins the discovery group on the interface of `host` and answers probes
// on a thread of its own for the life of the process. 0, or 1 when the
// socket cannot be set up.
int StartDiscoveryResponder(const std::string& host, const std::string& deviceUrl);
