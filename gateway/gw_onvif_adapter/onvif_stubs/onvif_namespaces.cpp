// The one definition of the XML namespace table of the ONVIF bindings.
#include "DeviceBinding.nsmap"
