#pragma once

// The exclusion test compiled once per pattern for a filter pass. The plain
// exclusions::matches states the rule step by step; this form gives the
// same answers with the pattern prepared once and, wherever pattern and
// name part are both ASCII, without building any text per item. Non-ASCII
// parts are decoded once per item (folder names once per pass) and shared
// by all patterns.

#include "Enums.h"
#include "ExclusionItem.h"
#include "ScannedItem.h"

#include <QList>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine_detail {

// Decoded forms of one name part.
struct PartText
{
    QString text; // composed, like the compiled pattern
    QString lower;
    std::optional<QString> folded;

    explicit PartText(QByteArrayView utf8);
    const QString &foldedText();
};

// Decoded folder names of one pass, keyed by their bytes (a copy: records
// build their paths on demand).
class PartCache
{
public:
    PartText &get(QByteArrayView bytes);
    void trim();

private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    std::unordered_map<std::string, PartText, Hash, std::equal_to<>> m_map;
};

class MatchSubject
{
public:
    struct Part
    {
        QByteArrayView bytes;
        bool ascii = true;
        PartText *text = nullptr;
    };

    // `relativePath` is the item's, which must outlive the subject.
    MatchSubject(const ScannedItem &item, PartCache &cache, QByteArrayView relativePath);
    // The same with a relative path of its own.
    MatchSubject(const ScannedItem &item, PartCache &cache);

    const ScannedItem &item() const { return m_item; }
    Part &name() { return m_name; }
    Part &extension() { return m_ext; }
    qsizetype componentCount() const { return m_components.size(); }
    Part &component(qsizetype i) { return m_components[i]; }

    PartText &textOf(Part &part, bool cached);

private:
    void split(QByteArrayView relativePath);

    const ScannedItem &m_item;
    PartCache &m_cache;
    QByteArray m_relativePath; // when not given
    Part m_name;
    Part m_ext;
    QVarLengthArray<Part, 16> m_components;
    std::optional<PartText> m_nameText;
    std::optional<PartText> m_extText;
};

// What every pattern asks about an item's own name, found out once per item
// for all patterns of a pass.
class NameFacts
{
public:
    explicit NameFacts(const ScannedItem &item);

    enum class Kind {
        Ascii,
        // Non-ASCII, but no character case-maps to ASCII or is touched by
        // composition: compared with an ASCII pattern, only its ASCII end
        // and its folded form matter.
        Simple,
        Other,
    };

    QByteArrayView name;
    QByteArrayView extension; // empty for folders and names without one
    bool isFile = false;
    Kind kind = Kind::Other;
    qsizetype asciiTail = 0;  // bytes of ASCII at the end of the name

    // The folded name for wildcards, or nullptr when only the general path
    // can fold it.
    const std::u32string *folded();

private:
    std::u32string m_folded;
    bool m_foldTried = false;
    bool m_foldable = false;
};

class CompiledPattern
{
public:
    explicit CompiledPattern(const QString &pattern);

    bool matches(MatchSubject &subject) const;
    bool matches(const ScannedItem &item) const;

    // The two halves of matches(): the tests of the item's own name and
    // extension, and the tests of one component of its relative path. The
    // second depends on the component alone, so a filter can reuse its
    // answers for the ancestors that siblings share.
    bool matchesOwn(MatchSubject &subject) const;
    bool matchesComponent(MatchSubject &subject, MatchSubject::Part &component) const;

    // matchesOwn() together with matchesComponent() of the last component,
    // for an item whose last component is its name, when the name and the
    // pattern allow the answer from bytes and tables; nothing otherwise.
    std::optional<bool> decideOwnName(NameFacts &facts) const;

private:
    bool bothAscii(const MatchSubject::Part &part) const { return m_ascii && part.ascii; }
    bool equalsLower(MatchSubject &s, MatchSubject::Part &part, bool cached) const;
    bool endsWithLower(MatchSubject &s, MatchSubject::Part &part, bool cached) const;
    bool equalsIgnoringCase(MatchSubject &s, MatchSubject::Part &part, bool cached) const;
    bool wildcardAccepts(MatchSubject &s, MatchSubject::Part &part, bool cached) const;

    QString m_trimmed;
    QString m_lower;
    QString m_lowerWithoutDot;
    std::u32string m_folded;
    QByteArray m_lowerAscii;   // valid when m_ascii
    bool m_empty = true;
    bool m_never = false;      // contains "/": no name or component can match
    bool m_ascii = false;
    bool m_icon = false;
    bool m_dot = false;
    bool m_wildcard = false;
    bool m_hasStar = false;
    bool m_bareExtension = false;
};

// Whether a rule matches one of a folder's components, remembered for a
// filter pass. A folder's answer is its parent's, or the test of its own
// last component, so each folder of the tree is tested once however deep it
// lies, instead of every ancestor again for every folder below it.
class AncestorExclusions
{
public:
    explicit AncestorExclusions(const std::vector<CompiledPattern> &rules);

    // Whether a rule takes out a folder above `item`: a component of its
    // relative path before its own. Answered once per folder of the scan's
    // table, from its parent's answer and its own name, so that no folder's
    // path is kept. `subject` gives the item's subject, for the pass's
    // decoded-text cache.
    bool excluded(const ScannedItem &item, const std::function<MatchSubject &()> &subject);

private:
    bool anyComponentExcluded(QByteArrayView path, MatchSubject &subject);

    const std::vector<CompiledPattern> &m_rules;
    const ItemTable *m_table = nullptr;
    std::vector<std::int8_t> m_known; // per folder of m_table; -1 not yet answered
    std::vector<std::uint32_t> m_way;
};

// The records that pass item type, visibility, every enabled rule and
// `leftOut`, in scan order: the listing before search and sorting, and what
// folder totals count.
std::vector<const ScannedItem *> keptRecords(const QList<ScannedItem> &items, ItemTypeFilter itemType,
                                             VisibilityFilter visibility, const QStringList &patterns,
                                             const std::vector<bool> &leftOut);

} // namespace engine_detail
