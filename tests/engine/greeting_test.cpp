/*
 * Tests the greeting engine in four areas. The first is the plain greeting line and display name
 * built from a recipient row and settings. The second is filling an HTML template's {Prefix} and
 * {Salutation} placeholders. The third is placing a greeting into an HTML page or a MIME text
 * part, and the fourth is loading settings from a message row. The table-driven test starts every
 * case from defaults(), applies the case's optional adjust function, then calls BuildGreetingText
 * twice on the same settings: greeting mode first, name mode second. The HTML tests get their
 * settings from withTemplate, which adds a template and a group greeting to those same defaults.
 */
#include "engine/greeting.h"

#include "platform/vberror.h"

#include <gtest/gtest.h>

namespace {

// Baseline that every table case and withTemplate start from. The manager is on, the name fields
// name the columns person() fills, both missing-name options are on and greetingType is 1.
// titleField and genericName are not set here, so a case opts into them.
GreetingSettings defaults()
{
    GreetingSettings s;
    s.greetingManagerOn = true;
    s.firstNameField = "FirstName";
    s.lastNameField = "LastName";
    // With both options on, one missing name part still gives a greeting from the others: "Dr Lee"
    // when the first name is null, "Ann" when the last name is null. Cases that turn an option off
    // drop to genericName instead.
    s.missingFNameOption = true;
    s.missingLNameOption = true;
    s.punctuation = ",";
    s.salutation = "Dear";
    s.addressType = 1;
    s.greetingType = 1;
    return s;
}

// A null QVariant and an empty string are both used as a missing part, and the cases expect the
// same fallbacks for either. The Title column is always present but only appears in output once a
// case sets titleField.
FieldRecord person(const QVariant &title, const QVariant &first, const QVariant &last)
{
    FieldRecord r;
    // No expected greeting or display name in this file contains this address.
    r.append("EAddress", "p@example.com");
    r.append("Title", title);
    r.append("FirstName", first);
    r.append("LastName", last);
    return r;
}

// One row of the table: the case name, an optional change to the defaults, the recipient row and
// the two expected texts.
struct GreetingCase
{
    const char *name;
    // May be null; the test then runs on defaults() unchanged.
    std::function<void(GreetingSettings &)> adjust;
    FieldRecord row;
    QString greeting; // greeting mode
    QString display;  // name mode
};

// Test names and listings show the case's name, not its bytes.
void PrintTo(const GreetingCase &c, std::ostream *os)
{
    *os << c.name;
}

class GreetingCases : public ::testing::TestWithParam<GreetingCase>
{
};

TEST_P(GreetingCases, BuildsLineAndDisplayName)
{
    const GreetingCase &c = GetParam();
    GreetingSettings s = defaults();
    // Each case gets a fresh copy of the defaults, so one case's adjustments never leak into the
    // next.
    if (c.adjust)
        c.adjust(s);
    // Greeting mode adds salutation, punctuation and CR LF around the name, and name mode gives
    // the bare name. With defaults and Ann Lee that is "Dear Ann Lee,\r\n" against "Ann Lee".
    EXPECT_EQ(BuildGreetingText(c.row, s, true), c.greeting);
    EXPECT_EQ(BuildGreetingText(c.row, s, false), c.display);
}

// Setting titleField switches the title on: person("Dr", "Ann", "Lee") then gives "Dear Dr Ann
// Lee,\r\n" instead of "Dear Ann Lee,\r\n".
const auto titleOn = [](GreetingSettings &s) { s.titleField = "Title"; };

// The final lambda names each generated test after GreetingCase::name, so a failure is reported
// as, for example, Table/GreetingCases.BuildsLineAndDisplayName/NoRecord.
INSTANTIATE_TEST_SUITE_P(
    Table, GreetingCases,
    ::testing::Values(GreetingCase{"FirstAndLast", nullptr, person("Dr", "Ann", "Lee"), "Dear Ann Lee,\r\n", "Ann Lee"},
                      GreetingCase{"TitleFirstLast", titleOn, person("Dr", "Ann", "Lee"), "Dear Dr Ann Lee,\r\n",
                                   "Dr Ann Lee"},
                      GreetingCase{"TitleLastWhenFirstMissing", titleOn, person("Dr", QVariant(), "Lee"),
                                   "Dear Dr Lee,\r\n", "Dr Lee"},
                      GreetingCase{"GenericWhenFirstMissingAndOptionOff",
                                   [](GreetingSettings &s) {
                                       titleOn(s);
                                       // With this option off, an empty first name discards the
                                       // title and last name too; both outputs become genericName
                                       // "Friend".
                                       s.missingFNameOption = false;
                                       s.genericName = "Friend";
                                   },
                                   person("Dr", "", "Lee"), "Dear Friend,\r\n", "Friend"},
                      GreetingCase{"NothingWhenGenericEmpty",
                                   [](GreetingSettings &s) {
                                       titleOn(s);
                                       // Same as the case above, but with no genericName set both
                                       // outputs are empty rather than a bare "Dear ,".
                                       s.missingFNameOption = false;
                                   },
                                   person("Dr", "", "Lee"), "", ""},
                      GreetingCase{"FirstWithoutTitleWhenLastMissing", titleOn, person("Dr", "Ann", QVariant()),
                                   "Dear Ann,\r\n", "Ann"},
                      GreetingCase{"GenericWhenLastMissingAndOptionOff",
                                   [](GreetingSettings &s) {
                                       // With this option off, a missing last name gives the
                                       // generic name even though the first name "Ann" is present.
                                       s.missingLNameOption = false;
                                       s.genericName = "Friend";
                                   },
                                   person("", "Ann", ""), "Dear Friend,\r\n", "Friend"},
                      GreetingCase{"BothMissingGivesGeneric", [](GreetingSettings &s) { s.genericName = "Customer"; },
                                   person("Dr", "", QVariant()), "Dear Customer,\r\n", "Customer"},
                      GreetingCase{"ManagerOffNoLineButName", [](GreetingSettings &s) { s.greetingManagerOn = false; },
                                   person("", "Ann", "Lee"), "", "Ann Lee"},
                      GreetingCase{"GroupTypeNoLine", [](GreetingSettings &s) { s.greetingType = 0; },
                                   person("", "Ann", "Lee"), "", "Ann Lee"},
                      GreetingCase{"NoNameFieldsNoDisplayName",
                                   [](GreetingSettings &s) {
                                       // With no name fields the display name is empty, yet the
                                       // greeting line still comes out from genericName as "Dear
                                       // All,\r\n".
                                       s.firstNameField.clear();
                                       s.lastNameField.clear();
                                       s.genericName = "All";
                                   },
                                   person("", "Ann", "Lee"), "Dear All,\r\n", ""},
                      GreetingCase{"EmptyPunctuation", [](GreetingSettings &s) { s.punctuation.clear(); },
                                   person("", "Ann", "Lee"), "Dear Ann Lee\r\n", "Ann Lee"},
                      GreetingCase{"NoRecord", nullptr, FieldRecord(), "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Template settings on top of defaults(); "Dear members" is what a greetingType of 0 puts into the
// template.
GreetingSettings withTemplate(const QString &html)
{
    GreetingSettings s = defaults();
    s.htmlGreeting = html;
    s.groupGreeting = "Dear members";
    return s;
}

TEST(HtmlGreeting, FillsTheTemplateBody)
{
    struct Case
    {
        QString html;
        int type;
        QString expected;
    } cases[] = {
        // A greeting that no block of the template holds ends its line with a break.
        {"<HTML><BODY>{Prefix}{Salutation}</BODY></HTML>", 1, "Dear Ann Lee,\r\n<br>"},
        {"<html><body bgcolor=\"#ffffff\" text=\"#000000\"><b>{Prefix}</b> {Salutation}</body></html>", 1,
         "<b>Dear</b> Ann Lee,\r\n<br>"},
        // The template's blank between the placeholders is the one blank after the salutation.
        {"<html><body>{Prefix} {Salutation}</body></html>", 1, "Dear Ann Lee,\r\n<br>"},
        {"<html><body><font size=4>{Prefix}</font>&nbsp;<font>{Salutation}</font></body></html>", 1,
         "<font size=4>Dear</font>&nbsp;<font>Ann Lee,\r\n</font><br>"},
        {"<html><body><p>intro</p>{Prefix}{Salutation}</body></html>", 1, "<p>intro</p>Dear Ann Lee,\r\n<br>"},
        // A template with a block of its own, or its own break, stays as it is.
        {"<html><body><p>{Prefix}{Salutation}</p></body>", 0, "<p>Dear members</p>"},
        {"<html><body><DIV style=\"x\"><b>{Prefix} {Salutation}</b></DIV></body>", 1,
         "<DIV style=\"x\"><b>Dear Ann Lee,\r\n</b></DIV>"},
        {"<html><body><h2>{Prefix}{Salutation}</h2></body>", 1, "<h2>Dear Ann Lee,\r\n</h2>"},
        {"<html><body>{Prefix} {Salutation}<BR></body>", 1, "Dear Ann Lee,\r\n<BR>"},
        {"<html><body>{Prefix} only</body>", 1, ""},
        {"<html><body>{Prefix}{Salutation}", 1, ""},
        {"<html><body>{Prefix}{Salutation}</body>", -1, ""},
        {"", 1, ""},
    };
    // Each template is paired with its own greetingType. For the bold case, {Prefix} becomes
    // "Dear", {Salutation} becomes "Ann Lee,\r\n", and the body between the body tags is returned
    // with "<br>" added because no block element holds it. A missing {Salutation}, a missing
    // </body>, a type of -1 or an empty template each give "".
    for (const Case &c : cases) {
        GreetingSettings s = withTemplate(c.html);
        s.greetingType = c.type;
        // The template is streamed with a failure so that the one failing row of the shared loop
        // can be identified.
        EXPECT_EQ(ParseHTMLGreeting(s, "Dear Ann Lee,\r\n"), c.expected) << c.html.toStdString();
    }
    // An empty greeting line gives an empty result even with a well-formed template.
    EXPECT_EQ(ParseHTMLGreeting(withTemplate("<body>{Prefix}{Salutation}</body>"), ""), "");
}

// The HTML greeting reads as the text part's greeting line, whichever of the
// name parts are empty and whatever the salutation.
TEST(HtmlGreeting, ReadsAsTheTextGreetingLine)
{
    const struct
    {
        QString salutation;
        FieldRecord recipient;
    } cases[] = {
        {"Dear", person("", "", "Leer")},
        {"Dear", person("Mr", "", "Leer")},
        {"Dear", person("Dr", "Ann", "Leer")},
        {"", person("", "Ann", "Leer")},
    };
    for (const auto &c : cases) {
        GreetingSettings s = withTemplate("<html><body>{Prefix} {Salutation}</body></html>");
        s.titleField = "Title";
        s.missingFNameOption = true;
        s.salutation = c.salutation;
        // The text line is built first and then fed into the template, as a caller would do, with
        // the title field on and several salutations.
        const QString line = BuildGreetingText(c.recipient, s, true);
        const QString html = ParseHTMLGreeting(s, line);
        ASSERT_TRUE(html.endsWith("<br>")) << html.toStdString();
        // After the trailing "<br>" is cut, both sides are trimmed, so CR LF and edge blanks are
        // ignored and only the words and inner spacing must match the text line.
        EXPECT_EQ(html.chopped(4).trimmed(), line.trimmed()) << line.toStdString();
    }
}

// What the user typed for the greeting is text in the page, as the names are.
TEST(HtmlGreeting, TheGreetingsOwnWordsAreText)
{
    GreetingSettings s = withTemplate("<html><body><p>{Prefix}{Salutation}</p></body></html>");
    // "&" and "<b>" in the salutation, and the quote and tag in the names, must come out as
    // entities, not markup.
    s.salutation = "Hi & <b>";
    EXPECT_EQ(ParseHTMLGreeting(s, "Hi & <b> Ann Lee!\"<i>\r\n"),
              "<p>Hi &amp; &lt;b&gt; Ann Lee!&quot;&lt;i&gt;\r\n</p>");
    // Type 0 takes the group greeting, which is escaped the same way.
    s.greetingType = 0;
    s.groupGreeting = "Dear <u>all</u> & \"friends\"";
    EXPECT_EQ(ParseHTMLGreeting(s, "Hi\r\n"), "<p>Dear &lt;u&gt;all&lt;/u&gt; &amp; &quot;friends&quot;</p>");
}

// The opening tag is found whatever its case and attributes, and the text goes right after its
// ">".
TEST(HtmlGreeting, InsertsAfterTheOpeningBodyTag)
{
    QString html = "<html><BODY class=\"x\">text</body></html>";
    InsertAfterBodyTag(html, "HI");
    EXPECT_EQ(html, "<html><BODY class=\"x\">HItext</body></html>");
    QString noBody = "<p>text</p>";
    // Without a body tag the page is left unchanged.
    InsertAfterBodyTag(noBody, "HI");
    EXPECT_EQ(noBody, "<p>text</p>");
    QString unclosed = "<body";
    // An unclosed "<body" gets the text at its very start.
    InsertAfterBodyTag(unclosed, "HI");
    EXPECT_EQ(unclosed, "HI<body");
}

TEST(TextGreeting, GoesAtTheStartOfThePlainTextContent)
{
    QString mime = "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nBody\r\n";
    // The greeting goes right after the blank line that ends a text/plain part's headers.
    InsertTextGreeting(mime, "Dear Ann,\r\n", false);
    EXPECT_EQ(mime, "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nDear Ann,\r\nBody\r\n");
    QString html = "Content-Type: text/html\r\n\r\n<p>x</p>";
    // A text/html part is left unchanged.
    InsertTextGreeting(html, "Dear Ann,\r\n", false);
    EXPECT_EQ(html, "Content-Type: text/html\r\n\r\n<p>x</p>");
    QString plain = "Body";
    // With the last argument true, a bare body without headers gets the greeting at its start.
    InsertTextGreeting(plain, "Hi\r\n", true);
    EXPECT_EQ(plain, "Hi\r\nBody");
}

TEST(GreetingSettingsLoad, ReadsTheMessageRowWithItsNullRules)
{
    FieldRecord m;
    m.append("Salutation", "Hello");
    m.append("UseTitle", QVariant());
    // True gives the "FirstName" column, false an empty lastNameField.
    m.append("UseFName", true);
    m.append("UseLName", false);
    m.append("Punctuation", QVariant());
    m.append("GenericName", "");
    // -1 reads as true, and a null MissingLNameOption as false.
    m.append("MissingFNameOption", -1);
    m.append("MissingLNameOption", QVariant());
    m.append("UseGreetingManager", -1);
    m.append("GreetingType", QVariant());
    m.append("AddressType", QVariant());
    m.append("GroupGreeting", "Hi all");
    m.append("GroupAddress", QVariant());
    m.append("HTMLGreeting", QVariant());
    const GreetingSettings s = InitGreetingManager(m);
    EXPECT_EQ(s.salutation, "Hello");
    EXPECT_TRUE(s.titleField.isEmpty());
    EXPECT_EQ(s.firstNameField, "FirstName");
    EXPECT_TRUE(s.lastNameField.isEmpty());
    EXPECT_TRUE(s.missingFNameOption);
    EXPECT_FALSE(s.missingLNameOption);
    EXPECT_TRUE(s.greetingManagerOn);
    EXPECT_EQ(s.greetingType, -1);
    EXPECT_EQ(s.addressType, 0);
    EXPECT_EQ(s.groupGreeting, "Hi all");
    EXPECT_TRUE(s.htmlGreeting.isEmpty());

    FieldRecord missing;
    missing.append("Salutation", "x");
    // A row without the expected columns must throw VbError; reaching FAIL means nothing was
    // thrown.
    try {
        InitGreetingManager(missing);
        FAIL() << "a missing column must raise";
    } catch (const VbError &e) {
        // The error number is checked against 3265, as given.
        EXPECT_EQ(e.number(), 3265);
    }
}

} // namespace
