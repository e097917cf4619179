#pragma once

#include "listwin/criteriabuilder.h"

#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The criteria builder's view: four rows of field, operator and value, the
// three joins between them, and the buttons.
class frmSQLQuery : public QDialog
{
  public:
    explicit frmSQLQuery(CriteriaBuilder &builder, QWidget *parent = nullptr);
    void refresh();

    // Every way out but Ok (Cancel, Escape, the close box) gives back the
    // criteria the builder was opened with.
    void reject() override;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void viewSql();

    CriteriaBuilder &m_builder;
    std::array<QComboBox *, CriteriaBuilder::Rows> m_fields{};
    std::array<QComboBox *, CriteriaBuilder::Rows> m_operators{};
    std::array<QLineEdit *, CriteriaBuilder::Rows> m_values{};
    std::array<QComboBox *, CriteriaBuilder::Joins> m_joins{};
    QLabel *m_note = nullptr;
    bool m_refreshing = false;
};

// The SQL view: shows the criteria with keywords, brackets and operators in
// bold, editable after Edit; accept hands back the box's text when `accepts`
// takes it.
class frmAdvancedSQLQuery : public QDialog
{
  public:
    frmAdvancedSQLQuery(const QString &tsql, std::function<bool(const QString &)> accepts, QWidget *parent = nullptr);
    // The query text: the box's on Ok/Accept, else the text given.
    QString result() const { return m_query; }

  private:
    QString m_query;
    QTextEdit *m_text = nullptr;
};

// frmAdvancedSQLQuery.AdvancedSQL through the prompt seam.
QString AdvancedSQL(const QString &tsql, const std::function<bool(const QString &)> &accepts, QWidget *parent);
