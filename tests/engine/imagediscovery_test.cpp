#include "engine/imagediscovery.h"

#include <gtest/gtest.h>

namespace {

const QString kSuffix = "news@example.com6497657";

TEST(ImageDiscovery, FindsLocalImagesThenTableBackgrounds)
{
    const QString html = "<table background=\"/img/bg1.gif\"><tr><td>"
                         "<IMG alt=x src=\"/img/a.png\"><img src=/img/b.jpg>"
                         "<img src=\"HTTP://web.example/c.png\"><img alt=\"no source\">"
                         "<img src=\"/img/a.png\"></td></tr></table><TABLE width=1 background=/img/bg2.gif>";
    EXPECT_EQ(GetImages(html, ">", "<IMG"),
              QStringList({"\"/img/a.png\"", "/img/b.jpg", "\"/img/a.png\"", "\"/img/bg1.gif\"", "/img/bg2.gif"}));
}

TEST(ImageDiscovery, ParsesAttributesWithQuotesAndEqualsInValues)
{
    const auto pairs = ParseTagAttributes("<img alt=\"a = b\" src=\"/x y/p.gif\" lowsrc=l.gif>");
    ASSERT_EQ(pairs.size(), 4);
    EXPECT_EQ(pairs[0], AttributePair("alt", "\"a = b\""));
    EXPECT_EQ(pairs[2], AttributePair("src", "\"/x y/p.gif\""));
    EXPECT_EQ(pairs[3], AttributePair("lowsrc", "l.gif"));
    EXPECT_EQ(FindAttribute("SRC", pairs), 2);
    EXPECT_EQ(FindAttribute("border", pairs), -1);
    EXPECT_TRUE(ParseTagAttributes("<br>").isEmpty());
}

TEST(ImageDiscovery, OneContentIdPerPictureAndEveryReferenceRewritten)
{
    QString html = "<img src=\"/p/logo.gif\"><p><img src=\"/p/logo.gif\"><img src='x'><img src=\"/p/logo.gif\">"
                   "<img src=/p/two.png><img src=/p/three.jpg>";
    const QStringList unique = GetUniqueEntries(GetImages(html, ">", "<IMG"));
    EXPECT_EQ(unique, QStringList({"\"/p/logo.gif\"", "'x'", "/p/two.png", "/p/three.jpg"}));
    const ImageList images = AssignContentIDs(unique, kSuffix);
    EXPECT_EQ(images[0].contentId, "qvx0" + kSuffix);
    EXPECT_EQ(images[2].contentId, "qvx2" + kSuffix);
    EXPECT_EQ(images[3].contentId, "qvx3" + kSuffix);
    Path2CID(html, images);
    EXPECT_EQ(html.count("src=cid:qvx0" + kSuffix + ">"), 3);
    EXPECT_TRUE(html.contains("src=cid:qvx2" + kSuffix + ">"));
}

TEST(ImageDiscovery, EarlierReferenceInsideALaterOneRewritesItToo)
{
    QString html = "<img src=logo.gif><img src=/p/logo.gif>";
    const ImageList images = AssignContentIDs(GetUniqueEntries(GetImages(html, ">", "<IMG")), "S");
    Path2CID(html, images);
    EXPECT_EQ(html, "<img src=cid:qvx0S><img src=/p/cid:qvx0S>");
}

} // namespace
