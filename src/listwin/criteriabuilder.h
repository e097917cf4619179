#pragma once

#include "platform/db/database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>

// The selection-criteria builder's state and rules (frmSQLQuery): up to four
// conditions (field, operator, value) joined by AND or OR, written as the
// stored criteria text "WHERE ((c1 J1 c2) J2 (c3 J3 c4))". Every step runs
// without a click; the view shows it and forwards what the user does.
class CriteriaBuilder
{
  public:
    static constexpr int Rows = 4;
    static constexpr int Joins = 3;

    // Reads the fields offered: the import wizard's (wiz) or those of table
    // AddressList in the list file fName. False when the list file cannot
    // be read (said when it is missing); result() is then the start text.
    bool open(const QString &tblName, bool wiz, const QString &fName, const QString &strInitSQL,
              const QStringList &wizardFields = {});
    // The first activation: rows 2 to 4 off, first items selected, values empty.
    void initialise();
    bool initialised() const { return m_initialised; }

    // The operators a row offers (row 4's equals sign has two blanks).
    static QStringList operators(int row);
    static QStringList joinItems();

    void setField(int row, int index);
    void setOperator(int row, int index);
    void setValue(int row, const QString &text);
    // Join n (0..2): 0 blank, 1 AND, 2 OR.
    void setJoin(int join, int index);

    // The SQL view's text came back: empty changes nothing, the same text in
    // other letter case is taken as it is, anything else resets the rows.
    void takeSqlViewText(const QString &text);
    // Whether text typed in the SQL view may be used: one expression that
    // reads the list and nothing else. Refusals are told.
    bool acceptsTypedCriteria(const QString &text);
    void cancel() { m_criteria = m_startText; }

    QString criteria() const { return m_criteria; }
    bool noteShown() const { return !m_startText.isEmpty(); }
    QStringList fields() const { return m_fields; }
    int field(int row) const { return m_rows[row].field; }
    int op(int row) const { return m_rows[row].op; }
    QString value(int row) const { return m_rows[row].value; }
    int join(int j) const { return m_joins[j]; }
    bool rowEnabled(int row) const { return row == 0 || m_joins[row - 1] > 0; }
    bool joinEnabled(int j) const { return j == 0 || rowEnabled(j); }
    bool fieldsLocked() const { return m_fieldsLocked; }

    // Keeps only digits (and, with dec, the first "."), and a minus sign that
    // begins the text; true when anything went.
    static bool MakeTextBoxNumeric(QString &text, bool dec);

  private:
    struct Row
    {
        int field = -1;
        int op = 0;
        QString value;
    };
    void rebuild();
    QString condition(int row);
    QString formattedValue(int row);
    int fieldType(const QString &name) const;

    QString m_table;
    QStringList m_fields;
    QString m_criteria;
    QString m_startText;
    bool m_initialised = false;
    bool m_fieldsLocked = false;
    Database m_listDb;
    std::array<Row, Rows> m_rows;
    std::array<int, Joins> m_joins{};
};

// Where the SQL view marks a criteria text: (start, length) pairs, 0-based.
QList<QPair<int, int>> sqlMarks(const QString &text);

// frmSQLQuery.ShowSQLDialog for the program: the criteria on OK, the start
// text on Cancel or when the list cannot be read.
QString ShowSQLDialog(const QString &tblName, bool wiz, const QString &fName, const QString &strInitSQL,
                      const QStringList &wizardFields = {});
