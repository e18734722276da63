/*
 * Exercises XML documents through real files in a temporary directory: roots are created, filled,
 * saved and reopened, and refusals surface as XmlError or DoctypeRefused. OpenRoot accepts a root
 * only with the expected local name, in the GNRE namespace and without a DOCTYPE. FirstElementName
 * is checked separately, on bytes that need not form a complete document.
 */
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "xml/xml_error.h"
#include "xml/xml_file_load.h"
#include "xml/xml_node.h"

namespace kestrel::xml {
namespace {

// Gives each test a directory of its own, which QTemporaryDir removes with the fixture, so a test
// never sees files left by another.
class XmlDocumentTest : public ::testing::Test {
protected:
    // Writes the bytes without text mode, so CRLF and byte order marks reach the file as given.
    // The destructor closes the file on return, before a test opens the path.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        // EXPECT rather than ASSERT, since the ASSERT macros return nothing and do not compile in
        // a function with a result.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    QTemporaryDir dir_;
};

TEST_F(XmlDocumentTest, NewDocumentSerializesWithDeclarationAndDefaultNamespace) {
    XmlNode root = XmlNode::NewRoot("r");
    EXPECT_EQ(root.document().toBytes(),
              "<?xml version=\"1.0\"?>\n<r xmlns=\"http://www.gnre.pe.gov.br\"/>\n");
    // Until an encoding is set the declaration names none; from here on it does.
    root.document().setEncoding("UTF-8");
    root.writeText("a", "São");
    EXPECT_EQ(root.document().toBytes(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<r xmlns=\"http://www.gnre.pe.gov.br\"><a>S\xC3\xA3o</a></r>\n");
}

TEST_F(XmlDocumentTest, SavesInTheDeclaredEncoding) {
    XmlNode root = XmlNode::NewRoot("r");
    root.document().setEncoding("ISO-8859-1");
    root.writeText("a", "São");
    const QString path = dir_.filePath("latin1.xml");
    root.document().save(path);
    // ã is the single byte 0xE3 here, against the two bytes C3 A3 in UTF-8. Reopening the file
    // then shows that reading honours the declaration as well.
    EXPECT_EQ(read(path),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
              "<r xmlns=\"http://www.gnre.pe.gov.br\"><a>S\xE3o</a></r>\n");
    EXPECT_EQ(XmlNode::OpenRoot(path, "r").readText("a"), "São");
}

TEST_F(XmlDocumentTest, AFailedSaveLeavesTheExistingFileAsItWas) {
    const QString path = write("kept.xml", "previous content");
    XmlNode root = XmlNode::NewRoot("r");
    // The name resolves to no encoding, so the save has to fail without having emptied or replaced
    // the file already there.
    root.document().setEncoding("no-such-encoding");
    EXPECT_THROW(root.document().save(path), XmlError);
    EXPECT_EQ(read(path), "previous content");
    EXPECT_THROW(XmlNode::NewRoot("r").document().save(dir_.filePath("missing/dir/x.xml")), XmlError);
    // The listing also shows that neither failed save left a partial or temporary file in the
    // directory.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"kept.xml"});
}

TEST_F(XmlDocumentTest, OpensALibraryResponseWithBomCrLfAndPrefixedRoot) {
    const QString path =
        write("resp.xml",
              "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<ns1:R xmlns=\"http://www.gnre.pe.gov.br\" xmlns:ns1=\"http://www.gnre.pe.gov.br\">\r\n"
              "<ns1:a>j&#xE1;</ns1:a><b>2</b></ns1:R>\r\n");
    // The root is found as "R" although it is written ns1:R, and so are <ns1:a> and the unprefixed
    // <b>: both forms are bound to the same namespace, and the prefix does not count.
    XmlNode root = XmlNode::OpenRoot(path, "R");
    EXPECT_EQ(root.readText("a"), "já");
    EXPECT_EQ(root.readText("b"), "2");
    // New elements take the unprefixed default declaration, not ns1.
    root.writeText("c", "3");
    EXPECT_TRUE(root.document().toBytes().contains("<c>3</c>"));
}

TEST_F(XmlDocumentTest, RefusesFilesThatAreNotTheExpectedGnreRoot) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The first four are well-formed and are refused for their root's name or namespace; the last
    // three are not well-formed XML.
    const Case cases[] = {
        {"no_namespace", "<R><a>1</a></R>"},
        {"other_namespace", "<R xmlns=\"http://example.com/gnre\"><a>1</a></R>"},
        {"other_root", "<Q xmlns=\"http://www.gnre.pe.gov.br\"/>"},
        {"root_name_case", "<r xmlns=\"http://www.gnre.pe.gov.br\"/>"},
        {"malformed", "<R xmlns=\"http://www.gnre.pe.gov.br\"><a></R>"},
        {"empty", ""},
        {"not_xml", "ambiente=1"},
    };
    for (const Case& c : cases) {
        const QString path = write(QString::fromUtf8(c.name) + ".xml", c.bytes);
        EXPECT_THROW(XmlNode::OpenRoot(path, "R"), XmlError) << c.name;
    }
    EXPECT_THROW(XmlNode::OpenRoot(dir_.filePath("absent.xml"), "R"), XmlError);
}

TEST_F(XmlDocumentTest, ChildNamesMatchExactlyAndOnlyInTheGnreNamespace) {
    const QString path = write("names.xml",
                               "<R xmlns=\"http://www.gnre.pe.gov.br\" xmlns:o=\"urn:other\">"
                               "<UfFavorecida>BA</UfFavorecida><o:tipoGnre>1</o:tipoGnre></R>");
    const XmlNode root = XmlNode::OpenRoot(path, "R");
    // A name that matches nothing reads as an empty string, not as an error, so a wrong capital
    // looks just like an absent element.
    EXPECT_EQ(root.readText("ufFavorecida"), "");
    EXPECT_EQ(root.readText("UfFavorecida"), "BA");
    EXPECT_EQ(root.readText("tipoGnre"), "");
}

TEST_F(XmlDocumentTest, NeverLoadsExternalEntitiesOrDtds) {
    // The target exists and is readable, so the exception cannot come from a missing file.
    const QString secret = write("secret.txt", "TOP-SECRET");
    const QByteArray doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE R SYSTEM \"" +
                           QFile::encodeName(dir_.filePath("x.dtd")) + "\" [<!ENTITY s SYSTEM \"file://" +
                           QFile::encodeName(secret) +
                           "\">]>\n<R xmlns=\"http://www.gnre.pe.gov.br\"><a>&s;</a></R>";
    write("x.dtd", "<!ENTITY t \"from-dtd\">");
    const QString path = write("xxe.xml", doc);
    EXPECT_THROW(XmlNode::OpenRoot(path, "R"), DoctypeRefused);
}

// Any DOCTYPE stops the reading at the declaration, before an internal entity can be expanded:
// a few hundred bytes would otherwise grow to gigabytes when a value is read.
TEST_F(XmlDocumentTest, RefusesEveryDoctype) {
    const QByteArray root = "<R xmlns=\"http://www.gnre.pe.gov.br\"><a>&e9;</a></R>";
    QByteArray entities = "<!ENTITY e0 \"" + QByteArray(64, 'x') + "\">";
    // Each level repeats the one below ten times, so &e9; would stand for 64 * 10^9 characters.
    for (int level = 1; level <= 9; ++level) {
        entities += "<!ENTITY e" + QByteArray::number(level) + " \"" +
                    QByteArray("&e" + QByteArray::number(level - 1) + ";").repeated(10) + "\">";
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"entity expansion", "<!DOCTYPE R [" + entities + "]>" + root},
        {"empty internal subset",
         "<?xml version=\"1.0\"?><!DOCTYPE R []><R xmlns=\"http://www.gnre.pe.gov.br\"/>"},
        {"name only", "<!DOCTYPE R><R xmlns=\"http://www.gnre.pe.gov.br\"/>"},
    };
    for (const auto& c : cases) {
        // One file name serves all cases: opening with WriteOnly truncates, so nothing of the long
        // first case remains under the shorter ones.
        const QString path = write("doctype.xml", c.bytes);
        EXPECT_THROW(XmlNode::OpenRoot(path, "R"), DoctypeRefused) << c.name;
    }
}

// The root's local name, read from the bytes before they are parsed.
TEST(FirstElementNameTest, FindsTheRootPastWhatComesBeforeIt) {
    // The prefix is dropped, names inside comments and instructions are passed over, and the root
    // need not be closed. A DOCTYPE, an unclosed comment or a lack of markup gives an empty name.
    const std::pair<QByteArray, QString> cases[] = {
        {"<TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"/>", "TResultLote_GNRE"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<ns1:TRetLote_GNRE xmlns:ns1=\"x\">", "TRetLote_GNRE"},
        {"<?xml version=\"1.0\"?><!-- <TLote_GNRE> --><?pi <x>?>\n<TConfigUf>", "TConfigUf"},
        {"<TLote_GNRE>", "TLote_GNRE"},
        {"<TLote_GNRE/>", "TLote_GNRE"},
        {"<!DOCTYPE x><TLote_GNRE/>", ""},
        {"<!-- never closed <TLote_GNRE/>", ""},
        {"no markup", ""},
        {"", ""},
    };
    for (const auto& [bytes, name] : cases) {
        EXPECT_EQ(FirstElementName(bytes), name) << bytes.constData();
    }
}

}  // namespace
}  // namespace kestrel::xml
