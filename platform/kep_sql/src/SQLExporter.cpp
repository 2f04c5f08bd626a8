#include "SQLExporter.h"

#include <tinyxml2.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace VESK {

bool CSQLExporter::Init(const std::string& path) {
    Clean();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    return InitFromText(text.str());
}

bool CSQLExporter::InitFromText(const std::string& text) {
    Clean();
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = doc.FirstChildElement("SqlList");
    if (root == nullptr) return false;
    std::map<std::string, std::string> loaded;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement("Sql"); e != nullptr;
         e = e->NextSiblingElement("Sql")) {
        const char* key = e->Attribute("key");
        if (key == nullptr || *key == '\0') return false;
        const char* sql = e->GetText();
        if (!loaded.emplace(key, sql != nullptr ? sql : "").second) return false;
    }
    m_statements.swap(loaded);
    return true;
}

void CSQLExporter::Clean() { m_statements.clear(); }

bool CSQLExporter::GetSql(const std::string& key, char* buf, size_t size) const {
    if (buf == nullptr || size == 0) return false;
    buf[0] = '\0';
    auto it = m_statements.find(key);
    if (it == m_statements.end() || it->second.size() + 1 > size) return false;
    std::memcpy(buf, it->second.c_str(), it->second.size() + 1);
    return true;
}

std::string CSQLExporter::GetSql(const std::string& key) const {
    auto it = m_statements.find(key);
    return it == m_statements.end() ? std::string() : it->second;
}

}  // namespace VESK
