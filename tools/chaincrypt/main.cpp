// Build-time helper: enciphers or deciphers a file with the program's own
// chain cipher, so that the client-parameter resource and its reader share
// one cipher. It never prints what it deciphers: the files hold secrets.
//
//   chaincrypt (--encrypt | --decrypt) [--key NUMBER] INPUT OUTPUT

#include "account/AuthResource.h"
#include "account/ChainCrypt.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

namespace {

int chaincryptUsage()
{
    std::fprintf(stderr, "usage: chaincrypt (--encrypt | --decrypt) [--key NUMBER] INPUT OUTPUT\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    int arg = 1;
    if (arg >= argc)
        return chaincryptUsage();
    const QByteArray mode(argv[arg++]);
    if (mode != "--encrypt" && mode != "--decrypt")
        return chaincryptUsage();

    quint64 key = AuthResource::kDefaultKey;
    if (arg + 1 < argc && QByteArray(argv[arg]) == "--key") {
        bool ok = false;
        key = QByteArray(argv[arg + 1]).toULongLong(&ok, 0);
        if (!ok) {
            std::fprintf(stderr, "chaincrypt: the key is no number\n");
            return 2;
        }
        arg += 2;
    }
    if (argc - arg != 2)
        return chaincryptUsage();

    QFile in(QString::fromLocal8Bit(argv[arg]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "chaincrypt: cannot read %s\n", argv[arg]);
        return 1;
    }
    ChainCrypt crypt(key);
    const QByteArray input = in.readAll();
    const QByteArray output = mode == "--encrypt" ? crypt.encrypt(input) : crypt.decrypt(input);
    // No resource deciphers to nothing: an empty result is a failure even
    // where the cipher leaves its error unset (a truncated or damaged text).
    if (crypt.lastError() != ChainCrypt::NoError || (output.isEmpty() && !input.isEmpty())) {
        std::fprintf(stderr, "chaincrypt: %s does not %s (error %d)\n", argv[arg],
                     mode == "--encrypt" ? "encipher" : "decipher", int(crypt.lastError()));
        return 1;
    }

    QFile out(QString::fromLocal8Bit(argv[arg + 1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(output) != output.size()) {
        std::fprintf(stderr, "chaincrypt: cannot write %s\n", argv[arg + 1]);
        return 1;
    }
    return 0;
}
