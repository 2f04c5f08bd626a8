#include "VuzDeviceRegistry.h"

#include <atomic>

namespace {
std::atomic<IVuzDeviceRegistry*> g_registry(nullptr);
}

void VuzSetDeviceRegistry(IVuzDeviceRegistry* pRegistry) { g_registry.store(pRegistry); }

IVuzDeviceRegistry* VuzGetDeviceRegistry() { return g_registry.load(); }
