#pragma once

#include "engine/fieldrecord.h"
#include "engine/greeting.h"
#include "engine/mergefields.h"

#include <QString>
#include <QVector>

class VbError;

// The merged preview's rules without widgets: a message as the recipients
// of one list receive it, one address at a time in address order. Every
// text is built with the engine's merge and greeting routines, as a mailing
// builds it; nothing is written anywhere.
class MessagePreviewController
{
  public:
    enum Tab { PlainTab = 0, HtmlTab = 1 };

    // Reads the message and the list and shows the first address; false
    // (after telling the user why) when there is nothing to preview.
    bool open(const QString &messageName, const QString &caption, const QString &listName);

    void cmdNext_Click();
    void cmdPrevious_Click();

    // An address that cannot be shown is told and ends the preview.
    void addressNotShown(const VbError &error);
    bool failed() const { return m_failed; }

    // What the window shows.
    QString caption;
    QString txtTo;
    QString txtSubject;
    QString rtfPlain;
    QString htmlDocument;
    QString lblCount;
    bool cmdPreviousEnabled = false;
    bool cmdNextEnabled = false;
    bool plainTabEnabled = true;
    bool htmlTabEnabled = false;
    Tab shownTab = PlainTab;

  private:
    void load(const QString &messageName, const QString &listFile);
    void PreviewCurrentAddress();

    QVector<FieldRecord> m_rows;
    int m_current = 0;
    GreetingSettings m_settings;
    MergeSegments m_subject;
    MergeSegments m_text;
    MergeSegments m_html;
    int m_wrapWidth = 0;
    bool m_failed = false;
};

// Shows the preview of a stored message merged with a list
// ("frmMessagePreview" through the prompt seam).
void PreviewMessage(const QString &messageName, const QString &caption, const QString &listName);
