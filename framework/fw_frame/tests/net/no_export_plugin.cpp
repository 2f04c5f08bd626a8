// A library that loads but exports no link creater.
extern "C" int NetCfgNoExportPluginAnswer() { return 7; }
