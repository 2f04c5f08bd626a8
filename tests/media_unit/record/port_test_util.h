// Shared set-up of the port-layer tests: a MU.conf of the test's own under a
// temporary system root, loaded into the configuration manager.
#pragma once

#include "GeConfig.h"
#include "kep_test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace mutest {

// Writes `media` (lines of section MU_MEDIA) and `extra` (whole sections) and loads them.
inline void LoadMuConf(const kep::test::TempDir& dir, const std::string& media, const std::string& extra = "") {
    const std::string file = dir.file("MU.conf");
    kep::test::writeFile(file,
                         "[KEP_MU]\nID=MU#0001\nMUType=0\nLocalIp=127.0.0.1\n[MU_MEDIA]\n"
                         "InternalMediaIp=127.0.0.1\nSendMediaThread=2\nRecvMediaThread=2\n" +
                             media + "\n" + extra);
    ASSERT_EQ(0, CGE_Config::instance()->load(file.c_str()));
}

}  // namespace mutest
