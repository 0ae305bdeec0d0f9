#pragma once

#include <QByteArray>

// The client parameters of the account login, built into the program as the
// enciphered resource ":/Auth.json".
namespace AuthResource {

// The built-in key, kept as the default of the setting below so that a
// build enciphered with another key can be read without a new program.
constexpr quint64 kDefaultKey = 0x5d1e7a0c92ULL;
constexpr char kKeySetting[] = "Account/ClientParametersKey";

// The setting's key; the built-in one when the setting is absent or no
// number (decimal, or hexadecimal with 0x).
quint64 key();

// The deciphered resource; empty when it is missing or does not decipher.
QByteArray clientParameters();

} // namespace AuthResource
