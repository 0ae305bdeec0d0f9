/*
 * Forwards to QList, adding a bounds check on removal and a scan for the highest fixture number.
 */
#include "CFixtures.h"

#include "CFixture.h"

void CFixtures::append(CFixture *fixture)
{
    QList<CFixture *>::append(fixture);
}

void CFixtures::insert(int position, CFixture *fixture)
{
    QList<CFixture *>::insert(position, fixture);
}

CFixture *CFixtures::at(int position) const
{
    return QList<CFixture *>::at(position);
}

void CFixtures::removeAt(int position)
{
    if (position >= 0 && position < QList<CFixture *>::size())
        QList<CFixture *>::removeAt(position);
}

int CFixtures::maxIndex() const
{
    int highest = 0;
    bool any = false;
    for (const CFixture *fixture : *this) {
        // The flag lets the first index replace the initial 0, so a list of -3 and -1 gives -1.
        if (!any || fixture->index() > highest)
            highest = fixture->index();
        any = true;
    }
    return highest;
}
