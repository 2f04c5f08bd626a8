// Start-up and shut-down of the key-management component, and the entry at
// which a process installs its crash handling.
#pragma once

struct VLOX_FUNC_EX;

extern "C" {

// Registers the platform callbacks, names the key-store files and initialises
// the component: 0 when it is ready, 1 when its initialisation failed.
int InitQELT();
// The same for the software-kit build.
int InitQELT_SDK();
// Finalises the component; its result.
int UninitQELT();
// Crash handling: nothing in the framework library.
void InitExceptionFilter();

// Fills a callback record as InitQELT registers it.
void KEP_FillQELTCallbacks(VLOX_FUNC_EX* funcs);

}  // extern "C"
