#pragma once

// Text rules shared by every layer: trimming, case folding, caseless
// comparison, the natural sort key and the wildcard matcher.

#include "Glob.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace text {

// UTF-8 to text, invalid sequences as U+FFFD. Unlike QString::fromUtf8 it
// keeps a leading U+FEFF: in a file name that is a character like any other.
QString fromUtf8(QByteArrayView utf8);

// True for Unicode white space and line breaks: category Z*, tab, LF, VT,
// FF, CR, NEL (U+0085), U+2028 and U+2029.
bool isWhitespaceOrNewline(char32_t c);

// Removes white space and line breaks from both ends.
QString trimmed(QStringView s);

// Locale-independent lower-casing (full case folding is not needed here).
QString lowered(QStringView s);

// Caseless comparison without locale rules.
bool equalsIgnoringCase(QStringView a, QStringView b);
bool containsIgnoringCase(QStringView haystack, QStringView needle);

// Canonical composition (NFC). A name may reach us decomposed ("e" and a
// combining acute, as some file systems and archives store it) or composed
// ("é"): both are the same text to the user, and compose to the same form.
// Texts already composed, which is nearly all of them, are returned without
// running the normalisation.
QString composed(QStringView s);
// Whether c is left alone by composition wherever it stands: it is not a
// combining character, not changed by composition, and never joins the
// character before it. A text made only of such characters is composed.
bool isCompositionStable(char32_t c);
// Whether valid UTF-8 is already composed (every character stable); quick
// for ASCII and for the common scripts below U+0300.
bool isComposedUtf8(QByteArrayView validUtf8);

// A key under which two texts are equal exactly when they are canonically
// equivalent and equal ignoring case (each code point case-folded, as
// QString::compare with Qt::CaseInsensitive folds them).
QString caselessKey(QStringView s);

// The UTF-8 bytes of one code point, into out (at least four bytes); returns
// how many. Unlike QString::fromUcs4(...).toUtf8() it never drops U+FEFF.
int encodeUtf8(char32_t c, char *out);

// Folds a text for wildcard matching: canonical decomposition, combining
// marks dropped, case folded. Matching folded texts ignores case and
// diacritics ("café" and "CAFE" fold to the same text).
QString foldedForMatching(QStringView s);

// Whole-text "*"/"?" match of a pattern against a text, both as arrays of
// characters (code units or code points); each text character passes
// through `fold` before it is compared, the pattern is taken as it stands.
// The program's one wildcard matcher (Glob.h): O(text x pattern) at worst.
template <typename P, typename T, typename Fold>
bool globMatch(const P *p, qsizetype pn, const T *t, qsizetype tn, Fold fold)
{
    return glob::match(glob::StarQuestion<P>{p, pn}, t, tn, fold);
}

template <typename P, typename T>
bool globMatch(const P *p, qsizetype pn, const T *t, qsizetype tn)
{
    return globMatch(p, pn, t, tn, [](T c) { return c; });
}

// Whole-text wildcard match of already folded texts: "*" any run, "?" one
// character (one UTF-16 unit pair counts as one character).
bool wildcardMatchFolded(QStringView foldedPattern, QStringView foldedText);

// The same with the folded pattern split into code points once, for a
// pattern tried against many texts.
std::u32string toCodePoints(QStringView s);
bool wildcardMatchFolded(std::u32string_view foldedPattern, QStringView foldedText);

// Whole-text wildcard match ignoring case and diacritics.
bool wildcardMatch(QStringView pattern, QStringView text);

// The same over code points already folded, e.g. by foldUtf8ForMatching.
bool wildcardMatchCodePoints(std::u32string_view foldedPattern, std::u32string_view foldedText);

// Fast forms for names made of ASCII, Latin, Greek, Cyrillic and the other
// two-byte UTF-8 characters (below U+0800), where folding works character
// by character through a table. Both return false, deciding nothing, for
// any other input (other characters, invalid UTF-8).
//
// foldUtf8ForMatching: the code points of foldedForMatching(fromUtf8(utf8)).
bool foldUtf8ForMatching(QByteArrayView utf8, std::u32string &out);
// Whether utf8 holds at least one non-ASCII character, none whose lower
// case or case folding yields an ASCII character, and none that composition
// touches: such a text is composed, never equals an ASCII text ignoring
// case, and its lower-cased form ends in ASCII exactly where the text
// itself does.
bool isSimpleNonAscii(QByteArrayView utf8);

// Natural, case-insensitive order of names, as a key of bytes whose plain
// byte order (memcmp, shorter first on a common prefix) is the order, so a
// sort can keep a long key prefix in a few integers. Letters compare by
// their base letter first, so that letters with diacritical marks sit next
// to it ("e" < "é" < "f", "е" < "ё" < "ж"), and case is ignored; runs of
// ASCII digits compare by their value. Names equal in that respect compare
// by their case-folded characters (the plain letter before the marked
// one); names equal even then are left to the caller's tie-break.
// Invalid UTF-8 counts as U+FFFD.
void appendNaturalKeyBytes(QByteArrayView utf8, std::string &out);
int compareNatural(QStringView a, QStringView b);

} // namespace text

namespace text {

// Byte index of the "." that starts a file name's extension, or -1 when the
// name has none to strip: no ".", a name whose only "." is its first
// character (".gitignore"), or a name ending in ".". Works on UTF-8 bytes or
// on any ASCII-compatible encoding, since "." is never part of a sequence.
qsizetype extensionDotIndex(QByteArrayView name);
qsizetype extensionDotIndex(QStringView name);

} // namespace text
