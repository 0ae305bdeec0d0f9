#pragma once

// A value that orders itself against another of its type: negative, 0 or
// positive, 0 meaning equal.
template<class T>
class IComparable
{
public:
    virtual int compare(const T &other) const = 0;
    virtual ~IComparable() = default;

    bool operator==(const T &other) const { return compare(other) == 0; }
    bool operator!=(const T &other) const { return compare(other) != 0; }
};
