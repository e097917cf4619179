/*
 * Runs the dialog in which the user picks two open lists for a merge, a clean or a duplicate
 * search. listOperationTexts gives each operation its caption and labels, and
 * askListOperationChoice shows frmListOperations modally through ShowModalWindow. The two chosen
 * combo indexes travel out of the dialog in a PromptAnswer, the first as its value and the second
 * as its text, and are unpacked again into a ListOperationChoice. A cancel gives no choice.
 */
#include "listwin/frmlistoperations.h"

#include "common/windowfunctionsobject.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ListOperationTexts listOperationTexts(ListOperation operation)
{
    // FindDuplicates, and any value outside the enum, falls through to the find-duplicates texts
    // after the switch.
    switch (operation) {
    case ListOperation::Merge:
        return {QStringLiteral("Merge Lists"), QStringLiteral("Merge"), QStringLiteral("and"),
                QStringLiteral("Merge Lists Summary")};
    case ListOperation::Clean:
        return {QStringLiteral("Clean List"), QStringLiteral("Clean (remove these addresses):"),
                QStringLiteral("From:"), QStringLiteral("Clean List Summary")};
    case ListOperation::FindDuplicates:
        break;
    }
    return {QStringLiteral("Find Duplicates"), QStringLiteral("Find duplicates in "), QStringLiteral("and"),
            QStringLiteral("Find Duplicates Summary")};
}

bool firstListAbove(ListOperation operation)
{
    // For Clean the first list of the choice is the lower box ("From:"), and the upper box
    // ("remove these addresses") holds the second.
    return operation != ListOperation::Clean;
}

std::optional<ListOperationChoice> askListOperationChoice(ListOperation operation, const QList<OpenListEntry> &lists)
{
    const PromptAnswer answer =
        ShowModalWindow(QLatin1String(FormNames::ListOperations), listOperationTexts(operation).caption, [&] {
            frmListOperations dialog(operation, lists);
            if (dialog.exec() != QDialog::Accepted)
                return PromptAnswer{vbCancel};
            const ListOperationChoice choice = dialog.choice();
            // PromptAnswer carries one number, so the second index rides in the text as its
            // decimal string.
            PromptAnswer chosen{vbOK};
            chosen.value = choice.first;
            chosen.text = QString::number(choice.second);
            return chosen;
        });
    if (!answer.accepted())
        return std::nullopt;
    ListOperationChoice choice;
    choice.first = answer.value;
    // An empty text leaves the second index at the default of ListOperationChoice.
    if (!answer.text.isEmpty())
        choice.second = answer.text.toInt();
    return choice;
}

frmListOperations::frmListOperations(ListOperation operation, const QList<OpenListEntry> &lists, QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    const ListOperationTexts texts = listOperationTexts(operation);
    setObjectName(QLatin1String(FormNames::ListOperations));
    setWindowTitle(texts.caption);
    auto *layout = new QVBoxLayout(this);
    auto *frame = new QGroupBox(QStringLiteral("Select the Lists for this Operation"), this);
    frame->setObjectName(QStringLiteral("frmAction"));
    auto *choices = new QVBoxLayout(frame);
    auto combo = [&](const QString &label, const char *labelName, const char *name) {
        auto *caption = new QLabel(label, frame);
        caption->setObjectName(QString::fromLatin1(labelName));
        auto *box = new QComboBox(frame);
        box->setObjectName(QString::fromLatin1(name));
        for (const OpenListEntry &list : lists)
            box->addItem(list.caption, list.path);
        choices->addWidget(caption);
        choices->addWidget(box);
        return box;
    };
    QComboBox *upper = combo(texts.upperLabel, "lbllistoperation0", "cboListOperation1");
    QComboBox *lower = combo(texts.lowerLabel, "lbllistoperation1", "cboListOperation0");
    m_first = firstListAbove(operation) ? upper : lower;
    m_second = m_first == upper ? lower : upper;
    // The preselection is the default ListOperationChoice. An index that is not below the list
    // count leaves its box with no selection (-1); for example, index 1 with one open list.
    const ListOperationChoice preselected;
    m_first->setCurrentIndex(lists.size() > preselected.first ? preselected.first : -1);
    m_second->setCurrentIndex(lists.size() > preselected.second ? preselected.second : -1);
    layout->addWidget(frame);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cmdListOperations1"));
    QPushButton *ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdListOperations0"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(380);
    adjustSize();
    WindowFunctionsObject::centerform(this);
}

ListOperationChoice frmListOperations::choice() const
{
    // Both indexes are in the order of the lists passed to the dialog. A box with nothing selected
    // answers -1.
    return {m_first->currentIndex(), m_second->currentIndex()};
}
