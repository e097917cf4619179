#include "mailings/optionsmenuwindow.h"

#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString DarkBlue = QStringLiteral("color: rgb(0, 0, 192);");
const QString Black = QStringLiteral("color: black;");

void showMenuWindow(const QString &name, const QString &caption, std::array<OptionsMenuWindow::Choice, 3> choices,
                    QWidget *parent)
{
    ShowModalWindow(name, caption, [&] {
        OptionsMenuWindow window(name, caption, std::move(choices), parent);
        window.exec();
        return PromptAnswer{};
    });
}

} // namespace

OptionsMenuWindow::OptionsMenuWindow(const QString &name, const QString &caption, std::array<Choice, 3> choices,
                                     QWidget *parent)
    : QDialog(parent)
    , m_choices(std::move(choices))
{
    setObjectName(name);
    setWindowTitle(caption);
    setMouseTracking(true);
    auto *grid = new QGridLayout(this);
    for (int i = 0; i < 3; ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("cmdSelect_%1").arg(i));
        button->setIcon(QIcon::fromTheme(m_choices.at(size_t(i)).icon));
        button->setIconSize(QSize(32, 32));
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, i] { cmdSelect_Click(i); });
        auto *label = new QLabel(m_choices.at(size_t(i)).label, this);
        label->setObjectName(QStringLiteral("lblSelect_%1").arg(i));
        label->setMouseTracking(true);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        grid->addWidget(button, i, 0);
        grid->addWidget(label, i, 1);
        m_labels[size_t(i)] = label;
    }
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setToolTip(QStringLiteral("Close this screen"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    grid->addWidget(close, 3, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    resize(340, sizeHint().height());
    hoverLabel(-1);
}

void OptionsMenuWindow::cmdSelect_Click(int index)
{
    hide();
    if (const auto &action = m_choices.at(size_t(index)).action)
        action();
    accept();
}

void OptionsMenuWindow::hoverLabel(int index)
{
    for (int i = 0; i < 3; ++i)
        m_labels[size_t(i)]->setStyleSheet(i == index ? DarkBlue : Black);
}

bool OptionsMenuWindow::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < 3; ++i) {
        if (watched != m_labels[size_t(i)])
            continue;
        if (event->type() == QEvent::Enter)
            hoverLabel(i);
        else if (event->type() == QEvent::Leave)
            hoverLabel(-1);
        else if (event->type() == QEvent::MouseButtonRelease)
            cmdSelect_Click(i);
    }
    return QDialog::eventFilter(watched, event);
}

void showGroupOptionsWindow(std::array<std::function<void()>, 3> actions, QWidget *parent)
{
    showMenuWindow(QLatin1String(FormNames::PlenvoxGroupOptions), QStringLiteral("Plenvox Groups"),
                   {{{QStringLiteral("Create a New Group"), QStringLiteral("folder-new"), actions[0]},
                     {QStringLiteral("Edit a Group Description"), QStringLiteral("document-edit"), actions[1]},
                     {QStringLiteral("Delete a Group"), QStringLiteral("edit-delete"), actions[2]}}},
                   parent);
}

void showDeliveryOptionsWindow(std::array<std::function<void()>, 3> actions, QWidget *parent)
{
    showMenuWindow(QStringLiteral("EmailOptions"), QStringLiteral("Plenvox Mail Delivery Options"),
                   {{{QStringLiteral("Create a Set of Delivery Options"), QStringLiteral("document-new"), actions[0]},
                     {QStringLiteral("Edit a Set of Delivery Options"), QStringLiteral("document-edit"), actions[1]},
                     {QStringLiteral("Delete a Set of Delivery Options"), QStringLiteral("edit-delete"), actions[2]}}},
                   parent);
}
