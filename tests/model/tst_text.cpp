/*
 * Checks the text functions behind names: trimming, caseless comparison, Unicode composition,
 * natural ordering, folding for matching, wildcards and the search for the extension dot. Small
 * tables state the expected results by hand. Where a fast path or a byte-level variant exists,
 * loops compare it with Qt's own normalisation, with the slower text function or with a reference
 * comparator written in the test. The functions are called with QString data and with UTF-8 bytes,
 * and where both forms are tested they must agree.
 */
#include "Text.h"

#include <QTest>

using namespace Qt::StringLiterals;

// A failing QVERIFY, QCOMPARE or QFAIL returns from its slot, so the long loops stop at the first
// mismatch; the QFAIL messages name the character or pair that caused it.
class TestText : public QObject
{
    Q_OBJECT

private slots:
    void trimmed_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << u""_s << u""_s;
        QTest::newRow("only spaces") << u"   "_s << u""_s;
        QTest::newRow("ASCII white space and breaks") << u" \t\n\r a b \r\n\v\f"_s << u"a b"_s;
        QTest::newRow("NEL and separators") << u"\u0085x\u2028\u2029"_s << u"x"_s;
        QTest::newRow("other space characters") << u"\u00A0\u3000x\u2003\u202F"_s << u"x"_s;
        QTest::newRow("inner text untouched") << u"\ta \t b\n"_s << u"a \t b"_s;
        // U+200B is a format character in Unicode, not white space, so it stays although it cannot
        // be seen.
        QTest::newRow("zero-width space is no space") << u"\u200Bx"_s << u"\u200Bx"_s;
        // The emoji takes two UTF-16 units. Trimming must not take either half for something to
        // remove.
        QTest::newRow("astral character kept") << u" \U0001F600 "_s << u"\U0001F600"_s;
    }

    void trimmed()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(text::trimmed(input), expected);
    }

    void caseless()
    {
        QVERIFY(text::equalsIgnoringCase(u".DS_Store", u".ds_store"));
        QVERIFY(text::equalsIgnoringCase(u"ЁЛКА", u"ёлка"));
        // Only case is ignored here; accents still count, unlike in wildcardMatch(), where "café"
        // matches "CAFE".
        QVERIFY(!text::equalsIgnoringCase(u"café", u"cafe"));
        QVERIFY(text::containsIgnoringCase(u"/Users/a/README.md", u"readme"));
        QVERIFY(!text::containsIgnoringCase(u"CAFÉ", u"cafe"));
        QCOMPARE(text::lowered(u"ÀB.TXT"), u"àb.txt"_s);
    }

    // The quick test that skips composition must never skip a text that
    // composition would change.
    void composition()
    {
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            // Surrogate values are not characters of their own and cannot be turned into a valid
            // string.
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            // Every character below the first combining mark, U+0300, has to take the quick path,
            // which covers ASCII and Latin-1 names.
            if (c < 0x300)
                QVERIFY(text::isCompositionStable(c));
            // Answering "not stable" too often costs only time, so just the characters reported as
            // stable need proof.
            if (!text::isCompositionStable(c))
                continue;
            // Alone, after a letter and before a combining mark.
            const QString one = QString::fromUcs4(&c, 1);
            // After "a", a character that joins the letter before it would be caught. Before
            // U+0301, a stable letter such as "e" must still become "é", because the mark that
            // follows calls for composition.
            for (const QString &s : {one, u"a"_s + one, one + u"\u0301"_s}) {
                if (text::composed(s) != s.normalized(QString::NormalizationForm_C))
                    QFAIL(qPrintable(u"U+%1 composes unnoticed"_s.arg(uint(c), 4, 16, QChar(u'0'))));
            }
        }
        // Not just accents: the Hangul pair U+1100 U+1161 joins into one syllable, U+2126 is
        // replaced by the Greek omega, U+1D15E comes apart under NFC, and "x" with U+0338 has no
        // composed form and stays as it is.
        const QStringList samples = {u"plain.txt"_s, u"cafe\u0301"_s, u"café"_s, u"е\u0308лка"_s,
                                     u"ёлка"_s, u"\u1100\u1161"_s, u"\uAC00\u11A8"_s, u"a\u037E"_s,
                                     u"\u2126"_s, u"\U0001D15E"_s, u"日本語.txt"_s, u"x\u0338"_s};
        for (const QString &s : samples) {
            const QString nfc = s.normalized(QString::NormalizationForm_C);
            QCOMPARE(text::composed(s), nfc);
            // The promise goes one way: true means the text is already in NFC, while false for a
            // composed text would only cost a needless normalisation.
            if (text::isComposedUtf8(s.toUtf8()))
                QCOMPARE(nfc, s);
            // The key must not depend on how a name is stored, composed or decomposed, so that
            // both spellings find each other.
            QCOMPARE(text::caselessKey(s), text::caselessKey(s.normalized(QString::NormalizationForm_D)));
            QCOMPARE(text::caselessKey(s.toUpper()), text::caselessKey(s));
        }
        QVERIFY(text::isComposedUtf8("Screenshot 2024 \xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt"));
        // The only combining mark is in the last two bytes, so a scan that stops early or skips
        // the tail would miss it.
        QVERIFY(!text::isComposedUtf8("a much longer name, past sixteen bytes: cafe\xCC\x81"));
        QVERIFY(text::caselessKey(u"café") != text::caselessKey(u"cafe"));
    }

    // The expected value is the sign of a against b. Letters are compared without case and accents
    // first, digit runs by value, and accents matter only on a tie.
    void naturalOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("digit runs by value") << u"file2"_s << u"File10"_s << -1;
        QTest::newRow("case ignored") << u"abc"_s << u"ABC"_s << 0;
        QTest::newRow("Cyrillic case ignored") << u"Ёлка"_s << u"ёлка"_s << 0;
        QTest::newRow("leading zeros") << u"x01"_s << u"x1"_s << 0;
        QTest::newRow("run then text") << u"a9z"_s << u"a10a"_s << -1;
        QTest::newRow("prefix first") << u"a"_s << u"a0"_s << -1;
        QTest::newRow("letters case-insensitive") << u"a"_s << u"B"_s << -1;
        QTest::newRow("space before digits") << u"file 2"_s << u"file10"_s << -1;
        QTest::newRow("longer than 64 bits") << u"v99"_s << u"v12345678901234567890123"_s << -1;
        // With 23 digits the value does not fit in 64 bits, so runs must be compared as digits.
        // The extra leading zero and the capital V change nothing.
        QTest::newRow("equal long runs") << u"v12345678901234567890123"_s << u"V012345678901234567890123"_s << 0;
        QTest::newRow("several runs") << u"1.2.10"_s << u"1.10.2"_s << -1;
        // Both runs have the value zero, so the order comes from what follows: the end of the text
        // sorts before "b".
        QTest::newRow("zeros only") << u"a000"_s << u"a0b"_s << -1;
        // 130 digits against 129, all nines: the longer run is the larger number, and the digit
        // count must stay right beyond 127.
        QTest::newRow("run longer than 127 digits") << u"x"_s + QString(130, u'9') << u"x"_s + QString(129, u'9') << 1;
        QTest::newRow("accented after ASCII") << u"e"_s << u"é"_s << -1;
        QTest::newRow("accented before next letter") << u"é"_s << u"f"_s << -1;
        QTest::newRow("accented Z before next letter") << u"ž"_s << u"Za"_s << -1;
        QTest::newRow("yo after ye") << u"е"_s << u"ё"_s << -1;
        QTest::newRow("yo before zhe") << u"Ё"_s << u"ж"_s << -1;
        QTest::newRow("yo before ya") << u"ёлка"_s << u"яблоко"_s << -1;
        // Without the accent this is "еа" against "еб", and the second letter decides before the
        // accent on the first is looked at.
        QTest::newRow("base letter decides first") << u"ёа"_s << u"еб"_s << -1;
        QTest::newRow("accent and case") << u"É"_s << u"é"_s << 0;
        QTest::newRow("accent, then digits by value") << u"é2"_s << u"e10"_s << -1;
        QTest::newRow("decomposed next to composed") << u"cafe\u0301s"_s << u"cafét"_s << -1;
        // By UTF-16 units the order would be reversed, since the emoji starts with the surrogate
        // 0xD83D, which is below 0xFFFD. The order goes by code point.
        QTest::newRow("astral after BMP") << u"\uFFFD"_s << u"\U0001F600"_s << -1;
        QTest::newRow("long shared prefix") << u"Screenshot 2024-01-02 10"_s << u"screenshot 2024-01-02 9"_s << 1;
    }

    void naturalOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(text::compareNatural(a, b), expected);
        // Swapping the arguments must flip the sign; a sort needs this to give a consistent order.
        QCOMPARE(text::compareNatural(b, a), -expected);

        // The key read from bytes orders like the text.
        std::string bytesA, bytesB;
        text::appendNaturalKeyBytes(a.toUtf8(), bytesA);
        text::appendNaturalKeyBytes(b.toUtf8(), bytesB);
        // std::string compares its chars as unsigned bytes, with a prefix first. Only the sign of
        // the result has a meaning, so it is reduced to -1, 0 or 1 before the check.
        const int c = bytesA.compare(bytesB);
        QCOMPARE(c < 0 ? -1 : (c > 0 ? 1 : 0), expected);
    }

    // The byte keys against a plain comparator written from the rule: base
    // letters (decomposed, marks dropped, case-folded) with digit runs by
    // value; on a tie the name that is its own base form first; then the
    // case-folded characters.
    void naturalOrderAgreesWithReference()
    {
        using Units = std::vector<char32_t>;
        const auto natural = [](const Units &a, const Units &b) {
            std::size_t i = 0, j = 0;
            const auto digit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
            while (i < a.size() && j < b.size()) {
                if (digit(a[i]) && digit(b[j])) {
                    // Leading zeros are skipped first, so "007" is left with the single digit 7
                    // and equals "7".
                    std::size_t ie = i, je = j;
                    while (ie < a.size() && a[ie] == U'0') ++ie;
                    while (je < b.size() && b[je] == U'0') ++je;
                    std::size_t ae = ie, be = je;
                    while (ae < a.size() && digit(a[ae])) ++ae;
                    while (be < b.size() && digit(b[be])) ++be;
                    // Without leading zeros the run with more digits is the larger number: 10 has
                    // two and 2 has one. Runs of equal length are decided by the first differing
                    // digit, so no number is ever computed.
                    if (ae - ie != be - je)
                        return ae - ie < be - je ? -1 : 1;
                    for (; ie < ae; ++ie, ++je) {
                        if (a[ie] != b[je])
                            return a[ie] < b[je] ? -1 : 1;
                    }
                    i = ae, j = be;
                    continue;
                }
                // A digit run sorts as '0' against a letter.
                const char32_t ca = digit(a[i]) ? U'0' : a[i], cb = digit(b[j]) ? U'0' : b[j];
                if (ca != cb)
                    return ca < cb ? -1 : 1;
                ++i, ++j;
            }
            // One side is used up and no difference was found, so the side with something left
            // sorts last.
            return i < a.size() ? 1 : (j < b.size() ? -1 : 0);
        };
        // toUcs4() joins surrogate pairs, so the comparison sees whole characters.
        const auto codePoints = [](const QString &s) {
            Units out;
            for (char32_t c : s.toUcs4())
                out.push_back(c);
            return out;
        };
        // Decomposing first separates the marks so that they can be dropped: "é" becomes "e" and
        // "й" becomes "и". A letter without a decomposition, such as "ø", stays itself.
        const auto base = [&](const QString &s) {
            QString stripped;
            for (QChar c : s.normalized(QString::NormalizationForm_D)) {
                if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_SpacingCombining
                    && c.category() != QChar::Mark_Enclosing)
                    stripped.append(c);
            }
            return codePoints(stripped.toCaseFolded());
        };
        const auto reference = [&](const QString &a, const QString &b) {
            if (const int c = natural(base(a), base(b)))
                return c;
            const Units fa = codePoints(a.toCaseFolded()), fb = codePoints(b.toCaseFolded());
            // A name is plain if folding alone already gives its base form. "E" is plain and "é"
            // is not, so "E" comes first although both have the base "e".
            const bool plainA = base(a) == fa, plainB = base(b) == fb;
            if (plainA != plainB)
                return plainA ? -1 : 1;
            return natural(fa, fb);
        };

        const QStringList words = {u"e"_s, u"E"_s, u"é"_s, u"É"_s, u"è"_s, u"ê"_s, u"f"_s, u"z"_s,
            u"Ž"_s, u"ž"_s, u"е"_s, u"Е"_s, u"ё"_s, u"Ё"_s, u"ж"_s, u"я"_s, u"Я"_s, u"й"_s, u"и"_s,
            u"e\u0301"_s, u"2"_s, u"10"_s, u"007"_s, u" "_s, u"_"_s, u"ß"_s, u"ss"_s, u"Å"_s, u"a"_s,
            u"ø"_s, u"o"_s, u"ő"_s, u"ю"_s, u"Ω"_s, u"ω"_s, u"ώ"_s};
        QStringList names;
        // Each of the 36 words is used alone and with four endings, 180 names in all. The ending
        // "1" also lengthens digit runs, so "2" becomes "21" and "007" becomes "0071".
        for (const QString &a : words) {
            names.append(a);
            for (const QString &b : {u"e"_s, u"ё"_s, u"1"_s, u"é9"_s})
                names.append(a + b);
        }
        // All 32400 ordered pairs are tried, each name against itself included, so both directions
        // and equality are covered.
        for (const QString &a : names) {
            for (const QString &b : names) {
                std::string ka, kb;
                text::appendNaturalKeyBytes(a.toUtf8(), ka);
                text::appendNaturalKeyBytes(b.toUtf8(), kb);
                const int got = ka.compare(kb);
                const int expected = reference(a, b);
                if ((got < 0 ? -1 : (got > 0 ? 1 : 0)) != expected)
                    QFAIL(qPrintable(u"\"%1\" against \"%2\": expected %3"_s.arg(a, b).arg(expected)));
            }
        }
    }

    // The table-driven folding of two-byte characters gives what the full
    // normalisation gives, for each character alone and next to ASCII and a
    // combining mark.
    void foldTableAgreesWithNormalisation()
    {
        std::u32string folded;
        // 0x80 to 0x7FF is exactly the range that UTF-8 encodes in two bytes, and each value fits
        // in one QChar.
        for (char32_t c = 0x80; c < 0x800; ++c) {
            const QString one{QChar(char16_t(c))};
            for (const QString &s : {one, u"A"_s + one + u"\u0301z"_s, u"\u0308"_s + one + one}) {
                // The same buffer is used for every call and compared as a whole below, so each
                // call must replace what the last one left there.
                QVERIFY(text::foldUtf8ForMatching(s.toUtf8(), folded));
                if (folded != text::toCodePoints(text::foldedForMatching(s)))
                    QFAIL(qPrintable(u"U+%1 folds differently"_s.arg(uint(c), 4, 16, QChar(u'0'))));
            }
            // A character that never case-maps to ASCII lowers to no ASCII.
            if (text::isSimpleNonAscii(one.toUtf8())) {
                for (QChar u : text::lowered(one))
                    QVERIFY(u.unicode() >= 0x80);
            }
        }
        QVERIFY(!text::foldUtf8ForMatching("caf\xE9", folded));          // invalid UTF-8
        // A refusal does not mean bad input: these three bytes are valid UTF-8.
        QVERIFY(!text::foldUtf8ForMatching("\xE2\x84\xAA", folded));   // U+212A, three bytes
        QVERIFY(!text::isSimpleNonAscii("plain"));
        QVERIFY(!text::isSimpleNonAscii("\xC5\xBF"));   // U+017F folds to "s"
        QVERIFY(!text::isSimpleNonAscii("\xC4\xB0"));   // U+0130 lowers to "i" and a mark
        QVERIFY(text::isSimpleNonAscii("\xD0\x81.txt")); // Ё.txt
    }

    // A pattern must cover the whole candidate. A star stands for any number of characters, none
    // included, and a question mark for exactly one, counted as the reader sees it: "e" with
    // U+0301 is one, and so is an emoji.
    void wildcard_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("expected");
        QTest::newRow("diacritics and case ignored") << u"caf?"_s << u"CAFÉ"_s << true;
        QTest::newRow("plain letter") << u"caf?"_s << u"cafe"_s << true;
        QTest::newRow("accent in pattern") << u"café"_s << u"CAFE"_s << true;
        QTest::newRow("decomposed accent is one character") << u"caf?"_s << u"cafe\u0301"_s << true;
        QTest::newRow("star suffix") << u"*.tmp"_s << u"A.TMP"_s << true;
        QTest::newRow("whole text") << u"*.tmp"_s << u"a.tmp.bak"_s << false;
        QTest::newRow("question mark is one character") << u"Icon?"_s << u"Icons"_s << true;
        QTest::newRow("too short") << u"Icon?"_s << u"Icon"_s << false;
        QTest::newRow("too long") << u"Icon?"_s << u"Iconss"_s << false;
        QTest::newRow("several stars") << u"a*b*c"_s << u"aXXbYYc"_s << true;
        QTest::newRow("several stars, no end") << u"a*b*c"_s << u"aXXbYY"_s << false;
        QTest::newRow("star matches empty") << u"*"_s << u""_s << true;
        QTest::newRow("question needs one") << u"?"_s << u""_s << false;
        QTest::newRow("astral character is one") << u"?"_s << u"\U0001F600"_s << true;
        QTest::newRow("brackets are literal") << u"[a]"_s << u"a"_s << false;
        QTest::newRow("Cyrillic") << u"отч?т*"_s << u"ОТЧЁТ.txt"_s << true;
        // Eight stars against 2000 letters without a "b": a matcher that retries every split
        // between the stars would hardly finish, so the row checks the running time as well as the
        // answer.
        QTest::newRow("many stars stay fast")
            << u"*a*a*a*a*a*a*a*b"_s << QString(2000, u'a') << false;
    }

    void wildcard()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, candidate);
        QFETCH(bool, expected);
        QCOMPARE(text::wildcardMatch(pattern, candidate), expected);
    }

    // The expected value is the index of the last dot, 5 in "a.tar.gz", or -1 if that dot is
    // missing, first or last in the name.
    void extensionDot_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("dot");
        QTest::newRow("plain") << u"a.txt"_s << 1;
        QTest::newRow("last") << u"a.tar.gz"_s << 5;
        QTest::newRow("leading only") << u".env"_s << -1;
        QTest::newRow("trailing") << u"a."_s << -1;
        QTest::newRow("none") << u"README"_s << -1;
        QTest::newRow("dot alone") << u"."_s << -1;
    }

    void extensionDot()
    {
        QFETCH(QString, name);
        QFETCH(int, dot);
        QCOMPARE(text::extensionDotIndex(QStringView(name)), qsizetype(dot));
        // The byte variant gives an offset in bytes. It equals the QString index here because
        // these names are ASCII; in "é.x" the dot is at 1 in UTF-16 but at 2 in UTF-8.
        QCOMPARE(text::extensionDotIndex(QByteArrayView(name.toUtf8())), qsizetype(dot));
    }
};

QTEST_APPLESS_MAIN(TestText)
#include "tst_text.moc"
