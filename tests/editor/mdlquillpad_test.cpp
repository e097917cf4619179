/*
 * Checks the editor module's text helpers by passing in literal HTML and colour numbers and
 * comparing exact strings. A fixture test then applies a body background colour to a live editor
 * page and checks both the computed style and the stored HTML.
 */
#include "editor/mdlquillpad.h"

#include "quillpadtestutil.h"

namespace {

TEST(ColorToHTML, WritesRedGreenBlueInUpperCaseHex)
{
    // Red is the low byte and comes first. 0x123456 gives red 0x56, green 0x34 and blue 0x12, so
    // "#563412". 15 is padded to "0F".
    const std::pair<qint64, const char *> cases[] = {
        {255, "#FF0000"}, {65280, "#00FF00"}, {16711680, "#0000FF"}, {0, "#000000"},
        {15, "#0F0000"},  {4096, "#001000"},  {16777215, "#FFFFFF"}, {0x123456, "#563412"},
    };
    for (const auto &[colour, html] : cases)
        EXPECT_EQ(ColorToHTML(colour), QLatin1String(html)) << colour;
}

TEST(SplitTagAttributes, ReadsNameValuePairs)
{
    // Values keep their quotes, spaces around "=" are allowed, and a quoted value containing a
    // space and "=" stays a single attribute.
    const QList<udtTagAttribute> a = SplitTagAttributes("<BODY bgcolor=#000000  text=\"#FF0000\" title = \"a b=c\">x");
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(a[0].Name, "bgcolor");
    EXPECT_EQ(a[0].Value, "#000000");
    EXPECT_EQ(a[1].Value, "\"#FF0000\"");
    EXPECT_EQ(a[2].Name, "title");
    EXPECT_EQ(a[2].Value, "\"a b=c\"");

    // A tag with no attributes gives one empty entry, not an empty list.
    const QList<udtTagAttribute> bare = SplitTagAttributes("<BODY>");
    ASSERT_EQ(bare.size(), 1);
    EXPECT_TRUE(bare[0].Name.isEmpty());
    EXPECT_TRUE(bare[0].Value.isEmpty());
}

TEST(FindTagAttribute, MatchesAPartOfTheNameInAnyCase)
{
    const QList<udtTagAttribute> a = SplitTagAttributes("<BODY text=#FF0000 BGCOLOR=#000000>");
    // Matching ignores case and accepts part of a name: "ext" finds "text" at index 0. A name that
    // does not match gives -1.
    EXPECT_EQ(FindTagAttribute("bgcolor", a), 1);
    EXPECT_EQ(FindTagAttribute("ext", a), 0);
    EXPECT_EQ(FindTagAttribute("link", a), -1);
}

TEST(ReplaceString, ReplacesEveryExactOccurrence)
{
    const QString p = ";;*pvTemplateDir*;;";
    struct Case
    {
        QString text, expected;
    };
    // The placeholder is matched case-sensitively, so the upper-case form stays. Text shorter than
    // the placeholder, or empty text, comes back unchanged.
    const Case cases[] = {
        {p + "a.gif", "/T/a.gif"},
        {"<img src=\"" + p + "a.gif\"><img src=\"" + p + "b.gif\">", "<img src=\"/T/a.gif\"><img src=\"/T/b.gif\">"},
        {"x" + p + "tail", "x/T/tail"},
        {"short", "short"},
        {";;*PVTEMPLATEDIR*;;", ";;*PVTEMPLATEDIR*;;"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReplaceString(c.text, p, "/T/"), c.expected) << c.text.toStdString();
}

// The old 16-bit limit left long templates with their placeholders in place.
TEST(ReplaceString, WorksOnTextsLongerThan32767Characters)
{
    // 40000 characters push the second placeholder far past position 32767.
    const QString filler(40000, QLatin1Char('x'));
    EXPECT_EQ(ReplaceString(filler + "{P}" + filler + "{P}", "{P}", "/T/"), filler + "/T/" + filler + "/T/");
}

TEST(ImageTag, WritesSrcAltAndAlignInOrder)
{
    // An empty alt text is left out, and so is "bottom" alignment, whatever its case.
    EXPECT_EQ(ImageTag("/p/a.gif", "Logo", "left"), "<IMG src=\"/p/a.gif\" alt=\"Logo\" align=\"left\">");
    EXPECT_EQ(ImageTag("/p/a.gif", "", "bottom"), "<IMG src=\"/p/a.gif\">");
    EXPECT_EQ(ImageTag("/p/a.gif", "", "BOTTOM"), "<IMG src=\"/p/a.gif\">");
    EXPECT_EQ(ImageTag("/p/a.gif", "", "top"), "<IMG src=\"/p/a.gif\" align=\"top\">");
}

TEST(EscapeMergeTags, WritesMergeTagsAsTextWhereTheyWouldBeReadAsTags)
{
    struct Case
    {
        QString html, expected;
    };
    // Only merge tags that a parser would read as tags are escaped. Comments, STYLE and script
    // content are left untouched.
    const Case cases[] = {
        {"<p>Dear <<FirstName>>, hello.</p>", "<p>Dear &lt;&lt;FirstName&gt;&gt;, hello.</p>"},
        {"<p><<First Name>><br><<Zip>></p>", "<p>&lt;&lt;First Name&gt;&gt;<br>&lt;&lt;Zip&gt;&gt;</p>"},
        {"<img alt=\"<<Title>>\">", "<img alt=\"&lt;&lt;Title&gt;&gt;\">"},
        // Written escaped already, or no merge tag at all: as it was.
        {"<p>&lt;&lt;FirstName&gt;&gt;</p>", "<p>&lt;&lt;FirstName&gt;&gt;</p>"},
        {"<p><b>bold</b> a < b</p>", "<p><b>bold</b> a < b</p>"},
        {"<p><<b>x</b>></p>", "<p><<b>x</b>></p>"},
        // Where nothing is read as a tag, nothing changes.
        {"<!-- <<Note>> --><STYLE>a<<b>>c</STYLE><script>x = 1 << 2 >> 1;</script><p><<Name>></p>",
         "<!-- <<Note>> --><STYLE>a<<b>>c</STYLE><script>x = 1 << 2 >> 1;</script><p>&lt;&lt;Name&gt;&gt;</p>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EscapeMergeTags(c.html), c.expected) << c.html.toStdString();
}

TEST(BodyWithBgColor, RewritesTheBodyTag)
{
    struct Case
    {
        QString html, expected;
    };
    // An existing bgcolor is replaced, quoted or not. The tag name comes out upper case with a
    // trailing space, and 16777215 is written as #FFFFFF.
    const Case cases[] = {
        {"<html><BODY><p>x</p></BODY></html>", "<html><BODY  bgcolor=#FFFFFF><p>x</p></BODY></html>"},
        {"<body bgcolor=#000000 text=#FF0000>x", "<BODY bgcolor=#FFFFFF text=#FF0000 >x"},
        {"<body text=#FF0000 bgcolor=\"#000000\">x", "<BODY text=#FF0000 bgcolor=#FFFFFF >x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BodyWithBgColor(c.html, 16777215), c.expected) << c.html.toStdString();
    // A null string marks HTML with no body tag, or one that is never closed.
    EXPECT_TRUE(BodyWithBgColor("<html><p>no body</p></html>", 0).isNull());
    EXPECT_TRUE(BodyWithBgColor("<body", 0).isNull());
}

class SetBodyBgColorTest : public QuillpadTest
{
};

TEST_F(SetBodyBgColorTest, ColoursTheDocument)
{
    load("<html><body><p>Hi</p></body></html>");
    ASSERT_TRUE(SetBodyBgColor(*editor(), 16777215));
    // settle gives the page time to apply the colour before its style and HTML are read.
    settle();
    EXPECT_EQ(pageValue(editor(), "getComputedStyle(document.body).backgroundColor").toString(), "rgb(255, 255, 255)");
    // The stored HTML shows the attribute lower case and quoted, in the page's own serialisation.
    EXPECT_TRUE(pad->HTML_Content().contains("<body bgcolor=\"#FFFFFF\">"));
    EXPECT_EQ(pad->GetPlainText(), "Hi");
}

} // namespace
