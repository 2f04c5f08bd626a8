// The socket registry: register body, peer bindings, socket birth times.
#include "GeSubSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(GeSubSystem, RegisterBodyAndIdCheck) {
    CGE_Sub_System s;
    s.set_self_id("MU#0001");
    std::vector<char> buf(412, 'x');
    EXPECT_EQ(-1, s.register_msg(buf.data(), 411));
    ASSERT_EQ(0, s.register_msg(buf.data(), 412));
    EXPECT_STREQ("MU#0001", buf.data() + 116);
    EXPECT_EQ(0, buf[411]);
    EXPECT_EQ('x', buf[115]);
    EXPECT_TRUE(s.check_id("MU#", 5, 0));
    EXPECT_FALSE(s.check_id("mu#0001", 5, 0));
}

TEST(GeSubSystem, BindingsKeepTheFirstIndexAndBirthTimesGateMessages) {
    CGE_Sub_System s;
    s.server_socket_index(10, 4);
    EXPECT_EQ(-1, s.server_socket_index(10));
    s.server_socket_index(2, 4);
    EXPECT_EQ(4, s.server_socket_index(2));
    s.server_socket_index(std::string("VUZ#gw"), 3);
    s.server_socket_index(std::string("VUZ#gw"), 9);
    EXPECT_EQ(3, s.server_socket_index(std::string("VUZ#gw")));
    EXPECT_TRUE(s.server_registered(3));
    s.unbind_server_socket_index("VUZ#gw", 3);
    EXPECT_FALSE(s.server_registered(3));
    s.server_socket_index(std::string("PCG#1"), 5);
    EXPECT_EQ("PCG#1", s.get_pcg());

    timeval t{1000, 500};
    EXPECT_TRUE(s.socket_invalid(7, t));
    s.set_socket_birth(7, t);
    EXPECT_TRUE(s.socket_invalid(7, t));
    timeval later{1000, 501};
    EXPECT_FALSE(s.socket_invalid(7, later));
    s.refresh_socket(7, true);
    EXPECT_TRUE(s.socket_invalid(7, later));
}

}  // namespace
