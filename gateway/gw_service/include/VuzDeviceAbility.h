// The XML form "DevAbilityInfo" of a main device's abilities (the record
// VUZ_DEVICE_ABILITY_INFO of the adapter interface).
// Results: 0; 1; KEP_XML_INVALID (109100027) a missing element;
// KEP_ALLOC_MEMORY_ERROR (109100004).
#pragma once

namespace VESK {
class CXml;
}

#include "AdapterDeviceRecords.h"

namespace BP {
class CMainDevice;
}

// Reads the DevAbilityInfo element under the cursor into the device.
int ParseDevAbility(VESK::CXml& xml, BP::CMainDevice* pDevice);
// The first three counts, then ParseDevAbility2.
int ParseDevAbility(VESK::CXml& xml, VUZ_DEVICE_ABILITY_INFO& ability);
int ParseDevAbility2(VESK::CXml& xml, VUZ_DEVICE_ABILITY_INFO& ability);
// The VideoChannelList under the cursor into the record's ready array.
int ParseVideoChannelAbility(VESK::CXml& xml, VUZ_DEVICE_ABILITY_INFO& ability);
// A DevAbilityInfo element after the cursor with the device's ability.
void AppendDevAbilityInfoToXml(const BP::CMainDevice* pDevice, VESK::CXml& xml);
