/*
 * Reads the decimal point and thousands separator from the environment's numeric locale through a
 * private locale object, leaving the program's own locale untouched; a non-ASCII text from a
 * locale that is not UTF-8 answers "".
 */
#include "host/NumberFormat.h"

#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace host {
namespace {

bool isAscii(std::string const& text) {
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

std::string localeText(nl_item item, char const* fallback) {
    locale_t locale = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, "", locale_t(0));
    if (locale == locale_t(0))
        return fallback; // an unknown locale name: the C library itself falls back to "C"
    // Copied before freelocale, which may release the text nl_langinfo_l points to.
    std::string text = nl_langinfo_l(item, locale);
    bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    freelocale(locale);
    return (utf8 || isAscii(text)) ? text : std::string();
}

} // namespace

std::string NumberFormat::decimalPoint() {
    return localeText(RADIXCHAR, ".");
}

std::string NumberFormat::thousandsSeparator() {
    return localeText(THOUSEP, "");
}

} // namespace host
