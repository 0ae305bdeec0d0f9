#pragma once

#include <QString>

#include <string>

// The library's wide text. Narrow pieces are taken as UTF-8, which keeps the
// ASCII texts the controller passes unchanged.
class RVK_WString
{
public:
    RVK_WString() = default;
    RVK_WString(const std::string &narrow) : m_text(QString::fromStdString(narrow).toStdWString()) {}
    RVK_WString(const char *narrow) : RVK_WString(std::string(narrow ? narrow : "")) {}
    RVK_WString(const std::wstring &wide) : m_text(wide) {}

    const std::wstring &toStdWString() const { return m_text; }
    std::string toStdString() const { return toQString().toStdString(); }
    QString toQString() const { return QString::fromStdWString(m_text); }

    RVK_WString operator+(const RVK_WString &other) const { return RVK_WString(m_text + other.m_text); }
    bool operator==(const RVK_WString &other) const { return m_text == other.m_text; }

private:
    std::wstring m_text;
};
