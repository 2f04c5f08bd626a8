// The configuration-alarm hooks of a loader, each also noting the fault it
// reports, so that a loader whose reading fails can name the element and the
// value in one line. A loader derives from this class in place of
// CConfigAlarmer; its calls of the hooks reach these, which note the fault
// and call the hook of CConfigAlarmer.
//
// Thread: that of the loader that owns it.
#pragma once

#include "ConfigAlarm.h"

#include <string>

namespace BP {

class CNotedConfigAlarmer : public CConfigAlarmer {
public:
    // The last fault reported through a hook, as a sentence part:
    // "<item> is missing", "<item> has no child elements" or
    // "<item> has the invalid value "<value>"", with the context where one is set.
    // Empty while there was none.
    const std::string& GetLastFault() const { return m_strLastFault; }
    // A text that fault notes carry from now on (e.g. "NetElement PeerServer"); empty for none.
    void SetFaultContext(const std::string& context) { m_strContext = context; }
    void ClearLastFault() { m_strLastFault.clear(); }

protected:
    void FindFailAlarm(const std::string& item, const std::string& defaultValue) {
        Note(item + " is missing");
        CConfigAlarmer::FindFailAlarm(item, defaultValue);
    }
    void IntoFailAlarm(const std::string& item) {
        Note(item + " has no child elements");
        CConfigAlarmer::IntoFailAlarm(item);
    }
    void InvalidValueAlarm(const std::string& item, const std::string& invalidValue, const std::string& defaultValue) {
        Note(item + " has the invalid value \"" + invalidValue + "\"");
        CConfigAlarmer::InvalidValueAlarm(item, invalidValue, defaultValue);
    }

private:
    void Note(const std::string& fault) {
        m_strLastFault = m_strContext.empty() ? fault : fault + " (" + m_strContext + ")";
    }

    std::string m_strLastFault;
    std::string m_strContext;
};

}  // namespace BP
