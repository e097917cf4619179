#pragma once

#include "import/emailparser.h"
#include "import/extractionwizard.h"
#include "listdb/extractiontarget.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QStringList>

// The extraction wizard's labels and name option, as the scanner leaves them.
class FakeExtractionWizard : public ExtractionWizard
{
  public:
    void showScanProgress(const QString &lines, const QString &addresses) override
    {
        linesCaption = lines;
        addressesCaption = addresses;
    }
    void setCounter1(const QString &caption) override { counter1 << caption; }
    void setCounter2(const QString &caption) override { counter2 = caption; }
    bool extractNoNames() const override { return noNames; }

    QString linesCaption;
    QString addressesCaption;
    QStringList counter1;
    QString counter2;
    bool noNames = false;
};

EmailSrcFileObj textFile(const QString &name);
EmailSrcFileObj mailboxFile(const QString &name, const QString &searchOption);

// A program folder, a scanner over the fake wizard and a fresh target list
// for every test; names are guessed without asking unless a test asks.
class ScannerTest : public HomeTest
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Copies a fixture of tests/fixtures/extraction into the program folder.
    QString copyFixture(const QString &name) const;
    // Scans a file of the program folder.
    qint32 scan(const QString &path, const EmailSrcFileObj &file);
    // Ends the target list, as the extraction does after its files.
    void closeList();
    // The target list's rows, address|first|last in the order stored, once
    // the list is ended.
    QStringList rows();

    ScriptedPrompts prompts;
    FakeExtractionWizard wizard;
    ExtractionTarget writer;
    EmailParser parser{writer};
};
