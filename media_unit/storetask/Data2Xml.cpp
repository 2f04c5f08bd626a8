#include "Data2Xml.h"

#include <tinyxml2.h>

#include <cstring>

Data2Xml& Data2Xml::instance() {
    static Data2Xml m_Data2XmlInstance;
    return m_Data2XmlInstance;
}

int Data2Xml::getMapValue(const ValueMap& values, const std::string& name, std::string& text) {
    auto it = values.find(name);
    if (it == values.end()) return 1;
    text = it->second;
    return 0;
}

int Data2Xml::parseStruct2Xml(const char* const* names, int count, const ValueMap& values,
                              tinyxml2::XMLPrinter& printer) {
    if (names == nullptr || count < 1 || values.empty()) return 1;
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = doc.NewElement(names[0]);
    if (root == nullptr) return 1;
    doc.InsertEndChild(root);
    tinyxml2::XMLElement* current = nullptr;
    for (int i = 1; i < count; ++i) {
        const char* name = names[i];
        if (std::strcmp(name, "begin") == 0 && i + 1 < count) {
            current = doc.NewElement(names[++i]);
            if (current == nullptr) return 1;
            root->InsertEndChild(current);
            continue;
        }
        if (std::strcmp(name, "end") == 0) {
            current = nullptr;
            continue;
        }
        tinyxml2::XMLElement* e = doc.NewElement(name);
        if (e == nullptr) return 1;
        std::string text;
        getMapValue(values, name, text);
        e->SetText(text.c_str());
        (current != nullptr ? current : root)->InsertEndChild(e);
    }
    doc.Print(&printer);
    return 0;
}

int Data2Xml::parseStruct2Xml(const char* const* names, int count, const ValueMap& values, std::list<ValueMap> entries,
                              tinyxml2::XMLPrinter& printer) {
    if (names == nullptr || count < 1 || values.empty() || entries.empty()) return 1;
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = doc.NewElement(names[0]);
    if (root == nullptr) return 1;
    doc.InsertEndChild(root);
    tinyxml2::XMLElement* container = nullptr;
    tinyxml2::XMLElement* current = nullptr;
    int listPos = -1;
    for (int i = 1; i < count; ++i) {
        const char* name = names[i];
        if (std::strcmp(name, "list") == 0 && i + 1 < count) {
            container = doc.NewElement(names[i + 1]);
            if (container == nullptr) break;
            root->InsertEndChild(container);
            current = container;
            listPos = i;
            ++i;
            continue;
        }
        if (std::strcmp(name, "begin") == 0 && i + 1 < count) {
            tinyxml2::XMLElement* group = doc.NewElement(names[i + 1]);
            if (group == nullptr) break;
            (listPos >= 0 && current != nullptr ? current : root)->InsertEndChild(group);
            current = group;
            if (listPos >= 0) listPos = i;
            ++i;
            continue;
        }
        if (std::strcmp(name, "end") == 0) {
            if (listPos >= 0) {
                entries.pop_front();
                if (!entries.empty()) {
                    current = container;
                    i = listPos - 1;  // the loop steps onto the remembered "begin"
                    continue;
                }
                listPos = -1;
            }
            current = nullptr;
            continue;
        }
        tinyxml2::XMLElement* e = doc.NewElement(name);
        if (e == nullptr) break;
        std::string text;
        getMapValue(listPos >= 0 ? entries.front() : values, name, text);
        e->SetText(text.c_str());
        (current != nullptr ? current : root)->InsertEndChild(e);
    }
    doc.Print(&printer);
    return 0;
}
