#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class QLabel;

// A small menu window of three choices, each a picture button with a text
// label beside it, and Close: "Plenvox Groups" (frmPlenvoxGroupOptions) and
// "Plenvox Mail Delivery Options" (EmailOptions). A choice hides the window,
// runs its action and closes the window; a click on a label is a press of
// its button; the label under the pointer turns dark blue.
class OptionsMenuWindow : public QDialog
{
    Q_OBJECT

  public:
    struct Choice
    {
        QString label;
        QString icon; // freedesktop icon name
        std::function<void()> action;
    };

    OptionsMenuWindow(const QString &name, const QString &caption, std::array<Choice, 3> choices,
                      QWidget *parent = nullptr);

    // A press of button index (0 to 2).
    void cmdSelect_Click(int index);
    // The pointer over a label (-1: over the window itself).
    void hoverLabel(int index);
    QLabel *lblSelect(int index) const { return m_labels.at(size_t(index)); }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    std::array<Choice, 3> m_choices;
    std::array<QLabel *, 3> m_labels{};
};

// The two windows, shown modally through the prompt seam.
void showGroupOptionsWindow(std::array<std::function<void()>, 3> actions, QWidget *parent = nullptr);
void showDeliveryOptionsWindow(std::array<std::function<void()>, 3> actions, QWidget *parent = nullptr);
