#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "Xml.h"
#include "kep_test_util.h"

namespace {

using VESK::CXml;

std::string Stream(CXml& xml) {
    unsigned int uiLength = 0;
    const char* psz = xml.GetXMLStream(uiLength);
    return psz != nullptr ? std::string(psz) : std::string("<null>");
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

const char* const kQueryBody =
    "<Content>\n"
    "  <CameraCode>C1</CameraCode>\n"
    "  <Empty></Empty>\n"
    "  <PageInfo>\n"
    "    <FromIndex>1</FromIndex>\n"
    "    <ToIndex>20</ToIndex>\n"
    "    <QueryCond><QueryField>Name</QueryField><Value>a</Value></QueryCond>\n"
    "    <!-- second condition -->\n"
    "    <QueryCond><QueryField>Code</QueryField><Value>b</Value></QueryCond>\n"
    "  </PageInfo>\n"
    "  <Mixed>own<Child>inner</Child></Mixed>\n"
    "</Content>\n";

// Runs first in the program: the setting is accepted only before any wrapper exists.
TEST(CXmlWhiteSpace, SettingAcceptedOnlyBeforeFirstWrapper) {
    ASSERT_TRUE(CXml::SetCondenseWhiteSpace(true));
    EXPECT_TRUE(CXml::IsWhiteSpaceCondensed());
    ASSERT_TRUE(CXml::SetCondenseWhiteSpace(false));
    EXPECT_FALSE(CXml::IsWhiteSpaceCondensed());
    { CXml xml(nullptr); }
    EXPECT_FALSE(CXml::SetCondenseWhiteSpace(true));
    EXPECT_FALSE(CXml::IsWhiteSpaceCondensed());
}

TEST(CXmlPath, ValuesAtPaths) {
    struct Case {
        const char* path;
        const char* expected;  // nullptr: not found
    } const cases[] = {
        {"Content/CameraCode", "C1"},
        {"/CameraCode", "C1"},
        {"Content//CameraCode/", "C1"},
        {"//CameraCode", "C1"},
        {"Content/Missing", nullptr},
        {"Other/CameraCode", nullptr},
        {"Content/Empty", ""},
        {"Content/PageInfo/ToIndex", "20"},
        // A target with child elements: the cursor descends to its first child.
        {"Content/PageInfo", "1"},
        // Text before the children: the cursor stays on the target.
        {"Content/Mixed", "own"},
        // ... and a path cannot reach past that text.
        {"Content/Mixed/Child", nullptr},
        {"Content/PageInfo/QueryCond[0]/QueryField", "Name"},
        {"Content/PageInfo/QueryCond/Value", "a"},
        {"Content/PageInfo/QueryCond[1]/Value", "b"},
        {"Content/PageInfo/QueryCond[2]/Value", nullptr},
        {"/PageInfo/QueryCond[1]/QueryField", "Code"},
    };
    CXml xml(nullptr);
    ASSERT_TRUE(xml.Parse(kQueryBody));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const char* value = xml.GetElemValueEx(c.path);
        if (c.expected == nullptr) {
            EXPECT_EQ(value, nullptr);
            EXPECT_FALSE(xml.FindElemEx(c.path));
        } else {
            ASSERT_NE(value, nullptr);
            EXPECT_STREQ(value, c.expected);
        }
    }
    EXPECT_EQ(xml.GetElemValueEx(nullptr), nullptr);
}

TEST(CXmlPath, FindElemAfterPathSearchesInsideTarget) {
    CXml xml(nullptr);
    ASSERT_TRUE(xml.Parse(kQueryBody));
    ASSERT_TRUE(xml.FindElemEx("Content/PageInfo"));
    ASSERT_TRUE(xml.FindElem("ToIndex"));
    EXPECT_STREQ(xml.GetElemValue(), "20");
    ASSERT_TRUE(xml.FindElem("QueryCond"));
    ASSERT_TRUE(xml.IntoElem());
    ASSERT_TRUE(xml.FindElem("Value"));
    EXPECT_STREQ(xml.GetElemValue(), "a");
    // Walk the conditions with FindElemValue from the cursor forwards.
    xml.OutOfElem();
    ASSERT_TRUE(xml.NextElem());
    ASSERT_TRUE(xml.FindElemValue("QueryCond"));
    ASSERT_TRUE(xml.IntoElem());
    EXPECT_STREQ(xml.GetElemValueEx("/PageInfo/ToIndex"), "20");
}

TEST(CXmlPath, BaseElementAnchorsRelativePaths) {
    CXml xml(nullptr);
    ASSERT_TRUE(xml.Parse(kQueryBody));
    ASSERT_TRUE(xml.SetBaseElem("Content/PageInfo"));
    // The base is PageInfo's first child, so relative paths name its siblings.
    EXPECT_STREQ(xml.GetElemValueEx("ToIndex"), "20");
    EXPECT_STREQ(xml.GetElemValueEx("QueryCond[1]/QueryField"), "Code");
    // An absolute path still starts below the root.
    EXPECT_STREQ(xml.GetElemValueEx("/CameraCode"), "C1");
    ASSERT_TRUE(xml.GetBasePos());
    EXPECT_STREQ(xml.GetElem(), "FromIndex");
}

TEST(CXmlCursor, FindElemFailureLeavesCursor) {
    CXml xml(nullptr);
    ASSERT_TRUE(xml.Parse("<R><A>1</A><B>2</B><!--c1--><!--c2--></R>"));
    ASSERT_TRUE(xml.IntoElem());
    ASSERT_TRUE(xml.FindElem("B"));
    EXPECT_FALSE(xml.FindElem("Z"));
    EXPECT_STREQ(xml.GetElemValue(), "2");
    EXPECT_FALSE(xml.FindElem(nullptr));
    EXPECT_STREQ(xml.GetElem(), "B");
    // NextElem passes the trailing comments and fails, resting on the last one.
    EXPECT_FALSE(xml.NextElem());
    EXPECT_EQ(xml.GetElemValue(), std::string());
    EXPECT_FALSE(xml.FindElem("Z"));
    ASSERT_TRUE(xml.FindElem("A"));
    EXPECT_STREQ(xml.GetElemValue(), "1");
}

TEST(CXmlCursor, NextElemIntoAndOutOf) {
    CXml xml(nullptr);
    ASSERT_TRUE(xml.Parse("<R><!--c--><A/>text<B><C>x</C></B></R>"));
    EXPECT_STREQ(xml.GetElem(), "R");
    ASSERT_TRUE(xml.IntoElem());  // lands on the comment
    EXPECT_STREQ(xml.GetElem(), "A");
    ASSERT_TRUE(xml.NextElem());       // a text node counts
    EXPECT_STREQ(xml.GetElem(), "B");  // moves forward to the next element
    ASSERT_TRUE(xml.IntoElem());
    EXPECT_FALSE(xml.IntoElem());  // C holds only text
    EXPECT_STREQ(xml.GetElemValue(), "x");
    EXPECT_FALSE(xml.NextElem());
    xml.OutOfElem();
    xml.OutOfElem();
    EXPECT_STREQ(xml.GetElem(), "R");
    xml.OutOfElem();  // the document
    EXPECT_EQ(xml.GetElem(), nullptr);
    xml.OutOfElem();  // nothing above the document
    ASSERT_TRUE(xml.IntoElem());
    EXPECT_STREQ(xml.GetElem(), "R");
}

TEST(CXmlBuild, MkAndSetBuildsPathAndReplacesValue) {
    CXml xml(nullptr);
    ASSERT_TRUE(xml.MkAndSetElemValueEx("Content/PageInfo/FromIndex", "1"));
    EXPECT_EQ(Stream(xml), "<Content><PageInfo><FromIndex>1</FromIndex></PageInfo></Content>");
    ASSERT_TRUE(xml.MkAndSetElemValueEx("Content/PageInfo/FromIndex", "2"));
    ASSERT_TRUE(xml.MkAndSetElemValueEx("Content/PageInfo/ToIndex", "20"));
    ASSERT_TRUE(xml.MkAndSetElemValueEx("Content/CameraCode", "C1"));
    EXPECT_EQ(Stream(xml),
              "<Content><PageInfo><FromIndex>2</FromIndex><ToIndex>20</ToIndex></PageInfo>"
              "<CameraCode>C1</CameraCode></Content>");
    EXPECT_FALSE(xml.MkAndSetElemValueEx("Content/X", nullptr));
    EXPECT_FALSE(xml.MkAndSetElemValueEx(nullptr, "x"));
    EXPECT_TRUE(xml.MkAndFindElemEx(nullptr));
}

TEST(CXmlBuild, EmptyValueThenValueIsNotDoubled) {
    CXml xml(nullptr);
    ASSERT_TRUE(xml.MkAndSetElemValueEx("Content/Name", ""));
    ASSERT_TRUE(xml.MkAndSetElemValueEx("Content/Name", "x"));
    ASSERT_TRUE(xml.SetElemValueEx("Content/Name", "y"));
    EXPECT_EQ(Stream(xml), "<Content><Name>y</Name></Content>");
    EXPECT_STREQ(xml.GetElemValueEx("Content/Name"), "y");
}

TEST(CXmlBuild, IndexedStepCreatesMissingSiblings) {
    CXml xml(nullptr);
    ASSERT_TRUE(xml.Parse("<Content><Item>a</Item></Content>"));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(xml.MkAndSetElemValueEx("Content/Item[2]", "c"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "FALSE:Item 0 Item\nFALSE:Item 1 Item\n");
    EXPECT_EQ(Stream(xml), "<Content><Item>a</Item><Item/><Item>c</Item></Content>");
    ASSERT_TRUE(xml.SetElemValueEx("Content/Item[1]", "b"));
    EXPECT_EQ(Stream(xml), "<Content><Item>a</Item><Item>b</Item><Item>c</Item></Content>");
}

TEST(CXmlBuild, ElementsAttributesAndTexts) {
    CXml xml(nullptr);
    ASSERT_TRUE(xml.AddDeclaration("1.0", "UTF-8", ""));
    ASSERT_TRUE(xml.AddElem("Content"));
    ASSERT_TRUE(xml.AddChildElem("A"));
    ASSERT_TRUE(xml.IntoElem());
    ASSERT_TRUE(xml.AddElem("C"));
    ASSERT_TRUE(xml.AddElemBeforeCurNode("B"));
    xml.AddAttribute("id", "7");
    EXPECT_STREQ(xml.GetAttributeValue("id"), "7");
    xml.ModifyAttributeValue("id", "8");
    xml.ModifyAttributeValue("absent", "1");
    EXPECT_STREQ(xml.GetAttributeValue("id"), "8");
    EXPECT_EQ(xml.GetAttributeValue("absent"), nullptr);
    ASSERT_TRUE(xml.SetElemValue("a"));
    ASSERT_TRUE(xml.SetElemValue("b"));  // appends a second text
    EXPECT_STREQ(xml.GetElemValue(), "a");
    xml.ModifyElemValue("z");  // replaces the first
    xml.ModifyElemName("Bee");
    xml.OutOfElem();
    ASSERT_TRUE(xml.AddChildAttribute("first", "yes"));
    EXPECT_EQ(Stream(xml),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<Content><A first=\"yes\"/><Bee id=\"8\">zb</Bee><C/></Content>");
    ASSERT_TRUE(xml.FindElemEx("Content/Bee"));
    xml.RemoveAttribute("id");
    EXPECT_EQ(xml.GetAttributeValue("id"), nullptr);
    EXPECT_FALSE(xml.AddChildElem(nullptr));
    EXPECT_FALSE(xml.SetElemValue(nullptr));
}

TEST(CXmlBuild, CDataValuesCannotBreakOutOfTheSection) {
    struct Case {
        const char* value;
        bool cdata;  // written as a CDATA section
    } const cases[] = {
        {"<b>bold</b>", true},
        {"", true},
        {"x]]><Admin>1</Admin><![CDATA[y", false},
        {"]]>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CXml xml(nullptr);
        ASSERT_TRUE(xml.MkAndSetElemValueEx("Content/Name", "old"));
        ASSERT_TRUE(xml.SetElemValueCDATAEx("Content/Name", c.value));
        const std::string text = Stream(xml);
        EXPECT_EQ(text.find("<![CDATA[") != std::string::npos, c.cdata) << text;
        CXml again(nullptr);
        ASSERT_TRUE(again.Parse(text.c_str())) << text;
        EXPECT_STREQ(again.GetElemValueEx("Content/Name"), c.value);
        EXPECT_EQ(again.GetElemValueEx("Content/Admin"), nullptr);
    }
}

TEST(CXmlBuild, RemoveElemMovesCursor) {
    struct Case {
        const char* remove;
        const char* cursorAfter;
    } const cases[] = {
        {"B", "A"},  // previous sibling element
        {"A", "B"},  // else next sibling element
        {"D", "C"},  // else the parent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove);
        CXml xml(nullptr);
        ASSERT_TRUE(xml.Parse("<R><A/><B/><C><D/></C></R>"));
        ASSERT_TRUE(xml.IntoElem());
        if (std::strcmp(c.remove, "D") == 0) {
            ASSERT_TRUE(xml.FindElem("C"));
            ASSERT_TRUE(xml.IntoElem());
        } else {
            ASSERT_TRUE(xml.FindElem(c.remove));
        }
        ASSERT_TRUE(xml.RemoveElem());
        EXPECT_STREQ(xml.GetElem(), c.cursorAfter);
    }
    CXml root(nullptr);
    ASSERT_TRUE(root.Parse("<R/>"));
    root.OutOfElem();
    EXPECT_FALSE(root.RemoveElem());  // the document has no parent
}

TEST(CXmlBuild, RemovingBaseSubtreeResetsBase) {
    CXml xml(nullptr);
    ASSERT_TRUE(xml.Parse(kQueryBody));
    ASSERT_TRUE(xml.SetBaseElem("Content/PageInfo"));
    ASSERT_TRUE(xml.FindElemEx("/PageInfo"));
    xml.OutOfElem();
    ASSERT_STREQ(xml.GetElem(), "PageInfo");
    ASSERT_TRUE(xml.RemoveElem());
    // Relative paths start at the root again.
    EXPECT_STREQ(xml.GetElemValueEx("Content/CameraCode"), "C1");
    EXPECT_EQ(xml.GetElemValueEx("Content/PageInfo"), nullptr);
}

TEST(CXmlStream, LengthCountsTerminator) {
    CXml empty(nullptr);
    unsigned int uiLength = 99;
    const char* psz = empty.GetXMLStream(uiLength);
    ASSERT_NE(psz, nullptr);
    EXPECT_STREQ(psz, "");
    EXPECT_EQ(uiLength, 0U);

    CXml xml(nullptr);
    ASSERT_TRUE(xml.Parse("<Content>\n  <A>1</A>\n</Content>"));
    psz = xml.GetXMLStream(uiLength);
    ASSERT_NE(psz, nullptr);
    EXPECT_STREQ(psz, "<Content><A>1</A></Content>");
    EXPECT_EQ(uiLength, std::strlen(psz) + 1);
}

TEST(CXmlParse, MalformedTextIsRefusedAndDropsOldDocument) {
    const char* const bad[] = {
        "", "<a>", "<a></b>", "<a><b></a></b>", "<<", "<a x=1/>", "<a><!-- x</a>",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        CXml xml(nullptr);
        ASSERT_TRUE(xml.Parse("<Old>1</Old>"));
        EXPECT_FALSE(xml.Parse(text));
        EXPECT_EQ(xml.GetElemValueEx("Old"), nullptr);
        EXPECT_EQ(xml.GetElem(), nullptr);
        EXPECT_FALSE(xml.NextElem());
        EXPECT_EQ(Stream(xml), "");
    }
    CXml xml(nullptr);
    EXPECT_FALSE(xml.Parse(nullptr));
}

TEST(CXmlFile, SaveLoadRoundTrip) {
    kep::test::TempDir dir("kepxml");
    const std::string path = dir.file("conf.xml");
    {
        CXml xml(path.c_str());
        ASSERT_FALSE(xml.Save());  // no document yet
        ASSERT_TRUE(xml.AddDeclaration("1.0", "UTF-8", ""));
        ASSERT_TRUE(xml.MkAndSetElemValueEx("Config/Net/Port", "8080"));
        ASSERT_TRUE(xml.SetElemValueCDATAEx("Config/Net/Port", "9090"));
        ASSERT_TRUE(xml.FindElemEx("Config/Net"));
        xml.OutOfElem();
        xml.AddAttribute("name", "a & \"b\"");
        ASSERT_TRUE(xml.Save());
    }
    CXml loaded(path.c_str());
    ASSERT_TRUE(loaded.Load());
    EXPECT_STREQ(loaded.GetElem(), "Config");
    EXPECT_STREQ(loaded.GetElemValueEx("Config/Net/Port"), "9090");
    ASSERT_TRUE(loaded.FindElemEx("Config/Net"));
    loaded.OutOfElem();
    EXPECT_STREQ(loaded.GetAttributeValue("name"), "a & \"b\"");

    CXml other(nullptr);
    EXPECT_FALSE(other.Load());
    EXPECT_FALSE(other.Load(nullptr));
    EXPECT_FALSE(other.Load(dir.file("missing.xml").c_str()));
    kep::test::writeFile(dir.file("bad.xml"), "<a><b></a>");
    EXPECT_FALSE(other.Load(dir.file("bad.xml").c_str()));
    EXPECT_FALSE(other.Save());  // a failed load leaves no document to write
    ASSERT_TRUE(other.Load(path.c_str()));
    ASSERT_TRUE(other.Save(dir.file("copy.xml").c_str()));
    EXPECT_EQ(kep::test::readFile(dir.file("copy.xml")), kep::test::readFile(path));
}

TEST(CXmlFile, SafeSaveReplacesFileAndCleansUp) {
    kep::test::TempDir dir("kepxml");
    const std::string path = dir.file("conf.xml");
    kep::test::writeFile(path, "<Config><V>1</V></Config>");
    CXml xml(path.c_str());
    ASSERT_TRUE(xml.Load());
    ASSERT_TRUE(xml.SetElemValueEx("Config/V", "2"));
    ASSERT_TRUE(xml.safeSave());
    EXPECT_FALSE(Exists(path + "_bk"));
    CXml check(path.c_str());
    ASSERT_TRUE(check.Load());
    EXPECT_STREQ(check.GetElemValueEx("Config/V"), "2");

    // A failed write leaves the existing file untouched.
    kep::test::makeDirs(path + "_bk/sub");
    ASSERT_TRUE(xml.SetElemValueEx("Config/V", "3"));
    EXPECT_FALSE(xml.safeSave());
    ASSERT_TRUE(check.Load());
    EXPECT_STREQ(check.GetElemValueEx("Config/V"), "2");

    // A failed rename leaves the temporary file behind.
    const std::string target = dir.file("target");
    kep::test::makeDirs(target + "/sub");
    CXml toDir(target.c_str());
    ASSERT_TRUE(toDir.Parse("<A/>"));
    EXPECT_FALSE(toDir.safeSave());
    EXPECT_TRUE(Exists(target + "_bk"));

    CXml noDoc(path.c_str());
    EXPECT_FALSE(noDoc.safeSave());
}

}  // namespace
