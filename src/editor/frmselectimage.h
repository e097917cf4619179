#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

// The Select Image dialog: an image file, an alternate text and an
// alignment; OK asks the receiver of InsertImage to insert the picture.
class frmSelectImage : public QDialog
{
    Q_OBJECT

  public:
    explicit frmSelectImage(QWidget *parent = nullptr);

    QString ImageName() const;
    QString AlternateText() const;
    QString Alignment() const;

    void cmdBrowse_Click();
    // Checks the file entry and raises InsertImage; closes the dialog once
    // the receiver reports the picture inserted.
    void cmdOk_Click();

    QLineEdit *txtImageFile;
    QLineEdit *txtAltText;
    QComboBox *ComboAlign;

  signals:
    void InsertImage(bool &bOk);
};
