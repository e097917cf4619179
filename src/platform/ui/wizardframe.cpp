#include "platform/ui/wizardframe.h"

#include "platform/twips.h"

#include <QBoxLayout>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>

namespace {

constexpr int PictureWidthTwips = 2280;

QLabel *picture(const WizardFrameLook &look)
{
    auto *label = new QLabel;
    label->setObjectName(look.pictureName);
    label->setPixmap(QIcon::fromTheme(look.iconName).pixmap(96, 96));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFixedWidth(PictureWidthTwips / TwipsPerPixel - 12);
    return label;
}

QLabel *heading(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    return label;
}

} // namespace

WizardFrame buildWizardFrame(QDialog &dialog, const WizardFrameLook &look, const QList<QWidget *> &pages,
                             const std::function<void(int)> &clicked)
{
    WizardFrame frame;
    frame.heading = heading(look.headingName);
    frame.pages = new QStackedWidget;
    frame.pages->setObjectName(QStringLiteral("picMainWindow"));
    for (qsizetype i = 0; i < pages.size(); ++i) {
        pages[i]->setObjectName(QStringLiteral("picPage_%1").arg(i));
        frame.pages->addWidget(pages[i]);
    }

    auto *right = new QVBoxLayout;
    right->addWidget(frame.heading);
    right->addWidget(frame.pages, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(picture(look));
    body->addLayout(right, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const char *captions[] = {"&Help", "E&xit", "&Back", "&Next", "&Finish"};
    for (int i = 0; i < WizardFrame::ButtonCount; ++i) {
        auto *button = new QPushButton(QLatin1String(captions[i]));
        button->setObjectName(QStringLiteral("cmdWizard_%1").arg(i));
        button->setAutoDefault(look.buttonsAutoDefault);
        QObject::connect(button, &QPushButton::clicked, &dialog, [clicked, i] { clicked(i); });
        buttons->addWidget(button);
        frame.buttons[i] = button;
    }
    frame.buttons[WizardFrame::HelpButton]->hide();

    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), &dialog);
    QObject::connect(help, &QShortcut::activated, &dialog, [clicked] { clicked(WizardFrame::HelpButton); });
    return frame;
}

QLabel *wrappedLabel(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QPushButton *namedButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    return button;
}

QHBoxLayout *buildActionRow(QPushButton *&build, QPushButton *&interrupt)
{
    build = namedButton(QStringLiteral("cmdBuild"), QStringLiteral("B&uild List"));
    interrupt = namedButton(QStringLiteral("cmdInterrupt"), QStringLiteral("&Interrupt"));
    auto *row = new QHBoxLayout;
    row->addWidget(build);
    row->addWidget(interrupt);
    row->addStretch();
    return row;
}
