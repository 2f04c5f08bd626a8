// Keeps a second instance of a program from running.
#pragma once

namespace BP {

class Onlyone_Process {
public:
    // True when this is the only running instance of the program. The key is
    // the text after the last backslash of programPath (the whole text when
    // there is none). The claim lasts until the process ends; a second call
    // with the same key, in this or another process, gives false.
    // The claim is an exclusive lock on a file in "/tmp" (VESK::SystemPath).
    static bool onlyone(const char* programPath);

protected:
    Onlyone_Process() {}
    ~Onlyone_Process() {}
};

}  // namespace BP
