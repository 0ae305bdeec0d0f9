// Build-time helper: enciphers (or deciphers: the cipher is its own inverse)
// a profile file with the program's own cipher, so that the built-in
// profiles of the resource bundle and the reader can never disagree.
//
//   fpxcrypt [--legacy-key | --key TEXT] INPUT OUTPUT

#include "profiles/REZErivu.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    QString key = REZErivu::profileKey();
    int arg = 1;
    if (arg < argc && QByteArray(argv[arg]) == "--legacy-key") {
        key = REZErivu::legacyProfileKey();
        ++arg;
    } else if (arg + 1 < argc && QByteArray(argv[arg]) == "--key") {
        key = QString::fromLocal8Bit(argv[arg + 1]);
        arg += 2;
    }
    if (argc - arg != 2) {
        std::fprintf(stderr, "usage: fpxcrypt [--legacy-key | --key TEXT] INPUT OUTPUT\n");
        return 2;
    }

    QFile in(QString::fromLocal8Bit(argv[arg]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "fpxcrypt: cannot read %s\n", argv[arg]);
        return 1;
    }
    QByteArray bytes = in.readAll();
    REZErivu().transformBytes(key, bytes);

    QFile out(QString::fromLocal8Bit(argv[arg + 1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fpxcrypt: cannot write %s\n", argv[arg + 1]);
        return 1;
    }
    return 0;
}
