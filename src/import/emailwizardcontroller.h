#pragma once

#include "import/extractionwizard.h"

#include <QObject>
#include <QString>
#include <QStringList>

class AddrManager;

// The rules of the address-extraction wizard `frmEmailWizard`, callable
// without a click: four steps (introduction, source files, names, build),
// the buttons of each step, the file list the driver fills, the name
// option and the build's progress labels. The widget frmEmailWizard is a
// thin view over it; the file scanner and the driver write its progress
// through ExtractionWizard.
class EmailWizardController : public QObject, public ExtractionWizard
{
    Q_OBJECT

  public:
    enum Button { Help = 0, Exit = 1, Back = 2, Next = 3, Finish = 4 };
    static constexpr int ButtonCount = 5;
    enum NameOption { AskMe, Guess, NoNames };
    static constexpr int PageCount = 4;

    // Loading: step 1, Interrupt disabled, "ask me when ambiguous" chosen.
    // The driver talks to this wizard while it is loaded.
    explicit EmailWizardController(AddrManager &driver, QObject *parent = nullptr);
    ~EmailWizardController() override;

    // The wizard that is loaded, null when none is.
    static EmailWizardController *loaded();
    // The driver went away first.
    void detachDriver() { m_driver = nullptr; }

    // First activation: shows step 1.
    void activate();
    // cmdWizard: Help, Exit, Back, Next, Finish.
    void cmdWizard_Click(Button index);
    // The close box (and Exit): true when the window may close now. Asks the
    // exit question unless Finish closes it; during a build it stops the
    // build instead and the window closes once the build has returned.
    bool Form_QueryUnload();

    // Step 2.
    void setOptMailBox(bool chosen);
    void setOptAscii(bool chosen);
    void cmdSelect_Click();
    void lstSelected_Click(int index);
    void cmdRemoveFile_Click();
    void cmdSrcOptions_Click();
    void cmdViewFile_Click();
    // Step 3.
    void setNameOption(NameOption option);
    // Step 4.
    void cmdBuild_Click();
    void cmdInterrupt_Click();

    // What the driver changes.
    void addSelectedFile(const QString &path);
    void setBuildEnabled(bool enabled);
    void setInterruptEnabled(bool enabled);

    // ExtractionWizard
    void showScanProgress(const QString &linesCaption, const QString &addressesCaption) override;
    void setCounter1(const QString &caption) override;
    void setCounter2(const QString &caption) override;
    bool extractNoNames() const override { return m_nameOption == NoNames; }

    // What the window shows.
    QString caption() const;
    int currentPage() const { return m_currentPage; }
    QString pageTitle() const;
    int helpTopic() const;
    bool buttonEnabled(Button button) const { return m_buttonEnabled[button]; }
    // The button Enter presses: Next below the last step, else Build List.
    bool buildIsDefault() const { return m_currentPage == PageCount; }
    bool optMailBox() const { return m_optMailBox; }
    bool optAscii() const { return m_optAscii; }
    const QStringList &lstSelected() const { return m_files; }
    int selectedIndex() const { return m_selected; }
    NameOption nameOption() const { return m_nameOption; }
    bool buildEnabled() const { return m_buildEnabled; }
    bool interruptEnabled() const { return m_interruptEnabled; }
    bool building() const { return m_building; }
    bool progressVisible() const { return m_progressVisible; }
    QString lblLines() const { return m_linesCaption; }
    QString lblAddrs() const { return m_addressesCaption; }
    QString lblCounter1() const { return m_counter1; }
    QString lblCounter2() const { return m_counter2; }
    // Placed 600 twips right and 875 down of the centre: the mailing wizard is open.
    bool offsetForMailingWizard() const { return m_offsetForMailingWizard; }

    // After the window has closed.
    bool closed() const { return m_closed; }
    bool mbCancelled() const { return m_cancelled; }
    // LoadWizModal's answer: the new list after Finish, else empty.
    QString result() const;

  signals:
    void changed();
    // The window is to close (Finish, or Exit answered Yes).
    void unloaded();

  private:
    void ShowExtractStep();
    void UpdateExtractWizardButtons();
    bool ValidateExtractStep(int step);
    void EnterExtractStep(int step);
    void finish();
    void unload();
    QString selectedFile(const QString &refusal, const QString &title = QStringLiteral("No file selected!")) const;

    AddrManager *m_driver;
    QString mstrTitle = QStringLiteral("Mailbox file");
    int m_currentPage = 1;
    bool m_confirmExit = true;
    bool m_cancelled = false;
    bool m_activated = false;
    bool m_closed = false;
    bool m_finished = false;
    bool m_building = false;
    bool m_offsetForMailingWizard = false;
    bool m_buttonEnabled[ButtonCount] = {false, true, false, true, false};
    bool m_optMailBox = false;
    bool m_optAscii = false;
    QStringList m_files;
    int m_selected = -1;
    NameOption m_nameOption = AskMe;
    bool m_buildEnabled = true;
    bool m_interruptEnabled = false;
    bool m_progressVisible = false;
    QString m_linesCaption;
    QString m_addressesCaption;
    QString m_counter1;
    QString m_counter2;
};
