// The ignore-file matcher against the recursive one it replaced: the same
// verdict for every pattern, text and mode. The old matcher takes time
// exponential in its stars, so inputs are kept to a few stars and short
// texts; the new one's own cost is bounded whatever the input.
//
// Input: mode NUL pattern NUL text [NUL text...]; the mode field's first
// byte picks git's pathname mode when its low bit is set ("1"), and names
// are matched without it otherwise ("0").

#include "FuzzInput.h"
#include "GitIgnore.h"
#include "LegacyWildmatch.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QList<QByteArrayView> fields = fuzzinput::fields(data, size);
    if (fields.size() < 3)
        return 0;
    const bool pathname = !fields[0].isEmpty() && (static_cast<unsigned char>(fields[0][0]) & 1);
    const QByteArrayView pattern = fields[1];
    if (pattern.size() > 64 || pattern.count('*') > 4)
        return 0;
    const glob::GitPattern compiled(pattern, pathname);
    for (qsizetype i = 2; i < fields.size(); ++i) {
        const QByteArrayView text = fields[i];
        if (text.size() > 64)
            continue;
        const bool now = compiled.matches(text);
        const bool before = legacy::wildmatch(pattern, text, pathname);
        if (now != before) {
            std::fprintf(stderr, "pattern '%.*s' text '%.*s' pathname %d: new %d, old %d\n", int(pattern.size()),
                         pattern.data(), int(text.size()), text.data(), int(pathname), int(now), int(before));
            std::abort();
        }
    }
    return 0;
}
