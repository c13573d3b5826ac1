#pragma once

// What quarvo-list shows when its output is a terminal: a name may hold
// control characters (an escape sequence can recolour, retitle or rewrite
// the terminal), so there they appear as visible escapes. Pipes and files
// get the exact bytes.

#include <QByteArray>
#include <QByteArrayView>

namespace terminal {

// `bytes` with every control character written as a visible escape: "\t",
// "\n", "\r", other C0 controls, DEL and the C1 controls (U+0080 to U+009F)
// as "\xHH" of their bytes, and a backslash doubled so that an escape can
// always be told from a name that spells one. Other bytes stay as they are.
QByteArray escaped(QByteArrayView bytes);

} // namespace terminal
