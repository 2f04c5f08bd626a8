// The simulator's video encoder configurations, kept as values under
// "enc.<token>.<field>" (encoding, width, height, quality, fps, interval,
// bitrate, gov, profile, cbr, no_rate_control) with the defaults of a
// 1080p H.264 stream; options under "opt.[<token>.]<field>".
#pragma once

#include <string>

struct soap;
class tt__VideoEncoderConfiguration;

// The Media form of the configuration `token` first made with `encoding`.
tt__VideoEncoderConfiguration* SimVideoEncoder(struct soap* soap, const std::string& token,
                                               const std::string& encoding);
