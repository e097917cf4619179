/*
 * Tests how pictures in an HTML message are found and swapped for cid: references. GetImages lists
 * raw img src and table background values, and GetImageFiles turns them into distinct local file
 * paths. AssignContentIDs gives each file, by its position in that list, the id "qvx" plus index
 * plus suffix. Path2CID then rewrites every matching attribute on the same HTML to "cid:" plus
 * that id, so the calls run in that order. Further tests cover the attribute parser, decoding of
 * references, the web-address check and how relative names and file: URLs are resolved against the
 * program folder.
 */
#include "engine/imagediscovery.h"

#include "platform/apppath.h"
#include "support/testhome.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// An id suffix, appended verbatim after the index.
const QString kSuffix = "news@example.com6497657";

TEST(ImageDiscovery, FindsLocalImagesThenTableBackgrounds)
{
    const QString html = "<table background=\"/img/bg1.gif\"><tr><td>"
                         "<IMG alt=x src=\"/img/a.png\"><img src=/img/b.jpg>"
                         "<img src=\"HTTP://web.example/c.png\"><img alt=\"no source\">"
                         "<img src=\"/img/a.png\"></td></tr></table><TABLE width=1 background=/img/bg2.gif>";
    // Img sources come first in document order, duplicates and original quotes kept, then table
    // backgrounds. The http: source and the img without src are left out.
    EXPECT_EQ(GetImages(html),
              QStringList({"\"/img/a.png\"", "/img/b.jpg", "\"/img/a.png\"", "\"/img/bg1.gif\"", "/img/bg2.gif"}));
}

// Values are read as HTML reads them: in double quotes, in single quotes or
// bare; what a quoted value holds ("=", blanks, the other quote) is its own.
TEST(ImageDiscovery, ParsesAttributesWithQuotesAndEqualsInValues)
{
    // Values keep their quotes, blanks may surround "=", and the closing "/" is no attribute.
    const auto pairs = ParseTagAttributes(
        "<img alt=\"see src=x.gif\" src=\"/x y/p.gif\" lowsrc=l.gif title='it\"s = one' class = \"a\"/>");
    ASSERT_EQ(pairs.size(), 5);
    EXPECT_EQ(pairs[0], AttributePair("alt", "\"see src=x.gif\""));
    EXPECT_EQ(pairs[1], AttributePair("src", "\"/x y/p.gif\""));
    EXPECT_EQ(pairs[2], AttributePair("lowsrc", "l.gif"));
    EXPECT_EQ(pairs[3], AttributePair("title", "'it\"s = one'"));
    EXPECT_EQ(pairs[4], AttributePair("class", "\"a\""));
    // Lookup ignores case and gives the pair's index, or -1 when absent.
    EXPECT_EQ(FindAttribute("SRC", pairs), 1);
    EXPECT_EQ(FindAttribute("border", pairs), -1);
    EXPECT_TRUE(ParseTagAttributes("<br>").isEmpty());
}

TEST(ImageDiscovery, TheFileOfAReferenceIsReadAsHtmlReadsIt)
{
    const struct
    {
        QString reference;
        QString file;
    } cases[] = {
        {"\"/p/logo.gif\"", "/p/logo.gif"},
        {"'/p/my pics/logo.gif'", "/p/my pics/logo.gif"},
        {"/p/logo.gif", "/p/logo.gif"},
        {"\"/p/Tom &amp; Jerry.png\"", "/p/Tom & Jerry.png"},
        {"'/p/my &quot;pic&quot;.png'", "/p/my \"pic\".png"},
        {"\"/p/it&#39;s &#35;1.png\"", "/p/it's #1.png"},
        {"\"/p/&#x23;2&apos;s.png\"", "/p/#2's.png"},
        {"'/p/it\"s.png'", "/p/it\"s.png"},
        {"\"/p/it's.png\"", "/p/it's.png"},
        {"\"/p/Z&#252;rich &AMP; more.png\"", QStringLiteral("/p/Z\u00FCrich & more.png")},
        // What is no character reference stays as written.
        {"\"/p/a&b.png\"", "/p/a&b.png"},
        {"\"/p/a&unknown;b.png\"", "/p/a&unknown;b.png"},
        {"\"/p/a&#0;b.png\"", "/p/a&#0;b.png"},
        {"\"/p/a&amp;amp;b.png\"", "/p/a&amp;b.png"},
    };
    // Quotes are stripped and named or numeric references decoded, for example "&#x23;2" to "#2".
    // Unknown names, "&#0;" and a bare "&" stay as written, and only one level is decoded, so
    // "&amp;amp;" becomes "&amp;".
    for (const auto &c : cases)
        EXPECT_EQ(PictureFilePath(c.reference), c.file) << c.reference.toStdString();
}

// Each file once, however its references are quoted or written; each
// reference rewritten to the file's one Content-ID.
TEST(ImageDiscovery, PicturesInAnyQuotesOrEntitiesNameOneFile)
{
    QString html = "<img src='/p/Tom &amp; Jerry.png'><img src=\"/p/Tom &amp; Jerry.png\">"
                   "<img src=\"/p/Tom &#38; Jerry.png\"><IMG alt='x y' SRC=/p/bare.gif>"
                   "<table background='/p/my &quot;bg&quot;.gif'><tr><td></td></tr></table>";
    // Three spellings of one file collapse into one entry, in first-seen order.
    const QStringList files = GetImageFiles(html);
    EXPECT_EQ(files, QStringList({"/p/Tom & Jerry.png", "/p/bare.gif", "/p/my \"bg\".gif"}));
    Path2CID(html, AssignContentIDs(files, "S"));
    // Every spelling of the Tom & Jerry file gets qvx0S, and values are written unquoted.
    EXPECT_EQ(html, "<img src=cid:qvx0S><img src=cid:qvx0S><img src=cid:qvx0S><IMG alt='x y' SRC=cid:qvx1S>"
                    "<table background=cid:qvx2S><tr><td></td></tr></table>");
}

TEST(ImageDiscovery, OneContentIdPerPictureAndEveryReferenceRewritten)
{
    QString html = "<img src=\"/p/logo.gif\"><p><img src=\"/p/logo.gif\"><img src='x'><img src=\"/p/logo.gif\">"
                   "<img src=/p/two.png><img src=/p/three.jpg>";
    // Unique entries compare raw text and keep first-seen order, so "'x'" counts as an entry of
    // its own.
    const QStringList unique = GetUniqueEntries(GetImages(html));
    EXPECT_EQ(unique, QStringList({"\"/p/logo.gif\"", "'x'", "/p/two.png", "/p/three.jpg"}));
    const ImageList images = AssignContentIDs(GetImageFiles(html), kSuffix);
    // Ids follow the file list: index 0 is logo.gif, and indexes 2 and 3 are two.png and
    // three.jpg.
    EXPECT_EQ(images[0].contentId, "qvx0" + kSuffix);
    EXPECT_EQ(images[2].contentId, "qvx2" + kSuffix);
    EXPECT_EQ(images[3].contentId, "qvx3" + kSuffix);
    Path2CID(html, images);
    // All three logo.gif references point at the single id.
    EXPECT_EQ(html.count("src=cid:qvx0" + kSuffix + ">"), 3);
    EXPECT_TRUE(html.contains("src=cid:qvx2" + kSuffix + ">"));
}

// A path that is part of another path is a picture of its own: the
// rewrite takes whole attribute values only.
TEST(ImageDiscovery, EachSourceIsRewrittenWhole)
{
    // Replacing plain substrings would turn the second source into "/p/cid:..."; each value gets
    // its own id instead.
    QString html = "<img src=logo.gif><img src=/p/logo.gif>";
    const ImageList images = AssignContentIDs(GetImageFiles(html), "S");
    Path2CID(html, images);
    EXPECT_EQ(html, "<img src=cid:qvx0S><img src=cid:qvx1S>");
}

// The cases show that a scheme of letters, digits or "+" ending in ":" counts as web, as does a
// leading "//". A drive letter, a colon inside a path or after a blank, and empty text do not.
TEST(ImageDiscovery, AddressesWithASchemeOrNetworkPathAreWebAddresses)
{
    const struct
    {
        const char *reference;
        bool web;
    } cases[] = {
        {"https://cdn.example.com/logo.png", true},
        {"\"HTTPS://cdn.example.com/logo.png\"", true},
        {"http://x.example/a.gif", true},
        {"'//cdn.example.com/a.gif'", true},
        {"data:image/png;base64,iVBORw0KGgo=", true},
        {"cid:logo@example.com", true},
        {"mailto:news@example.com", true},
        {"ftp://files.example/a.png", true},
        {"svn+ssh://host/a.png", true},
        {"/home/ann/pictures/logo.png", false},
        {"\"/home/ann/my pictures/logo.png\"", false},
        {"pictures/logo.png", false},
        {"C:\\pictures\\logo.gif", false},
        {"/home/ann/a:b.png", false},
        {"logo 2:1.png", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsWebAddress(c.reference), c.web) << c.reference;
}

// Only pictures embedded as files get a cid: source; web addresses, links
// and other text naming the same file stay exactly as written.
TEST(ImageDiscovery, OnlyEmbeddedPicturesAreRewritten)
{
    const QString web = "<p><img src=\"https://cdn.example.com/logo.png\" alt=\"/p/logo.gif\"></p>"
                        "<a href=\"https://cdn.example.com/logo.png\">logo</a>"
                        "<img src='//cdn.example.com/x.png'><img src=\"data:image/gif;base64,R0lG\">";
    // The link and the plain-text mention name the same file, but only the img src and the table
    // background are embedded.
    QString html = web + "<a href=\"/p/logo.gif\"><img src=\"/p/logo.gif\"></a> see /p/logo.gif"
                         "<table background=\"/p/logo.gif\"><tr><td>x</td></tr></table>";
    const ImageList images = AssignContentIDs(GetImageFiles(html), "S");
    ASSERT_EQ(images.size(), 1);
    Path2CID(html, images);
    // The web part must come back unchanged, including the alt text that names the local file.
    EXPECT_EQ(html, web + "<a href=\"/p/logo.gif\"><img src=cid:qvx0S></a> see /p/logo.gif"
                          "<table background=cid:qvx0S><tr><td>x</td></tr></table>");
}

// Tags are read as HTML reads them: a quoted value may hold ">" and be
// followed straight by the next attribute; "data-src", "srcset" and "lowsrc"
// are other attributes than "src"; a comment holds no tag.
TEST(ImageDiscovery, PictureTagsAreReadAsHtmlReadsThem)
{
    // When a quoted value is followed straight by an attribute or "/", the rewrite adds a blank
    // after the cid value, as the expected texts show.
    const struct
    {
        QString html;
        QStringList files;
        QString rewritten;
    } cases[] = {
        {"<img src=\"/p/q.png\"alt=\"x\">", {"/p/q.png"}, "<img src=cid:qvx0S alt=\"x\">"},
        {"<img src=\"/p/q.png\"/>", {"/p/q.png"}, "<img src=cid:qvx0S />"},
        {"<img alt=\"a > b\" src=\"/p/q.png\">", {"/p/q.png"}, "<img alt=\"a > b\" src=cid:qvx0S>"},
        {"<img title='x>y' src=/p/q.png>", {"/p/q.png"}, "<img title='x>y' src=cid:qvx0S>"},
        {"<img data-src=\"/p/lazy.png\" srcset=\"/p/big.png 2x\" lowsrc=/p/l.png src=/p/q.png>",
         {"/p/q.png"},
         "<img data-src=\"/p/lazy.png\" srcset=\"/p/big.png 2x\" lowsrc=/p/l.png src=cid:qvx0S>"},
        {"<img data-src=\"/p/lazy.png\">", {}, "<img data-src=\"/p/lazy.png\">"},
        {"<img src=/p/a.png src=/p/b.png>", {"/p/a.png"}, "<img src=cid:qvx0S src=/p/b.png>"},
        {"<IMG\nSRC = '/p/q.png'\n>", {"/p/q.png"}, "<IMG\nSRC = cid:qvx0S\n>"},
        {"<img/src=/p/q.png>", {"/p/q.png"}, "<img/src=cid:qvx0S>"},
        {"<imgx src=/p/q.png><image src=/p/r.png>", {}, "<imgx src=cid:qvx0S><image src=/p/r.png>"},
        {"<!-- <img src=/p/old.png> --><img src=/p/q.png>", {"/p/q.png"},
         "<!-- <img src=/p/old.png> --><img src=cid:qvx0S>"},
        {"<script>document.write('<img src=\"/etc/passwd\">')</script><style>/* <img src=/p/s.png> */</style>"
         "<img src=/p/q.png>",
         {"/p/q.png"},
         "<script>document.write('<img src=\"/etc/passwd\">')</script><style>/* <img src=/p/s.png> */</style>"
         "<img src=cid:qvx0S>"},
        {"<p title=\"<img src=/p/no.png>\">a < b<img src=/p/q.png>", {"/p/q.png"},
         "<p title=\"<img src=/p/no.png>\">a < b<img src=cid:qvx0S>"},
        {"<table data-background=/p/x.gif background=\"/p/bg.gif\"style=\"x\">", {"/p/bg.gif"},
         "<table data-background=/p/x.gif background=cid:qvx0S style=\"x\">"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.html.toStdString());
        EXPECT_EQ(GetImageFiles(c.html), c.files);
        QString html = c.html;
        // A case that expects no files still gets an id for "/p/q.png", so the rewrite is shown to
        // leave its non-picture tags alone.
        Path2CID(html, AssignContentIDs(c.files.isEmpty() ? QStringList{"/p/q.png"} : c.files, "S"));
        EXPECT_EQ(html, c.files.isEmpty() ? c.html : c.rewritten);
    }
}

// A relative name lies in the program folder whichever folder the program
// was started in; a "file:" URL is the path it names.
TEST_F(HomeTest, RelativeNamesAndFileUrlsNameFilesOfTheProgramFolder)
{
    const QString started = QDir::currentPath();
    // The current folder is moved to temp to prove that relative names ignore it.
    QDir::setCurrent(QDir::tempPath());
    const QString folder = messagePictureFolder();
    // The folder is the test home as an absolute path, with a trailing slash.
    EXPECT_EQ(folder, QDir(home.path()).absolutePath() + "/");
    EXPECT_EQ(PictureFilePath("pics/logo.png"), folder + "pics/logo.png");
    // The quotes are removed and the path is cleaned, so "../secret" resolves to the parent of the
    // program folder.
    EXPECT_EQ(PictureFilePath("'../secret'"), QDir::cleanPath(folder + "../secret"));
    // "%20" is decoded, and an empty or "localhost" host gives a local path.
    EXPECT_EQ(PictureFilePath("\"file:///home/ann/my%20pics/pic1.png\""), "/home/ann/my pics/pic1.png");
    EXPECT_EQ(PictureFilePath("FILE://localhost/home/ann/pic1.png"), "/home/ann/pic1.png");
    EXPECT_FALSE(IsWebAddress("file:///home/ann/pic1.png"));

    QString html = "<img src=\"file:///home/ann/pic1.png\"><img src='/home/ann/pic1.png'><img src=logo.gif>";
    const QStringList files = GetImageFiles(html);
    // The file URL and the plain path name one file, and logo.gif resolves inside the program
    // folder.
    EXPECT_EQ(files, QStringList({"/home/ann/pic1.png", folder + "logo.gif"}));
    Path2CID(html, AssignContentIDs(files, "S"));
    EXPECT_EQ(html, "<img src=cid:qvx0S><img src=cid:qvx0S><img src=cid:qvx1S>");
    // Only EXPECTs come before this, so the starting folder is restored even on failure.
    QDir::setCurrent(started);
}

} // namespace
