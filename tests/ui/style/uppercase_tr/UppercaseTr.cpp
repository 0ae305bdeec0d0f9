// A stand-in translation library whose "tr" answers in capitals: a text that
// comes out upper-cased went through the lookup by name.
#include <QString>

extern "C" Q_DECL_EXPORT QString tr(const char *text, const char *, int, bool)
{
    return QString::fromUtf8(text).toUpper();
}
