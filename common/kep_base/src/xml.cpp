#include "Xml.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;
using tinyxml2::XMLText;

namespace VESK {

std::atomic<bool> CXml::m_bFistInit(true);
std::atomic<bool> CXml::m_bCondenseWhiteSpace(false);
std::atomic<tinyxml2::Whitespace> CXml::m_eWhiteSpaceDealType(tinyxml2::PRESERVE_WHITESPACE);

namespace {

// Splits a path at "/", skipping empty segments.
std::vector<std::string> SplitPath(const char* pszPath) {
    std::vector<std::string> segments;
    std::string cur;
    for (const char* p = pszPath; *p != '\0'; ++p) {
        if (*p == '/') {
            if (!cur.empty()) {
                segments.push_back(cur);
                cur.clear();
            }
        } else {
            cur += *p;
        }
    }
    if (!cur.empty()) {
        segments.push_back(cur);
    }
    return segments;
}

// "Name[n]" -> name and n; returns false when the segment has no "[".
bool SplitIndex(const std::string& segment, std::string& name, int& index) {
    std::string::size_type pos = segment.find('[');
    if (pos == std::string::npos) {
        return false;
    }
    name = segment.substr(0, pos);
    index = std::atoi(segment.c_str() + pos + 1);
    return true;
}

bool SameName(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

bool IsTextNode(const XMLNode* pNode) { return pNode != nullptr && pNode->ToText() != nullptr; }

// True when pNode is pAncestor or lies below it.
bool IsWithin(const XMLNode* pNode, const XMLNode* pAncestor) {
    for (const XMLNode* p = pNode; p != nullptr; p = p->Parent()) {
        if (p == pAncestor) {
            return true;
        }
    }
    return false;
}

}  // namespace

CXml::CXml(const char* pszFileName)
    : m_pXMlDoc(nullptr),
      m_pXmlNode(nullptr),
      m_pXmlElem(nullptr),
      m_pszFileName(pszFileName != nullptr ? pszFileName : ""),
      m_pBaseXmlNode(nullptr),
      m_pBaseXmlElem(nullptr) {
    m_bFistInit = false;
}

CXml::~CXml() {
    m_pszFileName.clear();
    ReleaseDocument();
}

bool CXml::MakeDocument() {
    if (m_pXMlDoc != nullptr) {
        return true;
    }
    m_pXMlDoc = new (std::nothrow) XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE);
    return m_pXMlDoc != nullptr;
}

void CXml::ReleaseDocument() {
    m_pXmlNode = nullptr;
    m_pXmlElem = nullptr;
    m_pBaseXmlNode = nullptr;
    m_pBaseXmlElem = nullptr;
    delete m_pXMlDoc;
    m_pXMlDoc = nullptr;
}

void CXml::MoveTo(XMLNode* pNode) {
    m_pXmlNode = pNode;
    m_pXmlElem = pNode != nullptr ? pNode->ToElement() : nullptr;
}

// Moves forward over siblings until the cursor is on an element.
bool CXml::NormalizeToElem() {
    if (m_pXmlNode == nullptr) {
        return false;
    }
    while (m_pXmlNode->ToElement() == nullptr) {
        XMLNode* pNext = m_pXmlNode->NextSibling();
        if (pNext == nullptr) {
            return false;
        }
        MoveTo(pNext);
    }
    return true;
}

// Steps to the next sibling that is not a comment; false at the end, the
// cursor then resting on the last comment passed.
bool CXml::StepOverComments() {
    XMLNode* pNext = m_pXmlNode != nullptr ? m_pXmlNode->NextSibling() : nullptr;
    while (pNext != nullptr) {
        MoveTo(pNext);
        if (pNext->ToComment() == nullptr) {
            return true;
        }
        pNext = pNext->NextSibling();
    }
    return false;
}

// After a path step: enter the element when its first child is not a text.
void CXml::Descend() {
    if (m_pXmlNode == nullptr) {
        return;
    }
    XMLNode* pFirst = m_pXmlNode->FirstChild();
    if (pFirst != nullptr && !IsTextNode(pFirst)) {
        MoveTo(pFirst);
    }
}

bool CXml::Load() {
    if (m_pszFileName.empty()) {
        return false;
    }
    ReleaseDocument();
    if (!MakeDocument()) {
        return false;
    }
    if (m_pXMlDoc->LoadFile(m_pszFileName.c_str()) != tinyxml2::XML_SUCCESS) {
        ReleaseDocument();
        return false;
    }
    GetRootPos();
    return true;
}

bool CXml::Load(const char* pszFileName) {
    if (pszFileName == nullptr) {
        return false;
    }
    m_pszFileName = pszFileName;
    return Load();
}

bool CXml::Parse(const char* pszXmlText, int /*iEncoding*/) {
    if (pszXmlText == nullptr) {
        return false;
    }
    ReleaseDocument();
    if (!MakeDocument()) {
        return false;
    }
    if (m_pXMlDoc->Parse(pszXmlText) != tinyxml2::XML_SUCCESS) {
        ReleaseDocument();
        return false;
    }
    GetRootPos();
    return true;
}

bool CXml::Save() {
    if (m_pszFileName.empty() || m_pXMlDoc == nullptr) {
        return false;
    }
    return m_pXMlDoc->SaveFile(m_pszFileName.c_str(), false) == tinyxml2::XML_SUCCESS;
}

bool CXml::safeSave() {
    if (m_pszFileName.empty() || m_pXMlDoc == nullptr) {
        return false;
    }
    const std::string strTemp = m_pszFileName + "_bk";
    if (m_pXMlDoc->SaveFile(strTemp.c_str(), false) != tinyxml2::XML_SUCCESS) {
        std::remove(strTemp.c_str());
        return false;
    }
    return std::rename(strTemp.c_str(), m_pszFileName.c_str()) == 0;
}

bool CXml::Save(const char* pszFileName) {
    if (pszFileName == nullptr) {
        return false;
    }
    m_pszFileName = pszFileName;
    if (m_pXMlDoc == nullptr) {
        return false;
    }
    return m_pXMlDoc->SaveFile(pszFileName, false) == tinyxml2::XML_SUCCESS;
}

bool CXml::IntoElem() {
    if (m_pXmlNode == nullptr) {
        return false;
    }
    XMLNode* pFirst = m_pXmlNode->FirstChild();
    if (pFirst == nullptr || IsTextNode(pFirst)) {
        return false;
    }
    MoveTo(pFirst);
    return true;
}

void CXml::OutOfElem() {
    if (m_pXmlNode == nullptr || m_pXmlNode->Parent() == nullptr) {
        return;
    }
    MoveTo(m_pXmlNode->Parent());
}

bool CXml::NextElem() {
    if (m_pXMlDoc == nullptr || m_pXmlNode == nullptr) {
        return false;
    }
    return StepOverComments();
}

void CXml::GetRootPos() {
    if (m_pXMlDoc == nullptr) {
        return;
    }
    MoveTo(m_pXMlDoc->FirstChildElement());
}

bool CXml::AddDeclaration(const char* /*pszVersion*/, const char* /*pszEncoding*/, const char* /*pszStandalone*/) {
    if (!MakeDocument()) {
        return false;
    }
    tinyxml2::XMLDeclaration* pDecl = m_pXMlDoc->NewDeclaration();
    if (pDecl == nullptr) {
        return false;
    }
    return m_pXMlDoc->InsertEndChild(pDecl) != nullptr;
}

bool CXml::AddElem(const char* pszName) { return AddSiblingElem(pszName, false); }

bool CXml::AddElemBeforeCurNode(const char* pszName) { return AddSiblingElem(pszName, true); }

// A new element after the current node's last sibling, or just before the
// current node; in an empty document the root. The new element becomes current.
bool CXml::AddSiblingElem(const char* pszName, bool bBefore) {
    if (pszName == nullptr || !MakeDocument()) {
        return false;
    }
    if (m_pXmlNode == nullptr) {
        if (m_pXMlDoc->InsertEndChild(m_pXMlDoc->NewElement(pszName)) == nullptr) {
            return false;
        }
        GetRootPos();
        return true;
    }
    XMLNode* pParent = m_pXmlNode->Parent();
    if (pParent == nullptr) {
        return false;
    }
    XMLElement* pElem = m_pXMlDoc->NewElement(pszName);
    XMLNode* pNew = nullptr;
    if (!bBefore) {
        pNew = pParent->InsertEndChild(pElem);
    } else {
        XMLNode* pPrev = m_pXmlNode->PreviousSibling();
        pNew = pPrev != nullptr ? pParent->InsertAfterChild(pPrev, pElem) : pParent->InsertFirstChild(pElem);
    }
    if (pNew == nullptr) {
        return false;
    }
    MoveTo(pNew);
    return true;
}

bool CXml::AddChildElem(const char* pszName) {
    if (pszName == nullptr || m_pXmlElem == nullptr || m_pXMlDoc == nullptr) {
        return false;
    }
    return m_pXmlElem->InsertEndChild(m_pXMlDoc->NewElement(pszName)) != nullptr;
}

bool CXml::AppendText(const char* pszValue, bool bCData) {
    if (pszValue == nullptr || m_pXmlElem == nullptr || m_pXMlDoc == nullptr) {
        return false;
    }
    XMLText* pText = m_pXMlDoc->NewText(pszValue);
    // "]]>" cannot stay inside a CDATA section; such text is written escaped.
    pText->SetCData(bCData && std::strstr(pszValue, "]]>") == nullptr);
    return m_pXmlElem->InsertEndChild(pText) != nullptr;
}

bool CXml::SetElemValue(const char* pszValue) { return AppendText(pszValue, false); }

bool CXml::SetElemValueCDATA(const char* pszValue) { return AppendText(pszValue, true); }

const char* CXml::GetElem() {
    if (m_pXmlNode == nullptr || !NormalizeToElem()) {
        return nullptr;
    }
    return m_pXmlElem->Name();
}

const char* CXml::GetElemValue() const {
    if (m_pXmlElem == nullptr) {
        return "";
    }
    const char* pszText = m_pXmlElem->GetText();
    return pszText != nullptr ? pszText : "";
}

bool CXml::FindElem(const char* pszName) {
    if (pszName == nullptr || m_pXmlNode == nullptr || m_pXmlNode->Parent() == nullptr) {
        return false;
    }
    XMLNode* pStart = m_pXmlNode;
    MoveTo(m_pXmlNode->Parent()->FirstChild());
    while (NormalizeToElem()) {
        if (SameName(m_pXmlElem->Name(), pszName)) {
            return true;
        }
        XMLNode* pNext = m_pXmlNode->NextSibling();
        if (pNext == nullptr) {
            break;
        }
        MoveTo(pNext);
    }
    MoveTo(pStart);
    return false;
}

bool CXml::FindElemValue(const char* pszName) {
    if (pszName == nullptr || m_pXmlNode == nullptr) {
        return false;
    }
    while (NormalizeToElem()) {
        if (SameName(m_pXmlElem->Name(), pszName)) {
            return true;
        }
        XMLNode* pNext = m_pXmlNode->NextSibling();
        if (pNext == nullptr) {
            return false;
        }
        MoveTo(pNext);
    }
    return false;
}

void CXml::ModifyElemName(const char* pszName) {
    if (pszName == nullptr || m_pXmlNode == nullptr) {
        return;
    }
    m_pXmlNode->SetValue(pszName);
}

void CXml::ModifyElemValue(const char* pszValue) {
    if (pszValue == nullptr || m_pXmlNode == nullptr) {
        return;
    }
    XMLNode* pFirst = m_pXmlNode->FirstChild();
    if (pFirst != nullptr) {
        if (IsTextNode(pFirst)) {
            XMLText* pText = pFirst->ToText();
            if (pText->CData() && std::strstr(pszValue, "]]>") != nullptr) {
                pText->SetCData(false);
            }
            pText->SetValue(pszValue);
        }
        return;
    }
    if (m_pXmlElem != nullptr) {
        AppendText(pszValue, false);
    }
}

bool CXml::RemoveElem() {
    if (m_pXmlNode == nullptr || m_pXmlNode->Parent() == nullptr) {
        return false;
    }
    XMLNode* pVictim = m_pXmlNode;
    XMLNode* pParent = pVictim->Parent();
    XMLNode* pPrev = pVictim->PreviousSibling();
    XMLNode* pNext = pVictim->NextSibling();
    if (pPrev != nullptr && pPrev->ToElement() != nullptr) {
        MoveTo(pPrev);
    } else if (pNext != nullptr && pNext->ToElement() != nullptr) {
        MoveTo(pNext);
    } else {
        MoveTo(pParent);
    }
    // The base position must not outlive the removed subtree.
    if (m_pBaseXmlNode != nullptr && IsWithin(m_pBaseXmlNode, pVictim)) {
        m_pBaseXmlNode = nullptr;
        m_pBaseXmlElem = nullptr;
    }
    pParent->DeleteChild(pVictim);
    return true;
}

void CXml::AddAttribute(const char* pszName, const char* pszValue) {
    if (pszName == nullptr || pszValue == nullptr || m_pXmlElem == nullptr) {
        return;
    }
    m_pXmlElem->SetAttribute(pszName, pszValue);
}

bool CXml::AddChildAttribute(const char* pszName, const char* pszValue) {
    if (pszName == nullptr || pszValue == nullptr || m_pXmlNode == nullptr) {
        return false;
    }
    XMLNode* pFirst = m_pXmlNode->FirstChild();
    if (pFirst == nullptr || IsTextNode(pFirst)) {
        return false;
    }
    if (XMLElement* pElem = pFirst->ToElement()) {
        pElem->SetAttribute(pszName, pszValue);
    }
    return true;
}

const char* CXml::GetAttributeValue(const char* pszName) const {
    if (pszName == nullptr || m_pXmlElem == nullptr) {
        return nullptr;
    }
    return m_pXmlElem->Attribute(pszName);
}

void CXml::RemoveAttribute(const char* pszName) {
    if (pszName == nullptr || m_pXmlElem == nullptr) {
        return;
    }
    m_pXmlElem->DeleteAttribute(pszName);
}

void CXml::ModifyAttributeValue(const char* pszName, const char* pszValue) {
    if (pszName == nullptr || pszValue == nullptr || m_pXmlElem == nullptr) {
        return;
    }
    if (m_pXmlElem->Attribute(pszName) != nullptr) {
        m_pXmlElem->SetAttribute(pszName, pszValue);
    }
}

const char* CXml::GetXMLStream(unsigned int& uiLength) {
    uiLength = 0;
    if (!MakeDocument()) {
        return nullptr;
    }
    tinyxml2::XMLPrinter printer(nullptr, true, 0);
    m_pXMlDoc->Print(&printer);
    m_strStream.assign(printer.CStr());
    uiLength = m_strStream.empty() ? 0U : static_cast<unsigned int>(printer.CStrSize());
    return m_strStream.c_str();
}

bool CXml::SetChildData(const char* pszValue) {
    if (pszValue == nullptr || m_pXmlNode == nullptr) {
        return false;
    }
    XMLNode* pFirst = m_pXmlNode->FirstChild();
    if (pFirst == nullptr || IsTextNode(pFirst)) {
        return false;
    }
    XMLElement* pChild = pFirst->ToElement();
    if (pChild == nullptr || m_pXMlDoc == nullptr) {
        return false;
    }
    return pChild->InsertEndChild(m_pXMlDoc->NewText(pszValue)) != nullptr;
}

void CXml::Print() {}

bool CXml::FindElemEx(const char* pszPath) {
    if (pszPath == nullptr) {
        return false;
    }
    const std::vector<std::string> segments = SplitPath(pszPath);
    if (pszPath[0] == '/') {
        GetRootPos();
        IntoElem();
    } else {
        GetBasePos();
    }
    for (const std::string& segment : segments) {
        std::string name;
        int index = 0;
        if (SplitIndex(segment, name, index)) {
            if (!FindElem(name.c_str()) || !NextElemEx(index)) {
                return false;
            }
        } else if (!FindElem(segment.c_str())) {
            return false;
        }
        Descend();
    }
    return true;
}

bool CXml::MkAndFindElemEx(const char* pszPath) {
    if (pszPath == nullptr) {
        return true;
    }
    const std::vector<std::string> segments = SplitPath(pszPath);
    GetBasePos();
    std::string strPrev;
    for (const std::string& segment : segments) {
        const char* pszCur = NormalizeToElem() ? m_pXmlElem->Name() : nullptr;
        const bool bOnPrevious = pszCur != nullptr && strPrev == pszCur;
        std::string name;
        int index = 0;
        if (SplitIndex(segment, name, index)) {
            if (pszCur == nullptr) {
                AddElem(name.c_str());
            }
            if (!FindElem(name.c_str()) || !MkAndNextElemEx(index)) {
                return false;
            }
            strPrev = name;
        } else {
            if (pszCur == nullptr) {
                AddElem(segment.c_str());
            }
            if (!FindElem(segment.c_str())) {
                if (bOnPrevious && m_pXmlElem != nullptr) {
                    m_pXmlElem->InsertEndChild(m_pXMlDoc->NewElement(segment.c_str()));
                } else {
                    AddElem(segment.c_str());
                }
                FindElem(segment.c_str());
            }
            strPrev = segment;
        }
        Descend();
    }
    return true;
}

// Appends a text when the cursor element does not start with one, then sets
// the first text; a value is never added twice.
bool CXml::SetValueAtCursor(const char* pszValue, bool bCData) {
    if (m_pXmlNode == nullptr || !IsTextNode(m_pXmlNode->FirstChild())) {
        if (!AppendText(pszValue, bCData)) {
            return false;
        }
    }
    if (bCData) {
        ModifyElemValueCDATA(pszValue);
    } else {
        ModifyElemValue(pszValue);
    }
    return true;
}

bool CXml::SetElemValueEx(const char* pszPath, const char* pszValue) {
    if (pszPath == nullptr || pszValue == nullptr || !FindElemEx(pszPath)) {
        return false;
    }
    return SetValueAtCursor(pszValue, false);
}

bool CXml::MkAndSetElemValueEx(const char* pszPath, const char* pszValue) {
    if (pszPath == nullptr || pszValue == nullptr || !MkAndFindElemEx(pszPath)) {
        return false;
    }
    return SetValueAtCursor(pszValue, false);
}

const char* CXml::GetElemValueEx(const char* pszPath) {
    if (pszPath == nullptr || !FindElemEx(pszPath)) {
        return nullptr;
    }
    return GetElemValue();
}

bool CXml::SetBaseElem(const char* pszPath) {
    if (pszPath != nullptr) {
        FindElemEx(pszPath);
    }
    m_pBaseXmlNode = m_pXmlNode;
    m_pBaseXmlElem = m_pXmlElem;
    return true;
}

bool CXml::GetBasePos() {
    if (m_pBaseXmlNode != nullptr) {
        MoveTo(m_pBaseXmlNode);
    } else {
        GetRootPos();
    }
    return true;
}

bool CXml::NextElemEx(int iCount) {
    if (!NormalizeToElem()) {
        return false;
    }
    const char* pszFirst = m_pXmlElem->Name();
    for (int i = 0; i < iCount; ++i) {
        if (!NormalizeToElem()) {
            return false;
        }
        const char* pszCur = m_pXmlElem->Name();
        if (m_pXMlDoc == nullptr || !StepOverComments()) {
            return false;
        }
        if (!SameName(pszCur, pszFirst)) {
            return false;
        }
    }
    return true;
}

bool CXml::MkAndNextElemEx(int iCount) {
    if (!NormalizeToElem()) {
        return false;
    }
    const char* pszFirstName = m_pXmlElem->Name();
    if (pszFirstName == nullptr) {
        return false;
    }
    const std::string strName = pszFirstName;
    int iFound = 0;
    for (int i = 0; i < iCount; ++i) {
        if (!NormalizeToElem()) {
            return false;
        }
        const bool bSame = strName == m_pXmlElem->Name();
        XMLNode* pNext = m_pXmlNode->NextSibling();
        while (pNext != nullptr && pNext->ToComment() != nullptr) {
            pNext = pNext->NextSibling();
        }
        if (pNext != nullptr) {
            MoveTo(pNext);
            if (bSame) {
                ++iFound;
            }
        }
    }
    for (int k = iFound; k < iCount; ++k) {
        if (!AddElem(strName.c_str())) {
            return false;
        }
        std::printf("FALSE:%s %d %s\n", strName.c_str(), k, strName.c_str());
    }
    return true;
}

bool CXml::SetElemValueCDATAEx(const char* pszPath, const char* pszValue) {
    if (pszPath == nullptr || pszValue == nullptr || !FindElemEx(pszPath)) {
        return false;
    }
    return SetValueAtCursor(pszValue, true);
}

void CXml::ModifyElemValueCDATA(const char* pszValue) {
    if (pszValue == nullptr || m_pXmlNode == nullptr) {
        return;
    }
    XMLNode* pFirst = m_pXmlNode->FirstChild();
    if (!IsTextNode(pFirst)) {
        return;
    }
    XMLText* pText = pFirst->ToText();
    pText->SetCData(std::strstr(pszValue, "]]>") == nullptr);
    pText->SetValue(pszValue);
}

bool CXml::SetCondenseWhiteSpace(bool bCondense) {
    if (!m_bFistInit) {
        return false;
    }
    m_bCondenseWhiteSpace = bCondense;
    m_eWhiteSpaceDealType = bCondense ? tinyxml2::COLLAPSE_WHITESPACE : tinyxml2::PRESERVE_WHITESPACE;
    return true;
}

bool CXml::IsWhiteSpaceCondensed() { return m_eWhiteSpaceDealType == tinyxml2::COLLAPSE_WHITESPACE; }

}  // namespace VESK
