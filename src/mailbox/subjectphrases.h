#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The subject-phrase categories of the POP3 wizard's phrase page: one file
// per category in the "Search Files" folder, shown as a two-level tree with
// a check box on every node. Line 1 of a file is the category's check state
// (#TRUE# or #FALSE#); every further line a phrase record: the phrase between
// double quotes, a comma, its check state. A record "KD_EOF" ends the file.
// What shows ticked is what is searched for: a ticked phrase's category is
// ticked, and the phrases of an unticked category show unticked. Each phrase
// keeps its own tick meanwhile, in the tree and in its file, so that ticking
// the category again brings back the phrases the user had ticked.
class SubjectPhraseTree
{
  public:
    struct Node
    {
        QString key; // a category's file name; empty for a phrase
        QString text;
        bool checked = false; // a phrase's own tick, whatever its category's
        int parent = -1;      // a phrase's category node
        bool isCategory() const { return !key.isEmpty(); }
    };

    explicit SubjectPhraseTree(QString folder);

    const QList<Node> &nodes() const { return m_nodes; }
    // Whether the node shows ticked: a phrase only while its category is.
    bool shownChecked(int node) const;
    // The selected node, -1 for none.
    int selected = -1;

    // Button states by the selected node.
    bool newPhraseEnabled() const;
    bool removePhraseEnabled() const;
    bool newCategoryEnabled() const;
    bool removeCategoryEnabled() const;

    void ResetPhraseTree();
    void LoadSubjectCategories();
    // Rewrites the category files from the tree; a file whose load did not
    // finish cleanly is left as it is. False when a file could not be written.
    bool SaveSubjectLineTree();
    bool HasSelectedPhrase() const;
    // The texts of the selected phrases, in node order.
    QStringList selectedPhrases() const;

    void setChecked(int node, bool checked);
    void NewCategory();
    void NewPhrase();
    void RemovePhrase();
    void RemoveCategory();
    void setAllPhrases(bool checked); // of the selected node's category
    void setAllCategories(bool checked);

  private:
    int categoryOf(int node) const;
    QString filePath(const QString &key) const;
    void removeNodes(int category);

    QString m_folder;
    QList<Node> m_nodes;
    QStringList m_unclean; // files whose load stopped at a fault
};

// A category name that can become a file name: not empty after trimming, no
// path separator, no "..", no double quote, no character a file system
// refuses, and not a device-like or over-long name. Empty when it can, else
// the reason.
QString CategoryNameProblem(const QString &name);
