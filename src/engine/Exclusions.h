#pragma once

// The exclusion rules: the built-in table, whether a record matches a rule's
// pattern, which folders a walk need not open under a set of patterns, and
// the edits the exclusions editor makes to a rule list.

#include "ExclusionItem.h"
#include "ScannedItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace exclusions {

// The twelve built-in rules, all switched off; built once.
const QList<ExclusionItem> &defaultExclusions();

// Whether `item` matches the exclusion pattern (the rule's pattern text).
bool matches(const ScannedItem &item, const QString &pattern);

// Which folders a walk need not open because the rules leave out all that
// is inside them: a folder whose name a pattern matches as a component of
// the paths below it. A listing filtered by the same patterns is then the
// same whether those folders were walked or not. Asked of each folder as a
// walk finds it, in a walk that opens no folder it was told to skip: what
// lies above a folder is not looked at again, so the answer is the folder
// name's alone. Safe to ask from several threads at once.
class FolderPruner
{
public:
    explicit FolderPruner(const QStringList &patterns);
    ~FolderPruner();
    FolderPruner(const FolderPruner &) = delete;
    FolderPruner &operator=(const FolderPruner &) = delete;

    bool isEmpty() const;
    bool contentsExcluded(const ScannedItem &folder) const;
    bool contentsExcluded(QByteArrayView folderName) const;

private:
    struct Rules;
    std::unique_ptr<Rules> m_rules;
};

// Rule-list edits. Each returns whether the list changed.
bool toggleExclusion(QList<ExclusionItem> &rules, const QString &id);
void setAllExclusions(QList<ExclusionItem> &rules, bool enabled);
// Splits `input` at ",", ";" and line feed, trims each part and adds it as a
// custom rule, or enables the rule that has it ignoring case (a composed and
// a decomposed spelling of one letter count as the same). Returns true when
// at least one part changed the list (the caller then empties the input).
bool addCustomExclusions(QList<ExclusionItem> &rules, const QString &input);
bool removeCustomExclusion(QList<ExclusionItem> &rules, const QString &pattern);

} // namespace exclusions
