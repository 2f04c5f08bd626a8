// A logged-in device object against a simulated device, for the channel
// (lens) tests: the adapter object, the simulator and the device object.
#pragma once

#include <memory>
#include <string>

#include "VtSimDevice.h"
#include "vtsdk_adapter_fixture.h"
#include "vuz_vantor_dev.h"
#include "vuz_vantor_lens.h"
#include "vuz_vantor_sdk.h"

namespace vtsdk_test {

class LensFixture : public AdapterFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the simulator with the config and logs a device object in.
    void Connect(const vtsim::VtSimConfig& config);
    // A lens of gateway channel n (owned by the test).
    std::unique_ptr<CVantorLens> Lens(short channel, const char* code = "34020000001310000001");

    kep::test::TempDir m_media{"vtlens"};
    CVantorSDK* m_sdk = nullptr;
    std::unique_ptr<vtsim::VtSimDevice> m_sim;
    std::unique_ptr<CVantorDev> m_dev;
};

}  // namespace vtsdk_test
