/*
 * Maps language codes to English names, and keeps the ordered list of windows that LoadLanguage
 * passes to GnuGettext::TranslateComponent. The window list and a three-way state are
 * function-local statics shared by SetLanguageWindows, AddLanguageWindow and LoadLanguage.
 * SetLanguageWindows replaces the list and returns to NotLoaded; LoadLanguage sets Loaded and
 * walks a copy. A window added while Loaded is translated at once. The first exception sets
 * Stopped, which stays until the next SetLanguageWindows or LoadLanguage. Windows are held as
 * QPointer, so a deleted one reads as null and is skipped.
 */
#include "ui/localisation/LanguageU.h"

#include "core/localisation/GNUGetTextU.h"
#include "core/support/DebugLog.h"
#include "core/support/Exception.h"

#include <QPointer>

namespace {

// Both members point at string literals with static storage, so entries need no ownership.
struct LanguageName {
    const char16_t* Code;
    const char16_t* Name;
};

// 184 two-letter codes and 9 code_REGION forms.
constexpr LanguageName LanguageNames[] = {
    {u"aa", u"Afar"},
    {u"ab", u"Abkhazian"},
    {u"ae", u"Avestan"},
    {u"af", u"Afrikaans"},
    {u"ak", u"Akan"},
    {u"am", u"Amharic"},
    {u"an", u"Aragonese"},
    {u"ar", u"Arabic"},
    {u"as", u"Assamese"},
    {u"av", u"Avaric"},
    {u"ay", u"Aymara"},
    {u"az", u"Azerbaijani"},
    {u"ba", u"Bashkir"},
    {u"be", u"Belarusian"},
    {u"bg", u"Bulgarian"},
    {u"bh", u"Bihari"},
    {u"bi", u"Bislama"},
    {u"bm", u"Bambara"},
    {u"bn", u"Bengali"},
    {u"bo", u"Tibetan"},
    {u"br", u"Breton"},
    {u"bs", u"Bosnian"},
    {u"ca", u"Catalan"},
    {u"ce", u"Chechen"},
    {u"ch", u"Chamorro"},
    {u"co", u"Corsican"},
    {u"cr", u"Cree"},
    {u"cs", u"Czech"},
    {u"cv", u"Chuvash"},
    {u"cy", u"Welsh"},
    {u"da", u"Danish"},
    {u"de", u"German"},
    {u"dv", u"Divehi"},
    {u"dz", u"Dzongkha"},
    {u"ee", u"Ewe"},
    {u"el", u"Greek"},
    {u"en", u"English"},
    {u"eo", u"Esperanto"},
    {u"es", u"Spanish"},
    {u"et", u"Estonian"},
    {u"eu", u"Basque"},
    {u"fa", u"Persian"},
    {u"ff", u"Fulah"},
    {u"fi", u"Finnish"},
    {u"fj", u"Fijian"},
    {u"fo", u"Faroese"},
    {u"fr", u"French"},
    {u"fy", u"Frisian"},
    {u"ga", u"Irish"},
    {u"gd", u"Gaelic"},
    {u"gl", u"Gallegan"},
    {u"gn", u"Guarani"},
    {u"gu", u"Gujarati"},
    {u"gv", u"Manx"},
    {u"ha", u"Hausa"},
    {u"he", u"Hebrew"},
    {u"hi", u"Hindi"},
    {u"ho", u"Hiri Motu"},
    {u"hr", u"Croatian"},
    {u"ht", u"Haitian"},
    {u"hu", u"Hungarian"},
    {u"hy", u"Armenian"},
    {u"hz", u"Herero"},
    {u"ia", u"Interlingua"},
    {u"id", u"Indonesian"},
    {u"ie", u"Interlingue"},
    {u"ig", u"Igbo"},
    {u"ii", u"Sichuan Yi"},
    {u"ik", u"Inupiaq"},
    {u"io", u"Ido"},
    {u"is", u"Icelandic"},
    {u"it", u"Italian"},
    {u"iu", u"Inuktitut"},
    {u"ja", u"Japanese"},
    {u"jv", u"Javanese"},
    {u"ka", u"Georgian"},
    {u"kg", u"Kongo"},
    {u"ki", u"Kikuyu"},
    {u"kj", u"Kuanyama"},
    {u"kk", u"Kazakh"},
    {u"kl", u"Greenlandic"},
    {u"km", u"Khmer"},
    {u"kn", u"Kannada"},
    {u"ko", u"Korean"},
    {u"kr", u"Kanuri"},
    {u"ks", u"Kashmiri"},
    {u"ku", u"Kurdish"},
    {u"kw", u"Cornish"},
    {u"kv", u"Komi"},
    {u"ky", u"Kirghiz"},
    {u"la", u"Latin"},
    {u"lb", u"Luxembourgish"},
    {u"lg", u"Ganda"},
    {u"li", u"Limburgan"},
    {u"ln", u"Lingala"},
    {u"lo", u"Lao"},
    {u"lt", u"Lithuanian"},
    {u"lu", u"Luba-Katanga"},
    {u"lv", u"Latvian"},
    {u"mg", u"Malagasy"},
    {u"mh", u"Marshallese"},
    {u"mi", u"Maori"},
    {u"mk", u"Macedonian"},
    {u"ml", u"Malayalam"},
    {u"mn", u"Mongolian"},
    {u"mo", u"Moldavian"},
    {u"mr", u"Marathi"},
    {u"ms", u"Malay"},
    {u"mt", u"Maltese"},
    {u"my", u"Burmese"},
    {u"na", u"Nauru"},
    {u"nb", u"Norwegian Bokmaal"},
    {u"nd", u"Ndebele, North"},
    {u"ne", u"Nepali"},
    {u"ng", u"Ndonga"},
    {u"nl", u"Dutch"},
    {u"nn", u"Norwegian Nynorsk"},
    {u"no", u"Norwegian"},
    {u"nr", u"Ndebele, South"},
    {u"nv", u"Navajo"},
    {u"ny", u"Chichewa"},
    {u"oc", u"Occitan"},
    {u"oj", u"Ojibwa"},
    {u"om", u"Oromo"},
    {u"or", u"Oriya"},
    {u"os", u"Ossetian"},
    {u"pa", u"Panjabi"},
    {u"pi", u"Pali"},
    {u"pl", u"Polish"},
    {u"ps", u"Pushto"},
    {u"pt", u"Portuguese"},
    {u"qu", u"Quechua"},
    {u"rm", u"Raeto-Romance"},
    {u"rn", u"Rundi"},
    {u"ro", u"Romanian"},
    {u"ru", u"Russian"},
    {u"rw", u"Kinyarwanda"},
    {u"sa", u"Sanskrit"},
    {u"sc", u"Sardinian"},
    {u"sd", u"Sindhi"},
    {u"se", u"Northern Sami"},
    {u"sg", u"Sango"},
    {u"si", u"Sinhalese"},
    {u"sk", u"Slovak"},
    {u"sl", u"Slovenian"},
    {u"sm", u"Samoan"},
    {u"sn", u"Shona"},
    {u"so", u"Somali"},
    {u"sq", u"Albanian"},
    {u"sr", u"Serbian"},
    {u"ss", u"Swati"},
    {u"st", u"Sotho, Southern"},
    {u"su", u"Sundanese"},
    {u"sv", u"Swedish"},
    {u"sw", u"Swahili"},
    {u"ta", u"Tamil"},
    {u"te", u"Telugu"},
    {u"tg", u"Tajik"},
    {u"th", u"Thai"},
    {u"ti", u"Tigrinya"},
    {u"tk", u"Turkmen"},
    {u"tl", u"Tagalog"},
    {u"tn", u"Tswana"},
    {u"to", u"Tonga"},
    {u"tr", u"Turkish"},
    {u"ts", u"Tsonga"},
    {u"tt", u"Tatar"},
    {u"tw", u"Twi"},
    {u"ty", u"Tahitian"},
    {u"ug", u"Uighur"},
    {u"uk", u"Ukrainian"},
    {u"ur", u"Urdu"},
    {u"uz", u"Uzbek"},
    {u"ve", u"Venda"},
    {u"vi", u"Vietnamese"},
    {u"vo", u"Volapuk"},
    {u"wa", u"Walloon"},
    {u"wo", u"Wolof"},
    {u"xh", u"Xhosa"},
    {u"yi", u"Yiddish"},
    {u"yo", u"Yoruba"},
    {u"za", u"Zhuang"},
    {u"zh", u"Chinese"},
    {u"zu", u"Zulu"},
    {u"de_AT", u"Austrian German"},
    {u"de_CH", u"Swiss German"},
    {u"en_AU", u"Australian English"},
    {u"en_CA", u"Canadian English"},
    {u"en_GB", u"British English"},
    {u"en_US", u"American English"},
    {u"fr_BE", u"Walloon"},
    {u"nl_BE", u"Flemish"},
    {u"pt_BR", u"Brazilian Portuguese"},
};

} // namespace

// The scan returns the first exact match, so "de-AT" or "DE" find nothing and fall through to the
// default.
QString LanguageDisplayName(const QString& Code) {
    // Asked once a start: a scan of the table costs less than building an index.
    for (const auto& n : LanguageNames)
        if (QStringView(n.Code) == Code)
            return QString::fromUtf16(n.Name);
    // An unknown code such as "xx" is reported as English too, so the log line cannot tell the two
    // apart.
    return QStringLiteral("English");
}

namespace {
// Guarded: a window destroyed before LoadLanguage runs is simply skipped.
QList<QPointer<QObject>>& LanguageWindows() {
    static QList<QPointer<QObject>> windows;
    return windows;
}

// Where the sequence of translated windows stands: a window that joins it
// later is translated as it would have been in its place.
enum class Sequence { NotLoaded, Loaded, Stopped };
// Starting in NotLoaded means AddLanguageWindow before the first LoadLanguage only queues the
// window.
Sequence& State() {
    static Sequence state = Sequence::NotLoaded;
    return state;
}

// Translates one window of the sequence; the first error ends the sequence,
// and the windows after it stay English.
void TranslateInSequence(QObject* window) {
    // This covers both a window destroyed since it was listed and any state other than Loaded (not
    // yet loaded, or stopped by an earlier error).
    if (!window || State() != Sequence::Loaded)
        return;
    try {
        // The empty domain is passed on; the translator's TranslateProperties then uses the
        // current text domain.
        GnuGettext::TranslateComponent(window, QString());
    } catch (const std::exception& e) {
        // Only std::exception is caught; the Stopped state also blocks windows added later until
        // the list is handed over again.
        State() = Sequence::Stopped;
        DebugLog(QStringLiteral("LoadLanguage: ") + ExceptionMessage(e), 0);
    }
}
} // namespace

void SetLanguageWindows(const QList<QObject*>& Windows) {
    LanguageWindows().clear();
    // Resetting here means a new list waits for the next LoadLanguage, even if one already ran.
    State() = Sequence::NotLoaded;
    for (QObject* w : Windows)
        LanguageWindows() << QPointer<QObject>(w);
}

void AddLanguageWindow(QObject* Window) {
    // The window is appended even when not translated now, so a later LoadLanguage walks it in its
    // place. Such a second walk calls TranslateComponent again on windows already marked, which
    // only records the language, or warns if it changed.
    LanguageWindows() << QPointer<QObject>(Window);
    TranslateInSequence(Window);
}

void LoadLanguage(const QString& language) {
    const QString name = LanguageDisplayName(language);
    DebugLog(QStringLiteral("Loading language: ") + name, 3);
    // Set before the walk so TranslateInSequence acts; this also clears a Stopped left by an
    // earlier run.
    State() = Sequence::Loaded;
    // A copy: nothing a walk does may change the list under it.
    const QList<QPointer<QObject>> windows = LanguageWindows();
    // The order is the main window first, then each added window in the order it joined.
    for (const QPointer<QObject>& w : windows)
        TranslateInSequence(w);
}
