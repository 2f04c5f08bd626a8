#include "gb35114_module.h"

#include <cstring>
#include <mutex>
#include <string>

#include <tinyxml2.h>

namespace {

std::mutex g_mutex;
std::string g_settings;   // guarded by g_mutex
std::string g_configDir;  // guarded by g_mutex

void Wipe(std::string& text) {
    volatile char* p = text.empty() ? nullptr : &text[0];
    for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

}  // namespace

extern "C" {

int setConnectionInfo(const char* configDir, const char* xmlText) {
    if (configDir == nullptr || xmlText == nullptr || *configDir == '\0' || *xmlText == '\0') return 1;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xmlText) != tinyxml2::XML_SUCCESS || doc.RootElement() == nullptr ||
        std::strcmp(doc.RootElement()->Name(), "Content") != 0) {
        return 1;
    }
    std::lock_guard<std::mutex> guard(g_mutex);
    Wipe(g_settings);
    g_settings = xmlText;
    g_configDir = configDir;
    return 0;
}

int getConnectionInfoItem(const char* name, char* out, size_t outSize) {
    if (name == nullptr || out == nullptr || outSize == 0) return 1;
    out[0] = '\0';
    std::lock_guard<std::mutex> guard(g_mutex);
    if (g_settings.empty()) return 1;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(g_settings.c_str()) != tinyxml2::XML_SUCCESS) return 1;
    const tinyxml2::XMLElement* element = doc.RootElement()->FirstChildElement(name);
    if (element == nullptr) return 1;
    const char* text = element->GetText() != nullptr ? element->GetText() : "";
    const size_t length = std::strlen(text);
    if (length >= outSize) return 1;
    std::memcpy(out, text, length + 1);
    return 0;
}

void clearConnectionInfo(void) {
    std::lock_guard<std::mutex> guard(g_mutex);
    Wipe(g_settings);
    g_configDir.clear();
}

}  // extern "C"
