/*
 * Runs the element lookups against one parsed message and against null nodes. The fixture parses
 * kMixed afresh for each test that uses it and hands out the root; the tests then search from
 * there by namespace, local name, index and depth, and compare the text they find. The nodes are
 * pointers into the document the fixture holds, so they are good only while it lives.
 */
#include "kestrel/gnre_xml/gnre_elements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/gnre_xml/gnre_namespace.h"
#include "kestrel/gnre_xml/untrusted_xml.h"

namespace kestrel::gnre_xml {
namespace {

// A result as it may come: the GNRE namespace under two prefixes, a foreign element of a GNRE
// name, one in no namespace, text and a comment between the elements.
constexpr char kMixed[] =
    "<r:TResultLote_GNRE xmlns:r=\"http://www.gnre.pe.gov.br\" xmlns:x=\"urn:outro\">\n"
    "  <x:guia>estrangeira</x:guia>\n"
    "  <guia>sem namespace</guia>\n"
    "  <r:guia>1</r:guia><!-- nota -->\n"
    "  <g:guia xmlns:g=\"http://www.gnre.pe.gov.br\">2</g:guia>\n"
    "  <r:situacao> <r:codigo> 400 </r:codigo> </r:situacao>\n"
    "  <r:Guia>maiúscula</r:Guia>\n"
    "</r:TResultLote_GNRE>";

class GnreElements : public ::testing::Test {
protected:
    void SetUp() override {
        parsed_ = parseUntrustedXml(kMixed);
        // A fatal failure in SetUp makes gtest skip the test body, so no test starts from a root
        // that was not parsed.
        ASSERT_EQ(parsed_.refusal, XmlRefusal::None);
        root_ = xmlDocGetRootElement(parsed_.doc.get());
    }
    const xmlNode* root() const { return root_; }

private:
    ParsedXml parsed_;
    // Points into the tree owned by parsed_ and is not freed on its own.
    const xmlNode* root_ = nullptr;
};

// Collecting the texts lets one comparison check the number, order and content of the nodes at
// once.
std::vector<std::string> contents(const std::vector<const xmlNode*>& nodes) {
    std::vector<std::string> texts;
    for (const xmlNode* node : nodes) {
        texts.push_back(content(node));
    }
    return texts;
}

TEST_F(GnreElements, MatchesByNamespaceAndExactLocalNameNeverByPrefix) {
    EXPECT_TRUE(named(root(), "TResultLote_GNRE"));
    EXPECT_EQ(localNameOf(root()), "TResultLote_GNRE");
    EXPECT_EQ(namespaceOf(root()), kGnreNamespace);
    // The prefixes r and g are bound to the same URI, so both elements match; the foreign one, the
    // one without a namespace and the capitalised one do not.
    EXPECT_EQ(contents(children(root(), "guia")), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(countChildElements(root(), kGnreNamespace, "guia"), 2u);
    EXPECT_EQ(content(findChildElement(root(), kGnreNamespace, "guia", 1)), "2");
    // The index counts from zero, so with two matches 2 is already past the end.
    EXPECT_EQ(findChildElement(root(), kGnreNamespace, "guia", 2), nullptr);
    EXPECT_EQ(findChildElement(root(), kGnreNamespace, "guia", -1), nullptr);
    EXPECT_EQ(content(findChildElement(root(), "urn:outro", "guia")), "estrangeira");
    EXPECT_EQ(content(findChildElement(root(), "", "guia")), "sem namespace");
    EXPECT_EQ(content(findChildByLocalName(root(), "guia")), "estrangeira");  // any namespace
    EXPECT_EQ(content(child(root(), "Guia")), "maiúscula");                   // case matters
    const xmlNode* first = child(root(), "guia");
    // From "1" the search passes over the comment and the blanks to "2"; after that only situacao
    // and Guia follow, and neither matches.
    EXPECT_EQ(content(nextSiblingElement(first, kGnreNamespace, "guia")), "2");
    EXPECT_EQ(nextSiblingElement(nextSiblingElement(first, kGnreNamespace, "guia"), kGnreNamespace, "guia"),
              nullptr);
}

TEST_F(GnreElements, WalksOnlyElementsAndFindsWithinTheDepthAsked) {
    const auto elements = childElements(root());
    ASSERT_EQ(elements.size(), 6u);  // text and the comment between them are no elements
    EXPECT_EQ(localNameOf(elements[4]), "situacao");
    // codigo is a grandchild of the root: depth 2 reaches it, depth 1 stops at the children.
    EXPECT_EQ(content(find(root(), "codigo", 2)), "400");  // blanks around it removed
    EXPECT_EQ(find(root(), "codigo", 1), nullptr);
    EXPECT_TRUE(isElement(elements[1], "", "guia"));
    EXPECT_FALSE(isGnre(elements[1]));
}

TEST(GnreElementsOfNothing, ANullNodeHasNothingAndBreaksNothing) {
    EXPECT_EQ(namespaceOf(nullptr), "");
    EXPECT_EQ(localNameOf(nullptr), "");
    EXPECT_FALSE(isElement(nullptr, "", ""));
    EXPECT_TRUE(childElements(nullptr).empty());
    EXPECT_EQ(findChildElement(nullptr, kGnreNamespace, "guia"), nullptr);
    EXPECT_EQ(findChildByLocalName(nullptr, "guia"), nullptr);
    EXPECT_EQ(nextSiblingElement(nullptr, kGnreNamespace, "guia"), nullptr);
    EXPECT_EQ(countChildElements(nullptr, kGnreNamespace, "guia"), 0u);
    EXPECT_EQ(content(nullptr), "");
    EXPECT_EQ(text(nullptr), "");
}

}  // namespace
}  // namespace kestrel::gnre_xml
