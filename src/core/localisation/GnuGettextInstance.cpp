/*
 * Implements the translation engine. TDomain gives access to one domain's catalogue,
 * TGnuGettextInstance maps domains to catalogues and picks plural forms, and further code covers
 * per-class window-text settings and the retranslation of remembered object properties. A lookup
 * takes the translator's lookup mutex, finds or creates the domain and checks its cache. On a miss
 * it encodes the message as a UTF-8 key without CRs and asks the domain, which opens its MO
 * catalogue lazily on first use. Charset refusals are queued per thread and shown only after the
 * lock and any domain-list read are left. Retranslators record old property values and rewrite
 * them after a language change, and THookedObjects drops the records of destroyed objects.
 */
#include "core/localisation/GnuGettextInstance.h"

#include "core/localisation/FileLocator.h"
#include "core/localisation/GnuGettextErrors.h"
#include "core/localisation/MoFile.h"
#include "core/platform/Platform.h"
#include "core/support/DebugLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>
#include <QMetaProperty>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace GnuGettext {

// Absolute path of the program; set by StartRuntime and cleared by StopRuntime.
QString ProgramFilePath;
// Owned by the runtime; TGnuGettextInstance's default constructor throws while it is null.
TFileLocator* CatalogueLocator = nullptr;
// Domains that TranslateResourceText tries in list order, where the first one that changes a text
// wins; read under ResourceDomainsLock.
QStringList* ResourceDomains = nullptr;
std::shared_mutex* ResourceDomainsLock = nullptr;
// The matching list for window texts, walked by ComponentGettext under ComponentDomainsLock.
QStringList* ComponentDomains = nullptr;
std::shared_mutex* ComponentDomainsLock = nullptr;
// Non-null exactly while the runtime is started, and the target of every free lookup function.
TGnuGettextInstance* DefaultTranslator = nullptr;
// Each live TTP_Retranslator adds itself on construction and removes itself on destruction.
std::vector<TTP_Retranslator*>* RetranslatorRegistry = nullptr;
THookedObjects* HookedObjectRegistry = nullptr;
// Optional; called at the end of each translator's construction to add further class settings.
void (*ComponentDefaultsHook)(TGnuGettextInstance&) = nullptr;
// Optional; Execute uses it for string-list items whose object has no property by the remembered
// name.
void (*ItemTextsWriter)(QObject*, const QStringList&) = nullptr;

// ---------------------------------------------------------------- threads

namespace {
// Depth of locked lookups on this thread: a lookup that Qt starts from inside
// one (a log line, a box) gets its text back unchanged instead of a deadlock.
thread_local int LookupDepth = 0;
// Charset refusals met inside a locked lookup, shown once the lock is released.
thread_local QStringList PendingRefusals;
// Depth of domain-list reads on this thread: a refusal box met inside one waits
// too, since the box's own buttons read that list again.
thread_local int DomainListDepth = 0;

// Counts this thread's entries into Locked. dgettext sees a nonzero depth and returns the text
// unchanged instead of locking the same mutex again.
struct TLookupScope {
    TLookupScope() { ++LookupDepth; }
    ~TLookupScope() { --LookupDepth; }
    TLookupScope(const TLookupScope&) = delete;
    TLookupScope& operator=(const TLookupScope&) = delete;
};

// Whether this thread is not the user-interface thread.
bool OnWorkerThread() {
    // Without an application object there is no user-interface thread to hand work over to, so the
    // current thread counts as that thread.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() != app->thread();
}

// The debug log and its window belong to the user-interface thread; lines
// met on another thread are handed over to it.
void RuntimeLog(const QString& text, int level) {
    // The lambda captures text and level by value because it runs later, on the application
    // object's thread.
    if (OnWorkerThread())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [text, level] { DebugLog(text, level); },
            Qt::QueuedConnection);
    else
        DebugLog(text, level);
}

// Blocking box with only an OK button; reached only on the user-interface thread.
void ShowRefusal(const QString& text) {
    CurrentPlatform().MessageBox(BoxKind::Plain, QStringLiteral("Localization problem"), text,
                                 BtnOk, BtnOk);
}

// Shows the refusals of this thread's lookups; only the user-interface thread
// shows boxes, and only outside the lookup lock.
void FlushRefusals() {
    // Inside a lookup or a domain-list read the refusals stay queued; the enclosing Locked or
    // DomainListLocked calls this again on its way out.
    if (LookupDepth > 0 || DomainListDepth > 0 || PendingRefusals.isEmpty())
        return;
    // The queue is emptied before any box is shown, so a refusal raised while a box is open is
    // queued afresh instead of changing the list being walked.
    const QStringList texts = std::exchange(PendingRefusals, QStringList());
    for (const QString& text : texts) {
        if (OnWorkerThread())
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [text] { ShowRefusal(text); }, Qt::QueuedConnection);
        else
            ShowRefusal(text);
    }
}

// Runs F under a shared lock of a domain list, then shows any refusal it met.
template <class F> auto DomainListLocked(std::shared_mutex& lock, F&& f) {
    // Declared before the lock guard, so it is destroyed after it. The depth drops and refusals
    // are shown only once the shared lock is released, even when F throws.
    struct Flush {
        ~Flush() {
            --DomainListDepth;
            FlushRefusals();
        }
    } flush;
    ++DomainListDepth;
    std::shared_lock<std::shared_mutex> guard(lock);
    return f();
}

// Runs F under the lookup lock, then shows any refusal it met.
template <class F> auto Locked(std::mutex& lock, F&& f) {
    // Destruction runs in reverse order: the guard unlocks, then scope lowers LookupDepth, then
    // refusals are shown. A box that looks up texts therefore meets neither a held lock nor a
    // nonzero depth.
    struct Flush {
        ~Flush() { FlushRefusals(); }
    } flush;
    TLookupScope scope;
    std::lock_guard<std::mutex> guard(lock);
    return f();
}
} // namespace

// ---------------------------------------------------------------- plural rules

namespace {
// The absolute value; the integer minimum, which has none in 32 bits, counts as many.
quint32 Abs(qint32 n) {
    // -3 gives 3; the minimum, -2147483648, gives 2147483648, which every rule below treats as a
    // large count.
    return n < 0 ? quint32(0) - quint32(n) : quint32(n);
}

// For languages with a single form: index 0 for every number.
int PluralNone(qint32) {
    return 0;
}
// 0 and 1 take form 0, and 2 and up take form 1.
int PluralFrench(qint32 number) {
    return Abs(number) > 1 ? 1 : 0;
}
// 21 gives 0, 11 gives 1 and 0 gives 2.
int PluralLatvian(qint32 number) {
    const quint32 n = Abs(number);
    return n % 10 == 1 && n % 100 != 11 ? 0 : n != 0 ? 1 : 2;
}
// 1 gives 0 and 2 gives 1; every other number, 0 included, gives 2.
int PluralIrish(qint32 number) {
    const quint32 n = Abs(number);
    return n == 1 ? 0 : n == 2 ? 1 : 2;
}
// 31 gives 0 and 22 gives 1; 12 and 10 give 2.
int PluralLithuanian(qint32 number) {
    const quint32 n = Abs(number);
    if (n % 10 == 1 && n % 100 != 11)
        return 0;
    return n % 10 >= 2 && (n % 100 < 10 || n % 100 >= 20) ? 1 : 2;
}
// 21 gives 0 and 23 gives 1; 12 and 25 give 2.
int PluralRussian(qint32 number) {
    const quint32 n = Abs(number);
    if (n % 10 == 1 && n % 100 != 11)
        return 0;
    return n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20) ? 1 : 2;
}
// 1 gives 0, 2 to 4 give 1, and 0 or 5 upward give 2.
int PluralCzech(qint32 number) {
    const quint32 n = Abs(number);
    return n == 1 ? 0 : n >= 2 && n <= 4 ? 1 : 2;
}
// Unlike the Russian rule, only 1 itself takes form 0: 21 gives 2 while 22 gives 1.
int PluralPolish(qint32 number) {
    const quint32 n = Abs(number);
    if (n == 1)
        return 0;
    return n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20) ? 1 : 2;
}
// Only the last two digits count: 101 gives 0, 102 gives 1, 203 gives 2, and 5 or 11 give 3.
int PluralSlovenian(qint32 number) {
    const quint32 n = Abs(number) % 100;
    return n == 1 ? 0 : n == 2 ? 1 : n == 3 || n == 4 ? 2 : 3;
}
} // namespace

// Only 1 and -1 take form 0, so 0 takes the plural. dngettext also falls back to this rule for
// untranslated texts.
int GetPluralForm2EN(qint32 Number) {
    return Abs(Number) == 1 ? 0 : 1;
}

// The full code is checked before the two-letter prefix, since other "pt" codes fall through to
// the English rule.
TGetPluralForm PluralRuleFor(const QString& languageCode) {
    if (languageCode.compare(QLatin1String("pt_br"), Qt::CaseInsensitive) == 0)
        return PluralFrench;
    // Only the first two letters decide, in any case: "ru_RU", "RU" and "ru" all pick the Russian
    // rule, and an unknown code gets the English rule.
    const QString l = languageCode.left(2).toLower();
    if (l == u"hu" || l == u"ko" || l == u"zh" || l == u"ja" || l == u"tr")
        return PluralNone;
    if (l == u"fr" || l == u"fa")
        return PluralFrench;
    if (l == u"lv")
        return PluralLatvian;
    if (l == u"ga")
        return PluralIrish;
    if (l == u"lt")
        return PluralLithuanian;
    if (l == u"ru" || l == u"uk" || l == u"hr")
        return PluralRussian;
    if (l == u"cs" || l == u"sk")
        return PluralCzech;
    if (l == u"pl")
        return PluralPolish;
    if (l == u"sl")
        return PluralSlovenian;
    return GetPluralForm2EN;
}

QString SystemLanguageCode() {
    const QLocale locale = QLocale::system();
    // languageToCode can give a three-letter code and the territory code can be empty; either case
    // ends in "C".
    QString language = QLocale::languageToCode(locale.language());
    const QString country = QLocale::territoryToCode(locale.territory());
    if (language.size() == 2 && country.size() == 2) {
        // A Norwegian locale in Norway thus gives "nb_NO" rather than "no_NO".
        if (language.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
            language = QStringLiteral("nb");
        return language + QLatin1Char('_') + country;
    }
    return QStringLiteral("C");
}

// ---------------------------------------------------------------- line breaks

namespace {
// MsgId as UTF-8 without CRs, into Out (at least 3 bytes per UTF-16 unit).
// Built in place rather than through QString::toUtf8, which allocates on
// every lookup: bench_localisation's gettext figure (target: three times a
// hash-map lookup) runs through here.
size_t EncodeKey(const QString& text, char* out) {
    // Writes one byte per ASCII unit, two below 0x800, four per valid surrogate pair and three
    // otherwise, so three bytes per unit always suffice. CR units are dropped, so "a\r\nb" encodes
    // as a, LF, b. Returns the number of bytes written.
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    char* o = out;
    for (qsizetype i = 0; i < n; ++i) {
#ifdef __SSE2__
        // Messages are mostly ASCII: eight units without CR or a high bit at a time.
        while (i + 8 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            // A unit is ASCII when masking off its low seven bits leaves zero. Each 16-bit compare
            // sets two mask bits, so eight passing units give 0xFFFF.
            const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))),
                                                  _mm_setzero_si128());
            const __m128i cr = _mm_cmpeq_epi16(v, _mm_set1_epi16('\r'));
            if (_mm_movemask_epi8(_mm_andnot_si128(cr, ascii)) != 0xFFFF)
                break;
            // Packs the eight units to bytes and stores exactly eight bytes, well within the room
            // reserved for them.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
            o += 8;
            i += 8;
        }
        // The block loop may have consumed the whole string; without this break the scalar step
        // would read past the end.
        if (i == n)
            break;
#endif
        const char32_t c = s[i];
        if (c < 0x80) {
            if (c != '\r')
                *o++ = char(c);
        } else if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 &&
                   s[i + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written
            // as four bytes.
            const char32_t u = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            // Skips the low half, which the loop would otherwise encode again as an unpaired
            // surrogate.
            ++i;
            *o++ = char(0xF0 | (u >> 18));
            *o++ = char(0x80 | ((u >> 12) & 0x3F));
            *o++ = char(0x80 | ((u >> 6) & 0x3F));
            *o++ = char(0x80 | (u & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // An unpaired surrogate cannot be encoded: the replacement character.
            *o++ = char(0xEF);
            *o++ = char(0xBF);
            *o++ = char(0xBD);
        } else {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        }
    }
    return size_t(o - out);
}

// Whether R holds an LF; inline, as translations are short and a library
// call costs more than the search.
bool HasLineFeed(std::string_view r) {
    size_t i = 0;
#ifdef __SSE2__
    // Sixteen bytes per step; the byte loop below finishes the remainder, or does all the work
    // without SSE2.
    for (; i + 16 <= r.size(); i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.data() + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))))
            return true;
    }
#endif
    for (; i < r.size(); ++i)
        if (r[i] == '\n')
            return true;
    return false;
}

QString DecodeWithLineBreaks(std::string_view r) {
    // Without an LF the bytes convert directly, with no copy.
    if (!HasLineFeed(r))
        return QString::fromUtf8(r.data(), qsizetype(r.size()));
    std::string out;
    // Leaves room for a few added CRs; more simply grows the string.
    out.reserve(r.size() + 16);
    for (size_t i = 0; i < r.size(); ++i) {
        // Inserts a CR before each LF that lacks one: "a\nb" becomes "a\r\nb", while "a\r\nb"
        // stays as it is.
        if (r[i] == '\n' && (i == 0 || r[i - 1] != '\r'))
            out += '\r';
        out += r[i];
    }
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

bool IsBlankOrControl(QChar c) {
    // Every code unit up to the space counts as trimmable, as do other Unicode control characters.
    return c.unicode() <= 0x20 || c.category() == QChar::Other_Control;
}

QString TrimBlanksAndControls(QStringView s) {
    qsizetype from = 0, to = s.size();
    while (from < to && IsBlankOrControl(s[from]))
        ++from;
    while (to > from && IsBlankOrControl(s[to - 1]))
        --to;
    return s.mid(from, to - from).toString();
}

QString WithDelimiter(const QString& folder) {
    // Adds a slash only when it is missing, so "locale" and "locale/" both become "locale/".
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}
} // namespace

QByteArray StripCarriageReturns(const QByteArray& text) {
    // Removes every CR, including CRs that are not followed by an LF.
    QByteArray out = text;
    out.replace('\r', QByteArray());
    return out;
}

QByteArray RestoreLineBreaks(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Applies the same rule as DecodeWithLineBreaks, on bytes: a CR goes only before an LF
        // that has none.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

// ---------------------------------------------------------------- TDomain

TDomain::TDomain(TFileLocator& locator) : FLocator(locator) {}

TDomain::~TDomain() {
    // Hands any open catalogue back to the locator, which gives out and takes back MO files.
    ReleaseCatalogue();
}

void TDomain::SetLanguageCode(const QString& code) {
    // Releasing also clears the cache and the open-failure flag, so the next Lookup tries the new
    // language's catalogue.
    ReleaseCatalogue();
    curlang = code;
}

void TDomain::SetFilename(const QString& fileName) {
    // A specific file replaces the folder search in OpenCatalogue; clearing vDirectory also makes
    // GetListOfLanguages report nothing.
    ReleaseCatalogue();
    vDirectory.clear();
    SpecificFilename = fileName;
}

void TDomain::AssignDirectory(const QString& directory) {
    // The reverse of SetFilename: the folder search applies again from the next lookup.
    vDirectory = WithDelimiter(directory);
    SpecificFilename.clear();
    ReleaseCatalogue();
}

bool TDomain::Exists(const QString& fileName) const {
    // Files embedded in the program, known to the locator, count as well as files on disk.
    return FLocator.FileExists(fileName) || QFileInfo(fileName).isFile();
}

// Picks the catalogue path, then opens it through the locator. With a folder, "de_AT" first tries
// <dir>de_AT/LC_MESSAGES/<domain>.mo and then <dir>de/LC_MESSAGES/<domain>.mo. Each failure sets
// FOpenHasFailedBefore, so Lookup does not retry until the catalogue is released.
void TDomain::OpenCatalogue() {
    QString fileName;
    if (!SpecificFilename.isEmpty()) {
        fileName = SpecificFilename;
        RuntimeLog(QStringLiteral("Domain %1 is bound to specific file %2").arg(Domain, fileName),
                   3);
    } else {
        // The code becomes part of a path: one that could leave the catalogue
        // folder selects no catalogue at all.
        if (curlang.contains(QLatin1Char('/')) || curlang.contains(QLatin1Char('\\')) ||
            curlang.contains(QLatin1String(".."))) {
            RuntimeLog(QStringLiteral("Domain %1: the language code \"%2\" holds a path separator "
                                      "or \"..\"; no catalogue is used.")
                           .arg(Domain, curlang),
                       0);
            FOpenHasFailedBefore = true;
            return;
        }
        fileName =
            vDirectory + curlang + QStringLiteral("/LC_MESSAGES/") + Domain + QStringLiteral(".mo");
        if (FLocator.FileExists(fileName)) {
            RuntimeLog(QStringLiteral("Domain %1 will attempt to use this embedded file: %2")
                           .arg(Domain, fileName),
                       3);
        } else if (QFileInfo(fileName).isFile()) {
            RuntimeLog(
                QStringLiteral(
                    "Domain %1 will attempt to use this file that was found on the file system: %2")
                    .arg(Domain, fileName),
                3);
        } else {
            RuntimeLog(QStringLiteral(
                           "Domain %1: File does not exist, neither embedded or in file system: %2")
                           .arg(Domain, fileName),
                       3);
            // Falls back to the first two letters of the code, for example "pt_BR" to "pt"; the
            // existence check below decides whether that file is used.
            fileName = vDirectory + curlang.left(2) + QStringLiteral("/LC_MESSAGES/") + Domain +
                       QStringLiteral(".mo");
            RuntimeLog(
                QStringLiteral("Domain %1 will attempt to use this file: %2").arg(Domain, fileName),
                3);
        }
    }
    if (!Exists(fileName)) {
        RuntimeLog(QStringLiteral("Domain %1 failed to locate the file: %2").arg(Domain, fileName),
                   0);
        FOpenHasFailedBefore = true;
        return;
    }
    RuntimeLog(QStringLiteral("Domain %1 now accesses the file.").arg(Domain), 3);
    mofile = FLocator.GetMoFile(fileName);
    // The catalogue was written in the other byte order; this is logged at the warning level 0.
    if (mofile->doswap())
        RuntimeLog(QStringLiteral(".mo file is swapped (comes from another CPU architecture)"), 0);
    const QString contentType = GetTranslationProperty(QStringLiteral("Content-Type"));
    // The header is matched case-insensitively, so "charset=utf-8" passes. A catalogue without the
    // header, or without the charset in it, is refused.
    if (!contentType.toUpper().contains(QLatin1String("CHARSET=UTF-8"))) {
        ReleaseCatalogue();
        // Off before the box: its own buttons ask for Qt's texts again.
        Enabled = false;
        const QString text =
            QStringLiteral(
                "The translation for the language code %1 (in %2) does not have charset=utf-8 "
                "in its Content-Type. Translations are turned off.")
                .arg(curlang, fileName);
        RuntimeLog(text, 0);
        // Queued rather than shown: reached from a lookup, this runs under the lookup lock, so
        // FlushRefusals holds it until Locked has released that lock.
        PendingRefusals << text;
        FlushRefusals();
    }
}

void TDomain::Remember(const QString& msgId, const QString& text) {
    // Nothing is cached without an open catalogue or while disabled, so such texts are looked up
    // again later.
    if (!mofile || !Enabled)
        return;
    // A full cache is dropped as a whole rather than entry by entry, which keeps its size bounded.
    if (FRemembered.size() >= MaxRemembered)
        FRemembered.clear();
    FRemembered.Insert(msgId, text);
}

void TDomain::ReleaseCatalogue() {
    FRemembered.clear();
    if (mofile) {
        FLocator.ReleaseMoFile(mofile);
        mofile = nullptr;
    }
    FOpenHasFailedBefore = false;
}

std::string_view TDomain::Lookup(std::string_view key) {
    // When disabled or without a catalogue the key itself comes back, so callers detect
    // "untranslated" by comparing data pointers.
    if (!Enabled)
        return key;
    // The catalogue opens lazily on the first lookup after a change of language, folder or file.
    if (!mofile && !FOpenHasFailedBefore)
        OpenCatalogue();
    if (!mofile)
        return key;
    bool found = false;
    return mofile->Lookup(key, found);
}

QByteArray TDomain::gettext(const QByteArray& key) {
    const std::string_view r = Lookup(std::string_view(key.constData(), size_t(key.size())));
    // The same pointer means Lookup handed the key back, so the key is returned without a copy.
    if (r.data() == key.constData())
        return key;
    return QByteArray(r.data(), qsizetype(r.size()));
}

// The header is the translation of the empty message. Each line is compared case-insensitively
// with "NAME: ", so for "Content-Type" the line "content-type: text/plain; charset=UTF-8" yields
// "text/plain; charset=UTF-8". Lines may end in CR, LF or CRLF, and no match gives an empty
// string.
QString TDomain::GetTranslationProperty(const QString& propertyName) {
    const QString prefix = propertyName.toUpper() + QStringLiteral(": ");
    const QString header = QString::fromUtf8(gettext(QByteArray()));
    qsizetype start = 0;
    while (start < header.size()) {
        qsizetype end = start;
        while (end < header.size() && header[end] != u'\r' && header[end] != u'\n')
            ++end;
        const QStringView line = QStringView(header).mid(start, end - start);
        // The length test comes first so that a short line cannot pass a truncated prefix.
        if (line.size() >= prefix.size() && line.left(prefix.size()).toString().toUpper() == prefix)
            return TrimBlanksAndControls(line.mid(prefix.size()));
        // Steps past one CR, one LF or one CR-LF pair, so that an empty line is not skipped along
        // with its neighbour.
        start = end;
        if (start < header.size() && header[start] == u'\r')
            ++start;
        if (start < header.size() && header[start] == u'\n')
            ++start;
    }
    return QString();
}

// Collects the language codes for which this domain's catalogue exists, both as folders under
// vDirectory and as embedded files, without duplicates.
void TDomain::GetListOfLanguages(QStringList& list) {
    list.clear();
    // A domain bound to a single file has no language folders.
    if (vDirectory.isEmpty())
        return;
    const QString tail = QStringLiteral("/LC_MESSAGES/") + Domain + QStringLiteral(".mo");
    // Hidden and system folders are listed too.
    const QStringList folders =
        QDir(vDirectory).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& folder : folders) {
        if (QFileInfo(vDirectory + folder + tail).isFile()) {
            const QString code = folder.toLower();
            if (!list.contains(code))
                list << code;
        }
    }
    const QString dir = vDirectory.toUpper();
    const QString upperTail = tail.toUpper();
    for (const auto& [name, info] : FLocator.EmbeddedFiles()) {
        (void)info;
        // Embedded names are relative to the locator's base directory. Paths are compared
        // upper-cased, so the match ignores case.
        const QString full = (FLocator.BaseDirectory() + name).toUpper();
        // The length test keeps the code between the folder and the tail nonempty.
        if (full.size() > dir.size() + upperTail.size() && full.startsWith(dir) &&
            full.endsWith(upperTail)) {
            const QString middle =
                full.mid(dir.size(), full.size() - dir.size() - upperTail.size()).toLower();
            // A middle of "DE_AT" becomes "de_at" and then "de_" plus "AT", giving "de_AT".
            const QString code = middle.left(3) + middle.mid(3).toUpper();
            if (!list.contains(code))
                list << code;
        }
    }
}

// ---------------------------------------------------------------- TGnuGettextInstance

namespace {
TFileLocator& RuntimeLocator() {
    // Throws EGGProgrammingError while the runtime is not started.
    if (!CatalogueLocator)
        throw EGGProgrammingError(QStringLiteral("The localisation runtime has not been started."));
    return *CatalogueLocator;
}
} // namespace

TGnuGettextInstance::TGnuGettextInstance() : TGnuGettextInstance(RuntimeLocator()) {}

TGnuGettextInstance::TGnuGettextInstance(TFileLocator& locator) : FLocator(locator) {
    TP_IgnoreList.sort();
    // Domains without their own binding look for catalogues under <base>locale/.
    FDefaultDomainDirectory = FLocator.BaseDirectory() + QStringLiteral("locale");
    // Sets curlang before the default domain is created below, so that domain starts with the
    // right language. An empty code means LANG, or else the system locale.
    UseLanguage(QString());
    bindtextdomain(QStringLiteral("default"), FDefaultDomainDirectory);
    textdomain(QStringLiteral("default"));
    // A component's name is never a text to translate. (Qt has no counterpart
    // of a collection item's property name.)
    TP_GlobalIgnoreClassProperty(&QObject::staticMetaObject, QStringLiteral("objectName"));
    // Runs last, so hooked settings find the default domain and the objectName entry already in
    // place.
    if (ComponentDefaultsHook)
        ComponentDefaultsHook(*this);
}

TGnuGettextInstance::~TGnuGettextInstance() {
    // Retranslators that outlive this translator keep a null Instance, and Execute then does
    // nothing.
    if (RetranslatorRegistry)
        for (TTP_Retranslator* r : *RetranslatorRegistry)
            if (r->Instance == this)
                r->Instance = nullptr;
    TP_IgnoreList.clear();
    TP_ClassHandling.clear();
    FTP_GlobalClassHandling.clear();
    domainlist.clear();
    fWhenNewLanguageListeners.clear();
}

namespace {
// An exact match wins over a case-insensitive one: with domains "app" and "App", the name "App"
// finds the second.
TDomain* FindIn(const std::vector<std::pair<QString, std::unique_ptr<TDomain>>>& list,
                const QString& Name) {
    for (const auto& [name, domain] : list)
        if (name == Name)
            return domain.get();
    for (const auto& [name, domain] : list)
        if (name.compare(Name, Qt::CaseInsensitive) == 0)
            return domain.get();
    return nullptr;
}

// Qt's and the windows' texts use LF alone: a translation keeps the line
// breaks of the text it replaces.
QString WithLineBreaksOf(const QString& original, QString translated) {
    // Only an original without any CR turns CRLF back into LF; an original with CRs keeps the
    // translation's CRLFs.
    if (!original.contains(QLatin1Char('\r')))
        translated.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return translated;
}
} // namespace

TDomain* TGnuGettextInstance::FindDomain(const QString& Name) const {
    // Takes the lock itself. FindOrCreateDomain does not, and each of its callers already runs
    // inside Locked.
    std::lock_guard<std::mutex> guard(FLookupLock);
    return FindIn(domainlist, Name);
}

// The caller must hold FLookupLock. A new domain gets the default folder and the current language.
// The unique_ptr keeps its address stable as domainlist grows, so the returned reference stays
// valid.
TDomain& TGnuGettextInstance::FindOrCreateDomain(const QString& Name) {
    if (TDomain* d = FindIn(domainlist, Name))
        return *d;
    auto domain = std::make_unique<TDomain>(FLocator);
    domain->Domain = Name;
    domain->AssignDirectory(FDefaultDomainDirectory);
    domain->SetLanguageCode(curlang);
    TDomain& result = *domain;
    domainlist.emplace_back(Name, std::move(domain));
    return result;
}

QString TGnuGettextInstance::gettext(const QString& MsgId) {
    // getcurrenttextdomain takes and releases the lock before dgettext takes it again, so the lock
    // is never nested.
    return dgettext(getcurrenttextdomain(), MsgId);
}

QString TGnuGettextInstance::ngettext(const QString& Singular, const QString& Plural,
                                      qint32 Number) {
    return dngettext(getcurrenttextdomain(), Singular, Plural, Number);
}

QString TGnuGettextInstance::dgettext(const QString& Domain, const QString& MsgId) {
    // A nested call on the same thread, made from inside a locked lookup, gets its text back
    // unchanged.
    if (!Enabled || LookupDepth > 0)
        return MsgId;
    return Locked(FLookupLock, [&] {
        TDomain& domain = FindOrCreateDomain(Domain);
        QString known;
        // A cache hit skips encoding and the catalogue search.
        if (domain.Remembered(MsgId, known))
            return known;
        // Up to 256 units fit the 768-byte stack buffer; longer messages use a heap buffer of
        // three bytes per unit.
        constexpr qsizetype StackUnits = 256;
        char stack[StackUnits * 3];
        std::string heap;
        char* buffer = stack;
        if (MsgId.size() > StackUnits) {
            heap.resize(size_t(MsgId.size()) * 3);
            buffer = heap.data();
        }
        const size_t length = EncodeKey(MsgId, buffer);
        // r points into the catalogue or back into buffer, so it is decoded before buffer goes out
        // of scope.
        const std::string_view r = domain.Lookup(std::string_view(buffer, length));
        // An empty translation of a text is no translation.
        QString text = r.empty() && length > 0 ? DecodeWithLineBreaks({buffer, length})
                                               : DecodeWithLineBreaks(r);
        // The cache is keyed by the original MsgId, CRs included, and holds the decoded text.
        domain.Remember(MsgId, text);
        return text;
    });
}

QString TGnuGettextInstance::dngettext(const QString& Domain, const QString& Singular,
                                       const QString& Plural, qint32 Number) {
    // "file" and "files" form the key "file\0files"; the catalogue's plural entry holds its forms
    // joined by NUL in the same way.
    const QString key = Singular + QChar(0) + Plural;
    const QString t = dgettext(Domain, key);
    // An untranslated key still holds the English pair, so the English rule picks from it.
    // Otherwise the current language's rule decides; under the Russian rule, 5 takes the third
    // form.
    const int index = t == key ? GetPluralForm2EN(Number) : CurrentPluralRule()(Number);
    const QStringList parts = t.split(QChar(0));
    // An index beyond the forms present falls back to the last form.
    return parts.value(index, parts.last());
}

TGetPluralForm TGnuGettextInstance::CurrentPluralRule() const {
    // Locked because UseLanguage replaces the rule from any thread.
    std::lock_guard<std::mutex> guard(FLookupLock);
    return curGetPluralForm;
}

QString TGnuGettextInstance::GetCurrentLanguage() const {
    std::lock_guard<std::mutex> guard(FLookupLock);
    return curlang;
}

QString TGnuGettextInstance::getcurrenttextdomain() const {
    std::lock_guard<std::mutex> guard(FLookupLock);
    return curmsgdomain;
}

void TGnuGettextInstance::NotifyLanguageListeners(const QString& LanguageCode) {
    // A copy, so that a listener may unregister itself.
    const auto listeners = fWhenNewLanguageListeners;
    for (const auto& l : listeners)
        l->LanguageChanged(LanguageCode);
}

// Does nothing here; textdomain calls it after the domain is set and outside the lock.
void TGnuGettextInstance::AfterTextDomainChange(const QString&) {}

void TGnuGettextInstance::AfterDomainDirectoryChange(const QString&, const QString&) {}

void TGnuGettextInstance::textdomain(const QString& Domain) {
    {
        // The scope ends before the hook runs, so the hook may look up texts.
        std::lock_guard<std::mutex> guard(FLookupLock);
        curmsgdomain = Domain;
    }
    AfterTextDomainChange(Domain);
}

void TGnuGettextInstance::bindtextdomain(const QString& Domain, const QString& Directory) {
    // AssignDirectory adds the delimiter again, which changes nothing, since it is added only when
    // missing.
    Locked(FLookupLock,
           [&] { FindOrCreateDomain(Domain).AssignDirectory(WithDelimiter(Directory)); });
    AfterDomainDirectoryChange(Domain, Directory);
}

void TGnuGettextInstance::bindtextdomainToFile(const QString& Domain, const QString& FileName) {
    Locked(FLookupLock, [&] { FindOrCreateDomain(Domain).SetFilename(FileName); });
}

void TGnuGettextInstance::UseLanguage(const QString& LanguageCode) {
    // An empty code means LANG, or else the system locale, with any encoding suffix cut:
    // "de_DE.UTF-8" becomes "de_DE". An explicit code is used as given.
    QString code = LanguageCode;
    if (code.isEmpty()) {
        code = qEnvironmentVariable("LANG");
        if (code.isEmpty())
            code = SystemLanguageCode();
        const qsizetype dot = code.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            code = code.left(dot);
    }
    // Each domain's SetLanguageCode drops its catalogue and cache, so the next lookup opens the
    // new language's file.
    Locked(FLookupLock, [&] {
        curlang = code;
        for (auto& [name, domain] : domainlist) {
            (void)name;
            domain->SetLanguageCode(curlang);
        }
        // The plural rule follows the code's first two letters, as in PluralRuleFor.
        curGetPluralForm = PluralRuleFor(curlang);
    });
    // Outside the lock: listeners may look texts up.
    NotifyLanguageListeners(code);
}

void TGnuGettextInstance::RegisterWhenNewLanguageListener(const TLanguageListenerRef& Listener) {
    fWhenNewLanguageListeners.push_back(Listener);
}

void TGnuGettextInstance::UnregisterWhenNewLanguageListener(const TLanguageListenerRef& Listener) {
    // Removes only the first equal reference; an unknown listener is ignored.
    const auto it =
        std::find(fWhenNewLanguageListeners.begin(), fWhenNewLanguageListeners.end(), Listener);
    if (it != fWhenNewLanguageListeners.end())
        fWhenNewLanguageListeners.erase(it);
}

QString TGnuGettextInstance::GetTranslationProperty(const QString& PropertyName) {
    return Locked(FLookupLock, [&] {
        // Reads the header of the current domain, creating that domain if it does not exist yet.
        return FindOrCreateDomain(curmsgdomain).GetTranslationProperty(PropertyName);
    });
}

QString TGnuGettextInstance::GetTranslatorNameAndEmail() {
    return GetTranslationProperty(QStringLiteral("LAST-TRANSLATOR"));
}

void TGnuGettextInstance::GetListOfLanguages(const QString& Domain, QStringList& List) {
    Locked(FLookupLock, [&] { FindOrCreateDomain(Domain).GetListOfLanguages(List); });
}

QString TGnuGettextInstance::ComponentText(const QString& Domain, const QString& Value) {
    // An empty domain goes through the component domain list; an explicit domain asks only that
    // domain.
    const QString t = Domain.isEmpty() ? ComponentGettext(*this, Value) : dgettext(Domain, Value);
    // An empty result, such as a translation to nothing, leaves Value in place.
    if (t.isEmpty())
        return Value;
    return WithLineBreaksOf(Value, t);
}

QString TGnuGettextInstance::ComponentTextOf(const QString& Domain, const QString& Value) {
    return ComponentText(Domain, Value);
}

QString ComponentGettext(TGnuGettextInstance& Instance, const QString& Text) {
    // Before the runtime's lists exist, only the current domain is asked.
    if (!ComponentDomainsLock || !ComponentDomains)
        return Instance.gettext(Text);
    return DomainListLocked(*ComponentDomainsLock, [&] {
        QString r = Text;
        // Tries each domain in list order and stops at the first result that differs from Text.
        for (const QString& domain : *ComponentDomains) {
            r = Instance.dgettext(domain, Text);
            if (r != Text)
                break;
        }
        return r;
    });
}

QString TranslateResourceText(const QString& Text) {
    // Empty texts, and any text while the runtime is not started, come back unchanged.
    if (Text.isEmpty() || !ResourceDomainsLock)
        return Text;
    return DomainListLocked(*ResourceDomainsLock, [&] {
        // Read under the list lock, so an empty DefaultTranslator simply returns the text.
        TGnuGettextInstance* instance = DefaultTranslator;
        QString r = Text;
        if (!instance || !ResourceDomains)
            return r;
        for (const QString& domain : *ResourceDomains) {
            r = instance->dgettext(domain, Text);
            if (r != Text)
                break;
        }
        return r;
    });
}

// ---------------------------------------------------------------- window-text settings

namespace {
using TClassList = std::vector<TClassMode>;

// Matches the exact class only; an entry for an ancestor does not count.
TClassList::iterator Matching(TClassList& list, const QMetaObject* cls) {
    return std::find_if(list.begin(), list.end(),
                        [cls](const TClassMode& m) { return m.HClass == cls; });
}

// The first entry for an ancestor of Cls: a new entry for Cls goes before it,
// so that a walk from the front meets the most derived class first.
TClassList::iterator FirstAncestor(TClassList& list, const QMetaObject* cls) {
    // inherits is true for the class itself, hence the explicit exclusion.
    return std::find_if(list.begin(), list.end(), [cls](const TClassMode& m) {
        return m.HClass != cls && cls->inherits(m.HClass);
    });
}

void InsertMode(TClassList& list, TClassMode mode) {
    // The list [QPushButton, QWidget] takes QAbstractButton before QWidget, since QWidget is its
    // first ancestor. A class with no listed ancestor goes at the end.
    const auto at = FirstAncestor(list, mode.HClass);
    list.insert(at, std::move(mode));
}

void NeedClass(const QMetaObject* cls) {
    // A null class throws rather than being stored.
    if (!cls)
        throw EGGProgrammingError(QStringLiteral("A class is needed here."));
}

void AddSorted(QStringList& list, const QString& name) {
    // Binary search keeps the list sorted case-insensitively; callers check for duplicates first.
    const auto pos =
        std::lower_bound(list.begin(), list.end(), name, [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
    list.insert(pos, name);
}

bool ContainsName(const QStringList& list, const QString& name) {
    return list.contains(name, Qt::CaseInsensitive);
}

QString ClassName(const QMetaObject* cls) {
    return QString::fromLatin1(cls->className());
}
} // namespace

bool TGnuGettextInstance::TP_TryGlobalIgnoreClass(const QMetaObject* IgnClass) {
    NeedClass(IgnClass);
    // Any entry for the class makes this return false, including one with ignored properties or a
    // handler.
    if (Matching(FTP_GlobalClassHandling, IgnClass) != FTP_GlobalClassHandling.end())
        return false;
    InsertMode(FTP_GlobalClassHandling, TClassMode{IgnClass, {}, {}});
    return true;
}

void TGnuGettextInstance::TP_GlobalIgnoreClass(const QMetaObject* IgnClass) {
    // The throwing form of TP_TryGlobalIgnoreClass.
    if (!TP_TryGlobalIgnoreClass(IgnClass))
        throw EGGProgrammingError(
            QStringLiteral("You cannot add a class to the ignore list that is already on that "
                           "list: %1. You should keep all TP_Global functions in one place in "
                           "your source code.")
                .arg(ClassName(IgnClass)));
}

void TGnuGettextInstance::TP_GlobalIgnoreClassProperty(const QMetaObject* IgnClass,
                                                       const QString& PropertyName) {
    NeedClass(IgnClass);
    // Names are stored upper-cased, so later matches ignore case.
    const QString name = PropertyName.toUpper();
    // Walks from the front. The class's own entry gets the property, and a duplicate is quietly
    // skipped. An ancestor's entry met first gets a new entry inserted before it, and with neither
    // the entry is appended.
    for (auto it = FTP_GlobalClassHandling.begin(); it != FTP_GlobalClassHandling.end(); ++it) {
        if (it->HClass == IgnClass) {
            if (it->SpecialHandler)
                throw EGGProgrammingError(QStringLiteral(
                    "You cannot ignore a class property for a class that has a handler set."));
            if (!ContainsName(it->PropertiesToIgnore, name))
                AddSorted(it->PropertiesToIgnore, name);
            return;
        }
        if (IgnClass->inherits(it->HClass)) {
            FTP_GlobalClassHandling.insert(it, TClassMode{IgnClass, {}, QStringList{name}});
            return;
        }
    }
    FTP_GlobalClassHandling.push_back(TClassMode{IgnClass, {}, QStringList{name}});
}

void TGnuGettextInstance::TP_GlobalHandleClass(const QMetaObject* HClass,
                                               const TTranslator& Handler) {
    NeedClass(HClass);
    // Any earlier entry, whether it ignores the class, ignores properties or has a handler, blocks
    // a handler.
    if (Matching(FTP_GlobalClassHandling, HClass) != FTP_GlobalClassHandling.end())
        throw EGGProgrammingError(QStringLiteral(
            "You cannot set a handler for a class that has already been assigned otherwise."));
    InsertMode(FTP_GlobalClassHandling, TClassMode{HClass, Handler, {}});
}

void TGnuGettextInstance::TP_IgnoreClass(const QMetaObject* IgnClass) {
    NeedClass(IgnClass);
    if (Matching(TP_ClassHandling, IgnClass) != TP_ClassHandling.end())
        throw EGGProgrammingError(QStringLiteral("You cannot add a class to the ignore list that "
                                                 "is already on that list: %1.")
                                      .arg(ClassName(IgnClass)));
    InsertMode(TP_ClassHandling, TClassMode{IgnClass, {}, {}});
}

void TGnuGettextInstance::TP_IgnoreClassProperty(const QMetaObject* IgnClass,
                                                 const QString& PropertyName) {
    NeedClass(IgnClass);
    const QString name = PropertyName.toUpper();
    const auto it = Matching(TP_ClassHandling, IgnClass);
    if (it != TP_ClassHandling.end()) {
        if (it->SpecialHandler)
            throw EGGProgrammingError(QStringLiteral(
                "You cannot ignore a class property for a class that has a handler set."));
        // Unlike the global form, a repeated property throws.
        if (ContainsName(it->PropertiesToIgnore, name))
            throw EGGProgrammingError(QStringLiteral("String list does not allow duplicates"));
        AddSorted(it->PropertiesToIgnore, name);
        return;
    }
    InsertMode(TP_ClassHandling, TClassMode{IgnClass, {}, QStringList{name}});
}

void TGnuGettextInstance::TP_Ignore(QObject* AnObject, const QString& Name) {
    // Stored upper-cased in a list kept sorted and free of duplicates.
    const QString key = Name.toUpper();
    if (!TP_IgnoreList.contains(key)) {
        TP_IgnoreList << key;
        TP_IgnoreList.sort();
    }
    // Logged at level 4; a null object logs an empty class name.
    DebugLog(
        QStringLiteral("On object with class name %1, ignore is set on %2")
            .arg(AnObject ? QString::fromLatin1(AnObject->metaObject()->className()) : QString(),
                 key),
        4);
}

void TGnuGettextInstance::TP_Remember(QObject* AnObject, const QString& PropName,
                                      const QString& OldValue) {
    // Valid only while TP_Retranslator is set, that is, during the initial translation walk.
    if (!TP_Retranslator)
        throw EGGProgrammingError(
            QStringLiteral("You can only call TP_Remember when doing the initial translation "
                           "(TP_Retranslator is not set)."));
    TP_Retranslator->Remember(AnObject, PropName, OldValue);
}

// ---------------------------------------------------------------- retranslation

TTP_Retranslator::TTP_Retranslator(TGnuGettextInstance* instance) : Instance(instance) {
    // Registers itself so that a dying translator or object can reach it.
    if (RetranslatorRegistry)
        RetranslatorRegistry->push_back(this);
}

TTP_Retranslator::~TTP_Retranslator() {
    // Removes itself from the registry; if a walk left it as the translator's current
    // retranslator, that pointer is cleared as well.
    if (RetranslatorRegistry)
        std::erase(*RetranslatorRegistry, this);
    // A walk that ended with an error leaves its retranslator current; it
    // must not be used once gone.
    if (Instance && Instance->TP_Retranslator == this)
        Instance->TP_Retranslator = nullptr;
}

void TTP_Retranslator::Remember(QObject* obj, const QString& PropName, const QString& OldValue) {
    // A plain property item. Proxify makes sure the items of a destroyed object are forgotten.
    list.push_back(TTP_RetranslatorItem{obj, PropName, OldValue, {}, false});
    if (HookedObjectRegistry)
        HookedObjectRegistry->Proxify(obj);
}

void TTP_Retranslator::RememberLines(QObject* obj, const QString& PropName,
                                     const QStringList& OldLines) {
    // OldValue holds the lines joined by LF, while Execute translates the kept lines one by one.
    list.push_back(
        TTP_RetranslatorItem{obj, PropName, OldLines.join(QLatin1Char('\n')), OldLines, true});
    if (HookedObjectRegistry)
        HookedObjectRegistry->Proxify(obj);
}

void TTP_Retranslator::Forget(const QObject* obj) {
    // Removes every item recorded for the object, not just the first.
    std::erase_if(list, [obj](const TTP_RetranslatorItem& i) { return i.obj == obj; });
}

void TTP_Retranslator::Execute() {
    // FExecuting blocks re-entry, for example through a delegated retranslator that leads back
    // here; Done clears it on every exit, exceptions included.
    if (!Instance || FExecuting)
        return;
    FExecuting = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{FExecuting};
    // An empty or "default" domain goes through the component domain list; any other domain asks
    // only itself.
    const bool viaComponentDomains = TextDomain.isEmpty() || TextDomain == QLatin1String("default");
    auto translate = [&](const QString& text) {
        // Empty texts are never looked up, since the empty key yields the catalogue header.
        if (text.isEmpty())
            return text;
        return Instance->ComponentTextOf(viaComponentDomains ? QString() : TextDomain, text);
    };
    // A copy: a retranslated text may not remove items, but another
    // retranslator run from here may.
    const std::vector<TTP_RetranslatorItem> items = list;
    for (const TTP_RetranslatorItem& item : items) {
        // An object with its own marker whose retranslator is a different one is handed to that
        // retranslator, which runs in full, and this item is skipped.
        if (TGnuGettextComponentMarker* m = FindMarker(item.obj);
            m && m->Retranslator && m->Retranslator.get() != this) {
            m->Retranslator->Execute();
            continue;
        }
        const QMetaObject* mo = item.obj->metaObject();
        // The property is found by its Latin-1 name; a missing property gives -1.
        const int index = mo->indexOfProperty(item.Propname.toLatin1().constData());
        if (item.IsStringList) {
            QStringList lines;
            for (const QString& line : item.OldLines)
                lines << translate(line);
            // The lines go to the property, else to the writer hook; with neither, nothing is
            // written.
            if (index >= 0)
                mo->property(index).write(item.obj, lines);
            else if (ItemTextsWriter)
                ItemTextsWriter(item.obj, lines);
        } else if (index >= 0) {
            // Written even when unchanged: back to an untranslated language
            // restores the original.
            mo->property(index).write(item.obj, translate(item.OldValue));
        }
    }
}

TGnuGettextComponentMarker::TGnuGettextComponentMarker() {
    // FindMarker identifies markers by this object name.
    setObjectName(QStringLiteral("GNUgettextMarker"));
}

TGnuGettextComponentMarker::~TGnuGettextComponentMarker() = default;

TGnuGettextComponentMarker* FindMarker(const QObject* component) {
    if (!component)
        return nullptr;
    // Only direct children are searched, and the name check comes before the cast.
    for (QObject* child : component->children())
        if (child->objectName() == QLatin1String("GNUgettextMarker"))
            if (auto* marker = qobject_cast<TGnuGettextComponentMarker*>(child))
                return marker;
    return nullptr;
}

THookedObjects::~THookedObjects() {
    // Disconnecting every connection stops the lambdas, which capture this, from running after
    // deletion.
    for (const QMetaObject::Connection& c : std::as_const(FObjects))
        QObject::disconnect(c);
}

void THookedObjects::Proxify(QObject* obj) {
    // Each object is connected once, and a null object is ignored.
    if (!obj || FObjects.contains(obj))
        return;
    // Emitted while the object is torn down; only its address is used.
    FObjects.insert(obj, QObject::connect(obj, &QObject::destroyed, [this, obj] {
                        // Runs from the destroyed signal: each registered retranslator drops the
                        // object's items, then the object leaves the map.
                        if (RetranslatorRegistry)
                            for (TTP_Retranslator* r : *RetranslatorRegistry)
                                r->Forget(obj);
                        FObjects.remove(obj);
                    }));
}

void THookedObjects::Unproxify(QObject* obj) {
    // Objects that were never hooked are ignored.
    const auto it = FObjects.find(obj);
    if (it == FObjects.end())
        return;
    QObject::disconnect(it.value());
    FObjects.erase(it);
}

} // namespace GnuGettext
