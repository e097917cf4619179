#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Load A Template or HTML Document": picks a template of the Templates
// folder, or any HTML file.
class frmLoadTemplate : public QDialog
{
    Q_OBJECT

  public:
    explicit frmLoadTemplate(QWidget *parent = nullptr);

    // Shows the dialog; the chosen file's full path, or "" when cancelled.
    static QString LoadFile(QWidget *parent = nullptr);

    // The templates folder, with its trailing "/".
    static QString templateDir();

    // Readies the dialog for showing: template mode, the folder made.
    void prepare();
    // The path the dialog's state gives ("" once cancelled).
    QString result() const;

    void ddOpen_Click();
    void FillTemplateList();
    void cmdOpen_Click();
    void cmdOk_Click();

    QComboBox *ddOpen;
    QListWidget *lstFiles;
    QLineEdit *txtPath;
    QPushButton *cmdOpen;

  protected:
    void reject() override;

  private:
    QString msTemplateDir;
    bool mbCancelled = true;
};
