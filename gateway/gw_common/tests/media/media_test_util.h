// Helpers of the media tests: real tools (ffmpeg, ffprobe, tshark) run as
// child processes, and PS streams cut into frames at their pack headers.
#pragma once

#include <string>
#include <vector>

namespace media_test {

// True when the program is found in PATH.
bool HaveTool(const std::string& name);
// Runs argv (no shell); the exit status, output (stdout and stderr) in *out.
int Run(const std::vector<std::string>& argv, std::string* out = nullptr);
// Each piece starts at a pack header (00 00 01 BA); bytes before the first one
// form a piece of their own. The program end code (00 00 01 B9) is dropped.
std::vector<std::string> SplitAtPackHeaders(const std::string& ps);

}  // namespace media_test
