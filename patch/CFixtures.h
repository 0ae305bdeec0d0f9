#pragma once

#include <QList>

class CFixture;

// A list of fixtures that does not own them: the show's patch and the
// fixture groups are built on it.
class CFixtures : public QList<CFixture *>
{
public:
    virtual void append(CFixture *fixture);
    virtual void insert(int position, CFixture *fixture);
    virtual CFixture *at(int position) const;

    void removeOne(CFixture *fixture) { QList<CFixture *>::removeOne(fixture); }
    // Out-of-range positions are ignored.
    void removeAt(int position);
    void clear() { QList<CFixture *>::clear(); }
    bool contains(CFixture *fixture) const { return QList<CFixture *>::contains(fixture); }
    int size() const { return QList<CFixture *>::size(); }
    // The largest fixture number in the list; 0 for an empty list.
    int maxIndex() const;
};
