/*
 * Turns a walk's result into an immutable scan by taking over its records and deriving the folder
 * table and each record's holder from them. Ignore decisions are made before construction, while
 * the walk's records are still in place. Name ranks are the one part worked out later, on first
 * request.
 */
#include "Scan.h"

#include "FilterSort.h"

Scan::Scan(QByteArray folder, ScanDepth depth, int maxDepth, ScanResult walked, std::optional<Ignores> ignores,
           std::vector<bool> gone)
    : m_folder(std::move(folder))
    , m_depth(depth)
    , m_maxDepth(maxDepth)
    , m_records(std::move(walked.items))
    , m_folders(m_records)
    , m_error(std::move(walked.error))
    , m_unreadable(std::move(walked.unreadable))
    , m_stopped(walked.stopped)
    , m_scannedAt(QDateTime::currentDateTime())
    , m_ignores(std::move(ignores))
    , m_gone(std::move(gone))
{
    // Not in the initialiser list: m_holders is declared before m_folders, so the table it needs
    // would not be built yet.
    m_holders = m_folders.holders(m_records);
    // Keeps one flag per record; records without a decision count as not ignored.
    if (m_ignores)
        m_ignores->ignored.resize(std::size_t(m_records.size()), false);
}

std::shared_ptr<const Scan> Scan::make(QByteArray folder, ScanDepth depth, int maxDepth, ScanResult walked,
                                       bool decideIgnores, const std::atomic<bool> *stop)
{
    std::optional<Ignores> ignores;
    // Must come before walked is moved from below.
    if (decideIgnores && !walked.failed())
        ignores = Scan::decideIgnores(folder, walked.items, stop);
    return std::make_shared<const Scan>(std::move(folder), depth, maxDepth, std::move(walked), std::move(ignores));
}

Scan::Ignores Scan::decideIgnores(const QByteArray &folder, const QList<ScannedItem> &records,
                                  const std::atomic<bool> *stop)
{
    const auto rules = gitignore::Rules::load(folder, records, gitignore::Environment::fromProcess(), stop);
    return Ignores{rules->ignored(records), rules->warnings()};
}

const std::shared_ptr<const Scan> &Scan::none()
{
    static const std::shared_ptr<const Scan> empty = std::make_shared<const Scan>();
    return empty;
}

const std::vector<bool> &Scan::ignored() const
{
    // Empty without decisions, so check before indexing by record position.
    static const std::vector<bool> nothing;
    return m_ignores ? m_ignores->ignored : nothing;
}

const std::vector<gitignore::Warning> &Scan::ignoreWarnings() const
{
    static const std::vector<gitignore::Warning> nothing;
    return m_ignores ? m_ignores->warnings : nothing;
}

const std::vector<std::uint32_t> &Scan::nameRanks() const
{
    // Threads that ask at the same time wait here until the ranks are complete.
    std::call_once(m_ranksOnce, [this] { m_ranks = listing::nameRanks(m_records); });
    return m_ranks;
}
