#include "core/editor/FieldFilter.h"

namespace {

inline char16_t Fold(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

constexpr char16_t Global[] = u"global";
constexpr QStringView GlobalView(Global, 6);

} // namespace

QString FoldAsciiLower(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        c = QChar(Fold(c.unicode()));
    return out;
}

namespace {

// A needle folded once, with both forms of its first character, so that the
// scan over a line only folds where that character is found.
class FoldedNeedle {
public:
    explicit FoldedNeedle(QStringView needle) : Text(FoldAsciiLower(needle.toString())) {
        if (!Text.isEmpty()) {
            Lower = Text.at(0).unicode();
            Upper = (Lower >= u'a' && Lower <= u'z') ? char16_t(Lower - 32) : Lower;
        }
    }
    bool In(QStringView line) const {
        const qsizetype n = Text.size();
        if (n == 0)
            return true;
        const qsizetype last = line.size() - n;
        const char16_t* l = reinterpret_cast<const char16_t*>(line.data());
        const char16_t* f = reinterpret_cast<const char16_t*>(Text.constData());
        for (qsizetype i = 0; i <= last; ++i) {
            if (l[i] != Lower && l[i] != Upper)
                continue;
            qsizetype j = 1;
            while (j < n && Fold(l[i + j]) == f[j])
                ++j;
            if (j == n)
                return true;
        }
        return false;
    }

private:
    QString Text;
    char16_t Lower = 0, Upper = 0;
};

const FoldedNeedle& GlobalNeedle() {
    static const FoldedNeedle needle(GlobalView);
    return needle;
}

// Whether a line is listed under one filter text, folded once. The typed
// text is searched first: when it matches, "global" is not needed.
class Listing {
public:
    explicit Listing(QStringView filter) : Typed(filter), Everything(filter.isEmpty()) {}
    bool operator()(QStringView line) const {
        return Everything || Typed.In(line) || GlobalNeedle().In(line);
    }

private:
    FoldedNeedle Typed;
    bool Everything;
};

} // namespace

bool ContainsFolded(QStringView line, QStringView needle) {
    return FoldedNeedle(needle).In(line);
}

bool FieldLineListed(QStringView line, QStringView filter) {
    return Listing(filter)(line);
}

QStringList FilterFieldLines(const QStringList& master, const QString& filter) {
    // Lines are copied only from the first one left out: a filter that lists
    // every line (an early keystroke, a letter all lines have) hands back the
    // master list itself, shared, instead of 10,000 copied entries.
    const Listing listed(filter);
    qsizetype i = 0;
    while (i < master.size() && listed(master.at(i)))
        ++i;
    if (i == master.size())
        return master;
    QStringList out = master.mid(0, i);
    for (++i; i < master.size(); ++i)
        if (listed(master.at(i)))
            out.append(master.at(i));
    return out;
}
