/*
 * Builds a complete example for a new system database. A list file of five contacts is made in the
 * list folder, and a logo picture is drawn and stored in Templates. The sample letter's HTML is
 * pointed at that picture, and a message, group, list entry and mailing are added that name one
 * another. CreateSampleData runs these steps in that order: the logo can raise before any row is
 * written, while the list file's failures are shown and logged by CreateSampleLists itself and
 * never stop the rows that follow.
 */
#include "common/stores/sampledata.h"

#include "common/errorlog.h"
#include "common/listfile.h"
#include "common/programfolders.h"
#include "common/stores/deliveryoptionsstore.h"
#include "common/stores/groupstore.h"
#include "common/stores/listregistrystore.h"
#include "common/stores/mailingstore.h"
#include "common/stores/messagestore.h"
#include "common/stringfunctions.h"
#include "platform/apppath.h"
#include "platform/db/database.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace {

const QString SampleListName = QStringLiteral("Sample - Formal Letter");
const QString SampleListFile = QStringLiteral("Sample - Formal Letter.mdb");
const QString SampleMessageName = QStringLiteral("Sample - Plenvox HTML");
const QString LogoFile = QStringLiteral("message_logo_large.jpg");
// The folder the sample HTML names for its picture until it is pointed at
// this installation's Templates folder.
const QString PlaceholderFolder = QStringLiteral("/plenvox-sample-templates/");

// The plain-text part of the letter, with CR LF line ends; each <<Name>> token matches a column of
// the sample list file.
const char *const LetterText =
    "<<Company>>\r\n"
    "Attn: <<FirstName>> <<LastName>>\r\n"
    "<<Title>>\r\n"
    "<<Address>>\r\n"
    "<<City>>, <<State>>\r\n"
    "<<Zip>> <<Country>>\r\n"
    "\r\n"
    "Dear <<FirstName>>,\r\n"
    "\r\n"
    "Thank you for choosing <<Product>>. We are glad to count you among the many companies in the <<Industry>> "
    "business who reach their customers with it.\r\n"
    "\r\n"
    "This letter was written once and sent to every address of the sample list: each copy carries the name, "
    "company and address of the person who receives it. <<Product>> fills in these details for you, message by "
    "message.\r\n"
    "\r\n"
    "To learn more about what <<Product>> can do for your mailings, visit us at www.example.com.\r\n"
    "\r\n"
    "Sincerely,\r\n"
    "\r\n"
    "Morgan Avery\r\n"
    "Customer Relations Manager\r\n"
    "Example Mail Works\r\n";

// The same letter as HTML, its tokens escaped as &lt;&lt;...&gt;&gt; so the markup stays valid.
// The IMG src begins with PlaceholderFolder, which CreateSampleData swaps for the Templates
// folder. Its 297 by 55 size is the size logoJpeg draws.
const char *const LetterHtml =
    "<HTML>\r\n<HEAD>\r\n<TITLE>Plenvox HTML</TITLE>\r\n</HEAD>\r\n<BODY bgColor=#ffffff>\r\n"
    "<TABLE width=505 cellSpacing=0 cellPadding=0 border=0>\r\n<TR>\r\n"
    "<TD width=12 bgColor=#000080>&nbsp;</TD>\r\n"
    "<TD width=493 vAlign=top style=\"FONT-FAMILY: Arial; FONT-SIZE: 10pt; PADDING-LEFT: 14px\">\r\n"
    "<P align=right><IMG height=55 width=297 alt=\"Example Mail Works\" "
    "src=\"/plenvox-sample-templates/message_logo_large.jpg\"></P>\r\n"
    "<P>&lt;&lt;Company&gt;&gt;<BR>Attn: &lt;&lt;FirstName&gt;&gt; &lt;&lt;LastName&gt;&gt;<BR>"
    "&lt;&lt;Title&gt;&gt;<BR>&lt;&lt;Address&gt;&gt;<BR>&lt;&lt;City&gt;&gt;, &lt;&lt;State&gt;&gt;<BR>"
    "&lt;&lt;Zip&gt;&gt; &lt;&lt;Country&gt;&gt;</P>\r\n"
    "<P>Dear &lt;&lt;FirstName&gt;&gt;,</P>\r\n"
    "<P>Thank you for choosing &lt;&lt;Product&gt;&gt;. We are glad to count you among the many companies in the "
    "&lt;&lt;Industry&gt;&gt; business who reach their customers with it.</P>\r\n"
    "<P>This letter was written once and sent to every address of the sample list: each copy carries the name, "
    "company and address of the person who receives it. &lt;&lt;Product&gt;&gt; fills in these details for you, "
    "message by message.</P>\r\n"
    "<P>To learn more about what &lt;&lt;Product&gt;&gt; can do for your mailings, visit us at "
    "<A href=\"https://www.example.com/\">www.example.com</A>.</P>\r\n"
    "<P>Sincerely,<BR><BR>Morgan Avery<BR>Customer Relations Manager<BR>Example Mail Works</P>\r\n"
    "<P style=\"FONT-SIZE: 8pt; COLOR: #808080\">This copy was made for &lt;&lt;Company&gt;&gt; on "
    "&lt;&lt;Date&gt;&gt;.</P>\r\n"
    "</TD>\r\n</TR>\r\n</TABLE>\r\n</BODY>\r\n</HTML>\r\n";

// EAddress, FirstName, LastName, Title, Sent, Date, Keyword1, Keyword2,
// Company, Address, City, State, Zip, Country, Product, Industry.
const QList<QStringList> SampleContacts = {
    {"dana.whitfield@example.com", "Dana", "Whitfield", "Purchasing Director", "", "3/14/98", "", "",
     "Harbor Point Supply", "118 Quay Street", "Portland", "ME", "04101", "USA", "Plenvox Standard", "shipping"},
    {"luis.ortega@example.net", "Luis", "Ortega", "Marketing Manager", "", "11/2/98", "", "", "Ortega Fine Foods",
     "2450 Mesa Avenue", "Tucson", "AZ", "85701", "USA", "Plenvox Professional", "catering"},
    {"priya.raman@example.org", "Priya", "Raman", "Chief Executive Officer", "", "6/21/99", "", "", "Raman Analytics",
     "77 Market Lane", "Madison", "WI", "53703", "USA", "Plenvox Enterprise", "consulting"},
    {"tom.becker@example.com", "Tom", "Becker", "Office Manager", "", "1/9/00", "", "", "Becker & Sons Hardware",
     "9 Mill Road", "Dayton", "OH", "45402", "USA", "Plenvox Standard", "retail"},
    {"grace.liu@example.net", "Grace", "Liu", "Communications Officer", "", "8/30/00", "", "",
     "Northfield Community Bank", "300 Elm Boulevard", "Boise", "ID", "83702", "USA", "Plenvox Professional",
     "banking"},
};

// The logo the sample HTML shows: a navy bar with a pale rule, 297 by 55.
QByteArray logoJpeg()
{
    // The page starts white. A navy bar covers rows 0 to 41, rows 42 to 44 stay white, and a pale
    // rule covers rows 45 to 48. Five white blocks, each 10 by 22, start at x = 14, 32, 50, 68 and
    // 86, 18 apart.
    QImage image(297, 55, QImage::Format_RGB32);
    image.fill(QColor(0xff, 0xff, 0xff));
    QPainter painter(&image);
    painter.fillRect(0, 0, 297, 42, QColor(0x00, 0x00, 0x80));
    painter.fillRect(0, 45, 297, 4, QColor(0x99, 0xb4, 0xd1));
    for (int i = 0; i < 5; ++i)
        painter.fillRect(14 + i * 18, 10, 10, 22, QColor(0xff, 0xff, 0xff));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG at quality 90 into memory; nothing is written to disk here.
    image.save(&buffer, "JPG", 90);
    return bytes;
}

void writeLogoUnlessPresent()
{
    // The folder is joined straight to the file name, just as replacing PlaceholderFolder in the
    // HTML joins it, so the page names the very file written here.
    const QString path = dataFolder(AppNames::Templates) + LogoFile;
    // An existing file is left as it is, whatever it holds.
    if (QFileInfo::exists(path))
        return;
    QFile file(path);
    // A failed open or write raises VbError PathFileAccessError naming the path; CreateSampleData
    // then stops before writing any row.
    if (!file.open(QIODevice::WriteOnly) || file.write(logoJpeg()) < 0)
        raiseError(VbErr::PathFileAccessError, QStringLiteral("Path/File access error"), path);
}

// The sample rows give empty values to columns that refuse an empty text;
// they are stored as Null.
QVariantList values(const QStringList &texts)
{
    QVariantList list;
    // For example, each contact's empty Sent, Keyword1 and Keyword2 values go in as Null.
    for (const QString &text : texts)
        list << (text.isEmpty() ? QVariant() : QVariant(text));
    return list;
}

void createSampleListFile(const QString &path)
{
    Database db = Database::create(path);
    QList<ColumnDef> columns;
    // The INSERT below names no columns and binds sixteen values per contact, so these columns
    // must come in the order given in SampleContacts' comment.
    for (const QString &name : StandardListColumns() + QStringList{"Company", "Address", "City", "State", "Zip",
                                                                   "Country", "Product", "Industry"})
        columns << ColumnDef(name, dbText, 255);
    // The first column, EAddress, must be present and non-empty: it is the table's key.
    columns[0].required = true;
    columns[0].allowZeroLength = false;
    db.createTable(QStringLiteral("AddressList"), columns, QStringLiteral("EAddress"), {QStringLiteral("EAddress")});
    // All five rows are committed together.
    Transaction transaction(db);
    for (const QStringList &contact : SampleContacts)
        db.execute(QStringLiteral("INSERT INTO AddressList VALUES (%1)").arg(parameterList(16)), values(contact));
    transaction.commit();
}

// The sample message: a formal letter with the greeting manager on, sent as
// HTML with its text alternative.
DbRow sampleMessage(const QString &html, const QString &text)
{
    // Each column name sits beside its value, so the loop below fills row.names and row.values in
    // step.
    const std::pair<const char *, QVariant> columns[] = {
        {"MessageName", SampleMessageName},
        {"MessageDescription", QStringLiteral("A Sample Message Using the Formal Template")},
        {"Subject", QStringLiteral("Plenvox HTML")},
        {"SendType", 2},
        {"HTMLText", html},
        {"MessageText", text},
        {"MailingList", SampleListName},
        {"UseGreetingManager", true},
        {"GreetingDisplay", QStringLiteral(" <<FirstName>> <<LastName>> <<Eaddress>>")},
        {"Salutation", QStringLiteral("Dear")},
        {"Punctuation", QStringLiteral(":")},
        {"UseTitle", false},
        {"UseFName", true},
        {"UseLName", true},
        {"AddressType", 1},
        {"GreetingType", -1},
        {"MissingFNameOption", true},
        {"MissingLNameOption", true},
        {"From", QStringLiteral("Morgan Avery")},
    };
    DbRow row;
    for (const auto &[name, value] : columns) {
        row.names << QString::fromLatin1(name);
        row.values << value;
    }
    return row;
}

} // namespace

void CreateSampleLists()
{
    // ListFolder() is joined directly to the file name.
    const QString path = ListFolder() + SampleListFile;
    try {
        if (QFileInfo::exists(path)) {
            // Answering No keeps the existing file and makes nothing; CreateSampleData still goes
            // on to register the list.
            if (MsgBox(QStringLiteral("Is it ok for Plenvox to delete the sample mailing list, '") + SampleListFile +
                           QStringLiteral("', from your Addresslist folder?  If so a new file will be created for "
                                          "you."),
                       vbYesNo + vbQuestion) == vbNo)
                return;
            // The old file is removed before a new one is made at the same path.
            Database::removeFile(path);
        }
        createSampleListFile(path);
    } catch (const VbError &error) {
        MsgBox(QStringLiteral("An error has occured while trying to create the sample address lists.\r\n%1 - %2")
                   .arg(error.number())
                   .arg(error.description()),
               vbOKOnly);
        LogError(QStringLiteral("CreateSampleLists in mdlDatabaseUtils"), error);
    }
}

void CreateSampleData(const QString &path)
{
    // The database is opened before anything else, so a path that cannot be opened fails before
    // the logo or list file is touched.
    Database db = Database::open(path);
    const QString text = QString::fromLatin1(LetterText);
    // The logo is written before the HTML is built, so the path the HTML names exists by the time
    // any row refers to it.
    writeLogoUnlessPresent();
    const QString html = StringFunctionsObject::replaceString(QString::fromLatin1(LetterHtml), PlaceholderFolder,
                                                              dataFolder(AppNames::Templates));
    // The list file is made, or kept, before its list entry is added; its failures do not stop the
    // rows below.
    CreateSampleLists();

    // The group's name "Sample" is the mailing's PlenvoxName below.
    GroupStore(db).add(QStringLiteral("Sample"), QStringLiteral("Sample Plenvox Group"));
    ListRegistryStore(db).add(SampleListName, SampleListFile, QStringLiteral("SAMPLE"));
    // Each add is a write of its own: if a later one fails, the rows already added stay.
    MessageStore(db).add(sampleMessage(html, text));
    Mailing mailing;
    mailing.PlenvoxName = QStringLiteral("Sample");
    mailing.ListName = SampleListName;
    mailing.MessageName = SampleMessageName;
    // The profile named here exists because CreateSystemDatabase writes it under the same defaults
    // flag that leads it to call this function.
    mailing.Profile = QString::fromLatin1(DefaultProfileName);
    MailingStore(db).add(mailing);
}
