#pragma once

#include <QDialog>

class QLineEdit;

// The Add Table dialog: the size and attributes of a table to insert. One
// instance for the life of the library, so it shows the last entries again.
class frmAddTable : public QDialog
{
    Q_OBJECT

  public:
    static frmAddTable &instance();

    // Shows the dialog; true when confirmed, with the rows, columns and the
    // table and cell attribute texts. False, without a message, when a
    // number box holds no number.
    bool AddHTMLTable(int &nRows, int &nCols, QString &sTableParams, QString &sCellParams);

    // The table attribute text the entries give; throws VbError when a
    // colour box holds no number.
    QString tableAttributes() const;

    QLineEdit *txtRows;
    QLineEdit *txtCols;
    QLineEdit *txtBorderWidth;
    QLineEdit *txtTableWidthpctg;
    QLineEdit *txtCellSpacing;
    QLineEdit *txtCellPadding;
    QLineEdit *txtBorderColor;
    QLineEdit *txtColor;
    QLineEdit *txtImage;

    void cmdBorderColor_Click();
    void cmdGetColor_Click();
    void cmdGetImage_Click();

  protected:
    void reject() override;

  private:
    frmAddTable();
    void pickColour(QLineEdit *box);

    bool mbCancelled = false;
    QColor m_lastColour = Qt::black;
    QString m_lastImage;
};
