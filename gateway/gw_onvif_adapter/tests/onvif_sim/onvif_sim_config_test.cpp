// The simulator's configuration text: accepted keys and refused shapes.
#include <gtest/gtest.h>

#include "onvif_sim_config.h"

TEST(SimConfig, ReadsAuthFaultsDelaysAndSources) {
    SimConfig cfg;
    std::string err;
    ASSERT_EQ(0, ParseSimConfig(R"({"auth":"wsse","user":"u","password":"p",
        "device":{"manufacturer":"HikVision"},
        "faults":{"SystemReboot":{"reason":"Method Not Found","subcode":"ter:ActionNotSupported","soap11":true}},
        "delays":{"GetProfiles":20},"video_sources":["VS1","","VS2"],"audio_sources":[1,2],
        "services":{"media2":"/onvif/media2_service"}})",
                                cfg, err))
        << err;
    EXPECT_EQ(SimAuth::Wsse, cfg.auth);
    EXPECT_EQ("HikVision", cfg.manufacturer);
    ASSERT_EQ(1u, cfg.faults.count("SystemReboot"));
    EXPECT_TRUE(cfg.faults["SystemReboot"].soap11);
    EXPECT_EQ("ter:ActionNotSupported", cfg.faults["SystemReboot"].subcode);
    EXPECT_EQ(20, cfg.delaysMs["GetProfiles"]);
    EXPECT_EQ((std::vector<std::string>{"VS1", "", "VS2"}), cfg.videoSources);
    EXPECT_EQ((std::vector<int>{1, 2}), cfg.audioSources);
    EXPECT_EQ(1u, cfg.services.size()) << "a given service list replaces the default one";
}

TEST(SimConfig, RefusesBadShapesAndLeavesTheOutput) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"not json", "{"},
        {"not an object", "[]"},
        {"unknown auth", R"({"auth":"kerberos"})"},
        {"auth not text", R"({"auth":1})"},
        {"negative delay", R"({"delays":{"GetProfiles":-1}})"},
        {"fault not object", R"({"faults":{"GetProfiles":"x"}})"},
        {"source not text", R"({"video_sources":[1]})"},
        {"channels not number", R"({"audio_sources":["x"]})"},
    };
    for (const auto& c : cases) {
        SimConfig cfg;
        cfg.user = "kept";
        std::string err;
        EXPECT_EQ(1, ParseSimConfig(c.text, cfg, err)) << c.name;
        EXPECT_FALSE(err.empty()) << c.name;
        EXPECT_EQ("kept", cfg.user) << c.name;
    }
}
