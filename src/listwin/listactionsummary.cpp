/*
 * Fills and shows the List Action Summary box. frames() turns the caption texts into three frames:
 * the result, then two input lists. Each frame carries a row count that CountListRecords reads
 * from the open list window with that exact title. showListActionSummary shows the box modally and
 * clears the texts afterwards, so the next run starts empty. A frame's caption depends on whether
 * ActionTitle equals the clean title and on whether lblList2Caption mentions invalid addresses.
 */
#include "listwin/listactionsummary.h"

#include "listwin/frmaskbox.h"
#include "listwin/frmlist.h"

#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

namespace {

const QString kCleanTitle = QStringLiteral("Clean List Summary");

} // namespace

void ListActionSummary::clear()
{
    PrimaryList.clear();
    SecondaryList.clear();
    TertiaryList.clear();
    ActionTitle.clear();
    RowsAccount.clear();
    // The label goes back to its design text, which has no "invalid", so a later frames() call
    // falls back to the Input or clean captions for the second frame.
    lblList2Caption = QStringLiteral("Number of e-mail addresses:");
}

int ListActionSummary::CountListRecords(const QString &caption)
{
    // The first window whose title matches and whose model is open gives the count; a matching
    // window with a closed model is skipped. A failed query also gives 0, the same as no window at
    // all.
    for (QWidget *window : Forms::named(QString::fromLatin1(FormNames::List))) {
        auto *list = qobject_cast<frmList *>(window);
        if (!list || list->windowTitle() != caption || !list->controller().model().isOpen())
            continue;
        try {
            return list->controller()
                .model()
                .database()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM AddressList"))
                .toInt();
        } catch (const VbError &) {
            return 0;
        }
    }
    return 0;
}

QList<ListActionSummary::Frame> ListActionSummary::frames() const
{
    // Clean wording is used only when the title equals the clean title exactly.
    const bool clean = ActionTitle == kCleanTitle;
    Frame result;
    if (!PrimaryList.isEmpty())
        result = {true, QStringLiteral("Output - ") + PrimaryList, CountListRecords(PrimaryList)};
    Frame first;
    if (!SecondaryList.isEmpty()) {
        QString caption;
        // The "invalid" test comes before the clean test, so a list of invalid addresses shows its
        // bare caption even during a clean.
        if (lblList2Caption.contains(QLatin1String("invalid")))
            caption = SecondaryList;
        else if (clean)
            caption = QStringLiteral("List from which addresses were removed - ") + SecondaryList;
        else
            caption = QStringLiteral("Input - ") + SecondaryList;
        first = {true, caption, CountListRecords(SecondaryList)};
    }
    Frame second;
    if (!TertiaryList.isEmpty())
        second = {true,
                  (clean ? QStringLiteral("List containing addresses to remove - ") : QStringLiteral("Input - ")) +
                      TertiaryList,
                  CountListRecords(TertiaryList)};
    // A text left empty keeps its frame at the defaults (hidden, no caption, count 0), and the
    // order is always result, first, second.
    return {result, first, second};
}

void showListActionSummary(ListActionSummary &summary)
{
    ShowModalWindow(QLatin1String(FormNames::AskBox), QStringLiteral("List Action Summary"), [&summary] {
        frmAskBox box(summary);
        box.exec();
        return PromptAnswer{};
    });
    // The texts are emptied only after the modal window has returned.
    summary.clear();
}
