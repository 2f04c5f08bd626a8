// Folders of a framework process. The home folder is the one set at start-up,
// else the parent of the executable's folder; it holds bin, config, lib
// (service plug-ins in lib/services, protocol plug-ins in lib/protocols) and log.
// Each getter sets `dir` and returns 0, or 1 when the home folder cannot be
// found (then `dir` is left as it was). Messages go to the standard output,
// since these run before the process logger exists.
#pragma once

#include <string>

extern "C" {

void set_home_directory(const std::string& dir);
int get_home_directory(std::string& dir);
int get_bin_directory(std::string& dir);
int get_config_directory(std::string& dir);
int get_lib_directory(std::string& dir);
int get_log_directory(std::string& dir);
int get_service_directory(std::string& dir);
// The environment variable BP_POTOCOL when set and not empty, else lib/protocols.
int get_protocol_directory(std::string& dir);

// Raises the soft limit on open files to `limit` (at most the hard limit). 0 or 1.
int set_open_files_limits(unsigned long limit);
// The soft limit on open files. 0 or 1.
int get_open_files_limits(unsigned long& limit);

}  // extern "C"
