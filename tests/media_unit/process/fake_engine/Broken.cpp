// An engine library that lacks most entry points.
extern "C" int bsm_init(int, int) { return 0; }
