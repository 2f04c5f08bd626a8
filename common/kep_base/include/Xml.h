// Cursor-style XML document over TinyXML-2: one document, one cursor node.
// Used for every configuration file and every XML message body.
#pragma once

#include <atomic>
#include <string>

#include <tinyxml2.h>

namespace VESK {

class CXml {
public:
    // Empty wrapper; remembers the file name (may be null) for Load() and Save().
    explicit CXml(const char* pszFileName = nullptr);
    ~CXml();

    CXml(const CXml&) = delete;
    CXml& operator=(const CXml&) = delete;

    // Loading, parsing and writing. On success the cursor is on the root element.
    bool Load();
    bool Load(const char* pszFileName);
    // iEncoding is accepted for source compatibility; the bytes are taken as they are.
    bool Parse(const char* pszXmlText, int iEncoding = 0);
    bool Save();
    // Writes to "<file>_bk" and renames it over the file.
    bool safeSave();
    bool Save(const char* pszFileName);

    // Cursor movement.
    bool IntoElem();
    void OutOfElem();
    bool NextElem();
    void GetRootPos();

    // Building.
    bool AddDeclaration(const char* pszVersion, const char* pszEncoding, const char* pszStandalone);
    bool AddElem(const char* pszName);
    bool AddElemBeforeCurNode(const char* pszName);
    bool AddChildElem(const char* pszName);
    bool SetElemValue(const char* pszValue);
    bool SetElemValueCDATA(const char* pszValue);

    // Reading and searching.
    const char* GetElem();
    const char* GetElemValue() const;
    bool FindElem(const char* pszName);
    bool FindElemValue(const char* pszName);

    // Changing.
    void ModifyElemName(const char* pszName);
    void ModifyElemValue(const char* pszValue);
    bool RemoveElem();

    // Attributes.
    void AddAttribute(const char* pszName, const char* pszValue);
    bool AddChildAttribute(const char* pszName, const char* pszValue);
    const char* GetAttributeValue(const char* pszName) const;
    void RemoveAttribute(const char* pszName);
    void ModifyAttributeValue(const char* pszName, const char* pszValue);

    // The whole document as compact text; uiLength counts the terminating zero
    // (0 for an empty document). The text stays valid until the next call.
    const char* GetXMLStream(unsigned int& uiLength);

    bool SetChildData(const char* pszValue);
    void Print();

    // "/"-separated paths; "/a/b" starts below the root, "a/b" at the base
    // position (the root when none is set). "Name[n]" selects by sibling steps.
    bool FindElemEx(const char* pszPath);
    bool MkAndFindElemEx(const char* pszPath);
    bool SetElemValueEx(const char* pszPath, const char* pszValue);
    bool MkAndSetElemValueEx(const char* pszPath, const char* pszValue);
    const char* GetElemValueEx(const char* pszPath);
    bool SetBaseElem(const char* pszPath);
    bool GetBasePos();
    bool NextElemEx(int iCount);
    bool MkAndNextElemEx(int iCount);
    bool SetElemValueCDATAEx(const char* pszPath, const char* pszValue);
    void ModifyElemValueCDATA(const char* pszValue);

    // Process-wide whitespace setting; can be changed only before the first
    // wrapper is constructed.
    static bool SetCondenseWhiteSpace(bool bCondense);
    static bool IsWhiteSpaceCondensed();

private:
    bool MakeDocument();
    // AddElem (bBefore false) and AddElemBeforeCurNode (bBefore true).
    bool AddSiblingElem(const char* pszName, bool bBefore);
    void ReleaseDocument();
    void MoveTo(tinyxml2::XMLNode* pNode);
    bool NormalizeToElem();
    bool StepOverComments();
    void Descend();
    bool AppendText(const char* pszValue, bool bCData);
    bool SetValueAtCursor(const char* pszValue, bool bCData);

    tinyxml2::XMLDocument* m_pXMlDoc;
    tinyxml2::XMLNode* m_pXmlNode;
    tinyxml2::XMLElement* m_pXmlElem;
    std::string m_pszFileName;
    std::string m_strStream;
    tinyxml2::XMLNode* m_pBaseXmlNode;
    tinyxml2::XMLElement* m_pBaseXmlElem;

    static std::atomic<bool> m_bFistInit;
    static std::atomic<bool> m_bCondenseWhiteSpace;
    static std::atomic<tinyxml2::Whitespace> m_eWhiteSpaceDealType;
};

}  // namespace VESK
