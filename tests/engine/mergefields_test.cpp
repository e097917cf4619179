#include "engine/mergefields.h"

#include <gtest/gtest.h>

namespace {

const QStringList kColumns{"EAddress", "FirstName", "LastName", "Title", "Sent", "City"};

FieldRecord ann()
{
    FieldRecord r;
    r.append("EAddress", "ann@example.com");
    r.append("FirstName", "Ann");
    r.append("LastName", QVariant());
    r.append("Title", "Dr");
    r.append("Sent", QVariant());
    r.append("City", "Zürich");
    return r;
}

struct MergeCase
{
    const char *name;
    QString text;
    QString merged;
    QStringList invalid;
};

// Test names and listings show the case's name, not its bytes.
void PrintTo(const MergeCase &c, std::ostream *os)
{
    *os << c.name;
}

class MergeCases : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P(MergeCases, CutsOnceAndMergesPerRecipient)
{
    const MergeCase &c = GetParam();
    QStringList invalid;
    const MergeSegments segments = BuildMessageArray(c.text, kColumns, MergeMarkers(), invalid);
    EXPECT_EQ(MergeMessage(segments, ann()), c.merged);
    EXPECT_EQ(invalid, c.invalid);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MergeCases,
    ::testing::Values(
        MergeCase{"FieldBetweenPieces", "Hello <<FirstName>>, welcome", "Hello Ann, welcome", {""}},
        MergeCase{"NullValueJoinsPieces", "A<<LastName>>B", "AB", {""}},
        MergeCase{"OtherLetterCase", "Hi <<firstname>>!", "Hi Ann!", {""}},
        MergeCase{"UnknownFieldStays", "Hi <<Nickname>> <<FirstName>>", "Hi <<Nickname>> Ann", {"<<Nickname>>", ""}},
        MergeCase{"EscapedUnknownListedPlain", "&lt;&lt;Foo&gt;&gt;", "&lt;&lt;Foo&gt;&gt;", {"<<Foo>>", ""}},
        MergeCase{"BothMarkersInPositionOrder",
                  "<p>&lt;&lt;Title&gt;&gt; x <<FirstName>> y &lt;&lt;City&gt;&gt;</p>",
                  "<p>Dr x Ann y Zürich</p>",
                  {""}},
        MergeCase{"PlainAfterEscaped", "&lt;&lt;FirstName&gt;&gt;-<<Title>>", "Ann-Dr", {""}},
        MergeCase{"InnerTagOfRejectedCandidate", "<<a <<FirstName>>", "<<a Ann", {"<<a <<FirstName>>", ""}},
        MergeCase{"BlanksAreNotTrimmed", "<< FirstName>>", "<< FirstName>>", {"<< FirstName>>", ""}},
        MergeCase{"NoMarkers", "Plain text only", "Plain text only", {""}},
        MergeCase{"UnicodeValue", "Aus <<City>>", "Aus Zürich", {""}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MergeFields, SegmentsHoldLiteralTextAndFieldNames)
{
    QStringList invalid;
    const MergeSegments s = BuildMessageArray("a<<FirstName>>b<<LastName>>c", kColumns, MergeMarkers(), invalid);
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].text, "a");
    EXPECT_EQ(s[0].fieldName, "FirstName");
    EXPECT_EQ(s[1].text, "b");
    EXPECT_EQ(s[1].fieldName, "LastName");
    EXPECT_EQ(s[2].text, "c");
    EXPECT_TRUE(s[2].fieldName.isEmpty());
    EXPECT_TRUE(HasMergeFields(s));
}

TEST(MergeFields, ListWithoutColumnsMakesEveryTagInvalid)
{
    QStringList invalid;
    const MergeSegments s = BuildMessageArray("<<FirstName>> <<LastName>>", {}, MergeMarkers(), invalid);
    EXPECT_FALSE(HasMergeFields(s));
    EXPECT_EQ(invalid, QStringList({"<<FirstName>>", "<<LastName>>", ""}));
}

TEST(MergeFields, AddressNotInListMergesToEmptyText)
{
    QStringList invalid;
    const MergeSegments s = BuildMessageArray("Hi <<FirstName>>", kColumns, MergeMarkers(), invalid);
    EXPECT_EQ(MergeMessage(s, FieldRecord()), QString());
}

TEST(MergeFields, HeaderValuesLoseLineBreaksAndQuotedNamesEscapeQuotes)
{
    FieldRecord r;
    r.append("FirstName", "Ann \"The\"\r\nBcc: x@evil.example");
    const QString text = "From: \"<<FirstName>> News\" <a@b.c>\r\nSubject: For <<FirstName>>\r\n\r\nBody <<FirstName>>";
    QStringList invalid;
    MergeSegments s = BuildMessageArray(text, kColumns, MergeMarkers(), invalid);
    MarkHeaderSegments(s);
    EXPECT_EQ(MergeMessage(s, r), "From: \"Ann \\\"The\\\" Bcc: x@evil.example News\" <a@b.c>\r\n"
                                  "Subject: For Ann \"The\" Bcc: x@evil.example\r\n\r\n"
                                  "Body Ann \"The\"\r\nBcc: x@evil.example");
}

} // namespace
