// A plug-in with one entry point, opened by the loader tests.
extern "C" __attribute__((visibility("default"))) int UtilTestPluginAnswer() { return 42; }
